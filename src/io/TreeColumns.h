#pragma once

#include "data/StaticTexts.h"
#include "data/StringPool.h"

#include <QString>
#include <QStringView>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <vector>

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

// The column names that flattening a tree finds, in the order first met, with a hash index so
// that every value placed costs one lookup however many columns there are. The index holds only
// positions (no node per name) in slots of 32 bits: the position (plus one, so that an empty
// slot is 0) in as many low bits as the slots need to number every position they can hold, and
// the upper bits of the name's hash above it, which spare almost every comparison of names. A
// record of a million keys costs a few bytes a name beside the names themselves. The slots are
// as many as the names ask for, not a power of two: a name's first slot is its hash's low bits
// scaled to their count, so a reserve for a record's children makes no more than a third again
// as many slots as names, where rounding up to a power of two made up to twice that.
//
// The columns of a long array's elements (addElement: parent "." number) are held as runs of
// numbers under their parent's name, and their names are made only when the names are asked for
// (names, takeNames): a record's array of a million values would otherwise hold a text of each
// name beside the row being read, where made at the end they take the room the read let go.
class TreeColumns
{
public:
    int indexOf(const QString &name) const
    {
        size_t at = 0;
        return find(QStringView(name), StringPool::hash(name), at);
    }
    bool contains(const QString &name) const { return indexOf(name) >= 0; }
    // The column's position, appending it when absent.
    int add(const QString &name)
    {
        if (m_slots.empty())
            rebuild(minimumSlots);
        const uint hash = StringPool::hash(name);
        size_t at = 0;
        const int found = find(QStringView(name), hash, at);
        if (found >= 0)
            return found;
        m_slots[at] = slot(hash, m_names.size());
        m_names.append(name);
        return added();
    }
    // The same for the column parent "." index (index alone where parent is empty), the column of
    // element index (at least 0) of an array whose path is parent: its name is made when the names
    // are asked for, and is then exactly the text add would have been given.
    int addElement(const QString &parent, int index)
    {
        if (m_slots.empty())
            rebuild(minimumSlots);
        const QStringView name = elementName(parent, index, m_scratch);
        const uint hash = StringPool::hash(name);
        size_t at = 0;
        const int found = find(name, hash, at);
        if (found >= 0)
            return found;
        const int position = m_names.size();
        m_slots[at] = slot(hash, position);
        m_names.append(QString());
        if (!m_runs.empty()) {
            ElementRun &last = m_runs.back();
            if (last.first + last.count == position && last.firstIndex + last.count == index
                && last.parent == parent) {
                ++last.count;
                return added();
            }
        }
        m_runs.push_back(ElementRun{position, index, 1, parent});
        return added();
    }
    int size() const { return m_names.size(); }
    const QStringList &names() const
    {
        makeElementNames();
        return m_names;
    }
    // The names, in order; the columns are left empty, their index gone with them (a few bytes a
    // column that a table of a million columns need not hold beside its own lists), and before
    // the elements' names are made.
    QStringList takeNames()
    {
        std::vector<quint32>().swap(m_slots);
        m_positionBits = 0;
        m_positionMask = 0;
        makeElementNames();
        QStringList names;
        names.swap(m_names);
        return names;
    }
    // Room for this many columns without growing.
    void reserve(int count)
    {
        m_names.reserve(count);
        const size_t wanted = std::max(minimumSlots, size_t(count) * 100 / fullPercent + 1);
        if (wanted > m_slots.size())
            rebuild(wanted);
    }
    // The names of elements made so far one by one (for tests): those of addElement wait.
    int elementNamesWaiting() const
    {
        int count = 0;
        for (const ElementRun &run : m_runs)
            count += run.count;
        return count;
    }

private:
    // Three quarters full: fuller slots would take more probes, for a little less room.
    static constexpr size_t fullPercent = 75;
    static constexpr size_t minimumSlots = 64;

    // Columns first to first + count - 1, of elements firstIndex on of the array at parent.
    struct ElementRun
    {
        int first;
        int firstIndex;
        int count;
        QString parent;
    };

    // parent "." index, or index alone, in scratch.
    static QStringView elementName(const QString &parent, int index, std::vector<QChar> &scratch)
    {
        QChar buffer[20];
        const QStringView digits = StaticTexts::digits(qulonglong(index), buffer);
        scratch.clear();
        if (!parent.isEmpty()) {
            scratch.insert(scratch.end(), parent.constData(), parent.constData() + parent.size());
            scratch.push_back(QLatin1Char('.'));
        }
        scratch.insert(scratch.end(), digits.begin(), digits.end());
        return QStringView(scratch.data(), qsizetype(scratch.size()));
    }

    // The run holding the column at position, or null.
    const ElementRun *runOf(int position) const
    {
        if (m_runs.empty() || position < m_runs.front().first)
            return nullptr;
        auto after = std::upper_bound(m_runs.begin(), m_runs.end(), position,
                                      [](int p, const ElementRun &run) { return p < run.first; });
        const ElementRun &run = *(after - 1);
        return position < run.first + run.count ? &run : nullptr;
    }

    bool nameEquals(int position, QStringView name) const
    {
        if (const ElementRun *run = runOf(position)) {
            QChar buffer[20];
            const QStringView digits = StaticTexts::digits(qulonglong(run->firstIndex + (position - run->first)), buffer);
            const int parentSize = run->parent.size();
            const int prefix = parentSize == 0 ? 0 : parentSize + 1;
            if (name.size() != prefix + digits.size())
                return false;
            if (prefix > 0
                && (name.at(parentSize) != QLatin1Char('.') || name.left(parentSize) != QStringView(run->parent)))
                return false;
            return name.mid(prefix) == digits;
        }
        return QStringView(m_names.at(position)) == name;
    }

    // Every waiting element's name made, as add would have been given it.
    void makeElementNames() const
    {
        for (const ElementRun &run : m_runs) {
            for (int k = 0; k < run.count; ++k) {
                const int index = run.firstIndex + k;
                QString &name = m_names[run.first + k];
                if (run.parent.isEmpty()) {
                    name = index < StaticTexts::numberLimit ? StaticTexts::number(index) : QString::number(index);
                } else {
                    QChar buffer[20];
                    name = dottedName(run.parent, StaticTexts::digits(qulonglong(index), buffer));
                }
            }
        }
        std::vector<ElementRun>().swap(m_runs);
    }

    // The last name's position, once appended; the slots grow when they are too full.
    int added()
    {
        if (100 * size_t(m_names.size()) > fullPercent * m_slots.size())
            rebuild(m_slots.size() * 2);
        return m_names.size() - 1;
    }

    quint32 slot(uint hash, int position) const
    {
        return m_positionBits < 32 ? quint32(hash >> m_positionBits << m_positionBits) | quint32(position + 1)
                                   : quint32(position + 1);
    }

    // The first slot to look at for the hash: its low bits (those the slot does not keep) scaled
    // to the number of slots.
    size_t home(uint hash) const
    {
        return size_t((quint64(hash & m_positionMask) * m_slots.size()) >> m_positionBits);
    }

    size_t nextSlot(size_t at) const { return at + 1 == m_slots.size() ? 0 : at + 1; }

    // The position of the name, or -1 with at the empty slot where it would go.
    int find(QStringView name, uint hash, size_t &at) const
    {
        if (m_slots.empty())
            return -1;
        const quint32 upper = slot(hash, -1);
        for (at = home(hash); m_slots[at] != 0; at = nextSlot(at)) {
            const quint32 candidate = m_slots[at];
            if ((candidate & ~m_positionMask) != upper)
                continue;
            const int position = int(candidate & m_positionMask) - 1;
            if (nameEquals(position, name))
                return position;
        }
        return -1;
    }

    // That many slots, filled again from the names' hashes.
    void rebuild(size_t count)
    {
        m_slots.assign(count, 0);
        m_positionBits = 0;
        while (m_positionBits < 32 && (quint64(1) << m_positionBits) < count)
            ++m_positionBits;
        m_positionMask = m_positionBits < 32 ? (quint32(1) << m_positionBits) - 1 : ~quint32(0);
        std::vector<QChar> scratch;
        for (int position = 0; position < m_names.size(); ++position) {
            const ElementRun *run = runOf(position);
            const uint hash = run ? StringPool::hash(elementName(run->parent, run->firstIndex + (position - run->first), scratch))
                                  : StringPool::hash(m_names.at(position));
            size_t at = home(hash);
            while (m_slots[at] != 0)
                at = nextSlot(at);
            m_slots[at] = slot(hash, position);
        }
    }

    // Waiting elements' names are made by const callers too (names): they change no name.
    mutable QStringList m_names;
    mutable std::vector<ElementRun> m_runs;
    std::vector<quint32> m_slots;
    int m_positionBits = 0;
    quint32 m_positionMask = 0;
    // Where an element's name is put together to be hashed and compared.
    std::vector<QChar> m_scratch;
};

using TreeRows = QVector<QStringList>;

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

class Dataset;
namespace ReadTable {
class CompactRowsAsRead;
}

// Puts the columns and rows a tree reader found into the table: the rows it handed over as it
// read first (asRead), when it did, then those it gave at the end. The columns' index goes before
// the table makes its column ids.
void fillTableFromTree(Dataset &table, TreeColumns &columns, TreeRows &rows, bool ignoreEmptyRows,
                       ReadTable::CompactRowsAsRead *asRead = nullptr);
