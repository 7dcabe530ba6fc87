// The comparison operators of conditions: their codes, symbols and texts, and the comparison of a
// cell with a text as dates, numbers or texts, of a QString or of a cell read where it is. Compiled
// patterns and parsed values are cached per thread, so that threads testing rows share nothing.
#include "transform/FilterOperator.h"

#include "data/CellNumbers.h"
#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/EditDistance.h"
#include "data/RegexMatcher.h"
#include "data/TypedPairs.h"

#include <QHash>
#include <QRegularExpression>

#include <optional>

namespace {

// The sign shown for the two emptiness operators; operatorText puts it into its table on the first
// call.
const QString emptySet = QString(QChar(0x2205));

// The code is the index into the table, so the entries must stand in the order of the
// FilterOperator values. In each entry the symbol comes first and holds no space, because
// operatorSymbol cuts the text at the first one.
const QString &operatorText(int code)
{
    static const QString texts[filterOperatorCount] = {
        QStringLiteral("c   Contains"),
        QStringLiteral("=   Equal to"),
        QStringLiteral("^   Starts with"),
        QStringLiteral("$   Ends with"),
        QStringLiteral(">   Greater than"),
        QStringLiteral("<   Less than"),
        QStringLiteral(">=  Greater than equal"),
        QStringLiteral("<=  Less than equal"),
        QStringLiteral("rx  Matches regex"),
        QStringLiteral("!c   Doesn't contain"),
        QStringLiteral("!=  Not equal to"),
        QStringLiteral("!^  Doesn't start with"),
        QStringLiteral("!$  Doesn't end with"),
        QStringLiteral("!rx Doesn't match regex"),
        QString::fromUtf8("\u22489  90% fuzzy match"),
        QString::fromUtf8("\u22488  80% fuzzy match"),
        QString::fromUtf8("\u22487  70% fuzzy match"),
        QString::fromUtf8("\u22486  60% fuzzy match"),
        QString::fromUtf8("\u22485  50% fuzzy match"),
        QStringLiteral("%1   Is empty").arg(emptySet),
        QStringLiteral("!%1  Is not empty").arg(emptySet),
    };
    // The bounds check keeps a stray code from reading past the table: -1 or 21 gives entry 0,
    // Contains.
    return texts[code >= 0 && code < filterOperatorCount ? code : 0];
}

QString operatorSymbol(int code)
{
    // "!=  Not equal to" gives "!=": the run of spaces after the symbol counts as one separator.
    return operatorText(code).section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
}

// A condition's pattern as Qt compiles it (which says whether it is valid), and the matcher that
// tests the cells when it is.
struct CachedPattern
{
    // Kept beside the matcher because regexMatches falls back on it for a text the matcher gives
    // no answer for.
    QRegularExpression regex;
    // Stays empty for an invalid pattern, which regexMatches takes as "no match".
    std::optional<RegexMatcher> matcher;
};

// Compiled patterns live as long as their thread, so that a condition tested on every row
// compiles its pattern once per thread. Each thread keeps its own: threads may then test rows at
// once, and none waits on another's (Qt's expression takes a lock for every match, and each
// matcher keeps its own match data). A pattern is looked up without a copy of its text, whose
// shared count every thread would write for every row.
CachedPattern &cachedPattern(const QString &pattern, bool caseSensitive)
{
    // One cache for each case rule: the key is the pattern text alone, so the same text compiled
    // with the other option would otherwise be taken for it.
    thread_local QHash<QString, CachedPattern> caches[2];
    QHash<QString, CachedPattern> &cache = caches[caseSensitive ? 1 : 0];
    auto found = cache.find(pattern);
    if (found != cache.end())
        return found.value();
    // A comparison text that refers to other columns can expand to a new pattern on every row, so
    // the cache needs a bound. It is emptied whole at 256 entries, before the insertion, and so
    // never holds more than that.
    if (cache.size() >= 256)
        cache.clear();
    CachedPattern compiled;
    compiled.regex = QRegularExpression(pattern, caseSensitive ? QRegularExpression::NoPatternOption
                                                               : QRegularExpression::CaseInsensitiveOption);
    // An invalid pattern is cached too, without a matcher, so that it is not compiled again for
    // the next row.
    if (compiled.regex.isValid())
        compiled.matcher.emplace(compiled.regex);
    // The reference points into the cache: use it before the next call on this thread, which may
    // insert or clear.
    return cache.insert(pattern, compiled).value();
}

bool regexMatches(const QString &cell, const QString &pattern, bool caseSensitive)
{
    // Held by reference only for this one match; nothing below looks up another pattern meanwhile.
    CachedPattern &cached = cachedPattern(pattern, caseSensitive);
    if (!cached.matcher)
        return false;
    switch (cached.matcher->match(cell, 0, true)) {
    case RegexMatcher::Matched:
        return true;
    case RegexMatcher::NoMatch:
        return false;
    default:
        // A text the engine refuses: Qt's answer.
        return cached.regex.match(cell).hasMatch();
    }
}

// Without a locale the number is read by parseDouble. The overloads for QString and CellView let
// compareTyped be written once for both kinds of cell, and must read a number alike for both to
// give the same results.
double readCellNumber(const QString &cell, const QLocale *locale, bool *ok)
{
    return locale ? parseDoubleWithLocale(*locale, cell, false, true, ok) : parseDouble(cell, false, true, ok);
}
double readCellNumber(const CellView &cell, const QLocale *locale, bool *ok)
{
    // The caller's locale itself: a copy would write its shared count at every cell.
    if (locale)
        return parseDoubleWithLocale(*locale, cell.chars(), false, true, ok);
    // A default-constructed QLocale is the application's default locale.
    return parseDoubleWithLocale(QLocale(), cell.chars(), false, true, ok);
}

// Fills both flags and the values in one call, through Dataset's caches. It takes no locale, so a
// locale given to compareTyped has no effect when cached is set; the public functions never
// combine the two.
void parseTypedPairCached(const QString &cell, const QString &comparison, const QString &cellFormat,
                          const QString &comparisonFormat, bool &bothDates, QDate &cellDate,
                          QDate &comparisonDate, bool &bothNumbers, double &cellNumber,
                          double &comparisonNumber)
{
    Dataset::parseTypedPair(cell, comparison, cellFormat, comparisonFormat, bothDates, cellDate,
                            comparisonDate, true, bothNumbers, cellNumber, comparisonNumber);
}
// The counterpart for a cell read where it is; the argument order matches the overload above, so
// that compareTyped can call either.
void parseTypedPairCached(const CellView &cell, const QString &comparison, const QString &cellFormat,
                          const QString &comparisonFormat, bool &bothDates, QDate &cellDate,
                          QDate &comparisonDate, bool &bothNumbers, double &cellNumber,
                          double &comparisonNumber)
{
    parseTypedPairOfCell(cell, comparison, cellFormat, comparisonFormat, bothDates, cellDate, comparisonDate,
                         true, bothNumbers, cellNumber, comparisonNumber);
}

QDate readCellDate(const QString &cell, const QString &format)
{
    return parseDate(cell, format);
}
QDate readCellDate(const CellView &cell, const QString &format)
{
    return parseDate(cell.chars(), format);
}

// Compares by character codes, not by the sorting rules of a language; the CellView overload does
// the same.
int compareCellText(const QString &cell, const QString &comparison, Qt::CaseSensitivity cs)
{
    return QString::compare(cell, comparison, cs);
}
int compareCellText(const CellView &cell, const QString &comparison, Qt::CaseSensitivity cs)
{
    return cell.chars().compare(QStringView(comparison), cs);
}

// Sign of the typed comparison of the cell with the comparison text.
template <typename Cell>
int compareTyped(const Cell &cell, const QString &comparison, const QString &cellFormat,
                 const QString &comparisonFormat, Qt::CaseSensitivity cs, bool cached,
                 const QLocale *locale)
{
    // Both flags start false and are set only when both sides have parsed as that type, so a date
    // against a number ends as a comparison of texts.
    bool bothDates = false;
    bool bothNumbers = false;
    QDate cellDate, comparisonDate;
    double cellNumber = 0.0, comparisonNumber = 0.0;
    if (cached) {
        parseTypedPairCached(cell, comparison, cellFormat, comparisonFormat, bothDates, cellDate,
                             comparisonDate, bothNumbers, cellNumber, comparisonNumber);
    } else {
        // The cell is parsed first, and the comparison text only if the cell is a date. One
        // missing format rules dates out for both sides.
        if (!cellFormat.isEmpty() && !comparisonFormat.isEmpty()) {
            cellDate = readCellDate(cell, cellFormat);
            if (cellDate.isValid()) {
                comparisonDate = parseDate(comparison, comparisonFormat);
                bothDates = comparisonDate.isValid();
            }
        }
        // Numbers are tried only where dates failed: a pair that reads as dates is never compared
        // as numbers.
        if (!bothDates) {
            bool ok = false;
            cellNumber = readCellNumber(cell, locale, &ok);
            if (ok) {
                // The success of this second parse goes straight into bothNumbers, which therefore
                // stays false when the cell itself is no number.
                comparisonNumber = locale ? parseDoubleWithLocale(*locale, comparison, false, true, &bothNumbers)
                                          : parseDouble(comparison, false, true, &bothNumbers);
            }
        }
    }
    if (bothDates) {
        const qint64 a = cellDate.toJulianDay();
        const qint64 b = comparisonDate.toJulianDay();
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    // As numbers, "10" is greater than "9" and the result is 1; as texts "10" would come first,
    // since "1" sorts before "9".
    if (bothNumbers)
        return cellNumber < comparisonNumber ? -1 : (cellNumber > comparisonNumber ? 1 : 0);
    // The text comparison may return any negative or positive value; it is reduced to -1, 0 or 1
    // like the other two branches.
    const int result = compareCellText(cell, comparison, cs);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

// The one place where a code becomes a test; the six public comparison functions differ only in
// the cell type, cached and locale they pass. Only the equality and ordering operators use the
// date formats, cached and locale.
template <typename Cell>
bool evaluate(int code, const Cell &cell, const QString &comparison, const QString &cellFormat,
              const QString &comparisonFormat, bool caseSensitive, bool cached,
              const QLocale *locale = nullptr)
{
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // A code outside the enumeration may be cast, as its underlying type is fixed to int; it meets
    // no case and leaves the switch.
    switch (static_cast<FilterOperator>(code)) {
    case FilterOperator::Contains:
        // Contains and the start and end tests look at the characters as written: "1.0" does not
        // contain "1.00", though the two may be equal as numbers.
        return cell.contains(comparison, cs);
    case FilterOperator::DoesntContain:
        return !cell.contains(comparison, cs);
    case FilterOperator::StartsWith:
        return cell.startsWith(comparison, cs);
    case FilterOperator::DoesntStartWith:
        return !cell.startsWith(comparison, cs);
    case FilterOperator::EndsWith:
        return cell.endsWith(comparison, cs);
    case FilterOperator::DoesntEndWith:
        return !cell.endsWith(comparison, cs);
    case FilterOperator::MatchesRegex:
        // The pattern is matched on a QString, which withCellText provides for either kind of
        // cell.
        return withCellText(cell, [&](const QString &text) { return regexMatches(text, comparison, caseSensitive); });
    case FilterOperator::DoesntMatchRegex:
        // An invalid pattern matches no cell, so this test then holds for every cell.
        return !withCellText(cell, [&](const QString &text) { return regexMatches(text, comparison, caseSensitive); });
    case FilterOperator::EqualTo:
        // Equality is typed as well: "1.0" equals "1" where both parse as numbers.
        return compareTyped(cell, comparison, cellFormat, comparisonFormat, cs, cached, locale) == 0;
    case FilterOperator::NotEqualTo:
        return compareTyped(cell, comparison, cellFormat, comparisonFormat, cs, cached, locale) != 0;
    case FilterOperator::GreaterThan:
        return compareTyped(cell, comparison, cellFormat, comparisonFormat, cs, cached, locale) > 0;
    case FilterOperator::LessThan:
        return compareTyped(cell, comparison, cellFormat, comparisonFormat, cs, cached, locale) < 0;
    case FilterOperator::GreaterThanOrEqual:
        return compareTyped(cell, comparison, cellFormat, comparisonFormat, cs, cached, locale) >= 0;
    case FilterOperator::LessThanOrEqual:
        return compareTyped(cell, comparison, cellFormat, comparisonFormat, cs, cached, locale) <= 0;
    case FilterOperator::Fuzzy90:
    case FilterOperator::Fuzzy80:
    case FilterOperator::Fuzzy70:
    case FilterOperator::Fuzzy60:
    case FilterOperator::Fuzzy50: {
        // The threshold itself still matches: code 16 needs a similarity of 70 or more.
        const int threshold = fuzzyMatchPercent(code);
        return withCellText(cell, [&](const QString &text) {
            if (caseSensitive)
                return similarityPercent(text, comparison, threshold) >= threshold;
            // Case is ignored by lowering both texts before they are measured.
            return similarityPercent(text.toLower(), comparison.toLower(), threshold) >= threshold;
        });
    }
    case FilterOperator::IsEmpty:
        // Only a cell without characters is empty; one that holds a space is not.
        return cell.isEmpty();
    case FilterOperator::IsNotEmpty:
        return !cell.isEmpty();
    }
    // Reached only by codes outside 0 to 20, since each operator returns from its case.
    return false;
}

} // namespace

QString filterOperatorName(int code, bool symbolOnly)
{
    return symbolOnly ? operatorSymbol(code) : operatorText(code);
}

FilterOperator filterOperatorFromInt(int code)
{
    return code >= 0 && code < filterOperatorCount ? static_cast<FilterOperator>(code)
                                                   : FilterOperator::Contains;
}

int filterOperatorFromText(const QString &text)
{
    // The match is exact, in case and spacing. No two operators share a symbol, so the order of
    // the codes does not affect the result.
    for (int code = 0; code < filterOperatorCount; ++code) {
        if (operatorSymbol(code) == text || operatorText(code) == text)
            return code;
    }
    // One past the last code, so callers must check for it: filterOperatorName would show it as
    // Contains.
    return filterOperatorCount;
}

bool isEmptinessOperator(int code)
{
    return code == static_cast<int>(FilterOperator::IsEmpty)
           || code == static_cast<int>(FilterOperator::IsNotEmpty);
}

bool filterOperatorAllowsEmptyValue(int code)
{
    // The last test is a range over the stored codes, 13 to 20: the negated regex, the five fuzzy
    // matches and the two emptiness tests. With an empty text, Contains (0) or Greater than (4)
    // therefore takes no part.
    return code == static_cast<int>(FilterOperator::EqualTo)
           || code == static_cast<int>(FilterOperator::MatchesRegex)
           || code == static_cast<int>(FilterOperator::NotEqualTo)
           || (code >= static_cast<int>(FilterOperator::DoesntMatchRegex)
               && code <= static_cast<int>(FilterOperator::IsNotEmpty));
}

int fuzzyMatchPercent(int code)
{
    switch (static_cast<FilterOperator>(code)) {
    case FilterOperator::Fuzzy80:
        return 80;
    case FilterOperator::Fuzzy70:
        return 70;
    case FilterOperator::Fuzzy60:
        return 60;
    case FilterOperator::Fuzzy50:
        return 50;
    // Covers Fuzzy90 as well as codes that are not fuzzy. A new fuzzy level needs a case here and
    // in evaluate, or it would be tested at 90.
    default:
        return 90;
    }
}

QList<int> filterOperators(bool includeEmptiness)
{
    QList<int> codes;
    for (int code = 0; code < filterOperatorCount; ++code) {
        // Without the emptiness tests the list is 0 to 18, 19 codes.
        if (includeEmptiness || !isEmptinessOperator(code))
            codes.append(code);
    }
    return codes;
}

bool evaluateComparison(int code, const QString &cell, const QString &comparison,
                        const QString &cellDateFormat, const QString &comparisonDateFormat,
                        bool caseSensitive)
{
    // Parses both texts anew at each call, and leaves nothing in the caches of parsed values.
    return evaluate(code, cell, comparison, cellDateFormat, comparisonDateFormat, caseSensitive,
                    false);
}

bool evaluateComparisonCached(int code, const QString &cell, const QString &comparison,
                              const QString &cellDateFormat, const QString &comparisonDateFormat,
                              bool caseSensitive)
{
    // Worthwhile where the same texts come back row after row; call clearComparisonCaches when the
    // rows are done.
    return evaluate(code, cell, comparison, cellDateFormat, comparisonDateFormat, caseSensitive,
                    true);
}

bool evaluateComparisonInLocale(int code, const QString &cell, const QString &comparison,
                                const QString &cellDateFormat,
                                const QString &comparisonDateFormat, bool caseSensitive,
                                const QLocale &locale)
{
    // The locale is passed by address and used only during this call, so it need not outlive it.
    return evaluate(code, cell, comparison, cellDateFormat, comparisonDateFormat, caseSensitive,
                    false, &locale);
}

bool evaluateComparison(int code, const CellView &cell, const QString &comparison,
                        const QString &cellDateFormat, const QString &comparisonDateFormat,
                        bool caseSensitive)
{
    // The cell's type picks the CellView instance of evaluate, whose typed comparisons go through
    // the CellView overloads above.
    return evaluate(code, cell, comparison, cellDateFormat, comparisonDateFormat, caseSensitive,
                    false);
}

bool evaluateComparisonCached(int code, const CellView &cell, const QString &comparison,
                              const QString &cellDateFormat, const QString &comparisonDateFormat,
                              bool caseSensitive)
{
    return evaluate(code, cell, comparison, cellDateFormat, comparisonDateFormat, caseSensitive,
                    true);
}

bool evaluateComparisonInLocale(int code, const CellView &cell, const QString &comparison,
                                const QString &cellDateFormat,
                                const QString &comparisonDateFormat, bool caseSensitive,
                                const QLocale &locale)
{
    return evaluate(code, cell, comparison, cellDateFormat, comparisonDateFormat, caseSensitive,
                    false, &locale);
}

void clearComparisonCaches()
{
    // Drops parsed dates and numbers only; the compiled patterns stay with their threads, bounded
    // by cachedPattern.
    Dataset::clearTypedPairCaches();
}
