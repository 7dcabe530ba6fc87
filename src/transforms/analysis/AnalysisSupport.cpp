#include "transforms/analysis/AnalysisSupport.h"

#include "data/Conversion.h"
#include "transform/Parameter.h"
#include "transform/Transform.h"

namespace AnalysisSupport {

QString othersLine(qint64 rest)
{
    return QStringLiteral("+ %1 %2").arg(formatInteger(rest, true),
                                         rest == 1 ? QStringLiteral("other") : QStringLiteral("others"));
}

QStringList ProblemList::lines() const
{
    QStringList all = m_lines;
    const qint64 rest = m_count - m_lines.size();
    if (rest > 0)
        all.append(othersLine(rest));
    return all;
}

void ProblemList::appendTo(Transform &transform) const
{
    const QStringList all = lines();
    for (const QString &line : all)
        transform.addWarning(line);
}

void reportRow(Transform &transform, int row, int rowCount, double from, double span)
{
    if (rowCount > 0 && row % 1000 == 0)
        emit transform.processed(from + span * double(row) / rowCount);
}

QString countColumnName(const Transform &transform, const QString &columnName)
{
    const Parameter *automatic = transform.parameter(QStringLiteral("Auto_New_Name"));
    const Parameter *name = transform.parameter(QStringLiteral("New_Name"));
    if (automatic && !automatic->boolValue() && name)
        return name->stringValue();
    return QStringLiteral("Count %1").arg(columnName.trimmed());
}

} // namespace AnalysisSupport
