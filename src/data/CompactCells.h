#pragma once

#include "data/CellView.h"
#include "data/CompactSlot.h"
#include "data/TableTexts.h"

#include <QString>
#include <QStringView>

// The slot a compact row of a table whose texts are in `store` holds for a text or a cell, at a
// column (the column the store interns the text through): a value held in the slot, or the id
// of the text in the store. The row editors and builders of either form of table encode through
// these two, so that a text has one slot whichever way it came. A text is stored through the
// calling thread's writer of the store (TableTexts::write): no lock for a text the thread wrote
// lately at the column, nor for a new one once the column stopped interning.
namespace CompactCells {

inline quint32 encode(TableTexts &store, int column, QStringView text)
{
    quint32 slot;
    if (CompactSlot::ofText(text, slot))
        return slot;
    return CompactSlot::ofId(store.write(column, text));
}

// A cell held in its slot, or referring to a text the store holds (its own or a layer's under
// it), is taken as it is held; any other's text (a QString's, another store's) is stored anew.
inline quint32 encode(TableTexts &store, int column, const CellView &cell)
{
    const quint32 slot = cell.slot();
    if (slot != CellView::heldElsewhere && (!CompactSlot::isReference(slot) || store.holds(cell.texts())))
        return slot;
    return encode(store, column, cell.chars());
}

} // namespace CompactCells
