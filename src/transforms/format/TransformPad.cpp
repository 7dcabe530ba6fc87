/*
 * Lengthens short cell values by repeating one character at the left or right end until they reach
 * a minimum length. createParameters offers the columns, length, side and character, and maker
 * reads them back by the same keys. It then hands the per-value function built by padding to a
 * RewrittenRows, with a flag for settings that can change no cell. The length is capped before any
 * text is made, and a callback words the warning about the cap.
 */
#include "transforms/format/TransformPad.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "transform/Parameter.h"
#include "transforms/support/FormatSupport.h"
#include "transforms/support/RewrittenRows.h"

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char Columns[] = "Columns";
constexpr char Length[] = "Length";
constexpr char LeftRight[] = "Left_Right";
constexpr char PadWith[] = "Pad_With";
} // namespace key

// A cell's text made at least length characters long with pad at the left or right end.
auto padding(int length, bool left, QChar pad)
{
    // Captured by value, because the function outlives this call.
    return [length, left, pad](const QString &value) {
        // Lengths are UTF-16 units, and a value already long enough comes back whole, never cut.
        if (value.size() >= length)
            return value;
        // The count is at least 1 here. With length 3 and pad '0', "7" becomes "007" on the left
        // or "700" on the right.
        const QString padding(length - value.size(), pad);
        return left ? padding + value : value + padding;
    };
}

} // namespace

QSet<QString> TransformPad::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"pads", "left", "right", "text", "minimum", "lengths", "with"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformPad::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    addParameter(FormatSupport::makeColumnsParameter(inputs));

    auto *length =
        new Parameter(ParameterKind::Int, QLatin1String(key::Length), QStringLiteral("Minimum length"), 10);
    length->setIntMinimum(0);
    length->setIntMaximum(999999999);
    length->setNonZeroRequired(true);
    length->setToolTip(QStringLiteral("Pad values shorter than this length. NB/ Use the 'Extract' "
                                      "transform to shorten long values."));
    applySavedDefault(useSavedDefaults, length);
    addParameter(length);

    // The order matters: maker takes index 0 as the left end.
    const QStringList sides = {QStringLiteral("Left"), QStringLiteral("Right")};
    auto *side = new Parameter(ParameterKind::Selection, QLatin1String(key::LeftRight), QStringLiteral("Pad"),
                               sides.first(), sides);
    side->setToolTip(QStringLiteral("Which end to add padding."));
    applySavedDefault(useSavedDefaults, side);
    addParameter(side);

    auto *with = new Parameter(ParameterKind::Char, QLatin1String(key::PadWith), QStringLiteral("Pad with"),
                               QVariant(QChar(QLatin1Char('0'))));
    with->setToolTip(QStringLiteral("The character to use for padding."));
    applySavedDefault(useSavedDefaults, with);
    addParameter(with);
}


std::shared_ptr<RowMaker> TransformPad::maker() const
{
    const Parameter *columns = parameter(key::Columns);
    const Parameter *length = parameter(key::Length);
    const Parameter *side = parameter(key::LeftRight);
    const Parameter *with = parameter(key::PadWith);
    if (!columns || !length || !side || !with)
        return nullptr;
    // A missing pad character would write NUL characters, which break the text and XML outputs;
    // the unset-option warning already tells the user.
    const QChar pad = with->charValue();
    const int asked = length->intValue();
    // A setting of 5000000 pads to 1000000; asked keeps the original number for the warning.
    const int minimum = qMin(asked, int(maxLength));
    auto convert = padding(minimum, side->selectedIndex() == 0, pad);
    auto rows = std::make_shared<RewrittenRows<decltype(convert)>>(
        *columns, convert, pad.isNull() || minimum <= 0);
    const bool changesNothing = pad.isNull() || minimum <= 0;
    // The callback holds copies of its two values, since the locals here are gone once maker
    // returns.
    rows->setWarnings([asked, changesNothing](bool anyColumn) {
        QStringList lines;
        // The cap is mentioned only where padding really runs: some column is there and the
        // settings can change a cell.
        if (anyColumn && !changesNothing && asked > maxLength)
            lines.append(QStringLiteral("'Minimum length' %1 is too large, so %2 was used")
                             .arg(formatInteger(asked, true), formatInteger(maxLength, true)));
        return lines;
    });
    return rows;
}
