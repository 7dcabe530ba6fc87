#!/usr/bin/env node
// J3 lookup: region of each person's country from countries.csv (left join, one column)
const pl = require('nodejs-polars');
const [people, countries, out] = process.argv.slice(2);
const regions = pl.readCSV(countries).select(pl.col('country'), pl.col('region').alias('Lookup region'));
pl.readCSV(people).join(regions, { on: 'country', how: 'left' }).writeCSV(out);
