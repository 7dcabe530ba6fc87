#!/usr/bin/env node
// J2 income / age and first + " " + last as two new columns
const pl = require('nodejs-polars');
const [people, countries, out] = process.argv.slice(2);
pl.readCSV(people)
  .withColumns(
    pl.col('income').cast(pl.Float64).div(pl.col('age')).alias('income/age'),
    pl.concatString([pl.col('first'), pl.col('last')], ' ').alias('first + last'))
  .writeCSV(out);
