/*
 * Cuts the text of the selected cells down to a part of it, taken either by position or by a
 * regular expression. The options made in createParameters() are read back by key in maker(),
 * which turns them into one function from old text to new text and wraps it in RewrittenRows.
 * extractingPlaces() builds that function for positions, extractingMatches() for expressions. A
 * value that offers nothing to extract becomes empty text, while an expression that does not
 * compile leaves the values as they were and gives a warning.
 */
#include "transforms/format/TransformExtract.h"

#include "data/Dataset.h"
#include "data/RegexMatcher.h"
#include "transform/Parameter.h"
#include "transforms/support/FormatSupport.h"
#include "transforms/support/RewrittenRows.h"

#include <QRegularExpression>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char Using[] = "Using";
constexpr char Columns[] = "Columns";
constexpr char Length[] = "Length";
constexpr char From[] = "From";
constexpr char Offset[] = "Offset";
constexpr char Matching[] = "Matching";
constexpr char CaseSensitive[] = "Case_Sensitive";
} // namespace key

// What a match extracts: its first group when any group was taken (no text when the first one
// was not), else the whole match.
template <typename Start, typename Captured>
QString extracted(int groupCount, Start start, Captured captured)
{
    // Group 0 is the whole match, so the search starts at 1. With (a)|(b) on "b", group 1 was not
    // taken but group 2 was, so the result is the empty first group and not "b". With a pattern
    // that has no groups the loop never runs and the whole match is returned.
    for (int group = 1; group < groupCount; ++group) {
        if (start(group) >= 0)
            return captured(1);
    }
    return captured(0);
}

// The same through Qt's own expression, for the texts the matcher leaves to it.
QString extractedByQt(const QRegularExpression &expression, const QString &value)
{
    const QRegularExpressionMatch match = expression.match(value);
    if (!match.hasMatch())
        return QString();
    // lastCapturedIndex() is the highest group that took part, 0 when only the whole match did;
    // adding 1 gives the count that extracted() expects, which includes group 0.
    return extracted(
        match.lastCapturedIndex() + 1, [&](int group) { return match.capturedStart(group); },
        [&](int group) { return match.captured(group); });
}

// What a cell's text keeps of the expression's first match. Each copy matches through a matcher of
// its own, which keeps its own match data: threads matching through one of Qt's expressions wait
// for each other.
auto extractingMatches(const QRegularExpression &expression)
{
    return [matcher = RegexMatcher(expression)](const QString &value) mutable {
        const RegexMatcher::Result found = matcher.match(value, 0, true);
        // A failure is not the same as finding no match: the matcher gave no answer, so Qt's
        // expression decides, and the cell is emptied only if that finds nothing either.
        if (found == RegexMatcher::Failed)
            return extractedByQt(matcher.qtExpression(), value);
        if (found == RegexMatcher::NoMatch)
            return QString();
        // Cut as Qt's captured() cuts it.
        return extracted(
            matcher.groupCount(), [&](int group) { return matcher.start(group); },
            [&](int group) {
                const int start = matcher.start(group);
                // A group that took no part has a negative start. This is reached when group 1 was
                // skipped but a later group was taken. Otherwise a group from 2 to 5 yields the 3
                // characters at 2, 3 and 4.
                return start < 0 ? QString() : value.mid(start, matcher.end(group) - start);
            });
    };
}

// What a cell's text keeps of length characters offset from its start or end.
auto extractingPlaces(int length, int offset, bool fromEnd)
{
    // The sizes are QString's 16-bit units, so a character stored as a surrogate pair counts as
    // two.
    return [length, offset, fromEnd](const QString &value) {
        const qint64 size = value.size();
        if (fromEnd) {
            // Here the offset is dropped from the end first, then the length is counted backwards.
            // For "abcdef" with length 3 and offset 1, end is 5 and start is 2, which keeps "cde".
            // With length 10 and offset 4, end is 2 and start stops at 0, which keeps "ab".
            const qint64 end = size - offset;
            if (end <= 0)
                return QString();
            const qint64 start = qMax<qint64>(0, end - length);
            return value.mid(int(start), int(end - start));
        }
        if (offset >= size)
            return QString();
        // Widened before adding, because maker() sets no upper bound on either number and their
        // sum could pass the range of int. For "abcdef" with length 3 and offset 1, end is 4 and
        // "bcd" is kept; a length past the end keeps what there is.
        const qint64 end = qMin<qint64>(size, qint64(offset) + length);
        return value.mid(offset, int(end - offset));
    };
}

// The expression of the options: the pattern, matched in any case unless the case counts.
QRegularExpression expressionOf(const Parameter &matching, const Parameter &caseSensitive)
{
    // Other pattern options stay at Qt's defaults, so a dot does not match a line break. The
    // result may be invalid; maker() checks that.
    QRegularExpression expression(matching.stringValue());
    if (!caseSensitive.boolValue())
        expression.setPatternOptions(QRegularExpression::CaseInsensitiveOption);
    return expression;
}

} // namespace

QSet<QString> TransformExtract::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"extracts", "lengths", "text", "starts", "ends", "offsets", "matches",
                             "regex", "regular", "expression"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformExtract::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    addParameter(FormatSupport::makeColumnsParameter(inputs));

    // The order matters: maker() and parameterEnabledStates() both take index 1 to mean Regex.
    const QStringList ways = {QStringLiteral("Text"), QStringLiteral("Regex")};
    auto *using_ = new Parameter(ParameterKind::Selection, QLatin1String(key::Using), QStringLiteral("Using"),
                                 ways.first(), ways);
    using_->setToolTip(QStringLiteral("Whether to extract as text or as a regular expression."));
    applySavedDefault(useSavedDefaults, using_);
    addParameter(using_);

    auto *length =
        new Parameter(ParameterKind::Int, QLatin1String(key::Length), QStringLiteral("Length"), 10);
    length->setIntMinimum(0);
    length->setIntMaximum(999999999);
    length->setToolTip(QStringLiteral("The number of characters to extract."));
    applySavedDefault(useSavedDefaults, length);
    addParameter(length);

    // Index 1 must stay End, since maker() passes that test on as fromEnd.
    const QStringList ends = {QStringLiteral("Start"), QStringLiteral("End")};
    auto *from = new Parameter(ParameterKind::Selection, QLatin1String(key::From), QStringLiteral("From"),
                               ends.first(), ends);
    from->setToolTip(QStringLiteral("Whether to extract from the start or end of value."));
    applySavedDefault(useSavedDefaults, from);
    addParameter(from);

    auto *offset = new Parameter(ParameterKind::Int, QLatin1String(key::Offset), QStringLiteral("Offset"), 0);
    offset->setIntMinimum(0);
    offset->setIntMaximum(999999999);
    offset->setToolTip(QStringLiteral("If From=Start, the offset index of the first character from "
                                      "the start.\nIf From=End, the offset of the last character "
                                      "from the end."));
    applySavedDefault(useSavedDefaults, offset);
    addParameter(offset);

    // The default pattern keeps a value of one line whole.
    auto *matching = new Parameter(ParameterKind::Text, QLatin1String(key::Matching),
                                   QStringLiteral("Matching"), QStringLiteral("^.*$"));
    matching->setToolTip(QStringLiteral("Data matching this regular expression will be extracted."));
    applySavedDefault(useSavedDefaults, matching);
    addParameter(matching);

    auto *caseSensitive = new Parameter(ParameterKind::Bool, QLatin1String(key::CaseSensitive),
                                        QStringLiteral("case sensitive"), true);
    caseSensitive->setToolTip(QStringLiteral("Check for case sensitive matching."));
    applySavedDefault(useSavedDefaults, caseSensitive);
    addParameter(caseSensitive);
}

// Only the options of the chosen way are enabled: the three for positions or the two for the
// expression. The states are empty as long as the Using option does not exist.
QList<EnabledOption> TransformExtract::parameterEnabledStates() const
{
    QList<EnabledOption> states;
    const Parameter *using_ = parameter(key::Using);
    if (!using_)
        return states;
    const bool regex = using_->selectedIndex() == 1;
    states.append({QLatin1String(key::Length), regex ? 0 : 1});
    states.append({QLatin1String(key::From), regex ? 0 : 1});
    states.append({QLatin1String(key::Offset), regex ? 0 : 1});
    states.append({QLatin1String(key::Matching), regex ? 1 : 0});
    states.append({QLatin1String(key::CaseSensitive), regex ? 1 : 0});
    return states;
}


// Builds the row maker from the current options. Each option must exist, even those the chosen way
// does not use, or null is returned.
std::shared_ptr<RowMaker> TransformExtract::maker() const
{
    const Parameter *columns = parameter(key::Columns);
    const Parameter *usingOption = parameter(key::Using);
    const Parameter *length = parameter(key::Length);
    const Parameter *from = parameter(key::From);
    const Parameter *offset = parameter(key::Offset);
    const Parameter *matching = parameter(key::Matching);
    const Parameter *caseSensitive = parameter(key::CaseSensitive);
    if (!columns || !usingOption || !length || !from || !offset || !matching || !caseSensitive)
        return nullptr;
    // Each part matches through its own copy of the matcher.
    if (usingOption->selectedIndex() == 1) {
        // An invalid expression is still wrapped, with the last argument of RewrittenRows set so
        // that values stay unchanged, which lets the run finish and report the reason.
        const QRegularExpression expression = expressionOf(*matching, *caseSensitive);
        auto convert = extractingMatches(expression);
        // A pattern that does not compile would otherwise empty every value without a word.
        auto rows = std::make_shared<RewrittenRows<decltype(convert)>>(*columns, convert, !expression.isValid());
        if (!expression.isValid()) {
            // Both texts go into one arg() call, so a "%2" inside the user's pattern is not taken
            // for a placeholder.
            const QString line = QStringLiteral("Invalid regular expression '%1': %2 (values left unchanged)")
                                     .arg(expression.pattern(), expression.errorString());
            // The line is captured by value because the function is kept by rows and called after
            // this method has returned.
            rows->setWarnings([line](bool anyColumn) { return anyColumn ? QStringList{line} : QStringList(); });
        }
        return rows;
    }
    // The minimum of 0 set on the options is enforced again here, so a stored -5 acts as 0. A
    // negative offset would otherwise place the end beyond the text when counting from the end.
    auto convert = extractingPlaces(qMax(0, length->intValue()), qMax(0, offset->intValue()), from->selectedIndex() == 1);
    return std::make_shared<RewrittenRows<decltype(convert)>>(*columns, convert);
}
