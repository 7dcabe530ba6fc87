// TransformReplaceMulti: a list of find-and-replace terms (texts, patterns, character classes) run
// over every selected cell in order. Terms are prepared once per run; terms that name columns are
// expanded from each row, and a run of terms that could change nothing leaves the table as it is.
#include "transforms/format/TransformReplaceMulti.h"

#include "data/ColumnReferences.h"
#include "data/Dataset.h"
#include "data/ParallelWatch.h"
#include "data/TableAccess.h"
#include "data/RegexReplacer.h"
#include "data/TextHelpers.h"
#include "settings/Options.h"
#include "transform/Parameter.h"
#include "transform/ReplaceTerm.h"
#include "transforms/support/FormatSupport.h"
#include "transforms/support/RewrittenRows.h"

#include <QRegularExpression>
#include <QStringMatcher>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char Columns[] = "Columns";
constexpr char Replace[] = "Replace";
constexpr char CaseSensitive[] = "Case_Sensitive";
} // namespace key

bool isReference(const QString &text)
{
    return text.contains(QLatin1String("$("));
}

// Whether one UTF-16 unit belongs to the class of a character-class term.
bool inClass(MatchType type, QChar unit)
{
    switch (type) {
    case MatchType::Letters:
        return unit.isLetter();
    case MatchType::Digits:
        return unit.isDigit();
    case MatchType::Punctuation:
        return unit.isPunct();
    case MatchType::Symbols:
        return unit.isSymbol();
    case MatchType::Whitespace:
        return unit.isSpace();
    case MatchType::Currency:
        return unit.category() == QChar::Symbol_Currency;
    case MatchType::NonAscii:
        return unit.unicode() > 0xFF;
    default:
        return false;
    }
}

// Every unit of the class replaced by the replacement (deleted when it is empty); inserted text is
// never examined again. The value is left untouched (still shared) when no unit is in the class.
void replaceClass(MatchType type, QString &working, const QString &replacement)
{
    const int size = working.size();
    const QChar *units = working.constData();
    int first = 0;
    while (first < size && !inClass(type, units[first]))
        ++first;
    if (first == size)
        return;
    QString result;
    result.reserve(size + (replacement.size() > 1 ? replacement.size() * 4 : 0));
    result.append(units, first);
    for (int i = first; i < size; ++i) {
        if ((i & 65535) == 0)
            Parallel::lookAtStop();
        if (inClass(type, units[i]))
            result.append(replacement);
        else
            result.append(units[i]);
    }
    working = std::move(result);
}

// Every occurrence of find in working (as matcher finds them: left to right, none overlapping, as
// QString::replace does) replaced by replacement, the result made once at its length. Terms may
// grow a value many times over (each doubling it, say): a result longer than a text can hold is
// refused before any of it is made, and a long value looks at the run's stop as it goes. The value
// stays untouched (still shared) where find does not occur.
void replaceText(QString &working, const QStringMatcher &matcher, const QString &find, const QString &replacement)
{
    const int findLength = find.size();
    if (findLength == 0) {
        // An empty find text takes the replacement before every unit and at the end.
        checkTextLength(working.size() + (qint64(working.size()) + 1) * replacement.size());
        working.replace(find, replacement);
        return;
    }
    const QChar *units = working.constData();
    const int size = working.size();
    // One unit found exactly is looked for unit by unit, without the matcher's call per match.
    const bool oneUnit = findLength == 1 && matcher.caseSensitivity() == Qt::CaseSensitive;
    const QChar unit = find.at(0);
    const auto next = [&](int from) {
        if (!oneUnit)
            return matcher.indexIn(working, from);
        const QChar *found = std::find(units + std::min(from, size), units + size, unit);
        return found == units + size ? -1 : int(found - units);
    };
    const int first = next(0);
    if (first < 0)
        return;
    qint64 count = 0;
    for (int at = first; at >= 0; at = next(at + findLength)) {
        if ((++count & 4095) == 0)
            Parallel::lookAtStop();
    }
    const qint64 length = size + count * (replacement.size() - findLength);
    checkTextLength(length);
    QString result(int(length), Qt::Uninitialized);
    QChar *out = result.data();
    const QChar *with = replacement.constData();
    const int withLength = replacement.size();
    int copied = 0;
    qint64 made = 0;
    for (int at = first; at >= 0; at = next(copied)) {
        out = std::copy(units + copied, units + at, out);
        out = std::copy(with, with + withLength, out);
        copied = at + findLength;
        if ((++made & 4095) == 0)
            Parallel::lookAtStop();
    }
    std::copy(units + copied, units + size, out);
    working = std::move(result);
}

// A term read once per run: what it needs for every cell is worked out here, not per cell.
struct PreparedTerm
{
    MatchType type = MatchType::Text;
    QString find;
    QString replace;
    bool findReferences = false;
    bool replaceReferences = false;
    QStringMatcher matcher;       // Text without references
    QRegularExpression regex;     // Regex without references
    std::optional<RegexReplacer> replacer; // Regex naming no column, neither in find nor in replace
    QHash<QString, QRegularExpression> regexCache; // Regex with references, by expanded pattern
    bool warned = false;
};

// Whether running the terms could change no cell. A term whose find text equals its replacement
// only does nothing when case counts: without it, 'a' -> 'a' still lower-cases 'A'.
bool termsChangeNothing(const QList<ReplaceTerm> &terms, bool caseSensitive)
{
    if (caseSensitive)
        return replaceTermsChangeNothing(terms);
    for (const ReplaceTerm &term : terms) {
        const MatchType type = matchTypeFromInt(term.matchType);
        if (!matchTypeNeedsText(type) || !term.find.isEmpty())
            return false;
    }
    return true;
}

// The terms that can change a cell, in order, with their matchers built; an invalid regular
// expression is skipped with a warning to the kind (when given). anyReferences: some term names
// columns.
std::vector<PreparedTerm> prepareTerms(QStringList &warnings, const QList<ReplaceTerm> &terms, bool caseSensitive,
                                       bool *anyReferences)
{
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    std::vector<PreparedTerm> prepared;
    *anyReferences = false;
    for (const ReplaceTerm &term : terms) {
        const MatchType type = matchTypeFromInt(term.matchType);
        if (matchTypeNeedsText(type) && term.find.isEmpty())
            continue;
        PreparedTerm p;
        p.type = type;
        p.find = term.find;
        p.replace = term.replace;
        p.findReferences = matchTypeNeedsText(type) && isReference(term.find);
        p.replaceReferences = isReference(term.replace);
        // Case-sensitive plain text that replaces itself cannot change anything.
        if (type == MatchType::Text && !p.findReferences && !p.replaceReferences && caseSensitive
            && p.find == p.replace)
            continue;
        *anyReferences = *anyReferences || p.findReferences || p.replaceReferences;
        if (type == MatchType::Text && !p.findReferences)
            p.matcher = QStringMatcher(p.find, cs);
        if (type == MatchType::Regex && !p.findReferences) {
            p.regex = QRegularExpression(p.find, caseSensitive ? QRegularExpression::NoPatternOption
                                                               : QRegularExpression::CaseInsensitiveOption);
            if (!p.regex.isValid()) {
                warnings.append(QStringLiteral("Invalid regular expression '%1': %2 (term skipped)")
                                    .arg(p.find, p.regex.errorString()));
                continue;
            }
            if (!p.replaceReferences)
                p.replacer.emplace(p.regex, p.replace);
        }
        prepared.push_back(std::move(p));
    }
    return prepared;
}

// One cell through terms that name no column.
QString applyTerms(std::vector<PreparedTerm> &prepared, Qt::CaseSensitivity cs, const QString &input)
{
    QString working = input;
    for (PreparedTerm &term : prepared) {
        // Between terms over a value grown long, the run's stop; a short value's row loop looks.
        if (working.size() >= 65536)
            Parallel::lookAtStop();
        switch (term.type) {
        case MatchType::Text:
            replaceText(working, term.matcher, term.find, term.replace);
            break;
        case MatchType::ExactText:
            if (QString::compare(input, term.find, cs) == 0)
                working = term.replace;
            break;
        case MatchType::Regex:
            term.replacer->replaceIn(working);
            break;
        case MatchType::Empty:
            if (working.isEmpty())
                working = term.replace;
            break;
        default:
            replaceClass(term.type, working, term.replace);
            break;
        }
    }
    return working;
}

// One cell through terms that name no column, with a copy of the terms of its own: a pattern's
// copy keeps its own match data.
auto termsConverter(std::vector<PreparedTerm> prepared, bool caseSensitive)
{
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    return [prepared = std::move(prepared), cs](const QString &input) mutable { return applyTerms(prepared, cs, input); };
}

// The compiled pattern of a term whose find text names columns, for the find text of one row; an
// invalid one warns once per term.
const QRegularExpression &referencedRegex(Transform &transform, PreparedTerm &term, const QString &find,
                                          bool caseSensitive)
{
    auto found = term.regexCache.constFind(find);
    if (found == term.regexCache.constEnd()) {
        // Patterns built from many distinct values must not pile up without end.
        if (term.regexCache.size() >= 10000)
            term.regexCache.clear();
        QRegularExpression regex(find, caseSensitive ? QRegularExpression::NoPatternOption
                                                     : QRegularExpression::CaseInsensitiveOption);
        if (!regex.isValid() && !term.warned) {
            term.warned = true;
            transform.addWarning(QStringLiteral("Invalid regular expression '%1': %2 (term skipped)")
                                     .arg(find, regex.errorString()));
        }
        found = term.regexCache.insert(find, regex);
    }
    return *found;
}

// One cell of row r through terms of which some name columns: those are expanded from the row.
QString applyTermsWithReferences(Transform &transform, std::vector<PreparedTerm> &prepared,
                                 const ColumnReferences &references, const Dataset &in, int r,
                                 const QString &input, bool caseSensitive)
{
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    QString working = input;
    for (PreparedTerm &term : prepared) {
        // Between terms over a value grown long, the run's reports (its memory check and Stop).
        if (working.size() >= 65536)
            transform.reportStillWorking();
        const QString find = term.findReferences ? references.expand(in, r, term.find) : term.find;
        const QString replacement = term.replaceReferences ? references.expand(in, r, term.replace) : term.replace;
        switch (term.type) {
        case MatchType::Text:
            if (term.findReferences)
                replaceText(working, QStringMatcher(find, cs), find, replacement);
            else
                replaceText(working, term.matcher, find, replacement);
            break;
        case MatchType::ExactText:
            if (QString::compare(input, find, cs) == 0)
                working = replacement;
            break;
        case MatchType::Regex: {
            if (!term.findReferences) {
                if (term.replacer)
                    term.replacer->replaceIn(working);
                else
                    working.replace(term.regex, replacement);
                break;
            }
            const QRegularExpression &regex = referencedRegex(transform, term, find, caseSensitive);
            if (regex.isValid())
                working.replace(regex, replacement);
            break;
        }
        case MatchType::Empty:
            if (working.isEmpty())
                working = replacement;
            break;
        default:
            replaceClass(term.type, working, replacement);
            break;
        }
    }
    return working;
}

} // namespace

QSet<QString> TransformReplaceMulti::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"by", "changes", "cleanse", "digits", "empty", "find", "letters",
                             "matches", "punctuation", "regex", "regular", "removes", "replaces",
                             "strings", "substitutes", "symbols", "text", "with"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformReplaceMulti::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    addParameter(FormatSupport::makeColumnsParameter(inputs));

    auto *terms = new Parameter(ParameterKind::ReplaceTerms, QLatin1String(key::Replace),
                                QStringLiteral("Replace"), replaceTermsToVariant(defaultReplaceTerms()));
    terms->setToolTip(QStringLiteral("Replace terms."));
    addParameter(terms);

    auto *caseSensitive = new Parameter(ParameterKind::Bool, QLatin1String(key::CaseSensitive),
                                        QStringLiteral("case sensitive"), QVariant(true));
    caseSensitive->setToolTip(QStringLiteral("Check for case sensitive text matching."));
    applySavedDefault(useSavedDefaults, caseSensitive);
    addParameter(caseSensitive);
}

// Terms that name columns read the row's other cells as they were before the run, which no row
// made of its own cells alone can.
Dataset TransformReplaceMulti::executeRefused(const QList<DataNode *> &inputs)
{
    Dataset out;
    const Parameter *columnsParameter = parameter(key::Columns);
    const Parameter *termsParameter = parameter(key::Replace);
    const Parameter *caseParameter = parameter(key::CaseSensitive);
    MIROVANE_CHECK(columnsParameter && termsParameter && caseParameter, return out);
    const Dataset &in = inputs.first()->dataset();
    const QList<ColumnIndex> columns = FormatSupport::selectedColumns(columnsParameter, in);
    const QList<ReplaceTerm> terms = termsParameter->replaceTermsValue();
    const bool caseSensitive = caseParameter->boolValue();
    if (columns.isEmpty() || termsChangeNothing(terms, caseSensitive)) {
        out = in;
        setResultMessage(QStringLiteral("No changes"));
        return out;
    }
    bool anyReferences = false;
    QStringList warnings;
    std::vector<PreparedTerm> prepared = prepareTerms(warnings, terms, caseSensitive, &anyReferences);
    for (const QString &line : qAsConst(warnings))
        addWarning(line);
    MIROVANE_CHECK(anyReferences, return in);

    const int rows = in.rowCount();
    qint64 changed = 0;
    // The input stays untouched.
    out = in;
    const ColumnReferences references(in.columnNameIndex());
    for (int r = 0; r < rows; ++r) {
        FormatSupport::reportRow(*this, r, rows);
        for (const ColumnIndex column : columns) {
            const CellView input = cellView(in, RowIndex(r), column);
            QString working = input.withText([&](const QString &text) {
                return applyTermsWithReferences(*this, prepared, references, in, r, text, caseSensitive);
            });
            if (working != input) {
                out.setCell(r, column, std::move(working));
                ++changed;
            }
        }
    }
    const qint64 visited = qint64(rows) * columns.size();
    setResultMessage(FormatSupport::changedMessage(changed, visited - changed));
    return out;
}

ColumnsRead TransformReplaceMulti::columnsRead(int, const ColumnsRead &used) const
{
    // Terms that name columns read the row's other cells.
    const Parameter *terms = parameter(key::Replace);
    if (!terms)
        return ColumnsRead::everything();
    for (const ReplaceTerm &term : terms->replaceTermsValue()) {
        if (isReference(term.find) || isReference(term.replace))
            return ColumnsRead::everything();
    }
    return columnsReadRewriting(parameter(key::Columns), used);
}


std::shared_ptr<RowMaker> TransformReplaceMulti::maker() const
{
    const Parameter *columns = parameter(key::Columns);
    const Parameter *termsOption = parameter(key::Replace);
    const Parameter *caseOption = parameter(key::CaseSensitive);
    if (!columns || !termsOption || !caseOption)
        return nullptr;
    const QList<ReplaceTerm> terms = termsOption->replaceTermsValue();
    const bool caseSensitive = caseOption->boolValue();
    bool anyReferences = false;
    QStringList warnings;
    std::vector<PreparedTerm> prepared = prepareTerms(warnings, terms, caseSensitive, &anyReferences);
    // Terms that name columns read the row's other cells as they were before the run.
    if (anyReferences)
        return nullptr;
    // Each part replaces with its own copy of the terms: a pattern's copy keeps its own match
    // data, so the threads do not wait for each other.
    const bool changesNothing = termsChangeNothing(terms, caseSensitive);
    auto convert = termsConverter(std::move(prepared), caseSensitive);
    auto rows = std::make_shared<RewrittenRows<decltype(convert)>>(*columns, std::move(convert),
                                                                    changesNothing);
    rows->setWarnings([warnings, changesNothing](bool anyColumn) {
        return anyColumn && !changesNothing ? warnings : QStringList();
    });
    return rows;
}
