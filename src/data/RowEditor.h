#pragma once

#include "data/CellView.h"
#include "data/CompactCells.h"
#include "data/RowBlock.h"
#include "data/ColumnIndex.h"
#include "data/RowView.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

// Changes the cells of one row of a table in place. A row the table shares with another (a copy
// an item keeps) becomes the table's own at the first change, so that the other never sees it.
// A thread stores each text it sets once a column (TableTexts::write). Valid while the table's rows
// are neither added, removed nor moved; cheap to copy (copies edit the same row).
class Dataset;
class RowIndex;
class RowEditor;

// The slots a thread's compact rows of one store took lately for QStrings, found by the text's
// storage: a text a kind hands many rows (one QString copied into each) is encoded once. Each
// entry holds a copy of its text, so that the storage it is found by is not reused for another
// text while it is kept (not for texts of raw data, QString::fromRawData, whose characters may
// change). One to a thread (RowEditor::appendText(text, recent)).
class RecentTextSlots
{
public:
    RecentTextSlots() = default;
    RecentTextSlots(const RecentTextSlots &) = delete;
    RecentTextSlots &operator=(const RecentTextSlots &) = delete;

private:
    friend class RowEditor;
    static constexpr int entryCount = 64;
    struct Entry
    {
        QString text;
        quint32 slot = 0;
    };
    Entry m_entries[entryCount];
    const void *m_store = nullptr;
};

// The slots a thread's compact rows of one store took lately for texts the caller knows by a
// number of its own (a lookup's key): a text handed many rows is encoded once, and the row that
// meets its number again takes its slot without the text being read. Nothing of the texts is
// kept, so that a table of them shared by every thread is neither copied nor has the counts of
// its QStrings written. One to a thread (RowEditor::appendNumberedText).
class NumberedTextSlots
{
public:
    NumberedTextSlots() = default;
    NumberedTextSlots(const NumberedTextSlots &) = delete;
    NumberedTextSlots &operator=(const NumberedTextSlots &) = delete;

private:
    friend class RowEditor;
    static constexpr int entryCount = 256;
    struct Entry
    {
        int number = -1;
        quint32 slot = 0;
    };
    Entry m_entries[entryCount];
    const void *m_store = nullptr;
};

namespace RowCopies {
struct Editors;
}
inline RowEditor editRow(Dataset &table, RowIndex row);

class RowEditor
{
public:
    int size() const { return m_row->size(); }
    CellView at(ColumnIndex column) const { return CellView(m_texts, m_row->at(column.value())); }
    QString text(ColumnIndex column) const { return at(column).toString(); }
    RowView view() const { return RowView(m_row->slotData(), m_row->size(), m_texts); }

    void setText(ColumnIndex column, QString text) { setCompact(column.value(), QStringView(text)); }
    // The cell's text: the row keeps the cell's slot where its store holds the cell's. The cell
    // may be one of this row's own.
    void setText(ColumnIndex column, const CellView &cell) { setCompact(column.value(), cell); }
    // The store the row's texts are in (cells of the row's own given their slots there), and a
    // cell given a slot of it: a slot a cell of the same column of a row of this store holds, as
    // at(column).slot() gave it (a rewrite found again by the slot it was made of).
    const TableTexts *store() const { return m_texts; }
    void setSlot(ColumnIndex column, quint32 slot) { m_row->set(column.value(), slot); }
    // The cell's text taken out (the cell left empty), for a change that rewrites it in place.
    QString takeText(ColumnIndex column)
    {
        QString text = this->text(column);
        m_row->set(column.value(), CompactSlot::Empty);
        return text;
    }
    // Cells past the row's end, as a kind adds columns; the table's column count is the caller's.
    void appendText(const QString &text) { appendCompact(QStringView(text)); }
    // The same, the row taking the slot its store gave the same QString (the same storage) lately
    // through recent.
    void appendText(const QString &text, RecentTextSlots &recent) { appendCompact(text, recent); }
    void appendText(QString &&text) { appendCompact(QStringView(text)); }
    // The cell cellOf() gives for number (0 or more; the same text for the same number while
    // recent is used), the row taking the slot the number's text took lately in its store through
    // recent: cellOf is called only where none is kept.
    template <typename CellOf>
    void appendNumberedText(int number, NumberedTextSlots &recent, CellOf cellOf)
    {
        if (recent.m_store != m_texts) {
            for (NumberedTextSlots::Entry &entry : recent.m_entries)
                entry = NumberedTextSlots::Entry();
            recent.m_store = m_texts;
        }
        NumberedTextSlots::Entry &entry = recent.m_entries[number & (NumberedTextSlots::entryCount - 1)];
        if (entry.number != number) {
            const CellView cell = cellOf();
            entry.slot = CompactCells::encode(*m_texts, m_row->size(), cell);
            entry.number = number;
        }
        appendSlot(entry.slot);
    }
    // The cell's text, kept by its slot where the row's store holds the cell's. The cell may be
    // one of this row's own: its text is taken before the row grows.
    void appendText(const CellView &cell) { appendCompact(cell); }
    // count cells more at once, cell i's text made by textAt(i), which gives a QString and must
    // not throw: for a row made at its size in one go.
    template <typename TextAt>
    void appendTexts(int count, TextAt textAt)
    {
        if (count <= 0)
            return;
        reserve(size() + count);
        for (int i = 0; i < count; ++i) {
            const QString text = textAt(i);
            appendCompact(QStringView(text));
        }
    }
    // Every cell of row after the row's own, with room for `room` cells more beyond them: a row
    // being made is allocated once, at the size it grows to.
    void appendRow(RowView row, int room = 0) { appendToCompact(row, room); }
    // Every cell of row but the cell of column skip after the row's own, the row given room for
    // them first.
    void appendRowWithout(RowView row, int skip) { appendToCompact(row, 0, skip); }
    // Every cell of row after the row's own, but for the cells changes replaces: (column, QString)
    // pairs in ascending column order (columns of row). The row takes row's cells by their slots
    // (as appendRow) and encodes only the new texts.
    template <typename Changes>
    void appendRowWith(RowView row, Changes &changes)
    {
        const int size = m_row->size();
        appendToCompact(row, 0);
        for (auto &change : changes)
            setCompact(size + change.first, QStringView(change.second));
    }
    // The same with one cell replaced.
    void appendRowWith(RowView row, int column, QString text)
    {
        const int size = m_row->size();
        appendToCompact(row, 0);
        setCompact(size + column, QStringView(text));
    }
    // Cut or filled with empty cells to count cells.
    void resize(int count) { resizeCompact(count); }
    // Room for size cells, the row made the table's own: a row shared with another table is
    // copied once into a block of that size, so that the cells added next take no other.
    void reserve(int size) { reserveCompact(size); }
    // The row becomes the cells of the given columns, in their order (a column may come more
    // than once), made anew: a row shared with another table is left to it as it was.
    template <typename Columns>
    void keepColumns(const Columns &columns)
    {
        // A row of a few dozen cells is gathered on the stack: the row's block is the one
        // allocation.
        constexpr size_t onStack = 32;
        quint32 stack[onStack];
        std::vector<quint32> wide;
        quint32 *kept = stack;
        if (size_t(columns.size()) > onStack) {
            wide.resize(size_t(columns.size()));
            kept = wide.data();
        }
        int count = 0;
        for (const int column : columns)
            kept[count++] = m_row->at(column);
        *m_row = CompactRow::of(kept, count, count);
    }

private:
    // Editors are handed out by what holds rows: a table (editRow), a list's places
    // (RowPlaces::edit) and the changes made on the cores (RowCopies).
    friend class RowPlaces;
    friend struct RowCopies::Editors;
    friend RowEditor editRow(Dataset &table, RowIndex row);

    // A compact row, its texts in texts (or a layer under it), which takes the texts set.
    static RowEditor of(CompactRow &row, TableTexts &texts) { return RowEditor(row, texts); }

    RowEditor(CompactRow &row, TableTexts &texts) : m_row(&row), m_texts(&texts) {}

    // The row's changes, out of line, so that each call stays a few instructions where it is made.
    Q_NEVER_INLINE void appendCompact(QStringView text)
    {
        m_row->append(CompactCells::encode(*m_texts, m_row->size(), text));
    }
    Q_NEVER_INLINE void appendCompact(const QString &text, RecentTextSlots &recent)
    {
        if (recent.m_store != m_texts) {
            for (RecentTextSlots::Entry &entry : recent.m_entries)
                entry = RecentTextSlots::Entry();
            recent.m_store = m_texts;
        }
        const quintptr key = quintptr(text.constData());
        RecentTextSlots::Entry &entry = recent.m_entries[((key >> 4) ^ (key >> 11)) & (RecentTextSlots::entryCount - 1)];
        if (entry.text.constData() != text.constData() || entry.text.size() != text.size()) {
            entry.slot = CompactCells::encode(*m_texts, m_row->size(), QStringView(text));
            entry.text = text;
        }
        m_row->append(entry.slot);
    }
    Q_NEVER_INLINE void appendSlot(quint32 slot) { m_row->append(slot); }
    Q_NEVER_INLINE void appendCompact(const CellView &cell)
    {
        const quint32 slot = CompactCells::encode(*m_texts, m_row->size(), cell);
        m_row->append(slot);
    }
    Q_NEVER_INLINE void setCompact(int column, QStringView text)
    {
        m_row->set(column, CompactCells::encode(*m_texts, column, text));
    }
    Q_NEVER_INLINE void setCompact(int column, const CellView &cell)
    {
        m_row->set(column, CompactCells::encode(*m_texts, column, cell));
    }
    Q_NEVER_INLINE void resizeCompact(int count)
    {
        if (m_row->size() != count)
            m_row->resize(count);
    }
    Q_NEVER_INLINE void reserveCompact(int size) { m_row->reserve(std::max(size, m_row->size())); }
    // skip: a column of row whose cell is left out (-1 for none).
    Q_NEVER_INLINE void appendToCompact(RowView row, int room, int skip = -1)
    {
        const int size = m_row->size();
        const int count = row.size() - (skip >= 0 && skip < row.size() ? 1 : 0);
        // The cells are encoded first: the row viewed may be this one, whose block grows. A row of
        // a few dozen cells is encoded on the stack.
        constexpr int onStack = 32;
        quint32 stack[onStack];
        std::vector<quint32> wide;
        quint32 *cells = stack;
        if (count > onStack) {
            wide.resize(size_t(count));
            cells = wide.data();
        }
        const int kept = count == row.size() ? count : skip;
        if (row.m_texts && m_texts->holds(row.m_texts)) {
            // A compact row of this store or a layer under it (a kind's input): every slot is
            // taken as it is held, as encode takes each.
            if (kept)
                std::memcpy(cells, row.m_slots, size_t(kept) * sizeof(quint32));
            if (count > kept)
                std::memcpy(cells + kept, row.m_slots + kept + 1, size_t(count - kept) * sizeof(quint32));
        } else {
            int column = size;
            for (int c = 0; c < count; ++c)
                cells[c] = CompactCells::encode(*m_texts, column++, row.at(c < kept ? c : c + 1));
        }
        const int total = size + count;
        if (room > 0 || size == 0)
            m_row->reserve(total + room);
        m_row->resize(total);
        if (count)
            std::memcpy(m_row->writable() + size, cells, size_t(count) * sizeof(quint32));
    }

    // The row, whose texts are in m_texts.
    CompactRow *m_row = nullptr;
    TableTexts *m_texts = nullptr;
};
