#include "data/TableTexts.h"

#include "data/StringPool.h"

#include <algorithm>
#include <thread>

struct TableTexts::Writer
{
    explicit Writer(std::thread::id owner) : thread(owner)
    {
        run.room = 32; // 128 bytes first, doubling to 4 KiB
    }
    ~Writer()
    {
        for (OwnInterning &own : columns)
            releaseOwn(own);
    }
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    OwnInterning &column(int column)
    {
        if (Q_UNLIKELY(size_t(column) >= columns.size()))
            columns.resize(size_t(column) + 1);
        return columns[size_t(column)];
    }

    std::thread::id thread;
    Run run;
    // The thread's own interning of each column it wrote to.
    std::vector<OwnInterning> columns;
};

namespace {

// The last stores a thread wrote to, by serial, and its writer of each (the first the latest):
// trivial, so that a thread's cache needs no guard nor a destructor.
struct WriterCache
{
    static constexpr int size = 4;
    quint64 serial[size];
    void *writer[size];
};
// The library is linked into the programs themselves, so the thread's cache is reached at a fixed
// offset rather than through a call.
thread_local WriterCache t_writers __attribute__((tls_model("initial-exec"))) = {};

std::atomic<quint64> s_lastSerial{0};

} // namespace

TableTexts::TableTexts() : TextChunks(unitLimit), m_serial(++s_lastSerial) {}

TableTexts::TableTexts(quint32 limit) : TextChunks(limit), m_serial(++s_lastSerial) {}

TableTexts::TableTexts(std::shared_ptr<const TableTexts> parent, quint32 start, Key)
    : TextChunks(*parent, start), m_parent(std::move(parent)), m_start(end()), m_serial(++s_lastSerial)
{
}

TableTexts::~TableTexts() = default;

std::shared_ptr<TableTexts> TableTexts::child(std::shared_ptr<const TableTexts> parent)
{
    quint32 start;
    {
        // Under the parent's lock: a text or a run being placed is placed before the seal (and
        // in the chunks the child sees), and none is placed after it.
        const Locker locker(parent->m_lock);
        parent->m_sealed.store(true, std::memory_order_release);
        start = boundaryFrom(parent->end());
    }
    // The parent's table of chunks no longer changes: the child copies it without the lock.
    return std::make_shared<TableTexts>(std::move(parent), start, Key());
}

TextChunks::Interning &TableTexts::addColumnsLocked(int column)
{
    const size_t at = size_t(column);
    {
        const size_t count = std::max({at + 1, m_columns.size() * 2, size_t(8)});
        while (m_columns.size() < count)
            m_columns.push_back(std::make_unique<Interning>());
        auto list = std::make_unique<ColumnList>();
        list->reserve(count);
        for (const std::unique_ptr<Interning> &interning : m_columns)
            list->push_back(interning.get());
        m_columnList.store(list.get(), std::memory_order_release);
        m_columnLists.push_back(std::move(list));
    }
    return *m_columns[at];
}

TextChunks::Interning &TableTexts::columnState(int column)
{
    const ColumnList *list = m_columnList.load(std::memory_order_acquire);
    if (list && size_t(column) < list->size())
        return *(*list)[size_t(column)];
    const Locker locker(m_lock);
    return columnLocked(column);
}

TableTexts::Column TableTexts::column(int column)
{
    return Column(&columnState(column));
}

quint32 TableTexts::add(int column, QStringView characters)
{
    return add(Column(&columnState(column)), characters);
}

quint32 TableTexts::add(int column, QStringView characters, uint hash)
{
    return add(Column(&columnState(column)), characters, hash);
}

quint32 TableTexts::add(Column column, QStringView characters)
{
    // A column that stopped interning needs no hash.
    return add(column, characters, column.interning() ? StringPool::hash(characters) : 0);
}

quint32 TableTexts::add(Column column, QStringView characters, uint hash)
{
    // An add that sees the store unsealed here and finds its text comes before the seal; one
    // that stores a text checks again under the store's lock.
    if (m_sealed.load(std::memory_order_acquire))
        refuseSealed();
    Interning &interning = *column.m_state;
    // Once a column stops interning it never starts again: a hash of 0 given while it had
    // stopped never reaches its index.
    if (!interning.on.load(std::memory_order_relaxed))
        return store(characters);
    return lookupOrStore(interning, characters, hash);
}

TableTexts::Writer &TableTexts::writer()
{
    const WriterCache &cache = t_writers;
    if (Q_LIKELY(cache.serial[0] == m_serial))
        return *static_cast<Writer *>(cache.writer[0]);
    return findWriter();
}

TableTexts::Writer &TableTexts::findWriter()
{
    WriterCache &cache = t_writers;
    int at = 1;
    while (at < WriterCache::size && cache.serial[at] != m_serial)
        ++at;
    Writer *found;
    if (at < WriterCache::size) {
        found = static_cast<Writer *>(cache.writer[at]);
    } else {
        // Not among the thread's last stores: its writer of this store, or a new one.
        at = WriterCache::size - 1;
        const std::thread::id thread = std::this_thread::get_id();
        const Locker locker(m_lock);
        const auto own = std::find_if(m_writers.begin(), m_writers.end(),
                                      [thread](const std::unique_ptr<Writer> &w) { return w->thread == thread; });
        if (own != m_writers.end()) {
            found = own->get();
        } else {
            m_writers.push_back(std::make_unique<Writer>(thread));
            found = m_writers.back().get();
        }
    }
    for (int i = at; i > 0; --i) {
        cache.serial[i] = cache.serial[i - 1];
        cache.writer[i] = cache.writer[i - 1];
    }
    cache.serial[0] = m_serial;
    cache.writer[0] = found;
    return *found;
}

quint32 TableTexts::write(int column, QStringView characters)
{
    if (m_sealed.load(std::memory_order_acquire))
        refuseSealed();
    Writer &writer = this->writer();
    OwnInterning &own = writer.column(column);
    if (!own.on)
        return appendToRun(writer.run, characters);
    return lookupOrAppend(own, characters, StringPool::hash(characters), writer.run);
}

void TableTexts::giveBack(Run &run)
{
    const Locker locker(m_lock);
    giveBackLocked(run);
}

void TableTexts::releaseIndexes()
{
    // Without the store's lock: a shard's lock is never taken while holding it.
    if (const ColumnList *list = m_columnList.load(std::memory_order_acquire)) {
        for (Interning *interning : *list)
            release(*interning);
    }
    // Called once the table is written whole (a table read or made compact, a run that ended): no
    // write runs beside it, so the writers' own indexes go at once too, rather than stay with the
    // store. Texts written later (a kind changing the table in place) are new to them: each
    // writer interns them again, judged on their own counts, so that a column whose read values
    // were all different still stores the few values a kind writes into it once.
    const Locker locker(m_lock);
    for (const std::unique_ptr<Writer> &writer : m_writers) {
        for (OwnInterning &own : writer->columns)
            restartOwn(own);
    }
}

quint64 TableTexts::room() const
{
    const Locker locker(m_lock);
    return limit() - std::min(end(), limit());
}

bool TableTexts::owns(quint32 id) const
{
    if (id < m_start)
        return false;
    const Locker locker(m_lock);
    return id < end();
}

const TableTexts *TableTexts::ownerOf(quint32 id) const
{
    for (const TableTexts *layer = this; layer; layer = layer->m_parent.get()) {
        if (layer->owns(id))
            return layer;
        if (id >= layer->m_start)
            return nullptr; // past this layer's end, so past the lineage's
    }
    return nullptr;
}

TableTexts::Memory TableTexts::memory() const
{
    Memory memory;
    const ColumnList *list;
    {
        const Locker locker(m_lock);
        memory = chunkMemory();
        memory.overhead += sizeof(TableTexts) + m_columns.size() * sizeof(Interning);
        // The writers' runs: their texts, and the rest of each run as unused.
        for (const std::unique_ptr<Writer> &writer : m_writers) {
            const size_t rest = size_t(writer->run.end - writer->run.next) * 4;
            memory.texts += writer->run.texts;
            memory.used -= rest;
            memory.unused += rest;
            memory.overhead += sizeof(Writer) + writer->columns.capacity() * sizeof(OwnInterning);
            for (const OwnInterning &own : writer->columns)
                memory.index += indexBytes(own);
        }
        for (const std::unique_ptr<ColumnList> &columnList : m_columnLists)
            memory.overhead += sizeof(ColumnList) + columnList->capacity() * sizeof(Interning *);
        list = m_columnList.load(std::memory_order_relaxed);
    }
    // The indexes under their shards' locks, the store's let go (see lookupOrStore).
    if (list) {
        for (Interning *interning : *list) {
            memory.index += indexBytes(*interning);
            memory.overhead += shardBytes(*interning);
        }
    }
    return memory;
}
