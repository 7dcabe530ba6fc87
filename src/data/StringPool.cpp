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

uint StringPool::hash(QStringView characters)
{
    return hashOf(characters);
}

int StringPool::find(const Table &table, QStringView characters, uint hash)
{
    const int mask = int(table.entries.size()) - 1;
    const int length = int(characters.size());
    int slot = int(hash) & mask;
    while (true) {
        const Slot &candidate = table.entries[size_t(slot)];
        if (candidate.length < 0)
            return slot;
        if (candidate.hash == hash && candidate.length == length &&
            sameCharacters(candidate.text, characters))
            return slot;
        slot = (slot + 1) & mask;
    }
}

const QString *StringPool::lookup(QStringView characters, uint hash) const
{
    if (!m_table || m_table->entries.empty())
        return nullptr;
    const Slot &found = m_table->entries[size_t(find(*m_table, characters, hash))];
    return found.length >= 0 ? &found.text : nullptr;
}

StringPool::Table &StringPool::writableTable()
{
    if (!m_table)
        m_table = std::make_shared<Table>();
    else if (m_table.use_count() > 1)
        m_table = std::make_shared<Table>(*m_table);
    return *m_table;
}

void StringPool::grow(Table &table)
{
    // A table starts at two slots: a wide table keeps a pool per column, many of them holding a
    // text or two, and a pool's first slots are most of what it costs.
    const size_t newSize = table.entries.empty() ? 2 : table.entries.size() * 2;
    std::vector<Slot> oldSlots(newSize);
    oldSlots.swap(table.entries);
    const int mask = int(newSize) - 1;
    for (Slot &old : oldSlots) {
        if (old.length < 0)
            continue;
        int slot = int(old.hash) & mask;
        while (table.entries[size_t(slot)].length >= 0)
            slot = (slot + 1) & mask;
        table.entries[size_t(slot)] = std::move(old);
    }
}

void StringPool::insertAt(Table &table, int slot, const QString &text, uint hash)
{
    Slot &target = table.entries[size_t(slot)];
    target.text = text;
    target.hash = hash;
    target.length = text.size();
    ++table.count;
}

void StringPool::intern(QString &text)
{
    if (text.isEmpty()) {
        text = sharedEmptyString();
        return;
    }
    const uint hash = hashOf(text);
    // A text the pool holds already is shared without copying a pool shared with another table.
    if (const QString *pooled = lookup(text, hash)) {
        text = *pooled;
        return;
    }
    Table &table = writableTable();
    if (size_t(table.count + 1) * 4 > table.entries.size() * 3)
        grow(table);
    const int slot = find(table, text, hash);
    // Spare capacity would be kept alive by every cell that shares this text.
    if (text.capacity() > text.size())
        text.squeeze();
    insertAt(table, slot, text, hash);
}

QString StringPool::intern(QStringView characters)
{
    if (characters.isEmpty())
        return sharedEmptyString();
    const uint hash = hashOf(characters);
    if (const QString *pooled = lookup(characters, hash))
        return *pooled;
    Table &table = writableTable();
    if (size_t(table.count + 1) * 4 > table.entries.size() * 3)
        grow(table);
    const int slot = find(table, characters, hash);
    insertAt(table, slot, characters.toString(), hash);
    return table.entries[size_t(slot)].text;
}

// A wide table keeps a pool per column: a pool stays one pointer.
static_assert(sizeof(StringPool) == sizeof(std::shared_ptr<int>), "a string pool stays one pointer");

void StringPool::internWhileReading(QString &text)
{
    if (m_table && m_table->givenUp)
        return;
    const int before = size();
    intern(text);
    if (!m_table)
        return; // an empty text: every pool shares the one empty text
    Table &table = writableTable();
    ++table.lookups;
    if (table.count > before)
        ++table.added;
    const quint32 lookups = table.lookups;
    if (lookups >= 256 && (lookups & (lookups - 1)) == 0 && worthGivingUp(lookups, table.added, size_t(table.count))) {
        std::vector<Slot>().swap(table.entries);
        table.count = 0;
        table.givenUp = true;
    }
}

void StringPool::clear()
{
    m_table.reset();
}

bool worthGivingUp(quint64 lookups, quint64 added, size_t tableSize)
{
    if (lookups >= 262144)
        return double(added) > 0.5 * double(lookups);
    if (lookups >= 16384)
        return double(added) > 0.98 * double(lookups);
    return lookups >= 256 && tableSize >= 65536 && double(added) > 0.9 * double(lookups);
}

bool StringPool::contains(const QString &text) const
{
    if (text.isEmpty())
        return false;
    return lookup(text, hashOf(text)) != nullptr;
}
