#!/usr/bin/env node
// J4 the domain of each email (regular expression), then the count of each domain, most first
require('./_run')(({ people, out }) =>
  `COPY (SELECT regexp_replace(email, '^[^@]*@', '') AS email, count(*) AS "Count email"
         FROM read_csv(${people}) GROUP BY 1 ORDER BY 2 DESC)
   TO ${out} (FORMAT csv, HEADER)`);
