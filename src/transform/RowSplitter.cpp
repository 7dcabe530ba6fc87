/*
 * Packs a splitter into a list of six values and reads it back by place, so both functions must
 * keep the same order; the column goes through ColumnId's own conversion.
 */
#include "transform/RowSplitter.h"

QVariant rowSplitterToVariant(const RowSplitter &splitter)
{
    return QVariantList{splitter.mode,          splitter.times,         splitter.spacing,
                        splitter.startColumn.toVariant(), splitter.matchOperator,
                        splitter.matchValue};
}

RowSplitter rowSplitterFromVariant(const QVariant &variant)
{
    RowSplitter splitter;
    const QVariantList list = variant.toList();
    // Longer lists are read too, their further elements ignored.
    if (list.size() < 6)
        return splitter;
    splitter.mode = list.at(0).toInt();
    splitter.times = list.at(1).toInt();
    splitter.spacing = list.at(2).toInt();
    splitter.startColumn = ColumnId::fromVariant(list.at(3));
    splitter.matchOperator = list.at(4).toInt();
    splitter.matchValue = list.at(5).toString();
    return splitter;
}
