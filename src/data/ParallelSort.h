#pragma once

#include "data/CellView.h"
#include "data/Parallel.h"
#include "data/ParallelWatch.h"
#include "data/UninitialisedAllocator.h"

#include <QChar>
#include <QString>
#include <QStringView>
#include <QtAlgorithms>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <type_traits>
#include <vector>

namespace Parallel {

// Where the first k items of the stable merge of a and b split between them: how many come from
// a. Items of a go before equal items of b, as std::merge takes them.
template <typename Iterator, typename Less>
qint64 mergeSplit(Iterator a, qint64 aCount, Iterator b, qint64 bCount, qint64 k, Less &less)
{
    qint64 low = std::max<qint64>(0, k - bCount);
    qint64 high = std::min(k, aCount);
    while (low < high) {
        const qint64 middle = low + (high - low) / 2;
        if (less(*(b + (k - middle - 1)), *(a + middle)))
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

// Sorts on every core: ranges are sorted apart, then merged pairwise, each merge cut into pieces
// of its output for the threads that the pairs leave free. std::merge takes from the earlier
// range on ties, and the pieces cut the merge where it would pass anyway, so with stable range
// sorts the result is that of one stable sort. Items is a vector; one of uninitialised storage
// (FilledVector) has the room for the merges first touched by the threads that merge.
template <typename Items, typename Less>
void sort(Items &items, Less less, bool stable)
{
    const qint64 n = qint64(items.size());
    const int parts = Parallel::rangeCount(n, Parallel::minimumRowsPerRange);
    Parallel::forRanges(n, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
        // A range of a large table takes seconds to sort: every so many comparisons look at the
        // stop. Thrown from a comparison, Cancelled leaves the range's items in some order, which
        // nobody reads.
        unsigned compared = 0;
        const auto looking = [&less, &compared](const auto &a, const auto &b) {
            if ((++compared & 0xffff) == 0)
                lookAtStop();
            return less(a, b);
        };
        if (stable)
            std::stable_sort(items.begin() + begin, items.begin() + end, looking);
        else
            std::sort(items.begin() + begin, items.begin() + end, looking);
    });
    if (parts <= 1)
        return;
    std::vector<qint64> runs;
    for (int part = 0; part <= parts; ++part)
        runs.push_back(Parallel::rangeBegin(n, parts, part));
    Items merged;
    merged.resize(items.size());
    while (runs.size() > 2) {
        const qint64 pairs = qint64(runs.size()) / 2;
        const qint64 pieces = std::max<qint64>(1, parts / pairs);
        Parallel::forRanges(pairs * pieces, 1, [&](qint64 first, qint64 last, int) {
            for (qint64 task = first; task < last; ++task) {
                const size_t a = size_t(2 * (task / pieces));
                const qint64 piece = task % pieces;
                const auto begin = items.begin() + runs[a];
                const qint64 aCount = runs[a + 1] - runs[a];
                const qint64 bCount = a + 2 < runs.size() ? runs[a + 2] - runs[a + 1] : 0;
                const auto middle = begin + aCount;
                const qint64 from = (aCount + bCount) * piece / pieces;
                const qint64 to = (aCount + bCount) * (piece + 1) / pieces;
                const qint64 aFrom = mergeSplit(begin, aCount, middle, bCount, from, less);
                const qint64 aTo = mergeSplit(begin, aCount, middle, bCount, to, less);
                std::merge(begin + aFrom, begin + aTo, middle + (from - aFrom), middle + (to - aTo),
                           merged.begin() + runs[a] + from, less);
            }
        });
        std::vector<qint64> next;
        for (size_t a = 0; a < runs.size(); a += 2)
            next.push_back(runs[a]);
        if (next.back() != n)
            next.push_back(n);
        runs.swap(next);
        items.swap(merged);
    }
}

// Sorts unsigned integers by their bits [lowBit, highBit) on every core, stably: items of equal
// such bits keep their order. The bits are taken a digit at a time, lowest first; for each digit
// every range of the items counts its digits, and then writes its items, in order, to the places
// the counts of all ranges give (those of earlier digits' values first, then those of earlier
// ranges), so each pass is the stable pass of one thread. Items is a vector of quint32 or quint64;
// spare, the same kind of vector, is used as room beside it.
template <typename Items>
void sortByBits(Items &items, Items &spare, int lowBit, int highBit)
{
    using T = typename Items::value_type;
    static_assert(std::is_unsigned<T>::value, "items are unsigned integers");
    const qint64 n = qint64(items.size());
    const int keyBits = highBit - lowBit;
    if (n < 2 || keyBits <= 0)
        return;
    // Digits of up to 14 bits: fewer passes over the items, while the places each range writes
    // to at once stay few enough for the caches.
    constexpr int widestDigit = 14;
    const int passes = (keyBits + widestDigit - 1) / widestDigit;
    const int digitBits = (keyBits + passes - 1) / passes;
    const size_t buckets = size_t(1) << digitBits;
    const int parts = rangeCount(n, minimumRowsPerRange);
    std::vector<qint64> places(size_t(parts) * buckets);
    spare.resize(items.size());
    for (int pass = 0; pass < passes; ++pass) {
        const int shift = lowBit + pass * digitBits;
        const T mask = T((T(1) << std::min(digitBits, highBit - shift)) - 1);
        forRanges(n, minimumRowsPerRange, [&](qint64 begin, qint64 end, int part) {
            qint64 *count = places.data() + size_t(part) * buckets;
            std::fill(count, count + buckets, 0);
            for (qint64 i = begin; i < end; ++i)
                ++count[size_t((items[size_t(i)] >> shift) & mask)];
        });
        // A digit every item shares leaves them where they are.
        bool shared = false;
        for (size_t digit = 0; digit < buckets && !shared; ++digit) {
            qint64 total = 0;
            for (int part = 0; part < parts; ++part)
                total += places[size_t(part) * buckets + digit];
            shared = total == n;
        }
        if (shared)
            continue;
        qint64 next = 0;
        for (size_t digit = 0; digit < buckets; ++digit) {
            for (int part = 0; part < parts; ++part) {
                qint64 &place = places[size_t(part) * buckets + digit];
                const qint64 count = place;
                place = next;
                next += count;
            }
        }
        forRanges(n, minimumRowsPerRange, [&](qint64 begin, qint64 end, int part) {
            qint64 *place = places.data() + size_t(part) * buckets;
            for (qint64 i = begin; i < end; ++i) {
                const T item = items[size_t(i)];
                spare[size_t(place[size_t((item >> shift) & mask)]++)] = item;
            }
        });
        items.swap(spare);
    }
}

// The numbers whose bits are set in words (bit b of word w stands for 64 w + b), ascending, found
// by ranges of the words on every core.
template <typename Words>
std::vector<qint64> setBits(const Words &words)
{
    const qint64 count = qint64(words.size());
    // Words of 64 numbers: a range of them is worth a thread when it stands for as many numbers
    // as a range of rows.
    const qint64 minimum = std::max<qint64>(1, minimumRowsPerRange / 64);
    const int parts = rangeCount(count, minimum);
    std::vector<qint64> before(size_t(parts) + 1, 0);
    forRanges(count, minimum, [&](qint64 begin, qint64 end, int part) {
        qint64 set = 0;
        for (qint64 w = begin; w < end; ++w)
            set += qPopulationCount(quint64(words[size_t(w)]));
        before[size_t(part) + 1] = set;
    });
    for (int part = 0; part < parts; ++part)
        before[size_t(part) + 1] += before[size_t(part)];
    std::vector<qint64> numbers(static_cast<size_t>(before.back()));
    forRanges(count, minimum, [&](qint64 begin, qint64 end, int part) {
        qint64 at = before[size_t(part)];
        for (qint64 w = begin; w < end; ++w) {
            for (quint64 bits = words[size_t(w)]; bits != 0; bits &= bits - 1)
                numbers[size_t(at++)] = 64 * w + qCountTrailingZeroBits(bits);
        }
    });
    return numbers;
}

// The first code units of a text packed into bytes that compare as the units do: a unit below
// 0x80 takes one byte, one below 0x800 two and any other three, as UTF-8 lays out code points
// (surrogates too, each on its own), so that the bytes of two texts first differ where their units
// do and in the same direction. A text that ends is padded with zero bytes, which a longer text
// equals or passes: packs that differ order their texts; equal packs tell nothing. Case-folded
// when cs is Qt::CaseInsensitive; false when a surrogate makes the folded units differ from the
// folding QString::compare does (by whole code points).
template <size_t Words>
bool packTextStart(QStringView text, Qt::CaseSensitivity cs, std::array<quint64, Words> &packed)
{
    constexpr int bytes = int(Words) * 8;
    unsigned char buffer[bytes + 2] = {};
    const char16_t *units = text.utf16();
    const int size = int(text.size());
    int k = 0;
    if (cs == Qt::CaseSensitive) {
        // A run of ASCII at the start, the whole of most texts, four units at a time: the low
        // byte of each of the word's four lanes brought together, in the units' order.
        const int ascii = std::min(size, bytes);
        for (; k + 4 <= ascii; k += 4) {
            quint64 word = qFromLittleEndian<quint64>(units + k);
            if (word & 0xff80ff80ff80ff80ULL)
                break;
            word = (word | (word >> 8)) & 0x0000ffff0000ffffULL;
            word = (word | (word >> 16)) & 0xffffffffULL;
            qToLittleEndian<quint32>(quint32(word), buffer + k);
        }
    }
    int filled = k;
    for (; k < size && filled < bytes; ++k) {
        ushort u = units[k];
        if (cs == Qt::CaseInsensitive) {
            if (QChar::isSurrogate(u))
                return false;
            u = QChar::toCaseFolded(u);
        }
        if (u < 0x80) {
            buffer[filled++] = static_cast<unsigned char>(u);
        } else if (u < 0x800) {
            buffer[filled++] = static_cast<unsigned char>(0xC0 | (u >> 6));
            buffer[filled++] = static_cast<unsigned char>(0x80 | (u & 0x3F));
        } else {
            buffer[filled++] = static_cast<unsigned char>(0xE0 | (u >> 12));
            buffer[filled++] = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
            buffer[filled++] = static_cast<unsigned char>(0x80 | (u & 0x3F));
        }
    }
    for (size_t w = 0; w < Words; ++w)
        packed[w] = qFromBigEndian<quint64>(buffer + 8 * w);
    return true;
}

// The characters of a text as sortByText reads them: of a text, or of a cell seen through its view
// (for the length of the expression that reads them).
inline QStringView charactersOf(const QString &text)
{
    return QStringView(text);
}
inline QStringView charactersOf(const CellView &cell)
{
    return cell.chars();
}

// Items 0 to count - 1 in the order of their texts, textOf(item) -> const QString & or a CellView
// of the item's cell: code unit by code unit, case-folded when cs is Qt::CaseInsensitive, as QString::compare orders them;
// descending reverses that order. Items of equal texts keep their own order, lowest first, in
// either direction. differs[i] tells whether the text at order[i] differs from the one before it
// (never the first).
//
// The first 24 bytes of each text's units (packTextStart: 24 code units of ASCII) beside its item
// settle most comparisons without touching the texts themselves, even among texts that share a
// long start (addresses, names with a running number); the sort moves these records, not numbers
// pointing at them, so that a comparison reads memory the sort has at hand.
template <typename TextOf, typename Order, typename Differs>
void sortByText(int count, TextOf textOf, Qt::CaseSensitivity cs, Order &order, Differs &differs,
                bool descending = false)
{
    constexpr size_t words = 3;
    struct Keyed
    {
        std::array<quint64, words> prefix;
        int item;
        bool usable;
    };
    // Every record is written by the thread of its range before it is read.
    FilledVector<Keyed> keyed(size_t(std::max(count, 0)));
    Parallel::forRanges(count, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
        for (qint64 item = begin; item < end; ++item) {
            Keyed &key = keyed[size_t(item)];
            key.item = int(item);
            key.usable = packTextStart(charactersOf(textOf(int(item))), cs, key.prefix);
        }
    });
    // The texts' own order: < 0, 0 or > 0.
    auto compare = [&](const Keyed &a, const Keyed &b) {
        if (a.usable && b.usable) {
            for (size_t w = 0; w < words; ++w) {
                if (a.prefix[w] != b.prefix[w])
                    return a.prefix[w] < b.prefix[w] ? -1 : 1;
            }
        }
        return charactersOf(textOf(a.item)).compare(charactersOf(textOf(b.item)), cs);
    };
    sort(
        keyed,
        [&](const Keyed &a, const Keyed &b) {
            const int result = descending ? compare(b, a) : compare(a, b);
            return result < 0 || (result == 0 && a.item < b.item);
        },
        false);
    order.resize(keyed.size());
    differs.resize(keyed.size());
    Parallel::forRanges(count, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
        for (qint64 i = begin; i < end; ++i) {
            order[size_t(i)] = keyed[size_t(i)].item;
            differs[size_t(i)] = i > 0 && compare(keyed[size_t(i) - 1], keyed[size_t(i)]) != 0;
        }
    });
}

} // namespace Parallel
