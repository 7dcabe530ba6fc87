#include "data/StringPool.h"

#include <QHash>

const QString &sharedEmptyString()
{
    static const QString empty(QLatin1String(""));
    return empty;
}

namespace {

inline uint hashOf(QStringView characters)
{
    return qHash(characters, 0);
}

} // namespace

int StringPool::find(QStringView characters, uint hash) const
{
    // Slots are a power of two; a null QString marks a free slot (pooled texts are never empty).
    const int mask = int(m_slots.size()) - 1;
    int slot = int(hash) & mask;
    while (true) {
        const QString &candidate = m_slots[size_t(slot)];
        if (candidate.isNull())
            return slot;
        if (m_hashes[size_t(slot)] == hash && QStringView(candidate) == characters)
            return slot;
        slot = (slot + 1) & mask;
    }
}

void StringPool::grow()
{
    const size_t newSize = m_slots.empty() ? 16 : m_slots.size() * 2;
    std::vector<QString> oldSlots(newSize);
    std::vector<uint> oldHashes(newSize, 0);
    oldSlots.swap(m_slots);
    oldHashes.swap(m_hashes);
    const int mask = int(newSize) - 1;
    for (size_t i = 0; i < oldSlots.size(); ++i) {
        if (oldSlots[i].isNull())
            continue;
        int slot = int(oldHashes[i]) & mask;
        while (!m_slots[size_t(slot)].isNull())
            slot = (slot + 1) & mask;
        m_slots[size_t(slot)] = std::move(oldSlots[i]);
        m_hashes[size_t(slot)] = oldHashes[i];
    }
}

void StringPool::insertAt(int slot, const QString &text, uint hash)
{
    m_slots[size_t(slot)] = text;
    m_hashes[size_t(slot)] = hash;
    ++m_count;
}

void StringPool::intern(QString &text)
{
    if (text.isEmpty()) {
        text = sharedEmptyString();
        return;
    }
    if (size_t(m_count + 1) * 4 > m_slots.size() * 3)
        grow();
    const uint hash = hashOf(text);
    const int slot = find(text, hash);
    if (!m_slots[size_t(slot)].isNull()) {
        text = m_slots[size_t(slot)];
        return;
    }
    // Spare capacity would be kept alive by every cell that shares this text.
    if (text.capacity() > text.size())
        text.squeeze();
    insertAt(slot, text, hash);
}

QString StringPool::intern(QStringView characters)
{
    if (characters.isEmpty())
        return sharedEmptyString();
    if (size_t(m_count + 1) * 4 > m_slots.size() * 3)
        grow();
    const uint hash = hashOf(characters);
    const int slot = find(characters, hash);
    if (m_slots[size_t(slot)].isNull())
        insertAt(slot, characters.toString(), hash);
    return m_slots[size_t(slot)];
}

void StringPool::clear()
{
    std::vector<QString>().swap(m_slots);
    std::vector<uint>().swap(m_hashes);
    m_count = 0;
}

bool StringPool::contains(const QString &text) const
{
    if (text.isEmpty() || m_slots.empty())
        return false;
    return !m_slots[size_t(find(text, hashOf(text)))].isNull();
}
