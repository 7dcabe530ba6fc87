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
