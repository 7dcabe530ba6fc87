#pragma once

#include "data/CompactCells.h"
#include "data/Dataset.h"
#include "data/Parallel.h"
#include "data/ReserveGrowing.h"
#include "data/RowBlock.h"
#include "data/TableStorage.h"
#include "data/TableTexts.h"

#include <QList>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

// How a reader hands the rows it made to its table. A reader makes each row as a list of texts in
// column order, cleaned and sharing equal texts as it goes (the form a row is quickest to build in
// while a text is parsed); the table takes them through these functions only, so that how a table
// holds its rows is decided here and in Dataset, never in a reader.
//
// The table takes the rows as compact rows: each row is encoded as it is taken and its list let go
// at once, so the lists and the compact rows are never both whole in memory. The delimited reader makes compact rows itself
// (takeCompactRows).
namespace ReadTable {

// A reader's row, and its rows, while it reads.
using Row = QStringList;
using Rows = QList<QStringList>;

// The slots of the texts a reader shared (one QString for equal cells, whichever column), found
// again by the text's storage: a shared text costs one look-up in the store, and its cells keep
// sharing one id. Only for texts that all stay alive while it is used (the rows being encoded):
// no two of them have one storage.
class SharedSlots
{
public:
    SharedSlots() : m_entries(size_t(1) << bits) {}

    quint32 slotOf(TableTexts &store, int column, const QString &text)
    {
        const QChar *key = text.constData();
        Entry &entry = m_entries[(quintptr(key) >> 4 ^ quintptr(key) >> (4 + bits)) & ((quintptr(1) << bits) - 1)];
        if (entry.key == key && entry.size == text.size())
            return entry.slot;
        const quint32 slot = CompactCells::encode(store, column, QStringView(text));
        entry = Entry{key, text.size(), slot};
        return slot;
    }

private:
    static constexpr int bits = 12;
    struct Entry
    {
        const QChar *key = nullptr;
        int size = 0;
        quint32 slot = 0;
    };
    std::vector<Entry> m_entries;
};

// The slots of texts met lately, for a reader whose texts come and go while it encodes (rows
// handed over as they are made): each entry holds its text, so that no other text takes its
// storage while the entry stands, and a text of one storage is looked up in the store once.
class HeldSlots
{
public:
    HeldSlots() : m_entries(size_t(1) << bits) {}

    quint32 slotOf(TableTexts &store, int column, const QString &text)
    {
        const QChar *key = text.constData();
        Entry &entry = m_entries[(quintptr(key) >> 4 ^ quintptr(key) >> (4 + bits)) & ((quintptr(1) << bits) - 1)];
        if (entry.text.constData() == key && entry.text.size() == text.size())
            return entry.slot;
        const quint32 slot = CompactCells::encode(store, column, QStringView(text));
        if (!CompactSlot::isReference(slot))
            return slot;
        entry = Entry{text, slot};
        return slot;
    }

private:
    static constexpr int bits = 12;
    struct Entry
    {
        QString text;
        quint32 slot = 0;
    };
    std::vector<Entry> m_entries;
};

// A read table's texts are interned through at most this many columns of its store: a column
// past them interns through the one this many before it (a text's id holds in any column). A
// record of a million columns would otherwise make the store keep an index for each.
constexpr int internedColumns = 1024;
inline int internedColumn(int column)
{
    return column < internedColumns ? column : column % internedColumns;
}
// The column of a read table's store that a workbook's texts are written through (their
// writer's index judged on them alone): none of the table's cells is written through it.
constexpr int bookTextsColumn = internedColumns;

// The slots of a row's texts in store, cut or filled to columns (the first ones of the row; the
// others empty), written straight into the row.
template <typename Slots = SharedSlots>
CompactRow compactRowOf(TableTexts &store, const Row &texts, int columns, Slots *shared = nullptr)
{
    CompactRow row = CompactRow::ofEmpty(columns, columns);
    quint32 *cells = row.writable();
    const int kept = std::min(columns, texts.size());
    for (int c = 0; c < kept; ++c) {
        const QString &text = texts.at(c);
        const int column = internedColumn(c);
        cells[c] = shared ? shared->slotOf(store, column, text) : CompactCells::encode(store, column, QStringView(text));
    }
    return row;
}

// Cells a reader encoded itself into the store of the rows it hands over (CompactRowsAsRead::texts),
// placed over its row's texts: runs of slots, each from a column on, in the order of their columns.
// A record's long array of values goes in so, never a text a value beside its row.
struct EncodedCells
{
    int column = 0;
    std::vector<quint32> encoded;
};
using RowCells = std::vector<EncodedCells>;

// A read table's rows as its reader hands them over: the
// rows are encoded a batch at a time as they come, each at its own width (a tree reader finds
// columns as it goes), and their lists let go, so that the rows are never all lists at once.
// takeInto gives them to the table, each cut or filled to its column count. A read of a few rows
// (one wide record, one long value) has them encoded there, once its reader let its own text go.
// One thread's.
class CompactRowsAsRead
{
public:
    // The rows held as lists before they are encoded.
    static constexpr int batchRows = 256;

    explicit CompactRowsAsRead(bool ignoreEmptyRows = false)
        : m_texts(std::make_shared<TableTexts>()), m_ignoreEmptyRows(ignoreEmptyRows)
    {
    }

    // Rows of a part of the read, made on another thread into the same store and dropping empty
    // rows alike; the read takes them in order once the part is done (takeRows, appendRows).
    std::unique_ptr<CompactRowsAsRead> makePart() const
    {
        return std::unique_ptr<CompactRowsAsRead>(new CompactRowsAsRead(m_ignoreEmptyRows, m_texts));
    }

    int size() const { return m_rows.size() + m_batch.size(); }

    // The rows made so far, each at its own width; none are left here.
    QVector<CompactRow> takeRows()
    {
        encodeBatch();
        QVector<CompactRow> rows;
        rows.swap(m_rows);
        return rows;
    }
    // Takes rows made in texts() (a part's), after those added before.
    void appendRows(QVector<CompactRow> &&rows)
    {
        encodeBatch();
        if (m_rows.isEmpty()) {
            m_rows.swap(rows);
            return;
        }
        m_rows.reserve(m_rows.size() + rows.size());
        for (CompactRow &row : rows)
            m_rows.append(std::move(row));
        rows = QVector<CompactRow>();
    }
    // The same for rows of a part whose columns were numbered on their own: the cell at column c
    // goes to column columnOf[c] (each row as wide as its last cell reaches).
    void appendRows(QVector<CompactRow> &&rows, const std::vector<int> &columnOf)
    {
        bool same = true;
        for (size_t c = 0; c < columnOf.size(); ++c)
            same = same && columnOf[c] == int(c);
        for (CompactRow &row : rows) {
            if (same)
                break;
            const int size = row.size();
            int width = 0;
            for (int c = 0; c < size; ++c)
                width = std::max(width, columnOf[size_t(c)] + 1);
            CompactRow moved = CompactRow::ofEmpty(width, width);
            quint32 *cells = moved.writable();
            const quint32 *from = row.slotData();
            for (int c = 0; c < size; ++c)
                cells[columnOf[size_t(c)]] = from[c];
            row = std::move(moved);
        }
        appendRows(std::move(rows));
    }

    // Takes the row (left empty), unless it is empty and empty rows are ignored; cells, encoded
    // into texts(), stand in the row's place of their columns (the row reaching past them).
    void add(Row &row, RowCells &&cells = RowCells())
    {
        if (!(m_ignoreEmptyRows && Dataset::isRowEmpty(row) && cellsEmpty(cells))) {
            m_batch.append(Row());
            m_batch.last().swap(row);
            if (!cells.empty()) {
                m_batchCells.resize(size_t(m_batch.size()));
                m_batchCells.back() = std::move(cells);
            }
            if (m_batch.size() >= batchRows)
                encodeBatch();
        }
        Row().swap(row);
        RowCells().swap(cells);
    }
    // A row made in the table's store a cell at a time, by a reader that encodes each text as it
    // reads it rather than hand a list over (a vCard's card of a million properties, whose texts
    // would otherwise stand in its list beside their copies): the text at column, the row grown
    // to it (its room doubling).
    void setCell(CompactRow &row, int column, QStringView text)
    {
        if (row.size() <= column) {
            reserveGrowing(row, column + 1);
            row.resize(column + 1);
        }
        row.set(column, CompactCells::encode(*m_texts, internedColumn(column), text));
    }
    // Takes a row made so (left empty), after the rows added before it, unless it is empty and
    // empty rows are ignored.
    void add(CompactRow &row)
    {
        encodeBatch();
        if (!(m_ignoreEmptyRows && isEmpty(row)))
            m_rows.append(std::move(row));
        row = CompactRow();
    }
    // The store the rows' texts go to, for cells a reader encodes itself (internedColumn).
    TableTexts &texts() { return *m_texts; }
    // Takes every row of rows, in order, and empties it.
    template <typename List>
    void addAll(List &rows)
    {
        for (Row &row : rows)
            add(row);
        rows = List();
    }
    void clear()
    {
        m_rows = QVector<CompactRow>();
        m_batch = Rows();
        std::vector<RowCells>().swap(m_batchCells);
        m_texts = std::make_shared<TableTexts>();
    }

    // The rows still held as lists encoded now, each list let go: for a reader once its own text
    // and parsed form are gone, so that the lists are gone before whatever it makes next (the
    // names of a record's million columns) rather than beside it.
    void encodeHeld() { encodeBatch(); }

    // The table, of its column count and no rows, takes the rows; none are left here.
    void takeInto(Dataset &table)
    {
        encodeBatch();
        const int columns = table.columnCount();
        for (CompactRow &row : m_rows) {
            if (row.size() != columns)
                row.resize(columns);
        }
        std::shared_ptr<TableTexts> texts = std::move(m_texts);
        texts->releaseIndexes();
        TableStorage::setCompactRows(table, std::move(m_rows), std::move(texts));
        clear();
    }

private:
    CompactRowsAsRead(bool ignoreEmptyRows, std::shared_ptr<TableTexts> texts)
        : m_texts(std::move(texts)), m_ignoreEmptyRows(ignoreEmptyRows)
    {
    }

    static bool isEmpty(const CompactRow &row)
    {
        const quint32 *cells = row.slotData();
        return std::all_of(cells, cells + row.size(), [](quint32 slot) { return slot == CompactSlot::Empty; });
    }

    static bool cellsEmpty(const RowCells &cells)
    {
        for (const EncodedCells &run : cells) {
            for (const quint32 slot : run.encoded) {
                if (slot != CompactSlot::Empty)
                    return false;
            }
        }
        return true;
    }

    void encodeBatch()
    {
        for (int r = 0; r < m_batch.size(); ++r) {
            Row &row = m_batch[r];
            m_rows.append(compactRowOf(*m_texts, row, row.size(), &m_held));
            Row().swap(row);
            if (size_t(r) < m_batchCells.size()) {
                quint32 *cells = m_rows.last().writable();
                for (const EncodedCells &run : m_batchCells[size_t(r)])
                    std::copy(run.encoded.begin(), run.encoded.end(), cells + run.column);
            }
        }
        m_batch.clear();
        std::vector<RowCells>().swap(m_batchCells);
    }

    std::shared_ptr<TableTexts> m_texts;
    QVector<CompactRow> m_rows;
    Rows m_batch;
    // The cells of the batch's rows that have any, by the row's place in it.
    std::vector<RowCells> m_batchCells;
    HeldSlots m_held;
    bool m_ignoreEmptyRows;
};

// The rows whose places keep lists says (all of them when keep is empty), encoded in a new store
// on the cores, each list let go once its row is encoded; the store stops interning, as the table
// is read whole.
template <typename List>
void encodeRows(Dataset &table, int columnCount, List &rows, const std::vector<int> &keep)
{
    std::shared_ptr<TableTexts> texts = std::make_shared<TableTexts>();
    TableTexts &store = *texts;
    const int count = keep.empty() ? int(rows.size()) : int(keep.size());
    QVector<CompactRow> compact(count);
    CompactRow *out = compact.data();
    auto first = rows.begin();
    Parallel::forRanges(count, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
        SharedSlots shared;
        for (qint64 r = begin; r < end; ++r) {
            Row &row = *(first + (keep.empty() ? int(r) : keep[size_t(r)]));
            out[r] = compactRowOf(store, row, columnCount, &shared);
            Row().swap(row);
        }
    });
    rows = List();
    store.releaseIndexes();
    TableStorage::setCompactRows(table, std::move(compact), std::move(texts));
}

// The table becomes columnCount columns of these rows, each encoded as it is taken and its list
// let go, so that the lists and the compact rows are never both whole in memory. Each row holds
// columnCount texts (or is cut or filled to them).
inline void takeRows(Dataset &table, int columnCount, Rows &&rows)
{
    table.setColumnCount(columnCount);
    Rows taken = std::move(rows);
    encodeRows(table, columnCount, taken, {});
}

// The same for the compact rows a reader made in store, each of columnCount cells (or more room).
inline void takeCompactRows(Dataset &table, int columnCount, QVector<CompactRow> &&rows,
                            std::shared_ptr<TableTexts> store)
{
    table.setColumnCount(columnCount);
    // The table is read whole: no later text is looked up among the read ones.
    store->releaseIndexes();
    TableStorage::setCompactRows(table, std::move(rows), std::move(store));
}

// One row more at the end (at the start when first), cut or filled to the table's column count.
inline void addCompactRow(Dataset &table, const Row &texts, bool first)
{
    CompactRow row = compactRowOf(*TableStorage::writableTexts(table), texts, table.columnCount());
    QVector<CompactRow> &rows = TableStorage::compactRows(table);
    if (first)
        rows.prepend(std::move(row));
    else
        rows.append(std::move(row));
}

// Appends the rows a reader made, each cut or filled to the table's column count, skipping empty
// ones when asked. The rows are taken: each is encoded where it stands and its list let go, so the
// table and the reader's rows are never both whole in memory.
template <typename List>
void appendRows(Dataset &table, List &rows, bool ignoreEmptyRows)
{
    const int columns = table.columnCount();
    if (table.isEmpty()) {
        std::vector<int> places;
        places.reserve(size_t(rows.size()));
        int at = 0;
        for (const Row &row : qAsConst(rows)) {
            if (!(ignoreEmptyRows && Dataset::isRowEmpty(row)))
                places.push_back(at);
            ++at;
        }
        if (places.empty()) {
            rows = List();
            return;
        }
        if (places.size() == size_t(rows.size()))
            places.clear();
        encodeRows(table, columns, rows, places);
        return;
    }
    for (const Row &row : qAsConst(rows)) {
        if (ignoreEmptyRows && Dataset::isRowEmpty(row))
            continue;
        addCompactRow(table, row, false);
    }
    rows = List();
}

// One row more at the end, or at the start, cut or filled to the column count.
inline void appendRow(Dataset &table, const Row &texts)
{
    addCompactRow(table, texts, false);
}

inline void prependRow(Dataset &table, const Row &texts)
{
    addCompactRow(table, texts, true);
}

} // namespace ReadTable
