#pragma once

#include "data/ColumnIndex.h"
#include "data/RowIndex.h"

// Names one cell (row, column), a whole row (row, -1) or a whole column (-1, column).
class CellKey
{
public:
    constexpr CellKey() = default;
    constexpr CellKey(RowIndex row, ColumnIndex column) : m_row(row), m_column(column) {}

    constexpr RowIndex row() const { return m_row; }
    constexpr ColumnIndex column() const { return m_column; }

    constexpr bool operator==(const CellKey &other) const
    {
        return m_row == other.m_row && m_column == other.m_column;
    }
    constexpr bool operator!=(const CellKey &other) const { return !(*this == other); }
    // Row first, then column: lets callers keep cell keys in ordered containers.
    constexpr bool operator<(const CellKey &other) const
    {
        return m_row != other.m_row ? m_row < other.m_row : m_column < other.m_column;
    }

private:
    RowIndex m_row;
    ColumnIndex m_column;
};

inline uint qHash(const CellKey &key, uint seed = 0) noexcept
{
    const uint h = uint(key.row().value()) ^ seed;
    return ((h << 16) | (h >> 16)) ^ uint(key.column().value());
}

Q_DECLARE_TYPEINFO(CellKey, Q_PRIMITIVE_TYPE);
