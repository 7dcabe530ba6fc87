// Shared helper for the DuckDB (Node API) runners, as the peer bench's: in-memory database,
// one SQL statement built from the file paths, default settings (all cores).
const { DuckDBInstance } = require('@duckdb/node-api');
const q = (s) => "'" + String(s).replace(/'/g, "''") + "'";
module.exports = async function run(buildSql) {
  const [people, countries, out] = process.argv.slice(2);
  const db = await DuckDBInstance.create(':memory:');
  const con = await db.connect();
  await con.run(buildSql({ people: q(people), countries: q(countries), out: q(out) }));
  con.closeSync();
  db.closeSync();
};
