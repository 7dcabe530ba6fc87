#pragma once

#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

// The one empty text that every interned empty text shares.
const QString &sharedEmptyString();

// Lets equal texts share one storage. An open-addressing set keyed by the text's characters, so
// that a reader can look a field up before it allocates a QString for it.
class StringPool
{
public:
    StringPool() = default;

    // Makes text share the storage of an equal pooled text, adding it when new.
    void intern(QString &text);
    // The pooled text equal to the characters, added when new; empty characters give the shared
    // empty text.
    QString intern(QStringView characters);
    // intern(text) for the texts of one column as a reader hands them over: once the column
    // shows itself worth no sharing (worthGivingUp), the pool stops taking texts and lets its
    // slots go. The texts it shared stay shared.
    void internWhileReading(QString &text);
    void clear();

    int size() const { return m_table ? m_table->count : 0; }
    // The hash the pool files a text under: its low bits are spread even for texts that differ
    // only in a running number, as open-addressing tables need.
    static uint hash(QStringView characters);
    bool isEmpty() const { return size() == 0; }
    bool contains(const QString &text) const;

private:
    // The hash and length sit beside the text so that a probe reads one slot and touches the
    // text's characters only when both match.
    struct Slot
    {
        uint hash = 0;
        int length = -1; // -1: free
        QString text;
    };

    // The slots are shared between copies of a pool (a copied table copies every column's pool)
    // and copied only when a copy adds a text of its own.
    struct Table
    {
        std::vector<Slot> entries;
        int count = 0;
        // internWhileReading's counts, kept here so that a wide table's pool per column stays a
        // pointer: texts looked up, texts added, and whether the pool stopped taking texts.
        quint32 lookups = 0;
        quint32 added = 0;
        bool givenUp = false;
    };

    static int find(const Table &table, QStringView characters, uint hash);
    // The pooled text equal to the characters, or null when there is none.
    const QString *lookup(QStringView characters, uint hash) const;
    // The table for adding a text: created when missing, copied when shared.
    Table &writableTable();
    static void grow(Table &table);
    static void insertAt(Table &table, int slot, const QString &text, uint hash);

    std::shared_ptr<Table> m_table;
};

// Whether a column's texts are worth sharing no longer, judged from the texts looked up so far,
// those of them that were new, and how many texts the table holds; looked at when the lookups
// reach a power of two. A column of nearly all new values (ids, e-mail addresses) is given up at
// 16,384 lookups, or earlier when many columns have already filled the table. A column that
// repeats slowly (amounts, a few tens of thousands of codes) still adds most of its values early
// on, yet sharing them halves a large table's memory: it is given up only when it still adds
// more than half of its values after 262,144 lookups.
bool worthGivingUp(quint64 lookups, quint64 added, size_t tableSize);
