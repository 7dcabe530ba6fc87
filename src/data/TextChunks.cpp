// TextChunks: the append-only chunks behind a table's texts: placing a text under the store's
// lock, runs a thread fills on its own, and the interning of a column's texts through a sharded
// index whose locks a thread tries briefly before it waits.
#include "data/TextChunks.h"

#include "data/StringPool.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

// Takes a column's lock, which is held for one look-up in its index (and the store of a new
// text): every reading thread whose own cache misses comes to it at once, the first values of a
// read being new to every thread. A thread that finds it held tries again a little while before
// it waits, rather than sleeping in the kernel and being woken for a wait shorter than the sleep.
template <typename Lock>
void lockBriefly(Lock &lock)
{
    for (int tries = 0; tries < 256; ++tries) {
        if (lock.try_lock())
            return;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    lock.lock();
}

} // namespace

const char *TextsFull::what() const noexcept
{
    return "the texts of one store passed the 4 GiB it can number";
}

struct TextChunks::Index
{
    struct Entry
    {
        uint hash;
        quint32 id; // free: freeId
    };
    static constexpr quint32 freeId = ~quint32(0);
    std::vector<Entry> entries;

    // A shard's index starts small: a column of a few texts spreads them over every shard.
    explicit Index(size_t slots) : entries(slots, Entry{0, freeId}) {}

    // The id of a text equal to the characters, else null and the free slot to insert it at.
    // The shard's bits of the hash are the same in all its entries, so the slot is taken below
    // them.
    const quint32 *find(QStringView characters, uint hash, size_t &slot, const TextChunks &texts) const
    {
        const size_t mask = entries.size() - 1;
        slot = hash & mask;
        while (true) {
            const Entry &entry = entries[slot];
            if (entry.id == freeId)
                return nullptr;
            if (entry.hash == hash && texts.text(entry.id) == characters)
                return &entry.id;
            slot = (slot + 1) & mask;
        }
    }
    // Whether the index grew.
    bool insert(size_t slot, uint hash, quint32 id, quint32 count)
    {
        entries[slot] = Entry{hash, id};
        if (size_t(count) * 4 <= entries.size() * 3)
            return false;
        grow();
        return true;
    }

    void grow()
    {
        std::vector<Entry> larger(entries.size() * 2, Entry{0, freeId});
        const size_t mask = larger.size() - 1;
        for (const Entry &entry : entries) {
            if (entry.id == freeId)
                continue;
            size_t slot = entry.hash & mask;
            while (larger[slot].id != freeId)
                slot = (slot + 1) & mask;
            larger[slot] = entry;
        }
        entries.swap(larger);
    }
    size_t bytes() const { return sizeof(Index) + entries.capacity() * sizeof(Entry); }
};

TextChunks::Shard::~Shard()
{
    delete index;
}

TextChunks::Interning::~Interning()
{
    delete[] shards.load(std::memory_order_relaxed);
}

TextChunks::TextChunks(quint32 limit) : m_limit(std::min(limit, unitLimit)) {}

TextChunks::TextChunks(const TextChunks &below, quint32 start)
    : m_end(std::min(start, below.m_limit)), m_limit(below.m_limit)
{
    // Only the chunks wholly below the start are seen: one below made past its end (a run given
    // back unfilled) stays its own, and this store makes its own chunk there. The start is a
    // chunk boundary; where it passes a limit that is not one (a test's), the store starts full
    // at the limit and still sees the chunk the limit cuts.
    if (below.m_chunks) {
        m_chunks = new quint32 *[chunkCount];
        std::fill(m_chunks, m_chunks + chunkCount, nullptr);
        const quint32 seen = start < geometricEnd ? chunkOf(start) : quint32(chunkCount);
        std::copy(below.m_chunks, below.m_chunks + seen, m_chunks);
    }
    if (below.m_large && start > geometricEnd) {
        m_large = new quint32 *[largeCount];
        std::fill(m_large, m_large + largeCount, nullptr);
        const quint32 seen = (start - geometricEnd) >> largeShift;
        std::copy(below.m_large, below.m_large + seen, m_large);
    }
}

TextChunks::~TextChunks()
{
    for (void *block : m_blocks)
        std::free(block);
    delete[] m_chunks;
    delete[] m_large;
}

quint32 TextChunks::boundaryFrom(quint32 unit)
{
    if (unit < geometricEnd) {
        const quint32 chunk = chunkOf(unit);
        return unit == chunkStart(chunk) ? unit : chunkStart(chunk + 1);
    }
    const quint64 offset = unit - geometricEnd;
    const quint64 rounded = ((offset + largeUnits - 1) >> largeShift) << largeShift;
    return quint32(std::min<quint64>(geometricEnd + rounded, unitLimit));
}

void TextChunks::refuseSealed()
{
    throw std::logic_error("texts added to a store that was sealed (a child store was made of it)");
}

quint64 TextChunks::unitsOf(QStringView characters)
{
    return 1 + (quint64(characters.size()) + 1) / 2;
}

quint32 *TextChunks::allocate(quint64 units)
{
    if (m_blocks.size() == m_blocks.capacity()) // so that keeping the block cannot fail and leak it
        m_blocks.reserve(std::max<size_t>(16, m_blocks.size() * 2));
    void *block = std::malloc(size_t(units) * 4);
    if (!block)
        throw std::bad_alloc();
    m_blocks.push_back(block);
    m_chunkBytes += size_t(units) * 4;
    return static_cast<quint32 *>(block);
}

quint32 TextChunks::place(quint64 units)
{
    quint32 start = m_end;
    if (start < geometricEnd) {
        if (!m_chunks) {
            m_chunks = new quint32 *[chunkCount];
            std::fill(m_chunks, m_chunks + chunkCount, nullptr);
        }
        // The first doubling chunk from the current one on with room for the units.
        quint32 chunk = chunkOf(start);
        while (start < geometricEnd && quint64(start) + units > quint64(chunkStart(chunk)) + chunkUnits(chunk))
            start = chunkStart(++chunk);
        if (start < geometricEnd) {
            if (quint64(start) + units > m_limit)
                throw TextsFull();
            if (!m_chunks[chunk])
                m_chunks[chunk] = allocate(chunkUnits(chunk));
            m_end = start + quint32(units);
            m_usedUnits += units;
            return start;
        }
    }
    if (!m_large) {
        m_large = new quint32 *[largeCount];
        std::fill(m_large, m_large + largeCount, nullptr);
    }
    quint64 offset = start - geometricEnd;
    if ((offset & (largeUnits - 1)) + units > largeUnits && (offset & (largeUnits - 1)) != 0)
        offset = ((offset >> largeShift) + 1) << largeShift; // the rest of this chunk stays unused
    quint64 first = offset >> largeShift;
    quint64 last = (offset + units - 1) >> largeShift;
    if (m_large[first] && last != first && last < largeCount && !m_large[last]) {
        // A long text from the start of a chunk already made: it starts a span of its own.
        offset = (first + 1) << largeShift;
        first = offset >> largeShift;
        last = (offset + units - 1) >> largeShift;
    }
    if (last >= largeCount || geometricEnd + offset + units > m_limit)
        throw TextsFull();
    if (!m_large[first]) {
        // One allocation for the chunks a long text spans, so that its units lie together.
        quint32 *block = allocate(quint64(last - first + 1) * largeUnits);
        for (quint64 chunk = first; chunk <= last; ++chunk)
            m_large[chunk] = block + (chunk - first) * largeUnits;
    }
    m_end = geometricEnd + quint32(offset + units);
    m_usedUnits += units;
    return geometricEnd + quint32(offset);
}

void TextChunks::write(quint32 start, QStringView characters)
{
    quint32 *unit = unitAt(start);
    const qsizetype length = characters.size();
    *unit = quint32(length);
    if (length)
        std::memcpy(unit + 1, characters.data(), size_t(length) * 2);
    if (length & 1) // the padding, so that a chunk's bytes are all written
        reinterpret_cast<char16_t *>(unit + 1)[length] = 0;
}

quint32 TextChunks::store(QStringView characters)
{
    quint32 start;
    {
        const Locker locker(m_lock);
        if (m_sealed.load(std::memory_order_relaxed))
            refuseSealed();
        start = place(unitsOf(characters));
        ++m_count;
        // Under the lock too: threads writing neighbouring texts at once would take each
        // other's cache lines.
        write(start, characters);
    }
    return start;
}

quint32 TextChunks::appendToRun(Run &run, QStringView characters)
{
    const quint64 units = unitsOf(characters);
    if (quint64(run.next) + units > run.end) {
        const Locker locker(m_lock);
        giveBackLocked(run);
        if (m_sealed.load(std::memory_order_relaxed))
            refuseSealed();
        // A run of the run's room: a writer's first runs small, then 4 KiB, or sixteen texts of
        // this one's length where that is more (at most a chunk), so that the room a run leaves at
        // its end is small beside it; a text longer than a chunk has a run of its own. Near the
        // store's limit the run is what is left.
        const quint32 room = std::max<quint32>(run.room, 1);
        const quint64 least = room < 1024 ? room : std::max<quint64>(units * 16, room);
        quint64 taken = std::max<quint64>(units, std::min<quint64>(least, largeUnits));
        if (room < 1024) {
            // A small run takes the rest of the current chunk where the text fits there, so that
            // growing runs leave no part of the doubling chunks unused.
            quint64 rest;
            if (m_end < geometricEnd) {
                const quint32 chunk = chunkOf(m_end);
                rest = chunkStart(chunk) + chunkUnits(chunk) - m_end;
            } else {
                const quint32 offset = (m_end - geometricEnd) & (largeUnits - 1);
                rest = offset ? largeUnits - offset : largeUnits;
            }
            if (rest >= units && rest < taken)
                taken = rest;
        }
        if (room < 1024)
            run.room = room * 2;
        if (m_end < m_limit && m_limit - m_end < taken)
            taken = std::max<quint64>(units, m_limit - m_end);
        try {
            run.next = place(taken);
        } catch (const TextsFull &) {
            if (taken == units)
                throw;
            taken = units; // the run's room did not fit where the text may
            run.next = place(taken);
        }
        run.end = run.next + quint32(taken);
    }
    const quint32 start = run.next;
    write(start, characters);
    run.next += quint32(units);
    ++run.texts;
    return start;
}

void TextChunks::giveBackLocked(Run &run)
{
    m_usedUnits -= run.end - run.next;
    // The rest of the last run taken is taken again by what comes next; another's rest stays
    // unused.
    if (run.end == m_end)
        m_end = run.next;
    m_count += run.texts;
    const quint32 room = run.room;
    run = Run();
    run.room = room;
}

namespace {

// The column's shards, made by the first look-up through it (the thread that loses the race to
// make them takes the winner's).
template <typename Shard>
Shard *shardsOf(std::atomic<Shard *> &shards, int count)
{
    Shard *made = shards.load(std::memory_order_acquire);
    if (Q_LIKELY(made))
        return made;
    Shard *fresh = new Shard[size_t(count)];
    if (shards.compare_exchange_strong(made, fresh, std::memory_order_acq_rel, std::memory_order_acquire))
        return fresh;
    delete[] fresh;
    return made;
}

} // namespace

quint32 TextChunks::lookupOrStore(Interning &interning, QStringView characters, uint hash)
{
    Shard &shard = shardsOf(interning.shards, shardCount)[hash >> (32 - shardBits)];
    bool givingUp = false;
    quint32 id;
    {
        lockBriefly(shard.lock);
        const Locker locker(shard.lock, std::adopt_lock);
        if (!interning.on.load(std::memory_order_relaxed)) {
            // Given up by another shard's look-up while this thread waited: this shard's index
            // goes too, if that look-up has not let it go yet.
            delete shard.index;
            shard.index = nullptr;
            return store(characters);
        }
        if (!shard.index)
            shard.index = new Index(16);
        Index &index = *shard.index;
        // Written only under the shard's lock: a plain increment, read by other shards' judges.
        const quint32 lookups = shard.lookups.load(std::memory_order_relaxed) + 1;
        shard.lookups.store(lookups, std::memory_order_relaxed);
        size_t slot;
        if (const quint32 *found = index.find(characters, hash, slot, *this))
            return *found;
        // Refused or full, it leaves the index as it was: an add is stored whole or not at all.
        id = store(characters);
        const quint32 count = shard.count.load(std::memory_order_relaxed) + 1;
        shard.count.store(count, std::memory_order_relaxed);
        shard.added.store(shard.added.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        index.insert(slot, hash, id, count);
        // The column is judged on the counts of all its shards, each time a shard's own
        // look-ups pass a power of two: about every doubling of the column's from 256 on.
        if (lookups >= 256 / shardCount && (lookups & (lookups - 1)) == 0) {
            quint64 allLookups = 0, allAdded = 0, allCount = 0;
            const Shard *shards = interning.shards.load(std::memory_order_relaxed);
            for (int s = 0; s < shardCount; ++s) {
                allLookups += shards[s].lookups.load(std::memory_order_relaxed);
                allAdded += shards[s].added.load(std::memory_order_relaxed);
                allCount += shards[s].count.load(std::memory_order_relaxed);
            }
            if (allLookups >= 256 && worthGivingUp(allLookups, allAdded, size_t(allCount))) {
                interning.on.store(false, std::memory_order_relaxed);
                delete shard.index;
                shard.index = nullptr;
                givingUp = true;
            }
        }
    }
    // The other shards' indexes, one lock at a time, this shard's let go first.
    if (givingUp)
        release(interning);
    return id;
}

quint32 TextChunks::lookupOrAppend(OwnInterning &own, QStringView characters, uint hash, Run &run)
{
    if (!own.on)
        return appendToRun(run, characters);
    if (!own.index)
        own.index = new Index(64);
    Index &index = *own.index;
    const quint32 lookups = ++own.lookups;
    size_t slot;
    if (const quint32 *found = index.find(characters, hash, slot, *this))
        return *found;
    const quint32 id = appendToRun(run, characters);
    ++own.added;
    index.insert(slot, hash, id, ++own.count);
    // Judged when the count of lookups passed a power of two since the last judgement (found
    // ones pass it without a judgement: too few new texts to give up).
    // Judged as the column's index is, on the writer's own lookups: fewer lookups would judge a
    // column of many repeats among many distinct texts by too few of them.
    if (lookups >= own.judgedAt) {
        while (own.judgedAt <= lookups && own.judgedAt < (quint32(1) << 31))
            own.judgedAt *= 2;
        if (worthGivingUp(lookups, own.added, own.count))
            releaseOwn(own);
    }
    return id;
}

void TextChunks::releaseOwn(OwnInterning &own)
{
    delete own.index;
    own.index = nullptr;
    own.on = false;
}

void TextChunks::restartOwn(OwnInterning &own)
{
    delete own.index;
    own = OwnInterning();
}

size_t TextChunks::indexBytes(const OwnInterning &own)
{
    return own.index ? own.index->bytes() : 0;
}

void TextChunks::release(Interning &interning)
{
    interning.on.store(false, std::memory_order_relaxed);
    Shard *shards = interning.shards.load(std::memory_order_acquire);
    if (!shards)
        return;
    for (int s = 0; s < shardCount; ++s) {
        const Locker locker(shards[s].lock);
        delete shards[s].index;
        shards[s].index = nullptr;
    }
}

size_t TextChunks::indexBytes(Interning &interning)
{
    Shard *shards = interning.shards.load(std::memory_order_acquire);
    if (!shards)
        return 0;
    size_t bytes = 0;
    for (int s = 0; s < shardCount; ++s) {
        const Locker locker(shards[s].lock);
        if (shards[s].index)
            bytes += shards[s].index->bytes();
    }
    return bytes;
}

TextChunks::Memory TextChunks::chunkMemory() const
{
    Memory memory;
    memory.texts = m_count;
    memory.overhead = (m_chunks ? sizeof(quint32 *) * chunkCount : 0) + (m_large ? sizeof(quint32 *) * largeCount : 0);
    memory.used = size_t(m_usedUnits) * 4;
    memory.unused = m_chunkBytes - memory.used;
    return memory;
}
