#!/usr/bin/env node
// J4 the domain of each email (regular expression), then the count of each domain, most first
const pl = require('nodejs-polars');
const [people, countries, out] = process.argv.slice(2);
pl.readCSV(people)
  .select(pl.col('email').str.replace('^[^@]*@', ''))
  .groupBy('email')
  .len()
  .rename({ len: 'Count email' })
  .sort('Count email', true)
  .writeCSV(out);
