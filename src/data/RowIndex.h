#pragma once

#include <QHash>

// A row position. Distinct from ColumnIndex so that the two cannot be swapped by mistake;
// both convert from int so that loops over a table stay readable.
class RowIndex
{
public:
    constexpr RowIndex() = default;
    constexpr RowIndex(int value) : m_value(value) {}

    constexpr int value() const { return m_value; }
    constexpr bool isValid() const { return m_value >= 0; }
    constexpr RowIndex next() const { return RowIndex(m_value + 1); }
    constexpr RowIndex previous() const { return RowIndex(m_value - 1); }

    constexpr bool operator==(RowIndex other) const { return m_value == other.m_value; }
    constexpr bool operator!=(RowIndex other) const { return m_value != other.m_value; }
    constexpr bool operator<(RowIndex other) const { return m_value < other.m_value; }

private:
    int m_value = -1;
};

inline uint qHash(RowIndex index, uint seed = 0) noexcept
{
    return ::qHash(index.value(), seed);
}

Q_DECLARE_TYPEINFO(RowIndex, Q_PRIMITIVE_TYPE);
