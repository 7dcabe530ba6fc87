// TransformSplit: a column's values split into new columns or new rows.
//
// First the options and the splitting of a value by fixed lengths, then ValueSplitter, which
// splits values by a delimiter, by characters or by a pattern into one flat store of pieces;
// splitIntoRows writes the pieces out into rows, SplitColumnsRows into columns, and execute() comes
// last.
#include "transforms/column/TransformSplit.h"

#include "data/TextHelpers.h"
#include "data/Conversion.h"
#include "data/Dataset.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "data/Parallel.h"
#include "data/ParallelWatch.h"
#include "data/RegexMatcher.h"
#include "data/RowCopies.h"
#include "data/RowPrefetch.h"
#include "data/UninitialisedAllocator.h"
#include "transform/RowMaker.h"
#include "transforms/column/ColumnShapeSupport.h"
#include "transforms/support/DerivedColumnSupport.h"
#include "transforms/support/FormatSupport.h"
#include "transforms/support/RewrittenRows.h"

#include <QRegularExpression>
#include <QVarLengthArray>

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char DelimiterType[] = "Delimiter_Type";
constexpr char Columns[] = "Columns";
constexpr char Delimiter[] = "Delimiter";
constexpr char Lengths[] = "Lengths";
constexpr char Into[] = "Into";
constexpr char Order[] = "Order";
constexpr char KeepEmpty[] = "Keep_Empty";
constexpr char MinNewCols[] = "Min_New_Cols";
constexpr char MaxNewCols[] = "Max_New_Cols";
} // namespace key

const QString lengthsLabel = QStringLiteral("Lengths");
const QString minimumLabel = QStringLiteral("Min. values");
const QString maximumLabel = QStringLiteral("Max. values");
// What options whose maximum is below their minimum warn of.
const QString maximumBelowMinimum = QStringLiteral("'%1' is less than '%2'").arg(maximumLabel, minimumLabel);

QString rowWord(qint64 count)
{
    return count == 1 ? QStringLiteral("row") : QStringLiteral("rows");
}

} // namespace

QSet<QString> TransformSplit::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"splits", "splitter", "splitting", "into", "delimiters", "rows",
                             "multiple", "separate", "textsplit", "explode", "unflatten"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformSplit::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    DataNode *source = inputs.isEmpty() ? nullptr : inputs.first();

    auto *column =
        new Parameter(ParameterKind::Column, QLatin1String(key::Columns), QStringLiteral("Column"), source);
    column->defaultToOnlyColumn();
    column->setToolTip(QStringLiteral("Select the column to split."));
    addParameter(column);

    const QStringList types = {QStringLiteral("Text delimiter"), QStringLiteral("Regex delimiter"),
                               QStringLiteral("Lengths")};
    auto *type = new Parameter(ParameterKind::Selection, QLatin1String(key::DelimiterType),
                               QStringLiteral("Using"), types.first(), types);
    type->setToolTip(QStringLiteral("Choose whether to split the selected column using a text "
                                    "delimiter, a regex delimiter or lengths."));
    applySavedDefault(useSavedDefaults, type);
    addParameter(type);

    auto *delimiter = new Parameter(ParameterKind::Text, QLatin1String(key::Delimiter),
                                    QStringLiteral("Delimiter"), QString());
    delimiter->setToolTip(QStringLiteral("Choose the delimiter to split values on.\nThis will often "
                                         "be a single character of text, such as a Comma or Space."));
    applySavedDefault(useSavedDefaults, delimiter);
    addParameter(delimiter);

    auto *lengths = new Parameter(ParameterKind::Text, QLatin1String(key::Lengths), lengthsLabel,
                                  QStringLiteral("2,1,*"));
    lengths->setToolTip(QStringLiteral(
        "Comma-separated lengths of the pieces to take, from the start of the value.\n"
        "'*' takes the remaining characters as a piece; lengths after it are taken from the end.\n"
        "A '-' prefix ignores that many characters; '-*' ignores the remaining characters.\n"
        "Only one '*' or '-*' is allowed.\n"
        "Examples for a value of 20 characters:\n"
        "'3,5,4' gives characters 1-3, 4-8 and 9-12\n"
        "'-3,5,-4,*' gives characters 4-8 and 13 onward\n"
        "'-*,3' gives the last 3 characters\n"
        "'2,-*,2' gives the first 2 and the last 2 characters\n"
        "'*,3,4' gives characters 1-13, 14-16 and 17-20"));
    applySavedDefault(useSavedDefaults, lengths);
    addParameter(lengths);

    const QStringList intos = {QStringLiteral("Columns"), QStringLiteral("Rows")};
    auto *into = new Parameter(ParameterKind::Selection, QLatin1String(key::Into), QStringLiteral("Into"),
                               intos.first(), intos);
    into->setToolTip(QStringLiteral("Choose whether to split the column values into multiple "
                                    "columns or multiple rows."));
    applySavedDefault(useSavedDefaults, into);
    addParameter(into);

    const QStringList orders = {QStringLiteral("Current"), QStringLiteral("Alphabetic"),
                                QStringLiteral("Reverse")};
    auto *order = new Parameter(ParameterKind::Selection, QLatin1String(key::Order),
                                QStringLiteral("Ordering"), orders.first(), orders);
    order->setToolTip(QStringLiteral("Choose how to order the values."));
    applySavedDefault(useSavedDefaults, order);
    addParameter(order);

    auto *keepEmpty = new Parameter(ParameterKind::Bool, QLatin1String(key::KeepEmpty),
                                    QStringLiteral("keep empty"), QVariant(false));
    keepEmpty->setToolTip(QStringLiteral("Check to keep empty values (consecutive delimiters).\nNB/ "
                                         "Values containing whitespace are not considered empty."));
    applySavedDefault(useSavedDefaults, keepEmpty);
    addParameter(keepEmpty);

    auto *minimum = new Parameter(ParameterKind::Int, QLatin1String(key::MinNewCols), minimumLabel, 0);
    minimum->setIntMinimum(0);
    minimum->setIntMaximum(999999999);
    minimum->setToolTip(QStringLiteral("The minimum number of columns/rows to split each value into."));
    applySavedDefault(useSavedDefaults, minimum);
    addParameter(minimum);

    auto *maximum = new Parameter(ParameterKind::Int, QLatin1String(key::MaxNewCols), maximumLabel, 100);
    maximum->setIntMinimum(0);
    maximum->setIntMaximum(999999999);
    maximum->setToolTip(QStringLiteral("The maximum number of columns/rows to split each value "
                                       "into. Ignored if less than the minimum."));
    applySavedDefault(useSavedDefaults, maximum);
    addParameter(maximum);
}

QList<EnabledOption> TransformSplit::parameterEnabledStates() const
{
    QList<EnabledOption> states;
    const Parameter *type = parameter(key::DelimiterType);
    if (!type)
        return states;
    const int t = type->selectedIndex();
    const int delimited = t == 0 || t == 1 ? 1 : 0;
    states.append({QLatin1String(key::Delimiter), delimited});
    states.append({QLatin1String(key::KeepEmpty), delimited});
    states.append({QLatin1String(key::MinNewCols), delimited});
    states.append({QLatin1String(key::MaxNewCols), delimited});
    states.append({QLatin1String(key::Lengths), t == 2 ? 1 : 0});
    return states;
}

SplitLengths TransformSplit::parseLengths(const QString &text, QString *errorText)
{
    SplitLengths lengths;
    QStringList errors;
    const QStringList items = text.split(QLatin1Char(','), Qt::KeepEmptyParts);
    for (const QString &item : items) {
        const QString trimmed = item.trimmed();
        if (trimmed == QLatin1String("-*") || trimmed == QLatin1String("*")) {
            if (lengths.keepRest || lengths.skipRest) {
                errors.append(QStringLiteral("Only 1 '*' or '-*' allowed"));
                continue;
            }
            if (trimmed == QLatin1String("*"))
                lengths.keepRest = true;
            else
                lengths.skipRest = true;
            continue;
        }
        bool ok = false;
        const int length = parseInt(trimmed, false, false, &ok);
        if (!ok || length == 0) {
            errors.append(QStringLiteral("unexpected token '%1'").arg(item));
            continue;
        }
        if (lengths.keepRest || lengths.skipRest)
            lengths.trailing.prepend(length);
        else
            lengths.leading.append(length);
    }
    if (errorText) {
        errorText->clear();
        if (!errors.isEmpty())
            *errorText = QStringLiteral("Badly formed '%1' string: %2")
                             .arg(lengthsLabel, errors.join(QStringLiteral(", ")));
    }
    return lengths;
}

namespace {

// The value's pieces by lengths, in order, each given to add(begin, length) by its place in the
// value.
template <typename Add>
void addPiecesByLengths(const QString &value, const SplitLengths &lengths, Add add)
{
    // Positions into the value instead of a shrinking copy; 64 bits so that the most negative
    // length can be negated.
    qint64 begin = 0;
    qint64 end = value.size();
    for (int n : lengths.leading) {
        const qint64 step = std::min<qint64>(std::abs(qint64(n)), end - begin);
        if (n > 0)
            add(int(begin), int(step));
        begin += step;
    }
    // Taken from the back, last-written first: kept as positions until the rest is placed.
    QVarLengthArray<std::pair<qint64, qint64>, 16> tail;
    for (int n : lengths.trailing) {
        const qint64 step = std::min<qint64>(std::abs(qint64(n)), end - begin);
        if (n > 0)
            tail.append({end - step, step});
        end -= step;
    }
    if (lengths.keepRest)
        add(int(begin), int(end - begin));
    for (int i = tail.size() - 1; i >= 0; --i)
        add(int(tail[i].first), int(tail[i].second));
}

} // namespace

QStringList TransformSplit::splitByLengths(const QString &value, const SplitLengths &lengths)
{
    QStringList pieces;
    addPiecesByLengths(value, lengths, [&](int begin, int length) { pieces.append(value.mid(begin, length)); });
    return pieces;
}

namespace {

// The characters of a look-ahead's class ("[a-z0-9_]") or its one plain character ("x"): printable
// ASCII, with ranges between two letters of one case or two digits only; false for anything else.
bool lookAheadCharacters(const QString &inner, QString &characters)
{
    characters.clear();
    auto plain = [](QChar c, const char *special) {
        return c.unicode() >= 0x20 && c.unicode() < 0x7f && !std::strchr(special, c.toLatin1());
    };
    if (inner.size() == 1 && plain(inner.at(0), "\\^$.|?*+()[]{}")) {
        characters = inner;
        return true;
    }
    if (inner.size() < 3 || !inner.startsWith(QLatin1Char('[')) || !inner.endsWith(QLatin1Char(']')))
        return false;
    const QString members = inner.mid(1, inner.size() - 2);
    auto sameKind = [](QChar from, QChar to) {
        const ushort a = from.unicode();
        const ushort b = to.unicode();
        auto within = [&](char low, char high) { return a >= low && a <= high && b >= low && b <= high; };
        return a <= b && (within('a', 'z') || within('A', 'Z') || within('0', '9'));
    };
    for (int i = 0; i < members.size(); ++i) {
        const QChar c = members.at(i);
        if (i + 2 < members.size() && members.at(i + 1) == QLatin1Char('-')) {
            if (!sameKind(c, members.at(i + 2)))
                return false;
            for (ushort u = c.unicode(); u <= members.at(i + 2).unicode(); ++u)
                characters.append(QChar(u));
            i += 2;
            continue;
        }
        if (!plain(c, "\\[]^-"))
            return false;
        characters.append(c);
    }
    return true;
}

// Whether a pattern only ever matches one of a few plain characters, or a run of them: "[,;]",
// "[,;]+", ",", "\\." and the like. Such a pattern splits as a scan for its characters does, without
// the pattern engine (whose match objects cost more than the scan). Characters are printable
// ASCII with no meaning inside a class; anything else is left to the engine. One such character
// (not a run) may be followed by a look-ahead at the next character, "(?=[a-z])" or "(?![a-z])"
// (lookAhead 1 or -1, its characters in ahead; 0 without one).
bool plainCharacterPattern(const QString &pattern, QString &characters, bool &runs, QString &ahead, int &lookAhead)
{
    QString body = pattern;
    lookAhead = 0;
    ahead.clear();
    const int open = body.lastIndexOf(QLatin1String("(?"));
    if (open > 0 && body.size() >= open + 5 && body.endsWith(QLatin1Char(')'))
        && (body.at(open + 2) == QLatin1Char('=') || body.at(open + 2) == QLatin1Char('!'))) {
        // The look-ahead ends the pattern; a body that ends in a run would make the engine try
        // shorter runs before it, which a scan does not.
        if (!lookAheadCharacters(body.mid(open + 3, body.size() - open - 4), ahead))
            return false;
        lookAhead = body.at(open + 2) == QLatin1Char('=') ? 1 : -1;
        body.truncate(open);
        if (body.endsWith(QLatin1Char('+')))
            return false;
    }
    runs = body.endsWith(QLatin1Char('+')) && !body.endsWith(QLatin1String("\\+"));
    if (runs)
        body.chop(1);
    auto plain = [](QChar c, const char *special) {
        return c.unicode() >= 0x20 && c.unicode() < 0x7f && !std::strchr(special, c.toLatin1());
    };
    if (body.size() >= 3 && body.startsWith(QLatin1Char('[')) && body.endsWith(QLatin1Char(']'))) {
        characters = body.mid(1, body.size() - 2);
        for (const QChar c : qAsConst(characters)) {
            if (!plain(c, "\\[]^-"))
                return false;
        }
        return true;
    }
    if (body.size() == 1 && plain(body.at(0), "\\^$.|?*+()[]{}")) {
        characters = body;
        return true;
    }
    if (body.size() == 2 && body.at(0) == QLatin1Char('\\') && plain(body.at(1), "")
        && !body.at(1).isLetterOrNumber() && body.at(1) != QLatin1Char(' ')) {
        characters = body.mid(1);
        return true;
    }
    return false;
}

// Splits values into pieces by the chosen way, padding or truncating delimited ones to the
// minimum and maximum count and ordering them as asked. The pieces of all values go into one
// flat store (a value's pieces from its start offset to the end), so that no list is allocated
// per value.
struct ValueSplitter
{
    int type = 0;
    QString delimiter;
    // Compiled once per run; an invalid pattern splits nothing. The matcher (for a valid pattern)
    // finds the cuts, Qt's expression those of texts the engine refuses.
    QRegularExpression expression;
    bool validExpression = true;
    std::optional<RegexMatcher> matcher;
    // A pattern of plain characters: those characters (all ASCII, in plainTable), one at a time
    // or in runs.
    bool plainPattern = false;
    bool plainRuns = false;

    // A look-ahead after the plain character: 1 the next character must be one of
    // aheadCharacters, -1 it must not be (the end of the value passes), 0 none.
    int lookAhead = 0;
    quint64 aheadCharacters[2] = {0, 0};

    // The plain characters, a byte each: 1 for those of the pattern.
    unsigned char plainTable[128] = {};

    bool isPlainCharacter(QChar c) const
    {
        const ushort code = c.unicode();
        return code < 128 && plainTable[code];
    }
    // Whether the look-ahead lets the plain character at `at` of a text of size units cut.
    bool aheadPasses(const QChar *text, int at, int size) const
    {
        const ushort next = at + 1 < size ? text[at + 1].unicode() : 0xffff;
        const bool isAhead = next < 128 && (aheadCharacters[next >> 6] >> (next & 63)) & 1;
        return isAhead == (lookAhead > 0);
    }
    // Where the pattern next matches a plain character, from `at` on in a text of size units: size
    // where it does not, -1 at a surrogate before that (a text that is not valid UTF-16, which the
    // engine matches nowhere).
    int nextCut(const QChar *text, int at, int size) const
    {
        for (; at < size; ++at) {
            const ushort code = text[at].unicode();
            if (code < 128) {
                if (plainTable[code] && (lookAhead == 0 || aheadPasses(text, at, size)))
                    return at;
            } else if (QChar::isSurrogate(code)) {
                return -1;
            }
        }
        return size;
    }
    // Past the plain characters that follow a cut at `at` where the pattern takes runs of them.
    int cutEnd(const QChar *text, int at, int size) const
    {
        int end = at + 1;
        while (plainRuns && end < size && isPlainCharacter(text[end]))
            ++end;
        return end;
    }
    SplitLengths lengths;
    bool keepEmpty = false;
    int minimum = 0;
    int maximum = 0;
    int order = 0;
    qint64 padded = 0;
    qint64 truncated = 0;
    QVector<QString> store;
    // Where the pieces of the value being split begin in the store.
    int valueBegin = 0;
    // Pieces at the same place of their values repeat (a first name, the end of a domain, a
    // month): each of the first places lets equal pieces share one storage while that pays,
    // found before any storage is made for a piece seen before.
    static constexpr int sharedPlaces = 16;
    std::vector<DerivedColumnSupport::CellSharer> sharers;
    // Whether equal pieces share storage: not where the rows go to a file as they are made.
    bool sharePieces = true;
    // Pieces only counted: each is a null text, and the values' pieces are not ordered.
    bool countOnly = false;
    // Pieces kept as their places in the value (spans) rather than texts, for pieces encoded into
    // a compact table's store while the value is still at hand: no text made for a piece, and no
    // storage shared between equal pieces, since the store keeps each text once anyway. A padding
    // piece is an empty span.
    struct Span
    {
        int from;
        int length;
    };
    bool spanPieces = false;
    std::vector<Span> spans;

    int pieceTotal() const { return spanPieces ? int(spans.size()) : store.size(); }
    void cutPieces(int total)
    {
        if (spanPieces)
            spans.resize(size_t(total), Span{0, 0});
        else
            store.resize(total);
    }
    void clearPieces()
    {
        spans.clear();
        store.clear();
    }
    // The characters of a span piece of the value.
    static QStringView charsOf(const QString &value, const Span &span)
    {
        return span.length <= 0 ? QStringView() : QStringView(value.constData() + span.from, span.length);
    }
    // A span piece of the value as a text of the value's own characters, for a compact row to
    // encode at once: the one text header is reused from piece to piece (QString::setRawData)
    // rather than one allocated for each, as long as the text handed out is let go before the next
    // piece is asked for.
    QString rawHolder;
    const QString &rawPiece(const QString &value, const Span &span)
    {
        static const QString none;
        if (span.length <= 0)
            return none;
        return rawHolder.setRawData(value.constData() + span.from, span.length);
    }
    void addPiece(const QString &value, int from, int length)
    {
        if (spanPieces)
            spans.push_back(Span{from, length});
        else
            store.append(piece(value, from, length));
    }

    // The piece of the value from `from`, `length` characters long, as value.mid gives it.
    QString piece(const QString &value, int from, int length)
    {
        if (countOnly)
            return QString();
        const int place = store.size() - valueBegin;
        if (length <= 0 || place >= sharedPlaces || !sharePieces || (from == 0 && length == value.size()))
            return value.mid(from, length);
        if (sharers.empty())
            sharers.resize(sharedPlaces);
        return sharers[size_t(place)].shared(QStringView(value).mid(from, length));
    }

    // A copy for another thread, with a pattern and match data of its own: threads matching
    // through one of Qt's compiled patterns wait for each other.
    ValueSplitter forThread() const
    {
        ValueSplitter copy = *this;
        copy.expression = QRegularExpression(expression.pattern(), expression.patternOptions());
        return copy;
    }

    // The pieces between the matches, through the matcher; false (and no pieces) when the
    // engine reported an error, for Qt's expression to cut the text.
    bool addMatchedPieces(const QString &value)
    {
        const int begin = pieceTotal();
        int from = 0;
        RegexMatcher::Result found = matcher->match(value, 0, true);
        while (found == RegexMatcher::Matched) {
            const int at = matcher->start(0);
            if (at != from || keepEmpty)
                addPiece(value, from, at - from);
            from = matcher->end(0);
            found = matcher->matchAfter(value, at, from);
        }
        if (found == RegexMatcher::Failed) {
            cutPieces(begin);
            return false;
        }
        if (from != value.size() || keepEmpty)
            addPiece(value, from, value.size() - from);
        return true;
    }

    // The pieces of a pattern of plain characters, as the engine would find them; false (and no
    // pieces) for a text that is not valid UTF-16, which the engine matches nowhere.
    bool addPlainPieces(const QString &value)
    {
        const int begin = pieceTotal();
        const QChar *text = value.constData();
        const int size = value.size();
        int from = 0;
        for (int at = nextCut(text, 0, size); at != size; at = nextCut(text, from, size)) {
            if (at < 0) {
                cutPieces(begin);
                return false;
            }
            if (at != from || keepEmpty)
                addPiece(value, from, at - from);
            from = cutEnd(text, at, size);
        }
        if (from != size || keepEmpty)
            addPiece(value, from, size - from);
        return true;
    }

    // How many pieces addPieces gives the value, padded or cut to the minimum and maximum (and
    // counted as padded or truncated as it counts them), found by a scan for the delimiter or the
    // plain characters without a piece made; -1 where only the split itself tells (another
    // pattern, or a text that is not valid UTF-16 split at plain characters).
    int countPieces(QStringView value)
    {
        const QChar *text = value.data();
        const int size = value.size();
        int count = 0;
        int from = 0;
        if (type == 0 && delimiter.size() == 1) {
            const QChar mark = delimiter.at(0);
            for (int at = 0; at < size; ++at) {
                if (text[at] != mark)
                    continue;
                if (at != from || keepEmpty)
                    ++count;
                from = at + 1;
            }
        } else if (type == 0) {
            const int step = delimiter.size();
            int at;
            while ((at = int(value.indexOf(delimiter, from))) != -1) {
                if (at != from || keepEmpty)
                    ++count;
                from = at + step;
            }
        } else if (type == 1 && plainPattern) {
            for (int at = nextCut(text, 0, size); at != size; at = nextCut(text, from, size)) {
                if (at < 0)
                    return -1;
                if (at != from || keepEmpty)
                    ++count;
                from = cutEnd(text, at, size);
            }
        } else {
            return -1;
        }
        if (from != size || keepEmpty)
            ++count;
        if (count < minimum) {
            ++padded;
            return minimum;
        }
        if (count > maximum) {
            ++truncated;
            return maximum;
        }
        return count;
    }

    // How many pieces the cell's value gives: by the scan of its characters where it tells, else
    // by splitting its text, the store then holding the value's pieces alone.
    int pieceCount(const CellView &cell)
    {
        const int counted = countPieces(cell.chars());
        if (counted >= 0)
            return counted;
        clearPieces();
        cell.withText([&](const QString &value) { addPieces(value); });
        return pieceTotal();
    }

    // Appends the value's pieces to the store; returns where they begin.
    int addPieces(const QString &value)
    {
        const int begin = pieceTotal();
        valueBegin = begin;
        if (type == 2) {
            addPiecesByLengths(value, lengths, [&](int from, int length) { addPiece(value, from, length); });
        } else {
            if (type == 1) {
                // As QString::split with a pattern does, without building a list.
                if (plainPattern && addPlainPieces(value)) {
                    // Split by a scan for the pattern's characters.
                } else if (matcher && addMatchedPieces(value)) {
                    // Split through the matcher.
                } else if (validExpression) {
                    int from = 0;
                    QRegularExpressionMatchIterator matches = expression.globalMatch(value);
                    while (matches.hasNext()) {
                        const QRegularExpressionMatch match = matches.next();
                        const int at = match.capturedStart();
                        if (at != from || keepEmpty)
                            addPiece(value, from, at - from);
                        from = match.capturedEnd();
                    }
                    if (from != value.size() || keepEmpty)
                        addPiece(value, from, value.size() - from);
                }
            } else {
                // As QString::split does, without building a list.
                const int step = delimiter.size();
                int from = 0;
                int at;
                while ((at = step == 1 ? value.indexOf(delimiter.at(0), from)
                                       : value.indexOf(delimiter, from)) != -1) {
                    if (at != from || keepEmpty)
                        addPiece(value, from, at - from);
                    from = at + step;
                }
                if (from != value.size() || keepEmpty)
                    addPiece(value, from, value.size() - from);
            }
            const int count = pieceTotal() - begin;
            if (count < minimum) {
                cutPieces(begin + minimum);
                ++padded;
            } else if (count > maximum) {
                cutPieces(begin + maximum);
                ++truncated;
            }
        }
        if (countOnly)
            return begin;
        if (spanPieces) {
            // Spans ordered by their characters, as the texts they stand for would be.
            if (order == 1) {
                std::sort(spans.begin() + begin, spans.end(), [&value](const Span &a, const Span &b) {
                    return charsOf(value, a).compare(charsOf(value, b)) < 0;
                });
            } else if (order == 2) {
                std::reverse(spans.begin() + begin, spans.end());
            }
        } else if (order == 1) {
            std::sort(store.begin() + begin, store.end());
        } else if (order == 2) {
            std::reverse(store.begin() + begin, store.end());
        }
        return begin;
    }
};

// One row per piece, the piece in the source column. Step by step, ranges of rows are split on
// the cores, each into a splitter of its own, and the step's new rows are then made on the cores
// from the same ranges; progress comes before each step as a row loop reports it. Where every
// value gives the same count of pieces, each row's value is split as its rows are made; where a
// scan finds the pieces cheaply (a text or plain characters), the values are first only counted;
// else a row's pieces are kept in its range's store until its rows are made. The input's rows stay
// where they are: the new rows take its cells by their slots.
void splitIntoRows(Transform &kind, const Dataset &in, int source, ValueSplitter &splitter,
                   int fixedCount, Dataset &out)
{
    const int rowCount = in.rowCount();
    const int columnCount = in.columnCount();
    auto rowAt = [&](int r) { return rowView(in, RowIndex(r)); };
    const bool scanned = splitter.type == 0 || (splitter.type == 1 && splitter.plainPattern);
    const bool inPlace = fixedCount > 0 || scanned;
    // The splitters that split the values and keep the pieces, one per range; where the pieces are
    // made in place, those that first count them.
    std::vector<ValueSplitter> parts;
    std::vector<ValueSplitter> counters;
    for (int part = 0; part < DerivedColumnSupport::partCount(rowCount); ++part) {
        parts.push_back(splitter.forThread());
        if (inPlace && fixedCount <= 0) {
            counters.push_back(splitter.forThread());
            counters.back().countOnly = true;
        }
    }
    const qint64 step = Parallel::rowsPerStep();
    const size_t stepRows = size_t(std::min<qint64>(step, rowCount));
    // Per row of a step: where its pieces begin in its range's store (where they are kept), and
    // where its new rows begin among the step's (the step's count of new rows at the end).
    FilledVector<int> firstPiece(inPlace ? 0 : stepRows);
    FilledVector<qint64> firstNewRow(stepRows + 1);
    RowList rows = RowList::madeFrom(in);
    // Pieces split where their rows are made go into the list's store from the value's own
    // characters.
    const bool spanPieces = inPlace;
    for (qint64 first = 0; first < rowCount; first += step) {
        const qint64 count = std::min<qint64>(rowCount, first + step) - first;
        for (qint64 r = (first + 999) / 1000 * 1000; r < first + count; r += 1000)
            ColumnShapeSupport::reportRow(kind, int(r), rowCount);
        if (fixedCount > 0) {
            for (qint64 i = 0; i < count; ++i)
                firstNewRow[size_t(i) + 1] = fixedCount;
        } else {
            for (ValueSplitter &part : parts)
                part.store.clear();
            Parallel::forRanges(count, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int part) {
                ValueSplitter &own = inPlace ? counters[size_t(part)] : parts[size_t(part)];
                for (qint64 i = begin; i < end; ++i) {
                    if ((i & 4095) == 0)
                        Parallel::lookAtStop();
                    // The piece count for now; made into positions below.
                    const CellView cell = rowAt(int(first + i)).at(source);
                    if (inPlace) {
                        firstNewRow[size_t(i) + 1] = own.pieceCount(cell);
                        continue;
                    }
                    firstNewRow[size_t(i) + 1] = cell.withText([&](const QString &value) {
                        const int at = own.addPieces(value);
                        firstPiece[size_t(i)] = at;
                        return own.store.size() - at;
                    });
                }
            });
        }
        firstNewRow[0] = 0;
        for (qint64 i = 0; i < count; ++i)
            firstNewRow[size_t(i) + 1] += firstNewRow[size_t(i)];
        const int made = rows.size();
        const qint64 added = firstNewRow[size_t(count)];
        // The list grows by empty rows of its own store: a list made apart would be of another
        // store, and every row would be encoded again on the way in.
        rows.appendEmptyRows(int(added));
        // Taken here: the threads only fill rows of their own ranges through it.
        const RowPlaces newRows = rows.places().places(made);
        // The same ranges again, so that each finds its pieces in the store it filled.
        Parallel::forRanges(count, Parallel::minimumRowsPerRange, [&](qint64 begin, qint64 end, int part) {
            ValueSplitter &own = parts[size_t(part)];
            QVector<QString> &store = own.store;
            own.spanPieces = spanPieces;
            for (qint64 i = begin; i < end; ++i) {
                if ((i & 4095) == 0)
                    Parallel::lookAtStop();
                prefetchRows(in, int(first + i));
                const RowView row = rowAt(int(first + i));
                int firstOfRow = 0;
                // A compact cell's characters, valid while the view lives (to the end of the row's
                // turn): its pieces are encoded into the store before the next row is split.
                const CellView cell = row.at(source);
                QString rawValue;
                if (inPlace) {
                    own.clearPieces();
                    // The matcher may give the value characters of its own (QString::utf16 of raw
                    // data): the spans are read from the value as it is after the split.
                    const QStringView chars = cell.chars();
                    rawValue = QString::fromRawData(reinterpret_cast<const QChar *>(chars.data()), int(chars.size()));
                    own.addPieces(rawValue);
                } else {
                    firstOfRow = firstPiece[size_t(i)];
                }
                const qint64 firstRow = firstNewRow[size_t(i)];
                const qint64 lastRow = firstNewRow[size_t(i) + 1];
                int piece = firstOfRow;
                // Each copy made at its size at once, its piece moved into the source column (a moved
                // text leaves a null one in the store), or encoded from the value's characters.
                for (qint64 at = firstRow; at < lastRow; ++at, ++piece) {
                    newRows.edit(at).appendRowWith(row, source, spanPieces ? QString(own.rawPiece(rawValue, own.spans[size_t(piece)]))
                                                                           : std::move(store[piece]));
                }
            }
        });
    }
    // The counts of values padded and truncated, from the pass that split each value first.
    for (const ValueSplitter &part : counters.empty() ? parts : counters) {
        splitter.padded += part.padded;
        splitter.truncated += part.truncated;
    }
    out.setColumnCount(columnCount);
    if (in.hasHeader())
        out.setHeader(in.header());
    setRowList(out, std::move(rows));
}

// Sets the splitter up for the options (its lengths read before).
void setUpSplitter(ValueSplitter &splitter, int type, const QString &delimiter, bool keepEmpty, int minimum,
                   int maximum, int order)
{
    splitter.type = type;
    splitter.delimiter = delimiter;
    if (type == 1)
        splitter.expression.setPattern(delimiter);
    splitter.validExpression = type != 1 || splitter.expression.isValid();
    if (type == 1 && splitter.validExpression)
        splitter.matcher.emplace(splitter.expression);
    QString plainCharacters;
    QString aheadCharacters;
    splitter.plainPattern = type == 1 && plainCharacterPattern(delimiter, plainCharacters, splitter.plainRuns,
                                                               aheadCharacters, splitter.lookAhead);
    for (const QChar c : qAsConst(plainCharacters))
        splitter.plainTable[c.unicode() & 127] = 1;
    for (const QChar c : qAsConst(aheadCharacters))
        splitter.aheadCharacters[c.unicode() >> 6] |= quint64(1) << (c.unicode() & 63);
    splitter.keepEmpty = keepEmpty;
    splitter.minimum = minimum;
    splitter.maximum = maximum;
    splitter.order = order;
}

// Whether the table that padding to minimum pieces per value makes could be held; warns when not.
bool paddedTableFits(Transform &kind, int rowCount, int columnCount, int minimum, bool intoRows)
{
    const qint64 rows = intoRows ? qint64(rowCount) * minimum : rowCount;
    const qint64 columns = intoRows ? qint64(columnCount) : qint64(columnCount) + minimum;
    if (ColumnShapeSupport::withinLimits(rows, columns))
        return true;
    kind.addWarning(ColumnShapeSupport::tooLargeWarning(rows, columns));
    return false;
}

// How many pieces every value gives, the same for all: by lengths, or delimited with a minimum
// count no smaller than the maximum (each value padded or truncated to it); else -1.
int fixedPieceCount(int type, const QString &lengthsText, int minimumValue, int maximumValue)
{
    if (type == 2) {
        const int count = TransformSplit::parseLengths(lengthsText, nullptr).pieceCount();
        return count > 0 ? count : -1;
    }
    return minimumValue > 0 && maximumValue <= minimumValue ? minimumValue : -1;
}

// Whether no value gives a piece, whatever it holds, with the splitter set up for the options: by
// lengths none of which is taken, delimited with no more than none (each value truncated to
// none), or at the matches of a pattern that is not valid (which splits nothing) with no minimum.
// The run then adds no column.
bool givesNoPieces(const ValueSplitter &splitter)
{
    if (splitter.type == 2)
        return splitter.lengths.pieceCount() == 0;
    if (splitter.maximum == 0)
        return true;
    return splitter.type == 1 && !splitter.validExpression && !splitter.plainPattern && splitter.minimum == 0;
}

// The warnings about padded and truncated values and the count of columns added.
void reportSplit(Transform &kind, const ValueSplitter &splitter, int addedColumns)
{
    const qint64 padded = splitter.padded;
    const qint64 truncated = splitter.truncated;
    if (padded > 0)
        kind.addWarning(QStringLiteral("%1 %2 split into less than '%3'=%4 value(s), so padded to %4 value(s)")
                            .arg(QString::number(padded), rowWord(padded), minimumLabel)
                            .arg(splitter.minimum));
    if (truncated > 0)
        kind.addWarning(QStringLiteral("%1 %2 split into more than '%3'=%4 value(s), so truncated to %4 value(s)")
                            .arg(QString::number(truncated), rowWord(truncated), maximumLabel)
                            .arg(splitter.maximum));
    if (addedColumns <= 0)
        kind.setResultMessage(QStringLiteral("No changes"));
    else
        kind.setResultMessage(QStringLiteral("%1 added").arg(ColumnShapeSupport::countText(
            addedColumns, QStringLiteral("col"), QStringLiteral("cols"))));
}

// The most pieces any value gives, learnt in a pass over every row before the rows are made,
// where the values give as many pieces as they hold: that count, as the run over the whole table
// finds it, decides the columns the rows are made with. Changes no row.
class SplitPieceCounts : public RowMaker, public KeepsRows
{
public:
    // number: the column split, from 1; splitter: as the rows' maker splits, only counting.
    SplitPieceCounts(int number, ValueSplitter splitter) : m_number(number), m_splitter(counting(std::move(splitter)))
    {
    }

    bool start(QStringList &names, const QList<QStringList> &) override { return m_number <= names.size(); }

    class Counts : public Part
    {
    public:
        explicit Counts(ValueSplitter splitter) : splitter(std::move(splitter)) {}
        ValueSplitter splitter;
        int widest = 0;
    };

    std::unique_ptr<Part> part() const override { return std::make_unique<Counts>(m_splitter.forThread()); }

    void make(RowEditor row, int, Part &part) const override { keeps(row.view(), part); }

    // Every row stays: the pass only reads them.
    bool keeps(RowView row, Part &part) const override
    {
        auto &counts = static_cast<Counts &>(part);
        counts.widest = std::max(counts.widest, counts.splitter.pieceCount(row.at(m_number - 1)));
        return true;
    }

    void fold(Part &part, qint64, int rows) override
    {
        m_widest = std::max(m_widest, static_cast<Counts &>(part).widest);
        m_rows += rows;
    }

    // The pass reports nothing: the rows' maker reports the run.
    bool report(Transform &) const override { return true; }

    int widest() const { return m_widest; }
    qint64 rows() const { return m_rows; }

private:
    static ValueSplitter counting(ValueSplitter splitter)
    {
        splitter.countOnly = true;
        splitter.sharePieces = false;
        return splitter;
    }

    const int m_number;
    const ValueSplitter m_splitter;
    int m_widest = 0;
    qint64 m_rows = 0;
};

// The rows of a run that splits into columns, its column named by number in the document: each
// row with its value's pieces after its cells, and empty cells up to the most pieces of a value.
// That count is the same for every value by lengths, or delimited with a minimum no smaller than
// the maximum; otherwise a first pass over the rows learns it (SplitPieceCounts) before the maker
// starts. Where the count is none (givesNoPieces, or no value of the pass gave a piece), each row
// stays as it is and its value is only counted. Each part counts the values padded and truncated,
// and the kind reports them as its run over the whole table does. Over a held table the column is
// the table's, and the kind's every message is its report.
class SplitColumnsRows : public RowMaker, public HoldsTable
{
public:
    // number: the column split, from 1; pieces: the pieces of every value (0 for none, -1 for as
    // many as the most a value gives, which a first pass learns). warnings: what the options
    // themselves warn of (a list of lengths not read whole, a maximum below the minimum), which
    // the run over a held table says first.
    SplitColumnsRows(int number, int pieces, ValueSplitter splitter, QStringList warnings = QStringList())
        : m_number(number), m_pieces(pieces), m_splitter(std::move(splitter)), m_warnings(std::move(warnings))
    {
    }

    std::shared_ptr<RowMaker> firstPass() const override
    {
        if (m_pieces >= 0)
            return nullptr;
        return std::make_shared<SplitPieceCounts>(m_number, m_splitter);
    }

    void learn(const RowMaker &pass) override
    {
        const auto *counts = dynamic_cast<const SplitPieceCounts *>(&pass);
        if (!counts || m_pieces >= 0)
            return;
        m_pieces = counts->widest();
        // No value gives a piece: each is only counted, as the run over the whole table does.
        if (m_pieces == 0)
            m_splitter.countOnly = true;
    }

    bool start(QStringList &names, const QList<QStringList> &sample) override
    {
        // A column beyond the table splits nothing; a table without rows gains no column, so a
        // first row must reach the kind (where the values give pieces). The most pieces of a
        // value must be known by now.
        if (m_pieces < 0 || m_number > names.size() || (sample.isEmpty() && m_pieces > 0))
            return false;
        // Padding to more pieces than a held table could hold: the run over it warns and leaves it.
        if (held() && m_splitter.type != 2 && heldRows() > 0 && m_splitter.minimum > 0
            && !ColumnShapeSupport::withinLimits(heldRows(), qint64(names.size()) + m_splitter.minimum))
            return false;
        m_width = names.size();
        // A held table without a header names the pieces' columns by their numbers.
        const bool named = !held() || heldHeader();
        const QString source = names.at(m_number - 1);
        for (int k = 1; k <= m_pieces; ++k)
            names.append(named ? QStringLiteral("%1%2").arg(source).arg(k) : QString::number(m_width + k));
        return true;
    }

    class Counts : public Part
    {
    public:
        explicit Counts(ValueSplitter splitter) : splitter(std::move(splitter)) {}
        ValueSplitter splitter;
    };

    std::unique_ptr<Part> part() const override { return std::make_unique<Counts>(m_splitter.forThread()); }

    void make(RowEditor row, int, Part &part) const override
    {
        ValueSplitter &own = static_cast<Counts &>(part).splitter;
        if (m_pieces == 0) {
            // Counted as padded or truncated alone (the splitter only counts).
            own.pieceCount(row.at(ColumnIndex(m_number - 1)));
            return;
        }
        // The row made at its final width first, so that the cell's characters stay where they
        // are while the pieces are appended: each piece is a span of them, encoded into the row
        // with no text made for it (as the run over a held table makes its rows).
        row.reserve(row.size() + m_pieces);
        own.clearPieces();
        own.spanPieces = true;
        const CellView cell = row.at(ColumnIndex(m_number - 1));
        const QStringView chars = cell.chars();
        // (The matcher may give the value characters of its own: the spans are read from the
        // value as it is after the split.)
        const QString value = QString::fromRawData(reinterpret_cast<const QChar *>(chars.data()), int(chars.size()));
        own.addPieces(value);
        const int pieces = int(own.spans.size());
        row.appendTexts(m_pieces, [&](int i) {
            return i < pieces ? own.rawPiece(value, own.spans[size_t(i)]) : QString();
        });
    }

    void fold(Part &part, qint64, int rows) override
    {
        ValueSplitter &own = static_cast<Counts &>(part).splitter;
        m_padded += std::exchange(own.padded, 0);
        m_truncated += std::exchange(own.truncated, 0);
        m_rows += rows;
    }

    qint64 mostRows() const override
    {
        // Padding to more pieces than the table could hold leaves it as it was.
        if (m_splitter.type == 2 || m_splitter.minimum <= 0)
            return -1;
        return ColumnShapeSupport::mostRows(qint64(m_width) + m_splitter.minimum);
    }

    // The pieces of every row, once known (learnt, where a first pass learns them); else -1.
    int cellsAdded() const override { return m_pieces; }

    bool report(Transform &kind) const override
    {
        // Padding to more pieces than the table could hold leaves it as it was.
        const bool delimited = m_splitter.type != 2;
        if (delimited && m_rows > 0 && m_splitter.minimum > 0
            && !ColumnShapeSupport::withinLimits(m_rows, qint64(m_width) + m_splitter.minimum))
            return false;
        ValueSplitter counted = m_splitter;
        counted.padded = m_padded;
        counted.truncated = m_truncated;
        for (const QString &warning : m_warnings)
            kind.addWarning(warning);
        reportSplit(kind, counted, m_rows > 0 ? m_pieces : 0);
        return true;
    }

private:
    const int m_number;
    int m_pieces;
    // Left as start found it: parts are copied of it while others fold.
    ValueSplitter m_splitter;
    const QStringList m_warnings;
    qint64 m_padded = 0;
    qint64 m_truncated = 0;
    int m_width = 0;
    qint64 m_rows = 0;
};

} // namespace

ColumnsRead TransformSplit::columnsRead(int, const ColumnsRead &used) const
{
    // The pieces, the rows made of them and the counts reported are of the split column alone;
    // the other columns pass through as they are.
    return columnsReadRewriting(parameter(key::Columns), used);
}

std::shared_ptr<RowMaker> TransformSplit::maker() const
{
    const Parameter *column = parameter(key::Columns);
    return column ? makerOf(column->columnNumberAsRead()) : nullptr;
}

std::shared_ptr<RowMaker> TransformSplit::makerOf(int number) const
{
    const Parameter *typeOption = parameter(key::DelimiterType);
    const Parameter *delimiterOption = parameter(key::Delimiter);
    const Parameter *lengthsOption = parameter(key::Lengths);
    const Parameter *intoOption = parameter(key::Into);
    const Parameter *orderOption = parameter(key::Order);
    const Parameter *keepEmptyOption = parameter(key::KeepEmpty);
    const Parameter *minimumOption = parameter(key::MinNewCols);
    const Parameter *maximumOption = parameter(key::MaxNewCols);
    if (!typeOption || !delimiterOption || !lengthsOption || !intoOption || !orderOption || !keepEmptyOption
        || !minimumOption || !maximumOption)
        return nullptr;
    if (number < 1 || intoOption->selectedIndex() != 0)
        return nullptr;
    const int type = typeOption->selectedIndex();
    const QString delimiter = delimiterOption->stringValue();
    const QString lengths = lengthsOption->stringValue();
    const int minimum = minimumOption->intValue();
    const int maximum = maximumOption->intValue();
    ValueSplitter splitter;
    QStringList warnings;
    if (type == 2) {
        QString error;
        splitter.lengths = parseLengths(lengths, &error);
        if (splitter.lengths.takesNothing())
            return nullptr;
        if (!error.isEmpty())
            warnings.append(error);
    } else if (delimiter.isEmpty()) {
        return nullptr;
    } else if (maximum < minimum) {
        warnings.append(maximumBelowMinimum);
    }
    setUpSplitter(splitter, type, delimiter, keepEmptyOption->boolValue(), minimum, std::max(minimum, maximum),
                  orderOption->selectedIndex());
    // Where every value gives as many pieces, those; otherwise the most pieces of any value, which
    // the rows read last may hold, give the table's width: a first pass over the rows learns it.
    int pieces = fixedPieceCount(type, lengths, minimum, maximum);
    if (pieces <= 0 && givesNoPieces(splitter)) {
        pieces = 0;
        splitter.countOnly = true;
    } else if (pieces <= 0) {
        pieces = -1;
    }
    splitter.sharePieces = false;
    return std::make_shared<SplitColumnsRows>(number, pieces, std::move(splitter), warnings);
}

int TransformSplit::fixedPieces() const
{
    const Parameter *type = parameter(key::DelimiterType);
    const Parameter *lengths = parameter(key::Lengths);
    const Parameter *minimum = parameter(key::MinNewCols);
    const Parameter *maximum = parameter(key::MaxNewCols);
    if (!type || !lengths || !minimum || !maximum)
        return -1;
    return fixedPieceCount(type->selectedIndex(), lengths->stringValue(), minimum->intValue(), maximum->intValue());
}

bool TransformSplit::takesInput(const DataNode &input) const
{
    const int added = fixedPieces();
    return input.isClearedAfterOffer() || (added >= 0 && input.rowRoom() >= added);
}

int TransformSplit::cellsAddedInPlace(int input, const QList<int> &) const
{
    // A split into columns whose values give the same pieces; the most pieces of any value a
    // stream's maker learns in a first pass over its rows (RowMaker::cellsAdded).
    const Parameter *into = parameter(key::Into);
    return input == 0 && into && into->selectedIndex() == 0 ? fixedPieces() : -1;
}

// A split into rows makes several rows of one; a column or options that split nothing and a padding
// the table could not hold are the table's own.
Dataset TransformSplit::executeRefused(const QList<DataNode *> &inputs)
{
    Dataset out;
    const Parameter *columnParameter = parameter(key::Columns);
    const Parameter *typeParameter = parameter(key::DelimiterType);
    const Parameter *delimiterParameter = parameter(key::Delimiter);
    const Parameter *lengthsParameter = parameter(key::Lengths);
    const Parameter *intoParameter = parameter(key::Into);
    const Parameter *orderParameter = parameter(key::Order);
    const Parameter *keepEmptyParameter = parameter(key::KeepEmpty);
    const Parameter *minimumParameter = parameter(key::MinNewCols);
    const Parameter *maximumParameter = parameter(key::MaxNewCols);
    if (inputs.size() != 1)
        return out;
    MIROVANE_CHECK(columnParameter && typeParameter && delimiterParameter && lengthsParameter &&
                       intoParameter && orderParameter && keepEmptyParameter && minimumParameter &&
                       maximumParameter,
                   return out);

    const int number = columnParameter->columnNumber();
    const QString delimiter = delimiterParameter->stringValue();
    const int type = typeParameter->selectedIndex();
    const bool keepEmpty = keepEmptyParameter->boolValue();
    const int minimumValue = minimumParameter->intValue();
    const int maximumValue = maximumParameter->intValue();
    const bool intoRows = intoParameter->selectedIndex() == 1;
    const int order = orderParameter->selectedIndex();

    // A table taken over gives its rows to a split into rows: each is the first row made of it.
    DataNode *source = inputs.first();
    const int added = fixedPieceCount(type, lengthsParameter->stringValue(), minimumValue, maximumValue);
    InputTable input(source, intoRows);
    const Dataset &in = input.table();

    ValueSplitter splitter;
    SplitLengths &lengths = splitter.lengths;
    if (type == 2) {
        QString error;
        lengths = parseLengths(lengthsParameter->stringValue(), &error);
        if (!error.isEmpty())
            addWarning(error);
    }
    const bool delimited = type == 0 || type == 1;
    const bool works = number > 0 && number <= in.columnCount()
                       && (delimited ? !delimiter.isEmpty() : !lengths.takesNothing());
    if (!works) {
        out = in;
        setResultMessage(QStringLiteral("No changes"));
        return out;
    }

    if (delimited && maximumValue < minimumValue)
        addWarning(maximumBelowMinimum);
    const int minimum = minimumValue;
    const int maximum = std::max(minimumValue, maximumValue);
    const int rowCount = in.rowCount();
    const int columnCount = in.columnCount();
    const int sourceColumn = number - 1;

    // Padding makes at least minimum pieces per value: refuse a minimum whose table could not
    // be held, before any of it is built.
    if (delimited && rowCount > 0 && minimum > 0
        && !paddedTableFits(*this, rowCount, columnCount, minimum, intoRows)) {
        out = in;
        setResultMessage(QStringLiteral("No changes"));
        return out;
    }

    setUpSplitter(splitter, type, delimiter, keepEmpty, minimum, maximum, order);
    if (intoRows) {
        // Some of the split's steps go over every row at once.
        const Parallel::Watch watch(runStop(), [this] { reportStillWorking(); });
        splitIntoRows(*this, in, sourceColumn, splitter, added, out);
    } else {
        // Rows are the maker's to make (its start refuses only a table of none), and a table of
        // none gains no column: no value gave a piece.
        MIROVANE_CHECK(rowCount == 0, return out);
        out = in;
    }
    reportSplit(*this, splitter, out.columnCount() - columnCount);
    return out;
}

// Documents of version 58 and older named the two delimiter choices differently.
void TransformSplit::upgradeStoredOption(QString &key, QString &value, int version) const
{
    if (version > 58 || key != QLatin1String("Delimiter_Type"))
        return;
    const QString decoded = percentDecode(value);
    if (decoded == QLatin1String("Text "))
        value = percentEncode(QStringLiteral("Text delimiter"));
    else if (decoded == QLatin1String("Regex "))
        value = percentEncode(QStringLiteral("Regex delimiter"));
}
