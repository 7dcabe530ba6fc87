#!/usr/bin/env node
// J8 lookup: the first email of each id of a second file of people as a new column, every row of
// people kept in its order (left join on id)
const pl = require('nodejs-polars');
const [people, people2, out] = process.argv.slice(2);
const emails = pl.readCSV(people2)
  .unique({ subset: 'id', keep: 'first', maintainOrder: true })
  .select(pl.col('id'), pl.col('email').alias('email2'));
pl.readCSV(people).join(emails, { on: 'id', how: 'left' }).writeCSV(out);
