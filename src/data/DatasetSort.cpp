// Sorting rows by several typed keys, ranks, and the typed comparison of two cell texts.
//
// Every key is typed and parsed once per distinct cell before sorting, so the comparator only
// compares small numbers. Empty cells come first ascending and last descending; in a number or
// date column the values that parse come before those that don't, which compare as text. That
// keeps the comparison a strict weak order, which std::stable_sort needs.
#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/KeyGroups.h"
#include "data/Parallel.h"
#include "data/ParallelSort.h"
#include "data/RankType.h"
#include "data/TextIdentityCache.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>
#include <QPair>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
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

enum KeyKind
{
    TextKey,
    NumberKey,
    DateKey
};

// Class of one cell under a typed key.
enum CellClass : unsigned char
{
    EmptyCell = 0,
    ParsedCell = 1,
    UnparsedCell = 2
};

struct SortKeyColumn
{
    int column = 0;
    bool ascending = true;
    KeyKind kind = TextKey;
    QString dateFormat;
    // Per row: class, parsed value (number or Julian day) and rank among the texts.
    std::vector<unsigned char> cellClass;
    std::vector<double> value;
    std::vector<int> textRank;
    // Per row: the place of its value among the key's distinct values in the key's order, equal
    // values sharing a place; usable when the values are strictly ordered (no NaN).
    std::vector<quint32> place;
    quint32 places = 0;
    bool placesUsable = false;
};

// A distinct text of a key's column, the cell it was first seen in: the table's rows outlive the
// sort's preparation.
struct DistinctValue
{
    const QString *text = nullptr;
    double value = 0;
    int textRank = 0;
    unsigned char cellClass = UnparsedCell;
};

// Ranks texts under the requested text order: equal texts (by that order) share a rank.
class TextRanker
{
public:
    TextRanker(bool localeAware, Qt::CaseSensitivity cs) : m_localeAware(localeAware), m_cs(cs)
    {
        if (m_localeAware) {
            m_collator.setLocale(QLocale());
            m_collator.setCaseSensitivity(cs);
        }
    }

    void rank(std::vector<DistinctValue> &values, const std::vector<int> &which) const
    {
        std::vector<int> order = which;
        if (m_localeAware) {
            std::vector<QCollatorSortKey> keys;
            keys.reserve(values.size());
            std::vector<int> keyOf(values.size(), -1);
            for (int i : order) {
                keyOf[size_t(i)] = int(keys.size());
                keys.push_back(m_collator.sortKey(*values[size_t(i)].text));
            }
            auto compare = [&](int a, int b) {
                return keys[size_t(keyOf[size_t(a)])].compare(keys[size_t(keyOf[size_t(b)])]);
            };
            // Ties fall in any order: they share a rank.
            Parallel::sort(order, [&](int a, int b) { return compare(a, b) < 0; }, false);
            assign(values, order, compare);
        } else {
            std::vector<int> sorted;
            std::vector<unsigned char> differs;
            Parallel::sortByText(
                int(order.size()), [&](int o) -> const QString & { return *values[size_t(order[size_t(o)])].text; },
                m_cs, sorted, differs);
            int rank = 0;
            for (size_t i = 0; i < sorted.size(); ++i) {
                rank += differs[i];
                values[size_t(order[size_t(sorted[i])])].textRank = rank;
            }
        }
    }

private:
    template<typename Compare>
    static void assign(std::vector<DistinctValue> &values, const std::vector<int> &order, Compare compare)
    {
        int rank = 0;
        for (size_t i = 0; i < order.size(); ++i) {
            if (i > 0 && compare(order[i - 1], order[i]) != 0)
                ++rank;
            values[size_t(order[i])].textRank = rank;
        }
    }

    bool m_localeAware;
    Qt::CaseSensitivity m_cs;
    QCollator m_collator;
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
bool mostlyStoredApart(const Dataset::Rows &rows, int column, int trial)
{
    const int n = std::min(rows.size(), trial);
    QSet<const QChar *> storages;
    storages.reserve(n);
    for (int r = 0; r < n; ++r)
        storages.insert(rows.at(r).at(column).constData());
    return n == trial && storages.size() > trial / 2;
}

// Whether the first rows' texts in the column hardly ever repeat: at most one in fifty does.
bool hardlyRepeated(const Dataset::Rows &rows, int column, int trial)
{
    if (rows.size() < trial)
        return false;
    QSet<QString> texts;
    texts.reserve(trial);
    for (int r = 0; r < trial; ++r)
        texts.insert(rows.at(r).at(column));
    return texts.size() >= trial - trial / 50;
}

// Types and parses every distinct text of the key's column once.
void prepareKey(SortKeyColumn &key, const Dataset::Rows &rows, const TextRanker &ranker)
{
    const int n = rows.size();
    const int c = key.column;
    std::vector<int> distinctOfRow(static_cast<size_t>(n));
    std::vector<DistinctValue> distinct;
    // Interned cells share storage, so most rows are found by their storage address alone. A
    // column whose texts are mostly stored apart (values that rarely repeat are not interned)
    // is looked up by text only: the addresses would cost a table entry per row for nothing.
    QHash<const QChar *, int> byStorage;
    QHash<QString, int> byText;
    bool byAddress = true;
    constexpr int addressTrial = 16384;
    // A text key is looked up by storage below, which for the usual shared texts is quicker on
    // one thread than hashing them on every core. A date key has its texts hashed, and so has a
    // text key whose first rows are mostly stored apart (texts that rarely repeat). A number or
    // text key of a large table whose first texts hardly repeat takes every row as a value of
    // its own: typing and ranking a row on the cores costs less than finding the few rows that
    // repeat its text, and equal values share a rank and a place all the same.
    const bool large = Parallel::rangeCount(n, Parallel::minimumRowsPerRange) > 1;
    const bool byRow = large && key.kind != DateKey && hardlyRepeated(rows, c, addressTrial);
    const bool shared = large && !byRow && (key.kind != TextKey || mostlyStoredApart(rows, c, addressTrial));
    if (byRow) {
        distinct.resize(size_t(n));
        Parallel::forRanges(n, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
            for (int r = int(begin); r < end; ++r) {
                distinct[size_t(r)].text = &rows.at(r).at(c);
                distinctOfRow[size_t(r)] = r;
            }
        });
    }
    if (shared) {
        // A large table finds its distinct texts on every core: each row learns the first row
        // with its text, and the first rows become the distinct values in row order.
        KeyGroups<QString> groups(n);
        const qint64 block = Parallel::rowsPerStep();
        for (qint64 begin = 0; begin < n; begin += block) {
            groups.addRows(int(begin), int(std::min<qint64>(n, begin + block)),
                           [&rows, c](int r, QString &) -> const QString & { return rows.at(r).at(c); });
        }
        distinct.resize(size_t(Parallel::numberGroups(
            n, [&groups](qint64 r) { return qint64(groups.firstRow(int(r))); }, distinctOfRow)));
        Parallel::forRanges(n, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
            for (int r = int(begin); r < end; ++r) {
                if (groups.firstRow(r) == r)
                    distinct[size_t(distinctOfRow[size_t(r)])].text = &rows.at(r).at(c);
            }
        });
    }
    for (int r = 0; r < n && !shared && !byRow; ++r) {
        const QString &text = rows.at(r).at(c);
        const QChar *storage = text.constData();
        if (r == addressTrial && byStorage.size() > addressTrial / 2) {
            byAddress = false;
            byStorage = QHash<const QChar *, int>();
        }
        if (byAddress) {
            auto found = byStorage.constFind(storage);
            if (found != byStorage.constEnd()) {
                distinctOfRow[size_t(r)] = found.value();
                continue;
            }
        }
        // Equal texts stored apart are merged by text only where parsing them again would cost;
        // for a text key they simply receive equal ranks.
        int index = -1;
        if (key.kind != TextKey || !byAddress) {
            auto textFound = byText.constFind(text);
            if (textFound != byText.constEnd())
                index = textFound.value();
        }
        if (index < 0) {
            index = int(distinct.size());
            DistinctValue value;
            value.text = &text;
            distinct.push_back(value);
            if (key.kind != TextKey || !byAddress)
                byText.insert(text, index);
        }
        if (byAddress)
            byStorage.insert(storage, index);
        distinctOfRow[size_t(r)] = index;
    }

    // Each distinct value typed on its own, on every core when there are many.
    Parallel::forRanges(qint64(distinct.size()), Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
        // A locale of its own spares the thread the lock and shared count behind QLocale().
        const QLocale locale;
        for (qint64 i = begin; i < end; ++i) {
            DistinctValue &value = distinct[size_t(i)];
            if (key.kind == TextKey) {
                value.cellClass = value.text->isEmpty() ? EmptyCell : UnparsedCell;
                continue;
            }
            if (value.text->isEmpty()) {
                value.cellClass = EmptyCell;
                continue;
            }
            if (key.kind == DateKey) {
                const QDate date = parseDate(*value.text, key.dateFormat);
                if (date.isValid()) {
                    value.cellClass = ParsedCell;
                    value.value = double(date.toJulianDay());
                    continue;
                }
            } else {
                bool ok = false;
                const double number = parseDoubleWithLocale(locale, *value.text, false, true, &ok);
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
    for (size_t i = 0; i < distinct.size(); ++i) {
        if (key.kind == TextKey || distinct[i].cellClass == UnparsedCell)
            needText.push_back(int(i));
    }
    ranker.rank(distinct, needText);

    key.cellClass.resize(size_t(n));
    key.value.resize(size_t(n));
    key.textRank.resize(size_t(n));
    Parallel::forRanges(n, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
        for (qint64 r = begin; r < end; ++r) {
            const DistinctValue &value = distinct[size_t(distinctOfRow[size_t(r)])];
            key.cellClass[size_t(r)] = value.cellClass;
            key.value[size_t(r)] = value.value;
            key.textRank[size_t(r)] = value.textRank;
        }
    });

    // The distinct values in the key's order, so that rows compare by one small number each.
    key.placesUsable = true;
    for (const DistinctValue &value : distinct) {
        if (value.cellClass == ParsedCell && std::isnan(value.value))
            key.placesUsable = false;
    }
    if (!key.placesUsable)
        return;
    std::vector<quint32> placeOf(distinct.size());
    if (key.kind == TextKey) {
        // A text's rank is its place already: the empty text ranks first, as it goes ascending.
        // Descending reverses the ranks and puts the empty text, rank 0, last.
        int ranks = 0;
        for (const DistinctValue &value : distinct)
            ranks = std::max(ranks, value.textRank + 1);
        for (size_t i = 0; i < distinct.size(); ++i) {
            const DistinctValue &value = distinct[i];
            if (key.ascending)
                placeOf[i] = quint32(value.textRank);
            else
                placeOf[i] = quint32(value.cellClass == EmptyCell ? ranks - 1 : ranks - 1 - value.textRank);
        }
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
        std::vector<Typed> order(distinct.size());
        Parallel::forRanges(qint64(order.size()), Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
            for (qint64 i = begin; i < end; ++i) {
                const DistinctValue &value = distinct[size_t(i)];
                order[size_t(i)] = Typed{value.value, value.textRank, int(i), value.cellClass};
            }
        });
        auto compare = [&](const Typed &a, const Typed &b) {
            return compareValues(a.cellClass, a.value, a.textRank, b.cellClass, b.value, b.textRank, key.ascending);
        };
        // Ties fall in any order: they share a place.
        Parallel::sort(order, [&](const Typed &a, const Typed &b) { return compare(a, b) < 0; }, false);
        quint32 place = 0;
        for (size_t i = 0; i < order.size(); ++i) {
            if (i > 0 && compare(order[i - 1], order[i]) != 0)
                ++place;
            placeOf[size_t(order[i].index)] = place;
        }
        key.places = order.empty() ? 0 : place + 1;
    }
    key.place.resize(size_t(n));
    Parallel::forRanges(n, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
        for (qint64 r = begin; r < end; ++r)
            key.place[size_t(r)] = placeOf[size_t(distinctOfRow[size_t(r)])];
    });
}

// < 0 when row a goes first under this key, > 0 when b does, 0 when equal.
inline int compareRows(const SortKeyColumn &key, int a, int b)
{
    return compareValues(key.cellClass[size_t(a)], key.value[size_t(a)], key.textRank[size_t(a)],
                         key.cellClass[size_t(b)], key.value[size_t(b)], key.textRank[size_t(b)], key.ascending);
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
                const quint32 a = key.place[size_t(r)];
                const quint32 b = key.place[size_t(r) + 1];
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
bool sameForRank(const SortKeyColumn &key, const QStringList &rowA, const QStringList &rowB, int a, int b)
{
    if (key.kind != TextKey && key.cellClass[size_t(a)] == ParsedCell &&
        key.cellClass[size_t(b)] == ParsedCell)
        return key.value[size_t(a)] == key.value[size_t(b)];
    return rowA.at(key.column) == rowB.at(key.column);
}

} // namespace

void Dataset::sort(const QList<int> &keys, const QStringList &dateFormats, bool addRank, int rankType,
                   int rankBy, bool localeAware, bool caseSensitive, bool intelligent, QString *messages)
{
    // 1. Typing of every key's column.
    std::vector<SortKeyColumn> columns;
    columns.reserve(size_t(keys.size()));
    for (int k : keys) {
        // A key outside the table would read past the rows; such keys are ignored.
        if (k == 0 || std::abs(k) > m_columnCount)
            continue;
        SortKeyColumn key;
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
        columns.push_back(key);
    }

    if (rankBy > m_columnCount)
        rankBy = 0;
    if (!m_rows.isEmpty() && !columns.empty()) {
        // 2. Keys parsed once, then a stable sort of row positions.
        const TextRanker ranker(localeAware, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
        for (SortKeyColumn &key : columns)
            prepareKey(key, m_rows, ranker);
        const int n = m_rows.size();
        std::vector<int> order(static_cast<size_t>(n));
        // When every key's place and the row's position fit in one 64-bit number, sorting those
        // numbers gives the stable order at the cost of sorting integers.
        const int rowBits = bitsFor(quint64(n));
        int bits = rowBits;
        bool packed = true;
        for (const SortKeyColumn &key : columns) {
            packed = packed && key.placesUsable;
            bits += bitsFor(key.places);
        }
        // A row's places under every key in one number, the first key's highest.
        auto packedPlaces = [&columns](int r) {
            quint64 value = 0;
            for (const SortKeyColumn &key : columns) {
                const int keyBits = bitsFor(key.places);
                value = keyBits == 0 ? value : (value << keyBits) | key.place[size_t(r)];
            }
            return value;
        };
        if (packed && inKeyOrder(columns, n)) {
            // Rows already in order (a table sorted before, ids that ascend) stay where they are.
            for (int i = 0; i < n; ++i)
                order[size_t(i)] = i;
        } else if (packed && bits - rowBits <= rowBits + 1) {
            // No more places together than twice the rows: each row counted into the bucket of
            // its places, in row order, gives the stable order without comparing.
            std::vector<quint32> keyOf(static_cast<size_t>(n));
            Parallel::forRanges(n, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
                for (qint64 r = begin; r < end; ++r)
                    keyOf[size_t(r)] = quint32(packedPlaces(int(r)));
            });
            std::vector<int> next((size_t(1) << (bits - rowBits)) + 1, 0);
            for (int r = 0; r < n; ++r)
                ++next[size_t(keyOf[size_t(r)]) + 1];
            std::partial_sum(next.begin(), next.end(), next.begin());
            for (int r = 0; r < n; ++r)
                order[size_t(next[size_t(keyOf[size_t(r)])]++)] = r;
        } else if (packed && bits <= 64) {
            std::vector<quint64> keysAndRows(static_cast<size_t>(n));
            Parallel::forRanges(n, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
                for (qint64 r = begin; r < end; ++r) {
                    const quint64 value = packedPlaces(int(r));
                    keysAndRows[size_t(r)] = rowBits == 0 ? value : (value << rowBits) | quint64(r);
                }
            });
            // The row in the low bits makes every number distinct: any sort gives one order.
            Parallel::sort(keysAndRows, std::less<quint64>(), false);
            const quint64 rowMask = rowBits == 64 ? ~quint64(0) : (quint64(1) << rowBits) - 1;
            for (int i = 0; i < n; ++i)
                order[size_t(i)] = int(keysAndRows[size_t(i)] & rowMask);
        } else {
            for (int i = 0; i < n; ++i)
                order[size_t(i)] = i;
            Parallel::sort(
                order,
                [&columns](int a, int b) {
                    for (const SortKeyColumn &key : columns) {
                        const int result = compareRows(key, a, b);
                        if (result != 0)
                            return result < 0;
                    }
                    return false;
                },
                true);
        }
        // The result rows are made on this thread, then filled on every core, each thread
        // writing only its own range of them.
        Rows sorted;
        bool moved = false;
        for (int i = 0; i < n && !moved; ++i)
            moved = order[size_t(i)] != i;
        if (!moved) {
            sorted = m_rows;
        } else {
            sorted.reserve(n);
            for (int i = 0; i < n; ++i)
                sorted.append(QStringList());
            sorted.detach();
            const Rows &source = m_rows;
            Parallel::forRanges(n, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
                for (qint64 i = begin; i < end; ++i)
                    sorted[int(i)] = source.at(order[size_t(i)]);
            });
        }

        // 3. Ranks, group by group, written into the last column.
        if (addRank && m_columnCount > 0) {
            std::vector<std::vector<int>> groups;
            if (rankBy <= 0) {
                groups.emplace_back(order.begin(), order.end());
            } else {
                QHash<QString, int> groupOf;
                for (int i = 0; i < n; ++i) {
                    const QString &text = m_rows.at(order[size_t(i)]).at(rankBy - 1);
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
            m_rows = std::move(sorted);
            const int lastColumn = m_columnCount - 1;
            for (const std::vector<int> &members : groups) {
                const int size = int(members.size());
                // Tie groups as [first, end) ranges of members.
                std::vector<int> starts;
                for (int m = 0; m < size; ++m) {
                    bool tied = m > 0;
                    if (tied) {
                        const int a = members[size_t(m - 1)];
                        const int b = members[size_t(m)];
                        const QStringList &rowA = m_rows.at(positionOf[size_t(a)]);
                        const QStringList &rowB = m_rows.at(positionOf[size_t(b)]);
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
                    internCellUnchecked(lastColumn, text);
                    for (int m = starts[t]; m < starts[t + 1]; ++m)
                        m_rows[positionOf[size_t(members[size_t(m)])]][lastColumn] = text;
                }
            }
        } else {
            m_rows = std::move(sorted);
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
}

void Dataset::parseTypedPair(const QString &a, const QString &b, const QString &formatA,
                             const QString &formatB, bool &bothDates, QDate &dateA, QDate &dateB,
                             bool tryNumbers, bool &bothNumbers, double &numberA, double &numberB)
{
    bothDates = false;
    bothNumbers = false;
    if (!formatA.isEmpty() && !formatB.isEmpty()) {
        auto &dates = typedPairDateCache();
        auto cachedDate = [&dates](const QString &text, const QString &format) {
            const QPair<QString, QString> key(text, format);
            auto it = dates.constFind(key);
            if (it != dates.constEnd())
                return it.value();
            const QDate date = parseDate(text, format);
            dates.insert(key, date);
            return date;
        };
        dateA = cachedDate(a, formatA);
        if (dateA.isValid()) {
            dateB = cachedDate(b, formatB);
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

void Dataset::parseTypedPairUncached(const QString &a, const QString &b, const QString &formatA,
                                     const QString &formatB, bool &bothDates, QDate &dateA, QDate &dateB,
                                     bool &bothNumbers, double &numberA, double &numberB)
{
    bothDates = false;
    bothNumbers = false;
    if (!formatA.isEmpty() && !formatB.isEmpty()) {
        dateA = parseDate(a, formatA);
        if (dateA.isValid()) {
            dateB = parseDate(b, formatB);
            bothDates = dateB.isValid();
        }
    }
    if (bothDates)
        return;
    numberA = parseDouble(a, false, true, &bothNumbers);
    if (bothNumbers)
        numberB = parseDouble(b, false, true, &bothNumbers);
}

void Dataset::clearTypedPairCaches()
{
    typedPairDateCache().clear();
    typedPairNumberCache().clear();
    typedPairIdentityCache().clear();
}
