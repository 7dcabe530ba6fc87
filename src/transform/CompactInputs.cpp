#include "transform/CompactInputs.h"

#include "data/CompactTables.h"
#include "data/Dataset.h"
#include "transform/DataNode.h"

bool compactInputsAsked()
{
    return compactTablesRequested();
}

void compactInputsWhenAsked(const QList<DataNode *> &inputs)
{
    if (!compactInputsAsked())
        return;
    for (DataNode *node : inputs) {
        // The item's own table (never a const object): converting it keeps every cell.
        if (node)
            const_cast<Dataset &>(node->dataset()).toCompact();
    }
}
