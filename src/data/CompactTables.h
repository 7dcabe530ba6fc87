#pragma once

// Whether tables are held as compact rows (read once from the environment): by default a reader
// makes its table compact as it reads, and every table a kind is about to read is made compact
// (transform/CompactInputs.h). MIROVANE_COMPACT_TABLES=0 keeps tables as lists of texts, so that
// the tests can check both forms.
bool compactTablesRequested();
