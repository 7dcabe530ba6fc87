#include "transforms/column/DerivedColumnSupport.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "transform/Transform.h"

namespace DerivedColumnSupport {

void reportRow(Transform &transform, int row, int rowCount, double from, double share)
{
    if (rowCount > 0 && row % 1000 == 0)
        emit transform.processed(from + share * double(row) / rowCount);
}

QString countWord(qint64 count, const QString &singular, const QString &plural)
{
    return count == 1 ? singular : plural;
}

QString othersLine(qint64 rest)
{
    return QStringLiteral("+ %1 %2").arg(formatInteger(rest, true),
                                         countWord(rest, QStringLiteral("other"),
                                                   QStringLiteral("others")));
}

void nameLastColumn(Dataset &dataset, const QString &name)
{
    QStringList names = dataset.columnNames();
    if (names.isEmpty())
        return;
    names.last() = name;
    dataset.setHeader(names);
}

} // namespace DerivedColumnSupport
