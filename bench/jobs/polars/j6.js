#!/usr/bin/env node
// J6 two files of people stacked, then by country: the sum and average of age and of income and
// the count of rows, ordered by country
const pl = require('nodejs-polars');
const [people, people2, out] = process.argv.slice(2);
pl.concat([pl.scanCSV(people), pl.scanCSV(people2)])
  .groupBy('country')
  .agg(pl.col('age').sum().alias('sum_age'), pl.col('income').sum().alias('sum_income'),
       pl.col('age').mean().alias('avg_age'), pl.col('income').mean().alias('avg_income'),
       pl.len().alias('count'))
  .sort('country')
  .collect()
  .then((df) => df.writeCSV(out));
