/*
 * Supplies the text and progress steps the analysis kinds share: a ProblemList filled during a run
 * becomes a capped set of warnings at its end, and the count column's header follows the naming
 * options.
 */
#include "transforms/analysis/AnalysisSupport.h"

#include "data/Conversion.h"
#include "transform/Parameter.h"
#include "transform/Transform.h"

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char AutoNewName[] = "Auto_New_Name";
constexpr char NewName[] = "New_Name";
} // namespace key

} // namespace

namespace AnalysisSupport {

QString othersLine(qint64 rest)
{
    return QStringLiteral("+ %1 %2").arg(formatInteger(rest, true),
                                         rest == 1 ? QStringLiteral("other") : QStringLiteral("others"));
}

QStringList ProblemList::lines() const
{
    QStringList all = m_lines;
    // The count includes problems whose lines were dropped, so 10 problems with 4 kept lines close
    // with "+ 6 others".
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
    // The rowCount test guards the division; row 5000 of 10000 with from 0.5 and span 0.5 reports
    // 0.75.
    if (rowCount > 0 && row % 1000 == 0)
        transform.reportProgress(from + span * double(row) / rowCount);
}

QString countColumnName(const Transform &transform, const QString &columnName)
{
    const Parameter *automatic = transform.parameter(key::AutoNewName);
    const Parameter *name = transform.parameter(key::NewName);
    if (automatic && !automatic->boolValue() && name)
        return name->stringValue();
    return QStringLiteral("Count %1").arg(columnName.trimmed());
}

} // namespace AnalysisSupport
