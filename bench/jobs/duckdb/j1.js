#!/usr/bin/env node
// J1 pivot: sum of income, one row per age, one column per country, no totals
require('./_run')(({ people, out }) =>
  `COPY (PIVOT (SELECT age, country, income FROM read_csv(${people}))
         ON country USING sum(income) GROUP BY age ORDER BY age)
   TO ${out} (FORMAT csv, HEADER)`);
