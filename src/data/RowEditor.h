#pragma once

#include "data/CellView.h"
#include "data/ColumnIndex.h"
#include "data/RowView.h"

#include <QString>
#include <QStringList>

#include <utility>

// Changes the cells of one row of a table in place. A row the table shares with another (a copy
// an item keeps) becomes the table's own at the first change, so that the other never sees it.
// Texts set through an editor are stored as given (not interned). Valid while the table's rows
// are neither added, removed nor moved; cheap to copy (copies edit the same row).
class RowEditor
{
public:
    // A row held outside a table (being made, or handed out by the code that changes a table's
    // rows on the cores), to be changed as a table's row is. The list must outlive the editor.
    static RowEditor of(QStringList &texts) { return RowEditor(texts); }

    int size() const { return m_cells->size(); }
    CellView at(ColumnIndex column) const { return CellView(m_cells->at(column.value())); }
    QString text(ColumnIndex column) const { return m_cells->at(column.value()); }
    RowView view() const { return RowView(*m_cells); }

    void setText(ColumnIndex column, QString text) { (*m_cells)[column.value()] = std::move(text); }
    // The cell's text taken out (the cell left empty), for a change that rewrites it in place.
    QString takeText(ColumnIndex column) { return std::exchange((*m_cells)[column.value()], QString()); }
    // Cells past the row's end, as a kind adds columns; the table's column count is the caller's.
    void appendText(QString text) { m_cells->append(std::move(text)); }
    void insertText(ColumnIndex column, QString text) { m_cells->insert(column.value(), std::move(text)); }
    void removeText(ColumnIndex column) { m_cells->removeAt(column.value()); }
    // Cut or filled with empty cells to count cells.
    void resize(int count)
    {
        if (m_cells->size() > count) {
            m_cells->erase(m_cells->begin() + count, m_cells->end());
            return;
        }
        if (m_cells->size() < count)
            m_cells->reserve(count);
        while (m_cells->size() < count)
            m_cells->append(QString());
    }

private:
    explicit RowEditor(QStringList &cells) : m_cells(&cells) {}

    QStringList *m_cells;
};
