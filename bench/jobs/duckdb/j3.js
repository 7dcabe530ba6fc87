#!/usr/bin/env node
// J3 lookup: region of each person's country from countries.csv (left join, one column)
require('./_run')(({ people, countries, out }) =>
  `COPY (SELECT p.*, c.region AS "Lookup region"
         FROM read_csv(${people}) AS p LEFT JOIN read_csv(${countries}) AS c ON p.country = c.country)
   TO ${out} (FORMAT csv, HEADER)`);
