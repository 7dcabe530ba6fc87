#!/usr/bin/env node
// J1 pivot: sum of income, one row per age, one column per country (sorted), no totals
const pl = require('nodejs-polars');
const [people, countries, out] = process.argv.slice(2);
pl.readCSV(people)
  .pivot('income', { index: 'age', on: 'country', aggregateFunc: 'sum', sortColumns: true })
  .sort('age')
  .writeCSV(out);
