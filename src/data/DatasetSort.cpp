// Sorting rows by several typed keys, ranks, and the typed comparison of two cell texts.
//
// Every key is typed and parsed once per distinct cell before sorting, so the comparator only
// compares small numbers. Empty cells come first ascending and last descending; in a number or
// date column the values that parse come before those that don't, which compare as text. That
// keeps the comparison a strict weak order, which std::stable_sort needs.
#include "data/CellNumbers.h"
#include "data/CompactCells.h"
#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/KeyGroups.h"
#include "data/Parallel.h"
#include "data/ParallelSort.h"
#include "data/RankType.h"
#include "data/SortKeyClasses.h"
#include "data/StaticTexts.h"
#include "data/TextIdentityCache.h"
#include "data/TypedPairs.h"
#include "data/UninitialisedAllocator.h"
#include "data/TableStorage.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>
#include <QPair>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <numeric>
#include <vector>

namespace {

QHash<QPair<QString, QString>, QDate> &typedPairDateCache()
{
    static QHash<QPair<QString, QString>, QDate> cache;
    return cache;
}

QHash<QString, double> &typedPairNumberCache()
{
    static QHash<QString, double> cache;
    return cache;
}

// In front of the number cache: the parse of a text, by its storage. Unlike the cache behind it,
// it keeps failures too, so a shared text that is no number is read once.
struct ParsedNumber
{
    double value = 0;
    bool isNumber = false;
};

TextIdentityCache<ParsedNumber> &typedPairIdentityCache()
{
    static TextIdentityCache<ParsedNumber> cache;
    return cache;
}

// In front of the date cache: the date of a text (null when it is none) by its storage, one cache
// per format. A comparison reads its few formats over and over: they are found by a short scan.
struct FormatDates
{
    QString format;
    TextIdentityCache<QDate> dates;
};

std::vector<std::unique_ptr<FormatDates>> &typedPairDateIdentityCaches()
{
    static std::vector<std::unique_ptr<FormatDates>> caches;
    return caches;
}

TextIdentityCache<QDate> &typedPairDateIdentities(const QString &format)
{
    auto &caches = typedPairDateIdentityCaches();
    for (const std::unique_ptr<FormatDates> &cache : caches) {
        if (cache->format == format)
            return cache->dates;
    }
    caches.push_back(std::make_unique<FormatDates>());
    caches.back()->format = format;
    return caches.back()->dates;
}

QDate cachedTypedPairDate(const QString &text, const QString &format)
{
    auto &dates = typedPairDateCache();
    const QPair<QString, QString> key(text, format);
    auto it = dates.constFind(key);
    if (it != dates.constEnd())
        return it.value();
    const QDate date = parseDate(text, format);
    dates.insert(key, date);
    return date;
}

// The date of a cell or a text, by its storage first.
template <typename Text>
QDate cachedTypedPairDateByIdentity(const Text &text, const QString &format)
{
    TextIdentityCache<QDate> &identities = typedPairDateIdentities(format);
    if (const QDate *known = identities.find(text))
        return *known;
    const QDate date =
        withCellText(text, [&format](const QString &chars) { return cachedTypedPairDate(chars, format); });
    identities.insert(text, date);
    return date;
}

using namespace SortKeys;

// A distinct text of a key's column, by the row it was first seen in (its cell is read through the
// row's view): the table's rows outlive the sort's preparation. Left uninitialised when made: the
// sort writes every field before reading it.
struct DistinctValue
{
    int row;
    double value;
    int textRank;
    unsigned char cellClass;
};

// The column of one key of a sort: its distinct values, typed and ranked, and the value of each
// row.
struct SortKeyColumn
{
    const Dataset *table = nullptr;
    int column = 0;
    bool ascending = true;
    KeyKind kind = TextKey;
    QString dateFormat;
    // The key's values: one per distinct text of the column (texts stored apart may have one each),
    // or one per row when every row is taken as a value of its own.
    FilledVector<DistinctValue> distinct;
    // Per row: its value in distinct; empty when every row has a value of its own.
    FilledVector<int> distinctOfRow;
    bool ownValues = false;
    // The first values, typed already and in ascending order of distinct numbers: the whole
    // numbers written plainly (see valuesOfWholeNumbers).
    qint64 sharedNumbers = 0;
    // Per value: its place among the key's values in the key's order, equal values sharing a
    // place; usable when the values are strictly ordered (no NaN).
    FilledVector<quint32> placeOf;
    quint32 places = 0;
    bool placesUsable = false;
    // Whether the first rows' texts were found to repeat (hardlyRepeated false) already.
    bool repeats = false;

    int valueIndex(int row) const { return ownValues ? row : distinctOfRow[size_t(row)]; }
    const DistinctValue &valueOf(int row) const { return distinct[size_t(valueIndex(row))]; }
    quint32 place(int row) const { return placeOf[size_t(valueIndex(row))]; }
    // The cell of the key's column in a row, and that of a distinct value.
    CellView cellAt(int row) const { return TableStorage::cellView(*table, row, column); }
    CellView cellOf(const DistinctValue &value) const { return cellAt(value.row); }
    // The slot of the key's cell, read without making its view.
    quint32 slotAt(int row) const { return TableStorage::compactRows(*table).at(row).at(column); }
    // Where the cell's text is held, as a key that two cells share only when their texts are
    // equal: the cell's slot (a value, or a text's one place in the store).
    const void *storageAt(int row) const { return reinterpret_cast<const void *>(quintptr(slotAt(row))); }
};

// Numbers sorted items 0 to count - 1 on every core: item i gets the number of items j in
// [1, i] where differs(j), the rank of its value when differs tells where a new value starts.
// number(i, rank) receives them.
template <typename Differs, typename Number>
void numberInOrder(qint64 count, Differs differs, Number number)
{
    const int parts = Parallel::rangeCount(count, Parallel::minimumRowsPerRange);
    std::vector<qint64> before(size_t(parts) + 1, 0);
    Parallel::forRanges(count, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int part) {
        qint64 starts = 0;
        for (qint64 i = std::max<qint64>(begin, 1); i < end; ++i)
            starts += differs(i) ? 1 : 0;
        before[size_t(part) + 1] = starts;
    });
    for (int part = 0; part < parts; ++part)
        before[size_t(part) + 1] += before[size_t(part)];
    Parallel::forRanges(count, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int part) {
        qint64 rank = before[size_t(part)];
        for (qint64 i = begin; i < end; ++i) {
            rank += i > 0 && differs(i) ? 1 : 0;
            number(i, rank);
        }
    });
}

// Ranks texts under the requested text order: equal texts (by that order) share a rank.
class TextRanker
{
public:
    TextRanker(bool localeAware, Qt::CaseSensitivity cs) : m_localeAware(localeAware), m_cs(cs) {}

    // Ranks the values of key named by which.
    void rank(const SortKeyColumn &key, FilledVector<DistinctValue> &values, const std::vector<int> &which) const
    {
        const int count = int(which.size());
        if (m_localeAware) {
            // The collation keys are made on every core, each thread with a collator of its own.
            const int parts = Parallel::rangeCount(count, Parallel::minimumRowsPerRange);
            std::vector<std::vector<QCollatorSortKey>> keysOfPart(static_cast<size_t>(parts));
            std::vector<const QCollatorSortKey *> keyOf(static_cast<size_t>(count));
            Parallel::forRanges(count, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int part) {
                QCollator collator{QLocale()};
                collator.setCaseSensitivity(m_cs);
                std::vector<QCollatorSortKey> &keys = keysOfPart[size_t(part)];
                keys.reserve(size_t(end - begin));
                // The collator takes a QString: the cell's own for the call.
                for (qint64 i = begin; i < end; ++i) {
                    keys.push_back(key.cellOf(values[size_t(which[size_t(i)])]).withText(
                        [&collator](const QString &text) { return collator.sortKey(text); }));
                }
                for (qint64 i = begin; i < end; ++i)
                    keyOf[size_t(i)] = &keys[size_t(i - begin)];
            });
            FilledVector<int> order(static_cast<size_t>(count));
            std::iota(order.begin(), order.end(), 0);
            auto compare = [&](int a, int b) { return keyOf[size_t(a)]->compare(*keyOf[size_t(b)]); };
            // Ties fall in any order: they share a rank.
            Parallel::sort(order, [&](int a, int b) { return compare(a, b) < 0; }, false);
            numberInOrder(
                count, [&](qint64 i) { return compare(order[size_t(i) - 1], order[size_t(i)]) != 0; },
                [&](qint64 i, qint64 rank) { values[size_t(which[size_t(order[size_t(i)])])].textRank = int(rank); });
        } else {
            FilledVector<int> sorted;
            FilledVector<unsigned char> differs;
            Parallel::sortByText(
                count, [&](int o) { return key.cellOf(values[size_t(which[size_t(o)])]); }, m_cs, sorted, differs);
            numberInOrder(
                count, [&](qint64 i) { return differs[size_t(i)] != 0; },
                [&](qint64 i, qint64 rank) { values[size_t(which[size_t(sorted[size_t(i)])])].textRank = int(rank); });
        }
    }

private:
    bool m_localeAware;
    Qt::CaseSensitivity m_cs;
};

// Position of a class in the key's direction: empty first ascending and last descending;
// parsed values before unparsed ones either way.
inline int classOrder(unsigned char cellClass, bool ascending)
{
    if (ascending)
        return cellClass;
    return cellClass == EmptyCell ? 3 : cellClass;
}

// < 0 when value a goes first in this direction, > 0 when b does, 0 when equal.
inline int compareValues(unsigned char ca, double va, int ra, unsigned char cb, double vb, int rb, bool ascending)
{
    if (ca != cb)
        return classOrder(ca, ascending) - classOrder(cb, ascending);
    int result = 0;
    if (ca == ParsedCell)
        result = va < vb ? -1 : (vb < va ? 1 : 0);
    else if (ca == UnparsedCell)
        result = ra < rb ? -1 : (rb < ra ? 1 : 0);
    return ascending ? result : -result;
}

// Whether more than half of the first rows' texts in the column have storage of their own.
bool mostlyStoredApart(const Dataset &table, int column, int trial)
{
    const int n = std::min(table.rowCount(), trial);
    QSet<const void *> storages;
    storages.reserve(n);
    for (int r = 0; r < n; ++r)
        storages.insert(TableStorage::cellView(table, r, column).storageKey());
    return n == trial && storages.size() > trial / 2;
}

// Whether the first rows' texts in the column hardly ever repeat: at most one in fifty does.
bool hardlyRepeated(const Dataset &table, int column, int trial)
{
    if (table.rowCount() < trial)
        return false;
    QSet<CellView> texts;
    texts.reserve(trial);
    for (int r = 0; r < trial; ++r)
        texts.insert(TableStorage::cellView(table, r, column));
    return texts.size() >= trial - trial / 50;
}

// The texts of the key's column by their storage, on every core: each range of rows finds the
// storages it holds, in the order its rows show them, and the ranges' storages are then joined in
// range order. The values are those of one pass over the rows that takes each new storage as a
// value, in the same order.
void valuesByStorage(SortKeyColumn &key)
{
    const int n = key.table->rowCount();
    struct Part
    {
        QHash<const void *, int> indexOf;
        // The first row of each storage.
        std::vector<int> rows;
    };
    std::vector<Part> parts(size_t(Parallel::rangeCount(n, Parallel::minimumRowsPerRange)));
    key.distinctOfRow.resize(size_t(n));
    Parallel::forRanges(n, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int part) {
        Part &own = parts[size_t(part)];
        for (int r = int(begin); r < end; ++r) {
            const void *storage = key.storageAt(r);
            auto found = own.indexOf.constFind(storage);
            if (found == own.indexOf.constEnd()) {
                found = own.indexOf.insert(storage, int(own.rows.size()));
                own.rows.push_back(r);
            }
            key.distinctOfRow[size_t(r)] = found.value();
        }
    });
    QHash<const void *, int> indexOf;
    std::vector<std::vector<int>> joined(parts.size());
    for (size_t part = 0; part < parts.size(); ++part) {
        for (int row : parts[part].rows) {
            const void *storage = key.storageAt(row);
            auto found = indexOf.constFind(storage);
            if (found == indexOf.constEnd()) {
                found = indexOf.insert(storage, int(key.distinct.size()));
                key.distinct.push_back(DistinctValue{row, 0, 0, UnparsedCell});
            }
            joined[part].push_back(found.value());
        }
    }
    Parallel::forRanges(n, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int part) {
        const std::vector<int> &index = joined[size_t(part)];
        for (qint64 r = begin; r < end; ++r)
            key.distinctOfRow[size_t(r)] = index[size_t(key.distinctOfRow[size_t(r)])];
    });
}

// The values of a number key whose cells are nearly all whole numbers written plainly: those the
// reader shares (StaticTexts) known by where their texts are kept, without a text read, others
// (ids past the shared numbers) by their digits, up to StaticTexts::wholeNumberLimit; none is
// grouped. The numbers present are marked by ranges of rows on the cores and become the first
// values, in ascending order; the other cells (empty ones, other numbers, words) are grouped by
// their texts after them. False, with nothing kept, when the other cells are too many for that.
bool valuesOfWholeNumbers(SortKeyColumn &key)
{
    const int n = key.table->rowCount();
    // Such texts read as their digits unless the locale writes digits of its own.
    if (QLocale().zeroDigit() != QLatin1Char('0'))
        return false;
    const int limit = StaticTexts::wholeNumberLimit(n);
    auto isShared = [&key, limit](int r, int &number) {
        // A cell holds every such number in its slot: a text held otherwise is no whole number
        // below the limit.
        const quint32 slot = key.slotAt(r);
        if (!CompactSlot::isNumber(slot) || CompactSlot::number(slot) < 0)
            return false;
        number = CompactSlot::number(slot);
        return number < limit;
    };
    // The first rows tell whether the column is one of such numbers.
    const int trial = std::min(n, 16384);
    int othersInTrial = 0;
    for (int r = 0, number = 0; r < trial; ++r)
        othersInTrial += isShared(r, number) ? 0 : 1;
    if (othersInTrial > trial / 64)
        return false;

    const int words = (limit + 63) / 64;
    const int parts = Parallel::rangeCount(n, Parallel::minimumRowsPerRange);
    std::vector<std::vector<quint64>> seenOfPart(static_cast<size_t>(parts));
    std::vector<std::vector<int>> othersOfPart(static_cast<size_t>(parts));
    key.distinctOfRow.resize(size_t(n));
    Parallel::forRanges(n, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int part) {
        std::vector<quint64> &seen = seenOfPart[size_t(part)];
        seen.assign(size_t(words), 0);
        for (int r = int(begin); r < end; ++r) {
            int number = 0;
            if (isShared(r, number)) {
                seen[size_t(number >> 6)] |= quint64(1) << (number & 63);
                key.distinctOfRow[size_t(r)] = number;
            } else {
                othersOfPart[size_t(part)].push_back(r);
            }
        }
    });
    size_t others = 0;
    for (const std::vector<int> &rowsOfPart : othersOfPart)
        others += rowsOfPart.size();
    if (others > size_t(n) / 32) {
        key.distinctOfRow = FilledVector<int>();
        return false;
    }
    // The numbers seen anywhere, and before each word of them how many.
    std::vector<quint64> seen(size_t(words), 0);
    for (const std::vector<quint64> &seenInPart : seenOfPart) {
        for (size_t w = 0; w < seen.size(); ++w)
            seen[w] |= seenInPart[w];
    }
    std::vector<int> before(size_t(words) + 1, 0);
    for (size_t w = 0; w < seen.size(); ++w)
        before[w + 1] = before[w] + int(qPopulationCount(seen[w]));
    const int numbers = before.back();
    key.sharedNumbers = numbers;
    FilledVector<DistinctValue> &distinct = key.distinct;
    distinct.resize(size_t(numbers));
    Parallel::forRanges(words, Parallel::minimumRowsPerRange / 64, [&](qint64 begin, qint64 end, int) {
        for (qint64 w = begin; w < end; ++w) {
            int index = before[size_t(w)];
            for (quint64 bits = seen[size_t(w)]; bits != 0; bits &= bits - 1) {
                const int number = int(w) * 64 + int(qCountTrailingZeroBits(bits));
                distinct[size_t(index++)] = DistinctValue{-1, double(number), 0, ParsedCell};
            }
        }
    });
    Parallel::forRanges(n, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int part) {
        const std::vector<int> &otherRows = othersOfPart[size_t(part)];
        auto other = otherRows.begin();
        for (int r = int(begin); r < end; ++r) {
            if (other != otherRows.end() && *other == r) {
                ++other;
                continue;
            }
            const int number = key.distinctOfRow[size_t(r)];
            const quint64 below = seen[size_t(number >> 6)] & ((quint64(1) << (number & 63)) - 1);
            key.distinctOfRow[size_t(r)] = before[size_t(number >> 6)] + int(qPopulationCount(below));
        }
    });
    // The other cells by their texts, in row order.
    QHash<CellView, int> byText;
    for (const std::vector<int> &otherRows : othersOfPart) {
        for (int r : otherRows) {
            const CellView text = key.cellAt(r);
            auto found = byText.constFind(text);
            if (found == byText.constEnd()) {
                found = byText.insert(text, int(distinct.size()));
                distinct.push_back(DistinctValue{r, 0, 0, UnparsedCell});
            }
            key.distinctOfRow[size_t(r)] = found.value();
        }
    }
    return true;
}

// Types and parses every distinct text of the key's column once.
void prepareKey(SortKeyColumn &key, const TextRanker &ranker)
{
    const Dataset &table = *key.table;
    const int n = table.rowCount();
    const int c = key.column;
    FilledVector<DistinctValue> &distinct = key.distinct;
    // Interned cells share storage, so most rows are found by their storage address alone. A
    // column whose texts are mostly stored apart (values that rarely repeat are not interned)
    // is looked up by text only: the addresses would cost a table entry per row for nothing.
    constexpr int addressTrial = 16384;
    // A text key is looked up by storage, on every core in a large table. A date key has its
    // texts hashed, and so has a text key whose first rows are mostly stored apart (texts that
    // rarely repeat). A number or text key of a large table whose first texts hardly repeat takes
    // every row as a value of its own: typing and ranking a row on the cores costs less than
    // finding the few rows that repeat its text, and equal values share a rank and a place all
    // the same.
    // A number key of whole numbers written plainly is typed by their values (shared ones by
    // where their texts are kept).
    const bool large = Parallel::rangeCount(n, Parallel::minimumRowsPerRange) > 1;
    const bool sharedNumbers = large && key.kind == NumberKey && valuesOfWholeNumbers(key);
    const bool byRow =
        large && !sharedNumbers && key.kind != DateKey && !key.repeats && hardlyRepeated(table, c, addressTrial);
    const bool shared =
        large && !sharedNumbers && !byRow && (key.kind != TextKey || mostlyStoredApart(table, c, addressTrial));
    if (sharedNumbers) {
        // Found already.
    } else if (byRow) {
        key.ownValues = true;
        distinct.resize(size_t(n));
        Parallel::forRanges(n, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
            for (int r = int(begin); r < end; ++r)
                distinct[size_t(r)].row = r;
        });
    } else if (shared) {
        // A large table finds its distinct texts on every core: each row learns the first row
        // with its text, and the first rows become the distinct values in row order.
        KeyGroups<CellView> groups(n);
        const qint64 block = Parallel::rowsPerStep();
        for (qint64 begin = 0; begin < n; begin += block) {
            groups.addRows(int(begin), int(std::min<qint64>(n, begin + block)),
                           [&key](int r, CellView &) { return key.cellAt(r); });
        }
        distinct.resize(size_t(Parallel::numberGroups(
            n, [&groups](qint64 r) { return qint64(groups.firstRow(int(r))); }, key.distinctOfRow)));
        Parallel::forRanges(n, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
            for (int r = int(begin); r < end; ++r) {
                if (groups.firstRow(r) == r)
                    distinct[size_t(key.distinctOfRow[size_t(r)])].row = r;
            }
        });
    } else if (large) {
        // A text key of a large table whose texts mostly share their storage: in a pass over
        // the rows the storages would never have been given up for the texts (fewer than half
        // of the first rows' storages differ).
        valuesByStorage(key);
    } else {
        key.distinctOfRow.resize(size_t(n));
        QHash<const void *, int> byStorage;
        QHash<CellView, int> byText;
        bool byAddress = true;
        for (int r = 0; r < n; ++r) {
            const CellView text = key.cellAt(r);
            const void *storage = text.storageKey();
            if (r == addressTrial && byStorage.size() > addressTrial / 2) {
                byAddress = false;
                byStorage = QHash<const void *, int>();
            }
            if (byAddress) {
                auto found = byStorage.constFind(storage);
                if (found != byStorage.constEnd()) {
                    key.distinctOfRow[size_t(r)] = found.value();
                    continue;
                }
            }
            // Equal texts stored apart are merged by text only where parsing them again would
            // cost; for a text key they simply receive equal ranks.
            int index = -1;
            if (key.kind != TextKey || !byAddress) {
                auto textFound = byText.constFind(text);
                if (textFound != byText.constEnd())
                    index = textFound.value();
            }
            if (index < 0) {
                index = int(distinct.size());
                distinct.push_back(DistinctValue{r, 0, 0, UnparsedCell});
                if (key.kind != TextKey || !byAddress)
                    byText.insert(text, index);
            }
            if (byAddress)
                byStorage.insert(storage, index);
            key.distinctOfRow[size_t(r)] = index;
        }
    }

    // Each distinct value typed on its own, on every core when there are many.
    const qint64 typed = key.sharedNumbers;
    Parallel::forRanges(qint64(distinct.size()) - typed, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
        // A locale of its own spares the thread the lock and shared count behind QLocale().
        const QLocale locale;
        // A whole number a compact cell holds in its slot is the value its digits read as, where
        // the locale reads plain digits (and a plain minus) as they are.
        const bool slotNumbers = locale.zeroDigit() == QLatin1Char('0');
        const bool negativeSlots = slotNumbers && locale.negativeSign() == QLatin1Char('-');
        for (qint64 i = typed + begin; i < typed + end; ++i) {
            DistinctValue &value = distinct[size_t(i)];
            value.value = 0;
            value.textRank = 0;
            // A compact cell's slot tells an empty cell and a whole number without its view.
            const quint32 slot = key.slotAt(value.row);
            if (slot == CompactSlot::Empty) {
                value.cellClass = EmptyCell;
                continue;
            }
            if (key.kind == NumberKey && CompactSlot::isNumber(slot) && slotNumbers
                && (CompactSlot::number(slot) >= 0 || negativeSlots)) {
                value.cellClass = ParsedCell;
                value.value = double(CompactSlot::number(slot));
                continue;
            }
            const CellView cell = key.cellOf(value);
            if (key.kind == TextKey) {
                value.cellClass = cell.isEmpty() ? EmptyCell : UnparsedCell;
                continue;
            }
            if (cell.isEmpty()) {
                value.cellClass = EmptyCell;
                continue;
            }
            if (key.kind == DateKey) {
                const QDate date = parseDate(cell.chars(), key.dateFormat);
                if (date.isValid()) {
                    value.cellClass = ParsedCell;
                    value.value = double(date.toJulianDay());
                    continue;
                }
            } else {
                bool ok = false;
                const double number = parseDoubleWithLocale(locale, cell.chars(), false, true, &ok);
                if (ok) {
                    value.cellClass = ParsedCell;
                    value.value = number;
                    continue;
                }
            }
            value.cellClass = UnparsedCell;
        }
    });
    std::vector<int> needText;
    if (key.kind == TextKey) {
        needText.resize(distinct.size());
        std::iota(needText.begin(), needText.end(), 0);
    } else {
        for (size_t i = size_t(typed); i < distinct.size(); ++i) {
            if (distinct[i].cellClass == UnparsedCell)
                needText.push_back(int(i));
        }
    }
    ranker.rank(key, distinct, needText);

    // The distinct values in the key's order, so that rows compare by one small number each.
    const qint64 count = qint64(distinct.size());
    const int parts = Parallel::rangeCount(count, Parallel::minimumRowsPerRange);
    std::vector<unsigned char> partUsable(size_t(parts), 1);
    std::vector<int> partRanks(size_t(parts), 0);
    Parallel::forRanges(count, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int part) {
        for (qint64 i = begin; i < end; ++i) {
            const DistinctValue &value = distinct[size_t(i)];
            if (value.cellClass == ParsedCell && std::isnan(value.value))
                partUsable[size_t(part)] = 0;
            partRanks[size_t(part)] = std::max(partRanks[size_t(part)], value.textRank + 1);
        }
    });
    key.placesUsable = std::all_of(partUsable.begin(), partUsable.end(), [](unsigned char usable) { return usable != 0; });
    if (!key.placesUsable)
        return;
    key.placeOf.resize(size_t(count));
    if (typed == count) {
        // Only the shared numbers, distinct and ascending already: each is its own place.
        Parallel::forRanges(count, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
            for (qint64 i = begin; i < end; ++i)
                key.placeOf[size_t(i)] = quint32(key.ascending ? i : count - 1 - i);
        });
        key.places = quint32(count);
    } else if (key.kind == TextKey) {
        // A text's rank is its place already: the empty text ranks first, as it goes ascending.
        // Descending reverses the ranks and puts the empty text, rank 0, last.
        const int ranks = count == 0 ? 0 : *std::max_element(partRanks.begin(), partRanks.end());
        Parallel::forRanges(count, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
            for (qint64 i = begin; i < end; ++i) {
                const DistinctValue &value = distinct[size_t(i)];
                if (key.ascending)
                    key.placeOf[size_t(i)] = quint32(value.textRank);
                else
                    key.placeOf[size_t(i)] = quint32(value.cellClass == EmptyCell ? ranks - 1 : ranks - 1 - value.textRank);
            }
        });
        key.places = quint32(ranks);
    } else {
        // The values' records are sorted themselves, so that a comparison reads what the sort
        // has at hand rather than the value a number points at.
        struct Typed
        {
            double value;
            int textRank;
            int index;
            unsigned char cellClass;
        };
        FilledVector<Typed> order(static_cast<size_t>(count));
        Parallel::forRanges(count, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
            for (qint64 i = begin; i < end; ++i) {
                const DistinctValue &value = distinct[size_t(i)];
                order[size_t(i)] = Typed{value.value, value.textRank, int(i), value.cellClass};
            }
        });
        auto compare = [&](const Typed &a, const Typed &b) {
            return compareValues(a.cellClass, a.value, a.textRank, b.cellClass, b.value, b.textRank, key.ascending);
        };
        auto less = [&](const Typed &a, const Typed &b) { return compare(a, b) < 0; };
        if (typed > 0) {
            // The shared numbers come in ascending order already: only the few other values are
            // sorted, then merged with them.
            if (!key.ascending)
                std::reverse(order.begin(), order.begin() + typed);
            std::sort(order.begin() + typed, order.end(), less);
            FilledVector<Typed> merged(static_cast<size_t>(count));
            std::merge(order.begin(), order.begin() + typed, order.begin() + typed, order.end(), merged.begin(), less);
            order.swap(merged);
        } else {
            // Ties fall in any order: they share a place.
            Parallel::sort(order, less, false);
        }
        qint64 last = -1;
        numberInOrder(
            count, [&](qint64 i) { return compare(order[size_t(i) - 1], order[size_t(i)]) != 0; },
            [&](qint64 i, qint64 place) {
                key.placeOf[size_t(order[size_t(i)].index)] = quint32(place);
                if (i == count - 1)
                    last = place;
            });
        key.places = quint32(last + 1);
    }
}

// < 0 when row a goes first under this key, > 0 when b does, 0 when equal.
inline int compareRows(const SortKeyColumn &key, int a, int b)
{
    const DistinctValue &va = key.valueOf(a);
    const DistinctValue &vb = key.valueOf(b);
    return compareValues(va.cellClass, va.value, va.textRank, vb.cellClass, vb.value, vb.textRank, key.ascending);
}

// Whether every row's places under the keys, taken in turn, are at most those of the next row:
// the rows are then in the order a stable sort gives. Needs places usable in every key.
bool inKeyOrder(const std::vector<SortKeyColumn> &columns, int n)
{
    if (n < 2)
        return true;
    const qint64 pairs = n - 1;
    std::vector<unsigned char> ordered(size_t(Parallel::rangeCount(pairs, Parallel::minimumRowsPerRange)), 1);
    Parallel::forRanges(pairs, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int part) {
        for (qint64 r = begin; r < end; ++r) {
            for (const SortKeyColumn &key : columns) {
                const quint32 a = key.place(int(r));
                const quint32 b = key.place(int(r) + 1);
                if (a < b)
                    break;
                if (a > b) {
                    ordered[size_t(part)] = 0;
                    return;
                }
            }
        }
    });
    return std::all_of(ordered.begin(), ordered.end(), [](unsigned char flag) { return flag != 0; });
}

// Bits that hold every number below count.
int bitsFor(quint64 count)
{
    int bits = 0;
    for (quint64 largest = count > 0 ? count - 1 : 0; largest != 0; largest >>= 1)
        ++bits;
    return bits;
}

// Ties for the rank: same day, same number, else identical texts.
bool sameForRank(const SortKeyColumn &key, const RowView &rowA, const RowView &rowB, int a, int b)
{
    if (key.kind != TextKey) {
        const DistinctValue &va = key.valueOf(a);
        const DistinctValue &vb = key.valueOf(b);
        if (va.cellClass == ParsedCell && vb.cellClass == ParsedCell)
            return va.value == vb.value;
    }
    return rowA.at(key.column) == rowB.at(key.column);
}

// Whether the rows are sorted by their texts alone: a single text key, compared code unit by
// code unit, of a large table whose first texts hardly repeat. Its texts sorted with the rows'
// own order among equals are then the rows' order, and no value needs a rank or a place.
bool sortedByTextAlone(std::vector<SortKeyColumn> &columns, const Dataset &table, bool localeAware)
{
    constexpr int trial = 16384;
    if (columns.size() != 1 || columns.front().kind != TextKey || localeAware
        || Parallel::rangeCount(table.rowCount(), Parallel::minimumRowsPerRange) <= 1)
        return false;
    SortKeyColumn &key = columns.front();
    key.repeats = !hardlyRepeated(table, key.column, trial);
    return !key.repeats;
}

// The rows in the stable order of the keys, when every key's places and the row's position fit in
// 64 bits together; else false. Each row's places are packed above its position into one number,
// the first key's highest, and the numbers are sorted by the places' bits: rows of equal places
// keep their order, a stable sort at the cost of sorting integers. The row at position i is then
// sorted[i] & rowMask; spare is left with room for as many numbers.
bool sortByPlaces(const std::vector<SortKeyColumn> &columns, int n, FilledVector<quint64> &sorted,
                  FilledVector<quint64> &spare, quint64 &rowMask)
{
    const int rowBits = bitsFor(quint64(n));
    int bits = rowBits;
    std::vector<int> keyBits;
    for (const SortKeyColumn &key : columns) {
        if (!key.placesUsable)
            return false;
        keyBits.push_back(bitsFor(key.places));
        bits += keyBits.back();
    }
    if (bits > 64)
        return false;
    sorted.resize(static_cast<size_t>(n));
    Parallel::forRanges(n, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
        for (qint64 r = begin; r < end; ++r) {
            quint64 value = 0;
            for (size_t k = 0; k < columns.size(); ++k) {
                if (keyBits[k] > 0)
                    value = (value << keyBits[k]) | columns[k].place(int(r));
            }
            sorted[size_t(r)] = rowBits == 0 ? value : (value << rowBits) | quint64(r);
        }
    });
    Parallel::sortByBits(sorted, spare, rowBits, bits);
    rowMask = rowBits == 64 ? ~quint64(0) : (quint64(1) << rowBits) - 1;
    return true;
}

// Puts the rows of a list of its own in the order rowAt(i) gives, without copying one: each row's
// handle (a row of texts' list, a compact row's block pointer) is moved bit for bit (as Qt
// relocates its own), so that no row's shared count is touched. held is room for a number per row.
template <typename Rows, typename RowAt>
void moveRowsInOrder(Rows &rows, RowAt rowAt, FilledVector<quint64> &held)
{
    using Row = typename Rows::value_type;
    static_assert(sizeof(Row) == sizeof(quint64) && QTypeInfo<Row>::isRelocatable,
                  "a row is one relocatable pointer");
    const int n = rows.size();
    held.resize(static_cast<size_t>(n));
    const typename Rows::iterator first = rows.begin();
    Parallel::forRanges(n, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
        for (qint64 r = begin; r < end; ++r)
            std::memcpy(&held[size_t(r)], static_cast<const void *>(&first[int(r)]), sizeof(quint64));
    });
    Parallel::forRanges(n, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
        for (qint64 i = begin; i < end; ++i)
            std::memcpy(static_cast<void *>(&first[int(i)]), &held[size_t(rowAt(i))], sizeof(quint64));
    });
}

// The rows in the order rowAt(i) gives, as a new list sharing each row with the old one (rows
// shared with another table): each thread fills its own range.
template <typename Rows, typename RowAt>
Rows rowsInOrder(const Rows &source, Rows copies, RowAt rowAt)
{
    const int n = source.size();
    const typename Rows::iterator first = copies.begin();
    Parallel::forRanges(n, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
        for (qint64 i = begin; i < end; ++i)
            first[int(i)] = source.at(rowAt(i));
    });
    return copies;
}

} // namespace

bool Dataset::sort(const QList<int> &keys, const QStringList &dateFormats, bool addRank, int rankType,
                   int rankBy, bool localeAware, bool caseSensitive, bool intelligent, QString *messages,
                   const std::function<void(double)> &betweenSteps)
{
    auto stepDone = [&betweenSteps](double fraction) {
        if (betweenSteps)
            betweenSteps(fraction);
    };
    // 1. Typing of every key's column.
    std::vector<SortKeyColumn> columns;
    columns.reserve(size_t(keys.size()));
    for (int k : keys) {
        // A key outside the table would read past the rows; such keys are ignored.
        if (k == 0 || std::abs(k) > m_columnCount)
            continue;
        SortKeyColumn key;
        key.table = this;
        key.column = std::abs(k) - 1;
        key.ascending = k > 0;
        if (intelligent) {
            QString format;
            if (detectDateFormat(key.column, dateFormats, &format, 50)) {
                key.kind = DateKey;
                key.dateFormat = format;
            } else if (isNumericColumn(key.column, true, 100)) {
                key.kind = NumberKey;
            }
        }
        columns.push_back(std::move(key));
    }

    if (rankBy > m_columnCount)
        rankBy = 0;
    bool moved = false;
    if (hasRows() && !columns.empty()) {
        // 2. Keys parsed once, then a stable sort of row positions.
        const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
        const int n = rowCount();
        // The row at position i of the result: sorted[i] & rowMask, or row i itself while sorted
        // is empty.
        FilledVector<quint64> sorted;
        FilledVector<quint64> spare;
        quint64 rowMask = ~quint64(0);
        stepDone(0.0);
        if (sortedByTextAlone(columns, *this, localeAware)) {
            const SortKeyColumn &key = columns.front();
            FilledVector<unsigned char> differs;
            Parallel::sortByText(
                n, [&key](int r) { return key.cellAt(r); }, cs, sorted, differs, !key.ascending);
        } else {
            const TextRanker ranker(localeAware, cs);
            for (SortKeyColumn &key : columns)
                prepareKey(key, ranker);
        }
        // The same steps whichever way the keys were read, so that what is reported does not
        // depend on the number of threads.
        stepDone(0.4);
        bool packable = sorted.empty();
        for (const SortKeyColumn &key : columns)
            packable = packable && key.placesUsable;
        // Rows already in order (a table sorted before, ids that ascend) stay where they are.
        const bool inOrder = packable && inKeyOrder(columns, n);
        if (sorted.empty() && !inOrder && !sortByPlaces(columns, n, sorted, spare, rowMask)) {
            sorted.resize(static_cast<size_t>(n));
            Parallel::forRanges(n, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
                std::iota(sorted.begin() + begin, sorted.begin() + end, quint64(begin));
            });
            Parallel::sort(
                sorted,
                [&columns](quint64 a, quint64 b) {
                    for (const SortKeyColumn &key : columns) {
                        const int result = compareRows(key, int(a), int(b));
                        if (result != 0)
                            return result < 0;
                    }
                    return false;
                },
                true);
        }
        stepDone(0.9);
        const auto rowAt = [&sorted, rowMask](qint64 i) {
            return sorted.empty() ? int(i) : int(sorted[size_t(i)] & rowMask);
        };
        std::vector<unsigned char> partMoved(size_t(Parallel::rangeCount(n, Parallel::minimumRowsPerRange)), 0);
        Parallel::forRanges(n, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int part) {
            for (qint64 i = begin; i < end && !partMoved[size_t(part)]; ++i)
                partMoved[size_t(part)] = rowAt(i) != i;
        });
        moved = std::any_of(partMoved.begin(), partMoved.end(), [](unsigned char flag) { return flag != 0; });
        // Rows of this table alone move as they are, through the sort's spare room; rows shared
        // with another table are shared again by a new list in the new order. Nothing here looks
        // at a stop: once they move, they move to the end.
        if (moved) {
            if (m_compact.isDetached())
                moveRowsInOrder(m_compact, rowAt, spare);
            else
                m_compact = rowsInOrder(m_compact, QVector<CompactRow>(n), rowAt);
        }

        // 3. Ranks, group by group, written into the last column.
        if (addRank && m_columnCount > 0) {
            std::vector<int> order(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i)
                order[size_t(i)] = rowAt(i);
            std::vector<std::vector<int>> groups;
            if (rankBy <= 0) {
                groups.emplace_back(order.begin(), order.end());
            } else {
                // The cells are read while the groups are made, before any rank is written.
                QHash<CellView, int> groupOf;
                for (int i = 0; i < n; ++i) {
                    const CellView text = TableStorage::cellView(*this, i, rankBy - 1);
                    auto it = groupOf.constFind(text);
                    int g;
                    if (it == groupOf.constEnd()) {
                        g = int(groups.size());
                        groupOf.insert(text, g);
                        groups.emplace_back();
                    } else {
                        g = it.value();
                    }
                    groups[size_t(g)].push_back(order[size_t(i)]);
                }
            }
            std::vector<int> positionOf(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i)
                positionOf[size_t(order[size_t(i)])] = i;
            const int lastColumn = m_columnCount - 1;
            // A compact table's rank texts go into its store (a writable one, taken here on the
            // calling thread); a whole rank is held in its slot.
            TableTexts *store = writableTexts();
            for (const std::vector<int> &members : groups) {
                const int size = int(members.size());
                // Tie groups as [first, end) ranges of members.
                std::vector<int> starts;
                for (int m = 0; m < size; ++m) {
                    bool tied = m > 0;
                    if (tied) {
                        const int a = members[size_t(m - 1)];
                        const int b = members[size_t(m)];
                        const RowView rowA = TableStorage::rowView(*this, positionOf[size_t(a)]);
                        const RowView rowB = TableStorage::rowView(*this, positionOf[size_t(b)]);
                        for (const SortKeyColumn &key : columns) {
                            if (!sameForRank(key, rowA, rowB, a, b)) {
                                tied = false;
                                break;
                            }
                        }
                    }
                    if (!tied)
                        starts.push_back(m);
                }
                starts.push_back(size);
                double running = 0;
                for (size_t t = 0; t + 1 < starts.size(); ++t) {
                    const int first = starts[t] + 1;
                    const int tieSize = starts[t + 1] - starts[t];
                    const int last = first + tieSize - 1;
                    double rank = first;
                    switch (rankTypeFromInt(rankType)) {
                    case RankType::Average:
                        rank = (first + last) * 0.5;
                        break;
                    case RankType::Maximum:
                        rank = last;
                        break;
                    case RankType::Dense:
                        rank = double(t + 1);
                        break;
                    case RankType::Cumulative:
                        running += double(tieSize) / double(size);
                        rank = running;
                        break;
                    case RankType::Minimum:
                        rank = first;
                        break;
                    }
                    // One interned text per tie group, written straight into its rows.
                    QString text = formatDouble(rank, false, -1, true);
                    const quint32 slot = CompactCells::encode(*store, lastColumn, QStringView(text));
                    for (int m = starts[t]; m < starts[t + 1]; ++m)
                        m_compact[positionOf[size_t(members[size_t(m)])]].set(lastColumn, slot);
                }
            }
        }
        clearTypedPairCaches();
    }

    if (messages) {
        QStringList lines;
        for (const SortKeyColumn &key : columns) {
            QString type = QStringLiteral("Text");
            if (key.kind == DateKey)
                type = QStringLiteral("Date (%1)").arg(key.dateFormat);
            else if (key.kind == NumberKey)
                type = QStringLiteral("Numeric");
            lines.append(QStringLiteral("Column '%1' sorted %2 as %3")
                             .arg(columnName(key.column),
                                  key.ascending ? QStringLiteral("ascending") : QStringLiteral("descending"),
                                  type));
        }
        *messages = lines.join(QLatin1Char('\n'));
    }
    return moved;
}

void Dataset::parseTypedPair(const QString &a, const QString &b, const QString &formatA,
                             const QString &formatB, bool &bothDates, QDate &dateA, QDate &dateB,
                             bool tryNumbers, bool &bothNumbers, double &numberA, double &numberB)
{
    bothDates = false;
    bothNumbers = false;
    if (!formatA.isEmpty() && !formatB.isEmpty()) {
        dateA = cachedTypedPairDate(a, formatA);
        if (dateA.isValid()) {
            dateB = cachedTypedPairDate(b, formatB);
            bothDates = dateB.isValid();
        }
    }
    if (!tryNumbers || bothDates)
        return;
    auto &numbers = typedPairNumberCache();
    auto &identities = typedPairIdentityCache();
    auto cachedNumber = [&numbers, &identities, &bothNumbers](const QString &text, double &number) {
        if (const ParsedNumber *known = identities.find(text)) {
            number = known->value;
            bothNumbers = known->isNumber;
            return;
        }
        auto it = numbers.constFind(text);
        if (it != numbers.constEnd()) {
            number = it.value();
            bothNumbers = true;
        } else {
            number = parseDouble(text, false, true, &bothNumbers);
            if (bothNumbers)
                numbers.insert(text, number);
        }
        identities.insert(text, ParsedNumber{number, bothNumbers});
    };
    cachedNumber(a, numberA);
    if (!bothNumbers)
        return;
    cachedNumber(b, numberB);
}

void parseTypedPairOfCell(const CellView &a, const QString &b, const QString &formatA, const QString &formatB,
                          bool &bothDates, QDate &dateA, QDate &dateB, bool tryNumbers, bool &bothNumbers,
                          double &numberA, double &numberB)
{
    bothDates = false;
    bothNumbers = false;
    if (!formatA.isEmpty() && !formatB.isEmpty()) {
        dateA = cachedTypedPairDateByIdentity(a, formatA);
        if (dateA.isValid()) {
            dateB = cachedTypedPairDateByIdentity(b, formatB);
            bothDates = dateB.isValid();
        }
    }
    if (!tryNumbers || bothDates)
        return;
    auto &identities = typedPairIdentityCache();
    if (const ParsedNumber *known = identities.find(a)) {
        numberA = known->value;
        bothNumbers = known->isNumber;
    } else {
        // The cell's own characters: no QString of it, and none kept by the content cache.
        numberA = parseDoubleWithLocale(QLocale(), a.chars(), false, true, &bothNumbers);
        identities.insert(a, ParsedNumber{numberA, bothNumbers});
    }
    if (!bothNumbers)
        return;
    if (const ParsedNumber *known = identities.find(b)) {
        numberB = known->value;
        bothNumbers = known->isNumber;
        return;
    }
    numberB = parseDouble(b, false, true, &bothNumbers);
    identities.insert(b, ParsedNumber{numberB, bothNumbers});
}

void Dataset::clearTypedPairCaches()
{
    typedPairDateCache().clear();
    typedPairNumberCache().clear();
    typedPairIdentityCache().clear();
    typedPairDateIdentityCaches().clear();
}
