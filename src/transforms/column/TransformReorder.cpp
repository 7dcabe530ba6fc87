#include "transforms/column/TransformReorder.h"

#include "data/Conversion.h"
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

QSet<QString> TransformReorder::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"reorders", "rearranges", "swaps", "moves", "orders", "relocate"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformReorder::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    DataNode *source = inputs.isEmpty() ? nullptr : inputs.first();
    addParameter(new Parameter(ParameterKind::ColumnOrder, QLatin1String(key::Columns),
                               QStringLiteral("Drag columns to reorder"), source));
}

Dataset TransformReorder::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    const Parameter *orderParameter = parameter(key::Columns);
    if (inputs.size() != 1)
        return out;
    MIROVANE_CHECK(orderParameter, return out);
    const Dataset &in = inputs.first()->dataset();
    const int columnCount = in.columnCount();

    // Positions in the new order: the stored identities the input still has, each column once
    // (a hand-edited document may name one twice: the first mention places it), then the rest
    // in input order.
    QVector<int> order;
    order.reserve(columnCount);
    QVector<bool> placed(columnCount, false);
    const QList<ColumnId> stored = orderParameter->columnIdsValue();
    for (const ColumnId &id : stored) {
        const ColumnIndex index = in.indexOfColumnId(id);
        if (!index.isValid() || index.value() >= columnCount || placed.at(index.value()))
            continue;
        placed[index.value()] = true;
        order.append(index.value());
    }
    for (int c = 0; c < columnCount; ++c) {
        if (!placed.at(c))
            order.append(c);
    }

    int moved = 0;
    for (int d = 0; d < order.size(); ++d) {
        if (order.at(d) != d)
            ++moved;
    }
    if (moved == 0) {
        out = in;
        setResultMessage(QStringLiteral("No changes"));
        return out;
    }

    // Each row is rebuilt once in the new order; cells, names and identities move together.
    out = ColumnShapeSupport::selectColumns(in, order);
    reportProgress(1.0);
    setResultMessage(QStringLiteral("%1 cols reordered").arg(formatInteger(moved, true)));
    return out;
}

std::shared_ptr<RowMaker> TransformReorder::rowMaker(const DataNode *) const
{
    const Parameter *columns = parameter(key::Columns);
    // Columns still named by the document's numbers: the table's columns are known only once
    // it is read.
    if (!columns || !columns->hasPending())
        return nullptr;
    // The columns named first, each once where it is first named, then the rest in table order.
    auto order = [](const QList<int> &numbers, int width) {
        QVector<int> positions;
        QVector<bool> placed(width, false);
        for (int number : numbers) {
            if (number < 1 || number > width || placed.at(number - 1))
                continue;
            placed[number - 1] = true;
            positions.append(number - 1);
        }
        for (int c = 0; c < width; ++c) {
            if (!placed.at(c))
                positions.append(c);
        }
        return positions;
    };
    const std::shared_ptr<const Parameter> option(columns->clone());
    return std::make_shared<SelectedColumnsRows>(
        [option, order](int width) { return order(option->pendingColumnNumbers(width, false), width); },
        [order](const Transform &kind, int width) {
            const Parameter *now = kind.parameter(key::Columns);
            return now ? order(now->columnNumbers(false), width) : QVector<int>();
        });
}
