/*
 * Picks pairs of identifier-like columns from two datasets, up to a maximum. When all combinations
 * fit, they are returned in column order. Otherwise successive stages add pairs from the strongest
 * resemblance of header names to none at all, until the maximum is reached. The Dataset member
 * only forwards to the free function.
 */
#include "data/KeyColumnCandidates.h"

#include "data/Dataset.h"

namespace {

QList<ColumnIndex> idLikeColumns(const Dataset &dataset, const QStringList &dateFormats)
{
    QList<ColumnIndex> columns;
    for (int column = 0; column < dataset.columnCount(); ++column) {
        if (dataset.isIdLikeColumn(ColumnIndex(column), dateFormats))
            columns.append(ColumnIndex(column));
    }
    return columns;
}

} // namespace

QList<KeyColumnPair> keyColumnCandidates(const Dataset &first, const Dataset &second,
                                         int maximumPairs, const QStringList &dateFormats)
{
    const QList<ColumnIndex> firstColumns = idLikeColumns(first, dateFormats);
    const QList<ColumnIndex> secondColumns = idLikeColumns(second, dateFormats);
    QList<KeyColumnPair> pairs;
    QSet<QPair<int, int>> chosen;
    // The stages overlap, as equal names also pass the later tests, so a pair already chosen is
    // skipped and keeps its earlier place.
    auto add = [&](ColumnIndex a, ColumnIndex b) {
        if (chosen.contains(qMakePair(a.value(), b.value())))
            return;
        chosen.insert(qMakePair(a.value(), b.value()));
        pairs.append(qMakePair(a, b));
    };

    // Multiplied in 64 bits so that the product cannot overflow an int. With a maximum of 20, 4 by
    // 5 columns all fit, while 5 by 5 go through the stages.
    if (qint64(firstColumns.size()) * secondColumns.size() <= maximumPairs) {
        for (ColumnIndex a : firstColumns) {
            for (ColumnIndex b : secondColumns)
                add(a, b);
        }
        return pairs;
    }

    // Each stage visits the pairs in order and stops as soon as the set is full.
    auto stage = [&](auto accept) {
        for (ColumnIndex a : firstColumns) {
            for (ColumnIndex b : secondColumns) {
                if (pairs.size() >= maximumPairs)
                    return;
                if (accept(a, b))
                    add(a, b);
            }
        }
    };
    if (first.hasHeader() && second.hasHeader()) {
        QHash<int, QString> firstNames, secondNames;
        for (ColumnIndex a : firstColumns)
            firstNames.insert(a.value(), first.columnName(a).toLower());
        for (ColumnIndex b : secondColumns)
            secondNames.insert(b.value(), second.columnName(b).toLower());
        stage([&](ColumnIndex a, ColumnIndex b) {
            return firstNames.value(a.value()) == secondNames.value(b.value());
        });
        // One name inside the other counts only if the inner one has at least 3 characters; a
        // shorter one such as id would also be found in paid, and an empty one in every name.
        stage([&](ColumnIndex a, ColumnIndex b) {
            const QString &x = firstNames[a.value()];
            const QString &y = secondNames[b.value()];
            return (y.size() >= 3 && x.contains(y)) || (x.size() >= 3 && y.contains(x));
        });
        const QString idWord = QStringLiteral("id ");
        stage([&](ColumnIndex a, ColumnIndex b) {
            return firstNames.value(a.value()).contains(idWord)
                   && secondNames.value(b.value()).contains(idWord);
        });
    }
    // Fills the places still free in column order, and is the only stage when either dataset lacks
    // a header.
    stage([](ColumnIndex, ColumnIndex) { return true; });
    return pairs;
}

QList<KeyColumnPair> Dataset::keyColumnCandidates(const Dataset &first, const Dataset &second,
                                                  int maximumPairs, const QStringList &dateFormats)
{
    // The leading :: is needed: without it the name would find this member and call itself without
    // end.
    return ::keyColumnCandidates(first, second, maximumPairs, dateFormats);
}
