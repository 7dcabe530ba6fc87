#pragma once

#include <QBasicMutex>
#include <QChar>
#include <QStringView>

#include <atomic>
#include <cstddef>
#include <mutex>
#include <new>
#include <vector>

// The texts one store can number: the upper 30 bits of a slot.
constexpr quint32 CompactIdLimit = quint32(1) << 30;

// Thrown when a store's texts would pass the ids it can number (4 GiB of texts). A std::bad_alloc,
// so that whoever handles running out of memory handles this too; a caller that can do better
// (make a fresh store and copy its cells there) catches it by name.
class TextsFull : public std::bad_alloc
{
public:
    const char *what() const noexcept override;
};

// The append-only storage of compact texts under TableTexts: where a text
// lies, how room for one is taken, and how threads fill runs of it on their own.
//
// The texts lie in chunks of 4-byte units, each text a unit of its length followed by its UTF-16
// characters, and an id is the unit a text starts at, counted across the chunks. The first
// twelve chunks double from 2^6 units (256 bytes) to 2^17, so that a store of a few short texts
// costs a few hundred bytes and finding a text there is one count of leading zeros and two
// loads; past them every chunk is 1 MiB, so that a large store leaves at most its last chunk
// part unused. Chunks never move. A text is never split: one that does not fit in the rest of a
// chunk starts the next (a text longer than 1 MiB takes consecutive chunks of one allocation),
// and the rest is left unused; at most 2^30 units (4 GiB) a store.
//
// A store may start its texts past a chunk boundary with the chunks below it borrowed from
// another store (TableTexts' layers): it sees them through its own table of chunks, so that any
// id decodes with the same two loads, but never writes, allocates nor frees them.
//
// Placing a text (taking its units from the end of the chunks) takes the store's lock; an
// interning column's index has locks of its own, one a shard of its hashes, so that finding a
// text takes no lock the other columns share and seldom one another thread holds. Reading takes none: a reader has the id of a text written before it got the id,
// which the locks' releases and whatever handed the id over order before the read.
class TextChunks
{
public:
    TextChunks(const TextChunks &) = delete;
    TextChunks &operator=(const TextChunks &) = delete;

    QStringView text(quint32 id) const
    {
        const quint32 *unit = unitAt(id);
        return QStringView(reinterpret_cast<const QChar *>(unit + 1), qsizetype(*unit));
    }

    // Room for texts one thread adds on its own (a column of nearly all new texts read on
    // several cores, a kind's new cells): a run of the store's units, taken under the lock (4 KiB,
    // or room for sixteen texts as long as the one that needs it) and filled without it. The
    // thread gives back what it did not fill.
    struct Run
    {
        quint32 next = 0;
        quint32 end = 0;
        quint32 texts = 0;
        // The least units the next run taken has (below 1024 it doubles with each run taken), so
        // that a thread that writes a few texts into a small store takes little of it.
        quint32 room = 1024;
    };

    struct Memory
    {
        size_t texts = 0;    // texts stored (distinct ones while the store interns)
        size_t used = 0;     // bytes of the units the texts take
        size_t unused = 0;   // bytes of the chunks not taken: the last chunk's rest, skipped parts
        size_t index = 0;    // bytes of the interning index
        size_t overhead = 0; // the store itself and its table of chunks
    };

protected:
    // A store that numbers at most limit units (tests give a small one).
    explicit TextChunks(quint32 limit);
    // A store whose own texts start at start (a chunk boundary at or past the end of below's
    // texts), seeing below's chunks under it. below must no longer add texts.
    TextChunks(const TextChunks &below, quint32 start);
    ~TextChunks();

    // Chunks 0 to 11 double from 2^6 units to 2^17; past them every chunk is 2^18 units (1 MiB),
    // so a store's last chunk leaves at most 1 MiB unused. A text longer than a chunk takes
    // consecutive chunks of one allocation.
    static constexpr int firstChunkShift = 6;
    static constexpr int chunkCount = 12;
    static constexpr int largeShift = 18;
    static constexpr quint32 geometricEnd = (quint32(1) << (chunkCount + firstChunkShift)) - (quint32(1) << firstChunkShift);
    static constexpr quint32 largeUnits = quint32(1) << largeShift;
    static constexpr quint32 largeCount = (CompactIdLimit - geometricEnd) >> largeShift;
    // The end of the last chunk a store can have: every id lies below it.
    static constexpr quint32 unitLimit = geometricEnd + largeCount * largeUnits;

    static quint32 chunkOf(quint32 id)
    {
        const quint32 biased = id + (quint32(1) << firstChunkShift);
        return quint32(31 - __builtin_clz(biased) - firstChunkShift);
    }
    static quint32 chunkStart(quint32 chunk) { return (quint32(1) << (chunk + firstChunkShift)) - (quint32(1) << firstChunkShift); }
    static quint32 chunkUnits(quint32 chunk) { return quint32(1) << (chunk + firstChunkShift); }
    // The first chunk boundary at or past unit.
    static quint32 boundaryFrom(quint32 unit);

    quint32 *unitAt(quint32 id) const
    {
        if (id < geometricEnd) {
            const quint32 chunk = chunkOf(id);
            return m_chunks[chunk] + (id - chunkStart(chunk));
        }
        const quint32 offset = id - geometricEnd;
        return m_large[offset >> largeShift] + (offset & (largeUnits - 1));
    }

    // The lock of the store and of each interning column. ThreadSanitizer does not see the
    // waiting of Qt's uninstrumented mutex, so a build for it takes the standard one.
#if defined(__SANITIZE_THREAD__)
    using Lock = std::mutex;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
    using Lock = std::mutex;
#else
    using Lock = QBasicMutex;
#endif
#else
    using Lock = QBasicMutex;
#endif
    using Locker = std::lock_guard<Lock>;

    static quint64 unitsOf(QStringView characters);
    // Where units of text start, taken from the end of the chunks, with the store's lock held.
    // Throws TextsFull past the store's limit.
    quint32 place(quint64 units);
    // Writes a text where place put it (nobody has its id before it returns).
    void write(quint32 start, QStringView characters);
    // The id of the characters stored anew, taking the store's lock to place them (and
    // refusing them with std::logic_error when the store is sealed by then).
    quint32 store(QStringView characters);
    // Fills the run, taking another under the store's lock when it is full (std::logic_error
    // when the store is sealed by then).
    quint32 appendToRun(Run &run, QStringView characters);
    // With the store's lock held.
    void giveBackLocked(Run &run);

    // An index of the texts added through it, to find an equal one before storing: open
    // addressing over the stored texts, the hash beside the id, so that a probe reads the text
    // only when the hashes agree, and growing needs no text read.
    struct Index;
    // A column's index is cut into shards by the hash's top bits, each with a lock and an index
    // of its own on a cache line of its own: the threads of a read all meet a column's first
    // values at once, and with one lock a column they queued behind each other at every value
    // new to their own caches. Made with the column's first look-up.
    static constexpr int shardBits = 4;
    static constexpr int shardCount = 1 << shardBits;
    struct alignas(64) Shard
    {
        Lock lock;
        Index *index = nullptr;
        // The shard's counts, written under its lock and read without it by whoever judges the
        // column (the sum of every shard's).
        std::atomic<quint32> lookups{0};
        std::atomic<quint32> added{0};
        std::atomic<quint32> count{0};
        ~Shard();
    };
    // One per interning column: whether it still interns, read by every add, on a line of its
    // own apart from the shards' locks, which every look-up writes.
    struct alignas(64) Interning
    {
        // Cleared once, when the index is given up; read without a lock as a hint.
        std::atomic<bool> on{true};
        std::atomic<Shard *> shards{nullptr};
        ~Interning();
    };
    // The id of an equal text added through the column, else of the characters stored (under
    // the store's lock, taken only then); the characters stored when the column no longer
    // interns. Takes the lock of the hash's shard of the column, never while holding the
    // store's. Gives the column's index up when its shards together find too few equal texts
    // (StringPool's worthGivingUp).
    quint32 lookupOrStore(Interning &interning, QStringView characters, uint hash);

    // One thread's own interning of a column (a writer's, TableTexts::write): an index of the
    // texts the thread stored through the column, used by that thread alone and so without a
    // lock, judged by its own counts (worthGivingUp) and given up on its own. Two threads that
    // write an equal text store it once each: equal ids still mean equal texts, and a text is
    // stored at most once a thread.
    struct OwnInterning
    {
        Index *index = nullptr;
        bool on = true;
        // The count of lookups at which the index is judged next (the next power of two).
        quint32 judgedAt = 256;
        quint32 lookups = 0;
        quint32 added = 0;
        quint32 count = 0;
    };
    // The id of an equal text stored through own, else of the characters appended to the run
    // (the store's lock taken only for a run). Gives own's index up when it finds too few
    // equal texts; stores the characters anew once it has.
    quint32 lookupOrAppend(OwnInterning &own, QStringView characters, uint hash, Run &run);
    static void releaseOwn(OwnInterning &own);
    // Lets own's index go and starts its interning afresh: the texts written next are judged on
    // counts of their own, as those of a new writer.
    static void restartOwn(OwnInterning &own);
    static size_t indexBytes(const OwnInterning &own);
    // Gives the column's index up (taking each shard's lock in turn, none held before).
    static void release(Interning &interning);
    // The bytes of the column's index (taking each shard's lock in turn).
    static size_t indexBytes(Interning &interning);
    // The bytes of the column's shards, made or not (their indexes apart).
    static size_t shardBytes(const Interning &interning)
    {
        return interning.shards.load(std::memory_order_relaxed) ? sizeof(Shard) * shardCount : 0;
    }
    // The chunks' part of memory(), with the store's lock held: texts, used, unused and the
    // tables of chunks.
    Memory chunkMemory() const;

    // Set once, under the store's lock, when the store takes no more texts (TableTexts' layers):
    // placing a text or a run refuses them from then on. Read by every add: it lies apart from
    // the lock and the counts that placing writes.
    mutable std::atomic<bool> m_sealed{false};
    // Taken after a shard's lock where both are (never the other way round). A cache line of
    // its own with the counts placing writes, apart from what every add and read loads.
    alignas(64) mutable Lock m_lock;
    [[noreturn]] static void refuseSealed();

private:
    quint32 *allocate(quint64 units);

    // What placing writes, beside the lock above.
    // The allocations this store made, freed with it (borrowed chunks are not among them).
    std::vector<void *> m_blocks;
    size_t m_chunkBytes = 0;
    quint32 m_end = 0; // the unit the next text starts at
    quint32 m_count = 0;
    quint64 m_usedUnits = 0;
    // What reading loads, on a line of its own: the chunks' addresses, made with the first text
    // (a chunk is made when a text first goes in), and the chunks of 1 MiB, made when the
    // doubling ones are full.
    alignas(64) quint32 **m_chunks = nullptr;
    quint32 **m_large = nullptr;
    quint32 m_limit = unitLimit;

protected:
    quint32 end() const { return m_end; }
    quint32 limit() const { return m_limit; }
};
