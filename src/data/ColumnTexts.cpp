/*
 * Puts the column's lock around the chunk and index work inherited from TextChunks, so that
 * adding, releasing the index and measuring memory exclude one another.
 */
#include "data/ColumnTexts.h"

#include "data/StringPool.h"

#include <QMutexLocker>

quint32 ColumnTexts::add(QStringView characters)
{
    // A store that stopped interning needs no hash.
    return add(characters, interning() ? StringPool::hash(characters) : 0);
}

quint32 ColumnTexts::add(QStringView characters, uint hash)
{
    QMutexLocker locker(&m_lock);
    // Asked again under the lock: interning may have stopped since the caller looked, and the hash
    // then goes unused.
    if (!m_interning.on.load(std::memory_order_relaxed))
        return store(characters);
    return lookupOrStore(m_interning, characters, hash);
}

void ColumnTexts::releaseIndex()
{
    QMutexLocker locker(&m_lock);
    releaseLocked(m_interning);
}

void ColumnTexts::giveBack(Run &run)
{
    QMutexLocker locker(&m_lock);
    giveBackLocked(run);
}

ColumnTexts::Memory ColumnTexts::memory() const
{
    QMutexLocker locker(&m_lock);
    Memory memory = chunkMemory();
    memory.overhead += sizeof(ColumnTexts);
    memory.index = indexBytes(m_interning);
    return memory;
}
