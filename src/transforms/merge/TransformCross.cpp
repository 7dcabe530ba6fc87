#include "transforms/merge/TransformCross.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/OtherStoreRows.h"
#include "data/Parallel.h"
#include "data/TableAccess.h"
#include "transform/DataNode.h"
#include "transforms/support/DerivedColumnSupport.h"
#include "transforms/support/FormatSupport.h"
#include "transforms/support/MergeSupport.h"

#include <limits>
#include <memory>
#include <vector>

QSet<QString> TransformCross::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"cross", "cartesian", "products"})
        words.insert(QLatin1String(word));
    return words;
}

bool TransformCross::orderInputsByPosition(const QList<DataNode *> &inputs)
{
    if (inputs.size() < 2)
        return false;
    return MergeSupport::inputIds(inputs) != m_inputIds;
}

int TransformCross::cellsAddedInPlace(int input, const QList<int> &inputWidths) const
{
    // The top table's rows grow by the other inputs' cells; their widths are known only once
    // the run has made them.
    if (input != 0 || inputWidths.size() < 2)
        return -1;
    int added = 0;
    for (int k = 1; k < inputWidths.size(); ++k) {
        if (inputWidths.at(k) < 0)
            return -1;
        added += inputWidths.at(k);
    }
    return added;
}

Dataset TransformCross::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    const int n = inputs.size();
    if (n == 1) {
        out = inputs.first()->dataset();
        setResultMessage(QStringLiteral("No changes"));
    } else if (n >= 2) {
        int columns = 0;
        qint64 rowCount = 1;
        bool headed = false;
        bool tooMany = false;
        for (const DataNode *input : inputs) {
            const Dataset &dataset = input->dataset();
            columns += dataset.columnCount();
            headed = headed || dataset.hasHeader();
            // Stop multiplying once past the limit, so that the product itself cannot overflow.
            if (!tooMany) {
                rowCount *= dataset.rowCount();
                tooMany = rowCount > std::numeric_limits<qint32>::max();
            }
        }
        if (tooMany && rowCount != 0) {
            // A later input without rows would have made the product 0 after all.
            for (const DataNode *input : inputs) {
                if (input->dataset().rowCount() == 0) {
                    tooMany = false;
                    rowCount = 0;
                }
            }
        }
        // Each row of the top table is the first of the result rows made of it: offered, the
        // table is taken over and that row grows where it is by the other inputs' cells. A row
        // without room for them moves as it grows, which pays only where the run frees the table
        // right after anyway.
        const int added = columns - inputs.first()->dataset().columnCount();
        const bool mayTake = !tooMany && rowCount > 0 && columns > 0
                             && (inputs.first()->isClearedAfterOffer() || inputs.first()->rowRoom() >= added);
        InputTable top(inputs.first(), mayTake);
        Dataset *ownTop = top.own();
        std::vector<const Dataset *> tables(static_cast<size_t>(n));
        tables[0] = &top.table();
        for (int k = 1; k < n; ++k)
            tables[size_t(k)] = &inputs.at(k)->dataset();
        if (tooMany) {
            addWarning(QStringLiteral("Too many rows"));
            setResultMessage(QStringLiteral("Too many rows"));
        } else {
            const int total = int(rowCount);
            std::vector<qint64> divisors(n, 1);
            for (int k = n - 2; k >= 0; --k)
                divisors[k] = divisors[k + 1] * tables[size_t(k + 1)]->rowCount();
            if (columns > 0) {
                // A row of an input of few rows goes into a great many rows of the result, on
                // every thread: each range maps an input's cells to the result's store, each text
                // stored there once (none for the top input, whose store the result's holds).
                struct Copies
                {
                    std::vector<std::unique_ptr<OtherStoreRows>> mapped; // by input
                };
                auto makeCopies = [&](Copies &copies, const RowPlaces &target, int from) {
                    copies.mapped.resize(size_t(n));
                    for (int k = from; k < n; ++k) {
                        const Dataset &dataset = *tables[size_t(k)];
                        copies.mapped[size_t(k)] = std::make_unique<OtherStoreRows>(target, dataset);
                    }
                };
                // The cells of inputs from..n-1 that result row e takes, appended to its row.
                auto appendInputs = [&](RowEditor &row, qint64 e, int from, Copies &copies) {
                    for (int k = from; k < n; ++k) {
                        const Dataset &dataset = *tables[size_t(k)];
                        const int source = int((e / divisors[k]) % dataset.rowCount());
                        OtherStoreRows *mapped = copies.mapped[size_t(k)].get();
                        const RowView cells = mapped ? mapped->row(source) : rowView(dataset, RowIndex(source));
                        row.appendRow(cells, k == 0 ? columns - cells.size() : 0);
                    }
                };
                std::vector<Copies> partCopies(size_t(DerivedColumnSupport::partCount(total)));
                out.setColumnCount(columns);
                const qint64 run = divisors[0];
                RowList rows = FormatSupport::rowsByRanges(*this, *tables[0], total, 1, [&](int e, RowPlaces places, int part) {
                    // The first row made of a taken top row is that row, grown below once every
                    // other row made of it has read it.
                    if (ownTop && e % run == 0)
                        return;
                    Copies &copies = partCopies[size_t(part)];
                    if (copies.mapped.empty())
                        makeCopies(copies, places, 0);
                    // The row takes its block at its width with its first input's cells.
                    RowEditor row = places.edit(0);
                    appendInputs(row, e, 0, copies);
                });
                if (ownTop) {
                    const int topRowCount = ownTop->rowCount();
                    RowList topRows = top.takeRows();
                    const RowPlaces topPlaces = topRows.places();
                    const RowPlaces places = rows.places();
                    Parallel::forRanges(topRowCount, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
                        Copies copies;
                        makeCopies(copies, places, 1);
                        for (qint64 r = begin; r < end; ++r) {
                            const qint64 e = r * run;
                            places.set(e, topPlaces.take(r));
                            RowEditor row = places.edit(e);
                            row.reserve(row.size() + added);
                            appendInputs(row, e, 1, copies);
                        }
                    });
                }
                setRowList(out, std::move(rows));
                QList<ColumnId> ids;
                QStringList names;
                for (const Dataset *table : tables) {
                    ids.append(table->columnIds());
                    if (headed)
                        names.append(table->columnNames());
                }
                out.setColumnIds(ids);
                if (headed)
                    out.setHeader(names);
            }
            setResultMessage(QStringLiteral("Crossed %1 inputs").arg(formatInteger(n, true)));
        }
    }
    out.makeColumnIdsUnique();
    m_inputIds = MergeSupport::inputIds(inputs);
    return out;
}
