#pragma once

#include "data/ColumnId.h"
#include "data/Dataset.h"

#include <QHash>
#include <QList>
#include <QStringList>

class RowMaker;

// A maker that reads its options against a held table's columns: a run over a held table tells
// it the table first (holdTable), so that it reads its options by the table's column identities
// and need not refuse what only rows written while the input reads cannot tell (a column the
// header leaves unnamed, named by a number that changes with its place).
class HoldsTable
{
public:
    virtual ~HoldsTable() = default;

    // Called by the run over a held table before start.
    void holdTable(const Dataset &table)
    {
        m_held = true;
        m_headed = table.hasHeader();
        m_rows = table.rowCount();
        m_ids = table.columnIds();
    }
    bool held() const { return m_held; }
    // Whether the held table has a header (its names are otherwise its columns' numbers).
    bool heldHeader() const { return m_headed; }
    // The place of a column of that identity in the held table; -1 where it has none.
    int heldColumn(const ColumnId &id) const
    {
        if (m_idPlaces.isEmpty()) {
            m_idPlaces.reserve(m_ids.size());
            // Of two columns of one identity the later is found, as the table finds it; a null
            // identity is no column's.
            for (int c = 0; c < m_ids.size(); ++c) {
                if (!m_ids.at(c).isNull())
                    m_idPlaces.insert(m_ids.at(c), c);
            }
        }
        return id.isNull() ? -1 : m_idPlaces.value(id, -1);
    }
    const QList<ColumnId> &heldIds() const { return m_ids; }
    qint64 heldRows() const { return m_rows; }

private:
    bool m_held = false;
    bool m_headed = false;
    qint64 m_rows = 0;
    QList<ColumnId> m_ids;
    mutable QHash<ColumnId, int> m_idPlaces;
};

// A maker whose result's columns are more than the input's with some named after them (columns
// kept, moved or renamed): over a held table it places the result's columns itself, with their
// identities and the table's header.
class PlacesColumns : public HoldsTable
{
public:
    // Whether the rows pass as they are (only the columns' names or identities change): the run
    // then makes none of them.
    virtual bool changesNoRow() const = 0;
    // Once the rows are made: table, without its rows, its columns still the input's (count,
    // header and identities), takes the result's columns; names: as start turned them.
    virtual void placeColumns(Dataset &table, const QStringList &names) const = 0;
};

// The columns of a maker's result, once it made its rows of a table whose columns its start was
// given as before and turned into names: a maker that places them (PlacesColumns) does so, with
// their identities and the header; otherwise the table takes as many columns as names (the
// columns added named by their numbers, their identities none yet), and each column named
// otherwise than the table names it is named so. table: the input's table, its columns still the
// input's, its rows (if any) made already; the run over a held table and the item whose rows were
// made while its input read alike.
void placeMadeColumns(Dataset &table, const RowMaker &maker, const QStringList &before, const QStringList &names);
