/*
 * Caches one environment lookup in a static, so changing the variable after the first call has no
 * effect.
 */
#include "data/CompactTables.h"

#include <QtGlobal>

namespace {

bool compactUnlessListsAsked()
{
    bool given = false;
    const int value = qEnvironmentVariableIntValue("MIROVANE_COMPACT_TABLES", &given);
    // An unset or non-numeric variable also gives 0, so given must confirm that a real 0 was read.
    return !(given && value == 0);
}

} // namespace

bool compactTablesRequested()
{
    // Compact unless MIROVANE_COMPACT_TABLES=0 asks for lists.
    static const bool asked = compactUnlessListsAsked();
    return asked;
}
