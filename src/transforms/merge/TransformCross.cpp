#include "transforms/merge/TransformCross.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/TableAccess.h"
#include "transform/DataNode.h"
#include "transforms/column/DerivedColumnSupport.h"
#include "transforms/format/FormatSupport.h"
#include "transforms/merge/MergeSupport.h"

#include <limits>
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
        if (tooMany) {
            addWarning(QStringLiteral("Too many rows"));
            setResultMessage(QStringLiteral("Too many rows"));
        } else {
            const int total = int(rowCount);
            std::vector<qint64> divisors(n, 1);
            for (int k = n - 2; k >= 0; --k)
                divisors[k] = divisors[k + 1] * inputs.at(k + 1)->dataset().rowCount();
            if (columns > 0) {
                // A row of an input of few rows goes into a great many rows of the result, on
                // every thread: each range takes its own copies of such an input's texts, so that
                // the threads share no count of references.
                constexpr int fewRows = 4096;
                std::vector<std::vector<std::vector<QStringList>>> ownRows(
                    size_t(DerivedColumnSupport::partCount(total)));
                out.setColumnCount(columns);
                setRowList(out, FormatSupport::rowsByRanges(
                    *this, total, 1, [&](int e, RowPlaces places, int part) {
                        std::vector<std::vector<QStringList>> &own = ownRows[size_t(part)];
                        if (own.empty()) {
                            own.resize(size_t(n));
                            for (int k = 0; k < n; ++k) {
                                const Dataset &dataset = inputs.at(k)->dataset();
                                if (dataset.rowCount() > fewRows)
                                    continue;
                                for (int r = 0; r < dataset.rowCount(); ++r)
                                    own[size_t(k)].push_back(DerivedColumnSupport::ownCopies(rowView(dataset, RowIndex(r)).toList()));
                            }
                        }
                        // The row takes its block at its width with its first input's cells.
                        RowEditor row = places.edit(0);
                        for (int k = 0; k < n; ++k) {
                            const Dataset &dataset = inputs.at(k)->dataset();
                            const int source = int((e / divisors[k]) % dataset.rowCount());
                            const std::vector<QStringList> &copies = own[size_t(k)];
                            const RowView from = copies.empty() ? rowView(dataset, RowIndex(source))
                                                                : RowView::of(copies[size_t(source)]);
                            row.appendRow(from, k == 0 ? columns - from.size() : 0);
                        }
                    }));
                QList<ColumnId> ids;
                QStringList names;
                for (const DataNode *input : inputs) {
                    ids.append(input->dataset().columnIds());
                    if (headed)
                        names.append(input->dataset().columnNames());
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
