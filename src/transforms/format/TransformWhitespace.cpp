/*
 * Tidies the text of the selected columns one value at a time. A table of options yields one
 * checkbox parameter each; maker reads them back into a Steps value and wraps tidy in a row maker
 * that applies it to the chosen columns. The tidy function first tests for text that needs nothing
 * and returns it as is, and otherwise runs the enabled steps in a fixed order, each working on the
 * result of the one before.
 */
#include "transforms/format/TransformWhitespace.h"

#include "data/Dataset.h"
#include "data/TextHelpers.h"
#include "transform/Parameter.h"
#include "transforms/support/FormatSupport.h"
#include "transforms/support/RewrittenRows.h"

#include <vector>

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char Columns[] = "Columns";
} // namespace key

struct BoolOption
{
    const char *key;
    const char *label;
    const char *toolTip;
};

// The position of an entry is its meaning: stepsOf reads the flags by index, so an entry inserted
// or moved here needs the same change there.
const BoolOption boolOptions[] = {
    {"Trim", "trim leading and trailing whitespace", "Check to trim leading and trailing whitespace."},
    {"Line_Feed", "replace Line Feeds with Spaces", "Check to replace Line Feeds with Spaces."},
    {"Tab", "replace Tabs with Spaces", "Check to replace Tabs with Spaces."},
    {"Non_Standard_Spaces", "replace non-standard Spaces with Spaces",
     "Check to replace non-standard Spaces (non-breaking Space, Thin Space etc) with Spaces."},
    {"Carriage_Return", "remove Carriage Returns", "Check to remove Carriage Returns."},
    {"Consecutive_Spaces", "convert consecutive Spaces to one Space",
     "Check to convert multiple consecutive Spaces into a single Space."},
    {"Non_Printable", "remove non-printable characters",
     "Remove non-printable characters such as Tab, Line Feed, Carriage Return, Bell and "
     "Backspace.\nNon-printable characters are of Unicode type Other_* and include ASCII codes "
     "0 to 31."},
};

// The steps the options (in the order of boolOptions) name.
template <typename Flag>
TransformWhitespace::Steps stepsOf(Flag flag)
{
    // Calls flag with each index of boolOptions; index 2, for example, is the Tab entry.
    TransformWhitespace::Steps steps;
    steps.trim = flag(0);
    steps.lineFeed = flag(1);
    steps.tab = flag(2);
    steps.nonStandardSpaces = flag(3);
    steps.carriageReturn = flag(4);
    steps.consecutiveSpaces = flag(5);
    steps.nonPrintable = flag(6);
    return steps;
}

// Keeps the first space of each run, so three spaces between two words become one. Only the plain
// space counts, which is why other whitespace has to be converted beforehand.
void squeezeSpaces(QString &text)
{
    if (!text.contains(QLatin1String("  ")))
        return;
    QString result;
    result.reserve(text.size());
    bool previousSpace = false;
    for (const QChar c : qAsConst(text)) {
        const bool space = c == QLatin1Char(' ');
        if (!(space && previousSpace))
            result.append(c);
        previousSpace = space;
    }
    text = std::move(result);
}

// Judged per code point, so that a character outside the Basic Multilingual Plane is kept when
// it prints; only unpaired surrogate halves and genuine control, format, private-use and
// unassigned code points go. Returns where the first unit to drop is, or -1.
int firstNonPrintable(const QString &text, int from)
{
    // The start position must not fall between the halves of a surrogate pair, or the low half
    // would be judged unpaired.
    const QChar *data = text.constData();
    const int size = text.size();
    for (int i = from; i < size; ++i) {
        const ushort u = data[i].unicode();
        if (u >= 0x20 && u < 0x7F)
            continue;
        // Pairs are tested before lone surrogates; the other way round, every character stored as
        // a pair would be dropped.
        if (QChar::isHighSurrogate(u) && i + 1 < size && data[i + 1].isLowSurrogate()) {
            if (!QChar::isPrint(QChar::surrogateToUcs4(u, data[i + 1].unicode())))
                return i;
            // Steps over the low half, which has been judged with its high half.
            ++i;
        } else if (QChar::isSurrogate(u) || !QChar::isPrint(uint(u))) {
            return i;
        }
    }
    return -1;
}

// Most values print whole: they are left alone (and shared) without building a copy.
void removeNonPrintable(QString &text)
{
    int drop = firstNonPrintable(text, 0);
    if (drop < 0)
        return;
    const QChar *data = text.constData();
    const int size = text.size();
    QString result;
    result.reserve(size);
    // Start of the text not yet copied. For a, Bell, b: drop is 1, so a is copied and kept becomes
    // 2; no further drop is found and the tail b is appended after the loop.
    int kept = 0;
    while (drop >= 0) {
        result.append(data + kept, drop - kept);
        // A dropped unit is one unit, or a non-printing surrogate pair.
        kept = drop + (data[drop].isHighSurrogate() && drop + 1 < size && data[drop + 1].isLowSurrogate() ? 2 : 1);
        drop = firstNonPrintable(text, kept);
    }
    result.append(data + kept, size - kept);
    text = std::move(result);
}

} // namespace

QSet<QString> TransformWhitespace::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"breaks", "carriage", "cleanse", "consecutive", "cr", "feeds", "leading",
                             "lf", "line", "nbsp", "printable", "replaces", "returns", "spaces",
                             "tabs", "trailing", "trims", "whitespaces"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformWhitespace::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    addParameter(FormatSupport::makeColumnsParameter(inputs));
    // Every option starts checked unless a saved default says otherwise, and parameters are added
    // in table order.
    for (const BoolOption &option : boolOptions) {
        auto *parameter = new Parameter(ParameterKind::Bool, QLatin1String(option.key),
                                        QLatin1String(option.label), true);
        parameter->setToolTip(QLatin1String(option.toolTip));
        parameter->setRemembersValue(true);
        applySavedDefault(useSavedDefaults, parameter);
        addParameter(parameter);
    }
}

namespace {

// The usual value needs no tidying: printable ASCII with single blanks inside. Anything else
// takes the full steps.
bool alreadyTidy(const QString &text, const TransformWhitespace::Steps &steps)
{
    // May return true only when no enabled step would change the text, so a new step in tidy may
    // need a test here. False merely sends the value through the steps: a tab gives false even
    // with its option off. Empty text gives true.
    const QChar *data = text.constData();
    const int size = text.size();
    bool previousSpace = false;
    for (int i = 0; i < size; ++i) {
        const ushort u = data[i].unicode();
        if (u > 0x20 && u < 0x7F) {
            previousSpace = false;
            continue;
        }
        if (u != 0x20)
            return false;
        // A space fails as the second of a run when runs are squeezed, or at either end when
        // trimming; with both options off, any spaces pass.
        if ((previousSpace && steps.consecutiveSpaces) || (steps.trim && (i == 0 || i == size - 1)))
            return false;
        previousSpace = true;
    }
    return true;
}

} // namespace

QString TransformWhitespace::tidy(const QString &text, const Steps &steps)
{
    if (alreadyTidy(text, steps))
        return text;
    // The order matters. Line feeds and tabs become spaces before non-printable characters are
    // removed, otherwise the words on either side would be joined. Squeezing follows the
    // replacements and the carriage return removal, so that a, line feed, tab, b ends as a and b
    // with one space between.
    QString value = steps.trim ? text.trimmed() : text;
    if (steps.lineFeed)
        value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (steps.tab)
        value.replace(QLatin1Char('\t'), QLatin1Char(' '));
    if (steps.nonStandardSpaces)
        replaceOtherWhitespace(value);
    if (steps.carriageReturn)
        value.remove(QLatin1Char('\r'));
    if (steps.consecutiveSpaces)
        squeezeSpaces(value);
    if (steps.nonPrintable)
        removeNonPrintable(value);
    return value;
}

ColumnsRead TransformWhitespace::columnsRead(int, const ColumnsRead &used) const
{
    return columnsReadRewriting(parameter(key::Columns), used);
}


// Returns null when the columns parameter or any option is missing.
std::shared_ptr<RowMaker> TransformWhitespace::maker() const
{
    const Parameter *columns = parameter(key::Columns);
    if (!columns)
        return nullptr;
    // Filled in the order of boolOptions, which is the index order stepsOf expects.
    std::vector<bool> flags;
    for (const BoolOption &option : boolOptions) {
        const Parameter *settled = parameter(option.key);
        if (!settled)
            return nullptr;
        flags.push_back(settled->boolValue());
    }
    const Steps steps = stepsOf([&](int option) { return bool(flags[size_t(option)]); });
    // Captures the steps by value, so the converter keeps its own copy of the settings after this
    // function returns and does not read the option parameters again for each value.
    auto convert = [steps](const QString &value) { return tidy(value, steps); };
    return std::make_shared<RewrittenRows<decltype(convert)>>(*columns, convert);
}
