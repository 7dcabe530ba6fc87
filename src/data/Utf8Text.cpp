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

bool isValidUtf8(const char *p, qint64 n)
{
    const auto *s = reinterpret_cast<const uchar *>(p);
    const uchar *const end = s + n;
    auto continues = [](uchar c) { return (c & 0xC0) == 0x80; };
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
        const uchar c = *s;
        if (c < 0x80) {
            ++s;
            continue;
        }
        const qint64 left = end - s;
        if (c < 0xC2)
            return false;
        if (c < 0xE0) {
            if (left < 2 || !continues(s[1]))
                return false;
            s += 2;
            continue;
        }
        if (c < 0xF0) {
            if (left < 3 || !continues(s[1]) || !continues(s[2]))
                return false;
            // Overlong below U+0800; surrogates U+D800 to U+DFFF.
            if ((c == 0xE0 && s[1] < 0xA0) || (c == 0xED && s[1] >= 0xA0))
                return false;
            s += 3;
            continue;
        }
        if (c < 0xF5) {
            if (left < 4 || !continues(s[1]) || !continues(s[2]) || !continues(s[3]))
                return false;
            // Overlong below U+10000; past U+10FFFF.
            if ((c == 0xF0 && s[1] < 0x90) || (c == 0xF4 && s[1] >= 0x90))
                return false;
            s += 4;
            continue;
        }
        return false;
    }
    return true;
}

namespace {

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

bool Utf8Check::add(const char *p, qint64 n)
{
    if (!m_valid || n <= 0)
        return m_valid;
    if (m_heldCount > 0) {
        // The sequence the last piece ended inside, made whole from this one.
        const int length = sequenceLength(uchar(m_held[0]));
        const qint64 wanted = length - m_heldCount;
        if (wanted > n) {
            std::memcpy(m_held + m_heldCount, p, size_t(n));
            m_heldCount += int(n);
            return true;
        }
        char whole[4];
        std::memcpy(whole, m_held, size_t(m_heldCount));
        std::memcpy(whole + m_heldCount, p, size_t(wanted));
        m_heldCount = 0;
        m_valid = isValidUtf8(whole, length);
        if (!m_valid)
            return false;
        p += wanted;
        n -= wanted;
    }
    // A sequence is at most four bytes: the last of the piece's last four that starts one may run
    // on into the next piece, and is held back when it does. Where none of them starts one, they
    // continue a sequence begun before them, which the check below reads whole.
    qint64 cut = n;
    for (qint64 i = n - 1; i >= 0 && i >= n - 4; --i) {
        const uchar c = uchar(p[i]);
        if ((c & 0xC0) != 0x80) {
            if (i + sequenceLength(c) > n)
                cut = i;
            break;
        }
    }
    m_valid = isValidUtf8(p, cut);
    if (m_valid && cut < n) {
        m_heldCount = int(n - cut);
        std::memcpy(m_held, p + cut, size_t(m_heldCount));
    }
    return m_valid;
}

bool Utf8Check::finish()
{
    if (m_valid && m_heldCount > 0)
        m_valid = false;
    m_heldCount = 0;
    return m_valid;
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
