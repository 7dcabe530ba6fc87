#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

// The column names that flattening a tree finds, in the order first met, with a hash index so
// that every value placed costs one lookup however many columns there are.
class TreeColumns
{
public:
    int indexOf(const QString &name) const { return m_index.value(name, -1); }
    bool contains(const QString &name) const { return m_index.contains(name); }
    // The column's position, appending it when absent.
    int add(const QString &name)
    {
        auto it = m_index.constFind(name);
        if (it != m_index.constEnd())
            return it.value();
        const int position = m_names.size();
        m_names.append(name);
        m_index.insert(name, position);
        return position;
    }
    int size() const { return m_names.size(); }
    const QStringList &names() const { return m_names; }

private:
    QStringList m_names;
    QHash<QString, int> m_index;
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
