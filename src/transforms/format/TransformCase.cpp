/*
 * Converts cell text between letter cases, with the chosen style carried around as its position in
 * one list. createParameters offers that list as a selection, and maker reads the position back
 * and binds it, with the keep-upper flag, into a function from text to text. That function goes to
 * a RewrittenRows together with the columns option. The list, the switch in convert and the
 * positions tested in parameterEnabledStates must therefore stay in step.
 */
#include "transforms/format/TransformCase.h"

#include "data/Dataset.h"
#include "data/TextHelpers.h"
#include "transform/Parameter.h"
#include "transforms/support/FormatSupport.h"
#include "transforms/support/RewrittenRows.h"

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char Case[] = "Case";
constexpr char Columns[] = "Columns";
constexpr char KeepUpper[] = "Keep_Upper";
} // namespace key

} // namespace

QSet<QString> TransformCase::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"camel", "cases", "inverted", "kebab", "lower", "sentence", "snake",
                             "title", "tolower", "toupper", "upper"})
        words.insert(QLatin1String(word));
    return words;
}

// The order is a contract: a name's position here is the case number in convert. A new style goes
// at the end, with a matching case there.
QStringList TransformCase::styleNames()
{
    return {QStringLiteral("Lower case"),       QStringLiteral("Upper case"),
            QStringLiteral("Title case"),       QStringLiteral("Sentence case"),
            QStringLiteral("Lower camel case"), QStringLiteral("Upper camel case"),
            QStringLiteral("Kebab case"),       QStringLiteral("Snake case"),
            QStringLiteral("Inverted case")};
}

// Position 0, and any position without a case of its own, falls to the default and gives lower
// case. The flag keepUpper reaches only styles 2 and 3; the others ignore it.
QString TransformCase::convert(const QString &text, int style, bool keepUpper)
{
    switch (style) {
    case 1:
        return text.toUpper();
    case 2:
        return titleCase(text, keepUpper);
    case 3:
        return sentenceCase(text, keepUpper);
    case 4:
        return lowerCamelCase(text);
    case 5:
        return upperCamelCase(text);
    case 6:
        return kebabCase(text);
    case 7:
        return snakeCase(text);
    case 8:
        return invertCase(text);
    default:
        return text.toLower();
    }
}

void TransformCase::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    addParameter(FormatSupport::makeColumnsParameter(inputs));

    const QStringList styles = styleNames();
    QStringList examples{QStringLiteral("E.g:")};
    // Each name is converted by its own style, so the tooltip shows real results: position 1 gives
    // "Upper case -> UPPER CASE".
    for (int i = 0; i < styles.size(); ++i)
        examples.append(QStringLiteral("%1 -> %2").arg(styles.at(i), convert(styles.at(i), i, false)));
    auto *style = new Parameter(ParameterKind::Selection, QLatin1String(key::Case),
                                QStringLiteral("Change case to"), styles.first(), styles);
    style->setToolTip(QStringLiteral("Select the new case.\n\n%1\n\nClick the ? button for more details.")
                          .arg(examples.join(QLatin1Char('\n'))));
    style->setRemembersValue(true);
    applySavedDefault(useSavedDefaults, style);
    addParameter(style);

    auto *keepUpper = new Parameter(ParameterKind::Bool, QLatin1String(key::KeepUpper),
                                    QStringLiteral("keep upper case"), false);
    keepUpper->setToolTip(QStringLiteral("Check to leave existing upper case letters unchanged."));
    keepUpper->setRemembersValue(true);
    applySavedDefault(useSavedDefaults, keepUpper);
    addParameter(keepUpper);
}

QList<EnabledOption> TransformCase::parameterEnabledStates() const
{
    QList<EnabledOption> states;
    if (const Parameter *style = parameter(key::Case)) {
        // Positions 2 and 3, title and sentence case, are the two styles for which convert passes
        // the flag on.
        const int position = style->selectedIndex();
        states.append({QLatin1String(key::KeepUpper), position == 2 || position == 3 ? 1 : 0});
    }
    return states;
}

ColumnsRead TransformCase::columnsRead(int, const ColumnsRead &used) const
{
    return columnsReadRewriting(parameter(key::Columns), used);
}


std::shared_ptr<RowMaker> TransformCase::maker() const
{
    const Parameter *columns = parameter(key::Columns);
    const Parameter *styleOption = parameter(key::Case);
    const Parameter *keepOption = parameter(key::KeepUpper);
    if (!columns || !styleOption || !keepOption)
        return nullptr;
    // A negative index, as when nothing is selected, becomes 0 and so lower case.
    const int style = qMax(0, styleOption->selectedIndex());
    const bool keepUpper = keepOption->boolValue();
    // Both settings are captured by value, so the function needs neither this object nor its
    // parameters later.
    auto convertCell = [style, keepUpper](const QString &value) { return convert(value, style, keepUpper); };
    return std::make_shared<RewrittenRows<decltype(convertCell)>>(*columns, convertCell);
}
