#pragma once

#include <QChar>
#include <QtAlgorithms>
#include <QtGlobal>

#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

// Encodes text as UTF-8 at out and returns the end; a surrogate that is not half of a pair (no
// character) is written as U+FFFD and counted in lone, when given. out must have room for three
// bytes per unit. Inline: the writers encode every value and line end through it.
inline char *encodeUtf8(char *out, const QChar *text, qsizetype length, qint64 *lone = nullptr)
{
    const ushort *src = reinterpret_cast<const ushort *>(text);
    const ushort *const end = src + length;
    while (src != end) {
#ifdef __SSE2__
        // Most text is ASCII: sixteen characters at a time while it lasts, in long texts. A unit
        // beyond ASCII packs into a byte of 0 (from 0x8000 on) or of the high bit set, which a
        // comparison with 0 as signed bytes finds, as it finds NUL; the units from there on go one
        // at a time.
        const __m128i zero = _mm_setzero_si128();
        while (end - src >= 16) {
            const __m128i packed = _mm_packus_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(src)),
                                                    _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + 8)));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out), packed);
            const uint ascii = uint(_mm_movemask_epi8(_mm_cmpgt_epi8(packed, zero)));
            if (ascii != 0xFFFF) {
                const uint kept = qCountTrailingZeroBits(~ascii);
                out += kept;
                src += kept;
                break;
            }
            out += 16;
            src += 16;
        }
#endif
        // Four at a time in short ones.
        while (end - src >= 4) {
            quint64 four;
            std::memcpy(&four, src, sizeof four);
            if (four & Q_UINT64_C(0xFF80FF80FF80FF80))
                break;
            out[0] = char(src[0]);
            out[1] = char(src[1]);
            out[2] = char(src[2]);
            out[3] = char(src[3]);
            out += 4;
            src += 4;
        }
        if (src == end)
            break;
        const ushort u = *src++;
        if (u < 0x80) {
            *out++ = char(u);
        } else if (u < 0x800) {
            *out++ = char(0xC0 | (u >> 6));
            *out++ = char(0x80 | (u & 0x3F));
        } else if (!QChar::isSurrogate(u)) {
            *out++ = char(0xE0 | (u >> 12));
            *out++ = char(0x80 | ((u >> 6) & 0x3F));
            *out++ = char(0x80 | (u & 0x3F));
        } else if (QChar::isHighSurrogate(u) && src != end && QChar::isLowSurrogate(*src)) {
            const uint code = QChar::surrogateToUcs4(u, *src++);
            *out++ = char(0xF0 | (code >> 18));
            *out++ = char(0x80 | ((code >> 12) & 0x3F));
            *out++ = char(0x80 | ((code >> 6) & 0x3F));
            *out++ = char(0x80 | (code & 0x3F));
        } else {
            *out++ = char(0xEF);
            *out++ = char(0xBF);
            *out++ = char(0xBD);
            if (lone)
                ++*lone;
        }
    }
    return out;
}
