// Verification results of a Dataset: written by the Verify transform, read by the data view.
#include "data/Dataset.h"
#include "data/TextHelpers.h"
#include "transforms/other/VerifyRules.h"

void Dataset::raiseSeverity(RowIndex row, ColumnIndex column, int severity)
{
    const CellKey key(row, column);
    auto it = m_verifyResults.severities.find(key);
    if (it == m_verifyResults.severities.end())
        m_verifyResults.severities.insert(key, severity);
    else if (severity > it.value())
        it.value() = severity;
}

void Dataset::addCellRuleFail(RowIndex row, ColumnIndex column, int columnRuleKind, int severity)
{
    raiseSeverity(row, column, severity);
    raiseSeverity(row, ColumnIndex(-1), severity);
    raiseSeverity(RowIndex(-1), column, severity);
    ++m_verifyResults.columnRuleFailsByRow[row][columnRuleKind];
    ++m_verifyResults.columnRuleFailsByColumn[column][columnRuleKind];
    m_verifyResults.cellRuleKinds.insert(CellKey(row, column), columnRuleKind);
}

void Dataset::addColumnRuleFail(ColumnIndex column, int columnRuleKind, int severity)
{
    raiseSeverity(RowIndex(-1), column, severity);
    ++m_verifyResults.columnRuleFailsByColumn[column][columnRuleKind];
}

void Dataset::addDatasetRuleColumnFail(ColumnIndex column, int datasetRuleKind, int severity)
{
    raiseSeverity(RowIndex(-1), column, severity);
    ++m_verifyResults.datasetRuleFailsByColumn[column][datasetRuleKind];
}

void Dataset::addDatasetRuleRowFail(RowIndex row, int datasetRuleKind, int severity)
{
    raiseSeverity(row, ColumnIndex(-1), severity);
    ++m_verifyResults.datasetRuleFailsByRow[row][datasetRuleKind];
}

int Dataset::cellVerifySeverity(RowIndex row, ColumnIndex column) const
{
    return m_verifyResults.severities.value(CellKey(row, column), 3);
}

namespace {

void appendCountLines(QStringList &lines, const QHash<int, int> &counts, bool datasetRules)
{
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        if (datasetRules)
            lines.append(QStringLiteral("Dataset rule fail: %1 (%2)")
                             .arg(VerifyRules::datasetRuleName(it.key(), false))
                             .arg(it.value()));
        else
            lines.append(QStringLiteral("Column rule fail: %1 (%2)")
                             .arg(VerifyRules::columnRuleName(it.key(), false))
                             .arg(it.value()));
    }
}

} // namespace

QString Dataset::verifyFailureText(RowIndex row, ColumnIndex column, int maxLength) const
{
    const VerifyResults &results = m_verifyResults;
    QStringList lines;
    if (!column.isValid()) {
        appendCountLines(lines, results.datasetRuleFailsByRow.value(row), true);
        appendCountLines(lines, results.columnRuleFailsByRow.value(row), false);
    } else if (row.isValid()) {
        // QMultiHash::values lists the most recently inserted first.
        const QList<int> kinds = results.cellRuleKinds.values(CellKey(row, column));
        for (int kind : kinds)
            lines.append(
                QStringLiteral("Column rule fail: %1").arg(VerifyRules::columnRuleName(kind, false)));
    } else {
        appendCountLines(lines, results.datasetRuleFailsByColumn.value(column), true);
        appendCountLines(lines, results.columnRuleFailsByColumn.value(column), false);
    }
    return elideText(lines.join(QLatin1Char('\n')), maxLength, true);
}
