#pragma once

#include "data/TextChunks.h"

#include <memory>

// The texts of one column of compact rows, each stored once and numbered by a 30-bit id: the
// cells that hold a text by reference (CompactSlot) hold its id. The chunks, ids and runs are
// TextChunks'.
//
// Append-only: a text, once stored, keeps its id and its address until the store goes, so views
// point into it. Any number of threads read texts while others add. Tables made from one
// another hold the same store (std::shared_ptr) and all of them may add to it: a text one adds
// is there for all, and the store lives as long as the last table that holds it.
//
// Texts are interned: an index of the stored texts finds an equal text before one is added. A
// column of nearly all new texts stops interning as StringPool::internWhileReading does
// (worthGivingUp), and releaseIndex() stops it on demand: texts added afterwards are stored
// again, so equal texts may then have different ids.
//
// A store made by std::make_shared (as CompactTable's are) hands out a counted handle of itself,
// for what keys work by the address of its texts and must keep them (TextIdentityCache).
class ColumnTexts : public TextChunks, public std::enable_shared_from_this<ColumnTexts>
{
public:
    ColumnTexts() : TextChunks(unitLimit) {}

    // The id of a text equal to the characters, stored when new (or when the store no longer
    // interns). Safe to call from several threads at once. Throws TextsFull (a std::bad_alloc)
    // when the column's 4 GiB are taken.
    quint32 add(QStringView characters);
    // The same for the caller that hashed the characters with StringPool::hash already.
    quint32 add(QStringView characters, uint hash);

    // The id of the characters, stored anew in the run (never looked up), for a store that no
    // longer interns.
    quint32 append(Run &run, QStringView characters) { return appendToRun(run, characters); }
    void giveBack(Run &run);

    // Whether added texts are still looked up first (read without the lock: a hint).
    bool interning() const { return m_interning.on.load(std::memory_order_relaxed); }
    // Stops interning and lets the index go.
    void releaseIndex();

    Memory memory() const;

private:
    Interning m_interning;
};
