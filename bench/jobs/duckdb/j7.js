#!/usr/bin/env node
// J7 two files of people stacked, then by country: the largest age, the sum and the smallest of
// income and the count of rows, ordered by country (the second file comes where the others' second
// table does)
require('./_run')(({ people, countries: people2, out }) => `
  COPY (SELECT country, max(age) AS max_age, sum(income) AS sum_income, min(income) AS min_income,
               count(*) AS count
        FROM (SELECT * FROM read_csv(${people}) UNION ALL SELECT * FROM read_csv(${people2}))
        GROUP BY country ORDER BY country)
  TO ${out} (FORMAT csv, HEADER)`);
