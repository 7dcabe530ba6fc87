#include "transform/ColumnsRead.h"

#include "transform/Parameter.h"
#include "transform/ParameterValues.h"
#include "transform/SortColumn.h"

#include <cstdlib>
#include <limits>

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
}

void ColumnsRead::addColumnsOf(const Parameter &parameter)
{
    if (all)
        return;
    const ParameterKind kind = parameter.kind();
    const bool list = kind == ParameterKind::Columns || kind == ParameterKind::ColumnsToKeep ||
                      kind == ParameterKind::ColumnOrder;
    // Sort keys name their columns with the direction as the number's sign.
    const bool keys = kind == ParameterKind::SortColumns || kind == ParameterKind::PivotColumns;
    if (!list && !keys && kind != ParameterKind::Column) {
        *this = everything();
        return;
    }
    if (!parameter.hasPending()) {
        if (kind == ParameterKind::Column) {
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
