#include "transforms/format/TransformWhitespace.h"

#include "data/Dataset.h"
#include "transform/Parameter.h"
#include "transforms/format/FormatSupport.h"

namespace {

struct BoolOption
{
    const char *key;
    const char *label;
    const char *toolTip;
};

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

// Whitespace as trimming sees it, less Tab, Line Feed, Carriage Return and Space.
bool isNonStandardSpace(QChar c)
{
    const ushort u = c.unicode();
    if (u == 0x09 || u == 0x0A || u == 0x0D || u == 0x20)
        return false;
    return c.isSpace();
}

void replaceNonStandardSpaces(QString &text)
{
    for (int i = 0; i < text.size(); ++i) {
        if (isNonStandardSpace(text.at(i)))
            text[i] = QLatin1Char(' ');
    }
}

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
// unassigned code points go.
void removeNonPrintable(QString &text)
{
    QString result;
    result.reserve(text.size());
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            const uint code = QChar::surrogateToUcs4(c, text.at(i + 1));
            if (QChar::isPrint(code)) {
                result.append(c);
                result.append(text.at(i + 1));
            }
            ++i;
        } else if (!c.isSurrogate() && c.isPrint()) {
            result.append(c);
        }
    }
    if (result.size() != text.size())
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
    for (const BoolOption &option : boolOptions) {
        auto *parameter = new Parameter(ParameterKind::Bool, QLatin1String(option.key),
                                        QLatin1String(option.label), true);
        parameter->setToolTip(QLatin1String(option.toolTip));
        parameter->setRemembersValue(true);
        applySavedDefault(useSavedDefaults, parameter);
        addParameter(parameter);
    }
}

QString TransformWhitespace::tidy(const QString &text, const Steps &steps)
{
    QString value = steps.trim ? text.trimmed() : text;
    if (steps.lineFeed)
        value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (steps.tab)
        value.replace(QLatin1Char('\t'), QLatin1Char(' '));
    if (steps.nonStandardSpaces)
        replaceNonStandardSpaces(value);
    if (steps.carriageReturn)
        value.remove(QLatin1Char('\r'));
    if (steps.consecutiveSpaces)
        squeezeSpaces(value);
    if (steps.nonPrintable)
        removeNonPrintable(value);
    return value;
}

Dataset TransformWhitespace::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    if (inputs.size() != 1)
        return out;
    const Parameter *columnsParameter = parameter(QStringLiteral("Columns"));
    QList<const Parameter *> options;
    for (const BoolOption &option : boolOptions) {
        const Parameter *found = parameter(QLatin1String(option.key));
        if (!found)
            return out;
        options.append(found);
    }
    if (!columnsParameter)
        return out;
    out = inputs.first()->dataset();
    const QList<ColumnIndex> columns = FormatSupport::selectedColumns(columnsParameter, out);

    Steps steps;
    steps.trim = options.at(0)->boolValue();
    steps.lineFeed = options.at(1)->boolValue();
    steps.tab = options.at(2)->boolValue();
    steps.nonStandardSpaces = options.at(3)->boolValue();
    steps.carriageReturn = options.at(4)->boolValue();
    steps.consecutiveSpaces = options.at(5)->boolValue();
    steps.nonPrintable = options.at(6)->boolValue();

    qint64 changed = 0;
    qint64 unchanged = 0;
    if (!columns.isEmpty())
        FormatSupport::rewriteCells(
            *this, out, columns, [&steps](const QString &value) { return tidy(value, steps); },
            changed, unchanged);
    setResultMessage(FormatSupport::changedMessage(changed, unchanged));
    return out;
}
