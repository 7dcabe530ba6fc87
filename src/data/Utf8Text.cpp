#include "data/Utf8Text.h"

#include <cstdlib>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Longer texts go the general way: they are rare, and Qt's own checks of the largest size a text
// may have then hold for them as they do everywhere else.
constexpr int longestMadeHere = 1 << 24;

constexpr quint64 highBits = Q_UINT64_C(0x8080808080808080);

quint64 load8(const char *p)
{
    quint64 word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

quint32 load4(const char *p)
{
    quint32 word;
    std::memcpy(&word, p, sizeof word);
    return word;
}


} // namespace

// Overlapping stores at the end write the same characters twice rather than one at a time.
void widenAscii(const char *p, int n, char16_t *out)
{
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    auto widen16 = [&](int at) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + at));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + at), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + at + 8), _mm_unpackhi_epi8(bytes, zero));
    };
    auto widen8 = [&](int at) {
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p + at));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + at), _mm_unpacklo_epi8(bytes, zero));
    };
    if (n >= 16) {
        for (int i = 0; i + 16 <= n; i += 16)
            widen16(i);
        if (n % 16 != 0)
            widen16(n - 16);
        return;
    }
    if (n >= 8) {
        widen8(0);
        widen8(n - 8);
        return;
    }
#endif
    for (int i = 0; i < n; ++i)
        out[i] = char16_t(uchar(p[i]));
}

// Words that overlap at the end cover a length that is no multiple of theirs without a
// byte-by-byte tail.
bool isAsciiUtf8(const char *p, int n)
{
    if (n >= 16) {
#ifdef __SSE2__
        int i = 0;
        for (; i + 16 <= n; i += 16) {
            if (_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i))) != 0)
                return false;
        }
        return i == n || _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + n - 16))) == 0;
#else
        quint64 any = 0;
        int i = 0;
        for (; i + 8 <= n; i += 8)
            any |= load8(p + i);
        return ((any | load8(p + n - 8)) & highBits) == 0;
#endif
    }
    if (n >= 8)
        return ((load8(p) | load8(p + n - 8)) & highBits) == 0;
    if (n >= 4)
        return ((load4(p) | load4(p + n - 4)) & quint32(highBits)) == 0;
    quint32 any = 0;
    for (int i = 0; i < n; ++i)
        any |= uchar(p[i]);
    return any < 0x80;
}

namespace {

// Walks [p, p + n) a sequence at a time, ASCII sixteen bytes at a time, and calls fault with the
// position of every byte that starts no sequence; stops at the first when fault returns false.
template <typename Fault>
void walkUtf8(const char *p, qint64 n, Fault fault)
{
    const auto *const begin = reinterpret_cast<const uchar *>(p);
    const uchar *s = begin;
    const uchar *const end = s + n;
    while (s < end) {
#ifdef __SSE2__
        if (end - s >= 16) {
            const int high = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(s)));
            if (high == 0) {
                s += 16;
                continue;
            }
            s += __builtin_ctz(unsigned(high));
        }
#endif
        const int length = utf8SequenceLength(s, end - s);
        if (length > 0) {
            s += length;
            continue;
        }
        if (!fault(qint64(s - begin)))
            return;
        ++s;
    }
}

// The length of the sequence that byte c starts, 0 for a byte that starts none.
int sequenceLength(uchar c)
{
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c < 0xE0)
        return 2;
    if (c >= 0xE0 && c < 0xF0)
        return 3;
    if (c >= 0xF0 && c < 0xF5)
        return 4;
    return 0;
}

} // namespace

bool isValidUtf8(const char *p, qint64 n)
{
    bool valid = true;
    walkUtf8(p, n, [&valid](qint64) { return valid = false; });
    return valid;
}

Utf8Faults utf8Faults(const char *p, qint64 n)
{
    Utf8Faults faults;
    walkUtf8(p, n, [&faults](qint64 at) {
        if (faults.count++ == 0)
            faults.first = at;
        return true;
    });
    return faults;
}

void Utf8Tally::fault(qint64 at)
{
    if (m_faults.count++ == 0)
        m_faults.first = at;
}

void Utf8Tally::add(const char *p, qint64 n)
{
    if (n <= 0)
        return;
    const qint64 start = m_added;
    m_added += n;
    qint64 from = 0;
    if (m_heldCount > 0) {
        // The sequence the last piece ended inside, made whole from this one where it can be:
        // its bytes are judged as they would be in one piece.
        const int length = sequenceLength(uchar(m_held[0]));
        const int wanted = length - m_heldCount;
        int taken = 0;
        while (taken < wanted && taken < n && continuesUtf8(uchar(p[taken])))
            ++taken;
        if (taken == n && taken < wanted) {
            std::memcpy(m_held + m_heldCount, p, size_t(n));
            m_heldCount += int(n);
            return;
        }
        uchar whole[4];
        std::memcpy(whole, m_held, size_t(m_heldCount));
        std::memcpy(whole + m_heldCount, p, size_t(taken));
        const qint64 heldAt = start - m_heldCount;
        const int count = m_heldCount;
        m_heldCount = 0;
        int at = 0;
        while (at < count) {
            const int sequence = utf8SequenceLength(whole + at, count + taken - at);
            if (sequence > 0) {
                at += sequence;
            } else {
                fault(heldAt + at);
                ++at;
            }
        }
        // Past the held bytes: what of this piece the sequence took.
        from = at - count;
    }
    // A sequence is at most four bytes: the last of the piece's last four that starts one may run
    // on into the next piece, and is held back when it does. Where none of them starts one, they
    // continue a sequence begun before them, which the walk below reads whole.
    qint64 cut = n;
    for (qint64 i = n - 1; i >= from && i >= n - 4; --i) {
        const uchar c = uchar(p[i]);
        if (!continuesUtf8(c)) {
            if (i + sequenceLength(c) > n)
                cut = i;
            break;
        }
    }
    if (from < cut)
        m_faults.add(utf8Faults(p + from, cut - from), start + from);
    if (cut < n) {
        m_heldCount = int(n - cut);
        std::memcpy(m_held, p + cut, size_t(m_heldCount));
    }
}

void Utf8Tally::finish()
{
    for (int i = 0; i < m_heldCount; ++i)
        fault(m_added - m_heldCount + i);
    m_heldCount = 0;
}

bool Utf8Check::add(const char *p, qint64 n)
{
    if (m_tally.faults().count == 0)
        m_tally.add(p, n);
    return m_tally.faults().count == 0;
}

bool Utf8Check::finish()
{
    if (m_tally.faults().count == 0)
        m_tally.finish();
    return m_tally.faults().count == 0;
}

QString textFromUtf8(const char *p, int n)
{
    if (n <= 0 || n > longestMadeHere || !isAsciiUtf8(p, n))
        return QString::fromUtf8(p, n);
    // Laid out as Qt lays out a text it allocates itself (the header, then the characters and a
    // closing zero, with room for exactly those), so that Qt frees, changes and copies it as any
    // other.
    static_assert(sizeof(QStringData) % alignof(char16_t) == 0, "the characters follow the header");
    const size_t bytes = sizeof(QStringData) + (size_t(n) + 1) * sizeof(char16_t);
    auto *data = static_cast<QStringData *>(std::malloc(bytes));
    if (!data)
        qBadAlloc();
    data->ref.atomic.storeRelaxed(1);
    data->size = n;
    data->alloc = uint(n) + 1;
    data->capacityReserved = 0;
    data->offset = qptrdiff(sizeof(QStringData));
    char16_t *characters = reinterpret_cast<char16_t *>(reinterpret_cast<char *>(data) + sizeof(QStringData));
    widenAscii(p, n, characters);
    characters[n] = 0;
    return QString(QStringDataPtr{data});
}
