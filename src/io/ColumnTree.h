#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The nesting that dotted column names give one row, worked out once per table: a column
// named addr.city is a member city of an object addr. Every row has the same shape, so the
// JSON and XML writers walk this one template per row with that row's values instead of
// building a tree of nodes per cell. Entry 0 stands for the row itself.
//
// The shape follows these rules: a name is split at "." with empty parts kept; a part other
// than the last reuses the first existing child of that name; the last part always makes a new
// entry (so two columns of one name give the key twice); every entry on a column's path takes
// that column as its column, so a shared entry ends with the highest column through it.
class ColumnTree
{
public:
    struct Entry
    {
        QString name;
        int column = -1;       // highest column whose path runs through this entry
        int firstColumn = -1;  // the column that made it
        int valueColumn = -1;  // the column whose cell this entry holds, -1 for none
        int parent = -1;
        QVector<int> children; // in creation order
    };

    explicit ColumnTree(const QStringList &columnNames);

    const QVector<Entry> &entries() const { return m_entries; }
    const Entry &entry(int i) const { return m_entries.at(i); }

    // Flags per entry for one row: Alive when the entry is written at all, HasChildren when
    // one of its children is alive. With removeEmpty, empty cells and entries left without
    // content are dropped, the row itself included.
    enum Flag : char { Alive = 1, HasChildren = 2 };
    void markRow(const QStringList &values, bool removeEmpty, QVector<char> &flags) const;

private:
    QVector<Entry> m_entries;
};
