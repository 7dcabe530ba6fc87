// The column rules of Verify on one column: one pass over the rows for every rule's value test,
// then the whole-column tests (duplicates, gaps, required values) on what the pass gathered. Rules
// share their compiled patterns, listed values and date readings; VerifyValueChecks tests one
// value at a time for rows checked as they are read.
#include "transforms/other/VerifyColumnChecks.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/HashSlots.h"
#include "data/KeyHash.h"
#include "data/TableAccess.h"
#include "data/TextHelpers.h"
#include "transforms/other/IdentifierValidators.h"
#include "transforms/other/VerifyCheckSink.h"

#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QVector>
#include <QtAlgorithms>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

enum ColumnRuleKind {
    MatchColumnName = 0,
    NumericExceptListed = 1,
    IntegerExceptListed = 2,
    ValidDateInFormat = 3,
    NoDuplicateText = 4,
    NoGapsInIntegers = 5,
    NoGapsInDates = 6,
    NoEmptyValues = 7,
    AtLeastOneNonEmpty = 8,
    MinimumReal = 9,
    MaximumReal = 10,
    MinimumInteger = 11,
    MaximumInteger = 12,
    MinimumDate = 13,
    MaximumDate = 14,
    MinimumCharacters = 15,
    MaximumCharacters = 16,
    OnlyListedValues = 17,
    NoListedValues = 18,
    RequireListedValues = 19,
    MatchesRegex = 20,
    StartsWith = 21,
    EndsWith = 22,
    Contains = 23,
    IsLowerCase = 24,
    IsUpperCase = 25,
    IsTitleCase = 26,
    IsSentenceCase = 27,
    IsLocalFolder = 28,
    IsLocalFile = 29,
    IsValidEmail = 30,
    IsValidTelephone = 31,
    IsValidEan13 = 32,
    IsValidUpcA = 33,
    NoPunctuation = 34,
    NoDigits = 35,
    NoCurrency = 36,
    NoWhitespace = 37,
    NoLeadingTrailingWhitespace = 38,
    NoTabs = 39,
    NoCarriageReturns = 40,
    NoLineFeeds = 41,
    NoDoubleSpaces = 42,
    NoBlankValues = 43,
    NoSymbols = 44,
    NoNonAscii = 45,
    NoNonPrintable = 46,
    NoDuplicateIntegers = 47,
    NoDuplicateDates = 48,
    IsValidIsbn = 49,
    IsValidIban = 50,
    IsValidGtin = 51,
    IsValidAsin = 52,
    AllEmptyValues = 53,
};

// The built-in patterns are compiled once per process. Without Unicode properties \d and \s
// match ASCII digits and ASCII whitespace only.
const QRegularExpression &emailPattern()
{
    static const QRegularExpression pattern = [] {
        QRegularExpression re(
            QStringLiteral(
                R"re((?:[a-z0-9!#$%&'*+/=?^_`{|}~-]+(?:\.[a-z0-9!#$%&'*+/=?^_`{|}~-]+)*|"(?:[\x01-\x08\x0b\x0c\x0e-\x1f\x21\x23-\x5b\x5d-\x7f]|\\[\x01-\x09\x0b\x0c\x0e-\x7f])*")@(?:(?:[a-z0-9](?:[a-z0-9-]*[a-z0-9])?\.)+[a-z0-9](?:[a-z0-9-]*[a-z0-9])?|\[(?:(?:(2(5[0-5]|[0-4][0-9])|1[0-9][0-9]|[1-9]?[0-9]))\.){3}(?:(2(5[0-5]|[0-4][0-9])|1[0-9][0-9]|[1-9]?[0-9])|[a-z0-9-]*[a-z0-9]:(?:[\x01-\x08\x0b\x0c\x0e-\x1f\x21-\x5a\x53-\x7f]|\\[\x01-\x09\x0b\x0c\x0e-\x7f])+)\]))re"),
            QRegularExpression::CaseInsensitiveOption);
        re.optimize();
        return re;
    }();
    return pattern;
}

const QRegularExpression &telephonePattern()
{
    static const QRegularExpression pattern = [] {
        QRegularExpression re(
            QStringLiteral(R"re(^(\+\d{1,2}\s?)?1?\-?\.?\s?\(?\d{3}\)?[\s.-]?\d{3}[\s.-]?\d{4}$)re"),
            QRegularExpression::CaseInsensitiveOption);
        re.optimize();
        return re;
    }();
    return pattern;
}

bool isAsciiSpace(ushort c)
{
    return c == ' ' || (c >= 0x09 && c <= 0x0D);
}

// "^\s+$": at least one character, all of them ASCII whitespace.
bool isBlankValue(const QString &value)
{
    if (value.isEmpty())
        return false;
    for (const QChar c : value)
        if (!isAsciiSpace(c.unicode()))
            return false;
    return true;
}

template <typename Test>
bool anyCodeUnit(const QString &value, Test test)
{
    for (const QChar c : value)
        if (test(c))
            return true;
    return false;
}

// Groups equal keys and remembers the rows of every key seen more than once.
template <typename Key>
class DuplicateTally
{
public:
    void reserve(int size) { m_slots.reserve(size); }

    void add(const Key &key, int row)
    {
        auto it = m_slots.find(key);
        if (it == m_slots.end()) {
            m_slots.insert(key, row);
        } else if (it.value() >= 0) {
            m_groups.append(QVector<int>{it.value(), row});
            m_groupKeys.append(key);
            it.value() = -m_groups.size();
        } else {
            m_groups[-it.value() - 1].append(row);
        }
    }

    // Puts the repeated keys in ascending order, once the rows are all added: every rule of the
    // kind reports them.
    void sortGroups()
    {
        m_order.resize(m_groups.size());
        for (int i = 0; i < m_order.size(); ++i)
            m_order[i] = i;
        std::sort(m_order.begin(), m_order.end(),
                  [this](int a, int b) { return m_groupKeys.at(a) < m_groupKeys.at(b); });
    }

    // Every row of each repeated key, keys ascending, rows in row order; then the column fail
    // counting the repeated keys.
    void report(int rule, VerifyCheckSink &sink) const
    {
        if (m_groups.isEmpty())
            return;
        for (int group : m_order)
            for (int row : m_groups.at(group))
                sink.markedRow(rule, row);
        sink.columnFail(rule, m_groups.size(), QString());
    }

private:
    // A row (count 1) or -(group + 1).
    QHash<Key, int> m_slots;
    QVector<QVector<int>> m_groups;
    QVector<Key> m_groupKeys;
    QVector<int> m_order; // of the groups, by key
};

// The missing points strictly between the lowest and highest of some values: their number in
// 64 bits, and the first five. Made once from the distinct values, never the range itself, for
// every rule of the kind.
struct GapSummary
{
    qint64 missing = 0;
    QString detail;

    void report(int rule, VerifyCheckSink &sink) const
    {
        if (missing > 0)
            sink.columnFail(rule, missing, detail);
    }
};

template <typename Format>
GapSummary summarizeGaps(QVector<qint64> values, Format format)
{
    GapSummary gaps;
    if (values.isEmpty())
        return gaps;
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    gaps.missing = (values.last() - values.first() + 1) - values.size();
    if (gaps.missing <= 0)
        return gaps;
    QStringList first;
    for (int i = 1; i < values.size() && first.size() < 5; ++i)
        for (qint64 v = values.at(i - 1) + 1; v < values.at(i) && first.size() < 5; ++v)
            first.append(format(v));
    gaps.detail = QStringLiteral("missing value(s)=%1").arg(first.join(QLatin1Char(',')));
    if (gaps.missing > 5)
        gaps.detail += QChar(0x2026);
    return gaps;
}

// The kinds that gather values over the whole column. Every rule of such a kind gathers the
// same, so what they gather is kept once per kind.
bool gathers(int kind)
{
    switch (kind) {
    case NoDuplicateText:
    case NoDuplicateIntegers:
    case NoDuplicateDates:
    case NoGapsInIntegers:
    case NoGapsInDates:
    case AtLeastOneNonEmpty:
        return true;
    default:
        return false;
    }
}

// Only letters, digits and characters that stand for themselves outside a class: such a pattern
// matches where its text is found.
bool isPlainPattern(const QString &pattern)
{
    static const char plain[] = " _,;:@!\"'%&/=<>~-";
    for (const QChar c : pattern) {
        const ushort u = c.unicode();
        const bool alphanumeric = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
        if (!alphanumeric && (u == 0 || u > 127 || !std::strchr(plain, char(u))))
            return false;
    }
    return true;
}

// A pattern rule's pattern, compiled when a value first needs it: a column may carry a great
// many rules, and the rules with the same pattern share one. A plain pattern is looked for as
// text in values where that finds exactly what the compiled pattern would: values of ASCII only
// when case does not count (no other character then folds to an ASCII one), and without
// surrogates when it does (the compiled pattern finds nothing in text that is not valid UTF-16).
class RulePattern
{
public:
    RulePattern(const QString &text, bool caseSensitive)
        : m_text(text), m_caseSensitive(caseSensitive), m_plain(isPlainPattern(text))
    {
    }

    bool matches(const QString &value)
    {
        if (m_plain && plainSearchHolds(value))
            return value.contains(m_text, m_caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
        if (!m_compiled) {
            m_compiled = std::make_unique<QRegularExpression>(
                m_text, m_caseSensitive ? QRegularExpression::NoPatternOption
                                        : QRegularExpression::CaseInsensitiveOption);
            m_compiled->optimize();
        }
        return m_compiled->match(value).hasMatch();
    }

private:
    bool plainSearchHolds(const QString &value) const
    {
        const ushort limit = m_caseSensitive ? 0xD800 : 0x80;
        for (const QChar c : value) {
            const ushort u = c.unicode();
            if (u >= limit && (!m_caseSensitive || u <= 0xDFFF))
                return false;
        }
        return true;
    }

    QString m_text;
    bool m_caseSensitive;
    bool m_plain;
    std::unique_ptr<QRegularExpression> m_compiled;
};

// The values the rules of one column test against, and what the gathering kinds gather. A
// column may carry a great many rules: each costs a byte for its kind and the index of its value
// among those of its sort, and the listed values of every list rule share one table.
constexpr quint8 unknownKind = 0xFF; // a kind this program does not know tests nothing

// The listed values of a column's list rules, keyed by the rule's number and the text: a rule of
// one value costs one entry rather than a set of its own. A text's hash state (KeyHash::addText)
// is made once per value and combined with each rule's number.
class RuleValueTable
{
public:
    // The number of the rule's entry equal to text, added when new.
    int insert(quint32 rule, const QString &text, quint64 textState)
    {
        const int next = int(m_entries.size());
        const int found = m_slots.findOrInsert(hashOf(rule, textState), next, [&](int item) {
            return m_entries[size_t(item)].rule == rule && m_entries[size_t(item)].text == text;
        });
        if (found >= 0)
            return found;
        m_entries.push_back({rule, text});
        return next;
    }

    // The number of the rule's entry equal to text, or -1.
    int find(quint32 rule, const QString &text, quint64 textState) const
    {
        return m_slots.find(hashOf(rule, textState), [&](int item) {
            return m_entries[size_t(item)].rule == rule && m_entries[size_t(item)].text == text;
        });
    }

    int size() const { return int(m_entries.size()); }

private:
    static uint hashOf(quint32 rule, quint64 textState) { return KeyHash::finish(KeyHash::mix(textState, rule)); }

    struct Entry
    {
        quint32 rule;
        QString text;
    };
    std::vector<Entry> m_entries;
    HashSlots m_slots;
};

struct TextRule
{
    QString text;
    RulePattern *pattern = nullptr; // pattern rules with a pattern only
};

// A "require listed values" rule: its values in order, and how many distinct ones there are and
// have been found (each found entry of the value table is flagged).
struct RequiredRule
{
    QStringList values;
    int distinct = 0;
    int found = 0;
};

// What the gathering kinds collect over the rows, once for all the rules of each kind.
struct ColumnGathering
{
    DuplicateTally<QString> textDuplicates;
    DuplicateTally<int> integerDuplicates;
    DuplicateTally<qint64> dateDuplicates;
    QVector<qint64> integerGaps;
    QVector<qint64> dateGaps;
    bool seenNonEmpty = false;
};

struct ColumnRules
{
    std::vector<quint8> kinds;
    // The index of the rule's value in the vector of its sort (texts, reals, integers, dates,
    // required); unused for kinds without a value.
    std::vector<quint32> values;
    std::vector<TextRule> texts;
    std::vector<double> reals;
    std::vector<int> integers;
    std::vector<QDate> dates;
    std::vector<RequiredRule> required;
    RuleValueTable listed; // list rules' values keyed by the rule's number
    std::vector<char> foundEntries; // by entry of listed, for required rules
    std::unordered_map<QString, std::unique_ptr<RulePattern>> patterns;
    ColumnGathering gathering;
    // The gathering kinds that some rule has, each once, in the order of their first rule.
    std::vector<quint8> gatheringKinds;
};

// Reading a date with a format is slow, and a column holds few distinct dates: texts already
// read are looked up, up to a bound that keeps the memory small.
class DateCache
{
public:
    explicit DateCache(const QString &format) : m_format(format) {}

    QDate read(const QString &text)
    {
        const auto found = m_dates.constFind(text);
        if (found != m_dates.constEnd())
            return found.value();
        const QDate date = parseDate(text, m_format);
        if (m_dates.size() < maxEntries)
            m_dates.insert(text, date);
        return date;
    }

private:
    static const int maxEntries = 100000;
    QString m_format;
    QHash<QString, QDate> m_dates;
};

// The readings of one value, each made at most once and only when a rule asks.
class ValueReadings
{
public:
    ValueReadings(const QString &value, const QLocale &locale, const QString &dateFormat,
                  DateCache &dates, bool caseSensitive)
        : m_value(value), m_locale(locale), m_dateFormat(dateFormat), m_dates(dates),
          m_caseSensitive(caseSensitive)
    {
    }

    bool number(double *value)
    {
        if (!m_numberRead) {
            m_number = parseDoubleWithLocale(m_locale, m_value, false, false, &m_isNumber);
            m_numberRead = true;
        }
        *value = m_number;
        return m_isNumber;
    }

    bool integer(int *value)
    {
        if (!m_integerRead) {
            // In the checks' own locale: each QLocale() made takes a lock that every thread shares.
            m_integer = parseIntWithLocale(m_locale, m_value, false, false, &m_isInteger);
            m_integerRead = true;
        }
        *value = m_integer;
        return m_isInteger;
    }

    // A valid date only when the column has a date format.
    const QDate &date()
    {
        if (!m_dateRead) {
            if (!m_dateFormat.isEmpty())
                m_date = m_dates.read(m_value);
            m_dateRead = true;
        }
        return m_date;
    }

    const QString &value() const { return m_value; }

    // Both path rules read one lookup of the value, made once for all the rules of the column.
    bool isDirectory()
    {
        readPath();
        return m_isDirectory;
    }

    bool exists()
    {
        readPath();
        return m_exists;
    }

    // The built-in patterns are tried once per value, however many rules ask.
    bool isEmail() { return matchOnce(m_email, emailPattern()); }
    bool isTelephone() { return matchOnce(m_telephone, telephonePattern()); }

    // The value as listed values are matched against it: lower-cased when case does not count.
    const QString &matchKey()
    {
        if (m_caseSensitive)
            return m_value;
        if (!m_lowerMade) {
            m_lower = m_value.toLower();
            m_lowerMade = true;
        }
        return m_lower;
    }

    // The hash states of the value and of its match key, for the table of listed values.
    quint64 valueState() { return hashState(m_valueState, m_valueHashed, m_value); }
    quint64 matchKeyState()
    {
        return m_caseSensitive ? valueState() : hashState(m_matchKeyState, m_matchKeyHashed, matchKey());
    }

private:
    static quint64 hashState(quint64 &state, bool &made, const QString &text)
    {
        if (!made) {
            state = KeyHash::addText(0, text);
            made = true;
        }
        return state;
    }

    // -1 until the pattern is tried, then whether it matched.
    bool matchOnce(int &matched, const QRegularExpression &pattern)
    {
        if (matched < 0)
            matched = pattern.match(m_value).hasMatch() ? 1 : 0;
        return matched == 1;
    }

    void readPath()
    {
        if (m_pathRead)
            return;
        // QFileInfo only looks the path up; nothing is opened.
        const QFileInfo info(m_value);
        m_isDirectory = info.isDir();
        m_exists = info.exists();
        m_pathRead = true;
    }

    const QString &m_value;
    const QLocale &m_locale;
    const QString &m_dateFormat;
    DateCache &m_dates;
    bool m_caseSensitive;
    bool m_numberRead = false;
    bool m_isNumber = false;
    double m_number = 0.0;
    bool m_integerRead = false;
    bool m_isInteger = false;
    int m_integer = 0;
    bool m_dateRead = false;
    QDate m_date;
    bool m_lowerMade = false;
    QString m_lower;
    bool m_valueHashed = false;
    bool m_matchKeyHashed = false;
    quint64 m_valueState = 0;
    quint64 m_matchKeyState = 0;
    int m_email = -1;
    int m_telephone = -1;
    bool m_pathRead = false;
    bool m_isDirectory = false;
    bool m_exists = false;
};

// True when the value fails the rule's value test. The gathering kinds never fail here.
bool valueFails(ColumnRules &rules, int rule, const QString &value, ValueReadings &reading,
                Qt::CaseSensitivity cs)
{
    const quint32 index = rules.values[size_t(rule)];
    double number = 0.0;
    int integer = 0;
    switch (rules.kinds[size_t(rule)]) {
    case NumericExceptListed:
        return !reading.number(&number)
               && rules.listed.find(quint32(rule), reading.matchKey(), reading.matchKeyState()) < 0;
    case IntegerExceptListed:
        return !reading.integer(&integer)
               && rules.listed.find(quint32(rule), reading.matchKey(), reading.matchKeyState()) < 0;
    case ValidDateInFormat:
        return !reading.date().isValid();
    case RequireListedValues: {
        RequiredRule &required = rules.required[index];
        if (required.found < required.distinct) {
            const int entry = rules.listed.find(quint32(rule), value, reading.valueState());
            if (entry >= 0 && !rules.foundEntries[size_t(entry)]) {
                rules.foundEntries[size_t(entry)] = 1;
                ++required.found;
            }
        }
        return false;
    }
    case NoEmptyValues:
        return value.isEmpty();
    case MinimumReal:
        return reading.number(&number) && number < rules.reals[index];
    case MaximumReal:
        return reading.number(&number) && number > rules.reals[index];
    case MinimumInteger:
        return reading.integer(&integer) && integer < rules.integers[index];
    case MaximumInteger:
        return reading.integer(&integer) && integer > rules.integers[index];
    case MinimumDate: {
        const QDate &limit = rules.dates[index];
        return limit.isValid() && reading.date().isValid() && reading.date() < limit;
    }
    case MaximumDate: {
        const QDate &limit = rules.dates[index];
        return limit.isValid() && reading.date().isValid() && reading.date() > limit;
    }
    case MinimumCharacters:
        return value.size() < rules.integers[index];
    case MaximumCharacters:
        return value.size() > rules.integers[index];
    case OnlyListedValues:
        return rules.listed.find(quint32(rule), reading.matchKey(), reading.matchKeyState()) < 0;
    case NoListedValues:
        return rules.listed.find(quint32(rule), reading.matchKey(), reading.matchKeyState()) >= 0;
    case MatchesRegex: {
        const TextRule &text = rules.texts[index];
        return !text.text.isEmpty() && !text.pattern->matches(value);
    }
    case StartsWith: {
        const QString &text = rules.texts[index].text;
        return !text.isEmpty() && !value.startsWith(text, cs);
    }
    case EndsWith: {
        const QString &text = rules.texts[index].text;
        return !text.isEmpty() && !value.endsWith(text, cs);
    }
    case Contains: {
        const QString &text = rules.texts[index].text;
        return !text.isEmpty() && !value.contains(text, cs);
    }
    case IsLowerCase:
        return !value.isLower();
    case IsUpperCase:
        return !value.isUpper();
    case IsTitleCase:
        return value != titleCase(value, false);
    case IsSentenceCase:
        return value != sentenceCase(value, false);
    case IsLocalFolder:
        return value.trimmed().isEmpty() || !reading.isDirectory();
    case IsLocalFile:
        return value.trimmed().isEmpty() || reading.isDirectory() || !reading.exists();
    case IsValidEmail:
        return !reading.isEmail();
    case IsValidTelephone:
        return !reading.isTelephone();
    case IsValidEan13:
        return checkEan13(value) != 0;
    case IsValidUpcA:
        return checkUpcA(value) != 0;
    case IsValidIsbn:
        return checkIsbn(value) != 0;
    case IsValidIban:
        return checkIban(value, cs == Qt::CaseSensitive) != 0;
    case IsValidGtin:
        return checkGtin(value) != 0;
    case IsValidAsin:
        return checkAsin(value, cs == Qt::CaseSensitive) != 0;
    case NoPunctuation:
        return anyCodeUnit(value, [](QChar c) { return c.isPunct(); });
    case NoDigits:
        return anyCodeUnit(value, [](QChar c) {
            const ushort u = c.unicode();
            return (u >= '0' && u <= '9') || (u > 127 && c.category() == QChar::Number_DecimalDigit);
        });
    case NoCurrency:
        return anyCodeUnit(value, [](QChar c) { return c.category() == QChar::Symbol_Currency; });
    case NoWhitespace:
        return anyCodeUnit(value, [](QChar c) { return c.isSpace(); });
    case NoLeadingTrailingWhitespace:
        return !value.isEmpty() && (value.front().isSpace() || value.back().isSpace());
    case NoTabs:
        return value.contains(QLatin1Char('\t'));
    case NoCarriageReturns:
        return value.contains(QLatin1Char('\r'));
    case NoLineFeeds:
        return value.contains(QLatin1Char('\n'));
    case NoDoubleSpaces:
        return value.contains(QLatin1String("  "));
    case NoBlankValues:
        return isBlankValue(value);
    case NoSymbols:
        return anyCodeUnit(value, [](QChar c) { return c.isSymbol(); });
    case NoNonAscii:
        return anyCodeUnit(value, [](QChar c) { return c.unicode() > 255; });
    case NoNonPrintable:
        return anyCodeUnit(value, [](QChar c) { return !c.isPrint(); });
    case AllEmptyValues:
        return !value.isEmpty();
    default:
        return false;
    }
}

// What a gathering kind records of one row's value.
void gather(ColumnGathering &gathering, int kind, const QString &value, ValueReadings &reading, int row)
{
    int integer = 0;
    switch (kind) {
    case NoDuplicateText:
        gathering.textDuplicates.add(reading.matchKey(), row);
        break;
    case NoDuplicateIntegers:
        if (reading.integer(&integer))
            gathering.integerDuplicates.add(integer, row);
        break;
    case NoDuplicateDates:
        if (reading.date().isValid())
            gathering.dateDuplicates.add(reading.date().toJulianDay(), row);
        break;
    case NoGapsInIntegers:
        if (reading.integer(&integer))
            gathering.integerGaps.append(integer);
        break;
    case NoGapsInDates:
        if (reading.date().isValid())
            gathering.dateGaps.append(reading.date().toJulianDay());
        break;
    case AtLeastOneNonEmpty:
        if (!value.isEmpty())
            gathering.seenNonEmpty = true;
        break;
    default:
        break;
    }
}

void wholeColumnTest(const ColumnRules &rules, int rule, const GapSummary &integerGaps,
                     const GapSummary &dateGaps, const QString &columnName, Qt::CaseSensitivity cs,
                     VerifyCheckSink &sink)
{
    const ColumnGathering &gathering = rules.gathering;
    switch (rules.kinds[size_t(rule)]) {
    case MatchColumnName:
        if (rules.texts[rules.values[size_t(rule)]].text.compare(columnName, cs) != 0)
            sink.columnFail(rule, 1, QString());
        break;
    case NoDuplicateText:
        gathering.textDuplicates.report(rule, sink);
        break;
    case NoDuplicateIntegers:
        gathering.integerDuplicates.report(rule, sink);
        break;
    case NoDuplicateDates:
        gathering.dateDuplicates.report(rule, sink);
        break;
    case NoGapsInIntegers:
        integerGaps.report(rule, sink);
        break;
    case NoGapsInDates:
        dateGaps.report(rule, sink);
        break;
    case AtLeastOneNonEmpty:
        if (!gathering.seenNonEmpty)
            sink.columnFail(rule, 1, QString());
        break;
    case RequireListedValues: {
        const RequiredRule &required = rules.required[rules.values[size_t(rule)]];
        QStringList remaining;
        for (const QString &value : required.values) {
            const int entry = rules.listed.find(quint32(rule), value, KeyHash::addText(0, value));
            if (!rules.foundEntries[size_t(entry)])
                remaining.append(value);
        }
        if (!remaining.isEmpty() || required.found < required.distinct)
            sink.columnFail(rule, 1,
                            QStringLiteral("required value(s) not found=%1")
                                .arg(remaining.join(QLatin1Char(','))));
        break;
    }
    default:
        break;
    }
}

// Each rule's kind and value, prepared before the row pass.
void prepareRules(ColumnRules &rules, const QList<VerifyRule> &active, bool caseSensitive, int rowCount)
{
    const size_t count = size_t(active.size());
    rules.kinds.resize(count);
    rules.values.resize(count, 0);
    std::array<bool, 256> gatheringSeen{};
    for (size_t i = 0; i < count; ++i) {
        const VerifyRule &rule = active.at(int(i));
        const quint8 kind = rule.kind >= 0 && rule.kind <= AllEmptyValues ? quint8(rule.kind) : unknownKind;
        rules.kinds[i] = kind;
        switch (kind) {
        case NumericExceptListed:
        case IntegerExceptListed:
        case OnlyListedValues:
        case NoListedValues:
            for (const QString &value : rule.listValue()) {
                const QString key = caseSensitive ? value : value.toLower();
                rules.listed.insert(quint32(i), key, KeyHash::addText(0, key));
            }
            break;
        case RequireListedValues: {
            // Always exact text, whatever the case option says.
            RequiredRule required;
            required.values = rule.listValue();
            const int before = rules.listed.size();
            for (const QString &value : qAsConst(required.values))
                rules.listed.insert(quint32(i), value, KeyHash::addText(0, value));
            required.distinct = rules.listed.size() - before;
            rules.values[i] = quint32(rules.required.size());
            rules.required.push_back(std::move(required));
            break;
        }
        case MatchesRegex:
        case MatchColumnName:
        case StartsWith:
        case EndsWith:
        case Contains: {
            TextRule text{rule.textValue(), nullptr};
            if (kind == MatchesRegex && !text.text.isEmpty()) {
                std::unique_ptr<RulePattern> &pattern = rules.patterns[text.text];
                if (!pattern)
                    pattern = std::make_unique<RulePattern>(text.text, caseSensitive);
                text.pattern = pattern.get();
            }
            rules.values[i] = quint32(rules.texts.size());
            rules.texts.push_back(std::move(text));
            break;
        }
        case MinimumReal:
        case MaximumReal:
            rules.values[i] = quint32(rules.reals.size());
            rules.reals.push_back(rule.realValue());
            break;
        case MinimumInteger:
        case MaximumInteger:
        case MinimumCharacters:
        case MaximumCharacters:
            rules.values[i] = quint32(rules.integers.size());
            rules.integers.push_back(rule.intValue());
            break;
        case MinimumDate:
        case MaximumDate:
            rules.values[i] = quint32(rules.dates.size());
            rules.dates.push_back(rule.dateValue());
            break;
        default:
            if (gathers(kind) && !gatheringSeen[kind]) {
                gatheringSeen[kind] = true;
                rules.gatheringKinds.push_back(kind);
            }
            break;
        }
    }
    rules.foundEntries.assign(size_t(rules.listed.size()), 0);
    if (gatheringSeen[NoDuplicateText])
        rules.gathering.textDuplicates.reserve(rowCount);
    if (gatheringSeen[NoDuplicateIntegers])
        rules.gathering.integerDuplicates.reserve(rowCount);
    if (gatheringSeen[NoDuplicateDates])
        rules.gathering.dateDuplicates.reserve(rowCount);
}

} // namespace

VerifyColumnChecks::VerifyColumnChecks(const QList<VerifyRule> &activeRules, bool caseSensitive,
                                       const QString &dateFormat)
    : m_rules(activeRules),
      m_caseSensitive(caseSensitive),
      m_dateFormat(dateFormat.trimmed().isEmpty() ? QString() : dateFormat)
{
}

void VerifyColumnChecks::run(const Dataset &dataset, ColumnIndex column, VerifyCheckSink &sink) const
{
    const Qt::CaseSensitivity cs = m_caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const int rowCount = dataset.rowCount();
    ColumnRules rules;
    prepareRules(rules, m_rules, m_caseSensitive, rowCount);

    const QLocale locale;
    DateCache dates(m_dateFormat);
    const int ruleCount = int(rules.kinds.size());
    // Rows are tested a block at a time, rule by rule, so that each rule's state is visited once
    // per block rather than once per row (a column may carry a great many rules); the fails are
    // reported as before, row by row and in the order of the rules.
    constexpr int blockRows = 64;
    const size_t wordsPerRow = (size_t(ruleCount) + 63) / 64;
    std::vector<quint64> failBits;
    std::vector<ValueReadings> readings;
    readings.reserve(size_t(std::min(rowCount, blockRows)));
    std::vector<QString> madeTexts(size_t(std::min(rowCount, blockRows)));
    for (int first = 0; first < rowCount; first += blockRows) {
        if (first > 0 && first % 1024 == 0)
            sink.rowsChecked(first, rowCount);
        const int rows = std::min(blockRows, rowCount - first);
        readings.clear();
        for (int r = 0; r < rows; ++r)
            // The table's own text where it holds the cell as one, else a text made for the block,
            // which the readings refer to while the block is checked.
            readings.emplace_back(cellView(dataset, RowIndex(first + r), column).textIn(madeTexts[size_t(r)]),
                                  locale, m_dateFormat, dates, m_caseSensitive);
        for (const quint8 kind : rules.gatheringKinds) {
            for (int r = 0; r < rows; ++r)
                gather(rules.gathering, kind, readings[size_t(r)].value(), readings[size_t(r)], first + r);
        }
        failBits.assign(size_t(rows) * wordsPerRow, 0);
        for (int i = 0; i < ruleCount; ++i) {
            if (gathers(rules.kinds[size_t(i)]))
                continue;
            for (int r = 0; r < rows; ++r) {
                if (valueFails(rules, i, readings[size_t(r)].value(), readings[size_t(r)], cs))
                    failBits[size_t(r) * wordsPerRow + size_t(i) / 64] |= quint64(1) << (i % 64);
            }
        }
        for (int r = 0; r < rows; ++r) {
            // Pointer arithmetic, not indexing: with no rules the bits are empty.
            const quint64 *bits = failBits.data() + size_t(r) * wordsPerRow;
            if (std::any_of(bits, bits + wordsPerRow, [](quint64 word) { return word != 0; }))
                sink.cellFails(first + r, bits, int(wordsPerRow));
        }
    }

    rules.gathering.textDuplicates.sortGroups();
    rules.gathering.integerDuplicates.sortGroups();
    rules.gathering.dateDuplicates.sortGroups();
    const GapSummary integerGaps = summarizeGaps(rules.gathering.integerGaps,
                                                 [](qint64 v) { return QString::number(v); });
    const QString &dateFormat = m_dateFormat;
    const GapSummary dateGaps = summarizeGaps(rules.gathering.dateGaps, [&dateFormat](qint64 day) {
        return formatDateWithFormat(QDate::fromJulianDay(day), dateFormat);
    });
    const QString columnName = dataset.columnName(column);
    for (int i = 0; i < ruleCount; ++i)
        wholeColumnTest(rules, i, integerGaps, dateGaps, columnName, cs, sink);
}

struct VerifyValueChecks::State
{
    State(const QString &format, bool caseSensitive) : dateFormat(format), dates(format), caseSensitive(caseSensitive) {}

    ColumnRules rules;
    const QLocale locale;
    const QString dateFormat;
    DateCache dates;
    const bool caseSensitive;
    int words = 0;
};

VerifyValueChecks::VerifyValueChecks(const QList<VerifyRule> &activeRules, bool caseSensitive,
                                     const QString &dateFormat)
    : m_state(std::make_unique<State>(dateFormat.trimmed().isEmpty() ? QString() : dateFormat, caseSensitive))
{
    prepareRules(m_state->rules, activeRules, caseSensitive, 0);
    m_state->words = (int(m_state->rules.kinds.size()) + 63) / 64;
}

VerifyValueChecks::~VerifyValueChecks() = default;

int VerifyValueChecks::words() const
{
    return m_state->words;
}

bool VerifyValueChecks::fails(const QString &value, quint64 *bits)
{
    State &state = *m_state;
    const Qt::CaseSensitivity cs = state.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    ValueReadings reading(value, state.locale, state.dateFormat, state.dates, state.caseSensitive);
    bool any = false;
    const int ruleCount = int(state.rules.kinds.size());
    for (int i = 0; i < ruleCount; ++i) {
        if (valueFails(state.rules, i, value, reading, cs)) {
            bits[i / 64] |= quint64(1) << (i % 64);
            any = true;
        }
    }
    return any;
}

bool VerifyValueChecks::decidesRowsAlone(int kind)
{
    // A kind this program does not know tests nothing.
    if (kind < 0 || kind > AllEmptyValues)
        return true;
    return !gathers(kind) && kind != RequireListedValues;
}

int VerifyValueChecks::nameFails(const VerifyRule &rule, const QString &columnName, bool caseSensitive)
{
    if (rule.kind != MatchColumnName)
        return 0;
    return rule.textValue().compare(columnName, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) != 0 ? 1 : 0;
}
