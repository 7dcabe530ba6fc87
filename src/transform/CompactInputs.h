#pragma once

#include <QList>

class DataNode;

// A switch for test runs: with MIROVANE_COMPACT_TABLES=1 in the environment (read once), every
// table a kind is about to read is held as compact rows (Dataset::toCompact) before the kind runs,
// so that the whole suite exercises the compact form of tables; the cells stay as they were. An
// item's table is converted where it is held, so a table offered to the kind is still taken over.
// Without the variable nothing changes.
bool compactInputsAsked();
void compactInputsWhenAsked(const QList<DataNode *> &inputs);
