// WriteAhead: an output's delimited file written while its input reads: each part of the read is
// encoded on its own thread and written in order by a file thread that lets only a few pieces wait.
// The rows written may be those a join makes of each row (JoinedRowsAhead) or those of a chain of
// kinds (RowChain).
#include "io/WriteAhead.h"

#include "data/Parallel.h"
#include "data/RowBuilder.h"
#include "data/RowPrefetch.h"
#include "data/TableRow.h"
#include "io/TextWriters.h"
#include "io/WriterBuffer.h"
#include "transform/JoinedRows.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <system_error>
#include <thread>

namespace {

// A join's rows: each top row read with the cells of each bottom row that has its key. The
// bottom's cells are encoded once and their bytes follow each top row that has their key: no row
// is made, and no core counts a text that every other one counts too.
class JoinedRowsAhead : public RowsAhead
{
public:
    explicit JoinedRowsAhead(std::unique_ptr<JoinedRows> join) : m_join(std::move(join)) {}

    // The partners of the keys met, by where the key's text is held (CellView::storageKey): a key
    // column drawn from a few values holds the same few texts again and again. A part's store only
    // grows while its rows are joined, so a key stands for one text throughout.
    class KeysMet : public Scratch
    {
    public:
        const int *partners(const JoinedRows &join, const CellView &key, int &count)
        {
            if (off)
                return join.partners(key, count);
            const void *address = key.storageKey();
            Slot &slot = table[size_t((quint64(quintptr(address)) >> 4) * 0x9E3779B97F4A7C15ull >> (64 - slotBits))];
            ++lookups;
            if (slot.key == address) {
                ++found;
                count = slot.count;
                return slot.partners;
            }
            // Keys that seldom come again (ids) are looked up by their text alone.
            if (lookups == 256 && found * 2 < lookups)
                off = true;
            slot.key = address;
            slot.partners = join.partners(key, slot.count);
            count = slot.count;
            return slot.partners;
        }

    private:
        struct Slot
        {
            const void *key = nullptr;
            const int *partners = nullptr;
            int count = 0;
        };
        static constexpr int slotBits = 10;
        std::vector<Slot> table = std::vector<Slot>(size_t(1) << slotBits);
        qint64 lookups = 0;
        qint64 found = 0;
        bool off = false;
    };

    bool start(const QStringList &, bool header, int width, QStringList &names, const QList<QStringList> &) override
    {
        if (m_join->topKey() >= width)
            return false;
        names = m_join->names(names, header);
        return true;
    }

    void writtenAs(const DelimitedUtf8Rows &rows) override
    {
        m_cells.clear();
        m_replaced.clear();
        m_lone.clear();
        for (int b = 0; b < m_join->bottomRows(); ++b) {
            int replaced = 0;
            qint64 lone = 0;
            m_cells.push_back(rows.cells(m_join->bottomCells(b), &replaced, &lone));
            m_replaced.push_back(replaced);
            m_lone.push_back(lone);
        }
    }

    bool makesTexts() const override { return false; }

    std::unique_ptr<Scratch> scratch() const override { return std::make_unique<KeysMet>(); }

    qint64 make(const RowPlaces &rows, qint64 at, Scratch &scratch, DelimitedUtf8Rows &out,
                int *replaced) const override
    {
        const RowView row = rows.view(at);
        const int key = m_join->topKey();
        int count = 0;
        const int *partners = static_cast<KeysMet &>(scratch).partners(*m_join, key < row.size() ? row.at(key) : CellView(),
                                                                         count);
        for (int i = 0; i < count; ++i) {
            const size_t b = size_t(partners[i]);
            out.append(row, replaced, m_cells[b]);
            out.noteLoneSurrogates(m_lone[b]);
            if (replaced)
                *replaced += m_replaced[b];
        }
        return count;
    }

private:
    std::unique_ptr<JoinedRows> m_join;
    // By bottom row: the bytes of its cells after a top row's, the characters replaced in them and
    // their lone surrogates.
    std::vector<QByteArray> m_cells;
    std::vector<int> m_replaced;
    std::vector<qint64> m_lone;
};

// Rows made by kinds one after the other, each of the one row the one before made.
class ChainedRowsAhead : public RowsAhead
{
public:
    explicit ChainedRowsAhead(std::unique_ptr<RowChain> chain) : m_chain(std::move(chain)) {}

    bool makesBeforeStart() const override { return false; }
    int rowsSeenFirst() const override { return RowChain::sampleRows; }

    bool start(const QStringList &, bool header, int width, QStringList &names, const QList<QStringList> &next) override
    {
        return m_chain->start(header, width, names, next);
    }

    std::unique_ptr<Scratch> scratch() const override { return m_chain->scratch(); }

    qint64 make(const RowPlaces &rows, qint64 at, Scratch &scratch, DelimitedUtf8Rows &out,
                int *replaced) const override
    {
        if (!m_chain->makeBefore(rows, at, scratch))
            return 0;
        return makeRest(rows, at, scratch, out, replaced);
    }

    bool needsPlace() const override { return m_chain->needsPlace(); }
    bool makeBefore(const RowPlaces &rows, qint64 at, Scratch &scratch) const override
    {
        return m_chain->makeBefore(rows, at, scratch);
    }
    qint64 makeRest(const RowPlaces &rows, qint64 at, Scratch &scratch, DelimitedUtf8Rows &out,
                    int *replaced) const override
    {
        if (!m_chain->makeRest(rows, at, scratch))
            return 0;
        out.append(rows.view(at), replaced);
        return 1;
    }

    void taken(Scratch &scratch, qint64 first, qint64 rows) override { m_chain->taken(scratch, first, rows); }

private:
    const std::unique_ptr<RowChain> m_chain;
};

} // namespace

std::unique_ptr<RowsAhead> RowsAhead::joined(std::unique_ptr<JoinedRows> join)
{
    return std::make_unique<JoinedRowsAhead>(std::move(join));
}

class WriteAhead::EncodedPart : public RowSink::Part
{
public:
    explicit EncodedPart(const WriteOptions &options) : bytes(options) {}

    DelimitedUtf8Rows bytes;
    int width = 0; // every row was made this wide
    qint64 rows = 0;
    qint64 made = 0; // the rows written of them
    // Where the bytes of the part's first row end, the characters replaced and the rows made in
    // them: that row may turn out to be the header.
    qint64 firstRowEnd = 0;
    int firstReplaced = 0;
    qint64 firstLone = 0;
    qint64 firstMade = 0;
    int replaced = 0;
    // What the rows' maker kept of them.
    std::unique_ptr<RowsAhead::Scratch> scratch;
    // Rows whose making needs their place: made as far as that on the part's thread, and kept to
    // be made the rest of the way and encoded when the part is taken.
    bool placed = false;
    RowList held = RowList::ofRead(QVector<CompactRow>(), nullptr);
};

// The file's writes, on a thread of their own and in the order they are handed over: the reading
// thread goes on reading and handing out parts while the file takes the bytes of those before
// (their copy into the file's pages, and the waits for the disk, which a slow disk makes long).
// A few pieces at most wait: a disk slower than the read then holds the read back, rather than
// the memory growing. Going, it writes no piece still waiting and ends the thread.
class WriteAhead::FileThread
{
public:
    // written: takes the memory of each piece once its bytes are in the file.
    FileThread(WriterBuffer &out, std::function<void(QByteArray &&)> written)
        : m_out(out), m_written(std::move(written))
    {
        m_thread = std::thread([this]() { run(); });
    }
    ~FileThread()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    FileThread(const FileThread &) = delete;
    FileThread &operator=(const FileThread &) = delete;

    void post(QByteArray memory, qint64 from, qint64 size)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_settled.wait(lock, [this]() { return m_pieces.size() < mostWaiting; });
        m_pieces.push_back(Piece{std::move(memory), from, size});
        lock.unlock();
        m_wake.notify_one();
    }

    // Once every piece handed over is in the file.
    void drain()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_settled.wait(lock, [this]() { return m_pieces.empty() && !m_writing; });
    }

    // The pieces that wait for the file at most.
    static constexpr size_t mostWaiting = 4;

private:
    struct Piece
    {
        QByteArray memory;
        qint64 from;
        qint64 size;
    };

    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this]() { return m_stopping || !m_pieces.empty(); });
            if (m_stopping)
                return;
            Piece piece = std::move(m_pieces.front());
            m_pieces.pop_front();
            m_writing = true;
            lock.unlock();
            m_out.writeBytes(piece.memory.constData() + piece.from, piece.size);
            try {
                m_written(std::move(piece.memory));
            } catch (const std::bad_alloc &) {
                // The memory is then freed rather than kept for another part.
            }
            piece.memory = QByteArray();
            lock.lock();
            m_writing = false;
            m_settled.notify_all();
        }
    }

    WriterBuffer &m_out;
    std::function<void(QByteArray &&)> m_written;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    // A piece taken, or written (room for another, or none left).
    std::condition_variable m_settled;
    std::deque<Piece> m_pieces;
    bool m_writing = false;
    bool m_stopping = false;
    std::thread m_thread;
};

WriteAhead::WriteAhead(const QString &path, const WriteOptions &options, HeaderRule isHeader)
    : m_path(path), m_options(options), m_isHeader(std::move(isHeader)), m_file(path)
{
    m_options.progress = WriteProgress();
    if (!DelimitedUtf8Rows::writes(m_options) || !m_file.open(QIODevice::WriteOnly))
        return;
    m_stream = std::make_unique<QTextStream>(&m_file);
    m_out = std::make_unique<WriterBuffer>(*m_stream, m_options.bom, m_options.codecName);
    m_open = m_out->directDevice() != nullptr;
    if (!m_open)
        return;
    try {
        m_fileThread = std::make_unique<FileThread>(*m_out, [this](QByteArray &&memory) { keepSpare(std::move(memory)); });
    } catch (const std::system_error &) {
        // No thread to be had: the reading thread writes the file.
    }
}

WriteAhead::~WriteAhead() = default;

void WriteAhead::writeBytes(QByteArray memory, qint64 from, qint64 size)
{
    if (m_fileThread) {
        m_fileThread->post(std::move(memory), from, size);
        return;
    }
    m_out->writeBytes(memory.constData() + from, size);
    keepSpare(std::move(memory));
}

void WriteAhead::keepSpare(QByteArray &&memory)
{
    // As many as the parts a read has in flight at once (two a thread and one more) and the
    // pieces the file lets wait: more would only be held to the end of the read. Rows written on
    // the reading thread (those read before the first rows were known) come in many small pieces,
    // which are let go for larger ones rather than kept below the parts' own to the end.
    const size_t mostSpare = size_t(2 * Parallel::threadCount() + 1) + FileThread::mostWaiting;
    QByteArray dropped; // freed outside the lock
    const std::lock_guard<std::mutex> lock(m_spareMutex);
    if (m_spare.size() < mostSpare) {
        m_spare.push_back(std::move(memory));
        return;
    }
    const auto smallest = std::min_element(m_spare.begin(), m_spare.end(), [](const QByteArray &a, const QByteArray &b) {
        return a.capacity() < b.capacity();
    });
    if (smallest->capacity() < memory.capacity()) {
        dropped = std::move(*smallest);
        *smallest = std::move(memory);
    }
}

void WriteAhead::setRowsMade(std::unique_ptr<RowsAhead> made)
{
    m_made = std::move(made);
    if (m_made)
        m_made->writtenAs(DelimitedUtf8Rows(m_options));
}

std::unique_ptr<RowSink::Part> WriteAhead::partRead(RowList &rows, int width) const
{
    const int written = m_width.load();
    // A part wider than the rows written ends the writing: nothing of it is of use. Nor is one
    // read before the first rows, where rows are made only once the maker has seen them.
    if (rows.isEmpty() || (written >= 0 && width > written) || (written < 0 && m_made && !m_made->makesBeforeStart()))
        return nullptr;
    auto part = std::make_unique<EncodedPart>(m_options);
    {
        const std::lock_guard<std::mutex> lock(m_spareMutex);
        if (!m_spare.empty()) {
            part->bytes.swapMemory(m_spare.back());
            m_spare.pop_back();
        }
    }
    part->width = written >= 0 ? written : width;
    part->rows = rows.size();
    // Room for the bytes of rows as long as those written so far, and some: grown a doubling at a
    // time, the bytes of a part were copied two or three times over, into fresh pages each time.
    if (const qint64 perRow = m_bytesPerRow.load(std::memory_order_relaxed))
        part->bytes.reserve(qint64(rows.size()) * perRow + qint64(rows.size()) * perRow / 8 + roomBeyondRows);
    part->scratch = m_made ? m_made->scratch() : nullptr;
    // Made as wide as the rows written, the bytes are final and the rows go with their store. Before
    // the width is known nothing makes them (makesBeforeStart): they stay, to be written again
    // should the width change.
    const bool final = written >= 0;
    const int count = rows.size();
    const RowPlaces places = rows.places();
    if (final && m_made && m_made->needsPlace()) {
        // Each row made as far as it can be here; those left out go, the others are kept in order.
        part->placed = true;
        int kept = 0;
        for (int r = 0; r < count; ++r) {
            places.prefetch(r, count);
            RowEditor row = places.edit(r);
            if (row.size() < part->width)
                row.resize(part->width);
            if (!m_made->makeBefore(places, r, *part->scratch))
                continue;
            if (kept != r)
                places.set(kept, places.take(r));
            ++kept;
        }
        rows.removeRows(kept, count);
        part->held = std::move(rows);
        rows = RowList::ofRead(QVector<CompactRow>(), nullptr);
        return part;
    }
    for (int r = 0; r < count; ++r) {
        // The rows a little ahead are asked for early: a part's rows were made some megabytes ago
        // and left the core's caches.
        if (final)
            places.prefetch(r, count);
        part->made += encode(places, r, part->width, part->scratch.get(), part->bytes, &part->replaced);
        if (r == 0) {
            part->firstRowEnd = part->bytes.size();
            part->firstReplaced = part->replaced;
            part->firstLone = part->bytes.loneSurrogates();
            part->firstMade = part->made;
        }
    }
    // The rows go here, on this thread, rather than on the one that writes.
    if (final)
        rows.takeRead();
    return part;
}

void WriteAhead::takeRows(RowList &held, RowList &rows, Part *given, int width)
{
    auto *part = static_cast<EncodedPart *>(given);
    qint64 skipped = 0;
    if (!hasStarted()) {
        // Parts appended so far were encoded before the width was known and still hold their rows.
        // The rows the maker would see first stay too, until there are enough of them.
        const int wanted = 2 + (m_made ? m_made->rowsSeenFirst() : 0);
        if (held.size() + rows.size() < wanted) {
            held.append(std::move(rows));
            return;
        }
        if (held.isEmpty()) {
            held.append(rows.at(0));
            skipped = 1;
        }
        // The rows the maker sees first, as texts.
        QList<QStringList> next = RowSink::textsOf(held, 1, held.size(), width);
        const int seen = m_made ? m_made->rowsSeenFirst() : 0;
        next.append(RowSink::textsOf(rows, int(skipped), int(skipped) + std::max(0, seen - next.size()), width));
        start(held, width, next);
        // Rows held besides the first go first, made here; the read keeps the first alone.
        if (held.size() > 1) {
            writeRows(held, 1);
            held.removeRows(1, held.size());
        }
    }
    if (width > m_width.load())
        throw Abandoned();
    const int rowWidth = m_width.load();
    if (part && part->width == rowWidth) {
        if (part->placed) {
            // The rows of the parts before are taken: these are made the rest of the way here.
            const int count = part->held.size();
            const RowPlaces places = part->held.places();
            for (int r = 0; r < count; ++r) {
                places.prefetch(r, count);
                part->made += m_made->makeRest(places, r, *part->scratch, part->bytes, &part->replaced);
            }
            part->held.takeRead();
        }
        const qint64 from = skipped > 0 ? part->firstRowEnd : 0;
        const qint64 size = part->bytes.size() - from;
        learnRowBytes(size, part->rows - skipped);
        m_replaced += part->replaced - (skipped > 0 ? part->firstReplaced : 0);
        m_lone += part->bytes.loneSurrogates() - (skipped > 0 ? part->firstLone : 0);
        m_rowsWritten += part->made - (skipped > 0 ? part->firstMade : 0);
        if (m_made)
            m_made->taken(*part->scratch, m_rowsTaken, part->rows - skipped);
        m_rowsTaken += part->rows - skipped;
        QByteArray memory;
        part->bytes.swapMemory(memory);
        writeBytes(std::move(memory), from, size);
    } else {
        // Rows of a part narrower than the first, or read on this thread.
        writeRows(rows, int(skipped));
    }
    rows.takeRead();
}

void WriteAhead::writeRows(RowList &rows, int from)
{
    const int rowWidth = m_width.load();
    // Rows read before the first were made (or on this thread) come many at once: their ranges
    // are made on the cores, each with a scratch of its own, and written in order.
    struct Range
    {
        std::unique_ptr<DelimitedUtf8Rows> bytes;
        std::unique_ptr<RowsAhead::Scratch> scratch;
        qint64 made = 0;
        qint64 rows = 0;
        int replaced = 0;
    };
    const qint64 count = rows.size() - from;
    if (count <= 0)
        return;
    // Rows whose making needs their place are made in order, in one range on this thread.
    const bool inOrder = m_made && m_made->needsPlace();
    std::vector<Range> ranges(size_t(inOrder ? 1 : Parallel::rangeCount(count, rowsPerRange)));
    const RowPlaces places = rows.places().places(from); // (taken here, not on the threads)
    auto make = [&](qint64 begin, qint64 end, int part) {
        Range &range = ranges[size_t(part)];
        range.bytes = std::make_unique<DelimitedUtf8Rows>(m_options);
        range.scratch = m_made ? m_made->scratch() : nullptr;
        range.rows = end - begin;
        for (qint64 r = begin; r < end; ++r) {
            places.prefetch(r, end);
            range.made += encode(places, r, rowWidth, range.scratch.get(), *range.bytes, &range.replaced);
        }
    };
    if (inOrder)
        make(0, count, 0);
    else
        Parallel::forRanges(count, rowsPerRange, make);
    for (Range &range : ranges) {
        const qint64 size = range.bytes->size();
        QByteArray memory;
        range.bytes->swapMemory(memory);
        writeBytes(std::move(memory), 0, size);
        learnRowBytes(size, range.rows);
        m_rowsWritten += range.made;
        m_replaced += range.replaced;
        m_lone += range.bytes->loneSurrogates();
        if (m_made)
            m_made->taken(*range.scratch, m_rowsTaken, range.rows);
        m_rowsTaken += range.rows;
    }
}

void WriteAhead::start(RowList &held, int width, const QList<QStringList> &next)
{
    // The names the table's header gives, and those of a table without one.
    const QStringList first = held.view(0).toList();
    const bool header = m_isHeader(first);
    QStringList names = RowSink::namesRead(first, header, width);
    if (m_made && !m_made->start(first, header, width, names, next))
        throw Abandoned();
    // Only now may the parts read on other threads make their rows.
    m_width.store(width);
    DelimitedUtf8Rows lines(m_options);
    if (m_options.writeHeader)
        lines.append(names, &m_replaced);
    if (!header) {
        // Rows made of it are the output's alone; the row itself stays the read's too: made of a
        // copy that shares its block until it is changed.
        RowList row = held;
        row.removeRows(1, row.size());
        const std::unique_ptr<RowsAhead::Scratch> scratch = m_made ? m_made->scratch() : nullptr;
        const qint64 made = encode(row.places(), 0, width, scratch.get(), lines, &m_replaced);
        if (m_made)
            m_rowsWritten += made;
    }
    const qint64 size = lines.size();
    m_lone += lines.loneSurrogates();
    QByteArray memory;
    lines.swapMemory(memory);
    writeBytes(std::move(memory), 0, size);
}

void WriteAhead::learnRowBytes(qint64 bytes, qint64 rows)
{
    m_bytesLearned += bytes;
    m_rowsLearned += rows;
    if (m_rowsLearned > 0)
        m_bytesPerRow.store(std::max<qint64>(1, (m_bytesLearned + m_rowsLearned - 1) / m_rowsLearned),
                            std::memory_order_relaxed);
}

qint64 WriteAhead::encode(const RowPlaces &rows, qint64 at, int width, RowsAhead::Scratch *scratch,
                          DelimitedUtf8Rows &out, int *replaced) const
{
    RowEditor row = rows.edit(at);
    if (row.size() < width)
        row.resize(width);
    if (m_made)
        return m_made->make(rows, at, *scratch, out, replaced);
    out.append(rows.view(at), replaced);
    return 1;
}

WriteResult WriteAhead::commit()
{
    WriteResult result;
    if (m_fileThread) {
        m_fileThread->drain();
        m_fileThread.reset();
    }
    m_out->noteLoneSurrogates(m_lone);
    m_out->finish();
    const bool written = m_stream->status() == QTextStream::Ok;
    const QString encoding = m_out->encodingWarning();
    m_out.reset();
    m_stream.reset();
    // A full disk or a lost folder shows only now, as for writeTable.
    if (!written || !m_file.commit()) {
        result.error = m_file.errorString();
        return result;
    }
    result.ok = true;
    const QString warning = DelimitedUtf8Rows(m_options).replacedWarning(m_replaced);
    if (!warning.isEmpty())
        result.warnings << warning;
    if (!encoding.isEmpty())
        result.warnings << encoding;
    return result;
}

std::unique_ptr<RowsAhead> RowsAhead::chained(std::unique_ptr<RowChain> chain)
{
    return std::make_unique<ChainedRowsAhead>(std::move(chain));
}

