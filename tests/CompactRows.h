#pragma once

#include "data/CompactSlot.h"
#include "data/Dataset.h"
#include "data/TableAccess.h"

#include <QMetaType>
#include <QStringList>

// For tests of compact cells: how a slot holds its cell, and tables made of texts.

// A slot's form, the empty cell told apart from the inline texts.
enum Form { Empty, Number, Inline, Reference };

inline Form formOf(quint32 slot)
{
    if (slot == CompactSlot::Empty)
        return Empty;
    switch (CompactSlot::form(slot)) {
    case CompactSlot::Number:
        return Number;
    case CompactSlot::Inline:
        return Inline;
    default:
        return Reference;
    }
}

// A table of columns columns holding the rows (each cut or filled to them).
inline Dataset compactTable(int columns, const QList<QStringList> &rows)
{
    Dataset table;
    table.setColumnCount(columns);
    for (const QStringList &row : rows)
        table.appendRow(row, true);
    return table;
}

Q_DECLARE_METATYPE(Form)
