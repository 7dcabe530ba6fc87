#!/usr/bin/env node
// J6 two files of people stacked, then by country: the sum and average of age and of income and
// the count of rows, ordered by country
const { DuckDBInstance } = require('@duckdb/node-api');
const q = (s) => "'" + String(s).replace(/'/g, "''") + "'";
(async () => {
  const [people, people2, out] = process.argv.slice(2);
  const db = await DuckDBInstance.create(':memory:');
  const con = await db.connect();
  await con.run(`COPY (SELECT country, sum(age) AS sum_age, sum(income) AS sum_income,
                              avg(age) AS avg_age, avg(income) AS avg_income, count(*) AS count
                       FROM (SELECT * FROM read_csv(${q(people)}) UNION ALL SELECT * FROM read_csv(${q(people2)}))
                       GROUP BY country ORDER BY country)
                 TO ${q(out)} (FORMAT csv, HEADER)`);
  con.closeSync();
  db.closeSync();
})();
