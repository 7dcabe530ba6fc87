// VerifyRules: the Verify transform's dataset rules and per-column types and rule lists, with the
// names, tooltips, value kinds and conflicts of every rule kind, the document's text form and the
// form an option stores, and the tooltip text of a cell's recorded fails.
#include "transform/VerifyRules.h"

#include "data/Dataset.h"
#include "data/TextHelpers.h"

#include "transform/ParameterValues.h"
#include "transform/TransformSettings.h"

#include <QLocale>

#include <algorithm>

namespace {

// These counts size the tables below and bound every lookup in them. They equal NoDatasetKind and
// NoColumnKind, so the "no rule" kinds fall just outside the tables and get empty names and tips.
// A new kind must move both the count and the matching constant.
constexpr int datasetKindCount = 6;
constexpr int columnKindCount = 54;

// The name alone does not identify a kind: 4, 47 and 48 are all "No duplicate values", compared as
// text, integers and dates, and 9, 11 and 13 are all "Minimum value" with different value kinds.
struct ColumnKindInfo
{
    const char *name;
    VerifyValueKind valueKind;
};

// Indexed by kind, and kinds are written out as numbers, so an entry's position must never change:
// one put in the middle would turn every later stored rule into another check. The value kind
// decides how a rule's value is written and parsed, so changing it alters how saved values read
// back.
const ColumnKindInfo columnKinds[columnKindCount] = {
    {"Match column name", VerifyValueKind::Text},
    {"Numeric except listed", VerifyValueKind::List},
    {"Integer except listed", VerifyValueKind::List},
    {"Valid date in format", VerifyValueKind::Text},
    {"No duplicate values", VerifyValueKind::None},
    {"No gaps in values", VerifyValueKind::None},
    {"No gaps in values", VerifyValueKind::None},
    {"No empty values", VerifyValueKind::None},
    {"At least 1 non-empty", VerifyValueKind::None},
    {"Minimum value", VerifyValueKind::Real},
    {"Maximum value", VerifyValueKind::Real},
    {"Minimum value", VerifyValueKind::Integer},
    {"Maximum value", VerifyValueKind::Integer},
    {"Minimum value", VerifyValueKind::Date},
    {"Maximum value", VerifyValueKind::Date},
    {"Minimum characters", VerifyValueKind::Count},
    {"Maximum characters", VerifyValueKind::Count},
    {"Only allow listed values", VerifyValueKind::List},
    {"Don't allow listed values", VerifyValueKind::List},
    {"Require listed values", VerifyValueKind::List},
    {"Matches regex", VerifyValueKind::Text},
    {"Starts with", VerifyValueKind::Text},
    {"Ends with", VerifyValueKind::Text},
    {"Contains", VerifyValueKind::Text},
    {"Is lower case", VerifyValueKind::None},
    {"Is upper case", VerifyValueKind::None},
    {"Is title case", VerifyValueKind::None},
    {"Is sentence case", VerifyValueKind::None},
    {"Is local folder", VerifyValueKind::None},
    {"Is local file", VerifyValueKind::None},
    {"Is valid email", VerifyValueKind::None},
    {"Is valid telephone num.", VerifyValueKind::None},
    {"Is valid EAN13", VerifyValueKind::None},
    {"Is valid UPC-A", VerifyValueKind::None},
    {"No punctuation", VerifyValueKind::None},
    {"No digits", VerifyValueKind::None},
    {"No currency", VerifyValueKind::None},
    {"No whitespace", VerifyValueKind::None},
    {"No leading/trailing whitespace", VerifyValueKind::None},
    {"No Tab characters", VerifyValueKind::None},
    {"No Carriage Returns", VerifyValueKind::None},
    {"No Line Feeds", VerifyValueKind::None},
    {"No double Spaces", VerifyValueKind::None},
    {"No blank values", VerifyValueKind::None},
    {"No symbols", VerifyValueKind::None},
    {"No non-ASCII", VerifyValueKind::None},
    {"No non-printable", VerifyValueKind::None},
    {"No duplicate values", VerifyValueKind::None},
    {"No duplicate values", VerifyValueKind::None},
    {"Is valid ISBN", VerifyValueKind::None},
    {"Is valid IBAN", VerifyValueKind::None},
    {"Is valid GTIN", VerifyValueKind::None},
    {"Is valid ASIN", VerifyValueKind::None},
    {"All empty values", VerifyValueKind::None},
};

// Indexed by kind like columnKinds, and to be kept in step with it. The fixed size does not catch
// a forgotten entry: a shorter list compiles and leaves null pointers at the end. The currency tip
// holds UTF-8 bytes, so these texts must be read as UTF-8, unlike the plain ASCII names.
const char *const columnToolTips[columnKindCount] = {
    "Verify that column has the expected name.\nMatching is sensitive to whitespace (and case, if 'case sensitive' is checked).",
    "Verify that every value in the column is a real number or belongs to the list of special values supplied.\nSeparate multiple values by Commas.\nList matching is sensitive to whitespace (and case, if 'case sensitive' is checked).",
    "Verify that every value in the column is an integer (whole) number or belongs to the list of special values supplied.\nSeparate multiple values by Commas.\nList matching is sensitive to whitespace (and case, if 'case sensitive' is checked).",
    "Verify that every value in the column is a valid date in the supplied date format.",
    "Verify that no value in the column appears more than once.\nMatches as text.\nMatching is sensitive to whitespace (and case, if 'case sensitive' is checked).",
    "Verify every possible value between the minimum and maximum values in the column occurs at least once.\nE.g. '4','1','2','4' has a gap at '3'.",
    "Verify every possible date between the minimum and maximum values in the column occurs at least once.\nE.g. for dd/MM/yyyy format '01/01/2000', '02/01/2000' and '04/01/2000' has a gap at '03/01/2000'.",
    "Verify that no values in the column are empty.\nA value containing whitespace is not considered empty.",
    "Verify that at least 1 value in the column is not empty.\nA value containing whitespace is not considered empty.",
    "Verify the minimum value in the column. Numbers equal to this value are ok. Non-numeric values are ignored.",
    "Verify the maximum value in the column. Numbers equal to this value are ok. Non-numeric values are ignored.",
    "Verify the minimum value in the column. Numbers equal to this value are ok. Non-numeric values are ignored.",
    "Verify the maximum value in the column. Numbers equal to this value are ok. Non-numeric values are ignored.",
    "Verify the first allowed date in the column. Dates equal to this value are ok. Non-date values are ignored.",
    "Verify the last allowed date in the column. Dates equal to this value are ok. Non-date values are ignored.",
    "Verify the minimum number of characters in each value in the column.\nWhitespace characters are counted.",
    "Verify the maximum number of characters in each value in the column.\nWhitespace characters are counted.",
    "Verify that all values in the column belong to this list.\nSeparate multiple values by Commas.\nMatching is sensitive to whitespace (and case, if 'case sensitive' is checked).",
    "Verify that no values in the column belong to this list.\nSeparate multiple values by Commas.\nMatching is sensitive to whitespace (and case, if 'case sensitive' is checked).",
    "Verify that every listed value appears at least once in the column, matching as text.\nSeparate multiple values by Commas.\nMatching is sensitive to whitespace (and case, if 'case sensitive' is checked).",
    "Verify that every value in the column matches the regular expression supplied.\nE.g.'$x.*$' to match values that start with 'x'.\nMatching is sensitive to whitespace (and case, if 'case sensitive' is checked).",
    "Verify that every value in the column starts with the text supplied.\nMatching is sensitive to whitespace (and case, if 'case sensitive' is checked).",
    "Verify that every value in the column ends with the text supplied.\nMatching is sensitive to whitespace (and case, if 'case sensitive' is checked).",
    "Verify that every value in the column contains the text supplied.\nMatching is sensitive to whitespace (and case, if 'case sensitive' is checked).",
    "Verify that any letters are lower case.",
    "Verify that any letters are upper case.",
    "Verify that any values are title case.\nE.g. 'Title Case.'",
    "Verify that any values are sentence case.\nE.g. 'Sentence case.'",
    "Verify that every value in the column is the path of an existing folder on this computer.",
    "Verify that every value in the column is the path of an existing file on this computer.",
    "Verify that every value in the column is a valid email address.",
    "Verify that every value in the column is a valid telephone number. E.g.:\n1-123-456-7890\n1 (123) 456 7890\n1.123.456.7890\n+91 (123) 456-7890",
    "Verify that every value in the column is a valid EAN13 barcode number\n(13 digits, including a valid checksum digit).\nWhitespace is ignored.",
    "Verify that every value in the column is a valid UPC-A barcode number\n(12 digits, including a valid checksum digit).\nWhitespace is ignored.",
    "Verify that values do not contain punctuation characters.\nE.g. '!', ';' or '.'.",
    "Verify that values do not contain digit characters\nE.g. '0' or '9'.",
    "Verify that values do not contain currency characters.\nE.g. '$', '\xC2\xA3' or '\xE2\x82\xAC'.",
    "Verify that values do not contain whitespace characters.\nE.g. Space, Tab, Carriage Return or Line Feed.",
    "Verify that values do not contain leading or trailing whitespace characters.",
    "Verify that values do not contain Tab characters.",
    "Verify that values do not contain Carriage Return characters.",
    "Verify that values do not contain Line Feed characters.",
    "Verify that values do not contain consecutive Space characters.",
    "Verify that no value is all whitespace characters.",
    "Verify that values do not contain symbol characters.\nE.g. '$', '+', '=' or '>'.",
    "Verify that values do not contain non-ASCII characters.",
    "Verify that values do not contain non-printable characters.",
    "Verify that no value in the column appears more than once.\nMatches as integers.\nE.g. '1', '+1', ' 1' and '01' are duplicates.",
    "Verify that no value in the column appears more than once.\nMatches as dates.\nE.g. '01/01/2000' and '1/1/2000' are duplicates.",
    "Verify that every value in the column is a valid ISBN-10 or ISBN-13 number.\nWhitespace and dash characters are ignored.",
    "Verify that every value in the column is a valid IBAN code.\nWhitespace characters are ignored.",
    "Verify that every value in the column is a valid GTIN-8, GTIN-12, GTIN-13 or GTIN-14 barcode number\n(8, 12, 13 or 14 digits, including a valid checksum digit).\nWhitespace is ignored.",
    "Verify that every value in the column is a valid ASIN (Amazon Standard Identification Number).\nWhitespace is ignored.",
    "Verify that every value in the column is empty.\nA value containing whitespace is not considered empty.",
};

// The order of a new column's rule list. It holds each kind from 0 to 53 exactly once, since
// defaultColumnRules makes one rule per entry: a kind left out would be missing from the defaults,
// and one repeated would appear twice. Related checks sit together, such as 4, 47 and 48 for
// duplicates.
const int defaultColumnOrder[columnKindCount] = {
    0,  1,  2,  3,  4,  47, 48, 7,  8,  53, 43, 9,  10, 11, 12, 13, 14, 15,
    16, 17, 18, 19, 20, 21, 22, 23, 5,  6,  28, 29, 30, 31, 52, 32, 51, 50,
    49, 33, 24, 25, 26, 27, 37, 38, 39, 40, 41, 42, 34, 35, 36, 44, 45, 46};

// A unit separator inside a rule value would split the document's list there.
QVariant withoutUnitSeparators(const QVariant &value)
{
    // Numbers and dates keep their own variant type; turning them into text here would change how
    // they compare and read later.
    if (value.type() != QVariant::String)
        return value;
    QString text = value.toString();
    if (!text.contains(QChar(0x1F)))
        return value;
    text.remove(QChar(0x1F));
    return text;
}

// Document texts keep full precision for reals, so a saved value reads back unchanged.
QString documentValueText(const QVariant &value, VerifyValueKind kind)
{
    // The six digits of verifyValueToText are for display: 0.1234567 would be saved as 0.123457.
    // The shortest form that still reads back to the same double keeps every digit that matters.
    if (kind == VerifyValueKind::Real)
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    return verifyValueToText(value, kind);
}

} // namespace

// A new object has all its dataset rules, switched off, but no columns; those get entries when
// they are first asked for or set.
VerifyRules::VerifyRules() : m_datasetRules(defaultDatasetRules()) {}

// Compares what is stored, not what it amounts to. A column with a stored type 0 differs from one
// with no stored type, though both report 0, and two rule lists with the same rules in another
// order differ too.
bool VerifyRules::operator==(const VerifyRules &other) const
{
    return m_datasetRules == other.m_datasetRules && m_columnTypes == other.m_columnTypes
           && m_columnRules == other.m_columnRules;
}

// One rule for each kind from 0 to 5, all off with severity 1 (Warning). The list has to be
// complete, because setDatasetRule only changes entries that are already in it. The starting
// limits are 1 to 999 columns and 1 to 999999 rows.
QList<VerifyRule> VerifyRules::defaultDatasetRules()
{
    return {VerifyRule(0, QVariant(), 1, false), VerifyRule(1, 1, 1, false),
            VerifyRule(2, 999, 1, false),        VerifyRule(3, 1, 1, false),
            VerifyRule(4, 999999, 1, false),     VerifyRule(5, QVariant(), 1, false)};
}

// Makes all 54 rules, switched off and with severity 1, in defaultColumnOrder. The starting values
// have the type that their value kind expects, so 9 and 10 get doubles while 11 and 12 get ints.
// Two calls can give different lists, because kind 3 takes its format from the current settings
// and kind 14 takes today's date.
QList<VerifyRule> VerifyRules::defaultColumnRules()
{
    QList<VerifyRule> rules;
    rules.reserve(columnKindCount);
    for (int kind : defaultColumnOrder) {
        QVariant value;
        switch (kind) {
        case 1:
        case 2:
            value = QStringLiteral("NaN");
            break;
        case 3:
            value = TransformSettings::firstDateFormat();
            break;
        case 9:
            value = 0.0;
            break;
        case 10:
            value = 999999.0;
            break;
        case 11:
            value = 0;
            break;
        case 12:
            value = 999999;
            break;
        case 13:
            value = QDate(2000, 1, 1);
            break;
        case 14:
            // Fixed when the list is made: a column filled today keeps this date when it is opened
            // later.
            value = QDate::currentDate();
            break;
        case 15:
            value = 1;
            break;
        case 16:
            value = 999;
            break;
        // The other kinds start with a null value. For those that take text or a list, such as 17
        // or 21, it reads as empty text.
        default:
            break;
        }
        rules.append(VerifyRule(kind, value, 1, false));
    }
    return rules;
}

QList<VerifyRule> VerifyRules::enabledDatasetRules() const
{
    QList<VerifyRule> rules;
    for (const VerifyRule &rule : m_datasetRules) {
        if (rule.enabled)
            rules.append(rule);
    }
    return rules;
}

// Changes the rule of this kind in place and so keeps the list's order and length. A kind that is
// not in the list is ignored, which lets verifyRulesFromVariant pass on whatever number it read.
// When a kind is set twice, the later call wins.
void VerifyRules::setDatasetRule(int kind, const QVariant &value, int severity, bool enabled)
{
    for (VerifyRule &rule : m_datasetRules) {
        if (rule.kind == kind) {
            rule.value = withoutUnitSeparators(value);
            rule.severity = severity;
            rule.enabled = enabled;
            return;
        }
    }
}

QList<ColumnId> VerifyRules::columns() const
{
    QList<ColumnId> keys = m_columnRules.keys();
    // QHash gives its keys in no fixed order, so sorting is what makes the result the same from
    // one run to the next.
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Asking stores type 0 (Text) for a column that has none, so this call can change the object and
// make it unequal to a copy taken before. The const overload gives the same answer and stores
// nothing.
int VerifyRules::columnType(const ColumnId &column)
{
    auto found = m_columnTypes.find(column);
    if (found == m_columnTypes.end())
        found = m_columnTypes.insert(column, 0);
    return found.value();
}

int VerifyRules::columnType(const ColumnId &column) const
{
    return m_columnTypes.value(column, 0);
}

void VerifyRules::setColumnType(const ColumnId &column, int type)
{
    m_columnTypes.insert(column, type);
}

// Fills in the full default list on the first request for a column and stores it. The result is a
// copy: editing it leaves the stored rules as they were. Use storedColumnRules to look without
// adding anything.
QList<VerifyRule> VerifyRules::columnRules(const ColumnId &column)
{
    auto found = m_columnRules.find(column);
    if (found == m_columnRules.end())
        found = m_columnRules.insert(column, defaultColumnRules());
    return found.value();
}

// Empty for a column without an entry, where columnRules would give 54 defaults.
QList<VerifyRule> VerifyRules::storedColumnRules(const ColumnId &column) const
{
    return m_columnRules.value(column);
}

QList<VerifyRule> VerifyRules::enabledColumnRules(const ColumnId &column) const
{
    QList<VerifyRule> rules;
    const auto found = m_columnRules.constFind(column);
    if (found == m_columnRules.cend())
        return rules;
    // Shared rather than copied rule by rule when every rule is on: a column may carry a million.
    const QList<VerifyRule> &stored = found.value();
    // An empty list passes this test as well and is returned as it is.
    if (std::all_of(stored.cbegin(), stored.cend(), [](const VerifyRule &rule) { return rule.enabled; }))
        return stored;
    for (const VerifyRule &rule : stored) {
        if (rule.enabled)
            rules.append(rule);
    }
    return rules;
}

// Appends without looking for a rule of the same kind, unlike setDatasetRule: two calls with kind
// 7 leave two rules. A column without an entry starts from an empty list here, not from the
// defaults, so after one call it holds just that rule.
void VerifyRules::setColumnRule(const ColumnId &column, int kind, const QVariant &value,
                                int severity, bool enabled)
{
    appendColumnRule(m_columnRules[column], kind, value, severity, enabled);
}

// Setting, storing and reading column rules all add through here, so that none of these paths lets
// a unit separator into a stored text value.
void VerifyRules::appendColumnRule(QList<VerifyRule> &rules, int kind, const QVariant &value, int severity,
                                   bool enabled)
{
    rules.append(VerifyRule(kind, withoutUnitSeparators(value), severity, enabled));
}

// Keyed by column and kind, so a kind listed twice for a column gives one entry with the later
// severity: kind 7 with severity 1 and then with 2 gives 2. With onlyEnabled, rules that are off
// are passed over and cannot override an earlier one that is on.
QHash<QPair<ColumnId, int>, int> VerifyRules::columnRuleSeverities(bool onlyEnabled) const
{
    QHash<QPair<ColumnId, int>, int> severitiesByRule;
    const QList<ColumnId> ruleColumns = columns();
    for (const ColumnId &column : ruleColumns) {
        for (const VerifyRule &rule : m_columnRules.value(column)) {
            if (!onlyEnabled || rule.enabled)
                severitiesByRule.insert(qMakePair(column, rule.kind), rule.severity);
        }
    }
    return severitiesByRule;
}

QHash<int, int> VerifyRules::datasetRuleSeverities(bool onlyEnabled) const
{
    QHash<int, int> severitiesByKind;
    for (const VerifyRule &rule : m_datasetRules) {
        if (!onlyEnabled || rule.enabled)
            severitiesByKind.insert(rule.kind, rule.severity);
    }
    return severitiesByKind;
}

// Counts a column rule once for each column that has it on. One dataset rule and two rules on each
// of three columns read "1 dataset rule(s) and 6 column rule(s)."
QString VerifyRules::summary() const
{
    int columnCount = 0;
    for (auto it = m_columnRules.cbegin(); it != m_columnRules.cend(); ++it) {
        for (const VerifyRule &rule : it.value()) {
            if (rule.enabled)
                ++columnCount;
        }
    }
    return QStringLiteral("%1 dataset rule(s) and %2 column rule(s).")
        .arg(enabledDatasetRules().size())
        .arg(columnCount);
}

// Moves types and rules to new column ids after nodes are renumbered; the serial part of each id
// stays the same, and ids absent from the map are kept. Returns whether a key changed. The map
// must not bring two of the stored columns to the same id, since only one of their entries could
// then remain.
bool VerifyRules::remapNodeIds(const QHash<int, int> &nodeIdMap)
{
    bool moved = false;
    auto remapKey = [&](const ColumnId &column) {
        const auto found = nodeIdMap.constFind(column.id());
        return found == nodeIdMap.cend() ? column : ColumnId(found.value(), column.serial());
    };
    // Built as a new hash because ids may trade places. With the map 3 to 5 and 5 to 3, renaming
    // inside the old hash would overwrite the entry of 5 before it had been moved.
    QHash<ColumnId, int> types;
    for (auto it = m_columnTypes.cbegin(); it != m_columnTypes.cend(); ++it) {
        const ColumnId key = remapKey(it.key());
        moved = moved || key != it.key();
        types.insert(key, it.value());
    }
    QHash<ColumnId, QList<VerifyRule>> rules;
    for (auto it = m_columnRules.cbegin(); it != m_columnRules.cend(); ++it) {
        const ColumnId key = remapKey(it.key());
        moved = moved || key != it.key();
        rules.insert(key, it.value());
    }
    // When no key has changed, also when an id maps to itself, the members are left alone and the
    // caller learns that there is nothing to update.
    if (moved) {
        m_columnTypes = types;
        m_columnRules = rules;
    }
    return moved;
}

QList<int> VerifyRules::severities()
{
    return {0, 1, 2};
}

// 0 and numbers outside severities() both read as Information, so a damaged stored severity still
// has a name.
QString VerifyRules::severityName(int severity)
{
    switch (severity) {
    case 1:
        return QStringLiteral("Warning");
    case 2:
        return QStringLiteral("Error");
    default:
        return QStringLiteral("Information");
    }
}

QList<int> VerifyRules::columnTypes()
{
    return {0, 1, 2, 3, 4};
}

// Type 0 and unknown numbers read as Text, which matches the rule list that ruleKindsForType gives
// them and the type that columnType reports for a column without one.
QString VerifyRules::columnTypeName(int type)
{
    switch (type) {
    case 1:
        return QStringLiteral("Selection");
    case 2:
        return QStringLiteral("Numeric (real)");
    case 3:
        return QStringLiteral("Numeric (integer)");
    case 4:
        return QStringLiteral("Date");
    default:
        return QStringLiteral("Text");
    }
}

QString VerifyRules::datasetRuleName(int kind, bool withColon)
{
    static const char *const names[datasetKindCount] = {
        "No duplicate col names", "Minimum number of cols", "Maximum number of cols",
        "Minimum number of rows", "Maximum number of rows", "No empty rows"};
    if (kind < 0 || kind >= datasetKindCount)
        return QString();
    QString name = QString::fromLatin1(names[kind]);
    // Kinds 1 to 4 are the ones with a value, the same range as in datasetRuleValueKind; the colon
    // leads to that value. Kind 1 gives "Minimum number of cols:", while kind 5 stays "No empty
    // rows" even when a colon is asked for.
    if (withColon && kind >= 1 && kind <= 4)
        name += QLatin1Char(':');
    return name;
}

QString VerifyRules::columnRuleName(int kind, bool withColon)
{
    if (kind < 0 || kind >= columnKindCount)
        return QString();
    QString name = QString::fromLatin1(columnKinds[kind].name);
    // Here the table tells whether a value follows, so kind 15 gets a colon and kind 7 does not.
    if (withColon && columnKinds[kind].valueKind != VerifyValueKind::None)
        name += QLatin1Char(':');
    return name;
}

QString VerifyRules::datasetRuleToolTip(int kind)
{
    static const char *const tips[datasetKindCount] = {
        "Verify that no 2 column names in the dataset are the same.\nMatching is sensitive to whitespace (and case, if 'case sensitive' is checked).",
        "Verify the minimum number of columns in the dataset.",
        "Verify the maximum number of columns in the dataset.",
        "Verify the minimum number of rows in the dataset.",
        "Verify the maximum number of rows in the dataset.",
        "Verify that no rows in the dataset has an empty value for every column.\nA value containing whitespace is not considered empty."};
    if (kind < 0 || kind >= datasetKindCount)
        return QString();
    return QString::fromLatin1(tips[kind]);
}

QString VerifyRules::columnRuleToolTip(int kind)
{
    if (kind < 0 || kind >= columnKindCount)
        return QString();
    return QString::fromUtf8(columnToolTips[kind]);
}

// The kinds that suit a column type, in an order of their own that is neither numeric nor
// defaultColumnOrder. Checks that exist in several forms appear in the form for the type:
// duplicates are 4 for text, 47 for integers and 48 for dates, and limits are 9 and 10, 11 and 12,
// or 13 and 14. Kind 17, the list of allowed values, belongs to Selection alone.
QList<int> VerifyRules::ruleKindsForType(int type)
{
    switch (type) {
    case 1:
        return {0, 17, 19};
    case 2:
        return {0, 1, 7, 8, 53, 9, 10, 15, 16, 21, 22, 23, 37};
    case 3:
        return {0, 2, 47, 5, 7, 8, 53, 11, 12, 15, 16, 19, 21, 22, 23, 31, 32, 33, 49, 37};
    case 4:
        return {0, 3, 48, 6, 7, 8, 53, 13, 14, 15, 16, 37};
    default:
        return {0,  4,  7,  8,  53, 24, 25, 26, 27, 15, 16, 18, 19, 20, 21, 22, 23, 28, 29, 30,
                31, 32, 33, 49, 50, 51, 52, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46};
    }
}

// The kinds that make no sense beside the given one, which is never in its own result. Within the
// groups below the relation runs both ways, so a change to one case needs the same change in its
// partners: 20 lists 21, and 21 lists 20. Kind 53, all values empty, closes each list because it
// clashes with checks on content.
QList<int> VerifyRules::conflictingKinds(int kind)
{
    switch (kind) {
    // 7, 8 and 15 are three ways of asking for values that are not empty, so each excludes the
    // other two.
    case 7:
        return {8, 53, 15};
    case 8:
        return {7, 53, 15};
    case 15:
        return {7, 53, 8};
    // A regular expression can already say how a value starts, ends or what it contains. Kinds 21
    // to 23 do not exclude each other: a value may have to start with one text and end with
    // another.
    case 20:
        return {21, 22, 23, 53};
    case 21:
    case 22:
    case 23:
        return {20, 53};
    // Each value has one letter case to follow, so 24 to 27 exclude each other.
    case 24:
        return {25, 26, 27, 53};
    case 25:
        return {24, 26, 27, 53};
    case 26:
        return {24, 25, 27, 53};
    case 27:
        return {24, 25, 26, 53};
    // 28 to 33 and 49 to 52 each ask for one particular sort of value, such as a file path, an
    // email address or an ISBN, so every one of them lists the other nine. A new kind of this sort
    // has to be added to all ten lists.
    case 28:
        return {29, 30, 31, 32, 33, 49, 50, 51, 52, 53};
    case 29:
        return {28, 30, 31, 32, 33, 49, 50, 51, 52, 53};
    case 30:
        return {29, 28, 31, 32, 33, 49, 50, 51, 52, 53};
    case 31:
        return {29, 28, 30, 32, 33, 49, 50, 51, 52, 53};
    case 32:
        return {29, 28, 31, 30, 33, 49, 50, 51, 52, 53};
    case 33:
        return {29, 28, 31, 30, 32, 49, 50, 51, 52, 53};
    // No whitespace at all already covers tabs, line ends, double spaces and blank values. The
    // narrower kinds 38 to 43 can be combined with each other and only exclude 37.
    case 37:
        return {38, 39, 40, 41, 42, 43, 53};
    case 38:
    case 39:
    case 40:
    case 41:
    case 42:
    case 43:
        return {37, 53};
    case 49:
        return {29, 28, 31, 30, 32, 33, 50, 51, 52, 53};
    case 50:
        return {29, 28, 31, 30, 32, 33, 49, 51, 52, 53};
    case 51:
        return {29, 28, 31, 30, 32, 33, 50, 49, 52, 53};
    case 52:
        return {29, 28, 31, 30, 32, 33, 50, 49, 51, 53};
    case 53: {
        // This line spells out 1 to 16 and the loop adds 17 to 52. The upper bound is written as a
        // number, so it does not follow columnKindCount when kinds are added.
        QList<int> kinds{7, 8, 15, 16, 1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14};
        for (int other = 17; other <= 52; ++other)
            kinds.append(other);
        return kinds;
    }
    default:
        if (kind >= 0 && kind < columnKindCount)
            return {53};
        return {};
    }
}

// These checks fail for the column as a whole, with no single cell to blame: a wrong name, a gap,
// no filled value at all, or a required value that is absent. In 1, 2, 4 the missing 3 is in no
// cell. The duplicate checks 4, 47 and 48 are not among them.
bool VerifyRules::isWholeColumnRule(int kind)
{
    return kind == 0 || kind == 5 || kind == 6 || kind == 8 || kind == 19;
}

VerifyValueKind VerifyRules::columnRuleValueKind(int kind)
{
    if (kind < 0 || kind >= columnKindCount)
        return VerifyValueKind::None;
    return columnKinds[kind].valueKind;
}

// The values of kinds 1 to 4 are limits on columns or rows. Kinds 0 and 5 have none, and neither
// has a number out of range, so their value text is empty.
VerifyValueKind VerifyRules::datasetRuleValueKind(int kind)
{
    return kind >= 1 && kind <= 4 ? VerifyValueKind::Count : VerifyValueKind::None;
}

// Parses by the value kind of the rule: "12" becomes a double for kind 9, an int for kind 11 and
// stays text for kind 21. A kind without a value gives a null variant, whatever the text.
QVariant VerifyRules::columnValueFromText(int kind, const QString &text)
{
    return verifyValueFromText(columnRuleValueKind(kind), text);
}

QVariant VerifyRules::datasetValueFromText(int kind, const QString &text)
{
    return verifyValueFromText(datasetRuleValueKind(kind), text);
}

// Adds five texts: a fixed "4", then kind, value, severity and the on flag. A column rule of kind
// 9 with value 0.5, severity 2 and switched on gives "4", "9", "0.5", "2", "1". columnRule must
// match the list the rule came from, because kind 3 is a date format for a column but a count for
// a dataset.
void VerifyRules::appendRecord(QStringList &elements, const VerifyRule &rule, bool columnRule)
{
    const VerifyValueKind valueKind =
        columnRule ? columnRuleValueKind(rule.kind) : datasetRuleValueKind(rule.kind);
    elements.append(QStringLiteral("4"));
    elements.append(QString::number(rule.kind));
    elements.append(documentValueText(rule.value, valueKind));
    elements.append(QString::number(rule.severity));
    elements.append(rule.enabled ? QStringLiteral("1") : QStringLiteral("0"));
}

namespace {

int verifyRulesTypeId()
{
    return keptValueTypeId<VerifyRules>();
}

// True when storedForm would copy the rule unchanged. It has to mirror the two things done there,
// dropping rules without a kind and removing unit separators; if one of these changes, so must
// this test, or unchanged lists would be shared that should have been rewritten.
bool storedAsItIs(const VerifyRule &rule)
{
    return rule.kind != VerifyRule::NoColumnKind
           && !(rule.value.type() == QVariant::String && rule.value.toString().contains(QChar(0x1F)));
}

} // namespace

// Makes the tidy copy that an option keeps. Dataset rules are laid over the defaults, so all six
// are present. Each column with a rule entry gets an explicit type, 0 if none was set, and a
// column that has only a type is left out. An empty rule list is not stored, though its column's
// type is.
VerifyRules VerifyRules::storedForm() const
{
    VerifyRules stored;
    for (const VerifyRule &rule : m_datasetRules) {
        if (rule.kind != VerifyRule::NoDatasetKind)
            stored.setDatasetRule(rule.kind, rule.value, rule.severity, rule.enabled);
    }
    stored.m_columnTypes.reserve(m_columnRules.size());
    for (auto it = m_columnRules.cbegin(); it != m_columnRules.cend(); ++it) {
        stored.m_columnTypes.insert(it.key(), m_columnTypes.value(it.key(), 0));
        const QList<VerifyRule> &rules = it.value();
        // The usual case: inserting the list as it is shares its data, since QList copies only on
        // a write, and saves rebuilding a long list.
        if (std::all_of(rules.cbegin(), rules.cend(), storedAsItIs)) {
            if (!rules.isEmpty())
                stored.m_columnRules.insert(it.key(), rules);
            continue;
        }
        // At least one rule has to be dropped or altered, so the list is built anew. It may end up
        // empty, and then it is not stored, just like a list that was empty from the start.
        QList<VerifyRule> changed;
        for (const VerifyRule &rule : rules) {
            if (rule.kind != VerifyRule::NoColumnKind)
                appendColumnRule(changed, rule.kind, rule.value, rule.severity, rule.enabled);
        }
        if (!changed.isEmpty())
            stored.m_columnRules.insert(it.key(), changed);
    }
    return stored;
}

QVariant verifyRulesToVariant(const VerifyRules &rules)
{
    verifyRulesTypeId();
    // What is read back later is this tidy copy, so it need not equal the rules passed in: the
    // type of a column without a rule entry, for one, is gone.
    return QVariant::fromValue(rules.storedForm());
}

// Takes the object itself when the variant holds one, and otherwise a list of two lists: dataset
// rules, then columns as [column, type, rules]. For example [[[1, 5, 2, true]], []] sets a minimum
// of 5 columns as an Error and leaves the other dataset rules at their defaults. Input that is no
// list, or is too short, gives a default object.
VerifyRules verifyRulesFromVariant(const QVariant &variant)
{
    if (variant.userType() == verifyRulesTypeId())
        return variant.value<VerifyRules>();
    VerifyRules rules;
    const QVariantList list = variant.toList();
    if (list.size() < 2)
        return rules;
    const QVariantList datasetList = list.at(0).toList();
    for (const QVariant &element : datasetList) {
        const VerifyRule rule = VerifyRule::datasetRuleFromVariant(element);
        // Short entries come back with NoDatasetKind and are skipped; a later entry for the same
        // kind replaces an earlier one.
        if (rule.kind != VerifyRule::NoDatasetKind)
            rules.setDatasetRule(rule.kind, rule.value, rule.severity, rule.enabled);
    }
    const QVariantList columnList = list.at(1).toList();
    for (const QVariant &element : columnList) {
        const QVariantList entry = element.toList();
        if (entry.size() < 3)
            continue;
        const ColumnId column = ColumnId::fromVariant(entry.at(0));
        // The type is kept even if no usable rule follows. When a column is listed twice, the
        // later type wins, but the rules of both entries are joined.
        rules.setColumnType(column, entry.at(1).toInt());
        const QVariantList ruleList = entry.at(2).toList();
        // The column's list is found once: a column may carry a great many rules.
        QList<VerifyRule> *columnRules = nullptr;
        for (const QVariant &ruleVariant : ruleList) {
            const VerifyRule rule = VerifyRule::columnRuleFromVariant(ruleVariant);
            if (rule.kind == VerifyRule::NoColumnKind)
                continue;
            if (!columnRules) {
                // Fetched at the first usable rule, so that a column without one gets no rule
                // entry. The pointer stays good through the loop because nothing else is inserted
                // into the hash meanwhile.
                columnRules = &rules.m_columnRules[column];
                columnRules->reserve(ruleList.size());
            }
            VerifyRules::appendColumnRule(*columnRules, rule.kind, rule.value, rule.severity, rule.enabled);
        }
    }
    return rules;
}

namespace {

// Writes a line for each kind with its number of fails, such as "Column rule fail: No digits (3)".
// The order of the lines is that of the hash and is not fixed. datasetRules must fit the hash
// passed in, as the same number names a different rule in each set.
void appendCountLines(QStringList &lines, const QHash<int, int> &counts, bool datasetRules)
{
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        if (datasetRules)
            lines.append(QStringLiteral("Dataset rule fail: %1 (%2)")
                             .arg(VerifyRules::datasetRuleName(it.key(), false))
                             .arg(it.value()));
        else
            lines.append(QStringLiteral("Column rule fail: %1 (%2)")
                             .arg(VerifyRules::columnRuleName(it.key(), false))
                             .arg(it.value()));
    }
}

} // namespace

// Chooses the fails by which index is valid. No column means the whole row, both valid means a
// single cell, and a column without a row means the whole column. Rows and columns show counts for
// dataset rules first and column rules after them; a cell names each rule it fails, without a
// count. Where nothing was recorded the lookups give empty containers, so there are no lines.
QString verifyFailureText(const Dataset &dataset, RowIndex row, ColumnIndex column, int maxLength)
{
    const VerifyResults &results = dataset.verifyResults();
    QStringList lines;
    if (!column.isValid()) {
        appendCountLines(lines, results.datasetRuleFailsByRow.value(row), true);
        appendCountLines(lines, results.columnRuleFailsByRow.value(row), false);
    } else if (row.isValid()) {
        // QMultiHash::values lists the most recently inserted first.
        const QList<int> kinds = results.cellRuleKinds.values(CellKey(row, column));
        for (int kind : kinds)
            lines.append(
                QStringLiteral("Column rule fail: %1").arg(VerifyRules::columnRuleName(kind, false)));
    } else {
        appendCountLines(lines, results.datasetRuleFailsByColumn.value(column), true);
        appendCountLines(lines, results.columnRuleFailsByColumn.value(column), false);
    }
    return elideText(lines.join(QLatin1Char('\n')), maxLength, true);
}
