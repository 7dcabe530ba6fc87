// DelimitedReader: delimited text, quoted or not, parsed into ReadRows.
//
// First the guess of a delimiter, then the parsers over UTF-8 or UTF-16 text (QuotedParser,
// UnquotedParser) and the estimate of a read's size; then the read on several threads: the text
// cut into blocks at row ends (RowEndScan), the threads and buffers that parse the blocks in turn
// (BlockThreads, TextBuffers), and run(). The public entry points come last.
#include "io/DelimitedReader.h"

#include "data/Parallel.h"
#include "io/LargeReadMemory.h"
#include "io/ReadRows.h"
#include "data/Utf8Text.h"
#include "io/TextSource.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <condition_variable>
#include <exception>
#include <functional>
#include <future>
#include <limits>
#include <mutex>
#include <memory>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>

namespace DelimitedReader {

const std::array<QChar, candidateCount> &candidates()
{
    static const std::array<QChar, candidateCount> list = {QLatin1Char(','), QLatin1Char(';'), QLatin1Char('|'),
                                                           QLatin1Char('^'), QLatin1Char('\t'), QChar(0x1F)};
    return list;
}

Guess guessDelimiter(const QString &sample)
{
    Guess guess;
    guess.sampleLength = sample.size();
    const auto &list = candidates();
    for (const QChar c : sample) {
        for (int i = 0; i < candidateCount; ++i) {
            if (c == list[size_t(i)]) {
                ++guess.counts[size_t(i)];
                break;
            }
        }
    }
    int best = 0;
    for (int i = 1; i < candidateCount; ++i) {
        if (guess.counts[size_t(i)] > guess.counts[size_t(best)])
            best = i;
    }
    guess.candidate = best;
    guess.delimiter = list[size_t(best)];
    return guess;
}

namespace {

// The value being read: a view into the current chunk while its characters are contiguous
// there, else a copy in a reused buffer (doubled quotes, text after a closing quote, chunk ends).
template <typename Ch>
class ValueBuffer
{
public:
    void append(const Ch *p, int k)
    {
        if (m_copied) {
            m_copy.insert(m_copy.end(), p, p + k);
        } else if (m_length == 0) {
            m_begin = p;
            m_length = k;
        } else if (m_begin + m_length == p) {
            m_length += k;
        } else {
            m_copy.assign(m_begin, m_begin + m_length);
            m_copy.insert(m_copy.end(), p, p + k);
            m_copied = true;
        }
    }
    // The chunk is about to be replaced; about rest more characters follow it. A long value is
    // given room for them at once rather than copied each time its buffer fills; a value that
    // only happens to be long where a chunk ends gets no more than a few times its length.
    void detach(qint64 rest = 0)
    {
        if (!m_copied && m_length > 0) {
            if (m_length >= longValue) {
                const qint64 length = m_length;
                m_copy.reserve(size_t(std::min({length + std::max<qint64>(rest, 0), length * 16, longRoom})));
            }
            m_copy.assign(m_begin, m_begin + m_length);
            m_copied = true;
        }
    }
    bool isEmpty() const { return m_copied ? m_copy.empty() : m_length == 0; }
    // Whether the value is a copy, which the next value overwrites, rather than a view.
    bool isCopy() const { return m_copied; }
    void clear()
    {
        m_length = 0;
        m_copied = false;
        m_copy.clear();
    }
    const Ch *data() const { return m_copied ? m_copy.data() : m_begin; }
    int size() const { return m_copied ? int(m_copy.size()) : m_length; }

private:
    static constexpr int longValue = 256 * 1024;
    static constexpr qint64 longRoom = qint64(64) << 20;
    const Ch *m_begin = nullptr;
    int m_length = 0;
    bool m_copied = false;
    std::vector<Ch> m_copy;
};

template <typename Ch>
struct Chunk;
template <>
struct Chunk<char>
{
    QByteArray data;
    const char *begin() const { return data.constData(); }
    const char *end() const { return data.constData() + data.size(); }
};
template <>
struct Chunk<char16_t>
{
    QString data;
    const char16_t *begin() const { return reinterpret_cast<const char16_t *>(data.constData()); }
    const char16_t *end() const { return begin() + data.size(); }
};

// The states of the quote-aware parser: 0 start of a row, 1 in a plain value, 2 just after an
// opening quote, 3 in a quoted value, 4 just after a quote in a quoted value (closing, or the
// first of a doubled one), 5 just after a delimiter, 6 just after a line end. By the class of the
// next character: delimiter, quote, line end, any other.
constexpr int quotedTransitions[7][4] = {
    {5, 2, 6, 1}, {5, 1, 6, 1}, {3, 4, 3, 3}, {3, 4, 3, 3}, {5, 3, 6, 3}, {5, 2, 6, 1}, {5, 2, 6, 1},
};

// The class of the character at p in the given state, or -1 for a CR that only leads the LF
// ending the line.
template <typename Ch>
int quotedClass(const Ch *p, const Ch *end, Ch delimiter, int state)
{
    const Ch c = *p;
    if (c == delimiter)
        return 0;
    if (c == Ch('"'))
        return 1;
    if (c == Ch('\n'))
        return 2;
    if (c == Ch('\r'))
        return state != 2 && state != 3 && p + 1 < end && p[1] == Ch('\n') ? -1 : 2;
    return 3;
}

// Just past the run of quotes that starts at p. Within a quoted value each doubled quote of the
// run writes one and an odd one out closes the value; the run is taken whole, not a quote at a
// time.
template <typename Ch>
const Ch *quoteRunEnd(const Ch *p, const Ch *end)
{
    const Ch *q = p + 1;
    while (q < end && *q == Ch('"'))
        ++q;
    return q;
}

// The first delimiter, CR or LF at or after p, or end.
template <typename Ch>
Q_ALWAYS_INLINE const Ch *valueEnd(const Ch *p, const Ch *end, Ch delimiter)
{
    while (p < end && *p != delimiter && *p != Ch('\n') && *p != Ch('\r'))
        ++p;
    return p;
}

// UTF-8 is looked through sixteen bytes at a time: a long value takes a compare per block, not
// three per byte.
template <>
Q_ALWAYS_INLINE const char *valueEnd(const char *p, const char *end, char delimiter)
{
#ifdef __SSE2__
    const __m128i separator = _mm_set1_epi8(delimiter);
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const int found = _mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(v, separator), _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr))));
        if (found != 0)
            return p + __builtin_ctz(unsigned(found));
    }
#endif
    while (p < end && *p != delimiter && *p != '\n' && *p != '\r')
        ++p;
    return p;
}

template <typename Ch>
class QuotedParser
{
public:
    QuotedParser(const Options &options, ReadRows &rows)
        : m_delimiter(Ch(options.delimiter.unicode())), m_ignoreRepeated(options.ignoreRepeated),
          m_ignoredRows(options.ignoredRows), m_rows(rows)
    {
    }

    void feed(const Ch *p, const Ch *end, qint64 rest = 0)
    {
        feedInPlace(p, end);
        m_value.detach(rest);
    }

    // Every piece of text fed stays where it is until the parse ends: values are handed on as
    // views of it.
    void setTextStaysPut() { m_textStaysPut = true; }

    // Where in the whole text the first piece fed starts (a block of it, parsed apart).
    void setTextOffset(qint64 offset) { m_fedBefore = offset; }
    // Once finished: where in the whole text the opening quote of a quoted value the text ends
    // inside stands, or -1 where it ends outside quotes.
    qint64 openQuoteAt() const { return m_state == 2 || m_state == 3 ? m_quoteOpenedAt : -1; }

    // The same, for text that stays where it is until the parse ends: a value running on into
    // the next piece goes on viewing it rather than being copied.
    void feedInPlace(const Ch *p, const Ch *end)
    {
        const Ch delimiter = m_delimiter;
        const Ch quote = Ch('"');
        // For the step below, which alone opens a quoted value.
        m_pieceBegin = p;
        m_pieceOffset = m_fedBefore;
        m_fedBefore += end - p;
        while (p < end) {
            const Ch c = *p;
            // Runs of characters that only extend the value are taken whole.
            if (m_state == 2 || m_state == 3) {
                if (c != quote) {
                    const Ch *q = p + 1;
                    while (q < end && *q != quote)
                        ++q;
                    m_value.append(p, int(q - p));
                    m_state = 3;
                    p = q;
                    continue;
                }
                const Ch *q = quoteRunEnd(p, end);
                if (q - p >= 2) {
                    // The run's first half: as many quotes as it has pairs.
                    m_value.append(p, int(q - p) / 2);
                    m_state = (q - p) % 2 != 0 ? 4 : 3;
                    p = q;
                    continue;
                }
            } else if (m_state != 4) {
                if (c != delimiter && c != Ch('\n') && c != Ch('\r') && (m_state == 1 || c != quote)) {
                    const Ch *q = valueEnd(p + 1, end, delimiter);
                    m_value.append(p, int(q - p));
                    m_state = 1;
                    p = q;
                    continue;
                }
            }
            step(p, end);
            ++p;
        }
    }

    void finish()
    {
        if (!m_value.isEmpty() || m_rowValues > 0) {
            emitValue();
            if (recording())
                m_rows.endRow();
        }
    }

private:
    bool recording() const { return m_rowNumber >= m_ignoredRows; }

    void emitValue()
    {
        if (recording())
            m_rows.addValue(m_value.data(), m_value.size(), m_textStaysPut && !m_value.isCopy());
        ++m_rowValues;
        m_value.clear();
    }

    // One character by the transition table.
    void step(const Ch *p, const Ch *end)
    {
        const int cls = quotedClass(p, end, m_delimiter, m_state);
        if (cls < 0)
            return; // the LF that follows ends the line
        const int next = quotedTransitions[m_state][cls];
        m_state = next;
        switch (next) {
        case 1:
        case 3:
            m_value.append(p, 1);
            break;
        case 2:
            m_value.clear();
            m_quoteOpenedAt = m_pieceOffset + (p - m_pieceBegin);
            break;
        case 5:
            if (m_value.isEmpty() && m_ignoreRepeated) {
                m_value.clear();
                break;
            }
            emitValue();
            break;
        case 6:
            emitValue();
            if (recording())
                m_rows.endRow();
            ++m_rowNumber;
            m_rowValues = 0;
            break;
        default:
            break;
        }
    }

    const Ch m_delimiter;
    const bool m_ignoreRepeated;
    const qint64 m_ignoredRows;
    ReadRows &m_rows;
    bool m_textStaysPut = false;
    int m_state = 0;
    qint64 m_rowNumber = 0;
    int m_rowValues = 0;
    ValueBuffer<Ch> m_value;
    // Characters fed before; the piece being fed and where it starts in the whole text.
    qint64 m_fedBefore = 0;
    const Ch *m_pieceBegin = nullptr;
    qint64 m_pieceOffset = 0;
    qint64 m_quoteOpenedAt = -1;
};

template <typename Ch>
class UnquotedParser
{
public:
    UnquotedParser(const Options &options, ReadRows &rows)
        : m_delimiter(Ch(options.delimiter.unicode())), m_ignoreRepeated(options.ignoreRepeated),
          m_ignoredRows(options.ignoredRows), m_rows(rows)
    {
    }

    void feed(const Ch *p, const Ch *end, qint64 rest = 0)
    {
        feedInPlace(p, end);
        m_value.detach(rest);
    }

    // Every piece of text fed stays where it is until the parse ends: values are handed on as
    // views of it.
    void setTextStaysPut() { m_textStaysPut = true; }

    // Quotes are text here: no value is ever left open.
    void setTextOffset(qint64) {}
    qint64 openQuoteAt() const { return -1; }

    // As QuotedParser::feedInPlace.
    void feedInPlace(const Ch *p, const Ch *end)
    {
        const Ch delimiter = m_delimiter;
        while (p < end) {
            const Ch *q = valueEnd(p, end, delimiter);
            if (q > p) {
                m_value.append(p, int(q - p));
                m_afterDelimiter = false;
                m_afterCR = false;
                m_partOpen = true;
                p = q;
                continue;
            }
            const Ch c = *p;
            // Line ends first: lines are split before their values.
            if (c == Ch('\n')) {
                endPart();
                m_afterCR = false;
            } else if (c == Ch('\r')) {
                // CR before LF belongs to the line end; any other CR ends a row.
                if (!(p + 1 < end && p[1] == Ch('\n'))) {
                    endPart();
                    m_afterCR = true;
                }
            } else {
                // A run of delimiters counts as one when asked: no value between them.
                if (!(m_ignoreRepeated && m_afterDelimiter))
                    emitValue();
                m_afterDelimiter = true;
                m_afterCR = false;
                m_partOpen = true;
            }
            ++p;
        }
    }

    void finish()
    {
        if (m_partOpen || m_afterCR)
            endPart();
    }

private:
    bool recording() const { return m_rowNumber >= m_ignoredRows; }

    void emitValue()
    {
        if (recording())
            m_rows.addValue(m_value.data(), m_value.size(), m_textStaysPut && !m_value.isCopy());
        m_value.clear();
    }

    void endPart()
    {
        emitValue();
        if (recording())
            m_rows.endRow();
        ++m_rowNumber;
        m_afterDelimiter = false;
        m_partOpen = false;
    }

    const Ch m_delimiter;
    const bool m_ignoreRepeated;
    const qint64 m_ignoredRows;
    ReadRows &m_rows;
    bool m_textStaysPut = false;
    qint64 m_rowNumber = 0;
    bool m_afterDelimiter = false;
    bool m_afterCR = false;
    bool m_partOpen = false;
    ValueBuffer<Ch> m_value;
};

// Rows and values that the start of a text promises for the whole (see Options::sizeAccepted):
// the line ends and delimiters of the sample, outside quoted values when quotes count, scaled to
// the whole length.
template <typename Ch>
void estimateSize(const Ch *p, qint64 length, qint64 totalLength, Ch delimiter, bool quotes, qint64 &rows,
                  qint64 &values)
{
    qint64 lineEnds = 0;
    qint64 delimiters = 0;
    bool quoted = false;
    for (qint64 i = 0; i < length; ++i) {
        const Ch c = p[i];
        if (quotes && c == Ch('"'))
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == Ch('\n'))
            ++lineEnds;
        else if (c == delimiter)
            ++delimiters;
    }
    // A sample that stops within a row holds that row's start too.
    if (length > 0 && p[length - 1] != Ch('\n'))
        ++lineEnds;
    const double scale = length > 0 ? double(std::max(totalLength, length)) / double(length) : 1.0;
    rows = std::max<qint64>(1, qint64(double(lineEnds) * scale));
    values = std::max<qint64>(1, qint64(double(lineEnds + delimiters) * scale));
}

template <typename Ch>
bool sizeAccepted(const Options &options, bool quotes, const Ch *p, qint64 length, qint64 totalLength)
{
    if (!options.sizeAccepted)
        return true;
    qint64 rows = 0;
    qint64 values = 0;
    estimateSize(p, length, totalLength, Ch(options.delimiter.unicode()), quotes, rows, values);
    return options.sizeAccepted(rows, values);
}

int blockBytes = 1 << 20;

// Just past the line feed that ends the last whole row of the block, for a parse that starts at a
// row start; null when no row ends in it. Where quotes count and the block has one, rows end
// where the quote-aware parser ends them: its transitions are followed without keeping any
// value. Elsewhere every line feed ends a row.
qint64 cutBytesScanned = 0;

// Follows the quote-aware parser's transitions over the text from state; just past the last
// line feed that ends a row in it, or null.
const char *followRowEnds(const char *p, const char *end, char delimiter, int &stateOut)
{
    // A local state: written through the reference, every byte would be stored and loaded again
    // (the text's bytes may alias it).
    int state = stateOut;
    const char *last = nullptr;
    for (; p < end; ++p) {
        if (state == 2 || state == 3) {
            // Inside quotes only a quote changes anything: straight to the next one.
            if (*p != '"') {
                const char *quote = static_cast<const char *>(std::memchr(p, '"', size_t(end - p)));
                state = 3;
                if (!quote)
                    break;
                p = quote;
            }
            const char *after = quoteRunEnd(p, end);
            state = (after - p) % 2 != 0 ? 4 : 3;
            p = after - 1;
            continue;
        }
        const int cls = quotedClass(p, end, delimiter, state);
        if (cls < 0)
            continue;
        state = quotedTransitions[state][cls];
        if (state == 6 && *p == '\n')
            last = p + 1;
    }
    stateOut = state;
    return last;
}

// Whether more than one row ends in the text, for a parse that starts at a row start.
bool severalRowEnds(const char *p, const char *end, char delimiter, bool quotes)
{
    if (!quotes || !std::memchr(p, '"', size_t(end - p))) {
        const char *firstEnd = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        return firstEnd && std::memchr(firstEnd + 1, '\n', size_t(end - firstEnd - 1));
    }
    int state = 0;
    const char *last = followRowEnds(p, end, delimiter, state);
    state = 0;
    return last && followRowEnds(p, last - 1, delimiter, state);
}

const char *lastRowEnd(const char *p, const char *end, char delimiter, bool quotes)
{
    cutBytesScanned += end - p;
    if (quotes && std::memchr(p, '"', size_t(end - p))) {
        int state = 0;
        return followRowEnds(p, end, delimiter, state);
    }
    const void *found = memrchr(p, '\n', size_t(end - p));
    return found ? static_cast<const char *>(found) + 1 : nullptr;
}

// The same for a row that runs on over several blocks, as more of it arrives: each call follows
// only the text the last one did not, so that a row of many blocks is scanned once rather than
// once per block. begin stays the row's start; reset the scan when a block is cut off it.
struct RowEndScan
{
    qint64 scanned = 0; // bytes from begin already followed
    qint64 last = 0;    // just past the last row end found, from begin; 0 for none
    int state = 0;
    bool quoted = false; // a quote was met: rows end where the quote-aware parser ends them

    const char *next(const char *begin, const char *end, char delimiter, bool quotes)
    {
        const char *from = begin + scanned;
        if (quotes && !quoted && std::memchr(from, '"', size_t(end - from))) {
            // Until the first quote every line feed ended a row; from here the transitions count,
            // followed from the row's start.
            *this = RowEndScan();
            quoted = true;
            from = begin;
        }
        if (!quoted) {
            const void *found = memrchr(from, '\n', size_t(end - from));
            if (found)
                last = static_cast<const char *>(found) + 1 - begin;
            cutBytesScanned += end - from;
            scanned = end - begin;
        } else {
            // A CR at the end is classed by what follows it: it waits for the next call.
            const char *stop = end > from && end[-1] == '\r' ? end - 1 : end;
            if (const char *found = followRowEnds(from, stop, delimiter, state))
                last = found - begin;
            cutBytesScanned += stop - from;
            scanned = stop - begin;
        }
        return last > 0 ? begin + last : nullptr;
    }
};

// Threads that live for the whole read, each taking the blocks of its number in turn: a
// thread's own table of frequent values and its heap stay warm in its core's caches, and no
// thread is started per block. Each thread waits on a queue of its own, so that a block handed
// to one wakes only that one. The destructor lets each thread finish the block it is on and
// joins it; blocks still waiting are dropped.
class BlockThreads
{
public:
    explicit BlockThreads(int count)
    {
        for (int number = 0; number < count; ++number)
            m_queues.push_back(std::make_unique<Queue>());
        try {
            for (int number = 0; number < count; ++number)
                m_threads.emplace_back([this, number] { run(*m_queues[size_t(number)]); });
        } catch (const std::system_error &) {
            // Fewer threads to be had: the blocks of the missing numbers run on the caller.
        }
    }
    ~BlockThreads()
    {
        for (size_t number = 0; number < m_threads.size(); ++number) {
            Queue &queue = *m_queues[number];
            {
                std::lock_guard<std::mutex> lock(queue.mutex);
                queue.stopping = true;
            }
            queue.wake.notify_one();
        }
        for (std::thread &thread : m_threads)
            thread.join();
    }
    BlockThreads(const BlockThreads &) = delete;
    BlockThreads &operator=(const BlockThreads &) = delete;

    // Runs work on thread number `number`, after what it was given before.
    void post(int number, std::function<void()> work)
    {
        if (size_t(number) >= m_threads.size()) {
            work();
            return;
        }
        Queue &queue = *m_queues[size_t(number)];
        {
            std::lock_guard<std::mutex> lock(queue.mutex);
            queue.work.push_back(std::move(work));
        }
        queue.wake.notify_one();
    }

private:
    struct Queue
    {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::function<void()>> work;
        bool stopping = false;
    };

    static void run(Queue &queue)
    {
        for (;;) {
            std::function<void()> work;
            {
                std::unique_lock<std::mutex> lock(queue.mutex);
                queue.wake.wait(lock, [&]() { return queue.stopping || !queue.work.empty(); });
                if (queue.stopping)
                    return;
                work = std::move(queue.work.front());
                queue.work.pop_front();
            }
            work();
        }
    }

    std::vector<std::unique_ptr<Queue>> m_queues;
    std::vector<std::thread> m_threads;
};

// The text in flight of a read in blocks: buffers of about a block each, which the blocks view
// and which are read into again once every block viewing them is merged. They are cut from one
// piece of memory advised for huge pages; a buffer that must hold more (a row longer than a
// block) gets memory of its own. Used on the reading thread only.
class TextBuffers
{
public:
    struct Buffer
    {
        char *data = nullptr;
        int capacity = 0;
        int size = 0;
        int users = 0;
        std::unique_ptr<char[]> own;
    };

    // hugePages: the buffers take huge pages (see AdvisedMemory), for a large read only.
    TextBuffers(int count, int capacity, bool hugePages)
        : m_capacity(capacity), m_memory(size_t(count) * size_t(capacity), hugePages)
    {
        for (int i = 0; i < count; ++i) {
            auto buffer = std::make_unique<Buffer>();
            if (m_memory.data()) {
                buffer->data = m_memory.data() + size_t(i) * size_t(capacity);
                buffer->capacity = capacity;
            }
            m_free.push_back(buffer.get());
            m_all.push_back(std::move(buffer));
        }
    }

    // An empty buffer of at least this capacity, with one user.
    Buffer *take(int capacity)
    {
        Buffer *buffer = nullptr;
        if (m_free.empty()) {
            m_all.push_back(std::make_unique<Buffer>());
            buffer = m_all.back().get();
        } else {
            buffer = m_free.back();
            m_free.pop_back();
        }
        buffer->size = 0;
        buffer->users = 1;
        reserve(buffer, std::max(capacity, m_capacity));
        return buffer;
    }

    // lastUse: the text is all read, and a buffer no block views any more is not read into
    // again: its memory goes back at once rather than when the read ends, while the blocks still
    // in flight are merged into the table.
    void release(Buffer *buffer, bool lastUse = false)
    {
        if (--buffer->users != 0)
            return;
        m_free.push_back(buffer);
        if (!lastUse)
            return;
        if (buffer->own) {
            buffer->own.reset();
            buffer->data = nullptr;
            buffer->capacity = 0;
        } else if (buffer->data) {
            m_memory.giveBack(buffer->data, size_t(buffer->capacity));
        }
        buffer->size = 0;
    }

    // Once the text is all read, the bytes [offset, offset + length) of a buffer that a block has
    // parsed are not read again: their whole pages go back at once, on the block's thread, rather
    // than when the block is merged. Safe beside the other blocks of the buffer, whose bytes share
    // no whole page with these.
    void giveBackParsed(const Buffer *buffer, int offset, int length)
    {
        if (!buffer->own && buffer->data)
            m_memory.giveBack(buffer->data + offset, size_t(length));
    }

    // The next bytes of the buffer, about to be read into, made ready at once.
    void prepare(Buffer *buffer, int bytes)
    {
        if (!buffer->own && buffer->data)
            m_memory.prepare(buffer->data + buffer->size, size_t(bytes));
    }

    // Room for at least capacity bytes, keeping those held.
    static void reserve(Buffer *buffer, int capacity)
    {
        if (buffer->capacity >= capacity)
            return;
        // Half as much again at least: a row of many blocks grows its buffer block by block.
        capacity = int(std::min<qint64>(std::numeric_limits<int>::max(),
                                        std::max<qint64>(capacity, qint64(buffer->capacity) * 3 / 2)));
        std::unique_ptr<char[]> bigger(new char[size_t(capacity)]);
        if (buffer->size > 0)
            std::memcpy(bigger.get(), buffer->data, size_t(buffer->size));
        buffer->own = std::move(bigger);
        buffer->data = buffer->own.get();
        buffer->capacity = capacity;
    }

private:
    int m_capacity;
    AdvisedMemory m_memory;
    std::vector<std::unique_ptr<Buffer>> m_all;
    std::vector<Buffer *> m_free;
};

// Whole rows parsed on one of the block threads into rows of their own.
template <template <typename> class Parser>
struct Block
{
    Block(TextBuffers::Buffer *buffer, int from, int size, qint64 at, ReadRows &whole, int thread,
          qint64 expectedRows)
        : bytes(buffer), offset(from), length(size), textOffset(at), rows(whole.partOfSameRead(thread)),
          finished(done.get_future())
    {
        // The part's room is made here, on the reading thread: slots of the table's list, or a
        // list of its own, which this thread also lets go once the part is merged, so that the
        // same memory then serves the parts that follow.
        whole.expectRowsOfPart(*rows, expectedRows);
    }

    // textAllRead: set once the reading thread has read the last of the text. checkUtf8: the
    // block's bytes are checked first, and one that is not UTF-8 is not parsed (a block is whole
    // rows, so no character is cut at its borders). countUtf8: the bytes that are not UTF-8 are
    // counted, and the block is parsed all the same.
    void parse(const Options &options, TextBuffers &buffers, const std::atomic<bool> &textAllRead, bool checkUtf8,
               bool countUtf8)
    {
        try {
            if (checkUtf8 && !isValidUtf8(bytes->data + offset, length)) {
                notUtf8 = true;
                done.set_value();
                return;
            }
            if (countUtf8)
                faults = utf8Faults(bytes->data + offset, length);
            rows->startPart();
            Parser<char> parser(options, *rows);
            parser.setTextStaysPut();
            parser.setTextOffset(textOffset);
            // Fed in slices so that each new heap of this thread is advised early on.
            constexpr int slice = 256 << 10;
            const char *begin = bytes->data + offset;
            const char *end = begin + length;
            while (begin < end) {
                LargeReadMemory::adviseThreadHeap();
                const char *sliceEnd = end - begin > slice ? begin + slice : end;
                // A CR LF pair stays in one slice, as in one chunk of the source.
                while (sliceEnd < end && sliceEnd[-1] == '\r')
                    ++sliceEnd;
                // The block's bytes stay put until it is merged: a value over several slices
                // is not copied.
                parser.feedInPlace(begin, sliceEnd);
                begin = sliceEnd;
            }
            parser.finish();
            openQuoteAt = parser.openQuoteAt();
            rows->endPart();
            if (textAllRead.load(std::memory_order_acquire))
                buffers.giveBackParsed(bytes, offset, length);
        } catch (...) {
            error = std::current_exception();
        }
        done.set_value();
    }

    // The block is bytes [offset, offset + length) of a buffer that other blocks may share.
    TextBuffers::Buffer *bytes;
    int offset;
    int length;
    qint64 textOffset; // where the block starts in the whole text
    qint64 openQuoteAt = -1; // as the parser's, once parsed
    bool notUtf8 = false;
    Utf8Faults faults; // the first counted from the block's start
    std::unique_ptr<ReadRows> rows;
    std::exception_ptr error;
    std::promise<void> done;
    std::future<void> finished;
};

// The text cut into blocks of whole rows, parsed on as many threads as there are cores and
// merged in order: the rows, counts and messages are those of one parse from start to end. A
// block still running when the read ends early (Stop, memory limit) is waited for on the way out.
// Returns where the opening quote of a value the text ends inside stands, or -1; faults gathers
// the bytes that are not UTF-8 where the source counts them.
template <template <typename> class Parser>
qint64 runParallel(TextSource &source, QByteArray pending, const Options &options, bool quotes, ReadRows &rows,
                   const Progress &progress, int threads, Utf8Faults &faults)
{
    // Last, on every way out.
    struct EndThreadHeapAdvice
    {
        ~EndThreadHeapAdvice() { LargeReadMemory::endThreadHeapAdvice(); }
    } endThreadHeapAdvice;
    // Block k goes to thread number k % threads. Two blocks per thread and one more are out at a
    // time: blocks are merged in order, so while this thread waits for the oldest (its thread
    // held up by a slow block or by another process), the others still find their next one
    // queued. Each views one buffer, and one more is being read into.
    const int inFlight = 2 * threads + 1;
    const bool checkUtf8 = source.checksUtf8();
    const bool countUtf8 = source.countsUtf8Faults();
    // The text is read straight into the buffers, and blocks are views of them: only the piece of
    // a row that a buffer ends with is copied, to the next buffer. Declared before the threads,
    // which are joined before it goes.
    // A text whose table is not a large one keeps small pages for them: a block's pages then go
    // back as soon as it is parsed, where huge pages went back only once both blocks sharing one
    // were, and stood beside the finished table (six of the ten megabytes of a text of short
    // records at its peak).
    TextBuffers buffers(inFlight + 1, std::max(blockBytes, pending.size()) + 1,
                        LargeReadMemory::isLarge(source.totalLength() * 3));
    const char delimiter = char(options.delimiter.unicode());
    // Rows a byte, told by the first piece of the text as the size check tells them: the table's
    // list and each block's are made about that large at once rather than grown by copies (the
    // table's list to twice its size, at the very end of the read).
    double rowsPerByte = 0;
    if (!pending.isEmpty()) {
        qint64 sampleRows = 0;
        qint64 sampleValues = 0;
        estimateSize(pending.constData(), pending.size(), pending.size(), delimiter, quotes, sampleRows, sampleValues);
        rowsPerByte = double(sampleRows) / double(pending.size());
    }
    // A sixteenth more, as the rows of a text differ in length.
    auto expectedRows = [&](qint64 bytes) { return qint64(rowsPerByte * double(bytes) * 17 / 16) + 16; };
    // Each block is given slots for its own estimate, so a few more for each block.
    rows.expectRows(expectedRows(source.totalLength()) + 32 * (source.totalLength() / blockBytes + 2));
    std::deque<std::unique_ptr<Block<Parser>>> running;
    qint64 merged = 0;
    // Blocks follow one another without a gap: where the next starts in the whole text.
    qint64 started = 0;
    // The text's last block is merged last: what it tells is what the text ends in.
    qint64 openQuoteAt = -1;
    bool atEnd = false;
    std::atomic<bool> textAllRead{false};
    auto mergeOldest = [&]() {
        std::unique_ptr<Block<Parser>> block = std::move(running.front());
        running.pop_front();
        block->finished.wait();
        if (block->error)
            std::rethrow_exception(block->error);
        if (block->notUtf8)
            throw NotUtf8();
        faults.add(block->faults, block->textOffset);
        rows.appendRows(*block->rows);
        openQuoteAt = block->openQuoteAt;
        merged += block->length;
        buffers.release(block->bytes, atEnd);
        block.reset();
        if (progress)
            progress(std::min(merged, source.totalLength()), source.totalLength());
    };
    // Declared after the blocks, so that its threads are joined before any block goes.
    BlockThreads blockThreads(threads);
    int blocks = 0;
    TextBuffers::Buffer *buffer = buffers.take(pending.size() + 1);
    std::memcpy(buffer->data, pending.constData(), size_t(pending.size()));
    buffer->size = pending.size();
    pending = QByteArray();
    int offset = 0; // where the next block starts in buffer: always at the start of a row
    // The text's last block is parsed here rather than handed over: this thread would only wait
    // for it, and a text of one long row is then read with no thread's help at all. Its number
    // is past the threads' (BlockThreads runs such work on the caller), so no thread's table of
    // frequent values is ever used by two at once.
    auto startBlock = [&](int length, bool last = false) {
        const int thread = last ? threads : blocks++ % threads;
        ++buffer->users;
        running.push_back(
            std::make_unique<Block<Parser>>(buffer, offset, length, started, rows, thread, expectedRows(length)));
        started += length;
        Block<Parser> *block = running.back().get();
        blockThreads.post(thread, [block, &options, &buffers, &textAllRead, checkUtf8, countUtf8]() {
            block->parse(options, buffers, textAllRead, checkUtf8, countUtf8);
        });
        offset += length;
        while (int(running.size()) >= inFlight)
            mergeOldest();
    };
    // A row this long is no table to share out: the rest is read here, in one piece.
    const qint64 longRow = 16 * qint64(blockBytes);
    RowEndScan longRowScan;
    for (;;) {
        const int available = buffer->size - offset;
        if (available >= blockBytes || (atEnd && available > 0)) {
            const char *begin = buffer->data + offset;
            // The first block of a row already followed past it holds no row end.
            const char *cut = longRowScan.scanned >= std::min(available, blockBytes)
                                  ? nullptr
                                  : lastRowEnd(begin, begin + std::min(available, blockBytes), delimiter, quotes);
            if (!cut && available > blockBytes)
                cut = longRowScan.next(begin, begin + available, delimiter, quotes);
            if (cut) {
                longRowScan = RowEndScan();
                startBlock(int(cut - begin), atEnd && cut == begin + available);
                continue;
            }
            if (atEnd) {
                longRowScan = RowEndScan();
                startBlock(available, true);
                continue;
            }
            if (available > longRow) {
                while (!running.empty())
                    mergeOldest();
                rows.endParts();
                LargeReadMemory memory((source.totalLength() - merged) * 3);
                Parser<char> parser(options, rows);
                parser.setTextOffset(started);
                Utf8Check check;
                Utf8Tally tally;
                if (checkUtf8 && !check.add(begin, available))
                    throw NotUtf8();
                if (countUtf8)
                    tally.add(begin, available);
                parser.feed(begin, begin + available);
                QByteArray chunk;
                while (source.next(chunk)) {
                    memory.poll();
                    if (checkUtf8 && !check.add(chunk.constData(), chunk.size()))
                        throw NotUtf8();
                    if (countUtf8)
                        tally.add(chunk.constData(), chunk.size());
                    parser.feed(chunk.constData(), chunk.constData() + chunk.size());
                    if (progress)
                        progress(source.consumed(), source.totalLength());
                }
                if (checkUtf8 && !check.finish())
                    throw NotUtf8();
                tally.finish();
                faults.add(tally.faults(), started);
                parser.finish();
                openQuoteAt = parser.openQuoteAt();
                break;
            }
        } else if (atEnd) {
            break;
        }
        // About a block, or a block more while a row runs on.
        const int wanted = available < blockBytes ? blockBytes - available : blockBytes;
        qint64 room = available + wanted;
        if (available >= blockBytes) {
            // A row runs on: room for the rest of the text at once, as far as a long row goes,
            // rather than a copy of the row for every block or two more of it.
            const qint64 rest = source.totalLength() - source.consumed();
            room = std::max(room, std::min<qint64>(available + rest, longRow + blockBytes));
        }
        if (offset > 0) {
            // Blocks still parse this buffer: the rest of it starts the next one.
            TextBuffers::Buffer *next = buffers.take(int(room + 1));
            std::memcpy(next->data, buffer->data + offset, size_t(available));
            next->size = available;
            buffers.release(buffer);
            buffer = next;
            offset = 0;
        }
        TextBuffers::reserve(buffer, int(room + 1));
        buffers.prepare(buffer, int(std::min<qint64>(wanted, source.totalLength() - source.consumed())));
        const int got = source.readInto(buffer->data + buffer->size, wanted);
        if (got == 0) {
            atEnd = true;
            textAllRead.store(true, std::memory_order_release);
        }
        buffer->size += got;
    }
    while (!running.empty())
        mergeOldest();
    rows.endParts();
    return openQuoteAt;
}

template <typename Ch, typename Parser>
bool run(TextSource &source, Parser &parser, const Options &options, bool quotes, const Progress &progress,
         ReadRows &rows, qint64 &openQuoteAt)
{
    Chunk<Ch> chunk;
    source.rewind();
    LargeReadMemory memory(source.totalLength() * 3);
    bool first = true;
    // Bytes are checked as they come where the source may yet prove not to be UTF-8, and counted
    // where an encoding decided that they are.
    const bool checkUtf8 = std::is_same<Ch, char>::value && source.checksUtf8();
    const bool countUtf8 = std::is_same<Ch, char>::value && source.countsUtf8Faults();
    Utf8Check check;
    Utf8Tally tally;
    while (source.next(chunk.data)) {
        if constexpr (std::is_same<Ch, char>::value) {
            if (checkUtf8 && !check.add(chunk.begin(), chunk.end() - chunk.begin()))
                throw NotUtf8();
            if (countUtf8)
                tally.add(chunk.begin(), chunk.end() - chunk.begin());
        }
        if (first) {
            const qint64 length = chunk.end() - chunk.begin();
            if (!sizeAccepted(options, quotes, chunk.begin(), length, source.totalLength()))
                return false;
            // The table's list is made as large as the first piece promises, a sixteenth more,
            // rather than grown by copies to twice what it needs.
            if (options.ignoredRows == 0 && length < source.totalLength()) {
                qint64 expected = 0;
                qint64 values = 0;
                estimateSize(chunk.begin(), length, source.totalLength(), Ch(options.delimiter.unicode()), quotes,
                             expected, values);
                rows.expectRows(expected + expected / 16 + 16);
            }
        }
        first = false;
        memory.poll();
        parser.feed(chunk.begin(), chunk.end(), source.totalLength() - source.consumed());
        if (progress)
            progress(source.consumed(), source.totalLength());
    }
    if (checkUtf8 && !check.finish())
        throw NotUtf8();
    if (countUtf8) {
        tally.finish();
        source.tellReplaced({tally.faults().count, tally.faults().first});
    }
    parser.finish();
    openQuoteAt = parser.openQuoteAt();
    return true;
}

void tellOpenQuote(TextSource &source, const Options &options, qint64 openQuoteAt)
{
    if (openQuoteAt >= 0 && options.endsInOpenQuote)
        options.endsInOpenQuote(source.lineAt(openQuoteAt));
}

template <template <typename> class Parser>
bool parse(TextSource &source, const Options &options, bool quotes, ReadRows &rows, const Progress &progress)
{
    if (source.isBytes() && options.delimiter.unicode() < 0x80) {
        // A large text whose rows all count is read on every core; a small one costs more in
        // threads than it saves.
        const int threads = Parallel::threadCount();
        if (blockBytes > 0 && threads > 1 && options.ignoredRows == 0 && source.totalLength() >= 4 * qint64(blockBytes)) {
            source.rewind();
            QByteArray first;
            if (!source.next(first))
                return true;
            // A text whose first piece does not hold two whole rows starts with a row of a
            // megabyte or more (one huge value, an unclosed quote): nothing to share out, and the
            // threads' start would only add to the read. Such a text is read on one thread.
            const char *begin = first.constData();
            if (severalRowEnds(begin, begin + first.size(), char(options.delimiter.unicode()), quotes)) {
                if (!sizeAccepted(options, quotes, begin, first.size(), source.totalLength()))
                    return false;
                LargeReadMemory memory(source.totalLength() * 3, LargeReadMemory::Heap::Threads);
                Utf8Faults faults;
                const qint64 openQuoteAt =
                    runParallel<Parser>(source, std::move(first), options, quotes, rows, progress, threads, faults);
                if (source.countsUtf8Faults())
                    source.tellReplaced({faults.count, faults.first});
                tellOpenQuote(source, options, openQuoteAt);
                return true;
            }
        }
        Parser<char> parser(options, rows);
        qint64 openQuoteAt = -1;
        if (!run<char>(source, parser, options, quotes, progress, rows, openQuoteAt))
            return false;
        tellOpenQuote(source, options, openQuoteAt);
        return true;
    }
    source.setDecodeAlways(true);
    Parser<char16_t> parser(options, rows);
    qint64 openQuoteAt = -1;
    if (!run<char16_t>(source, parser, options, quotes, progress, rows, openQuoteAt))
        return false;
    tellOpenQuote(source, options, openQuoteAt);
    return true;
}

} // namespace

bool parseQuoted(TextSource &source, const Options &options, ReadRows &rows, const Progress &progress)
{
    return parse<QuotedParser>(source, options, true, rows, progress);
}

bool parseUnquoted(TextSource &source, const Options &options, ReadRows &rows, const Progress &progress)
{
    return parse<UnquotedParser>(source, options, false, rows, progress);
}

void setParallelBlockBytes(int bytes)
{
    blockBytes = bytes;
}

int parallelBlockBytes()
{
    return blockBytes;
}

qint64 blockCutBytesScanned()
{
    return cutBytesScanned;
}

} // namespace DelimitedReader
