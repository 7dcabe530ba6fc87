#include "transform/ColumnsRead.h"

#include "transform/FilterTerms.h"
#include "transform/Parameter.h"
#include "transform/ParameterValues.h"
#include "transform/SortColumn.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

ColumnsRead ColumnsRead::namedBy(const Parameter *parameter)
{
    if (!parameter)
        return everything();
    ColumnsRead read = nothing();
    read.addColumnsOf(*parameter);
    return read;
}

void ColumnsRead::add(const ColumnsRead &other)
{
    if (all)
        return;
    if (other.all) {
        *this = everything();
        return;
    }
    ids.unite(other.ids);
    numbers.unite(other.numbers);
    allBelowWidth = std::max(allBelowWidth, other.allBelowWidth);
}

namespace {

// A term's text that names other columns of the row by name: "$(name)".
bool refersToColumns(const QString &text)
{
    return text.contains(QLatin1String("$("));
}

} // namespace

void ColumnsRead::addTermsOf(const Parameter &parameter)
{
    if (!parameter.hasPending()) {
        for (const Condition &term : parameter.filterTermsValue().terms) {
            // A term without a column tests every column of the row.
            if (term.column.isNull() || refersToColumns(term.value)) {
                *this = everything();
                return;
            }
            ids.insert(term.column);
        }
        return;
    }
    // Keep, match any, then a column number, an operator and a text for each term. A number that
    // is no column of the table (0, or beyond the last) makes the term test every column.
    const QString text = parameter.pendingText();
    const QStringList elements = text.isEmpty() ? QStringList() : ParameterText::split(text);
    for (int at = 2; at + 2 < elements.size(); at += 3) {
        const int number = ParameterText::decode(elements.at(at)).toInt();
        if (number < 1 || refersToColumns(ParameterText::decode(elements.at(at + 2)))) {
            *this = everything();
            return;
        }
        numbers.insert(number);
        allBelowWidth = std::max(allBelowWidth, number);
    }
}

void ColumnsRead::addColumnsOf(const Parameter &parameter)
{
    if (all)
        return;
    const ParameterKind kind = parameter.kind();
    if (kind == ParameterKind::FilterTerms) {
        addTermsOf(parameter);
        return;
    }
    const bool list = kind == ParameterKind::Columns || kind == ParameterKind::ColumnsToKeep ||
                      kind == ParameterKind::ColumnOrder;
    // Sort keys name their columns with the direction as the number's sign.
    const bool keys = kind == ParameterKind::SortColumns || kind == ParameterKind::PivotColumns;
    if (!list && !keys && kind != ParameterKind::Column) {
        *this = everything();
        return;
    }
    if (!parameter.hasPending()) {
        // An option naming no column (a null id) reads none.
        if (kind == ParameterKind::Column) {
            if (!parameter.columnId().isNull())
                ids.insert(parameter.columnId());
        } else if (keys) {
            for (const SortColumn &key : parameter.sortColumnsValue())
                ids.insert(key.column);
        } else {
            for (const ColumnId &id : ColumnId::listFromVariant(parameter.value()))
                ids.insert(id);
        }
        return;
    }
    // The numbers the option will take once its input has run, read as it will read them: a
    // single column from the whole text, a list from its elements.
    const QString text = parameter.pendingText();
    if (text.isEmpty())
        return;
    const QStringList elements =
        kind == ParameterKind::Column ? QStringList{text} : ParameterText::split(text);
    for (const QString &element : elements) {
        bool ok = false;
        const int number = ParameterText::decode(element).toInt(&ok);
        if (ok && number != std::numeric_limits<int>::min())
            numbers.insert(std::abs(number));
    }
}
