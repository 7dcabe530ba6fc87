#include "data/TableTexts.h"

#include "data/StringPool.h"

#include <QMutexLocker>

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
        // Under the parent's lock: an add in progress ends before the seal, and none follows.
        QMutexLocker locker(&parent->m_lock);
        parent->m_sealed.store(true, std::memory_order_release);
        start = boundaryFrom(parent->end());
    }
    // The parent's table of chunks no longer changes: the child copies it without the lock.
    return std::make_shared<TableTexts>(std::move(parent), start, Key());
}

void TableTexts::seal()
{
    QMutexLocker locker(&m_lock);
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

TableTexts::Column TableTexts::column(int column)
{
    QMutexLocker locker(&m_lock);
    return Column(&columnLocked(column));
}

quint32 TableTexts::add(int column, QStringView characters)
{
    // A column that stopped interning needs no hash.
    return add(column, characters, interning(column) ? StringPool::hash(characters) : 0);
}

quint32 TableTexts::add(int column, QStringView characters, uint hash)
{
    QMutexLocker locker(&m_lock);
    if (m_sealed.load(std::memory_order_relaxed))
        refuseSealed();
    Interning &interning = columnLocked(column);
    if (!interning.on.load(std::memory_order_relaxed))
        return store(characters);
    return lookupOrStore(interning, characters, hash);
}

quint32 TableTexts::add(Column column, QStringView characters)
{
    // A column that stopped interning needs no hash.
    return add(column, characters, column.interning() ? StringPool::hash(characters) : 0);
}

quint32 TableTexts::add(Column column, QStringView characters, uint hash)
{
    QMutexLocker locker(&m_lock);
    if (m_sealed.load(std::memory_order_relaxed))
        refuseSealed();
    Interning &interning = *column.m_state;
    if (!interning.on.load(std::memory_order_relaxed))
        return store(characters);
    return lookupOrStore(interning, characters, hash);
}

void TableTexts::giveBack(Run &run)
{
    QMutexLocker locker(&m_lock);
    giveBackLocked(run);
}

void TableTexts::releaseIndex(int column)
{
    QMutexLocker locker(&m_lock);
    releaseLocked(columnLocked(column));
}

void TableTexts::releaseIndexes()
{
    QMutexLocker locker(&m_lock);
    for (const std::unique_ptr<Interning> &interning : m_columns)
        releaseLocked(*interning);
}

quint64 TableTexts::room() const
{
    QMutexLocker locker(&m_lock);
    return limit() - std::min(end(), limit());
}

bool TableTexts::owns(quint32 id) const
{
    if (id < m_start)
        return false;
    QMutexLocker locker(&m_lock);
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
    QMutexLocker locker(&m_lock);
    Memory memory = chunkMemory();
    memory.overhead += sizeof(TableTexts) + m_columns.size() * sizeof(Interning);
    for (const std::unique_ptr<ColumnList> &list : m_columnLists)
        memory.overhead += sizeof(ColumnList) + list->capacity() * sizeof(Interning *);
    for (const std::unique_ptr<Interning> &interning : m_columns)
        memory.index += indexBytes(*interning);
    return memory;
}
