#pragma once

#include "data/CellView.h"
#include "data/ColumnIndex.h"
#include "data/RowView.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <new>
#include <utility>

// Changes the cells of one row of a table in place. A row the table shares with another (a copy
// an item keeps) becomes the table's own at the first change, so that the other never sees it.
// Texts set through an editor are stored as given (not interned). Valid while the table's rows
// are neither added, removed nor moved; cheap to copy (copies edit the same row).
class Dataset;
class RowIndex;
class RowEditor;
namespace RowCopies {
struct Editors;
}
inline RowEditor editRow(Dataset &table, RowIndex row);

class RowEditor
{
public:
    int size() const { return m_cells->size(); }
    CellView at(ColumnIndex column) const { return CellView(m_cells->at(column.value())); }
    QString text(ColumnIndex column) const { return m_cells->at(column.value()); }
    RowView view() const { return RowView(*m_cells); }

    void setText(ColumnIndex column, QString text) { (*m_cells)[column.value()] = std::move(text); }
    // The cell's text taken out (the cell left empty), for a change that rewrites it in place.
    QString takeText(ColumnIndex column) { return std::exchange((*m_cells)[column.value()], QString()); }
    // Cells past the row's end, as a kind adds columns; the table's column count is the caller's.
    // A text kept elsewhere is shared (one count written); a text moved in writes none.
    void appendText(const QString &text) { m_cells->append(text); }
    void appendText(QString &&text)
    {
        m_cells->append(QString());
        m_cells->last().swap(text);
    }
    // The cell's text, shared with its table's where that table holds it as text. The cell may be
    // one of this row's own: its text is taken before the row grows.
    void appendText(const CellView &cell)
    {
        if (const QString *text = cell.heldText())
            m_cells->append(*text);
        else
            m_cells->append(cell.toString());
    }
    // count cells more at once, cell i's text made by textAt(i), which gives a QString (a text
    // moved in, or one shared with where it is kept) and must not throw: for a row made at its size
    // in one go, each text put straight in its place rather than appended one by one.
    template <typename TextAt>
    void appendTexts(int count, TextAt textAt)
    {
        static_assert(sizeof(QStringList) == sizeof(QListData) && !QTypeInfo<QString>::isLarge
                          && !QTypeInfo<QString>::isStatic,
                      "a row keeps each text in its slot");
        if (count <= 0)
            return;
        reserve(m_cells->size() + count);
        m_cells->detach();
        void **places = reinterpret_cast<QListData &>(*m_cells).append(count);
        for (int i = 0; i < count; ++i)
            new (places + i) QString(textAt(i));
    }
    // Every cell of row after the row's own, with room for `room` cells more beyond them: a row
    // being made is allocated once, at the size it grows to.
    void appendRow(RowView row, int room = 0)
    {
        // A row with cells already grows as its list does (a row made of several is given its
        // size first).
        if (room > 0 || m_cells->isEmpty())
            m_cells->reserve(m_cells->size() + row.size() + room);
        if (row.m_texts)
            appendCompactRow(row);
        else
            m_cells->append(*row.m_list);
    }
    // A row shared with another table is copied once, with the new text in its place.
    void insertText(ColumnIndex column, QString text)
    {
        const int at = column.value();
        if (m_cells->isDetached()) {
            m_cells->insert(at, std::move(text));
            return;
        }
        const QStringList &from = *m_cells;
        QStringList own;
        own.reserve(from.size() + 1);
        for (int c = 0; c < at; ++c)
            own.append(from.at(c));
        own.append(std::move(text));
        for (int c = at; c < from.size(); ++c)
            own.append(from.at(c));
        *m_cells = std::move(own);
    }
    void removeText(ColumnIndex column) { m_cells->removeAt(column.value()); }
    // Cut or filled with empty cells to count cells.
    void resize(int count)
    {
        if (m_cells->size() > count) {
            m_cells->erase(m_cells->begin() + count, m_cells->end());
            return;
        }
        if (m_cells->size() < count)
            reserve(count);
        while (m_cells->size() < count)
            m_cells->append(QString());
    }
    // Room for size cells, the row made the table's own: a row shared with another table is
    // copied once into a block of that size, so that the cells added next take no other.
    void reserve(int size)
    {
        // A row of no cells (one being made in its place) takes its block at once.
        if (m_cells->isDetached() || m_cells->isEmpty()) {
            m_cells->reserve(size);
            return;
        }
        QStringList own;
        own.reserve(std::max(size, m_cells->size()));
        own.append(*m_cells);
        *m_cells = std::move(own);
    }
    // The row becomes the cells of the given columns, in their order (a column may come more
    // than once), made anew: a row shared with another table is left to it as it was.
    template <typename Columns>
    void keepColumns(const Columns &columns)
    {
        QStringList kept;
        kept.reserve(int(columns.size()));
        for (const int column : columns)
            kept.append(m_cells->at(column));
        m_cells->swap(kept);
    }

private:
    // Editors are handed out by what holds rows: a table (editRow), a list's places
    // (RowPlaces::edit) and the changes made on the cores (RowCopies).
    friend class RowPlaces;
    friend struct RowCopies::Editors;
    friend RowEditor editRow(Dataset &table, RowIndex row);

    // A row held as texts in column order; the list must outlive the editor.
    static RowEditor of(QStringList &texts) { return RowEditor(texts); }

    explicit RowEditor(QStringList &cells) : m_cells(&cells) {}

    // Out of line, so that appending a row of texts stays a few instructions where it is called.
    Q_NEVER_INLINE void appendCompactRow(RowView row)
    {
        for (const CellView cell : row)
            m_cells->append(cell.toString());
    }

    QStringList *m_cells;
};
