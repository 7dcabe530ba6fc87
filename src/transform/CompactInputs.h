#pragma once

#include <QList>

class DataNode;

// Every table a kind is about to read is held as compact rows (Dataset::toCompact) before the kind
// runs, where tables are compact (the default; MIROVANE_COMPACT_TABLES=0 in the environment, read
// once, keeps lists of texts); the cells stay as they were. An item's table is converted where it
// is held, so a table offered to the kind is still taken over.
bool compactInputsAsked();
void compactInputsWhenAsked(const QList<DataNode *> &inputs);
