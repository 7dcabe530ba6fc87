#pragma once

#include "data/ColumnIndex.h"
#include "data/Dataset.h"
#include "data/RowCopies.h"
#include "data/RowIndex.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

class DataNode;
class InputTable;
class Parameter;
class Transform;

namespace DerivedColumnSupport {
class CellSharer;
}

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

// Runs work(begin, end, part) over the rows [0, rowCount) in steps, each step's rows in ranges on
// the cores (or in one range on the calling thread when parallel is false). Before each step the
// calling thread reports the progress a plain row loop reports for the step's rows, so that
// progress, the memory check and Stop come as they would on one thread. part < partCount(rows).
template <typename Work>
void forRowRanges(Transform &transform, int rowCount, Work work, bool parallel);

// As forRowRanges, with report(row) called where a one-thread loop reports progress (every
// 1,000th row), for kinds whose progress is not simply the share of rows done.
template <typename Report, typename Work>
void forRowRangesReporting(int rowCount, Report report, Work work, bool parallel = true);

// Appends to the first examples of a kind's messages those of a later range of rows, up to five
// in all, so that ranges joined in order list the first five of the whole table.
inline void appendExamples(QStringList &examples, const QStringList &later);

// The first five examples of one problem and how many rows had it, as one range of rows found
// them; ranges joined in row order hold the first five of the whole table.
struct Examples
{
    qint64 count = 0;
    QStringList lines;

    // Counts one more; true when its line belongs among the first five.
    bool counts() { return ++count <= 5; }
    void append(const Examples &later)
    {
        count += later.count;
        appendExamples(lines, later.lines);
    }
    // Warns heading (its %1 the count, %2 "value" or "values"), the examples and a line for the
    // rest; nothing when none was counted.
    void report(Transform &transform, const QString &heading) const;
};

// A Part for every range of every step of forRowRanges, so that ranges of different steps never
// share one and the parts, taken in order, follow the rows.
template <typename Part>
class StepParts
{
public:
    explicit StepParts(int rowCount);
    // The part of the range that starts at row begin.
    Part &of(int begin, int part);
    const std::vector<Part> &inRowOrder() const { return m_parts; }

private:
    qint64 m_step;
    int m_perStep;
    std::vector<Part> m_parts;
};

// Runs work(begin, end, part) over the table's rows as forRowRanges does, each range of every step
// with a Part of its own, and returns the parts in row order for the caller to join. The table's
// list of rows is made its own first, on the calling thread, so that the threads write only rows
// of their own ranges.
template <typename Part, typename Work>
std::vector<Part> partsOverRowSteps(Transform &transform, Dataset &dataset, Work work);

// Runs work(begin, end, part) over ranges of the rows [0, rowCount) on the cores, each range with a
// Part of its own, and returns the parts in row order for the caller to join. The table's list of
// rows is made its own first, on the calling thread, so that the threads write only rows of their
// own ranges.
template <typename Part, typename Work>
std::vector<Part> partsOverRows(Dataset &dataset, int rowCount, Work work);

// Puts a cell's converted text in place unless it equals the former text, counting which; equal
// new texts share storage through the sharer. The table's list of rows must be its own already.
inline void storeConverted(Dataset &dataset, RowIndex row, ColumnIndex column, QString converted,
                           const QString &former, DerivedColumnSupport::CellSharer &sharer, qint64 &changed,
                           qint64 &unchanged);

// Makes perRow new rows for each of count rows by ranges on the cores: fill(r, rows, part) fills
// the rows rows[0] to rows[perRow - 1], empty until then, that row r makes. Progress and ranges
// are those of forRowRanges over the count rows.
template <typename Fill>
Dataset::Rows rowsByRanges(Transform &transform, int count, int perRow, Fill fill);

// The input's table with one more column at the right, made by ranges of rows on the cores with
// the progress of forRowRanges: makeCells() runs once for each range, on its thread, and gives
// the callable that turns a row number into that row's new cell, so that what a range holds
// (copies of texts, a locale) is its own. Equal new cells of a range share storage. A table taken
// over grows its own rows.
template <typename MakeCells>
Dataset withColumnByRanges(Transform &transform, InputTable &input, MakeCells makeCells);

// Rewrites the selected cells of every row with convert(const QString &) -> QString, writing
// only cells whose text changes so that unchanged cells keep their shared storage. Ranges of
// rows run on the cores, each with its own copy of convert, unless parallel is false (a
// conversion that must stay on the calling thread); equal new texts of a range share storage.
template <typename Convert>
void rewriteCells(Transform &transform, Dataset &dataset, const QList<ColumnIndex> &columns,
                  Convert convert, qint64 &changed, qint64 &unchanged, bool parallel = true);

// As rewriteCells, for conversions dearer than a hash lookup: each distinct text (up to a bound)
// is converted once, and equal cells receive one shared converted text.
template <typename Convert>
void rewriteCellsCached(Transform &transform, Dataset &dataset, const QList<ColumnIndex> &columns,
                        Convert convert, qint64 &changed, qint64 &unchanged);

} // namespace FormatSupport

#include "data/Dataset.h"
#include "transform/DataNode.h"
#include "transform/Transform.h"
#include "data/Parallel.h"
#include "data/RowPrefetch.h"
#include "transforms/column/DerivedColumnSupport.h"

#include <QHash>

#include <algorithm>
#include <vector>

inline void FormatSupport::storeConverted(Dataset &dataset, RowIndex row, ColumnIndex column, QString converted,
                                          const QString &former, DerivedColumnSupport::CellSharer &sharer,
                                          qint64 &changed, qint64 &unchanged)
{
    if (converted == former) {
        ++unchanged;
        return;
    }
    sharer.intern(converted);
    dataset.rowRef(row)[column.value()] = std::move(converted);
    ++changed;
}

inline void FormatSupport::reportRow(Transform &transform, int row, int rowCount)
{
    if (rowCount > 0 && row % 1000 == 0)
        emit transform.processed(double(row) / rowCount);
}

inline void FormatSupport::appendExamples(QStringList &examples, const QStringList &later)
{
    for (const QString &line : later) {
        if (examples.size() >= 5)
            break;
        examples.append(line);
    }
}

template <typename Report, typename Work>
void FormatSupport::forRowRangesReporting(int rowCount, Report report, Work work, bool parallel)
{
    const qint64 step = Parallel::rowsPerStep();
    for (qint64 first = 0; first < rowCount; first += step) {
        const qint64 last = std::min<qint64>(rowCount, first + step);
        for (qint64 r = (first + 999) / 1000 * 1000; r < last; r += 1000)
            report(int(r));
        if (!parallel) {
            work(int(first), int(last), 0);
            continue;
        }
        Parallel::forRanges(last - first, Parallel::minimumRowsPerRange,
                            [&](qint64 begin, qint64 end, int part) { work(int(first + begin), int(first + end), part); });
    }
}

template <typename Work>
void FormatSupport::forRowRanges(Transform &transform, int rowCount, Work work, bool parallel)
{
    forRowRangesReporting(
        rowCount, [&transform, rowCount](int row) { reportRow(transform, row, rowCount); }, work, parallel);
}

template <typename Part>
FormatSupport::StepParts<Part>::StepParts(int rowCount)
    : m_step(Parallel::rowsPerStep()), m_perStep(DerivedColumnSupport::partCount(rowCount)),
      m_parts(size_t((rowCount + m_step - 1) / m_step) * size_t(m_perStep))
{
}

template <typename Part>
Part &FormatSupport::StepParts<Part>::of(int begin, int part)
{
    return m_parts[size_t(begin / m_step) * size_t(m_perStep) + size_t(part)];
}

template <typename Part, typename Work>
std::vector<Part> FormatSupport::partsOverRowSteps(Transform &transform, Dataset &dataset, Work work)
{
    const int rows = dataset.rowCount();
    StepParts<Part> parts(rows);
    RowCopies::makeOwn(dataset);
    forRowRanges(
        transform, rows, [&](int begin, int end, int part) { work(begin, end, parts.of(begin, part)); }, true);
    return parts.inRowOrder();
}

template <typename Part, typename Work>
std::vector<Part> FormatSupport::partsOverRows(Dataset &dataset, int rowCount, Work work)
{
    std::vector<Part> parts(size_t(Parallel::rangeCount(rowCount, Parallel::minimumRowsPerRange)));
    RowCopies::makeOwn(dataset);
    Parallel::forRanges(rowCount, Parallel::minimumRowsPerRange,
                        [&](qint64 begin, qint64 end, int part) { work(begin, end, parts[size_t(part)]); });
    return parts;
}

template <typename Fill>
Dataset::Rows FormatSupport::rowsByRanges(Transform &transform, int count, int perRow, Fill fill)
{
    Dataset::Rows rows = RowCopies::emptyRows(count * perRow);
    const Dataset::Rows::iterator first = rows.begin();
    forRowRanges(
        transform, count,
        [&](int begin, int end, int part) {
            for (int r = begin; r < end; ++r)
                fill(r, first + qint64(r) * perRow, part);
        },
        true);
    return rows;
}

template <typename MakeCells>
Dataset FormatSupport::withColumnByRanges(Transform &transform, InputTable &input, MakeCells makeCells)
{
    const int rows = input.table().rowCount();
    DerivedColumnSupport::ParallelColumnBuilder builder(input);
    forRowRanges(
        transform, rows,
        [&](int begin, int end, int) {
            DerivedColumnSupport::CellSharer sharer;
            auto cellOf = makeCells();
            for (int r = begin; r < end; ++r) {
                QString cell = cellOf(r);
                sharer.intern(cell);
                builder.set(r, cell);
            }
        },
        true);
    return builder.finish();
}

template <typename Convert>
void FormatSupport::rewriteCells(Transform &transform, Dataset &dataset,
                                 const QList<ColumnIndex> &columns, Convert convert,
                                 qint64 &changed, qint64 &unchanged, bool parallel)
{
    const int rows = dataset.rowCount();
    if (rows == 0 || columns.isEmpty())
        return;
    // The table's list of rows is made its own here, so that the threads below only ever touch
    // rows of their own ranges.
    RowCopies::makeOwn(dataset);
    struct Part
    {
        qint64 changed = 0;
        qint64 unchanged = 0;
        DerivedColumnSupport::CellSharer sharer;
    };
    std::vector<Part> parts(size_t(DerivedColumnSupport::partCount(rows)));
    forRowRanges(
        transform, rows,
        [&](int begin, int end, int partIndex) {
            Part &part = parts[size_t(partIndex)];
            Convert local = convert;
            for (int r = begin; r < end; ++r) {
                // A row shared with a kept table is copied at its first change.
                prefetchRowsToCopy(dataset.rows(), r);
                for (const ColumnIndex column : columns) {
                    const QString &value = dataset.cell(RowIndex(r), column);
                    storeConverted(dataset, RowIndex(r), column, local(value), value, part.sharer, part.changed,
                                   part.unchanged);
                }
            }
        },
        parallel);
    for (const Part &part : parts) {
        changed += part.changed;
        unchanged += part.unchanged;
    }
}

template <typename Convert>
void FormatSupport::rewriteCellsCached(Transform &transform, Dataset &dataset,
                                       const QList<ColumnIndex> &columns, Convert convert,
                                       qint64 &changed, qint64 &unchanged)
{
    // Each range of rows keeps its own cache. Columns of distinct values (codes, addresses) would
    // only fill it, and hashing each cell costs about what converting it does: a range whose
    // first cells mostly miss the cache converts the rest without it.
    constexpr int maxCached = 50000;
    constexpr int trialLookups = 4096;
    auto cached = [convert, cache = QHash<QString, QString>(), lookups = 0, hits = 0,
                   caching = true](const QString &value) mutable {
        if (!caching)
            return convert(value);
        const auto found = cache.constFind(value);
        ++lookups;
        if (found != cache.cend()) {
            ++hits;
            return *found;
        }
        QString converted = convert(value);
        if (lookups == trialLookups && hits < trialLookups / 16) {
            caching = false;
            cache = QHash<QString, QString>();
        } else if (cache.size() < maxCached) {
            cache.insert(value, converted);
        }
        return converted;
    };
    rewriteCells(transform, dataset, columns, cached, changed, unchanged);
}
