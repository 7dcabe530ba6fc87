/*
 * Turns row counts into result messages, with rowWord choosing the noun for both builders, so 1
 * gives "1 row removed" and 2 gives "2 rows removed".
 */
#include "transforms/row/RowSummary.h"

#include "data/Conversion.h"

QString RowSummary::rowWord(qint64 count)
{
    return count == 1 ? QStringLiteral("row") : QStringLiteral("rows");
}

QString RowSummary::removed(qint64 count)
{
    if (count == 0)
        return QStringLiteral("No changes");
    return QStringLiteral("%1 %2 removed").arg(formatInteger(count, true), rowWord(count));
}

QString RowSummary::added(qint64 count)
{
    if (count == 0)
        return QStringLiteral("No changes");
    return QStringLiteral("%1 new %2 added").arg(formatInteger(count, true), rowWord(count));
}
