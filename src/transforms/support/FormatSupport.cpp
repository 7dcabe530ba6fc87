/*
 * Builds the column option, resolves the numbers chosen in it to positions in a given table, and
 * words change counts and warnings. No state is kept between calls. Examples::report only reads
 * what was gathered beforehand, so ranges must be joined before it runs.
 */
#include "transforms/support/FormatSupport.h"

#include "data/Conversion.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"

#include <algorithm>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char Columns[] = "Columns";
} // namespace key

} // namespace

Parameter *FormatSupport::makeColumnsParameter(const QList<DataNode *> &inputs)
{
    DataNode *source = inputs.isEmpty() ? nullptr : inputs.first();
    auto *columns =
        new Parameter(ParameterKind::Columns, QLatin1String(key::Columns), QStringLiteral("Columns"), source);
    columns->defaultToOnlyColumn();
    return columns;
}

QList<ColumnIndex> FormatSupport::selectedColumns(const Parameter *columns, const Dataset &dataset)
{
    QList<ColumnIndex> result;
    if (!columns)
        return result;
    QList<int> numbers = columns->columnNumbers(true);
    // Sorting also puts duplicates side by side, so the loop need only compare with the last
    // position kept.
    std::sort(numbers.begin(), numbers.end());
    for (const int number : numbers) {
        // Numbers count from 1, positions from 0: with 4 columns, 2, 2, 5 gives just position 1.
        if (number >= 1 && number <= dataset.columnCount()
            && (result.isEmpty() || result.last().value() != number - 1))
            result.append(ColumnIndex(number - 1));
    }
    return result;
}

QString FormatSupport::changedMessage(qint64 changed, qint64 unchanged)
{
    if (changed <= 0)
        return QStringLiteral("No changes");
    return QStringLiteral("%1 changed, %2 unchanged")
        .arg(formatInteger(changed, true), formatInteger(unchanged, true));
}

QString FormatSupport::othersLine(qint64 rest)
{
    return QStringLiteral("+ %1 %2").arg(formatInteger(rest, true),
                                         rest == 1 ? QStringLiteral("other") : QStringLiteral("others"));
}

void FormatSupport::Examples::report(Transform &transform, const QString &heading) const
{
    if (count <= 0)
        return;
    transform.addWarning(
        heading.arg(formatInteger(count, true), count == 1 ? QStringLiteral("value") : QStringLiteral("values")));
    for (const QString &line : lines)
        transform.addWarning(line);
    // The 5 must match the limit in counts() and appendExamples(): a count of 8 lists five lines,
    // then "+ 3 others".
    if (count > 5)
        transform.addWarning(othersLine(count - 5));
}
