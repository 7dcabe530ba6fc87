/*
 * Words counts, binds and exchanges the key columns of a merge, and appends a column of texts to a
 * table. bindTopAndBottom goes by the order of the inputs in the list, while swapKeysByPosition
 * goes by their height on the canvas, so binding again after a swap restores the list's order.
 * Nothing is kept between calls: the functions work on the parameters and tables handed to them.
 */
#include "transforms/support/MergeSupport.h"

#include "data/ColumnId.h"
#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/Parallel.h"
#include "data/ParallelWatch.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "transform/Transform.h"
#include "transforms/support/DerivedColumnSupport.h"

namespace MergeSupport {

QString countWord(qint64 count, const QString &singular, const QString &plural)
{
    return count == 1 ? singular : plural;
}

QString countWithWord(qint64 count, const QString &singular, const QString &plural)
{
    // One arg call fills both places at once, so a "%1" inside the word itself is not filled in
    // turn.
    return QStringLiteral("%1 %2").arg(formatInteger(count, true), countWord(count, singular, plural));
}

bool swapKeysByPosition(Parameter *top, Parameter *bottom, Parameter *moved)
{
    if (!top || !bottom)
        return false;
    DataNode *topSource = top->columnSource();
    DataNode *bottomSource = bottom->columnSource();
    if (!topSource || !bottomSource)
        return false;
    if (!(topSource->canvasY() > bottomSource->canvasY()))
        return false;
    // Both choices are read before anything is set: the top parameter is overwritten first, and
    // its old value is still needed for the bottom one.
    const QVariant topValue = top->value();
    const QVariant bottomValue = bottom->value();
    top->setColumnSource(bottomSource, true);
    top->setValue(bottomValue);
    bottom->setColumnSource(topSource, true);
    bottom->setValue(topValue);
    if (moved) {
        moved->setColumnSource(topSource, true);
        moved->setValue(ColumnId().toVariant());
    }
    return true;
}

Dataset withNamedColumn(InputTable &input, const QVector<QString> &cells, const QString &name)
{
    const Dataset &table = input.table();
    Dataset out;
    out.setColumnCount(table.columnCount() + 1);
    DerivedColumnSupport::ParallelColumnBuilder builder(input);
    // The cells of a lookup repeat (copies of a few texts): a compact row takes the slot of a
    // text met lately in the range.
    Parallel::forRanges(table.rowCount(), Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
        // Each range has its own memory of recent texts, so ranges running at the same time share
        // none.
        RecentTextSlots recent;
        const QString none;
        for (qint64 r = begin; r < end; ++r) {
            // Looks for a stop at rows 0, 4096, 8192 and so on, counted over the whole table: a
            // range from row 5000 first looks at 8192.
            if ((r & 4095) == 0)
                Parallel::lookAtStop();
            builder.set(int(r), r < cells.size() ? cells.at(int(r)) : none, recent);
        }
    });
    setRowList(out, builder.takeRows());
    // Ids and names both grow by one to match the column count: 3 columns become 4 of each.
    QList<ColumnId> ids = table.columnIds();
    ids.append(ColumnId());
    out.setColumnIds(ids);
    out.setHeader(table.columnNames() + QStringList{name});
    return out;
}

void bindTopAndBottom(Transform &transform, const QList<DataNode *> &inputs, const QString &topKey,
                      const QStringList &bottomKeys)
{
    if (inputs.isEmpty())
        return;
    if (Parameter *top = transform.parameter(topKey))
        top->setColumnSource(inputs.at(0), true);
    if (inputs.size() < 2)
        return;
    for (const QString &key : bottomKeys) {
        if (Parameter *bottom = transform.parameter(key))
            bottom->setColumnSource(inputs.at(1), true);
    }
}

QList<int> inputIds(const QList<DataNode *> &inputs)
{
    QList<int> ids;
    ids.reserve(inputs.size());
    for (const DataNode *input : inputs)
        ids.append(input->id());
    return ids;
}

} // namespace MergeSupport
