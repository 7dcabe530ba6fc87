#pragma once

#include "data/CellView.h"
#include "data/CompactCells.h"
#include "data/CompactSlot.h"
#include "data/RecentTexts.h"
#include "data/RowBlock.h"
#include "data/RowView.h"
#include "data/TableTexts.h"

#include <QHash>
#include <QLatin1String>
#include <QString>
#include <QStringView>

#include <memory>
#include <utility>
#include <vector>

// A table held compactly: each row one block of 4-byte slots (CompactRow), the texts of all its
// columns in one TableTexts (each stored once a column while the column interns), whole numbers
// and short texts held in the slot itself (CompactSlot). A reference is valid in any column, so a
// cell moves to another column as it is. Read through CellView and RowView (the views of a table
// of texts, which see either form), changed through CompactRowEditor and made by
// CompactRowBuilder, as a table's rows are through RowEditor and RowBuilder.
//
// Copying a table shares its rows and its store; a row changed through either copy's editor is
// copied first, so the other never sees the change, while a text either adds goes into the store
// both hold (append-only: neither's ids or views change).

class CompactTable;

// Changes one row of a table in place; a row shared with another table is copied at the first
// change. A text set, inserted or appended at a column is interned through that column of the
// table's store (any column, also one past the table's count). Valid while the table's rows and
// columns are neither added, removed nor moved.
class CompactRowEditor
{
public:
    int size() const { return m_row->size(); }
    CellView at(int column) const;
    QString text(int column) const { return at(column).toString(); }
    RowView view() const;

    void setText(int column, QStringView text);
    // Cells past the row's end, as a kind adds columns.
    void appendText(QStringView text);
    void insertText(int column, QStringView text);
    void removeText(int column) { m_row->remove(column); }
    void resize(int count) { m_row->resize(count); }
    void reserve(int capacity) { m_row->reserve(capacity); }

private:
    friend class CompactTable;
    CompactRowEditor(CompactRow &row, const CompactTable &table) : m_row(&row), m_table(&table) {}
    CompactRow *m_row;
    const CompactTable *m_table;
};

class CompactTable
{
public:
    // A table of columnCount columns, a store of its own, and no rows.
    explicit CompactTable(int columnCount = 0);
    // A table whose texts go into texts: a child of another table's store (TableTexts::child),
    // so that the other's cells are taken by their slots.
    CompactTable(int columnCount, std::shared_ptr<TableTexts> texts) : m_texts(std::move(texts)), m_columnCount(columnCount) {}

    int columnCount() const { return m_columnCount; }
    int rowCount() const { return int(m_rows.size()); }

    CellView cell(int row, int column) const { return CellView(m_texts.get(), m_rows[size_t(row)].at(column)); }
    QString text(int row, int column) const { return cell(row, column).toString(); }
    RowView row(int row) const
    {
        const CompactRow &held = m_rows[size_t(row)];
        return RowView(held.slotData(), held.size(), m_texts.get());
    }
    CompactRowEditor editRow(int row) { return CompactRowEditor(m_rows[size_t(row)], *this); }

    // A row to keep or to hand to a table whose store holds this one's (this table, a copy).
    const CompactRow &sharedRow(int row) const { return m_rows[size_t(row)]; }
    void appendRow(CompactRow row) { m_rows.push_back(std::move(row)); }
    // count rows of no cells, each then given its row by setRow: threads may set different rows
    // at once (rows made on the cores in their places).
    void resizeRows(int count) { m_rows.resize(size_t(count)); }
    void setRow(int at, CompactRow &&row) { m_rows[size_t(at)] = std::move(row); }
    void reserveRows(int count) { m_rows.reserve(size_t(count)); }

    // The count of columns; the rows' cells are the caller's (CompactRowEditor). The store's
    // columns of interning stay by number: a column inserted or removed only costs texts
    // interned through another column's index being stored once more.
    void appendColumn() { ++m_columnCount; }
    void insertColumn(int) { ++m_columnCount; }
    void removeColumn(int) { --m_columnCount; }

    const std::shared_ptr<TableTexts> &texts() const { return m_texts; }
    // Stops every column's interning and lets the indexes go (a table read whole).
    void releaseIndexes() { m_texts->releaseIndexes(); }

    // The slot of a text in a column: a value, or a reference into the table's store, interned
    // through the column.
    quint32 encode(int column, QStringView text) const { return CompactCells::encode(*m_texts, column, text); }

    // Bytes held, part by part: asked of the allocator (its rounding apart), each block counted
    // once however many rows share it, the store with the layers under it.
    struct Memory
    {
        size_t rowList = 0;   // the handles of the rows, and their spare room
        size_t rowBlocks = 0; // the rows' blocks: headers and slots
        size_t rowSpare = 0;  // of those, the slots of room past the cells
        size_t texts = 0;     // the stores' texts
        size_t textsUnused = 0;
        size_t indexes = 0;
        size_t storesOverhead = 0;
        size_t distinctTexts = 0;
        size_t total() const { return rowList + rowBlocks + texts + textsUnused + indexes + storesOverhead; }
    };
    Memory memory() const;

private:
    friend class CompactRowEditor;
    std::shared_ptr<TableTexts> m_texts;
    std::vector<CompactRow> m_rows;
    int m_columnCount = 0;
};

// Makes rows for a table, one after the other, as RowBuilder does: cells in column order, then
// finish() gives the row cut or filled to the column count (room: cells more each row has room
// for). One builder to a thread: builders on several threads add to the same store at once.
// Each keeps the slots of the texts it met last, so that a repeated text costs no lock, and
// appends the texts of columns that stopped interning in a run of its own (TableTexts::Run).
class CompactRowBuilder
{
public:
    explicit CompactRowBuilder(const CompactTable &table, int room = 0);
    ~CompactRowBuilder();
    CompactRowBuilder(const CompactRowBuilder &) = delete;
    CompactRowBuilder &operator=(const CompactRowBuilder &) = delete;

    int columnCount() const { return int(m_columns.size()); }
    int size() const { return int(m_cells.size()); }
    void append(QStringView text);
    void append(const QString &text) { append(QStringView(text)); }
    // A cell held in its slot, or referring to a text the table's store holds (this store or a
    // layer under it: a cell of any column of this table, of a copy, of the table a child store
    // was made of), is taken as it is held; any other's text (a QString's, a referenced text of
    // another store) is stored anew.
    void append(const CellView &cell);
    void appendEmpty() { m_cells.push_back(CompactSlot::Empty); }
    void append(const RowView &row);
    CompactRow finish();

private:
    quint32 encode(int column, QStringView text);

    std::shared_ptr<TableTexts> m_texts;
    std::vector<TableTexts::Column> m_columns;
    std::vector<quint32> m_cells;
    // The slots of the texts met last: 256 at first, growing with the cells made to 65536
    // (768 KiB), so that a builder of a few rows costs little and one of many columns of repeated
    // texts takes the stores' locks seldom.
    RecentTexts m_recent;
    qint64 m_cellsMade = 0;
    // Where the builder appends the texts of columns that stopped interning.
    TableTexts::Run m_run;
    int m_room;
};
