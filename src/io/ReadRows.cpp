// ReadRows: the cleaning of a read's values and their encoding into compact rows.
//
// First the tools of the look-up (the hash of a value's bytes, a thread's SlotCache), then the
// classes behind a read: Tables (what a thread keeps from part to part), HeldRow (a row the
// prefilter tests) and SlotWriter (the slots of the rows). ReadRows' own functions come last: the
// parts of a read, the values and rows as they come, then the end of the read and the taking of
// its rows.
#include "io/ReadRows.h"

#include "data/CompactSlot.h"
#include "data/KeyHash.h"
#include "data/TableTexts.h"
#include "data/Utf8Text.h"
#include "data/Parallel.h"
#include "data/ReserveGrowing.h"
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

    // For a part of the read whose store is its own (nothing interns there): whether the column's
    // values repeat often enough on this thread for the cache to pay. There a look-up saves only
    // the copy of a text the part lets go with its rows, and a miss costs the look-up besides the
    // copy: a column stops being looked up, for the parts after too, unless nearly every value is
    // found (a few names, countries), not only where most values are new (ids, e-mail addresses)
    // but also where many are (a city among thousands, a date among years of days).
    bool pays() const { return !m_seldomFound; }
    void countLookup(bool found)
    {
        ++m_lookups;
        m_found += found ? 1 : 0;
        if (m_lookups == 4096) {
            m_seldomFound = m_found * 8 < m_lookups * 7;
            m_lookups = 0;
            m_found = 0;
        }
    }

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
    quint32 m_lookups = 0;
    quint32 m_found = 0;
    bool m_seldomFound = false;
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

// What one thread of a read keeps from one of its parts to the next (or a read on one thread
// keeps): each column's cache of the ids it stored or found last.
class ReadRows::Tables
{
public:
    // The ids a column's values found last on this thread (one part at a time).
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
    // Every cache goes: the ids they hold are those of another store (a part's own, gone).
    void releaseSlotCaches()
    {
        for (SlotCache &cache : m_slotCaches) {
            if (cache.held())
                cache.release(m_slotCacheRoom);
        }
    }

private:
    std::vector<SlotCache> m_slotCaches; // by column
    size_t m_slotCacheRoom = SlotCache::mostEntries;
};

// A row held for the test: views of its values where their bytes stay put to the row's end,
// else copies (a value in a buffer the parser reuses for the next, or in a piece of text already
// replaced), and the texts the test reads, made when it asks, in storage kept from row to row.
class ReadRows::HeldRow final : public RowPrefilter::Texts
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
        // A number or a short ASCII text takes its slot straight from the bytes (ofChars tells
        // them apart as ofText tells the text they make).
        quint32 slot;
        if (n <= CompactSlot::charactersMaximum && CompactSlot::ofChars(p, n, slot))
            return slot;
        // Most values are ASCII: their text is their bytes widened, made only where it is
        // stored (a value the thread's cache finds is not widened at all).
        const bool ascii = isAsciiUtf8(p, n);
        QString made;
        if (!ascii) {
            made = textFromUtf8(p, n);
            if (CompactSlot::ofText(made, slot))
                return slot;
        }
        if (column >= firstRowLookedUpColumns || n > longestLookedUp)
            return CompactSlot::ofId(m_store.append(m_run, textOf(p, n, ascii, made)));
        if (m_appendsOnly)
            return ofNewText(column, p, n, ascii, made, tables);
        const TableTexts::Column handle = columnOf(column);
        if (!handle.interning()) {
            tables.releaseSlotCache(column);
            return CompactSlot::ofId(m_store.append(m_run, textOf(p, n, ascii, made)));
        }
        const quint32 hash = valueHash(p, size_t(n));
        SlotCache &cache = tables.slotCache(column);
        quint32 id;
        if (cache.find(hash, p, n, m_store, id))
            return CompactSlot::ofId(id);
        id = m_store.add(handle, textOf(p, n, ascii, made));
        cache.keep(hash, p, n, ascii, id, tables.slotCacheRoom());
        return CompactSlot::ofId(id);
    }

    // The store is the part's own and its texts go with its rows: each value is appended rather
    // than interned through its column's index (what nothing keeps needs no index), a value the
    // thread's cache found lately in this part taking that text's id.
    void appendOnly() { m_appendsOnly = true; }

    // A text made already (cleaned fully, or of UTF-16 characters).
    quint32 ofText(int column, QStringView text)
    {
        quint32 slot;
        if (CompactSlot::ofText(text, slot))
            return slot;
        if (m_appendsOnly || column >= firstRowLookedUpColumns || text.size() > longestLookedUp / 2)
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
    quint32 ofNewText(int column, const char *p, int n, bool ascii, const QString &made, Tables &tables)
    {
        SlotCache &cache = tables.slotCache(column);
        if (!cache.pays())
            return CompactSlot::ofId(m_store.append(m_run, textOf(p, n, ascii, made)));
        const quint32 hash = valueHash(p, size_t(n));
        quint32 id;
        const bool found = cache.find(hash, p, n, m_store, id);
        cache.countLookup(found);
        if (found)
            return CompactSlot::ofId(id);
        id = m_store.append(m_run, textOf(p, n, ascii, made));
        cache.keep(hash, p, n, ascii, id, tables.slotCacheRoom());
        return CompactSlot::ofId(id);
    }

    // The text of a value: an ASCII value's bytes widened (in storage kept from value to value),
    // else the text made of its UTF-8.
    QStringView textOf(const char *p, int n, bool ascii, const QString &made)
    {
        if (!ascii)
            return made;
        if (int(m_wide.size()) < n)
            m_wide.resize(size_t(n));
        widenAscii(p, n, m_wide.data());
        return QStringView(m_wide.data(), n);
    }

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
    bool m_appendsOnly = false;
};

ReadRows::ReadRows(bool trim, bool simplify, bool ignoreEmptyRows)
    : m_trim(trim), m_simplify(simplify), m_ignoreEmptyRows(ignoreEmptyRows), m_tables(std::make_shared<Tables>())
{
    makeCompact(std::make_shared<TableTexts>());
}

ReadRows::~ReadRows() = default;

std::unique_ptr<ReadRows> ReadRows::partOfSameRead(int thread)
{
    if (size_t(thread) >= m_threadTables.size())
        m_threadTables.resize(size_t(thread) + 1);
    std::shared_ptr<Tables> &tables = m_threadTables[size_t(thread)];
    if (!tables)
        tables = std::make_shared<Tables>();
    std::unique_ptr<ReadRows> part(new ReadRows(m_trim, m_simplify, m_ignoreEmptyRows));
    part->m_tables = tables;
    part->m_readColumns = m_readColumns;
    part->m_readAllBelowWidth = m_readAllBelowWidth;
    part->m_keepsFirstTexts = m_columnsOfFirstRow && !m_keptFirstRow;
    part->m_rowRoom = m_sink ? std::max(m_rowRoom, m_sink->rowRoom()) : m_rowRoom;
    part->m_sink = m_sink;
    part->m_isPart = true;
    // Rows that go to a sink go with their texts: a part's store is its own, and appended to only.
    if (!m_sink)
        part->makeCompact(m_store);
    else
        part->m_writer->appendOnly();
    if (m_held)
        part->m_held = std::make_unique<HeldRow>(m_held->test, *part);
    return part;
}

void ReadRows::endParts()
{
    m_threadTables.clear();
}

void ReadRows::startPart()
{
    // The thread's parts before this one had stores of their own.
    if (m_sink)
        m_tables->releaseSlotCaches();
}

void ReadRows::endPart()
{
    if (m_writer)
        m_writer->giveBackRun();
    if (m_sink) {
        RowList rows = RowList::ofRead(std::move(m_rows), m_store);
        m_sinkPart = m_sink->partRead(rows, m_columnCount);
        m_rows = rows.takeRead();
        // Rows the sink let go take their texts along, here on the part's thread.
        if (m_rows.isEmpty()) {
            m_writer.reset();
            m_store.reset();
        }
    }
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
    // The part holding the read's first row kept tells the columns the parts begun next read.
    if (!m_keptFirstRow && next.m_keptFirstRow) {
        m_keptFirstRow = true;
        if (m_columnsOfFirstRow && next.m_keepsFirstTexts)
            settleColumns(next.m_firstTexts);
    }
    // Rows left out count for the width too.
    m_columnCount = std::max(m_columnCount, next.m_columnCount);
    // Rows the sink keeps here are padded as any.
    m_shortestRow = std::min(m_shortestRow, next.m_shortestRow);
    if (m_sink) {
        const std::unique_ptr<RowSink::Part> part = std::move(next.m_sinkPart);
        RowList held = RowList::ofRead(std::move(m_rows), m_store);
        RowList rows = RowList::ofRead(std::move(next.m_rows), next.m_store);
        m_sink->takeRows(held, rows, part.get(), m_columnCount);
        m_rows = held.takeRead();
    } else if (m_rows.isEmpty() && m_rows.capacity() < next.m_rows.size()) {
        // Handles of the rows, moved in order.
        m_rows.swap(next.m_rows);
    } else {
        reserveGrowing(m_rows, m_rows.size() + next.m_rows.size());
        for (CompactRow &row : next.m_rows)
            m_rows.append(std::move(row));
    }
    next.m_rows = QVector<CompactRow>();
    next.m_valueCounts.clear();
    next.m_recordedRows = 0;
    next.m_emptyRowsIgnored = 0;
    next.m_rowsLeftOut = 0;
}

void ReadRows::readOnlyColumns(std::vector<char> flags, int allBelowWidth)
{
    m_readColumns = std::make_shared<const std::vector<char>>(std::move(flags));
    m_readAllBelowWidth = allBelowWidth;
    m_skipsColumns = m_rows.size() > 0;
}

QStringList ReadRows::lastRowTexts()
{
    RowList rows = RowList::ofRead(std::move(m_rows), m_store);
    QStringList texts = rows.view(rows.size() - 1).toList();
    m_rows = rows.takeRead();
    return texts;
}

void ReadRows::settleColumns(const QStringList &first)
{
    const ColumnsOfFirstRow columnsOf = std::exchange(m_columnsOfFirstRow, ColumnsOfFirstRow());
    std::vector<char> flags;
    int allBelowWidth = 0;
    if (!columnsOf(first, flags, allBelowWidth))
        return;
    m_readColumns = std::make_shared<const std::vector<char>>(std::move(flags));
    m_readAllBelowWidth = allBelowWidth;
}

void ReadRows::makeCompact(std::shared_ptr<TableTexts> store)
{
    m_writer.reset();
    m_store = std::move(store);
    m_writer = std::make_unique<SlotWriter>(*m_store);
}

void ReadRows::appendEmpty()
{
    m_cells.push_back(CompactSlot::Empty);
}

void ReadRows::appendUnread(bool hasText)
{
    if (hasText)
        m_rowHasText = true;
    appendEmpty();
}

void ReadRows::appendCell(const QString &text)
{
    if (text.isEmpty()) {
        appendEmpty();
        return;
    }
    m_rowHasText = true;
    m_cells.push_back(m_writer->ofText(rowSize(), text));
}

void ReadRows::appendBytes(const char *p, int n)
{
    m_cells.push_back(m_writer->ofBytes(rowSize(), p, n, *m_tables));
}

void ReadRows::appendChars(int column, const char16_t *p, int n)
{
    m_cells.push_back(n == 0 ? CompactSlot::Empty : m_writer->ofText(column, QStringView(p, n)));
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
    // A value of a column not read tells only whether the row has text, which a row that has
    // text already knows: it is not even trimmed.
    if (m_rowHasText && !readsColumn(rowSize())) {
        appendEmpty();
        return;
    }
    // Values kept as read (no trim, no flattening) need no look at their bytes here.
    if (m_trim || m_simplify) {
        QString cleaned;
        if (cleanedFully(p, n, cleaned)) {
            if (!readsColumn(rowSize())) {
                appendUnread(!cleaned.isEmpty());
                return;
            }
            appendCell(cleaned);
            return;
        }
    }
    if (n == 0) {
        appendEmpty();
        return;
    }
    // Characters make a text: the row has text.
    m_rowHasText = true;
    if (!readsColumn(rowSize())) {
        appendEmpty();
        return;
    }
    appendBytes(p, n);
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
                if (!readsColumn(rowSize())) {
                    appendUnread(!text.isEmpty());
                    return;
                }
                appendCell(text);
                return;
            }
        }
    }
    const int column = rowSize();
    if (!readsColumn(column)) {
        appendUnread(n > 0);
        return;
    }
    if (n > 0)
        m_rowHasText = true;
    appendChars(column, reinterpret_cast<const char16_t *>(q), n);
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
    appendCell(text);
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
        m_cells.clear();
        return;
    }
    if (size > m_columnCount)
        m_columnCount = size;
    if (size < m_shortestRow)
        m_shortestRow = size;
    // At its width, with the room asked for past the widest row so far.
    m_rows.append(CompactRow::of(m_cells.data(), size, std::max(size, m_columnCount) + m_rowRoom));
    m_cells.clear();
    m_rowHasText = false;
    if (!m_keptFirstRow) {
        m_keptFirstRow = true;
        // The read's first row tells the columns of the rows after it; a part's is kept for the
        // read, where it may be that row.
        if (m_columnsOfFirstRow)
            settleColumns(lastRowTexts());
        else if (m_keepsFirstTexts)
            m_firstTexts = lastRowTexts();
    }
    if (!m_skipsColumns && values < m_readAllBelowWidth)
        m_readColumns.reset();
    m_skipsColumns = m_readColumns != nullptr;
    if (m_held && !m_testing) {
        m_testing = values >= m_held->test->width();
        if (!m_testing)
            stopTesting();
    }
}

void ReadRows::finish()
{
    m_writer->giveBackRun();
    // Most files have no short row: then no row needs to be visited again.
    if (m_shortestRow >= m_columnCount)
        return;
    for (CompactRow &row : m_rows) {
        if (row.size() < m_columnCount) {
            if (row.capacity() < m_columnCount + m_rowRoom)
                row.reserve(m_columnCount + m_rowRoom);
            row.resize(m_columnCount);
        }
    }
}

void ReadRows::expectRows(qint64 count)
{
    if ((m_sink && !m_isPart) || count <= m_rows.size())
        return;
    // A QVector holds at most this many rows in its int-sized counts.
    constexpr qint64 mostRows = (qint64(1) << 28) - 64;
    m_rows.reserve(int(std::min(count, mostRows)));
}

void ReadRows::expectRowsOfPart(ReadRows &part, qint64 count)
{
    part.expectRows(count);
}

void ReadRows::handRestToSink()
{
    if (!m_sink || m_rows.size() < 2)
        return;
    m_writer->giveBackRun();
    QVector<CompactRow> rest;
    rest.reserve(m_rows.size() - 1);
    for (auto row = m_rows.begin() + 1; row != m_rows.end(); ++row)
        rest.append(std::move(*row));
    m_rows.erase(m_rows.begin() + 1, m_rows.end());
    RowList held = RowList::ofRead(std::move(m_rows), m_store);
    RowList rows = RowList::ofRead(std::move(rest), m_store);
    m_sink->takeRows(held, rows, nullptr, m_columnCount);
    m_rows = held.takeRead();
}

QVector<CompactRow> ReadRows::takeCompactRows()
{
    m_writer->giveBackRun();
    QVector<CompactRow> out;
    out.swap(m_rows);
    return out;
}
