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


std::shared_ptr<RowMaker> TransformReorder::maker() const
{
    const Parameter *columns = parameter(key::Columns);
    if (!columns)
        return nullptr;
    // The columns named first, each once where it is first named (a hand-edited document may
    // name one twice), then the rest in table order.
    auto order = [](const QList<int> &numbers, int width) {
        QVector<int> positions;
        positions.reserve(width);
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
        [option, order](const SelectedColumnsRows &rows, int width) {
            if (option->hasPending())
                return order(option->pendingColumnNumbers(width, false), width);
            // The stored identities the table still has, by the table's own.
            QList<int> numbers;
            for (const ColumnId &id : option->columnIdsValue())
                numbers.append(rows.heldColumn(id) + 1);
            return order(numbers, width);
        },
        [](int, const QVector<int> &columns) {
            int moved = 0;
            for (int d = 0; d < columns.size(); ++d) {
                if (columns.at(d) != d)
                    ++moved;
            }
            if (moved == 0)
                return QStringLiteral("No changes");
            return QStringLiteral("%1 cols reordered").arg(formatInteger(moved, true));
        },
        false);
}
