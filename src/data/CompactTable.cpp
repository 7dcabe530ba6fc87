#include "data/CompactTable.h"

#include "data/StringPool.h"

#include <unordered_set>

CellView CompactRowEditor::at(int column) const
{
    return CellView(m_table->m_texts[size_t(column)].get(), m_row->at(column));
}

RowView CompactRowEditor::view() const
{
    return RowView(m_row->slots(), m_row->size(), m_table->m_texts.data());
}

void CompactRowEditor::setText(int column, QStringView text)
{
    m_row->set(column, m_table->encode(column, text));
}

void CompactRowEditor::appendText(QStringView text)
{
    m_row->append(m_table->encode(m_row->size(), text));
}

void CompactRowEditor::insertText(int column, QStringView text)
{
    m_row->insert(column, m_table->encode(column, text));
}

CompactTable::CompactTable(int columnCount)
{
    m_texts.reserve(size_t(columnCount));
    for (int c = 0; c < columnCount; ++c)
        appendColumn();
}

void CompactTable::releaseIndexes()
{
    for (const std::shared_ptr<ColumnTexts> &texts : m_texts)
        texts->releaseIndex();
}

CompactTable::Memory CompactTable::memory() const
{
    Memory memory;
    memory.rowList = m_rows.capacity() * sizeof(CompactRow);
    std::unordered_set<const void *> sharedBlocks;
    for (const CompactRow &row : m_rows) {
        if (row.isShared() && !sharedBlocks.insert(row.blockKey()).second)
            continue;
        memory.rowBlocks += row.blockBytes();
        memory.rowSpare += size_t(row.capacity() - row.size()) * 4;
    }
    std::unordered_set<const ColumnTexts *> stores;
    for (const std::shared_ptr<ColumnTexts> &texts : m_texts) {
        if (!stores.insert(texts.get()).second)
            continue;
        const ColumnTexts::Memory held = texts->memory();
        memory.texts += held.used;
        memory.textsUnused += held.unused;
        memory.indexes += held.index;
        memory.storesOverhead += held.overhead;
        memory.distinctTexts += held.texts;
    }
    return memory;
}

CompactRowBuilder::CompactRowBuilder(const CompactTable &table, int room)
    : m_recent(recentFirst), m_room(room)
{
    m_texts.reserve(size_t(table.columnCount()));
    for (int c = 0; c < table.columnCount(); ++c)
        m_texts.push_back(table.texts(c));
    m_cells.reserve(m_texts.size() + size_t(room));
}

CompactRowBuilder::~CompactRowBuilder()
{
    for (size_t c = 0; c < m_runs.size(); ++c) {
        if (m_runs[c].end)
            m_texts[c]->giveBack(m_runs[c]);
    }
}

quint32 CompactRowBuilder::encode(int column, QStringView text)
{
    quint32 slot;
    if (CompactSlot::ofText(text, slot))
        return slot;
    ColumnTexts &texts = *m_texts[size_t(column)];
    if (!texts.interning()) {
        if (m_runs.empty())
            m_runs.resize(m_texts.size());
        return CompactSlot::ofId(texts.append(m_runs[size_t(column)], text));
    }
    const uint hash = StringPool::hash(text);
    Recent &recent = m_recent[(hash ^ (uint(column) * 0x9E3779B9u)) & (m_recent.size() - 1)];
    if (recent.column == column && recent.hash == hash && texts.text(CompactSlot::id(recent.slot)) == text)
        return recent.slot;
    slot = CompactSlot::ofId(texts.add(text, hash));
    recent = Recent{hash, column, slot};
    return slot;
}

void CompactRowBuilder::append(QStringView text)
{
    const int column = size();
    m_cells.push_back(column < columnCount() ? encode(column, text) : CompactSlot::Empty);
}

void CompactRowBuilder::append(const CellView &cell)
{
    const int column = size();
    const quint32 slot = cell.slot();
    if (column >= columnCount())
        m_cells.push_back(CompactSlot::Empty);
    else if ((slot & 2) == 0 || cell.texts() == m_texts[size_t(column)].get()) // held in the slot, or in this store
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
    m_cells.resize(m_texts.size(), CompactSlot::Empty);
    CompactRow row = CompactRow::of(m_cells.data(), int(m_cells.size()), int(m_cells.size()) + m_room);
    m_cells.clear();
    m_cellsMade += qint64(m_texts.size());
    if (m_recent.size() < recentMost && m_cellsMade >= qint64(m_recent.size()) * 4)
        m_recent.assign(m_recent.size() * 4, Recent());
    return row;
}
