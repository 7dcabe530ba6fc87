/*
 * Packs sort keys into a list of pairs and reads them back, the first key staying first.
 */
#include "transform/SortColumn.h"

QVariant sortColumnsToVariant(const QList<SortColumn> &columns)
{
    QVariantList list;
    list.reserve(columns.size());
    for (const SortColumn &column : columns)
        list.append(QVariant(QVariantList{column.column.toVariant(), column.ascending}));
    return list;
}

QList<SortColumn> sortColumnsFromVariant(const QVariant &variant)
{
    QList<SortColumn> columns;
    const QVariantList list = variant.toList();
    for (const QVariant &element : list) {
        const QVariantList entry = element.toList();
        // An element that is no list converts to an empty one and is skipped too, so fewer keys
        // may come back.
        if (entry.size() < 2)
            continue;
        columns.append(SortColumn(ColumnId::fromVariant(entry.at(0)), entry.at(1).toBool()));
    }
    return columns;
}
