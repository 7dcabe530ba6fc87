#!/usr/bin/env node
// J5 the 1000 rows of the largest emails: sort by email descending, keep the first 1000
require('./_run')(({ people, out }) =>
  `COPY (SELECT * FROM read_csv(${people}) ORDER BY email DESC NULLS LAST LIMIT 1000)
   TO ${out} (FORMAT csv, HEADER)`);
