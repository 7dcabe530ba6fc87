/*
 * Edits, measures and builds rows of 4-byte slots whose longer texts lie in a shared store. The
 * editor turns each text into a slot through its table before touching the row. The builder
 * gathers slots in m_cells, looking in its own recent texts before the store, and finish() turns
 * them into a row and empties the list for the next one.
 */
#include "data/CompactTable.h"

#include "data/StringPool.h"

#include <unordered_set>

CellView CompactRowEditor::at(int column) const
{
    return CellView(m_table->m_texts.get(), m_row->at(column));
}

RowView CompactRowEditor::view() const
{
    return RowView(m_row->slotData(), m_row->size(), m_table->m_texts.get());
}

void CompactRowEditor::setText(int column, QStringView text)
{
    m_row->set(column, m_table->encode(column, text));
}

void CompactRowEditor::appendText(QStringView text)
{
    // The row's size before the append is the new cell's column, so the text is interned there.
    m_row->append(m_table->encode(m_row->size(), text));
}

void CompactRowEditor::insertText(int column, QStringView text)
{
    m_row->insert(column, m_table->encode(column, text));
}

CompactTable::CompactTable(int columnCount) : m_texts(std::make_shared<TableTexts>()), m_columnCount(columnCount) {}

CompactTable::Memory CompactTable::memory() const
{
    Memory memory;
    memory.rowList = m_rows.capacity() * sizeof(CompactRow);
    std::unordered_set<const void *> sharedBlocks;
    for (const CompactRow &row : m_rows) {
        // Only shared blocks go into the set, as no other row can repeat an unshared one. Three
        // rows on one block add its bytes once.
        if (row.isShared() && !sharedBlocks.insert(row.blockKey()).second)
            continue;
        memory.rowBlocks += row.blockBytes();
        memory.rowSpare += size_t(row.capacity() - row.size()) * 4;
    }
    for (const TableTexts *layer = m_texts.get(); layer; layer = layer->parent().get()) {
        const TableTexts::Memory held = layer->memory();
        memory.texts += held.used;
        memory.textsUnused += held.unused;
        memory.indexes += held.index;
        memory.storesOverhead += held.overhead;
        memory.distinctTexts += held.texts;
    }
    return memory;
}

CompactRowBuilder::CompactRowBuilder(const CompactTable &table, int room)
    : m_texts(table.texts()), m_recent(256, 65536), m_room(room)
{
    m_columns.reserve(size_t(table.columnCount()));
    for (int c = 0; c < table.columnCount(); ++c)
        m_columns.push_back(m_texts->column(c));
    m_cells.reserve(m_columns.size() + size_t(room));
}

CompactRowBuilder::~CompactRowBuilder()
{
    if (m_run.end)
        m_texts->giveBack(m_run);
}

quint32 CompactRowBuilder::encode(int column, QStringView text)
{
    quint32 slot;
    if (CompactSlot::ofText(text, slot))
        return slot;
    TableTexts &texts = *m_texts;
    const TableTexts::Column handle = m_columns[size_t(column)];
    if (!handle.interning())
        return CompactSlot::ofId(texts.append(m_run, text));
    const uint hash = StringPool::hash(text);
    RecentTexts::Entry &recent = m_recent.place(hash, column);
    // Different texts can have equal hashes, so the stored characters are compared before the slot
    // is reused.
    if (recent.holds(hash, column) && texts.text(CompactSlot::id(recent.value)) == text)
        return recent.value;
    slot = CompactSlot::ofId(texts.add(handle, text, hash));
    recent = RecentTexts::Entry{hash, column, slot};
    return slot;
}

void CompactRowBuilder::append(QStringView text)
{
    const int column = size();
    // A cell past the last column is still pushed, to keep size() counting, but its text is never
    // encoded: m_columns has no handle for it and finish() cuts it off.
    m_cells.push_back(column < columnCount() ? encode(column, text) : CompactSlot::Empty);
}

void CompactRowBuilder::append(const CellView &cell)
{
    const int column = size();
    const quint32 slot = cell.slot();
    if (column >= columnCount())
        m_cells.push_back(CompactSlot::Empty);
    else if ((slot & 2) == 0 || m_texts->holds(cell.texts())) // held in the slot, or in this store or a layer under it
        m_cells.push_back(slot);
    else
        m_cells.push_back(encode(column, cell.chars()));
}

void CompactRowBuilder::append(const RowView &row)
{
    for (int c = 0; c < row.size(); ++c)
        append(row.at(c));
}

CompactRow CompactRowBuilder::finish()
{
    // For 3 columns, 2 cells gain an empty third and 5 cells lose the last two. With a room of 2,
    // the row then has size 3 and capacity 5.
    m_cells.resize(m_columns.size(), CompactSlot::Empty);
    CompactRow row = CompactRow::of(m_cells.data(), int(m_cells.size()), int(m_cells.size()) + m_room);
    m_cells.clear();
    m_cellsMade += qint64(m_columns.size());
    m_recent.grow(quint64(m_cellsMade));
    return row;
}
