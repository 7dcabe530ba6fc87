// ReadRows: the cleaning of a read's values and the sharing of their texts.
//
// First the tools of the look-up (the hash of a value's bytes, Interner's table of texts keyed by
// their bytes, a column's ShortValues, a thread's SlotCache), then the classes behind a read:
// SharedTexts (one table for the parts of a read parsed on several threads), Tables (the texts of
// one read or part), HeldRow (a row the prefilter tests) and SlotWriter (the slots of a compact
// read). ReadRows' own functions come last: the parts of a read, the values and rows as they come,
// then the end of the read and the taking of its rows.
#include "io/ReadRows.h"

#include "data/CompactSlot.h"
#include "data/CountedText.h"
#include "data/KeyHash.h"
#include "data/StaticTexts.h"
#include "data/StringPool.h"
#include "data/TableTexts.h"
#include "data/Utf8Text.h"
#include "data/Parallel.h"
#include "io/InputText.h"
#include "transform/RowPrefilter.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>

namespace {

inline bool isAsciiSpace(uchar c)
{
    return c == ' ' || (c >= 9 && c <= 13);
}

// Lead bytes of the UTF-8 forms of the non-ASCII white-space characters.
inline bool mayStartUnicodeSpace(uchar c)
{
    return c == 0xC2 || c == 0xE1 || c == 0xE2 || c == 0xE3;
}

inline bool needsFullCleaning(uchar c, bool simplify)
{
    return c < 0x80 ? (simplify && c >= 9 && c <= 13) : mayStartUnicodeSpace(c);
}

// Whether a value holds a character that only the full cleaning handles: a control white space
// (when flattening) or the lead byte of a non-ASCII white space. Most values are plain ASCII, so
// eight bytes are checked at once and only a word with a candidate byte is looked at closely.
bool needsFullCleaning(const char *p, int n, bool simplify)
{
    constexpr quint64 ones = 0x0101010101010101ull;
    constexpr quint64 high = 0x8080808080808080ull;
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 x;
        std::memcpy(&x, p + i, 8);
        quint64 candidates = x & high;
        if (simplify)
            candidates |= (x - ones * 14) & ~x & high; // some byte below 14
        if (candidates) {
            for (int k = i; k < i + 8; ++k) {
                if (needsFullCleaning(uchar(p[k]), simplify))
                    return true;
            }
        }
    }
    for (; i < n; ++i) {
        if (needsFullCleaning(uchar(p[i]), simplify))
            return true;
    }
    return false;
}

} // namespace

namespace {

// Values of more bytes than this are made without a look-up: hashing one and keeping its bytes
// as a key cost as much as making it, such values seldom repeat, and unshared they cost memory in
// proportion to the text, as any value that does not repeat does.
constexpr int longestLookedUp = 64 * 1024;

// The columns of the first row kept (most often the header) whose values a read on one thread
// looks up. Past these the row's texts are made without a look-up: a header of a million names
// would fill the table with texts that nothing below repeats.
constexpr int firstRowLookedUpColumns = 65536;

} // namespace

namespace {

// The hash of a value's bytes in the read's tables. Short values, most of those looked up, are
// read as one or two words that never reach past the value: copying a few bytes into a word and
// reading it back whole stalls the read until the copy is done, a stall per value.
Q_ALWAYS_INLINE quint32 valueHash(const void *data, size_t length)
{
    const char *p = static_cast<const char *>(data);
    quint64 state = KeyHash::mix(0, quint64(length));
    if (length >= 8) {
        quint64 word;
        for (size_t i = 0; i + 8 < length; i += 8) {
            std::memcpy(&word, p + i, 8);
            state = KeyHash::mix(state, word);
        }
        // The last eight bytes, overlapping the word before when the length is no multiple of
        // eight: the length, mixed in first, tells such values apart.
        std::memcpy(&word, p + length - 8, 8);
        state = KeyHash::mix(state, word);
    } else if (length >= 4) {
        quint32 first;
        quint32 last;
        std::memcpy(&first, p, 4);
        std::memcpy(&last, p + length - 4, 4);
        state = KeyHash::mix(state, first | quint64(last) << 32);
    } else if (length > 0) {
        state = KeyHash::mix(state, quint64(uchar(p[0])) | quint64(uchar(p[length / 2])) << 8 |
                                        quint64(uchar(p[length - 1])) << 16);
    }
    return KeyHash::finish(state);
}

// A text that a table hands out to many cells, with the copies counted in advance
// (CountedText) that it has not handed out yet: given back when the holder goes or takes another
// text. Moves take the spare copies along.
struct HeldText
{
    HeldText() = default;
    HeldText(HeldText &&other) noexcept : text(std::move(other.text)), spare(other.spare) { other.spare = 0; }
    HeldText &operator=(HeldText &&other) noexcept
    {
        if (this != &other) {
            giveBack();
            text = std::move(other.text);
            spare = other.spare;
            other.spare = 0;
        }
        return *this;
    }
    HeldText(const HeldText &) = delete;
    HeldText &operator=(const HeldText &) = delete;
    ~HeldText() { giveBack(); }

    QString copy() { return CountedText::copy(text, spare); }
    void giveBack() { CountedText::giveBack(text, spare); }

    QString text;
    quint8 spare = 0;
};

// One table of texts keyed by their raw bytes, shared by every column of a read: a value that
// repeats across columns (numbers, codes, yes/no) is kept once, and a wide table costs no table
// per column, only a few counters.
class Interner
{
public:
    // The text for these key bytes: the one made before, or a new one from make() that is kept.
    template <typename Make>
    QString lookup(const void *bytes, size_t length, quint32 owner, Make make, bool &added)
    {
        return lookup(valueHash(bytes, length), bytes, length, owner, make, added);
    }

    template <typename Make>
    QString lookup(quint32 hash, const void *bytes, size_t length, quint32 owner, Make make, bool &added)
    {
        if (m_table.empty())
            m_table.resize(m_initialSlots);
        const size_t mask = m_table.size() - 1;
        size_t slot = hash & mask;
        while (m_table[slot].length != 0) {
            Entry &entry = m_table[slot];
            if (entry.hash == hash && entry.length == length && keyEquals(entry, bytes, length)) {
                added = false;
                if (entry.hits < m_ownCopyAfter && ++entry.hits == m_ownCopyAfter) {
                    entry.giveBack();
                    entry.text = QString(entry.text.constData(), entry.text.size());
                }
                m_lastKept = entry.hits >= m_ownCopyAfter;
                return m_lastKept ? entry.copy() : entry.text;
            }
            slot = (slot + 1) & mask;
        }
        QString text = make();
        added = true;
        m_lastKept = false;
        if (m_limit != 0 && m_size >= m_limit)
            return text;
        Entry &entry = m_table[slot];
        entry.hash = hash;
        entry.length = quint32(length);
        const char *begin = static_cast<const char *>(bytes);
        if (length <= inlineBytes) {
            std::memcpy(entry.key, bytes, length);
        } else if (m_keysInTextFrom != 0 && length >= m_keysInTextFrom && isAsciiUtf8(begin, int(length))) {
            std::memcpy(entry.key, &keyInText, sizeof keyInText);
        } else {
            const size_t offset = m_keyBytes.size();
            std::memcpy(entry.key, &offset, sizeof offset);
            m_keyBytes.insert(m_keyBytes.end(), begin, begin + length);
        }
        entry.text = text;
        entry.owner = owner;
        m_lastKept = m_ownCopyAfter == 0;
        ++m_size;
        if (m_size * 4 > m_table.size() * 3)
            grow();
        return text;
    }

    size_t size() const { return m_size; }
    // Whether the text the last lookup returned is the one this table holds for good: kept, and
    // no own copy still to come. Until the table drops texts, that lookup's key gives it again.
    bool lastKept() const { return m_lastKept; }
    // A table that stops taking texts once it holds this many (0: no limit).
    void setLimit(size_t limit) { m_limit = limit; }
    // A power of two.
    void setInitialSlots(size_t count) { m_initialSlots = count; }
    // A text found this many times gets a copy of its own in this table (0: never). Threads that
    // share one text all write its reference count, so a value repeated on every thread would
    // make them wait on one another's caches; a few copies of the most frequent values cost
    // little memory.
    void setOwnCopyAfter(quint8 hits) { m_ownCopyAfter = hits; }
    // For keys of UTF-8 bytes: a key of at least this many bytes, all ASCII, is not copied, as
    // its text holds the same characters (0: every key is copied). Long values that never repeat
    // (notes, descriptions) then cost the table a slot each, not a second copy of their bytes;
    // only a probe that meets an equal hash and length reads the text.
    void setKeysInTextFrom(size_t bytes) { m_keysInTextFrom = bytes; }

    // Drops the texts that a column added, when that column is given up: the table then stays
    // as small as the columns that still repeat need, and its probes stay in the cache. The rows
    // keep their texts; a later equal value of another column simply makes a new one.
    void dropOwnedBy(quint32 owner)
    {
        std::vector<Entry> old;
        old.swap(m_table);
        // No larger than the table began, when that was smaller.
        size_t slotCount = std::min<size_t>(1024, m_initialSlots);
        size_t kept = 0;
        for (const Entry &entry : old)
            kept += entry.length != 0 && entry.owner != owner ? 1 : 0;
        while (kept * 4 > slotCount * 3)
            slotCount *= 2;
        m_table.resize(slotCount);
        m_size = 0;
        const size_t mask = slotCount - 1;
        for (Entry &entry : old) {
            if (entry.length == 0 || entry.owner == owner)
                continue;
            size_t slot = entry.hash & mask;
            while (m_table[slot].length != 0)
                slot = (slot + 1) & mask;
            m_table[slot] = std::move(entry);
            ++m_size;
        }
    }

private:
    // The key is the value's raw bytes, compared without touching the shared text: a probe that
    // reads only the table stays in the cache while the rows stream through memory. Short keys
    // (most repeated values: names, codes, numbers, dates) sit in the slot itself, longer ones in
    // one growing block of key bytes.
    static constexpr size_t inlineBytes = 10;
    // The small members first, in the held text's spare bytes.
    struct Entry : HeldText
    {
        quint8 hits = 0; // counted up to the own-copy threshold
        // The key itself when it fits, else its offset in the block of key bytes.
        char key[inlineBytes];
        quint32 hash = 0;
        quint32 length = 0; // key bytes; never 0 for a used slot (empty values are not interned)
        quint32 owner = 0; // the column that added it
    };
    static_assert(sizeof(size_t) <= inlineBytes, "an offset fits where a short key does");
    static_assert(sizeof(Entry) == 32, "a slot stays half a cache line");

    static size_t offsetOf(const Entry &entry)
    {
        size_t offset;
        std::memcpy(&offset, entry.key, sizeof offset);
        return offset;
    }

    // In place of an offset: the key is the entry's text, ASCII.
    static constexpr size_t keyInText = ~size_t(0);

    bool keyEquals(const Entry &entry, const void *bytes, size_t length) const
    {
        if (length <= inlineBytes)
            return std::memcmp(entry.key, bytes, length) == 0;
        const size_t offset = offsetOf(entry);
        if (offset == keyInText) {
            // Latin-1 bytes widen as ASCII ones do; a byte above 127 matches no ASCII character.
            return QStringView(entry.text) == QLatin1String(static_cast<const char *>(bytes), int(length));
        }
        return std::memcmp(m_keyBytes.data() + offset, bytes, length) == 0;
    }


    void grow()
    {
        std::vector<Entry> old;
        old.swap(m_table);
        m_table.resize(old.size() * 2);
        const size_t mask = m_table.size() - 1;
        for (Entry &entry : old) {
            if (entry.length == 0)
                continue;
            size_t slot = entry.hash & mask;
            while (m_table[slot].length != 0)
                slot = (slot + 1) & mask;
            m_table[slot] = std::move(entry);
        }
    }

    std::vector<Entry> m_table;
    std::vector<char> m_keyBytes;
    size_t m_size = 0;
    size_t m_initialSlots = 1024;
    size_t m_limit = 0;
    size_t m_keysInTextFrom = 0;
    quint8 m_ownCopyAfter = 0;
    bool m_lastKept = false;
};

constexpr size_t hugeCount = size_t(1) << 31;

// From this length on, a value's ASCII bytes are compared with its text rather than kept as a
// key of their own: shorter keys (codes, names, addresses) stay beside one another in the
// table's block of key bytes.
constexpr size_t longKeyBytes = 32;

// A column's short values that its table keeps for good, in a few slots chosen by the bytes: a
// value found here costs a few compares and a copy of the text, where the table would hash it,
// probe and compare its bytes. Most repeated values (codes, names, flags) are this short.
class ShortValues
{
public:
    static constexpr int longest = 16;

    // The value's bytes as two words, read without a call. With the length they tell every two
    // values of 1 to 16 bytes apart: from 8 bytes on, the first eight and the last eight cover
    // them all; from 4, the first four and the last four; below that, the first, middle and
    // last byte are all of them.
    struct Key
    {
        quint64 low = 0;
        quint64 high = 0;
        quint32 length = 0;
    };
    static bool keyOf(const char *p, int n, Key &key)
    {
        if (n <= 0 || n > longest)
            return false;
        key.length = quint32(n);
        if (n >= 8) {
            std::memcpy(&key.low, p, 8);
            std::memcpy(&key.high, p + n - 8, 8);
        } else if (n >= 4) {
            quint32 first;
            quint32 last;
            std::memcpy(&first, p, 4);
            std::memcpy(&last, p + n - 4, 4);
            key.low = first | quint64(last) << 32;
            key.high = 0;
        } else {
            key.low = quint64(uchar(p[0])) | quint64(uchar(p[n / 2])) << 8 | quint64(uchar(p[n - 1])) << 16;
            key.high = 0;
        }
        return true;
    }

    // The text kept for the key in text, or false.
    bool find(const Key &key, QString &text)
    {
        ++m_lookups;
        Slot *slot = &m_slots[slotOf(key)];
        for (int way = 0; way < ways; ++way, ++slot) {
            if (slot->length == key.length && slot->low == key.low && slot->high == key.high) {
                ++m_found;
                text = slot->copy();
                return true;
            }
        }
        // A column of more values than fit (cities, amounts) would only pay for keeping each
        // one here, and for a mispredicted branch at each turn between finding and missing.
        if (m_lookups >= 4096 && m_found * 8 < m_lookups * 7)
            m_inUse = false;
        return false;
    }

    bool inUse() const { return m_inUse; }

    // The newest text of a set goes first; the oldest leaves.
    void keep(const Key &key, const QString &text)
    {
        Slot *set = &m_slots[slotOf(key)];
        for (int way = ways - 1; way > 0; --way)
            std::swap(set[way], set[way - 1]);
        set->giveBack();
        set->low = key.low;
        set->high = key.high;
        set->length = key.length;
        set->text = text;
    }

private:
    static constexpr int ways = 2;
    static constexpr int setBits = 6;
    struct Slot : HeldText
    {
        quint32 length = 0; // 0: empty
        quint64 low = 0;
        quint64 high = 0;
    };
    static_assert(sizeof(Slot) == 32, "a slot stays half a cache line");

    static size_t slotOf(const Key &key)
    {
        const quint64 h = (key.low ^ (key.high * 0xC2B2AE3D27D4EB4Full) ^ key.length) * 0x9E3779B97F4A7C15ull;
        return size_t(h >> (64 - setBits)) * ways;
    }

    std::array<Slot, (size_t(1) << setBits) * ways> m_slots;
    quint32 m_lookups = 0;
    quint32 m_found = 0;
    bool m_inUse = true;
};

// A thread's ids of the texts it stored or found last through one column of a compact read's
// store, keyed by the value's raw bytes: a value met again takes no lock and makes no text. One a
// column, so that a column of a few dozen names stays in the core's nearest cache beside a column
// of thousands of dates (one cache for all columns spread every look-up over two megabytes). Two
// entries a set of the hash's bits, side by side, the newer first: with one, two values that
// shared a set put each other out at every turn. Short keys are kept in the entry; a longer one is
// compared with the text of the id, which holds exactly its bytes widened when the text is as long
// as the key is (a UTF-8 sequence of more than one byte makes one character, so only an ASCII
// key's text is).
class SlotCache
{
public:
    // The most entries one thread's caches take together: 2 MiB.
    static constexpr size_t mostEntries = size_t(1) << 16;

    // Its entries are made with its first value kept: most columns of a wide read never look up.
    SlotCache() = default;
    SlotCache(SlotCache &&) = default;
    SlotCache &operator=(SlotCache &&) = default;

    // Lets the entries go (the column stopped interning) and gives back their room.
    void release(size_t &room)
    {
        room += m_entries.size();
        std::vector<Entry>().swap(m_entries);
        m_mask = 0;
        m_misses = 0;
    }
    bool held() const { return !m_entries.empty(); }

    bool find(quint32 hash, const char *p, int n, const TableTexts &store, quint32 &id) const
    {
        if (Q_UNLIKELY(m_entries.empty()))
            return false;
        const Entry *set = &m_entries[hash & m_mask & ~quint32(1)];
        return holds(set[0], hash, p, n, store, id) || holds(set[1], hash, p, n, store, id);
    }

    // ascii: the key's bytes are all ASCII (a longer key is kept only then).
    // room: the entries the thread's caches may still take together, less what this one takes
    // when it is made or grows.
    void keep(quint32 hash, const char *p, int n, bool ascii, quint32 id, size_t &room)
    {
        // A cache that missed more often than it has entries is too small for the values of its
        // column that repeat: it grows fourfold, keeping what it holds, while the thread's caches
        // together stay within mostEntries, so that those values are found here rather than
        // through their column's shared index.
        if (Q_UNLIKELY(m_entries.empty())) {
            if (room < firstEntries)
                return;
            room -= firstEntries;
            m_entries.resize(firstEntries);
            m_mask = quint32(firstEntries - 1);
        } else if (++m_misses > m_entries.size() && m_entries.size() * 3 <= room) {
            room -= m_entries.size() * 3;
            grow();
        }
        if (n > inlineBytes && !ascii)
            return;
        Entry entry;
        entry.hash = hash;
        entry.length = quint32(n);
        entry.id = id;
        if (n <= inlineBytes)
            std::memcpy(entry.key, p, size_t(n));
        put(entry);
    }

private:
    struct Entry;
    void put(const Entry &entry)
    {
        Entry *set = &m_entries[entry.hash & m_mask & ~quint32(1)];
        if (set[0].length != 0)
            set[1] = set[0];
        set[0] = entry;
    }
    void grow()
    {
        std::vector<Entry> held(m_entries.size() * 4);
        held.swap(m_entries);
        m_mask = quint32(m_entries.size() - 1);
        m_misses = 0;
        // The older of each set first, so that the newer stays first where both land together.
        for (size_t set = 0; set < held.size(); set += 2) {
            for (size_t way = 2; way-- > 0;) {
                if (held[set + way].length != 0)
                    put(held[set + way]);
            }
        }
    }
    static bool holds(const Entry &entry, quint32 hash, const char *p, int n, const TableTexts &store, quint32 &id)
    {
        if (entry.hash != hash || entry.length != quint32(n))
            return false;
        if (n <= inlineBytes) {
            if (std::memcmp(entry.key, p, size_t(n)) != 0)
                return false;
        } else {
            const QStringView text = store.text(entry.id);
            if (text.size() != n || text != QLatin1String(p, n))
                return false;
        }
        id = entry.id;
        return true;
    }

    // 2 KiB a column at first: a read of hundreds of columns takes little before it knows which
    // repeat.
    static constexpr size_t firstEntries = 64;
    static constexpr int inlineBytes = 20;
    quint32 m_mask = 0;
    size_t m_misses = 0;
    struct Entry
    {
        quint32 hash = 0;
        quint32 length = 0; // 0: empty (empty values are never looked up)
        quint32 id = 0;
        char key[inlineBytes];
    };
    static_assert(sizeof(Entry) == 32, "an entry stays half a cache line");
    std::vector<Entry> m_entries;
};

} // namespace

// The texts of one read that is parsed in several parts at once, on several threads: a single
// table for all of them, so that equal values of different parts share one text just as they
// do in a read on one thread. It is cut into shards with a lock each, chosen by the hash, so
// that threads seldom wait on one another. Each thread keeps a small table of its own in front
// of it for the values that repeat most, and decides for itself when a column is not worth
// sharing; the others follow from their next part on.
class ReadRows::SharedTexts
{
public:
    // textBytes: the length of the text the parts read, 0 when not known.
    explicit SharedTexts(qint64 textBytes)
    {
        // Every thread adds texts at once when the read starts: shards that begin larger are
        // rebuilt (under their lock) less often. But a shard takes its first slots all at once,
        // for its first text, and a column of new values spreads over every shard before it is
        // given up: 4,096 slots of 32 bytes a shard came to 8 MiB, most of what a 10 MB text's
        // table took beside its cells. A shorter text's shards begin smaller: together they take
        // at most an eighth of its length at first (the full size from 64 MiB of text on).
        size_t initialSlots = maximumInitialSlots;
        if (textBytes > 0) {
            initialSlots = minimumInitialSlots;
            const auto startingBytes = [](size_t count) { return qint64(count) * shardCount * slotBytes; };
            while (initialSlots < maximumInitialSlots && startingBytes(initialSlots * 2) * 8 <= textBytes)
                initialSlots *= 2;
        }
        for (Shard &shard : m_shards) {
            shard.table.setInitialSlots(initialSlots);
            shard.table.setKeysInTextFrom(longKeyBytes);
        }
    }

    static constexpr int shardBits = 6;
    static constexpr int shardCount = 1 << shardBits;
    static constexpr size_t maximumInitialSlots = 4096;
    static constexpr size_t minimumInitialSlots = 256;
    // An Interner's slot (its size is asserted there).
    static constexpr qint64 slotBytes = 32;
    static int shardOf(quint32 hash) { return int(hash >> (32 - shardBits)); }

    QString intern(quint32 hash, int column, const char *p, int n, bool &added)
    {
        Shard &shard = m_shards[size_t(shardOf(hash))];
        std::lock_guard<std::mutex> lock(shard.mutex);
        QString text = shard.table.lookup(hash, p, size_t(n), quint32(column),
                                          [&]() { return textFromUtf8(p, n); }, added);
        if (added)
            shard.size.store(shard.table.size(), std::memory_order_relaxed);
        return text;
    }

    // Many lookups in one shard under one lock: intern(hash, column, p, n, added) for each.
    template <typename Each>
    void internInShard(int shardNumber, Each each)
    {
        Shard &shard = m_shards[size_t(shardNumber)];
        std::lock_guard<std::mutex> lock(shard.mutex);
        each([&shard](quint32 hash, int column, const char *p, int n, bool &added) {
            return shard.table.lookup(hash, p, size_t(n), quint32(column),
                                      [&]() { return textFromUtf8(p, n); }, added);
        });
        shard.size.store(shard.table.size(), std::memory_order_relaxed);
    }

    // Empties one shard; its texts live on in the rows that hold them.
    void clearShard(int shardNumber)
    {
        Shard &shard = m_shards[size_t(shardNumber)];
        std::lock_guard<std::mutex> lock(shard.mutex);
        shard.table = Interner();
        shard.size.store(0, std::memory_order_relaxed);
    }

    // Read now and then only, so no counter is written by every thread.
    size_t size() const
    {
        size_t total = 0;
        for (const Shard &shard : m_shards)
            total += shard.size.load(std::memory_order_relaxed);
        return total;
    }

    // The columns given up so far, one flag each.
    std::vector<char> givenUpColumns()
    {
        std::lock_guard<std::mutex> lock(m_columnsMutex);
        return m_givenUp;
    }

    // A thread gives the column up; its texts leave the table when they fill a good part of it.
    void giveUp(int column, size_t addedByColumn)
    {
        {
            std::lock_guard<std::mutex> lock(m_columnsMutex);
            if (size_t(column) >= m_givenUp.size())
                m_givenUp.resize(size_t(column) + 1, 0);
            if (m_givenUp[size_t(column)])
                return;
            m_givenUp[size_t(column)] = 1;
        }
        // As on one thread, only a column that filled a good part of the table is worth a
        // rebuild, so that a wide table's many small columns cost no rebuild each.
        if (addedByColumn * 8 < size())
            return;
        for (Shard &shard : m_shards) {
            std::lock_guard<std::mutex> lock(shard.mutex);
            shard.table.dropOwnedBy(quint32(column));
            shard.size.store(shard.table.size(), std::memory_order_relaxed);
        }
    }

private:
    // Each on cache lines of its own, as every thread writes them.
    struct alignas(64) Shard
    {
        std::mutex mutex;
        Interner table;
        std::atomic<size_t> size{0};
    };
    std::array<Shard, shardCount> m_shards;
    std::mutex m_columnsMutex;
    std::vector<char> m_givenUp;
};

// The texts of one read, or of one part of a read parsed on several threads. UTF-8 and UTF-16
// keys are kept apart, as equal bytes of the two are different texts. Each column counts its
// lookups and the texts it added: a column whose values are mostly new (ids, e-mail addresses)
// gains nothing from sharing and stops being looked up.
class ReadRows::Tables
{
public:
    Tables() { m_utf8.setKeysInTextFrom(longKeyBytes); }
    explicit Tables(std::shared_ptr<SharedTexts> shared) : m_shared(std::move(shared))
    {
        m_utf8.setKeysInTextFrom(longKeyBytes);
        // In front of the shared table: the values that repeat most fit, and the part's own
        // memory stays small whatever the values.
        m_utf8.setLimit(16384);
        m_utf8.setOwnCopyAfter(8);
    }

    template <typename Ch>
    QString intern(int column, const Ch *p, int n)
    {
        Column &counts = columnCounts(column);
        if (counts.givenUp)
            return plain(p, n);
        Interner &table = sizeof(Ch) == 1 ? m_utf8 : m_utf16;
        bool added = false;
        ShortValues::Key key;
        ShortValues *shortValues = sizeof(Ch) == 1 ? shortValuesOf(column, counts) : nullptr;
        const bool isShort = shortValues && ShortValues::keyOf(reinterpret_cast<const char *>(p), n, key);
        QString text;
        const bool found = isShort && shortValues->find(key, text);
        if (!found)
            text = table.lookup(p, size_t(n) * sizeof(Ch), quint32(column), [&]() { return plain(p, n); }, added);
        if (isShort && !found && table.lastKept())
            shortValues->keep(key, text);
        ++counts.lookups;
        if (added)
            ++counts.added;
        if (checkWorth(counts, [&table]() { return table.size(); }) && size_t(counts.added) * 8 >= table.size()) {
            // Only a column that filled a good part of the table is worth a rebuild: each
            // rebuild then shrinks the table by that part, so their cost stays linear.
            dropOwnedBy(table, column);
        }
        return text;
    }

    // A read on several threads: the thread's small table, then the shared one. A column whose
    // values seldom repeat on this thread is put off (deferred set, a null text returned) for
    // resolveDeferred(), which fills in the part's row `row`.
    QString internShared(int column, const char *p, int n, quint32 row, bool &deferred)
    {
        Column &counts = columnCounts(column);
        if (counts.givenUp)
            return plain(p, n);
        bool addedToRead = false;
        bool addedHere = false;
        QString text;
        if (counts.skipsOwnTable) {
            const quint32 hash = valueHash(p, size_t(n));
            // Looked up with the rest of the part's values of such columns, shard by shard.
            Deferred later;
            later.row = row;
            later.column = quint32(column);
            later.offset = quint32(m_deferredBytes.size());
            later.length = quint32(n);
            later.hash = hash;
            m_deferred.push_back(later);
            m_deferredBytes.insert(m_deferredBytes.end(), p, p + n);
            deferred = true;
            return QString();
        } else {
            ShortValues::Key key;
            ShortValues *shortValues = shortValuesOf(column, counts);
            const bool isShort = shortValues && ShortValues::keyOf(p, n, key);
            if (!(isShort && shortValues->find(key, text))) {
                const quint32 hash = valueHash(p, size_t(n));
                text = m_utf8.lookup(hash, p, size_t(n), quint32(column),
                                     [&]() { return m_shared->intern(hash, column, p, n, addedToRead); }, addedHere);
                if (isShort && m_utf8.lastKept())
                    shortValues->keep(key, text);
            }
            if (!addedHere)
                ++counts.foundHere;
            // A column whose values seldom repeat on this thread (amounts, ids) would only crowd
            // its table: it goes to the shared one directly, and leaves room for the others.
            if (counts.lookups == 4095 && counts.foundHere < 256) {
                counts.skipsOwnTable = true;
                dropOwnedBy(m_utf8, column);
            }
        }
        countSharedLookup(column, addedToRead);
        return text;
    }

    // The values put off while the part was parsed: each shard of the shared table is locked
    // once for all of its values, and the lookups, which mostly miss the cache, overlap rather
    // than wait on one another and on a lock each.
    // rowAt(i) is the part's row i.
    template <typename RowAt>
    void resolveDeferred(const RowAt &rowAt)
    {
        if (m_deferred.empty())
            return;
        followGivenUpColumns();
        constexpr int shards = SharedTexts::shardCount;
        std::array<quint32, shards + 1> starts{};
        for (const Deferred &later : m_deferred)
            ++starts[size_t(SharedTexts::shardOf(later.hash)) + 1];
        for (int s = 0; s < shards; ++s)
            starts[size_t(s) + 1] += starts[size_t(s)];
        std::vector<quint32> byShard(m_deferred.size());
        {
            std::array<quint32, shards> next;
            std::copy(starts.begin(), starts.end() - 1, next.begin());
            for (quint32 i = 0; i < quint32(m_deferred.size()); ++i)
                byShard[next[size_t(SharedTexts::shardOf(m_deferred[i].hash))]++] = i;
        }
        std::vector<char> added(m_deferred.size(), 0);
        // The texts go to their cells afterwards, in row order: put straight into the rows in the
        // order of the shards, nearly every cell would be a miss of the cache, under the lock.
        std::vector<QString> texts(m_deferred.size());
        const char *bytes = m_deferredBytes.data();
        for (int s = 0; s < shards; ++s) {
            const quint32 from = starts[size_t(s)];
            const quint32 to = starts[size_t(s) + 1];
            if (from == to)
                continue;
            m_shared->internInShard(s, [&](auto lookup) {
                for (quint32 k = from; k < to; ++k) {
                    const quint32 i = byShard[k];
                    const Deferred &later = m_deferred[i];
                    const char *p = bytes + later.offset;
                    if (columnCounts(int(later.column)).givenUp) {
                        texts[i] = plain(p, int(later.length));
                        continue;
                    }
                    bool isNew = false;
                    texts[i] = lookup(later.hash, int(later.column), p, int(later.length), isNew);
                    added[i] = isNew ? 1 : 0;
                }
            });
        }
        for (size_t i = 0; i < m_deferred.size(); ++i)
            rowAt(int(m_deferred[i].row))[int(m_deferred[i].column)].swap(texts[i]);
        // Counted in row order, outside every lock, as giving a column up locks all shards.
        for (size_t i = 0; i < m_deferred.size(); ++i) {
            const int column = int(m_deferred[i].column);
            if (!columnCounts(column).givenUp)
                countSharedLookup(column, added[i] != 0);
        }
        m_deferred.clear();
        m_deferredBytes.clear();
    }

    bool isShared() const { return m_shared != nullptr; }

    // The ids a compact read's values of the column found last on this thread (one part at a
    // time).
    SlotCache &slotCache(int column)
    {
        if (Q_UNLIKELY(size_t(column) >= m_slotCaches.size()))
            m_slotCaches.resize(size_t(column) + 1);
        return m_slotCaches[size_t(column)];
    }
    // The entries this thread's caches may still take.
    size_t &slotCacheRoom() { return m_slotCacheRoom; }
    // The column no longer interns: its cache goes, leaving its room to the others.
    void releaseSlotCache(int column)
    {
        if (size_t(column) < m_slotCaches.size() && Q_UNLIKELY(m_slotCaches[size_t(column)].held()))
            m_slotCaches[size_t(column)].release(m_slotCacheRoom);
    }

    // Values put off are looked up once this many wait, rather than only at the end of the part:
    // a column's lookups are then counted early enough for a column of new values to be given
    // up after as many as on one thread, not after a whole part of the read.
    bool deferredBatchFull() const { return m_deferred.size() >= 16384; }

    // The text of a value, not looked up.
    static QString plain(const char *p, int n) { return textFromUtf8(p, n); }
    static QString plain(const char16_t *p, int n) { return QString(reinterpret_cast<const QChar *>(p), n); }

    // Before each part: the columns other threads gave up meanwhile.
    void followGivenUpColumns()
    {
        const std::vector<char> givenUp = m_shared->givenUpColumns();
        for (size_t column = 0; column < givenUp.size(); ++column) {
            if (givenUp[column])
                columnCounts(int(column)).givenUp = true;
        }
    }

private:

    void countSharedLookup(int column, bool addedToRead)
    {
        Column &counts = columnCounts(column);
        ++counts.lookups;
        if (addedToRead)
            ++counts.added;
        if (checkWorth(counts, [this]() { return m_shared->size(); })) {
            if (size_t(counts.added) * 8 >= m_utf8.size())
                dropOwnedBy(m_utf8, column);
            m_shared->giveUp(column, counts.added);
        }
    }

    // A value of the part put off for the shared table: the cell it goes to and its bytes.
    struct Deferred
    {
        quint32 row;
        quint32 column;
        quint32 offset; // in m_deferredBytes
        quint32 length;
        quint32 hash;
    };

    struct Column
    {
        quint32 lookups = 0;
        quint32 added = 0;
        bool givenUp = false;
        // Parts of a read on several threads only:
        bool skipsOwnTable = false;
        quint32 foundHere = 0;
    };
    // A table of a million columns keeps these for each: its short values are found by column in
    // m_shortValues rather than through a pointer here.
    static_assert(sizeof(Column) <= 16, "a column's counts stay within 16 bytes");

    // A column's short values once it has been looked up often enough to repeat some; a wide
    // table of few rows gets none.
    ShortValues *shortValuesOf(int column, const Column &counts)
    {
        if (size_t(column) < m_shortValues.size() && m_shortValues[size_t(column)]) {
            ShortValues *values = m_shortValues[size_t(column)].get();
            return values->inUse() ? values : nullptr;
        }
        if (counts.lookups < 1024)
            return nullptr;
        if (size_t(column) >= m_shortValues.size())
            m_shortValues.resize(size_t(column) + 1);
        std::unique_ptr<ShortValues> &values = m_shortValues[size_t(column)];
        values = std::make_unique<ShortValues>();
        return values.get();
    }

    // The short values go with the texts: a text the table no longer holds is not given again
    // from them, so every value is shared just as the table alone would share it.
    void dropOwnedBy(Interner &table, int column)
    {
        table.dropOwnedBy(quint32(column));
        m_shortValues.clear();
    }

    // Grown a column at a time: the vector's room beyond the columns met is never written, so a
    // wide table's counts take no more memory than its columns need.
    Column &columnCounts(int column)
    {
        if (size_t(column) >= m_columns.size())
            m_columns.resize(size_t(column) + 1);
        return m_columns[size_t(column)];
    }

    // Looked at when a column's lookups reach a power of two; true when the column is given up
    // now.
    template <typename TableSize>
    static bool checkWorth(Column &counts, TableSize tableSize)
    {
        const quint32 lookups = counts.lookups;
        if (lookups < 256 || (lookups & (lookups - 1)) != 0)
            return false;
        if (!worthGivingUp(lookups, counts.added, tableSize()) && lookups < hugeCount)
            return false;
        counts.givenUp = true;
        return true;
    }

    Interner m_utf8;
    Interner m_utf16;
    std::vector<std::unique_ptr<ShortValues>> m_shortValues; // by column, UTF-8 only
    std::vector<Column> m_columns;
    std::shared_ptr<SharedTexts> m_shared;
    std::vector<Deferred> m_deferred;
    std::vector<char> m_deferredBytes;
    std::vector<SlotCache> m_slotCaches; // by column
    size_t m_slotCacheRoom = SlotCache::mostEntries;
};

// A row held for the test: views of its values where their bytes stay put to the row's end,
// else copies (a value in a buffer the parser reuses for the next, or in a piece of text already
// replaced), and the texts the test reads, made when it asks, in storage kept from row to row.
class ReadRows::HeldRow : public RowPrefilter::Texts
{
public:
    HeldRow(std::shared_ptr<const RowPrefilter> rowTest, const ReadRows &rows)
        : test(std::move(rowTest)), m_rows(rows), m_texts(test->columns().size()), m_made(m_texts.size(), 0)
    {
        // Reserved storage stays when a text is emptied.
        for (QString &text : m_texts)
            text.reserve(32);
    }
    HeldRow(const HeldRow &) = delete;
    HeldRow &operator=(const HeldRow &) = delete;

    void add(const char *p, int n, bool staysPut)
    {
        if (staysPut) {
            m_values.emplace_back(p, 0, n);
        } else {
            m_values.emplace_back(nullptr, m_bytes.size(), n);
            m_bytes.insert(m_bytes.end(), p, p + n);
        }
    }
    int count() const { return int(m_values.size()); }
    const char *data(int i) const
    {
        const Value &value = m_values[size_t(i)];
        return value.view ? value.view : m_bytes.data() + value.offset;
    }
    int length(int i) const { return m_values[size_t(i)].length; }

    // Whether the test lets the row through.
    bool passes()
    {
        std::fill(m_made.begin(), m_made.end(), 0);
        return test->mayKeep(*this, locale);
    }

    const QString &text(int place) const override
    {
        QString &text = m_texts[size_t(place)];
        if (!m_made[size_t(place)]) {
            const int column = test->columns()[size_t(place)];
            if (column < count())
                m_rows.cleanedText(data(column), length(column), text);
            else
                text.resize(0);
            m_made[size_t(place)] = 1;
        }
        return text;
    }

    void clear()
    {
        m_values.clear();
        m_bytes.clear();
    }

    const std::shared_ptr<const RowPrefilter> test;
    const QLocale locale;

private:
    // Made in place: a value put together aside and copied in would be read back, whole,
    // before its parts are written, a stall per value.
    struct Value
    {
        Value(const char *p, size_t at, int n) : view(p), offset(at), length(n) {}
        const char *view; // null for a copy
        size_t offset;    // of a copy, in m_bytes
        int length;
    };
    const ReadRows &m_rows;
    std::vector<Value> m_values;
    std::vector<char> m_bytes;
    mutable std::vector<QString> m_texts; // by place in the test's columns
    mutable std::vector<char> m_made;
};

// Encodes a compact read's values into slots (CompactCells' one encoding): a number or a short
// text in the slot, any other text through its column's interning in the store, behind the
// thread's cache of ids; a column that stopped interning, and a column past the ones looked up,
// store their texts in a run of this read's (or part's) own, without the store's lock.
class ReadRows::SlotWriter
{
public:
    explicit SlotWriter(TableTexts &store) : m_store(store) {}
    ~SlotWriter() { giveBackRun(); }
    SlotWriter(const SlotWriter &) = delete;
    SlotWriter &operator=(const SlotWriter &) = delete;

    // A value of UTF-8 bytes, cleaned already and not empty.
    quint32 ofBytes(int column, const char *p, int n, Tables &tables)
    {
        // Widened as ASCII while looking for other bytes: most values are ASCII, and a short one
        // is then tried for a slot of its own.
        if (int(m_wide.size()) < n)
            m_wide.resize(size_t(n));
        char16_t *wide = m_wide.data();
        uchar any = 0;
        for (int i = 0; i < n; ++i) {
            const uchar c = uchar(p[i]);
            any |= c;
            wide[i] = char16_t(c);
        }
        const bool ascii = any < 0x80;
        quint32 slot;
        QString made;
        QStringView text;
        if (ascii) {
            text = QStringView(wide, n);
            if (n <= CompactSlot::charactersMaximum && CompactSlot::ofText(text, slot))
                return slot;
        } else {
            made = textFromUtf8(p, n);
            text = made;
            if (CompactSlot::ofText(text, slot))
                return slot;
        }
        if (column >= firstRowLookedUpColumns || n > longestLookedUp)
            return CompactSlot::ofId(m_store.append(m_run, text));
        const TableTexts::Column handle = columnOf(column);
        if (!handle.interning()) {
            tables.releaseSlotCache(column);
            return CompactSlot::ofId(m_store.append(m_run, text));
        }
        const quint32 hash = valueHash(p, size_t(n));
        SlotCache &cache = tables.slotCache(column);
        quint32 id;
        if (cache.find(hash, p, n, m_store, id))
            return CompactSlot::ofId(id);
        id = m_store.add(handle, text);
        cache.keep(hash, p, n, ascii, id, tables.slotCacheRoom());
        return CompactSlot::ofId(id);
    }

    // A text made already (cleaned fully, or of UTF-16 characters).
    quint32 ofText(int column, QStringView text)
    {
        quint32 slot;
        if (CompactSlot::ofText(text, slot))
            return slot;
        if (column >= firstRowLookedUpColumns || text.size() > longestLookedUp / 2)
            return CompactSlot::ofId(m_store.append(m_run, text));
        const TableTexts::Column handle = columnOf(column);
        if (!handle.interning())
            return CompactSlot::ofId(m_store.append(m_run, text));
        return CompactSlot::ofId(m_store.add(handle, text));
    }

    // The room of the run not filled goes back to the store (at the end of a part or a read).
    void giveBackRun()
    {
        if (m_run.end != 0) {
            m_store.giveBack(m_run);
            m_run = TableTexts::Run();
        }
    }

private:
    TableTexts::Column columnOf(int column)
    {
        if (size_t(column) >= m_columns.size())
            m_columns.resize(size_t(column) + 1);
        std::optional<TableTexts::Column> &handle = m_columns[size_t(column)];
        if (!handle)
            handle.emplace(m_store.column(column));
        return *handle;
    }

    TableTexts &m_store;
    std::vector<std::optional<TableTexts::Column>> m_columns;
    TableTexts::Run m_run;
    std::vector<char16_t> m_wide;
};

ReadRows::ReadRows(bool trim, bool simplify, bool ignoreEmptyRows)
    : m_trim(trim), m_simplify(simplify), m_ignoreEmptyRows(ignoreEmptyRows), m_tables(std::make_shared<Tables>())
{
}

ReadRows::~ReadRows() = default;

std::atomic<qint64> ReadRows::s_rowsFromListsApart{0};

std::unique_ptr<ReadRows> ReadRows::partOfSameRead(int thread)
{
    if (!m_shared)
        m_shared = std::make_shared<SharedTexts>(m_partsTextLength);
    if (size_t(thread) >= m_threadTables.size())
        m_threadTables.resize(size_t(thread) + 1);
    std::shared_ptr<Tables> &tables = m_threadTables[size_t(thread)];
    if (!tables)
        tables = std::make_shared<Tables>(m_shared);
    std::unique_ptr<ReadRows> part(new ReadRows(m_trim, m_simplify, m_ignoreEmptyRows));
    part->m_tables = tables;
    part->m_readColumns = m_readColumns;
    part->m_readAllBelowWidth = m_readAllBelowWidth;
    part->m_rowRoom = m_rowRoom;
    part->m_sink = m_sink;
    part->m_isPart = true;
    if (m_store)
        part->makeCompact(m_store);
    if (m_held)
        part->m_held = std::make_unique<HeldRow>(m_held->test, *part);
    return part;
}

void ReadRows::endParts()
{
    if (m_inSlots)
        settleSlots();
    // The tables hold a reference to each of hundreds of thousands of texts scattered over the
    // rows: dropping them waits on memory, so every core drops its share.
    std::vector<std::shared_ptr<Tables>> threadTables;
    threadTables.swap(m_threadTables);
    const std::shared_ptr<SharedTexts> shared = std::move(m_shared);
    // Part k drops thread k's table and its share of the shards.
    const qint64 parts = std::max<qint64>(1, qint64(threadTables.size()));
    const qint64 shardCount = shared ? SharedTexts::shardCount : 0;
    Parallel::forRanges(parts, 1, [&](qint64 from, qint64 to, int) {
        for (qint64 k = from; k < to; ++k) {
            if (size_t(k) < threadTables.size())
                threadTables[size_t(k)].reset();
            for (qint64 s = shardCount * k / parts; s < shardCount * (k + 1) / parts; ++s)
                shared->clearShard(int(s));
        }
    });
}

void ReadRows::startPart()
{
    m_tables->followGivenUpColumns();
}

void ReadRows::endPart()
{
    if (m_writer)
        m_writer->giveBackRun();
    m_tables->resolveDeferred([this](int i) -> QStringList & { return rowAt(i); });
    if (m_sink)
        m_sinkPart = m_sink->partRead(m_rows, m_columnCount);
}

void ReadRows::appendRows(ReadRows &next)
{
    for (auto it = next.m_valueCounts.cbegin(); it != next.m_valueCounts.cend(); ++it) {
        ValueCount &count = m_valueCounts[it.key()];
        if (count.rows == 0)
            count.firstPosition = m_recordedRows + it->firstPosition;
        count.rows += it->rows;
    }
    m_recordedRows += next.m_recordedRows;
    m_emptyRowsIgnored += next.m_emptyRowsIgnored;
    m_rowsLeftOut += next.m_rowsLeftOut;
    // Rows left out count for the width too.
    m_columnCount = std::max(m_columnCount, next.m_columnCount);
    // Rows the sink keeps here are padded as any.
    m_shortestRow = std::min(m_shortestRow, next.m_shortestRow);
    if (m_store) {
        // Handles of the rows, moved in order.
        if (m_compactRows.isEmpty() && m_compactRows.capacity() < next.m_compactRows.size()) {
            m_compactRows.swap(next.m_compactRows);
        } else {
            m_compactRows.reserve(m_compactRows.size() + next.m_compactRows.size());
            for (CompactRow &row : next.m_compactRows)
                m_compactRows.append(std::move(row));
        }
        next.m_compactRows = QVector<CompactRow>();
    }
    if (m_sink) {
        const std::unique_ptr<RowSink::Part> part = std::move(next.m_sinkPart);
        m_sink->takeRows(m_rows, next.m_rows, part.get(), m_columnCount);
    }
    // Parts without slots come after every part with slots: once those are all appended, rows
    // follow at the list's end again.
    if (m_inSlots && !next.m_slots && m_partsInSlots == 0)
        settleSlots();
    if (m_inSlots) {
        const int count = next.rowCount();
        const int pending = m_pending.size();
        const bool hadSlots = next.m_slots != nullptr;
        // The rows in place so far end before the part's slots, and its slots end before the next
        // part's: the rows kept aside, then the part's, those beyond its slots too, move into
        // place where they fit before that end. The slots they leave, and those between, hold
        // empty lists. A part with more rows than it was given slots is most often taken in by
        // the room its predecessors left.
        if (hadSlots && qint64(m_rowsInPlace) + pending + count <= qint64(next.m_slotsStart) + next.m_slotsRoom) {
            QStringList *const list = next.m_slots - next.m_slotsStart;
            const int to = m_rowsInPlace + pending;
            // Each row to a slot left empty, or left by a row of the part moved already.
            if (to <= next.m_slotsStart) {
                for (int i = 0; i < count; ++i) {
                    if (list + to + i != &next.rowAt(i))
                        list[to + i].swap(next.rowAt(i));
                }
            } else {
                for (int i = count - 1; i >= 0; --i)
                    list[to + i].swap(next.rowAt(i));
            }
            s_rowsFromListsApart += next.m_rows.size();
            for (int i = 0; i < pending; ++i)
                list[m_rowsInPlace + i].swap(m_pending[i]);
            m_pending.clear();
            m_rowsInPlace = to + count;
        } else {
            // Kept aside, in order, until they fit or no part writes into the list any more.
            s_rowsFromListsApart += count;
            for (int i = 0; i < count; ++i) {
                m_pending.append(QStringList());
                m_pending.last().swap(next.rowAt(i));
            }
        }
        next.m_rows.clear();
        next.m_slots = nullptr;
        next.m_slotsRoom = 0;
        next.m_slotsUsed = 0;
        if (hadSlots)
            --m_partsInSlots;
        if (m_partsInSlots == 0 && (!m_pending.isEmpty() || m_slotsClosed))
            settleSlots();
    }
    if (!next.m_rows.isEmpty()) {
        s_rowsFromListsApart += next.m_rows.size();
        if (m_rows.isEmpty() && !m_rowsReserved) {
            m_rows.swap(next.m_rows);
        } else {
            // Handed over one by one without touching a reference count.
            for (QStringList &row : next.m_rows) {
                m_rows.append(QStringList());
                m_rows.last().swap(row);
            }
        }
    }
    next.m_rows.clear();
    next.m_valueCounts.clear();
    next.m_recordedRows = 0;
    next.m_emptyRowsIgnored = 0;
    next.m_rowsLeftOut = 0;
}

bool ReadRows::firstRowPastLookups(int column) const
{
    return column >= firstRowLookedUpColumns && rowCount() == 0;
}

QString ReadRows::intern(int column, const char *utf8, int length)
{
    if (length > longestLookedUp)
        return Tables::plain(utf8, length);
    if (!m_tables->isShared()) {
        if (firstRowPastLookups(column))
            return Tables::plain(utf8, length);
        return m_tables->intern(column, utf8, length);
    }
    bool deferred = false;
    QString text = m_tables->internShared(column, utf8, length, quint32(rowCount()), deferred);
    // The cell is filled in at the end of the part; the row has text all the same.
    if (deferred)
        m_rowHasText = true;
    return text;
}

QString ReadRows::intern(int column, const char16_t *utf16, int length)
{
    if (length > longestLookedUp / 2 || (!m_tables->isShared() && firstRowPastLookups(column)))
        return Tables::plain(utf16, length);
    return m_tables->intern(column, utf16, length);
}

void ReadRows::readOnlyColumns(std::vector<char> flags, int allBelowWidth)
{
    m_readColumns = std::make_shared<const std::vector<char>>(std::move(flags));
    m_readAllBelowWidth = allBelowWidth;
    m_skipsColumns = rowCount() > 0;
}

void ReadRows::makeCompact(std::shared_ptr<TableTexts> store)
{
    m_store = std::move(store);
    m_writer = m_store ? std::make_unique<SlotWriter>(*m_store) : nullptr;
}

void ReadRows::appendEmpty()
{
    if (m_store)
        m_cells.push_back(CompactSlot::Empty);
    else
        m_row.append(QString());
}

void ReadRows::appendUnread(bool hasText)
{
    if (hasText)
        m_rowHasText = true;
    appendEmpty();
}

void ReadRows::appendCell(QString &&text)
{
    if (!text.isEmpty())
        m_rowHasText = true;
    if (m_store) {
        appendCompactText(text);
        return;
    }
    appendCellText(std::move(text));
}

// The compact forms of the appends are apart from the value's path, so that a read of lists makes
// its texts as before, every step of that path inline.
void ReadRows::appendCompactText(const QString &text)
{
    m_cells.push_back(text.isEmpty() ? CompactSlot::Empty : m_writer->ofText(rowSize(), text));
}

void ReadRows::appendCompactBytes(const char *p, int n)
{
    m_cells.push_back(m_writer->ofBytes(rowSize(), p, n, *m_tables));
}

void ReadRows::appendCompactChars(int column, const char16_t *p, int n)
{
    m_cells.push_back(n == 0 ? CompactSlot::Empty : m_writer->ofText(column, QStringView(p, n)));
}

void ReadRows::appendCellText(QString &&text)
{
    // The list copies what it is given; an empty text costs no count on shared storage, and the
    // swap hands the value over without touching its reference count at all.
    m_row.append(QString());
    m_row.last().swap(text);
}

void ReadRows::testRows(std::shared_ptr<const RowPrefilter> test)
{
    m_held = test ? std::make_unique<HeldRow>(std::move(test), *this) : nullptr;
    m_testing = false;
}

bool ReadRows::cleanedFully(const char *&p, int &n, QString &text) const
{
    if (m_trim) {
        while (n > 0 && isAsciiSpace(uchar(*p))) {
            ++p;
            --n;
        }
        while (n > 0 && isAsciiSpace(uchar(p[n - 1])))
            --n;
    }
    if ((m_trim || m_simplify) && needsFullCleaning(p, n, m_simplify)) {
        text = QString::fromUtf8(p, n);
        InputText::clean(text, m_trim, m_simplify);
        return true;
    }
    return false;
}

void ReadRows::cleanedText(const char *p, int n, QString &text) const
{
    if (cleanedFully(p, n, text))
        return;
    for (int i = 0; i < n; ++i) {
        if (uchar(p[i]) >= 0x80) {
            text = QString::fromUtf8(p, n);
            return;
        }
    }
    text.resize(n);
    QChar *out = text.data();
    for (int i = 0; i < n; ++i)
        out[i] = QLatin1Char(p[i]);
}

bool ReadRows::hasText(const char *p, int n) const
{
    QString cleaned;
    if (cleanedFully(p, n, cleaned))
        return !cleaned.isEmpty();
    return n > 0;
}

void ReadRows::addValue(const char *p, int n, bool staysPut)
{
    if (m_testing) {
        m_held->add(p, n, staysPut);
        return;
    }
    if (Q_UNLIKELY(m_store != nullptr)) {
        addCompactValue(p, n);
        return;
    }
    // A value of a column not read tells only whether the row has text, which a row that has
    // text already knows: it is not even trimmed.
    if (m_rowHasText && !readsColumn(m_row.size())) {
        m_row.append(QString());
        return;
    }
    QString cleaned;
    if (cleanedFully(p, n, cleaned)) {
        const int column = m_row.size();
        if (!readsColumn(column)) {
            appendUnread(!cleaned.isEmpty());
            return;
        }
        const QByteArray bytes = cleaned.toUtf8();
        appendCell(bytes.isEmpty() ? QString() : intern(column, bytes.constData(), bytes.size()));
        return;
    }
    if (n == 0) {
        appendCell(QString());
        return;
    }
    // Characters make a text (or one filled in at the end of the part): the row has text, known
    // without reading the text's storage, which for a shared text is rarely in the cache.
    m_rowHasText = true;
    if (!readsColumn(m_row.size())) {
        m_row.append(QString());
        return;
    }
    QString shared;
    if (StaticTexts::lookup(p, n, shared)) {
        appendCellText(std::move(shared));
        return;
    }
    appendCellText(intern(m_row.size(), p, n));
}

// The same value in a compact read, apart from the list's path so that the list's steps stay
// inline: the cleaned text, or the bytes as they are, encoded into the row's slots.
void ReadRows::addCompactValue(const char *p, int n)
{
    if (m_rowHasText && !readsColumn(rowSize())) {
        appendEmpty();
        return;
    }
    QString cleaned;
    if (cleanedFully(p, n, cleaned)) {
        if (!readsColumn(rowSize())) {
            appendUnread(!cleaned.isEmpty());
            return;
        }
        appendCell(std::move(cleaned));
        return;
    }
    if (n == 0) {
        appendCell(QString());
        return;
    }
    m_rowHasText = true;
    if (!readsColumn(rowSize())) {
        appendEmpty();
        return;
    }
    appendCompactBytes(p, n);
}

void ReadRows::addValue(const char16_t *p, int n, bool)
{
    if (m_held)
        stopTesting();
    const QChar *q = reinterpret_cast<const QChar *>(p);
    if (m_trim) {
        while (n > 0 && q->isSpace()) {
            ++q;
            --n;
        }
        while (n > 0 && q[n - 1].isSpace())
            --n;
    }
    if (m_simplify) {
        for (int i = 0; i < n; ++i) {
            if (q[i] != QLatin1Char(' ') && q[i].isSpace()) {
                QString text(q, n);
                InputText::flatten(text);
                const int column = rowSize();
                if (!readsColumn(column)) {
                    appendUnread(!text.isEmpty());
                    return;
                }
                if (m_store) {
                    appendCell(std::move(text));
                    return;
                }
                appendCell(text.isEmpty() ? QString()
                                          : intern(column, reinterpret_cast<const char16_t *>(text.constData()),
                                                   text.size()));
                return;
            }
        }
    }
    const int column = rowSize();
    if (!readsColumn(column)) {
        appendUnread(n > 0);
        return;
    }
    if (m_store) {
        if (n > 0)
            m_rowHasText = true;
        appendCompactChars(column, reinterpret_cast<const char16_t *>(q), n);
        return;
    }
    appendCell(n == 0 ? QString() : intern(column, reinterpret_cast<const char16_t *>(q), n));
}

void ReadRows::addValue(QString text)
{
    if (m_held)
        stopTesting();
    InputText::clean(text, m_trim, m_simplify);
    if (!readsColumn(rowSize())) {
        appendUnread(!text.isEmpty());
        return;
    }
    appendCell(std::move(text));
}

void ReadRows::stopTesting()
{
    const std::unique_ptr<HeldRow> held = std::move(m_held);
    m_testing = false;
    for (int i = 0; i < held->count(); ++i)
        addValue(held->data(i), held->length(i));
}

void ReadRows::recordValues(qint64 values)
{
    ValueCount &count = m_valueCounts[values];
    if (count.rows == 0)
        count.firstPosition = m_recordedRows;
    ++count.rows;
    ++m_recordedRows;
}

bool ReadRows::keepsHeldRow()
{
    HeldRow &held = *m_held;
    const int values = held.count();
    bool keep = held.passes();
    // An empty row goes the usual way, to be dropped and counted as such.
    if (!keep && m_ignoreEmptyRows) {
        keep = true;
        for (int i = 0; keep && i < values; ++i)
            keep = !hasText(held.data(i), held.length(i));
    }
    if (keep) {
        // The values go the usual way; the next row is held again.
        m_testing = false;
        for (int i = 0; i < values; ++i)
            addValue(held.data(i), held.length(i));
        m_testing = true;
        held.clear();
        return true;
    }
    recordValues(values);
    m_columnCount = std::max(m_columnCount, values);
    ++m_rowsLeftOut;
    held.clear();
    return false;
}

void ReadRows::endRow()
{
    if (m_testing && !keepsHeldRow())
        return;
    const int size = rowSize();
    const qint64 values = size;
    recordValues(values);
    if (m_ignoreEmptyRows && !m_rowHasText) {
        ++m_emptyRowsIgnored;
        m_row.clear();
        m_cells.clear();
        return;
    }
    if (size > m_columnCount)
        m_columnCount = size;
    if (size < m_shortestRow)
        m_shortestRow = size;
    if (m_store) {
        // At its width, with the room asked for past the widest row so far.
        m_compactRows.append(CompactRow::of(m_cells.data(), size, std::max(size, m_columnCount) + m_rowRoom));
        m_cells.clear();
    } else if (m_slotsUsed < m_slotsRoom) {
        m_slots[m_slotsUsed++].swap(m_row);
    } else {
        m_rows.append(QStringList());
        m_rows.last().swap(m_row);
    }
    if (!m_store)
        m_row.reserve(m_columnCount + m_rowRoom);
    m_rowHasText = false;
    if (!m_skipsColumns && values < m_readAllBelowWidth)
        m_readColumns.reset();
    m_skipsColumns = m_readColumns != nullptr;
    if (m_held && !m_testing) {
        m_testing = values >= m_held->test->width();
        if (!m_testing)
            stopTesting();
    }
    if (m_tables->deferredBatchFull())
        m_tables->resolveDeferred([this](int i) -> QStringList & { return rowAt(i); });
}

void ReadRows::finish()
{
    // Most files have no short row: then no row needs to be visited again.
    if (m_writer)
        m_writer->giveBackRun();
    if (m_shortestRow >= m_columnCount)
        return;
    if (m_store) {
        for (CompactRow &row : m_compactRows) {
            if (row.size() < m_columnCount) {
                if (row.capacity() < m_columnCount + m_rowRoom)
                    row.reserve(m_columnCount + m_rowRoom);
                row.resize(m_columnCount);
            }
        }
        return;
    }
    for (QStringList &row : m_rows) {
        if (row.size() < m_columnCount) {
            row.reserve(m_columnCount + m_rowRoom);
            while (row.size() < m_columnCount)
                row.append(QString());
        }
    }
}

void ReadRows::expectRows(qint64 count)
{
    if ((m_sink && !m_isPart) || count <= m_rows.size())
        return;
    // A QList holds at most this many rows of pointers in its int-sized counts.
    constexpr qint64 mostRows = (qint64(1) << 28) - 64;
    if (m_store) {
        if (count > m_compactRows.size())
            m_compactRows.reserve(int(std::min(count, mostRows)));
        return;
    }
    m_rows.reserve(int(std::min(count, mostRows)));
    m_rowsReserved = true;
    m_reservedRows = int(std::min(count, mostRows));
}

// A part's slots are read by their place in the list: its entries stand side by side.
static_assert(!QTypeInfo<QStringList>::isLarge && !QTypeInfo<QStringList>::isStatic,
              "a list of rows holds each row in place");

void ReadRows::expectRowsOfPart(ReadRows &part, qint64 count)
{
    // Slots only from the list's reserved room: the list is never reallocated while parts write
    // into it. Once a part is refused, so are all after it, so that a part without slots is
    // appended only once every part with slots has been. A compact part makes its handles in a
    // list of its own (8 bytes a row, moved in order when it is appended).
    if (m_store) {
        part.expectRows(count);
        return;
    }
    if (!m_slotsClosed && !m_sink && m_rowsReserved && count > 0
        && count <= qint64(m_reservedRows) - qint64(m_rows.size())) {
        if (!m_inSlots) {
            m_inSlots = true;
            m_rowsInPlace = m_rows.size();
        }
        const int start = m_rows.size();
        // Empty lists, appended many at a time.
        QList<QStringList> empty;
        for (int i = 0; i < std::min(int(count), 4096); ++i)
            empty.append(QStringList());
        for (qint64 left = count; left > 0; left -= empty.size()) {
            if (left < empty.size())
                empty.erase(empty.begin() + int(left), empty.end());
            m_rows.append(empty);
        }
        part.m_slots = &m_rows[start];
        part.m_slotsStart = start;
        part.m_slotsRoom = int(count);
        part.m_slotsUsed = 0;
        ++m_partsInSlots;
        return;
    }
    m_slotsClosed = true;
    part.expectRows(count);
}

void ReadRows::settleSlots()
{
    m_rows.erase(m_rows.begin() + m_rowsInPlace, m_rows.end());
    for (QStringList &row : m_pending) {
        m_rows.append(QStringList());
        m_rows.last().swap(row);
    }
    m_pending.clear();
    // Rows follow at the list's end, or the slots of parts made next.
    m_inSlots = false;
}

void ReadRows::handRestToSink()
{
    if (!m_sink || m_rows.size() < 2)
        return;
    QList<QStringList> rest;
    rest.reserve(m_rows.size() - 1);
    for (auto row = m_rows.begin() + 1; row != m_rows.end(); ++row) {
        rest.append(QStringList());
        rest.last().swap(*row);
    }
    m_rows.erase(m_rows.begin() + 1, m_rows.end());
    m_sink->takeRows(m_rows, rest, nullptr, m_columnCount);
}

QVector<CompactRow> ReadRows::takeCompactRows()
{
    if (m_writer)
        m_writer->giveBackRun();
    QVector<CompactRow> out;
    out.swap(m_compactRows);
    return out;
}

QList<QStringList> ReadRows::takeRows()
{
    QList<QStringList> out;
    out.swap(m_rows);
    return out;
}
