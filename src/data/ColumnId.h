#pragma once

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

// The identity of a column: the node whose processing introduced it and its number among that
// node's new columns. It survives re-runs, upstream column moves and saving. (-1, 0) is null.
class ColumnId
{
public:
    constexpr ColumnId() = default;
    constexpr ColumnId(int id, uint serial) : m_id(id), m_serial(serial) {}

    constexpr bool isNull() const { return m_id == -1 && m_serial == 0; }
    constexpr int id() const { return m_id; }
    constexpr uint serial() const { return m_serial; }

    constexpr bool operator==(const ColumnId &other) const
    {
        return m_id == other.m_id && m_serial == other.m_serial;
    }
    constexpr bool operator!=(const ColumnId &other) const { return !(*this == other); }
    constexpr bool operator<(const ColumnId &other) const
    {
        return m_id != other.m_id ? m_id < other.m_id : m_serial < other.m_serial;
    }

    // "id*serial"; the null id gives the empty text.
    QString toString() const;
    static ColumnId fromString(const QString &text);
    // Text forms joined with U+001F; reading also accepts "^" when no U+001F is present.
    static QString listToString(const QList<ColumnId> &ids);
    static QList<ColumnId> listFromString(const QString &text);

    // Invalid variant for the null id, else the list [int id, uint serial].
    QVariant toVariant() const;
    static ColumnId fromVariant(const QVariant &variant);
    static QVariant listToVariant(const QList<ColumnId> &ids);
    static QList<ColumnId> listFromVariant(const QVariant &variant);

    // The ids rearranged to follow order: ids found in order first (in its sequence, repeats
    // included), then the remaining ids in their own order.
    static QList<ColumnId> orderLike(const QList<ColumnId> &ids, const QList<ColumnId> &order);

private:
    int m_id = -1;
    uint m_serial = 0;
};

// The node id is mixed in so that the columns of many inputs with equal serials spread over
// the buckets instead of sharing one.
inline uint qHash(const ColumnId &id, uint seed = 0) noexcept
{
    return (id.serial() ^ (uint(id.id()) * 0x9E3779B1u)) ^ seed;
}

Q_DECLARE_TYPEINFO(ColumnId, Q_PRIMITIVE_TYPE);
Q_DECLARE_METATYPE(ColumnId)
