#pragma once

#include <QHash>

// A column position. Distinct from RowIndex so that the two cannot be swapped by mistake;
// both convert from int so that loops over a table stay readable.
class ColumnIndex
{
public:
    constexpr ColumnIndex() = default;
    constexpr ColumnIndex(int value) : m_value(value) {}

    constexpr int value() const { return m_value; }
    constexpr bool isValid() const { return m_value >= 0; }
    constexpr ColumnIndex next() const { return ColumnIndex(m_value + 1); }
    constexpr ColumnIndex previous() const { return ColumnIndex(m_value - 1); }

    constexpr bool operator==(ColumnIndex other) const { return m_value == other.m_value; }
    constexpr bool operator!=(ColumnIndex other) const { return m_value != other.m_value; }
    constexpr bool operator<(ColumnIndex other) const { return m_value < other.m_value; }

private:
    int m_value = -1;
};

inline uint qHash(ColumnIndex index, uint seed = 0) noexcept
{
    return ::qHash(index.value(), seed);
}

Q_DECLARE_TYPEINFO(ColumnIndex, Q_PRIMITIVE_TYPE);
