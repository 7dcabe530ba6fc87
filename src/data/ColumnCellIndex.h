#pragma once

#include "data/CellView.h"
#include "data/ColumnIndex.h"
#include "data/Dataset.h"
#include "data/HashSlots.h"
#include "data/RowIndex.h"
#include "data/TableAccess.h"
#include "data/TextIndex.h"

#include <QStringView>

#include <vector>

// The distinct cells of a table's column numbered from 0 in the order of their first rows, found
// again by their characters as TextIndex finds its texts (through a cell, a view into a longer
// text or a QString; equal as QString compares them), but holding no text of its own: a number
// keeps the row its cell first came in, and the table (a shared copy, which the index keeps
// unchanged) holds the characters. For the index of a large key column, whose texts would all be
// copied otherwise. Look-ups may run on several threads at once while nothing is added.
class ColumnCellIndex
{
public:
    ColumnCellIndex() = default;
    ColumnCellIndex(const Dataset &table, ColumnIndex column) : m_table(table), m_column(column) {}

    int size() const { return int(m_rows.size()); }
    // Room for this many cells without the slots growing.
    void reserve(int count)
    {
        m_slots.reserve(size_t(count));
        m_rows.reserve(size_t(count));
    }

    // The number of the cell of these characters, or -1.
    int find(QStringView chars) const
    {
        return m_slots.find(TextCharactersHash()(chars), [&](int number) { return holds(number, chars); });
    }
    int find(const CellView &cell) const { return find(cell.chars()); }

    // The number of the row's cell, the row kept as the number's where no cell before is equal;
    // added tells which.
    int insertRow(int row, bool *added = nullptr)
    {
        const CellView cell = cellView(m_table, RowIndex(row), m_column);
        const QStringView chars = cell.chars();
        const int next = size();
        const int found =
            m_slots.findOrInsert(TextCharactersHash()(chars), next, [&](int number) { return holds(number, chars); });
        if (added)
            *added = found < 0;
        if (found >= 0)
            return found;
        m_rows.push_back(row);
        return next;
    }

    // The cell numbered so, in the first row that holds it.
    CellView cell(int number) const { return cellView(m_table, RowIndex(m_rows[size_t(number)]), m_column); }

private:
    bool holds(int number, QStringView chars) const
    {
        const CellView held = cell(number);
        return held.chars() == chars;
    }

    HashSlots m_slots;
    std::vector<int> m_rows;
    Dataset m_table;
    ColumnIndex m_column;
};
