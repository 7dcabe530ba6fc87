#include "transforms/format/FillOptions.h"

#include "data/Dataset.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "transform/Transform.h"
#include "transforms/format/FormatSupport.h"

void FillOptions::declare(Transform &transform, const QList<DataNode *> &inputs,
                          bool useSavedDefaults, const ToolTips &toolTips)
{
    transform.addParameter(FormatSupport::makeColumnsParameter(inputs));

    const QStringList directions = {QStringLiteral("Down"), QStringLiteral("Right"),
                                    QStringLiteral("Up"), QStringLiteral("Left")};
    auto *direction = new Parameter(ParameterKind::Selection, QStringLiteral("Direction"),
                                    QStringLiteral("Direction"), directions.first(), directions);
    direction->setToolTip(toolTips.direction.arg(directions.first()));
    direction->setRemembersValue(true);
    transform.applySavedDefault(useSavedDefaults, direction);
    transform.addParameter(direction);

    const QStringList rows = {QStringLiteral("All rows"), QStringLiteral("Rows with same key value")};
    auto *forRows = new Parameter(ParameterKind::Selection, QStringLiteral("For"),
                                  QStringLiteral("For"), rows.first(), rows);
    forRows->setToolTip(toolTips.forRows.arg(rows.at(1)));
    forRows->setRemembersValue(true);
    transform.applySavedDefault(useSavedDefaults, forRows);
    transform.addParameter(forRows);

    DataNode *source = inputs.isEmpty() ? nullptr : inputs.first();
    auto *key = new Parameter(ParameterKind::Column, QStringLiteral("Key_Column"),
                              QStringLiteral("Key column"), source);
    key->setToolTip(toolTips.keyColumn);
    transform.addParameter(key);
}

QList<EnabledOption> FillOptions::enabledStates(const Transform &transform)
{
    QList<EnabledOption> states;
    const Parameter *direction = transform.parameter(QStringLiteral("Direction"));
    const Parameter *forRows = transform.parameter(QStringLiteral("For"));
    if (!direction || !forRows)
        return states;
    const int position = direction->selectedIndex();
    const bool vertical = position == Down || position == Up;
    states.append({QStringLiteral("For"), vertical ? 1 : 0});
    states.append({QStringLiteral("Key_Column"), vertical && forRows->selectedIndex() == 1 ? 1 : 0});
    return states;
}

namespace {

int keyColumn(const Transform &transform, int direction, int columnCount)
{
    const Parameter *forRows = transform.parameter(QStringLiteral("For"));
    const Parameter *key = transform.parameter(QStringLiteral("Key_Column"));
    if (!forRows || !key || (direction != FillOptions::Down && direction != FillOptions::Up)
        || forRows->selectedIndex() != 1)
        return -1;
    const int number = key->columnNumber();
    return number >= 1 && number <= columnCount ? number - 1 : -1;
}

} // namespace

bool FillOptions::beginRun(Transform &transform, const QList<DataNode *> &inputs, Dataset &out,
                           Selection &selection)
{
    const Parameter *columnsParameter = transform.parameter(QStringLiteral("Columns"));
    const Parameter *directionParameter = transform.parameter(QStringLiteral("Direction"));
    if (inputs.size() != 1 || !columnsParameter || !directionParameter
        || !transform.parameter(QStringLiteral("For")) || !transform.parameter(QStringLiteral("Key_Column")))
        return false;
    const Dataset &in = inputs.first()->dataset();
    out = in;
    selection.columns = FormatSupport::selectedColumns(columnsParameter, in);
    selection.direction = directionParameter->selectedIndex();
    if (selection.columns.isEmpty()) {
        transform.setResultMessage(QStringLiteral("No changes"));
        return false;
    }
    selection.keyColumn = keyColumn(transform, selection.direction, in.columnCount());
    return true;
}
