#pragma once

#include "data/CellView.h"
#include "data/RowView.h"
#include "data/TableRow.h"

#include <QString>
#include <QStringList>

#include <utility>

// Makes the rows of a table of a given column count, one after the other: cells are appended in
// column order, then finish() gives the row, cut or filled with empty cells to the column count,
// and the builder starts the next row. room: cells each row is made with room for beyond its
// columns, for a kind below that adds cells to the rows it takes (DataNode::rowRoom).
class RowBuilder
{
public:
    explicit RowBuilder(int columnCount, int room = 0) : m_columnCount(columnCount), m_room(room)
    {
        m_cells.reserve(columnCount + room);
    }

    int columnCount() const { return m_columnCount; }
    // Cells appended to the row being made.
    int size() const { return m_cells.size(); }

    void append(QString text) { m_cells.append(std::move(text)); }
    // The cell's text, shared with its table's where that table holds it as text.
    void append(CellView cell) { m_cells.append(cell.toString()); }
    void appendEmpty() { m_cells.append(QString()); }
    // Every cell of the row, in order.
    void append(RowView row)
    {
        for (CellView cell : row)
            append(cell);
    }

    TableRow finish()
    {
        if (m_cells.size() > m_columnCount)
            m_cells.erase(m_cells.begin() + m_columnCount, m_cells.end());
        while (m_cells.size() < m_columnCount)
            m_cells.append(QString());
        TableRow row(std::move(m_cells));
        m_cells = QStringList();
        m_cells.reserve(m_columnCount + m_room);
        return row;
    }

private:
    int m_columnCount;
    int m_room;
    QStringList m_cells;
};
