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
    if (!connectionAdded)
        return;
    if (Parameter *columns = parameter(key::Columns))
        columns->selectAllColumns();
}

ColumnsRead TransformRemoveCols::columnsRead(int, const ColumnsRead &) const
{
    return ColumnsRead::namedBy(parameter(key::Columns));
}

Dataset TransformRemoveCols::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    const Parameter *columns = parameter(key::Columns);
    if (inputs.size() != 1)
        return out;
    MIROVANE_CHECK(columns, return out);
    const Dataset &in = inputs.first()->dataset();
    const int columnCount = in.columnCount();

    const QList<int> keep = ColumnShapeSupport::selectedNumbers(columns);
    QVector<int> kept;
    kept.reserve(keep.size());
    for (int number : keep) {
        if (number <= columnCount)
            kept.append(number - 1);
    }

    if (kept.size() == columnCount) {
        out = in;
    } else {
        // Every row is rebuilt once with the kept cells, rather than once per removed column.
        out = ColumnShapeSupport::selectColumns(in, kept);
        if (!kept.isEmpty() && !in.hasHeader()) {
            QStringList names;
            names.reserve(kept.size());
            for (int c : kept)
                names.append(QString::number(c + 1));
            out.setHeader(names);
        }
    }
    // Every column keeps the number it had in the input as its name.
    if (out.hasColumns() && !out.hasHeader())
        out.setHeader(out.columnNames());
    if (columnCount > 0)
        reportProgress(1.0);

    if (kept.size() == columnCount)
        setResultMessage(QStringLiteral("No changes"));
    else
        setResultMessage(QStringLiteral("%1 removed").arg(ColumnShapeSupport::countText(
            columnCount - kept.size(), QStringLiteral("col"), QStringLiteral("cols"))));
    return out;
}

std::shared_ptr<RowMaker> TransformRemoveCols::rowMaker(const DataNode *) const
{
    const Parameter *columns = parameter(key::Columns);
    // Columns still named by the document's numbers: the table's columns are known only once
    // it is read.
    if (!columns || !columns->hasPending())
        return nullptr;
    // Each kept column once, in the table's order.
    auto kept = [](const QList<int> &numbers) {
        QVector<int> positions;
        for (int number : numbers) {
            if (positions.isEmpty() || positions.last() != number - 1)
                positions.append(number - 1);
        }
        return positions;
    };
    const std::shared_ptr<const Parameter> option(columns->clone());
    return std::make_shared<SelectedColumnsRows>(
        [option, kept](int width) { return kept(option->pendingColumnNumbers(width, true)); },
        [kept](const Transform &kind, int) { return kept(ColumnShapeSupport::selectedNumbers(kind.parameter(key::Columns))); });
}
