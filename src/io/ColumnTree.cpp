#include "io/ColumnTree.h"

#include <QHash>
#include <QPair>

ColumnTree::ColumnTree(const QStringList &columnNames)
{
    m_entries.append(Entry());
    // The first child of each name of each entry, so that a path is found without looking through
    // all the children of a wide entry.
    QHash<QPair<int, QString>, int> firstNamed;
    for (int c = 0; c < columnNames.size(); ++c) {
        const QStringList parts = columnNames.at(c).split(QLatin1Char('.'));
        int current = 0;
        for (int p = 0; p < parts.size(); ++p) {
            const bool last = p == parts.size() - 1;
            int next = last ? -1 : firstNamed.value(qMakePair(current, parts.at(p)), -1);
            if (next < 0) {
                Entry e;
                e.name = parts.at(p);
                e.parent = current;
                e.firstColumn = c;
                next = m_entries.size();
                m_entries.append(e);
                m_entries[current].children.append(next);
                const auto key = qMakePair(current, parts.at(p));
                if (!firstNamed.contains(key))
                    firstNamed.insert(key, next);
            }
            m_entries[next].column = c;
            if (last)
                m_entries[next].valueColumn = c;
            current = next;
        }
    }
    m_entries[0].column = -1;
}

void ColumnTree::markRow(const QStringList &values, bool removeEmpty, QVector<char> &flags) const
{
    const int n = m_entries.size();
    flags.fill(removeEmpty ? 0 : Alive, n);
    // Children always come after their parent, so one backward pass settles every entry.
    for (int i = n - 1; i >= 0; --i) {
        const Entry &e = m_entries.at(i);
        if (removeEmpty && e.valueColumn >= 0 && e.valueColumn < values.size()
            && !values.at(e.valueColumn).isEmpty())
            flags[i] |= Alive;
        if ((flags.at(i) & Alive) && e.parent >= 0)
            flags[e.parent] |= Alive | HasChildren;
    }
}
