#include "data/CompactTables.h"

#include <QtGlobal>

bool compactTablesRequested()
{
    static const bool asked = qEnvironmentVariableIntValue("MIROVANE_COMPACT_TABLES") == 1;
    return asked;
}
