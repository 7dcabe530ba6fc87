#!/usr/bin/env node
// J8 lookup: the first email of each id of a second file of people as a new column, every row of
// people kept in its order (left join on id)
require('./_run')(({ people, countries, out }) =>
  `COPY (SELECT p.* EXCLUDE (rn), b.email2
         FROM (SELECT *, row_number() OVER () AS rn FROM read_csv(${people})) AS p
         LEFT JOIN (SELECT id, first(email ORDER BY rn) AS email2
                    FROM (SELECT id, email, row_number() OVER () AS rn FROM read_csv(${countries}))
                    GROUP BY id) AS b ON p.id = b.id
         ORDER BY p.rn)
   TO ${out} (FORMAT csv, HEADER)`);
