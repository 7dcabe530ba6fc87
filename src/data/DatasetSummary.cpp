// Summary of one column over a set of its rows, in one pass over the rows.
#include "data/DatasetSummary.h"

#include "data/CellNumbers.h"
#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/DistinctTexts.h"
#include "data/KeyGroups.h"
#include "data/KeyHash.h"
#include "data/Parallel.h"
#include "data/ParallelWatch.h"
#include "data/RowPrefetch.h"
#include "data/RowReads.h"
#include "data/StaticTexts.h"
#include "data/Statistics.h"
#include "data/TableAccess.h"
#include "data/TextHelpers.h"
#include "data/UninitialisedAllocator.h"

#include <QHash>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace {

enum ValueKind
{
    EmptyValue,
    NumberValue,
    BooleanValue,
    DateValue,
    TextValue
};

// One distinct value of the column, typed once however often it occurs. Its rows are kept as
// a linked list through the positions of the rows given, not as a list per value. Its text is the
// cell at its first position, read again there where it is shown: a copy would write the shared
// count of a million texts, and a view kept beside the entry more than doubles it. A column of
// distinct values has an entry per row, all of them new memory (which the system clears page by
// page before it is first written): 24 bytes each, the number or the day in one field (kind tells
// which).
struct Entry
{
    union {
        double number;
        qint64 julianDay;
    };
    int length;
    int count;
    int firstPosition;
    ValueKind kind;
};
static_assert(sizeof(Entry) <= 24, "an entry is as small as its fields");

Entry newEntry(CellView text, int position)
{
    return Entry{{0}, text.size(), 0, position, TextValue};
}

// Figures that ranges of positions add up apart, joined in position order.
struct Figures
{
    ColumnSummary summary;
    qint64 totalLength = 0;
    // How many values are numbers, and the numbers in position order where statistics need
    // them.
    int numberCount = 0;
    std::vector<double> numbers;
    QSet<qint64> dates;

    // Takes the figures, other than the numbers, of the positions after this one's.
    void join(Figures &later)
    {
        ColumnSummary &a = summary;
        const ColumnSummary &b = later.summary;
        a.minLengthIncludingEmpty = std::min(a.minLengthIncludingEmpty, b.minLengthIncludingEmpty);
        a.minLengthExcludingEmpty = std::min(a.minLengthExcludingEmpty, b.minLengthExcludingEmpty);
        a.maxLength = std::max(a.maxLength, b.maxLength);
        a.emptyCount += b.emptyCount;
        a.nonEmptyCount += b.nonEmptyCount;
        a.positiveCount += b.positiveCount;
        a.negativeCount += b.negativeCount;
        a.zeroCount += b.zeroCount;
        // As one pass takes them: a later value replaces only a strictly smaller or larger one.
        if (b.minNumber < a.minNumber)
            a.minNumber = b.minNumber;
        if (b.maxNumber > a.maxNumber)
            a.maxNumber = b.maxNumber;
        a.integerCount += b.integerCount;
        a.realCount += b.realCount;
        a.booleanCount += b.booleanCount;
        a.textCount += b.textCount;
        if (b.dateCount > 0) {
            if (a.dateCount == 0 || b.firstDate < a.firstDate)
                a.firstDate = b.firstDate;
            if (a.dateCount == 0 || b.lastDate > a.lastDate)
                a.lastDate = b.lastDate;
        }
        a.dateCount += b.dateCount;
        totalLength += later.totalLength;
        numberCount += later.numberCount;
        dates.unite(later.dates);
    }
};

// parseBool takes "true" or "false" in any case, around whitespace: a text of another length
// and without whitespace at its ends needs no look.
bool mayBeBoolean(QStringView text)
{
    const int n = text.size();
    return n >= 4 && (n <= 5 || text.at(0).isSpace() || text.at(n - 1).isSpace());
}

// Whether the text holds a character that no locale reads in a number: none is a digit, sign,
// separator, exponent, percent or currency sign, nor a letter (the words of infinity and
// not-a-number). Such a text is told to be no number without the locale's parse, the dearest step
// of typing a column of addresses or codes, whose values hardly repeat.
bool holdsNonNumberCharacter(QStringView text)
{
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case '@':
        case '_':
        case ':':
        case '/':
        case '\\':
        case '#':
        case '&':
        case '?':
        case '!':
        case '"':
        case '<':
        case '>':
        case '=':
        case '|':
        case '~':
        case '[':
        case ']':
        case '{':
        case '}':
        case '(':
        case ')':
        case '*':
            return true;
        default:
            break;
        }
    }
    return false;
}

// The kind of an entry's value (and its number or day), read once however often it occurs.
// The entry's text is the cell it was made of.
void typeEntry(Entry &entry, CellView text, const QLocale &locale, const QString &dateFormat)
{
    const QStringView value = text.chars();
    if (value.isEmpty()) {
        entry.kind = EmptyValue;
        return;
    }
    bool ok = false;
    if (!holdsNonNumberCharacter(value))
        entry.number = parseDoubleWithLocale(locale, value, false, true, &ok);
    if (ok) {
        entry.kind = NumberValue;
        return;
    }
    if (mayBeBoolean(value))
        text.withText([&ok](const QString &text) { return parseBool(text, false, &ok); });
    if (ok) {
        entry.kind = BooleanValue;
    } else if (!dateFormat.isEmpty()) {
        const QDate date = text.withText([&](const QString &text) { return parseDate(text, dateFormat); });
        if (date.isValid()) {
            entry.kind = DateValue;
            entry.julianDay = date.toJulianDay();
        }
    }
}

int digitCount(int value)
{
    int n = 1;
    for (; value >= 10; value /= 10)
        ++n;
    return n;
}

bool isWhole(double x)
{
    // Beyond the 32-bit range every value counts as whole.
    if (std::fabs(x) >= 2147483648.0)
        return true;
    return int(std::floor(x)) == int(std::ceil(x));
}

// The summary of a column over `given` rows, position p being row rowAt(p), in four steps over its
// distinct values (entries): number the positions by their entries, count each entry's rows, add
// up the figures position by position, and then work out what the options ask for from the
// entries and the figures.
template <typename RowAt>
class ColumnSummariser
{
public:
    ColumnSummariser(const Dataset &table, ColumnIndex column, int given, RowAt rowAt,
                     const ColumnSummaryOptions &options)
        : m_table(table)
        , m_column(column)
        , m_given(given)
        , m_rowAt(rowAt)
        , m_options(options)
        , m_parts(Parallel::rangeCount(given, Parallel::minimumRowsPerRange))
        , m_nextPosition(options.listDuplicates ? static_cast<size_t>(given) : 0, -1)
        , m_entryOf(static_cast<size_t>(given))
    {
    }

    void summarise(ColumnSummary &summary)
    {
        summary = ColumnSummary();
        summary.sampled = m_given < m_table.rowCount();
        if (m_options.checkDates)
            m_table.detectDateFormat(m_column, m_options.dateFormats, &summary.dateFormat, 50);
        const bool readDates = m_options.checkDates && !summary.dateFormat.isEmpty();
        numberEntries(readDates ? summary.dateFormat : QString());
        countEntries();
        Figures figures = addUpFigures(std::move(summary));
        summary = std::move(figures.summary);
        listTopValues(summary);
        countUniquesAndMostFrequent(summary);
        handOverMetricRows(summary);
        summary.numericCount = figures.numberCount;
        summary.distinctCount = int(m_entries.size());
        if (summary.numericCount > 0)
            summary.numberRange = summary.maxNumber - summary.minNumber;
        if (m_options.checkDates && summary.dateCount > 0)
            summariseDates(summary, figures.dates);
        if (summary.nonEmptyCount > 0)
            summary.averageLengthExcludingEmpty = double(figures.totalLength) / summary.nonEmptyCount;
        if (m_given > 0)
            summary.averageLengthIncludingEmpty = double(figures.totalLength) / m_given;
        if (m_options.computeStatistics)
            summariseNumbers(summary, figures.numbers);
    }

private:
    // Rows per metric are gathered in plain arrays (a table lookup per cell and metric would cost
    // more than the rest of the pass) and handed to the summary at the end.
    static constexpr int metricCount = SummaryUnique + 1;
    static constexpr int addressTrial = 16384;

    CellView cellAt(int p) const { return cellView(m_table, RowIndex(m_rowAt(p)), m_column); }
    // For a walk over the rows in turn: the list of a row ahead is asked for.
    CellView cellAhead(int p) const
    {
        if (p + 8 < m_given)
            prefetchRow(m_table, m_rowAt(p + 8));
        return cellAt(p);
    }

    void record(int metric, int row, bool restart)
    {
        const int most = m_options.maxRowsPerMetric;
        if (most == 0)
            return;
        std::vector<int> &list = m_metricRows[size_t(metric)];
        if (restart)
            list.clear();
        if (most < 0 || int(list.size()) < most)
            list.push_back(row);
    }

    // Pass 1: each position's value as an entry, the entries in the order their values first
    // come. A large column of whole numbers written plainly (ids, also past the shared numbers)
    // is numbered by their values on every core; a large column whose first cells are mostly
    // stored apart (values that rarely repeat are not interned) is grouped on every core by
    // their characters; other columns are numbered by ranges of positions on every core, by
    // storage where the cells share it.
    // Every position is given its entry by whichever pass numbers it.
    void numberEntries(const QString &readDateFormat)
    {
        // Where the locale reads plain digits as they are written, a shared number's text is a
        // number of its value.
        const bool plainDigits = QLocale().zeroDigit() == QLatin1Char('0');
        std::vector<int> firstPositions;
        if (plainDigits && mostlySharedNumbers())
            numberSharedNumbers(readDateFormat);
        else if (plainDigits && sampledWholeNumbers()
                 && numberByWholeNumbers(m_given, [this](int p) { return cellAt(p); }, m_entryOf, firstPositions))
            makeWholeNumberEntries(firstPositions);
        else if (m_parts > 1 && DistinctTexts::mostlyApart(m_given, addressTrial, [this](int p) { return cellAt(p); }))
            numberTextsApart(readDateFormat);
        else
            numberDistinctTexts(readDateFormat);
    }

    bool mostlySharedNumbers() const
    {
        if (m_given < addressTrial)
            return false;
        // Cells from all over the column: ids that count up pass the limit of the shared numbers
        // after the first million rows, and every text beyond it would go through the pass's
        // lookup of other texts, one after another.
        int shared = 0;
        int value = 0;
        for (int i = 0; i < addressTrial; ++i)
            shared += StaticTexts::numberAt(cellAt(int(qint64(i) * m_given / addressTrial)), value) ? 1 : 0;
        return shared > addressTrial / 2;
    }

    // Whether cells from all over the column are all whole numbers written plainly, shared or not
    // (ids past the shared numbers), so that numbering them by value is likely to take them all.
    bool sampledWholeNumbers() const
    {
        if (m_parts <= 1)
            return false;
        const int trial = std::min(m_given, addressTrial);
        int value = 0;
        for (int i = 0; i < trial; ++i) {
            if (!StaticTexts::wholeNumberAt(cellAt(int(qint64(i) * m_given / trial)), value))
                return false;
        }
        return true;
    }

    // Mostly the reader's shared texts of whole numbers: numbered by their values in a slot each,
    // in one pass that reads none of their texts, the numbers known without parsing (while the
    // other columns keep the cores busy). A text of the same characters stored elsewhere takes
    // the same slot; any other text is found by its characters.
    void numberSharedNumbers(const QString &readDateFormat)
    {
        // Each value's entry, once a bit tells that the value has come: only the values met are
        // written, so that a column of small numbers touches a page or two of the array.
        std::unique_ptr<int[]> entryOfValue(new int[size_t(StaticTexts::numberLimit)]);
        std::vector<quint64> valueMet((size_t(StaticTexts::numberLimit) + 63) / 64, 0);
        QHash<QString, int> entryOfText;
        // Room for an entry per row, which takes memory only as far as entries are made: a
        // column of distinct numbers would otherwise copy its entries as they grow.
        m_entries.reserve(size_t(m_given));
        const QLocale locale;
        for (int p = 0; p < m_given; ++p) {
            if ((p & 4095) == 0)
                Parallel::lookAtStop();
            const CellView cell = cellAhead(p);
            int value = 0;
            const bool shared = StaticTexts::numberAt(cell, value);
            int *entry = nullptr;
            if (shared || StaticTexts::plainNumber(cell.chars(), value)) {
                quint64 &word = valueMet[size_t(value) / 64];
                const quint64 bit = quint64(1) << (value % 64);
                if ((word & bit) == 0) {
                    word |= bit;
                    entryOfValue[size_t(value)] = -1;
                }
                entry = &entryOfValue[size_t(value)];
            } else {
                entry = cell.withText([&entryOfText](const QString &text) {
                    auto found = entryOfText.find(text);
                    if (found == entryOfText.end())
                        found = entryOfText.insert(text, -1);
                    return &found.value();
                });
            }
            if (*entry < 0) {
                *entry = int(m_entries.size());
                if (shared) {
                    m_entries.push_back(Entry{{double(value)}, digitCount(value), 0, p, NumberValue});
                } else {
                    m_entries.push_back(newEntry(cell, p));
                    typeEntry(m_entries.back(), cell, locale, readDateFormat);
                }
            }
            m_entryOf[size_t(p)] = *entry;
        }
    }

    // Whole numbers past the shared ones, numbered by their values on every core: each entry made
    // from its number, as numberSharedNumbers makes those of shared numbers.
    void makeWholeNumberEntries(const std::vector<int> &firstPositions)
    {
        m_entries.resize(firstPositions.size());
        Parallel::forRanges(qint64(m_entries.size()), Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
            for (qint64 e = begin; e < end; ++e) {
                if ((e & 4095) == 0)
                    Parallel::lookAtStop();
                const int p = firstPositions[size_t(e)];
                const CellView cell = cellAt(p);
                int value = 0;
                StaticTexts::wholeNumberAt(cell, value);
                m_entries[size_t(e)] = Entry{{double(value)}, digitCount(value), 0, p, NumberValue};
            }
        });
    }

    // Cells mostly stored apart: grouped by their characters on every core.
    void numberTextsApart(const QString &readDateFormat)
    {
        KeyGroups<CellView> groups(m_given);
        groups.expectGroups(m_given);
        for (qint64 begin = 0; begin < m_given; begin += Parallel::rowsPerStep()) {
            groups.addRows(int(begin), int(std::min<qint64>(m_given, begin + Parallel::rowsPerStep())),
                           [this](int p, CellView &) { return cellAhead(p); });
        }
        const int distinct = Parallel::numberGroups(
            m_given, [&groups](qint64 p) { return qint64(groups.firstRow(int(p))); }, m_entryOf);
        m_entries.resize(size_t(distinct));
        // Each entry is typed as it is made, while its text is at hand: a column of mostly
        // distinct values has nearly an entry per row, and reading the texts again costs a miss
        // each.
        Parallel::forRanges(m_given, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
            const QLocale locale;
            for (int p = int(begin); p < end; ++p) {
                if ((p & 4095) == 0)
                    Parallel::lookAtStop();
                if (groups.firstRow(p) != p)
                    continue;
                Entry &entry = m_entries[size_t(m_entryOf[size_t(p)])];
                const CellView cell = cellAt(p);
                entry = newEntry(cell, p);
                typeEntry(entry, cell, locale, readDateFormat);
            }
        });
    }

    // Any other column: numbered by ranges of positions on every core, by storage where the
    // cells share it.
    void numberDistinctTexts(const QString &readDateFormat)
    {
        DistinctTexts texts;
        texts.add(0, m_given, [this](int p) { return cellAhead(p); }, m_entryOf.data());
        const std::vector<DistinctTexts::Text> &distinct = texts.texts();
        m_entries.resize(distinct.size());
        // Each entry typed once, on the cores when there are many, while the texts' views are
        // at hand. A locale of each range's own spares the threads the lock behind QLocale().
        Parallel::forRanges(qint64(m_entries.size()), Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
            const QLocale locale;
            for (qint64 i = begin; i < end; ++i) {
                if ((i & 4095) == 0)
                    Parallel::lookAtStop();
                const DistinctTexts::Text &text = distinct[size_t(i)];
                Entry &entry = m_entries[size_t(i)];
                entry = newEntry(text.text, text.firstPosition);
                typeEntry(entry, text.text, locale, readDateFormat);
            }
        });
    }

    // Each entry's rows: how many, and for the duplicates their links. Without links, and with
    // many distinct values (each counted by few rows, so that threads seldom meet on one), the
    // rows are counted on the cores; a count is a sum, the same in any order.
    void countEntries()
    {
        const bool listDuplicates = m_options.listDuplicates;
        if (!listDuplicates && m_parts > 1 && m_entries.size() * 2 > size_t(m_given)) {
            Parallel::forRanges(m_given, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int) {
                for (qint64 p = begin; p < end; ++p) {
                    if ((p & 4095) == 0)
                        Parallel::lookAtStop();
                    __atomic_fetch_add(&m_entries[size_t(m_entryOf[size_t(p)])].count, 1, __ATOMIC_RELAXED);
                }
            });
            return;
        }
        // Each entry's last position so far, for linking its rows.
        std::vector<int> lastPosition(listDuplicates ? m_entries.size() : 0, -1);
        for (int p = 0; p < m_given; ++p) {
            if ((p & 4095) == 0)
                Parallel::lookAtStop();
            const int e = m_entryOf[size_t(p)];
            ++m_entries[size_t(e)].count;
            if (listDuplicates) {
                int &last = lastPosition[size_t(e)];
                if (last >= 0)
                    m_nextPosition[size_t(last)] = p;
                last = p;
            }
        }
    }

    // Pass 3: the figures, position by position; where no rows are recorded, by ranges of
    // positions on the cores, joined in order.
    Figures addUpFigures(ColumnSummary &&summary)
    {
        std::vector<Figures> figures(size_t(std::max(m_parts, 1)));
        figures[0].summary = std::move(summary);
        if (m_parts > 1 && m_options.maxRowsPerMetric == 0) {
            Parallel::forRanges(m_given, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int part) {
                for (int p = int(begin); p < end; ++p) {
                    if ((p & 4095) == 0)
                        Parallel::lookAtStop();
                    addFigures(figures[size_t(part)], p, [](int, int, bool) {});
                }
            });
            size_t numberCount = 0;
            for (const Figures &part : figures)
                numberCount += part.numbers.size();
            figures[0].numbers.reserve(numberCount);
            for (size_t part = 1; part < figures.size(); ++part) {
                figures[0].join(figures[part]);
                figures[0].numbers.insert(figures[0].numbers.end(), figures[part].numbers.begin(),
                                          figures[part].numbers.end());
                figures[part].numbers = std::vector<double>();
            }
        } else {
            const auto recordHere = [this](int metric, int row, bool restart) { record(metric, row, restart); };
            for (int p = 0; p < m_given; ++p) {
                if ((p & 4095) == 0)
                    Parallel::lookAtStop();
                addFigures(figures[0], p, recordHere);
            }
        }
        return std::move(figures[0]);
    }

    // The figures of one position, its rows recorded through record.
    template <typename Record>
    void addFigures(Figures &figures, int p, const Record &record) const
    {
        ColumnSummary &summary = figures.summary;
        const int row = m_rowAt(p);
        const Entry &entry = m_entries[size_t(m_entryOf[size_t(p)])];
        const int length = entry.length;
        if (length < summary.minLengthIncludingEmpty) {
            summary.minLengthIncludingEmpty = length;
            record(SummaryMinLengthIncludingEmpty, row, true);
        } else if (length == summary.minLengthIncludingEmpty) {
            record(SummaryMinLengthIncludingEmpty, row, false);
        }
        if (entry.kind == EmptyValue) {
            ++summary.emptyCount;
            record(SummaryEmpty, row, false);
            return;
        }
        record(SummaryNonEmpty, row, false);
        if (length < summary.minLengthExcludingEmpty) {
            summary.minLengthExcludingEmpty = length;
            record(SummaryMinLengthExcludingEmpty, row, true);
        } else if (length == summary.minLengthExcludingEmpty) {
            record(SummaryMinLengthExcludingEmpty, row, false);
        }
        if (length > summary.maxLength) {
            summary.maxLength = length;
            record(SummaryMaxLength, row, true);
        } else if (length == summary.maxLength) {
            record(SummaryMaxLength, row, false);
        }
        figures.totalLength += length;
        ++summary.nonEmptyCount;

        switch (entry.kind) {
        case NumberValue:
            addNumber(figures, entry.number, row, record);
            break;
        case BooleanValue:
            ++summary.booleanCount;
            record(SummaryBoolean, row, false);
            break;
        case DateValue:
            addDate(figures, entry.julianDay, row, record);
            break;
        default:
            record(SummaryText, row, false);
            ++summary.textCount;
            break;
        }
    }

    template <typename Record>
    void addNumber(Figures &figures, double x, int row, const Record &record) const
    {
        ColumnSummary &summary = figures.summary;
        record(SummaryNumeric, row, false);
        if (x > 0) {
            ++summary.positiveCount;
            record(SummaryPositive, row, false);
        } else if (x < 0) {
            ++summary.negativeCount;
            record(SummaryNegative, row, false);
        } else {
            ++summary.zeroCount;
            record(SummaryZero, row, false);
        }
        if (x < summary.minNumber) {
            summary.minNumber = x;
            record(SummaryMinNumber, row, true);
        } else if (x == summary.minNumber) {
            record(SummaryMinNumber, row, false);
        }
        if (x > summary.maxNumber) {
            summary.maxNumber = x;
            record(SummaryMaxNumber, row, true);
        } else if (x == summary.maxNumber) {
            record(SummaryMaxNumber, row, false);
        }
        ++figures.numberCount;
        if (m_options.computeStatistics)
            figures.numbers.push_back(x);
        if (isWhole(x)) {
            ++summary.integerCount;
            record(SummaryInteger, row, false);
        } else {
            ++summary.realCount;
            record(SummaryReal, row, false);
        }
    }

    template <typename Record>
    static void addDate(Figures &figures, qint64 julianDay, int row, const Record &record)
    {
        ColumnSummary &summary = figures.summary;
        const QDate date = QDate::fromJulianDay(julianDay);
        figures.dates.insert(julianDay);
        record(SummaryDate, row, false);
        ++summary.dateCount;
        if (summary.dateCount == 1) {
            summary.firstDate = date;
            summary.lastDate = date;
            record(SummaryFirstDate, row, true);
            record(SummaryLastDate, row, true);
            return;
        }
        if (date < summary.firstDate) {
            summary.firstDate = date;
            record(SummaryFirstDate, row, true);
        } else if (date == summary.firstDate) {
            record(SummaryFirstDate, row, false);
        }
        if (date > summary.lastDate) {
            summary.lastDate = date;
            record(SummaryLastDate, row, true);
        } else if (date == summary.lastDate) {
            record(SummaryLastDate, row, false);
        }
    }

    // Top values: whole groups of equal counts, most (or least) frequent first.
    void listTopValues(ColumnSummary &summary) const
    {
        const int topCount = m_options.topCount;
        if (topCount < 1 || m_entries.empty())
            return;
        const int distinct = int(m_entries.size());
        const int wanted = distinct == topCount + 1 ? topCount + 1 : topCount;
        std::map<int, std::vector<int>> byCount;
        for (int i = 0; i < distinct; ++i)
            byCount[m_entries[size_t(i)].count].push_back(i);
        int listed = 0;
        qint64 listedRows = 0;
        auto take = [&](std::vector<int> &group) {
            // Only as many as are still wanted need their place in text order.
            const size_t needed = std::min(group.size(), size_t(wanted - listed));
            std::partial_sort(group.begin(), group.begin() + std::ptrdiff_t(needed), group.end(),
                              [&](int a, int b) {
                                  return cellAt(m_entries[size_t(a)].firstPosition) < cellAt(m_entries[size_t(b)].firstPosition);
                              });
            group.resize(needed);
            for (int i : group) {
                if (listed >= wanted)
                    return;
                const Entry &entry = m_entries[size_t(i)];
                const QString text = cellAt(entry.firstPosition).toString();
                summary.topValues.append({text.isEmpty() ? QStringLiteral("(empty)") : text,
                                          formatInteger(entry.count, true)});
                summary.topRawValues.append(text);
                ++listed;
                listedRows += entry.count;
            }
        };
        if (m_options.mostFrequentFirst) {
            for (auto it = byCount.rbegin(); it != byCount.rend() && listed < wanted; ++it)
                take(it->second);
        } else {
            for (auto it = byCount.begin(); it != byCount.end() && listed < wanted; ++it)
                take(it->second);
        }
        if (listed < distinct) {
            const int others = distinct - listed;
            summary.topValues.append(
                {QStringLiteral("(%1 other %2)")
                     .arg(others)
                     .arg(others == 1 ? QStringLiteral("value") : QStringLiteral("values")),
                 formatInteger(m_given - listedRows, true)});
        }
    }

    // What the entries add up to on the cores, by ranges joined in order: the values met once,
    // the count of the most frequent value other than the empty one, and (for its text) how many
    // values have that count and the first few of them.
    struct Tally
    {
        int best = 0;
        int unique = 0;
        int atBest = 0;
        QStringList shown;
    };

    // The unique and duplicated counts and the most frequent text; the rows of the unique values
    // and the duplicates with their rows, where they are wanted.
    void countUniquesAndMostFrequent(ColumnSummary &summary)
    {
        const int entryParts = Parallel::rangeCount(qint64(m_entries.size()), Parallel::minimumRowsPerRange);
        std::vector<Tally> tallies(static_cast<size_t>(entryParts));
        Parallel::forRanges(qint64(m_entries.size()), Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int part) {
            Tally &tally = tallies[size_t(part)];
            for (qint64 i = begin; i < end; ++i) {
                if ((i & 4095) == 0)
                    Parallel::lookAtStop();
                const Entry &entry = m_entries[size_t(i)];
                tally.unique += entry.count == 1 ? 1 : 0;
                if (entry.kind != EmptyValue)
                    tally.best = std::max(tally.best, entry.count);
            }
        });
        int best = 0;
        int uniques = 0;
        for (const Tally &tally : tallies) {
            best = std::max(best, tally.best);
            uniques += tally.unique;
        }
        if (m_options.makeMostFrequentText)
            summary.mostFrequentText = mostFrequentText(tallies, best);
        summary.uniqueCount = uniques;
        summary.duplicatedCount = int(m_entries.size()) - uniques;
        if (m_options.maxRowsPerMetric != 0 || m_options.listDuplicates)
            listUniquesAndDuplicates(summary);
    }

    // The most frequent text leaves the empty value out; the counts still include it.
    QString mostFrequentText(std::vector<Tally> &tallies, int best) const
    {
        if (int(m_entries.size()) == m_given || best == 0)
            return QStringLiteral("N/A");
        Parallel::forRanges(qint64(m_entries.size()), Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int part) {
            Tally &tally = tallies[size_t(part)];
            for (qint64 i = begin; i < end; ++i) {
                if ((i & 4095) == 0)
                    Parallel::lookAtStop();
                const Entry &entry = m_entries[size_t(i)];
                if (entry.kind == EmptyValue || entry.count != best)
                    continue;
                if (tally.shown.size() < 3)
                    tally.shown.append(elideText(cellAt(entry.firstPosition).toString(), 16, true));
                ++tally.atBest;
            }
        });
        QStringList shown;
        int atBest = 0;
        for (const Tally &tally : tallies) {
            atBest += tally.atBest;
            for (int i = 0; i < tally.shown.size() && shown.size() < 3; ++i)
                shown.append(tally.shown.at(i));
        }
        const int dropped = atBest - shown.size();
        QString text = shown.join(QLatin1Char(','));
        if (dropped > 0)
            text += QStringLiteral(" + %1 more").arg(dropped);
        text += QStringLiteral(" X %1").arg(best);
        return text;
    }

    void listUniquesAndDuplicates(ColumnSummary &summary)
    {
        for (const Entry &entry : m_entries) {
            if (entry.count == 1)
                record(SummaryUnique, m_rowAt(entry.firstPosition), false);
            else if (m_options.listDuplicates)
                summary.duplicates.insert(cellAt(entry.firstPosition).toString(), rowsOf(entry));
        }
    }

    QList<RowIndex> rowsOf(const Entry &entry) const
    {
        QList<RowIndex> list;
        list.reserve(entry.count);
        for (int p = entry.firstPosition; p >= 0; p = m_nextPosition[size_t(p)])
            list.append(RowIndex(m_rowAt(p)));
        if (!std::is_sorted(list.begin(), list.end()))
            std::sort(list.begin(), list.end());
        return list;
    }

    // Every metric recorded at all holds a row: a restart records the row it restarts with.
    void handOverMetricRows(ColumnSummary &summary)
    {
        std::sort(m_metricRows[SummaryUnique].begin(), m_metricRows[SummaryUnique].end());
        for (int metric = 0; metric < metricCount; ++metric) {
            const std::vector<int> &gathered = m_metricRows[size_t(metric)];
            if (gathered.empty())
                continue;
            QList<RowIndex> &list = summary.metricRows[metric];
            list.reserve(int(gathered.size()));
            for (int row : gathered)
                list.append(RowIndex(row));
        }
    }

    void summariseDates(ColumnSummary &summary, const QSet<qint64> &dates) const
    {
        summary.dateRange = int(summary.lastDate.toJulianDay() - summary.firstDate.toJulianDay() + 1);
        summary.distinctDates = dates.size();
        if (summary.sampled)
            return;
        summary.missingDates = summary.dateRange - summary.distinctDates;
        for (qint64 day = summary.firstDate.toJulianDay();
             day <= summary.lastDate.toJulianDay() && summary.missingDateExamples.size() < 3; ++day) {
            if (!dates.contains(day))
                summary.missingDateExamples.append(formatDateWithFormat(QDate::fromJulianDay(day), summary.dateFormat));
        }
    }

    static void summariseNumbers(ColumnSummary &summary, const std::vector<double> &values)
    {
        QList<double> numbers;
        numbers.reserve(summary.numericCount);
        for (double x : values)
            numbers.append(x);
        summary.sum = listSum(numbers);
        summary.mean = listMean(numbers, &summary.meanValid);
        summary.median = listMedian(numbers, &summary.medianValid);
        summary.modes = listModes(numbers, &summary.modesValid);
        summary.stdDev = listStdDev(0, numbers, &summary.stdDevValid);
        if (summary.stdDevValid)
            summary.variance = summary.stdDev * summary.stdDev;
        const QPair<double, double> quartiles = listQuartiles(numbers, &summary.quartilesValid);
        summary.firstQuartile = quartiles.first;
        summary.thirdQuartile = quartiles.second;
        summary.interquartileRange = quartiles.second - quartiles.first;
        if (summary.meanValid && summary.medianValid && summary.stdDevValid)
            summary.skew = pearsonSkewness(summary.mean, summary.median, summary.stdDev, &summary.skewValid);
    }

    const Dataset &m_table;
    const ColumnIndex m_column;
    const int m_given;
    const RowAt m_rowAt;
    const ColumnSummaryOptions &m_options;
    const int m_parts;
    std::array<std::vector<int>, metricCount> m_metricRows;
    std::vector<Entry, UninitialisedAllocator<Entry>> m_entries;
    // The rows of each value, for listing the duplicates, linked through the positions.
    std::vector<int> m_nextPosition;
    FilledVector<int> m_entryOf;
};

template <typename RowAt>
void summariseColumn(const Dataset &table, ColumnSummary &summary, ColumnIndex column, int given, RowAt rowAt,
                     const ColumnSummaryOptions &options)
{
    ColumnSummariser<RowAt>(table, column, given, rowAt, options).summarise(summary);
}

} // namespace

void Dataset::columnSummary(ColumnSummary &summary, ColumnIndex column, const QList<RowIndex> &rows,
                            const ColumnSummaryOptions &options) const
{
    summariseColumn(*this, summary, column, rows.size(), [&rows](int p) { return rows.at(p).value(); }, options);
}

void columnSummaryOfEveryRow(const Dataset &table, ColumnSummary &summary, ColumnIndex column,
                             const ColumnSummaryOptions &options)
{
    summariseColumn(table, summary, column, table.rowCount(), [](int p) { return p; }, options);
}
