/*
 * Decides row by row whether a filter keeps a row, and turns a filter into a QVariant list and
 * back. The three match functions differ only in the comparison they hand to rowTest; rowTest
 * supplies the text and the cells, while keepsRow joins the terms and stops as soon as the answer
 * is known. Matching writes no member, so the filter is the same after a row as before it.
 */
#include "transform/FilterTerms.h"

#include "data/Dataset.h"
#include "transform/ConditionScan.h"
#include "transform/FilterOperator.h"

namespace {

// The comparison text is expanded once per term and row, not once per cell of an any-column
// term; the result is that of Condition::matches on each cell.
template <typename Evaluate>
bool rowTest(const FilterTerms &filter, const Dataset &dataset, const ColumnReferences &references,
             RowIndex row, const ColumnDateFormats &dateFormats, Evaluate evaluate)
{
    return filter.keepsRow([&](int, const Condition &term) {
        // A text without references is used as it stands: a copy would touch its shared count,
        // which threads matching rows at once would fight over.
        QString expandedText;
        // A text such as "5$" has no "$(" and so goes straight to the comparison, without the cost
        // of an expansion on each row.
        const bool refers = term.value.contains(QLatin1String("$("));
        if (refers)
            expandedText = references.expand(dataset, row, term.value);
        // Both arms are existing objects, so this binds without a copy. expandedText is declared
        // outside the if so that it lives as long as this reference.
        const QString &expanded = refers ? expandedText : term.value;
        return conditionHoldsOnRow(term, dataset, row, dateFormats,
                                   [&](const CellView &cell, const QString &format) {
                                       return evaluate(term.op, cell, expanded, format);
                                   });
    });
}

} // namespace

FilterTerms FilterTerms::withOneTerm()
{
    FilterTerms filter;
    filter.terms.append(Condition());
    return filter;
}

bool FilterTerms::isDefault() const
{
    // A filter without terms is therefore not the default, although it keeps every row as well.
    return *this == withOneTerm();
}

QSet<ColumnIndex> FilterTerms::columnIndexes(const Dataset &dataset) const
{
    QSet<ColumnIndex> columns;
    for (const Condition &term : terms) {
        // A null column id stands for any column. Terms that take no part in matching are counted
        // here too.
        if (term.column.isNull()) {
            for (int column = 0; column < dataset.columnCount(); ++column)
                columns.insert(ColumnIndex(column));
            continue;
        }
        // An id the table does not have gives an invalid index and adds nothing.
        const ColumnIndex column = dataset.indexOfColumnId(term.column);
        if (column.isValid())
            columns.insert(column);
    }
    return columns;
}

bool FilterTerms::matchesRow(const Dataset &dataset, const ColumnReferences &references,
                             RowIndex row, const ColumnDateFormats &dateFormats,
                             bool caseSensitive) const
{
    return rowTest(*this, dataset, references, row, dateFormats,
                   [&](int op, const CellView &cell, const QString &comparison, const QString &format) {
                       return evaluateComparisonCached(op, cell, comparison, format, format,
                                                       caseSensitive);
                   });
}

bool FilterTerms::matchesRowUncached(const Dataset &dataset, const ColumnReferences &references,
                                     RowIndex row, const ColumnDateFormats &dateFormats,
                                     bool caseSensitive) const
{
    return rowTest(*this, dataset, references, row, dateFormats,
                   [&](int op, const CellView &cell, const QString &comparison, const QString &format) {
                       return evaluateComparison(op, cell, comparison, format, format, caseSensitive);
                   });
}

bool FilterTerms::matchesRowInLocale(const Dataset &dataset, const ColumnReferences &references,
                                     RowIndex row, const ColumnDateFormats &dateFormats,
                                     bool caseSensitive, const QLocale &locale) const
{
    return rowTest(*this, dataset, references, row, dateFormats,
                   [&](int op, const CellView &cell, const QString &comparison, const QString &format) {
                       return evaluateComparisonInLocale(op, cell, comparison, format, format,
                                                         caseSensitive, locale);
                   });
}

QVariant filterTermsToVariant(const FilterTerms &terms)
{
    QVariantList list{terms.keep, terms.matchAny};
    // The entry is wrapped in a QVariant so that it goes in as one nested element; appending a
    // bare QVariantList would add its three elements to the outer list instead.
    for (const Condition &term : terms.terms)
        list.append(QVariant(QVariantList{term.column.toVariant(), term.op, term.value}));
    return list;
}

FilterTerms filterTermsFromVariant(const QVariant &variant)
{
    FilterTerms filter;
    const QVariantList list = variant.toList();
    // Without both flags nothing is read, and the result is a filter that keeps, matches any and
    // has no terms.
    if (list.size() < 2)
        return filter;
    filter.keep = list.at(0).toBool();
    filter.matchAny = list.at(1).toBool();
    // The terms start at 2, after the two flags. An entry with fewer than three elements is passed
    // over and the later ones are still read.
    for (int i = 2; i < list.size(); ++i) {
        const QVariantList entry = list.at(i).toList();
        if (entry.size() < 3)
            continue;
        filter.terms.append(
            Condition(ColumnId::fromVariant(entry.at(0)), entry.at(1).toInt(), entry.at(2).toString()));
    }
    return filter;
}
