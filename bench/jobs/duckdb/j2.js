#!/usr/bin/env node
// J2 income / age and first + " " + last as two new columns
require('./_run')(({ people, out }) =>
  `COPY (SELECT *, income / age AS "income/age", concat_ws(' ', first, last) AS "first + last"
         FROM read_csv(${people}))
   TO ${out} (FORMAT csv, HEADER)`);
