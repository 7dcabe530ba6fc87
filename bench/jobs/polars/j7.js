#!/usr/bin/env node
// J7 two files of people stacked, then by country: the largest age, the sum and the smallest of
// income and the count of rows, ordered by country
const pl = require('nodejs-polars');
const [people, people2, out] = process.argv.slice(2);
pl.concat([pl.scanCSV(people), pl.scanCSV(people2)])
  .groupBy('country')
  .agg(pl.col('age').max().alias('max_age'), pl.col('income').sum().alias('sum_income'),
       pl.col('income').min().alias('min_income'), pl.len().alias('count'))
  .sort('country')
  .collect()
  .then((df) => df.writeCSV(out));
