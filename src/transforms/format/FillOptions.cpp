/*
 * Adds the column, direction and row-scope parameters to a transform, then finds them again by
 * key, both to work out which options are enabled and to start a run. declare() has to come first:
 * without its parameters enabledStates() gives an empty list and beginRun() returns false. Choices
 * are read as list indices, not texts, so the order of each choice list is part of the logic.
 */
#include "transforms/format/FillOptions.h"

#include "data/Dataset.h"
#include "settings/Options.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "transform/Transform.h"
#include "transforms/support/FormatSupport.h"

namespace {

// The keys of the options, as documents and saved defaults store them: never change one.
namespace key {
constexpr char Direction[] = "Direction";
constexpr char For[] = "For";
constexpr char KeyColumn[] = "Key_Column";
constexpr char Columns[] = "Columns";
} // namespace key

} // namespace

void FillOptions::declare(Transform &transform, const QList<DataNode *> &inputs,
                          bool useSavedDefaults, const ToolTips &toolTips)
{
    transform.addParameter(FormatSupport::makeColumnsParameter(inputs));

    // This order must match the Direction enum, since the selected index is later compared with
    // Down and Up. The list must not be empty either: its first entry is the default and fills the
    // tooltip's %1.
    QStringList directions;
    for (const FillDirection direction : fillDirections())
        directions.append(fillDirectionName(direction));
    auto *direction = new Parameter(ParameterKind::Selection, QLatin1String(key::Direction),
                                    QStringLiteral("Direction"), directions.first(), directions);
    direction->setToolTip(toolTips.direction.arg(directions.first()));
    direction->setRemembersValue(true);
    transform.applySavedDefault(useSavedDefaults, direction);
    transform.addParameter(direction);

    // Index 1, the same-key entry, is what enabledStates() and keyColumn() test for; reordering
    // the entries would invert the rule.
    const QStringList rows = {QStringLiteral("All rows"), QStringLiteral("Rows with same key value")};
    auto *forRows = new Parameter(ParameterKind::Selection, QLatin1String(key::For), QStringLiteral("For"),
                                  rows.first(), rows);
    forRows->setToolTip(toolTips.forRows.arg(rows.at(1)));
    forRows->setRemembersValue(true);
    transform.applySavedDefault(useSavedDefaults, forRows);
    transform.addParameter(forRows);

    DataNode *source = inputs.isEmpty() ? nullptr : inputs.first();
    auto *key = new Parameter(ParameterKind::Column, QLatin1String(key::KeyColumn),
                              QStringLiteral("Key column"), source);
    key->setToolTip(toolTips.keyColumn);
    transform.addParameter(key);
}

QList<EnabledOption> FillOptions::enabledStates(const Transform &transform)
{
    QList<EnabledOption> states;
    const Parameter *direction = transform.parameter(key::Direction);
    const Parameter *forRows = transform.parameter(key::For);
    if (!direction || !forRows)
        return states;
    const int position = direction->selectedIndex();
    const bool vertical = position == Down || position == Up;
    // With Right or Left both states are 0, even if the same-key entry is still selected. With Up
    // and index 1 both are 1; with Up and index 0 only "For" is.
    states.append({QLatin1String(key::For), vertical ? 1 : 0});
    states.append({QLatin1String(key::KeyColumn), vertical && forRows->selectedIndex() == 1 ? 1 : 0});
    return states;
}

namespace {

int keyColumn(const Transform &transform, int direction, int columnCount)
{
    const Parameter *forRows = transform.parameter(key::For);
    const Parameter *key = transform.parameter(key::KeyColumn);
    if (!forRows || !key || (direction != FillOptions::Down && direction != FillOptions::Up)
        || forRows->selectedIndex() != 1)
        return -1;
    // Column numbers count from 1, positions from 0: in a table of 5 columns, number 3 gives 2,
    // while 0 or 6 gives -1.
    const int number = key->columnNumber();
    return number >= 1 && number <= columnCount ? number - 1 : -1;
}

} // namespace

bool FillOptions::beginRun(Transform &transform, const QList<DataNode *> &inputs, Dataset &out,
                           Selection &selection)
{
    const Parameter *columnsParameter = transform.parameter(key::Columns);
    const Parameter *directionParameter = transform.parameter(key::Direction);
    // These checks come before out is assigned, so a failed one leaves it as the caller passed it.
    if (inputs.size() != 1 || !columnsParameter || !directionParameter || !transform.parameter(key::For) ||
        !transform.parameter(key::KeyColumn))
        return false;
    const Dataset &in = inputs.first()->dataset();
    out = in;
    selection.columns = FormatSupport::selectedColumns(columnsParameter, in);
    selection.direction = directionParameter->selectedIndex();
    if (selection.columns.isEmpty()) {
        transform.setResultMessage(QStringLiteral("No changes"));
        return false;
    }
    // Needs selection.direction, set above: a horizontal direction gives -1 whatever key column is
    // chosen.
    selection.keyColumn = keyColumn(transform, selection.direction, in.columnCount());
    return true;
}
