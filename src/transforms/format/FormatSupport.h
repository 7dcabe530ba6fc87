#pragma once

#include "data/ColumnIndex.h"

#include <QList>
#include <QString>

class DataNode;
class Dataset;
class Parameter;
class Transform;

// Pieces every in-place kind of the Format category shares.
namespace FormatSupport {

// The "Columns" option bound to the first input, defaulting to its only column.
Parameter *makeColumnsParameter(const QList<DataNode *> &inputs);

// The chosen columns the table still has, as positions in ascending order.
QList<ColumnIndex> selectedColumns(const Parameter *columns, const Dataset &dataset);

// "%1 changed, %2 unchanged", or "No changes" when nothing changed.
QString changedMessage(qint64 changed, qint64 unchanged);

// "+ %1 other(s)" for the rest of a problem list.
QString othersLine(qint64 rest);

// Emits the kind's progress before every 1000th row, row 0 included.
inline void reportRow(Transform &transform, int row, int rowCount);

// Rewrites the selected cells of every row with convert(const QString &) -> QString, writing
// only cells whose text changes so that unchanged cells keep their shared storage.
template <typename Convert>
void rewriteCells(Transform &transform, Dataset &dataset, const QList<ColumnIndex> &columns,
                  Convert convert, qint64 &changed, qint64 &unchanged);

// As rewriteCells, for conversions dearer than a hash lookup: each distinct text (up to a bound)
// is converted once, and equal cells receive one shared converted text.
template <typename Convert>
void rewriteCellsCached(Transform &transform, Dataset &dataset, const QList<ColumnIndex> &columns,
                        Convert convert, qint64 &changed, qint64 &unchanged);

} // namespace FormatSupport

#include "data/Dataset.h"
#include "transform/DataNode.h"
#include "transform/Transform.h"

#include <QHash>

inline void FormatSupport::reportRow(Transform &transform, int row, int rowCount)
{
    if (rowCount > 0 && row % 1000 == 0)
        emit transform.processed(double(row) / rowCount);
}

template <typename Convert>
void FormatSupport::rewriteCells(Transform &transform, Dataset &dataset,
                                 const QList<ColumnIndex> &columns, Convert convert,
                                 qint64 &changed, qint64 &unchanged)
{
    const int rows = dataset.rowCount();
    for (int r = 0; r < rows; ++r) {
        reportRow(transform, r, rows);
        for (const ColumnIndex column : columns) {
            const QString &value = dataset.cell(r, column);
            QString converted = convert(value);
            if (converted == value) {
                ++unchanged;
            } else {
                dataset.setCell(r, column, std::move(converted));
                ++changed;
            }
        }
    }
}

template <typename Convert>
void FormatSupport::rewriteCellsCached(Transform &transform, Dataset &dataset,
                                       const QList<ColumnIndex> &columns, Convert convert,
                                       qint64 &changed, qint64 &unchanged)
{
    // Columns of distinct values (codes, addresses) would only fill the cache.
    constexpr int maxCached = 50000;
    QHash<QString, QString> cache;
    const int rows = dataset.rowCount();
    for (int r = 0; r < rows; ++r) {
        reportRow(transform, r, rows);
        for (const ColumnIndex column : columns) {
            const QString &value = dataset.cell(r, column);
            auto found = cache.find(value);
            if (found == cache.end()) {
                QString converted = convert(value);
                if (cache.size() >= maxCached) {
                    if (converted == value) {
                        ++unchanged;
                    } else {
                        dataset.setCell(r, column, std::move(converted));
                        ++changed;
                    }
                    continue;
                }
                found = cache.insert(value, std::move(converted));
            }
            if (*found == value) {
                ++unchanged;
            } else {
                dataset.setCell(r, column, *found);
                // Later cells share the text as the table stores it.
                *found = dataset.cell(r, column);
                ++changed;
            }
        }
    }
}
