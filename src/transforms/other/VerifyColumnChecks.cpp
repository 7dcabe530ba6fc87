#include "transforms/other/VerifyColumnChecks.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/TextHelpers.h"
#include "transforms/other/IdentifierValidators.h"
#include "transforms/other/VerifyCheckSink.h"

#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QVector>
#include <QtAlgorithms>

#include <algorithm>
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

    // Every row of each repeated key, keys ascending, rows in row order; then the column fail
    // counting the repeated keys.
    void report(int rule, VerifyCheckSink &sink) const
    {
        if (m_groups.isEmpty())
            return;
        QVector<int> order(m_groups.size());
        for (int i = 0; i < order.size(); ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(),
                  [this](int a, int b) { return m_groupKeys.at(a) < m_groupKeys.at(b); });
        for (int group : order)
            for (int row : m_groups.at(group))
                sink.markedRow(rule, row);
        sink.columnFail(rule, m_groups.size(), QString());
    }

private:
    // A row (count 1) or -(group + 1).
    QHash<Key, int> m_slots;
    QVector<QVector<int>> m_groups;
    QVector<Key> m_groupKeys;
};

// The missing points strictly between the lowest and highest of the values: their number in
// 64 bits, and the first five. Walks the distinct values, never the range itself.
template <typename Format>
void reportGaps(QVector<qint64> values, int rule, VerifyCheckSink &sink, Format format)
{
    if (values.isEmpty())
        return;
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    const qint64 missing = (values.last() - values.first() + 1) - values.size();
    if (missing <= 0)
        return;
    QStringList first;
    for (int i = 1; i < values.size() && first.size() < 5; ++i)
        for (qint64 v = values.at(i - 1) + 1; v < values.at(i) && first.size() < 5; ++v)
            first.append(format(v));
    QString detail = QStringLiteral("missing value(s)=%1").arg(first.join(QLatin1Char(',')));
    if (missing > 5)
        detail += QChar(0x2026);
    sink.columnFail(rule, missing, detail);
}

// What one active rule needs, prepared before the row pass, and what it gathers during it.
// What only the rules of lists, duplicates and gaps keep.
struct RuleGathering
{
    QSet<QString> listed;
    QStringList required;
    QSet<QString> requiredSet;
    QSet<QString> found;
    DuplicateTally<QString> textDuplicates;
    DuplicateTally<int> integerDuplicates;
    DuplicateTally<qint64> dateDuplicates;
    QVector<qint64> gapValues;
};

bool gathers(int kind)
{
    switch (kind) {
    case NumericExceptListed:
    case IntegerExceptListed:
    case OnlyListedValues:
    case NoListedValues:
    case RequireListedValues:
    case NoDuplicateText:
    case NoDuplicateIntegers:
    case NoDuplicateDates:
    case NoGapsInIntegers:
    case NoGapsInDates:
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

// A column may carry a great many rules, so what few kinds need is made only for them.
struct RuleState
{
    int kind = 0;
    QString text;
    RulePattern *pattern = nullptr;
    std::unique_ptr<RuleGathering> gathering;
    double real = 0.0;
    int integer = 0;
    QDate date;
    bool seenNonEmpty = false;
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
            m_integer = parseInt(m_value, false, false, &m_isInteger);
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

private:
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
    int m_email = -1;
    int m_telephone = -1;
    bool m_pathRead = false;
    bool m_isDirectory = false;
    bool m_exists = false;
};

QSet<QString> listedSet(const QStringList &values, bool caseSensitive)
{
    QSet<QString> set;
    for (const QString &value : values)
        set.insert(caseSensitive ? value : value.toLower());
    return set;
}

// True when the value fails the rule's value test; the gathering kinds record what they need.
bool valueFails(RuleState &state, const QString &value, ValueReadings &reading, int row,
                Qt::CaseSensitivity cs)
{
    double number = 0.0;
    int integer = 0;
    switch (state.kind) {
    case NumericExceptListed:
        return !reading.number(&number) && !state.gathering->listed.contains(reading.matchKey());
    case IntegerExceptListed:
        return !reading.integer(&integer) && !state.gathering->listed.contains(reading.matchKey());
    case ValidDateInFormat:
        return !reading.date().isValid();
    case NoDuplicateText:
        state.gathering->textDuplicates.add(reading.matchKey(), row);
        return false;
    case NoDuplicateIntegers:
        if (reading.integer(&integer))
            state.gathering->integerDuplicates.add(integer, row);
        return false;
    case NoDuplicateDates:
        if (reading.date().isValid())
            state.gathering->dateDuplicates.add(reading.date().toJulianDay(), row);
        return false;
    case NoGapsInIntegers:
        if (reading.integer(&integer))
            state.gathering->gapValues.append(integer);
        return false;
    case NoGapsInDates:
        if (reading.date().isValid())
            state.gathering->gapValues.append(reading.date().toJulianDay());
        return false;
    case AtLeastOneNonEmpty:
        if (!value.isEmpty())
            state.seenNonEmpty = true;
        return false;
    case RequireListedValues:
        if (state.gathering->found.size() < state.gathering->requiredSet.size()
            && state.gathering->requiredSet.contains(value))
            state.gathering->found.insert(value);
        return false;
    case NoEmptyValues:
        return value.isEmpty();
    case MinimumReal:
        return reading.number(&number) && number < state.real;
    case MaximumReal:
        return reading.number(&number) && number > state.real;
    case MinimumInteger:
        return reading.integer(&integer) && integer < state.integer;
    case MaximumInteger:
        return reading.integer(&integer) && integer > state.integer;
    case MinimumDate:
        return state.date.isValid() && reading.date().isValid() && reading.date() < state.date;
    case MaximumDate:
        return state.date.isValid() && reading.date().isValid() && reading.date() > state.date;
    case MinimumCharacters:
        return value.size() < state.integer;
    case MaximumCharacters:
        return value.size() > state.integer;
    case OnlyListedValues:
        return !state.gathering->listed.contains(reading.matchKey());
    case NoListedValues:
        return state.gathering->listed.contains(reading.matchKey());
    case MatchesRegex:
        return !state.text.isEmpty() && !state.pattern->matches(value);
    case StartsWith:
        return !state.text.isEmpty() && !value.startsWith(state.text, cs);
    case EndsWith:
        return !state.text.isEmpty() && !value.endsWith(state.text, cs);
    case Contains:
        return !state.text.isEmpty() && !value.contains(state.text, cs);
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

void wholeColumnTest(const RuleState &state, int rule, const QString &columnName,
                     const QString &dateFormat, Qt::CaseSensitivity cs, VerifyCheckSink &sink)
{
    switch (state.kind) {
    case MatchColumnName:
        if (state.text.compare(columnName, cs) != 0)
            sink.columnFail(rule, 1, QString());
        break;
    case NoDuplicateText:
        state.gathering->textDuplicates.report(rule, sink);
        break;
    case NoDuplicateIntegers:
        state.gathering->integerDuplicates.report(rule, sink);
        break;
    case NoDuplicateDates:
        state.gathering->dateDuplicates.report(rule, sink);
        break;
    case NoGapsInIntegers:
        reportGaps(state.gathering->gapValues, rule, sink, [](qint64 v) { return QString::number(v); });
        break;
    case NoGapsInDates:
        reportGaps(state.gathering->gapValues, rule, sink, [&dateFormat](qint64 day) {
            return formatDateWithFormat(QDate::fromJulianDay(day), dateFormat);
        });
        break;
    case AtLeastOneNonEmpty:
        if (!state.seenNonEmpty)
            sink.columnFail(rule, 1, QString());
        break;
    case RequireListedValues: {
        QStringList remaining;
        for (const QString &value : state.gathering->required)
            if (!state.gathering->found.contains(value))
                remaining.append(value);
        if (!remaining.isEmpty() || state.gathering->found.size() < state.gathering->requiredSet.size())
            sink.columnFail(rule, 1,
                            QStringLiteral("required value(s) not found=%1")
                                .arg(remaining.join(QLatin1Char(','))));
        break;
    }
    default:
        break;
    }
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
    std::vector<RuleState> states(size_t(m_rules.size()));
    std::unordered_map<QString, std::unique_ptr<RulePattern>> patterns;
    for (int i = 0; i < m_rules.size(); ++i) {
        const VerifyRule &rule = m_rules.at(i);
        RuleState &state = states[size_t(i)];
        state.kind = rule.kind;
        if (gathers(rule.kind))
            state.gathering = std::make_unique<RuleGathering>();
        switch (rule.kind) {
        case NumericExceptListed:
        case IntegerExceptListed:
        case OnlyListedValues:
        case NoListedValues:
            state.gathering->listed = listedSet(rule.listValue(), m_caseSensitive);
            break;
        case RequireListedValues:
            // Always exact text, whatever the case option says.
            state.gathering->required = rule.listValue();
            state.gathering->requiredSet =
                QSet<QString>(state.gathering->required.begin(), state.gathering->required.end());
            break;
        case MatchesRegex:
            state.text = rule.textValue();
            if (!state.text.isEmpty()) {
                std::unique_ptr<RulePattern> &pattern = patterns[state.text];
                if (!pattern)
                    pattern = std::make_unique<RulePattern>(state.text, m_caseSensitive);
                state.pattern = pattern.get();
            }
            break;
        case MatchColumnName:
        case StartsWith:
        case EndsWith:
        case Contains:
            state.text = rule.textValue();
            break;
        case MinimumReal:
        case MaximumReal:
            state.real = rule.realValue();
            break;
        case MinimumInteger:
        case MaximumInteger:
        case MinimumCharacters:
        case MaximumCharacters:
            state.integer = rule.intValue();
            break;
        case MinimumDate:
        case MaximumDate:
            state.date = rule.dateValue();
            break;
        default:
            break;
        }
    }

    const QLocale locale;
    DateCache dates(m_dateFormat);
    const int rowCount = dataset.rowCount();
    for (RuleState &state : states) {
        if (state.kind == NoDuplicateText)
            state.gathering->textDuplicates.reserve(rowCount);
        else if (state.kind == NoDuplicateIntegers)
            state.gathering->integerDuplicates.reserve(rowCount);
        else if (state.kind == NoDuplicateDates)
            state.gathering->dateDuplicates.reserve(rowCount);
    }
    const int ruleCount = int(states.size());
    // Rows are tested a block at a time, rule by rule, so that each rule's state is visited once
    // per block rather than once per row (a column may carry a great many rules); the fails are
    // reported as before, row by row and in the order of the rules.
    constexpr int blockRows = 64;
    const size_t wordsPerRow = (size_t(ruleCount) + 63) / 64;
    std::vector<quint64> failBits;
    std::vector<ValueReadings> readings;
    readings.reserve(size_t(std::min(rowCount, blockRows)));
    for (int first = 0; first < rowCount; first += blockRows) {
        const int rows = std::min(blockRows, rowCount - first);
        readings.clear();
        for (int r = 0; r < rows; ++r)
            readings.emplace_back(dataset.cell(first + r, column), locale, m_dateFormat, dates, m_caseSensitive);
        failBits.assign(size_t(rows) * wordsPerRow, 0);
        for (int i = 0; i < ruleCount; ++i) {
            RuleState &state = states[size_t(i)];
            for (int r = 0; r < rows; ++r) {
                if (valueFails(state, readings[size_t(r)].value(), readings[size_t(r)], first + r, cs))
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

    const QString columnName = dataset.columnName(column);
    for (int i = 0; i < ruleCount; ++i)
        wholeColumnTest(states[size_t(i)], i, columnName, m_dateFormat, cs, sink);
}
