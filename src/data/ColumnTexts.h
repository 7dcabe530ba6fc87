#pragma once

#include <QBasicMutex>
#include <QChar>
#include <QStringView>

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

// The texts of one column of compact rows, each stored once and numbered by a 30-bit id: the
// cells that hold a text by reference (CompactSlot) hold its id.
//
// Append-only: a text, once stored, keeps its id and its address until the store goes, so views
// point into it. Any number of threads read texts while others add: adding takes the store's
// lock, reading takes none (a reader has the id of a text added before it got the id, which the
// lock's release and whatever handed the id over order before the read). Tables made from one
// another hold the same store (std::shared_ptr) and all of them may add to it: a text one adds
// is there for all, and the store lives as long as the last table that holds it.
//
// The texts lie in chunks of 4-byte units, each text a unit of its length followed by its UTF-16
// characters, and an id is the unit a text starts at, counted across the chunks. The first
// twelve chunks double from 2^6 units (256 bytes) to 2^17, so that a column of a few short texts
// costs a few hundred bytes and finding a text there is one count of leading zeros and two
// loads; past them every chunk is 1 MiB, so that a large column leaves at most its last chunk
// part unused. Chunks never move. A text is never split: one that does not fit in the rest of a
// chunk starts the next (a text longer than 1 MiB takes consecutive chunks of one allocation),
// and the rest is left unused; at most 2^30 units (4 GiB) a column.
//
// Texts are interned: an index of the stored texts finds an equal text before one is added. A
// column of nearly all new texts stops interning as StringPool::internWhileReading does
// (worthGivingUp), and releaseIndex() stops it on demand: texts added afterwards are stored
// again, so equal texts may then have different ids.

// The texts one store can number: the upper 30 bits of a slot.
constexpr quint32 CompactIdLimit = quint32(1) << 30;

// A store made by std::make_shared (as CompactTable's are) hands out a counted handle of itself,
// for what keys work by the address of its texts and must keep them (TextIdentityCache).
class ColumnTexts : public std::enable_shared_from_this<ColumnTexts>
{
public:
    ColumnTexts() = default;
    ~ColumnTexts();
    ColumnTexts(const ColumnTexts &) = delete;
    ColumnTexts &operator=(const ColumnTexts &) = delete;

    // The id of a text equal to the characters, stored when new (or when the store no longer
    // interns). Safe to call from several threads at once. Throws std::bad_alloc when the
    // column's 4 GiB are taken.
    quint32 add(QStringView characters);
    // The same for the caller that hashed the characters with StringPool::hash already.
    quint32 add(QStringView characters, uint hash);

    // Room for texts one thread adds on its own to a store that no longer interns (a column of
    // nearly all new texts read on several cores): a run of the store's units, taken under the
    // lock (4 KiB, or room for sixteen texts as long as the one that needs it) and filled without
    // it. The thread gives back what it did not fill.
    struct Run
    {
        quint32 next = 0;
        quint32 end = 0;
        quint32 texts = 0;
    };
    // The id of the characters, stored anew in the run (never looked up).
    quint32 append(Run &run, QStringView characters);
    void giveBack(Run &run);

    QStringView text(quint32 id) const
    {
        const quint32 *unit = at(id);
        return QStringView(reinterpret_cast<const QChar *>(unit + 1), qsizetype(*unit));
    }

    // Whether added texts are still looked up first (read without the lock: a hint).
    bool interning() const { return m_interning.load(std::memory_order_relaxed); }
    // Stops interning and lets the index go.
    void releaseIndex();

    struct Memory
    {
        size_t texts = 0;    // texts stored (distinct ones while the store interns)
        size_t used = 0;     // bytes of the units the texts take
        size_t unused = 0;   // bytes of the chunks not taken: the last chunk's rest, skipped parts
        size_t index = 0;    // bytes of the interning index
        size_t overhead = 0; // the store itself and its table of chunks
    };
    Memory memory() const;

private:
    // Chunks 0 to 11 double from 2^6 units to 2^17; past them every chunk is 2^18 units (1 MiB),
    // so a column's last chunk leaves at most 1 MiB unused. A text longer than a chunk takes
    // consecutive chunks of one allocation.
    static constexpr int firstChunkShift = 6;
    static constexpr int chunkCount = 12;
    static constexpr int largeShift = 18;
    static constexpr quint32 geometricEnd = (quint32(1) << (chunkCount + firstChunkShift)) - (quint32(1) << firstChunkShift);
    static constexpr quint32 largeUnits = quint32(1) << largeShift;
    static constexpr quint32 largeCount = (CompactIdLimit - geometricEnd) >> largeShift;

    static quint32 chunkOf(quint32 id)
    {
        const quint32 biased = id + (quint32(1) << firstChunkShift);
        return quint32(31 - __builtin_clz(biased) - firstChunkShift);
    }
    static quint32 chunkStart(quint32 chunk) { return (quint32(1) << (chunk + firstChunkShift)) - (quint32(1) << firstChunkShift); }
    static quint32 chunkUnits(quint32 chunk) { return quint32(1) << (chunk + firstChunkShift); }

    quint32 *unitAt(quint32 id) const
    {
        if (id < geometricEnd) {
            const quint32 chunk = chunkOf(id);
            return m_chunks[chunk] + (id - chunkStart(chunk));
        }
        const quint32 offset = id - geometricEnd;
        return m_large[offset >> largeShift] + (offset & (largeUnits - 1));
    }
    const quint32 *at(quint32 id) const { return unitAt(id); }
    quint32 *allocate(quint64 units);

    static quint64 unitsOf(QStringView characters);
    // Where units of text start, taken from the end of the chunks (under the lock).
    quint32 place(quint64 units);
    void write(quint32 start, QStringView characters);
    quint32 store(QStringView characters);
    void giveBackLocked(Run &run);
    struct Index;
    quint32 lookupOrStore(QStringView characters, uint hash);
    void releaseIndexLocked();

    mutable QBasicMutex m_lock;
    // The chunks' addresses, made with the first text; a chunk is made when a text first goes in.
    quint32 **m_chunks = nullptr;
    // The chunks of 1 MiB, made when the doubling ones are full.
    quint32 **m_large = nullptr;
    std::vector<void *> m_largeBlocks;
    size_t m_chunkBytes = 0;
    quint32 m_end = 0; // the unit the next text starts at
    quint32 m_count = 0;
    quint64 m_usedUnits = 0;
    Index *m_index = nullptr;
    std::atomic<bool> m_interning{true};
};
