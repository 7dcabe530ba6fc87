/*
 * Keeps the selected columns of a table and drops the rest: the option lists what stays, not what
 * goes. maker() turns that option into a SelectedColumnsRows with two functions, one giving the
 * zero-based positions to keep for a table's width, the other wording the result message from
 * those positions.
 */
#include "transforms/column/TransformRemoveCols.h"

#include "data/Dataset.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "transforms/column/ColumnShapeSupport.h"
#include "transforms/column/SelectedColumnsRows.h"

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char Columns[] = "Columns";
} // namespace key

} // namespace

QSet<QString> TransformRemoveCols::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"remove", "pull", "select", "deletes", "choosecols", "drop", "cut"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformRemoveCols::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    DataNode *source = inputs.isEmpty() ? nullptr : inputs.first();
    auto *columns = new Parameter(ParameterKind::ColumnsToKeep, QLatin1String(key::Columns),
                                  QStringLiteral("Columns"), source);
    columns->selectAllColumns();
    addParameter(columns);
}

void TransformRemoveCols::bindParametersToInputs(const QList<DataNode *> &inputs,
                                                 bool connectionAdded)
{
    Transform::bindParametersToInputs(inputs, connectionAdded);
    // Only a newly added connection selects every column again; other rebinding leaves the
    // selection as the base class left it.
    if (!connectionAdded)
        return;
    if (Parameter *columns = parameter(key::Columns))
        columns->selectAllColumns();
}

ColumnsRead TransformRemoveCols::columnsRead(int, const ColumnsRead &) const
{
    return ColumnsRead::namedBy(parameter(key::Columns));
}

// Nothing kept of a table of columns: a table of none, which no row tells.
Dataset TransformRemoveCols::executeRefused(const QList<DataNode *> &inputs)
{
    setResultMessage(QStringLiteral("%1 removed").arg(ColumnShapeSupport::countText(
        inputs.first()->dataset().columnCount(), QStringLiteral("col"), QStringLiteral("cols"))));
    return Dataset();
}


std::shared_ptr<RowMaker> TransformRemoveCols::maker() const
{
    const Parameter *columns = parameter(key::Columns);
    if (!columns)
        return nullptr;
    // Each kept column once, in the table's order.
    auto kept = [](const QList<int> &numbers, int width) {
        QVector<int> positions;
        // Numbers count from 1, positions from 0. A repeat is caught only against the last
        // position, so the numbers must come in ascending order: with width 5, the numbers 1, 3,
        // 3, 7 give positions 0 and 2.
        for (int number : numbers) {
            if (number <= width && (positions.isEmpty() || positions.last() != number - 1))
                positions.append(number - 1);
        }
        return positions;
    };
    // The function below shares ownership of this copy, so it does not rely on the transform's own
    // parameter staying alive or unchanged.
    const std::shared_ptr<const Parameter> option(columns->clone());
    return std::make_shared<SelectedColumnsRows>(
        [option, kept](const SelectedColumnsRows &, int width) {
            return kept(option->columnNumbersAsRead(width, true), width);
        },
        [](int width, const QVector<int> &columns) {
            // With no position repeated, equal sizes mean every column stayed; 2 kept of 5 counts
            // 3 as removed.
            if (columns.size() == width)
                return QStringLiteral("No changes");
            return QStringLiteral("%1 removed").arg(ColumnShapeSupport::countText(
                width - columns.size(), QStringLiteral("col"), QStringLiteral("cols")));
        },
        true);
}
