#include "transform/Extremes.h"

#include "data/Dataset.h"

namespace {

// Dataset::detectColumnType's answer for a column of dates.
constexpr int dateColumnType = 3;

} // namespace

QString Extremes::dateFormat(const Dataset &table, int column, const QStringList &formats)
{
    // A number's currency symbols are dropped: a column of amounts written with one is numbers.
    QString format;
    if (table.detectColumnType(ColumnIndex(column), formats, format, true) != dateColumnType)
        return QString();
    return format;
}
