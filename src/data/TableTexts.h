#pragma once

#include "data/TextChunks.h"

#include <memory>
#include <vector>

// The texts of one table of compact rows, every column's in the one store, each numbered by a
// 30-bit id (the unit it starts at; chunks, ids and runs are TextChunks'), so that a cell's
// reference is valid in any column of the table and of the tables made from it.
//
// Layers: a table made from another (a kind's output of a kept input) gets a child of the
// other's store. The child's own texts start at the first chunk boundary at or past the end of
// the parent's: where the parent ends in the doubling chunks, the next of them (a child of a
// small table starts small), else the next 1 MiB chunk. The child copies the table of chunks
// below its start, so that an id of the parent, of the parent's parents or of the child decodes
// with the same two loads, and holds the parent (std::shared_ptr), whose chunks thereby live as
// long as the child. Texts a child adds never go into the parent's store, so a kind run again
// and again leaves nothing in its input's.
//
// A parent is complete before a child is made of it: making a child seals the parent, and a
// sealed store refuses texts from then on with std::logic_error, be it
// through add, or through a run that needs room or that had room taken before. Reading a sealed
// store, and making more children of it, stay as they are.
//
// A lineage numbers at most 2^30 units (4 GiB) of texts, its layers' together: a text that
// would pass that throws TextsFull (a std::bad_alloc), and the caller makes a fresh store
// (TableTexts()) and stores its cells there anew. room() tells beforehand.
//
// Interning is per column: add(column, ...) finds an equal text added through the same column
// (since the store was made: a child's index knows only the child's own texts), and a column of
// nearly all new texts gives its index up as StringPool::internWhileReading does
// (worthGivingUp). Columns that stopped interning, and
// threads that store texts known to be new (a kind's output), append through runs instead. A
// row editor's or builder's texts (write) are interned by each thread's writer on its own.
//
// Threads: each column's index is cut into shards by hash, each with a lock of its own, so that
// a text found there takes no lock another column takes and seldom one another thread of the
// same column waits on; the store's lock is taken only to place a new text (or a run) in the
// chunks. A writer's indexes take no lock at all. A sealed store refuses an add before it looks, and again where it would place a text:
// an add racing the seal either comes before it (found, or stored whole) or is refused.
class TableTexts : public TextChunks, public std::enable_shared_from_this<TableTexts>
{
    struct Key
    {
        explicit Key() = default;
    };

public:
    TableTexts();
    // A store whose lineage numbers at most limit units: tests run out of room with it without
    // taking gigabytes. Its children have the same limit.
    explicit TableTexts(quint32 limit);
    // The child of parent (see above), for std::make_shared through child().
    TableTexts(std::shared_ptr<const TableTexts> parent, quint32 start, Key);
    ~TableTexts();

    // A store layered on parent, which is sealed first.
    static std::shared_ptr<TableTexts> child(std::shared_ptr<const TableTexts> parent);

    // A column's interning, for the caller that adds many texts through it (a reader's column):
    // found once, it saves finding the column at every text. Valid while the store lives.
    class Column
    {
    public:
        // Whether texts added through the column are still looked up first (a hint).
        bool interning() const { return m_state->on.load(std::memory_order_relaxed); }

    private:
        friend class TableTexts;
        explicit Column(Interning *state) : m_state(state) {}
        Interning *m_state;
    };
    Column column(int column);

    // The id of a text equal to the characters added through the column, stored when new (or
    // when the column no longer interns). Safe to call from several threads at once.
    quint32 add(Column column, QStringView characters);
    quint32 add(int column, QStringView characters);
    // The same for the caller that hashed the characters with StringPool::hash already.
    quint32 add(Column column, QStringView characters, uint hash);
    quint32 add(int column, QStringView characters, uint hash);

    // The id of a text a row editor or builder writes at the column (CompactCells::encode). Each
    // thread writes through a writer of its own in the store, which interns each column for the
    // thread alone: a text the thread wrote at the column before is found in the writer's index
    // without any lock, and a new one goes into the writer's run (the store's lock only for a
    // run), so that threads writing one column never wait on each other. Threads that write an
    // equal text store it once each (equal ids mean equal texts; unequal ids may be equal texts,
    // as between columns and layers). A writer gives a column's index up on its own counts
    // (worthGivingUp) and stores every text anew from then on; a column's index given up by the
    // adds, or let go with every other (releaseIndexes), leaves the writers interning on their
    // own. Safe to call from several threads at once.
    quint32 write(int column, QStringView characters);

    // The id of the characters, stored anew in the run (never looked up).
    quint32 append(Run &run, QStringView characters)
    {
        if (m_sealed.load(std::memory_order_relaxed))
            refuseSealed();
        return appendToRun(run, characters);
    }
    void giveBack(Run &run);

    // Whether texts added through the column are still looked up first (read without the lock:
    // a hint). A column nothing was added through yet interns.
    bool interning(int column) const
    {
        const ColumnList *list = m_columnList.load(std::memory_order_acquire);
        if (!list || size_t(column) >= list->size())
            return true;
        return (*list)[size_t(column)]->on.load(std::memory_order_relaxed);
    }
    // Once the table is written whole: every column's index goes and the columns stop interning
    // what is added; every writer's indexes go, and each interns the texts it writes next afresh
    // (a kind changing the table in place), judged on their own counts.
    void releaseIndexes();

    bool sealed() const { return m_sealed.load(std::memory_order_acquire); }

    const std::shared_ptr<const TableTexts> &parent() const { return m_parent; }
    // The first id of the store's own texts: its parents' lie below it.
    quint32 start() const { return m_start; }
    // Units still free for the lineage's texts in this store.
    quint64 room() const;

    // Whether a cell that refers to a text of store (the store its view names) may be kept by
    // its id in a row of this store: store is this one or one of its parents. Otherwise the
    // cell's characters are to be stored here anew.
    bool holds(const TextChunks *store) const
    {
        for (const TableTexts *layer = this; layer; layer = layer->m_parent.get()) {
            if (layer == store)
                return true;
        }
        return false;
    }
    // Whether id is one of the store's own texts (not a parent's): ids of the lineage only.
    bool owns(quint32 id) const;
    // The layer of the lineage that stored id (this store or a parent), or null for an id past
    // the lineage's texts.
    const TableTexts *ownerOf(quint32 id) const;

    // The store's own chunks: a parent's are counted by the parent.
    Memory memory() const;

private:
    // What one thread writes through (write): its run and its own interning of each column. A
    // store keeps its writers until it goes; a thread finds its own through a small cache of its
    // own, by the store's serial (never reused, where an address may be), so that a store made
    // where a freed one was never sees the freed one's writers nor their indexes.
    struct Writer;
    Writer &writer();
    Writer &findWriter();

    using ColumnList = std::vector<Interning *>;
    // The column's interning, found without a lock where the column exists already.
    Interning &columnState(int column);
    Interning &columnLocked(int column)
    {
        return size_t(column) < m_columns.size() ? *m_columns[size_t(column)] : addColumnsLocked(column);
    }
    Interning &addColumnsLocked(int column);

    std::shared_ptr<const TableTexts> m_parent;
    quint32 m_start = 0;
    // The columns' interning, by column; the latest list of them for readers without the lock.
    // A list replaced when columns are added stays until the store goes: a reader may hold it.
    std::vector<std::unique_ptr<Interning>> m_columns;
    std::vector<std::unique_ptr<ColumnList>> m_columnLists;
    std::atomic<const ColumnList *> m_columnList{nullptr};
    // The writers of the threads that wrote texts, under the store's lock.
    std::vector<std::unique_ptr<Writer>> m_writers;
    const quint64 m_serial;
};
