/*
 * Builds and queries Unique's option lists and moves them in and out of QVariant. A variant made
 * here holds the whole list object; the reader knows it by its type id and otherwise parses nested
 * lists. The queries take the entries as they stand, except optionByColumn, which settles repeated
 * columns.
 */
#include "transform/UniqueColumnOption.h"

#include "data/Dataset.h"
#include "transform/ParameterValues.h"

UniqueColumnOptions UniqueColumnOptions::defaultFor(const Dataset &dataset)
{
    UniqueColumnOptions options;
    if (dataset.columnCount() > 0)
        options.append(UniqueColumnOption(dataset.columnId(ColumnIndex(0)), UniqueColumnOption::KeepUnique));
    return options;
}

QList<ColumnId> UniqueColumnOptions::columnsWithOption(const UniqueColumnOptions &options, int option)
{
    QList<ColumnId> columns;
    for (const UniqueColumnOption &entry : options) {
        if (entry.option == option)
            columns.append(entry.column);
    }
    return columns;
}

int UniqueColumnOptions::countOption(const UniqueColumnOptions &options, int option)
{
    int count = 0;
    for (const UniqueColumnOption &entry : options) {
        if (entry.option == option)
            ++count;
    }
    return count;
}

QHash<ColumnId, int> UniqueColumnOptions::optionByColumn(const UniqueColumnOptions &options)
{
    QHash<ColumnId, int> byColumn;
    // insert replaces the value already held for a column, so the last entry wins: (A, 0) then (A,
    // 1) gives 1. The two methods above still see both entries.
    for (const UniqueColumnOption &entry : options)
        byColumn.insert(entry.column, entry.option);
    return byColumn;
}

namespace {

int uniqueOptionsTypeId()
{
    return keptValueTypeId<UniqueColumnOptions>();
}

} // namespace

QVariant uniqueOptionsToVariant(const UniqueColumnOptions &options)
{
    uniqueOptionsTypeId();
    return QVariant::fromValue(options);
}

UniqueColumnOptions uniqueOptionsFromVariant(const QVariant &variant)
{
    if (variant.userType() == uniqueOptionsTypeId())
        return variant.value<UniqueColumnOptions>();
    UniqueColumnOptions options;
    const QVariantList list = variant.toList();
    for (const QVariant &element : list) {
        const QVariantList entry = element.toList();
        if (entry.size() < 2)
            continue;
        // toInt gives 0, which is KeepUnique, for an element that is no number.
        options.append(UniqueColumnOption(ColumnId::fromVariant(entry.at(0)), entry.at(1).toInt()));
    }
    return options;
}
