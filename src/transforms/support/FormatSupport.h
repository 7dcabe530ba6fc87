#pragma once

#include "data/ColumnIndex.h"
#include "data/Dataset.h"
#include "data/TableAccess.h"
#include "data/RowCopies.h"
#include "data/RowIndex.h"
#include "data/RowView.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>

#include <utility>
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

// The first five examples of one problem a part of a read met while the input reads, by their
// rows' places in the part: the part's first row, and so the examples' row numbers, are known only
// once the parts before it are counted (RowMaker::fold).
struct PartExamples
{
    struct Example
    {
        int index; // the row's place in the part
        int column;
        QString text;
    };
    qint64 count = 0;
    std::vector<Example> first;

    // Counts one more; true when it belongs among the part's first five (keep it then).
    bool counts() { return ++count <= 5; }
    void keep(int index, int column, QString text) { first.push_back({index, column, std::move(text)}); }
    // The examples of the part whose first row is firstRow (counted from 0), each line made by
    // line(text, column, row number); this is left empty for the next part.
    template <typename Line>
    Examples take(qint64 firstRow, Line line)
    {
        Examples examples;
        examples.count = std::exchange(count, 0);
        for (const Example &example : first)
            examples.lines.append(line(example.text, example.column, firstRow + example.index + 1));
        first.clear();
        return examples;
    }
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

// Makes perRow new rows for each of count rows by ranges on the cores: fill(r, rows, part) fills
// the places 0 to perRow - 1 of rows (a RowPlaces), rows of no cells until then, that row r
// makes. A fill that takes a fourth argument is given the end of r's range, for looking ahead at
// its own range's rows only. source: the table the rows' cells come from (RowList::madeFrom).
// Progress and ranges are those of forRowRanges over the count rows.
template <typename Fill>
RowList rowsByRanges(Transform &transform, const Dataset &source, int count, int perRow, Fill fill);

// The input's table with one more column at the right, made by ranges of rows on the cores with
// the progress of forRowRanges: makeCells() runs once for each range, on its thread, and gives
// the callable that turns a row number into that row's new cell, so that what a range holds
// (copies of texts, a locale) is its own. Equal new cells of a range share storage. A table taken
// over grows its own rows.
template <typename MakeCells>
Dataset withColumnByRanges(Transform &transform, InputTable &input, MakeCells makeCells);

// The cells a range of rows changes, row by row: row(r) gives row r as it stands, and set() gives
// cells of it new texts. Where the table's rows are shared with a table kept as it was, a row
// with changes is made anew at its first and only copy with its new cells in place, and a row
// without shares its former storage: the kept table's rows and the texts replaced are not
// written. Otherwise the new cells are put in place.
class RowChanges
{
public:
    // own: where the rows of a table whose rows are shared are made anew, unused when the table's
    // own rows are changed in place. end: the end of the range. store: where the new texts of a
    // compact table's rows go (own's, or the table's writable store), null for a table of texts.
    RowChanges(Dataset &table, RowPlaces own, bool shared, int end, TableTexts *store = nullptr)
        : m_table(table), m_own(own), m_shared(shared), m_end(end), m_store(store)
    {
    }
    RowChanges(const RowChanges &) = delete;
    RowChanges &operator=(const RowChanges &) = delete;

    // Ends the row before and gives row r, the next row of the range, as it stands: the view is
    // read until the next row() or end(), and does not show the texts set() gives.
    inline RowView row(int r);
    // A new text for a cell of the row at hand.
    void set(int column, QString text)
    {
        m_ascending = m_ascending && (m_cells.isEmpty() || m_cells.last().first < column);
        m_cells.append(std::make_pair(column, std::move(text)));
    }
    // Where the table is compact, the store the rows made or changed take their new texts into
    // (null for a table of texts): a text encoded there once (CompactCells::encode) is set in
    // any row of the range by its slot.
    TableTexts *store() const { return m_store; }
    // A new cell for the row at hand, by its slot in store() (a cell of another column, or of
    // the input, keeps its meaning there). Not for a cell given a text through set() too.
    void setSlot(int column, quint32 slot) { m_slots.append(std::make_pair(column, slot)); }
    // Ends the row at hand; the range's last is ended by whoever made this.
    inline void end();

private:
    Dataset &m_table;
    const RowPlaces m_own;
    const bool m_shared;
    const int m_end;
    int m_row = -1;
    bool m_ascending = true;
    TableTexts *const m_store;
    QVarLengthArray<std::pair<int, QString>, 4> m_cells;
    QVarLengthArray<std::pair<int, quint32>, 4> m_slots;
};

// Runs work(begin, end, part, changes) over the table's rows as forRowRanges does, changes a
// RowChanges of the range's own through which work reads each of its rows in order and sets
// their new cells. Calling thread only; an exception leaves a table whose rows were shared as it
// was.
template <typename Work>
void changeRowsByRanges(Transform &transform, Dataset &dataset, Work work, bool parallel = true);
// The same with the progress of forRowRangesReporting: report(row) before every 1000th row.
template <typename Report, typename Work>
void changeRowsByRangesReporting(Dataset &dataset, Report report, Work work);

// Rewrites the selected cells of every row with convert(const QString &) -> QString, writing
// only cells whose text changes so that unchanged cells keep their shared storage. Ranges of
// rows run on the cores, each with its own copy of convert, unless parallel is false (a
// conversion that must stay on the calling thread); equal new texts of a range share storage.
template <typename Convert>
void rewriteCells(Transform &transform, Dataset &dataset, const QList<ColumnIndex> &columns,
                  Convert convert, qint64 &changed, qint64 &unchanged, bool parallel = true);

} // namespace FormatSupport

#include "data/Dataset.h"
#include "transform/DataNode.h"
#include "transform/Transform.h"
#include "data/CompactCells.h"
#include "data/Parallel.h"
#include "data/RowPrefetch.h"
#include "data/CountedText.h"
#include "data/TextIdentityCache.h"
#include "transforms/support/DerivedColumnSupport.h"

#include <QHash>

#include <algorithm>
#include <new>
#include <type_traits>
#include <vector>

inline void FormatSupport::reportRow(Transform &transform, int row, int rowCount)
{
    if (rowCount > 0 && row % 1000 == 0)
        transform.reportProgress(double(row) / rowCount);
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

template <typename Fill>
RowList FormatSupport::rowsByRanges(Transform &transform, const Dataset &source, int count, int perRow, Fill fill)
{
    RowList rows = RowList::ofEmptyRows(count * perRow, source);
    const RowPlaces first = rows.places();
    forRowRanges(
        transform, count,
        [&](int begin, int end, int part) {
            for (int r = begin; r < end; ++r) {
                if constexpr (std::is_invocable_v<Fill &, int, RowPlaces, int, int>)
                    fill(r, first.places(qint64(r) * perRow), part, end);
                else
                    fill(r, first.places(qint64(r) * perRow), part);
            }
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
                builder.set(r, std::move(cell));
            }
        },
        true);
    return builder.finish();
}

inline RowView FormatSupport::RowChanges::row(int r)
{
    end();
    m_row = r;
    // Every shared row read may be copied, so its texts are asked for early; rows of a list
    // being changed are looked at only up to the range's end, the rows past it being other
    // threads' to change.
    if (m_shared)
        prefetchRows(m_table, r);
    else
        prefetchRowsToCopy(m_table, r, m_end);
    return rowView(m_table, RowIndex(r));
}

inline void FormatSupport::RowChanges::end()
{
    if (m_row < 0)
        return;
    const int r = m_row;
    m_row = -1;
    if (!m_shared) {
        if (m_cells.isEmpty() && m_slots.isEmpty())
            return;
        RowEditor row = editRow(m_table, RowIndex(r));
        if (!m_cells.isEmpty()) {
            for (auto &cell : m_cells)
                row.setText(cell.first, std::move(cell.second));
            m_cells.clear();
            m_ascending = true;
        }
        // A view of the slot in the store is taken by its slot.
        if (!m_slots.isEmpty()) {
            for (const auto &cell : m_slots)
                row.setText(cell.first, CellView(m_store, cell.second));
            m_slots.clear();
        }
        return;
    }
    if (m_cells.isEmpty() && m_slots.isEmpty()) {
        m_own.set(r, sharedRow(m_table, RowIndex(r)));
        return;
    }
    const RowView from = rowView(m_table, RowIndex(r));
    RowEditor to = m_own.edit(r);
    if (!m_ascending || m_cells.isEmpty()) {
        // Cells set out of order (or one twice), or by their slots alone: the copy, then each in
        // turn.
        to.appendRow(from);
        for (auto &cell : m_cells)
            to.setText(cell.first, std::move(cell.second));
    } else {
        // The row made once at its size, each text put in its place: kept texts copied, new ones
        // moved in, as a count written for every copy of a text many rows share is a wait on the
        // other cores.
        to.appendRowWith(from, m_cells);
    }
    if (!m_slots.isEmpty()) {
        for (const auto &cell : m_slots)
            to.setText(cell.first, CellView(m_store, cell.second));
        m_slots.clear();
    }
    if (!m_cells.isEmpty()) {
        m_cells.clear();
        m_ascending = true;
    }
}

namespace FormatSupport {
namespace detail {
// Every row changed by ranges that forRanges(rows, range) runs: a list shared with a kept table
// stays as it is until every row of the new one is made, each by the thread of its range.
template <typename ForRanges, typename Work>
void changeRowsOfRanges(Dataset &dataset, ForRanges forRanges, Work &work)
{
    const int rows = dataset.rowCount();
    if (rows == 0)
        return;
    const bool shared = rowsShared(dataset);
    // Rows of the table's own are changed where they are, each range's editors handed out on its
    // thread: the table is made ready for that here, on the calling thread (a compact table whose
    // store of texts is sealed gets its writable store now, never on a range's thread).
    RowList own = shared ? RowList::ofEmptyRows(rows, dataset) : RowList();
    TableTexts *store = own.texts();
    if (!shared) {
        RowCopies::makeOwn(dataset);
        // The table's writable store, the rows handed back as they were.
        RowList taken = takeRowList(dataset);
        store = taken.texts();
        setRowList(dataset, std::move(taken));
    }
    const RowPlaces first = shared ? own.places() : RowPlaces();
    forRanges(rows, [&](int begin, int end, int part) {
        RowChanges changes(dataset, first, shared, end, store);
        work(begin, end, part, changes);
        changes.end();
    });
    if (shared)
        setRowList(dataset, std::move(own));
}
} // namespace detail
} // namespace FormatSupport

template <typename Work>
void FormatSupport::changeRowsByRanges(Transform &transform, Dataset &dataset, Work work, bool parallel)
{
    detail::changeRowsOfRanges(
        dataset, [&](int rows, auto range) { forRowRanges(transform, rows, range, parallel); }, work);
}

template <typename Report, typename Work>
void FormatSupport::changeRowsByRangesReporting(Dataset &dataset, Report report, Work work)
{
    detail::changeRowsOfRanges(
        dataset, [&](int rows, auto range) { forRowRangesReporting(rows, report, range); }, work);
}

namespace FormatSupport {

// What the compact cells of a range of rows became, by their slots: a cell met again (the same
// slot, in any of the selected columns) takes the slot its first rewrite was encoded to, neither
// converted nor encoded again. The rows changed or made keep their texts in the input's store or
// a child of it, so a cell left as it was keeps its slot and a new text's slot holds in every row
// of the range. Columns of distinct texts (emails, codes) would only fill it: a range whose first
// cells mostly miss goes on without it.
class SlotRewrites
{
public:
    // judged: whether a range whose first cells mostly miss goes on without the cache. A column
    // of numbers repeats only later in a range (a few in every thousand at first): its rewrites
    // keep the cache whatever its first hits.
    explicit SlotRewrites(bool judged = true) : m_judged(judged) {}
    SlotRewrites(const SlotRewrites &) = delete;
    SlotRewrites &operator=(const SlotRewrites &) = delete;

    bool caching() const { return m_caching; }
    // The slot the cell held in slot became, or null where it is not known.
    const quint32 *find(quint32 slot)
    {
        ++m_lookups;
        if (m_entries.empty())
            return nullptr;
        const size_t mask = m_entries.size() - 1;
        for (size_t at = place(slot, mask);; at = (at + 1) & mask) {
            const Entry &entry = m_entries[at];
            if (entry.slot == slot) {
                ++m_hits;
                return &entry.into;
            }
            if (entry.slot == unused)
                return nullptr;
        }
    }
    // What a cell looked up and not found became: kept while the cache pays and has room.
    void insert(quint32 slot, quint32 into)
    {
        if (!m_caching)
            return;
        if (m_judged && m_lookups >= trialLookups && m_hits < trialLookups / 16) {
            m_caching = false;
            std::vector<Entry>().swap(m_entries);
            return;
        }
        if (m_count >= maxEntries)
            return;
        if (m_entries.empty())
            m_entries.resize(1024);
        else if ((m_count + 1) * 2 > m_entries.size())
            grow();
        const size_t mask = m_entries.size() - 1;
        size_t at = place(slot, mask);
        while (m_entries[at].slot != unused)
            at = (at + 1) & mask;
        m_entries[at] = {slot, into};
        ++m_count;
    }

private:
    // The fourth form, which no compact row holds, marks a free entry.
    static constexpr quint32 unused = CellView::heldElsewhere;
    static constexpr size_t maxEntries = 1 << 16;
    static constexpr int trialLookups = 4096;

    struct Entry
    {
        quint32 slot = unused;
        quint32 into = 0;
    };

    static size_t place(quint32 slot, size_t mask) { return size_t((slot * 0x9E3779B1u) >> 12) & mask; }

    void grow()
    {
        std::vector<Entry> old(m_entries.size() * 2);
        old.swap(m_entries);
        const size_t mask = m_entries.size() - 1;
        for (const Entry &entry : old) {
            if (entry.slot == unused)
                continue;
            size_t at = place(entry.slot, mask);
            while (m_entries[at].slot != unused)
                at = (at + 1) & mask;
            m_entries[at] = entry;
        }
    }

    std::vector<Entry> m_entries;
    size_t m_count = 0;
    int m_lookups = 0;
    int m_hits = 0;
    bool m_caching = true;
    bool m_judged = true;
};

namespace detail {

// What rewriteCells does: every selected cell of every row given to a
// rewriter of each range's own, made by makeRewriter() on its thread, which tells whether the cell
// changes and gives its new text. Each part of the ranges counts changes; in a table of texts
// equal new texts share storage (the rewriter is handed the part's sharer), in a compact table a
// new text is encoded into the rows' store once for each cell slot met (SlotRewrites), the
// rewriter handed no sharer.
template <typename MakeRewriter>
void rewriteEachCell(Transform &transform, Dataset &dataset, const QList<ColumnIndex> &columns,
                     MakeRewriter makeRewriter, qint64 &changed, qint64 &unchanged, bool parallel)
{
    const int rows = dataset.rowCount();
    if (rows == 0 || columns.isEmpty())
        return;
    struct Part
    {
        qint64 changed = 0;
        qint64 unchanged = 0;
        DerivedColumnSupport::CellSharer sharer;
    };
    std::vector<Part> parts(size_t(DerivedColumnSupport::partCount(rows)));
    changeRowsByRanges(
        transform, dataset,
        [&](int begin, int end, int partIndex, RowChanges &changes) {
            Part &part = parts[size_t(partIndex)];
            auto rewriter = makeRewriter();
            QString converted;
            SlotRewrites known;
            TableTexts *const store = changes.store();
            DerivedColumnSupport::CellSharer *const sharer = store ? nullptr : &part.sharer;
            for (int r = begin; r < end; ++r) {
                const RowView row = changes.row(r);
                for (const ColumnIndex column : columns) {
                    // The rewriters take the cell's own text (neither copied nor its count
                    // written), or its characters where they read a view.
                    const CellView cell = row.at(column);
                    const quint32 slot = cell.slot();
                    if (store && known.caching()) {
                        if (const quint32 *into = known.find(slot)) {
                            if (*into != slot) {
                                changes.setSlot(column.value(), *into);
                                ++part.changed;
                            } else {
                                ++part.unchanged;
                            }
                            continue;
                        }
                    }
                    bool rewritten;
                    if constexpr (std::is_invocable_v<decltype(rewriter) &, QStringView, QString &,
                                                      DerivedColumnSupport::CellSharer *>)
                        rewritten = rewriter(cell.chars(), converted, sharer);
                    else
                        rewritten = cell.withText(
                            [&](const QString &value) { return rewriter(value, converted, sharer); });
                    if (store) {
                        quint32 into = slot;
                        if (rewritten) {
                            into = CompactCells::encode(*store, column.value(), QStringView(converted));
                            changes.setSlot(column.value(), into);
                            ++part.changed;
                        } else {
                            ++part.unchanged;
                        }
                        known.insert(slot, into);
                        continue;
                    }
                    if (rewritten) {
                        changes.set(column.value(), std::move(converted));
                        ++part.changed;
                    } else {
                        ++part.unchanged;
                    }
                }
            }
        },
        parallel);
    for (const Part &part : parts) {
        changed += part.changed;
        unchanged += part.unchanged;
    }
}

} // namespace detail
} // namespace FormatSupport

template <typename Convert>
void FormatSupport::rewriteCells(Transform &transform, Dataset &dataset,
                                 const QList<ColumnIndex> &columns, Convert convert,
                                 qint64 &changed, qint64 &unchanged, bool parallel)
{
    detail::rewriteEachCell(
        transform, dataset, columns,
        [&convert] {
            // A conversion that reads a view is handed the cell's characters where they are held.
            if constexpr (std::is_invocable_v<Convert &, QStringView>) {
                return [local = convert](QStringView value, QString &into,
                                         DerivedColumnSupport::CellSharer *sharer) mutable {
                    into = local(value);
                    if (QStringView(into) == value)
                        return false;
                    if (sharer)
                        sharer->intern(into);
                    return true;
                };
            } else {
                return [local = convert](const QString &value, QString &into,
                                         DerivedColumnSupport::CellSharer *sharer) mutable {
                    into = local(value);
                    if (into == value)
                        return false;
                    if (sharer)
                        sharer->intern(into);
                    return true;
                };
            }
        },
        changed, unchanged, parallel);
}

