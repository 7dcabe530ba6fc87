#pragma once

// A switch for test runs: with MIROVANE_COMPACT_TABLES=1 in the environment (read once), tables
// are held as compact rows from the start: a reader makes its table compact as it reads, and
// every table a kind is about to read is made compact (transform/CompactInputs.h). Without the
// variable tables are lists of texts.
bool compactTablesRequested();
