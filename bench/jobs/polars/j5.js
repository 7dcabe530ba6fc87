#!/usr/bin/env node
// J5 the 1000 rows of the largest emails: sort by email descending, keep the first 1000
const pl = require('nodejs-polars');
const [people, countries, out] = process.argv.slice(2);
pl.readCSV(people)
  .sort({ by: 'email', descending: true, nullsLast: true, maintainOrder: true })
  .head(1000)
  .writeCSV(out);
