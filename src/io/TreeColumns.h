#pragma once

#include "data/HashSlots.h"
#include "data/StringPool.h"

#include <QString>
#include <QStringView>
#include <QStringList>
#include <QVector>

// The column names that flattening a tree finds, in the order first met, with a hash index so
// that every value placed costs one lookup however many columns there are. The index holds only
// positions (no node per name): a tree of a million keys costs a few bytes a name beside the
// names themselves.
class TreeColumns
{
public:
    int indexOf(const QString &name) const
    {
        return m_index.find(StringPool::hash(name), [&](int position) { return m_names.at(position) == name; });
    }
    bool contains(const QString &name) const { return indexOf(name) >= 0; }
    // The column's position, appending it when absent.
    int add(const QString &name)
    {
        const int found = m_index.findOrInsert(StringPool::hash(name), m_names.size(),
                                               [&](int position) { return m_names.at(position) == name; });
        if (found >= 0)
            return found;
        m_names.append(name);
        return m_names.size() - 1;
    }
    int size() const { return m_names.size(); }
    // Room for this many columns without growing.
    void reserve(int count)
    {
        m_names.reserve(count);
        m_index.reserve(size_t(count));
    }
    const QStringList &names() const { return m_names; }

private:
    QStringList m_names;
    // Three quarters full: a record of a million keys keeps its index small.
    HashSlots m_index{75};
};

using TreeRows = QVector<QStringList>;

// parent "." name, in a text of just that length: a wide record keeps a name per column, and
// appending would leave each with room to grow.
inline QString dottedName(const QString &parent, QStringView name)
{
    QString joined;
    joined.reserve(parent.size() + 1 + int(name.size()));
    joined += parent;
    joined += QLatin1Char('.');
    joined.append(name.data(), int(name.size()));
    return joined;
}

// Grow a row with empty texts up to n values.
inline void padRow(QStringList &row, int n)
{
    // No reserve: rows grow one column at a time as columns are found, and reserving the exact
    // size each time would copy every row at every new column.
    while (row.size() < n)
        row.append(QString());
}

// Room for a column per child in the columns and each row, made at once before the children of a
// node of very many are flattened (most often each makes a column of its own): grown by
// doublings, the lists and the index held a copy beside the old at every step and up to twice
// their room at the end. A row ends as wide as the columns in any case, so the room is spent
// unless the children fill columns found before.
constexpr int manyChildren = 4096;
inline void makeRoomForChildren(TreeColumns &columns, TreeRows &rows, int count)
{
    if (count < manyChildren)
        return;
    const int wanted = columns.size() + count;
    columns.reserve(wanted);
    for (QStringList &row : rows)
        row.reserve(wanted);
}

// Lets a node's name share the text of an equal name met before in the read. Past this many
// names the pool only shares the ones it holds: a record of a million distinct keys would pay a
// slot and a kept text for each, with nothing to share.
constexpr int pooledNamesLimit = 65536;
inline void shareName(StringPool &names, QString &name)
{
    if (name.isEmpty() || names.size() < pooledNamesLimit || names.contains(name))
        names.intern(name);
}
