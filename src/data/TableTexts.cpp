#include "data/TableTexts.h"

#include "data/StringPool.h"

#include <algorithm>

TableTexts::TableTexts() : TextChunks(unitLimit) {}

TableTexts::TableTexts(quint32 limit) : TextChunks(limit) {}

TableTexts::TableTexts(std::shared_ptr<const TableTexts> parent, quint32 start, Key)
    : TextChunks(*parent, start), m_parent(std::move(parent)), m_start(end())
{
}

TableTexts::~TableTexts() = default;

std::shared_ptr<TableTexts> TableTexts::child(std::shared_ptr<const TableTexts> parent)
{
    quint32 start;
    {
        // Under the parent's lock: a text or a run being placed is placed before the seal (and
        // in the chunks the child sees), and none is placed after it.
        const Locker locker(parent->m_lock);
        parent->m_sealed.store(true, std::memory_order_release);
        start = boundaryFrom(parent->end());
    }
    // The parent's table of chunks no longer changes: the child copies it without the lock.
    return std::make_shared<TableTexts>(std::move(parent), start, Key());
}

void TableTexts::seal()
{
    const Locker locker(m_lock);
    m_sealed.store(true, std::memory_order_release);
}

TextChunks::Interning &TableTexts::addColumnsLocked(int column)
{
    const size_t at = size_t(column);
    {
        const size_t count = std::max({at + 1, m_columns.size() * 2, size_t(8)});
        while (m_columns.size() < count)
            m_columns.push_back(std::make_unique<Interning>());
        auto list = std::make_unique<ColumnList>();
        list->reserve(count);
        for (const std::unique_ptr<Interning> &interning : m_columns)
            list->push_back(interning.get());
        m_columnList.store(list.get(), std::memory_order_release);
        m_columnLists.push_back(std::move(list));
    }
    return *m_columns[at];
}

TextChunks::Interning &TableTexts::columnState(int column)
{
    const ColumnList *list = m_columnList.load(std::memory_order_acquire);
    if (list && size_t(column) < list->size())
        return *(*list)[size_t(column)];
    const Locker locker(m_lock);
    return columnLocked(column);
}

TableTexts::Column TableTexts::column(int column)
{
    return Column(&columnState(column));
}

quint32 TableTexts::add(int column, QStringView characters)
{
    return add(Column(&columnState(column)), characters);
}

quint32 TableTexts::add(int column, QStringView characters, uint hash)
{
    return add(Column(&columnState(column)), characters, hash);
}

quint32 TableTexts::add(Column column, QStringView characters)
{
    // A column that stopped interning needs no hash.
    return add(column, characters, column.interning() ? StringPool::hash(characters) : 0);
}

quint32 TableTexts::add(Column column, QStringView characters, uint hash)
{
    // An add that sees the store unsealed here and finds its text comes before the seal; one
    // that stores a text checks again under the store's lock.
    if (m_sealed.load(std::memory_order_acquire))
        refuseSealed();
    Interning &interning = *column.m_state;
    // Once a column stops interning it never starts again: a hash of 0 given while it had
    // stopped never reaches its index.
    if (!interning.on.load(std::memory_order_relaxed))
        return store(characters);
    return lookupOrStore(interning, characters, hash);
}

void TableTexts::giveBack(Run &run)
{
    const Locker locker(m_lock);
    giveBackLocked(run);
}

void TableTexts::releaseIndex(int column)
{
    release(columnState(column));
}

void TableTexts::releaseIndexes()
{
    // Without the store's lock: a column's lock is never taken while holding it.
    if (const ColumnList *list = m_columnList.load(std::memory_order_acquire)) {
        for (Interning *interning : *list)
            release(*interning);
    }
}

quint64 TableTexts::room() const
{
    const Locker locker(m_lock);
    return limit() - std::min(end(), limit());
}

bool TableTexts::owns(quint32 id) const
{
    if (id < m_start)
        return false;
    const Locker locker(m_lock);
    return id < end();
}

const TableTexts *TableTexts::ownerOf(quint32 id) const
{
    for (const TableTexts *layer = this; layer; layer = layer->m_parent.get()) {
        if (layer->owns(id))
            return layer;
        if (id >= layer->m_start)
            return nullptr; // past this layer's end, so past the lineage's
    }
    return nullptr;
}

TableTexts::Memory TableTexts::memory() const
{
    Memory memory;
    const ColumnList *list;
    {
        const Locker locker(m_lock);
        memory = chunkMemory();
        memory.overhead += sizeof(TableTexts) + m_columns.size() * sizeof(Interning);
        for (const std::unique_ptr<ColumnList> &columnList : m_columnLists)
            memory.overhead += sizeof(ColumnList) + columnList->capacity() * sizeof(Interning *);
        list = m_columnList.load(std::memory_order_relaxed);
    }
    // The indexes under their columns' locks, the store's let go (see lookupOrStore).
    if (list) {
        for (Interning *interning : *list)
            memory.index += indexBytes(*interning);
    }
    return memory;
}
