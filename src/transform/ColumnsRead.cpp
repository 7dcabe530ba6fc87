#include "transform/ColumnsRead.h"

#include "transform/Parameter.h"
#include "transform/ParameterValues.h"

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
    switch (parameter.kind()) {
    case ParameterKind::Columns:
    case ParameterKind::ColumnsToKeep:
    case ParameterKind::ColumnOrder:
        break;
    default:
        *this = everything();
        return;
    }
    if (!parameter.hasPending()) {
        for (const ColumnId &id : ColumnId::listFromVariant(parameter.value()))
            ids.insert(id);
        return;
    }
    // The numbers the option will take once its input has run, read as it will read them.
    const QString text = parameter.pendingText();
    if (text.isEmpty())
        return;
    for (const QString &element : ParameterText::split(text)) {
        bool ok = false;
        const int number = ParameterText::decode(element).toInt(&ok);
        if (ok)
            numbers.insert(number);
    }
}
