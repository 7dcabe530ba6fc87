#pragma once

#include "data/CompactSlot.h"
#include "data/CompactTable.h"

#include <QMetaType>
#include <QStringList>

// For tests of compact tables: how a slot holds its cell, and rows made of texts.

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

// A row of the texts for the table (room: cells more the row has room for).
inline CompactRow rowOf(const CompactTable &table, const QStringList &texts, int room = 0)
{
    CompactRowBuilder builder(table, room);
    for (const QString &text : texts)
        builder.append(text);
    return builder.finish();
}

Q_DECLARE_METATYPE(Form)
