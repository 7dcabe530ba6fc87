#include "data/StringPool.h"

#include <QHash>

const QString &sharedEmptyString()
{
    static const QString empty(QLatin1String(""));
    return empty;
}

namespace {

// Qt's text hash keeps similar texts (running numbers, codes) close together in the low bits,
// which makes long runs in an open-addressing table; a finalising mix spreads them.
inline uint hashOf(QStringView characters)
{
    uint h = qHash(characters, 0);
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    return h;
}

} // namespace

namespace {

// Kept out of line so that the characters of a pooled text are read only after its hash and
// length matched.
Q_NEVER_INLINE bool sameCharacters(const QString &pooled, QStringView characters)
{
    return QStringView(pooled) == characters;
}

} // namespace

int StringPool::find(QStringView characters, uint hash) const
{
    const int mask = int(m_slots.size()) - 1;
    const int length = int(characters.size());
    int slot = int(hash) & mask;
    while (true) {
        const Slot &candidate = m_slots[size_t(slot)];
        if (candidate.length < 0)
            return slot;
        if (candidate.hash == hash && candidate.length == length &&
            sameCharacters(candidate.text, characters))
            return slot;
        slot = (slot + 1) & mask;
    }
}

void StringPool::grow()
{
    const size_t newSize = m_slots.empty() ? 16 : m_slots.size() * 2;
    std::vector<Slot> oldSlots(newSize);
    oldSlots.swap(m_slots);
    const int mask = int(newSize) - 1;
    for (Slot &old : oldSlots) {
        if (old.length < 0)
            continue;
        int slot = int(old.hash) & mask;
        while (m_slots[size_t(slot)].length >= 0)
            slot = (slot + 1) & mask;
        m_slots[size_t(slot)] = std::move(old);
    }
}

void StringPool::insertAt(int slot, const QString &text, uint hash)
{
    Slot &target = m_slots[size_t(slot)];
    target.text = text;
    target.hash = hash;
    target.length = text.size();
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
    if (m_slots[size_t(slot)].length >= 0) {
        text = m_slots[size_t(slot)].text;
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
    if (m_slots[size_t(slot)].length < 0)
        insertAt(slot, characters.toString(), hash);
    return m_slots[size_t(slot)].text;
}

void StringPool::clear()
{
    std::vector<Slot>().swap(m_slots);
    m_count = 0;
}

bool StringPool::contains(const QString &text) const
{
    if (text.isEmpty() || m_slots.empty())
        return false;
    return m_slots[size_t(find(text, hashOf(text)))].length >= 0;
}
