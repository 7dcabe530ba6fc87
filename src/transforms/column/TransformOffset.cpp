#include "transforms/column/TransformOffset.h"

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "transforms/column/ColumnShapeSupport.h"

QSet<QString> TransformOffset::keywords() const
{
    QSet<QString> words = Transform::keywords();
    for (const char *word : {"offset", "stagger", "shuffle"})
        words.insert(QLatin1String(word));
    return words;
}

void TransformOffset::createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults)
{
    Transform::createParameters(inputs, useSavedDefaults);
    addParameter(ColumnShapeSupport::makeColumnsParameter(inputs, true));

    auto *amount = new Parameter(ParameterKind::Int, QStringLiteral("Offset_Amount"),
                                 QStringLiteral("Offset"), 0);
    amount->setIntMinimum(0);
    amount->setIntMaximum(999999999);
    amount->setNonZeroRequired(true);
    amount->setToolTip(QStringLiteral("How many rows up or down to offset the selected column(s)."));
    addParameter(amount);

    const QStringList directions = {QStringLiteral("Up"), QStringLiteral("Down")};
    auto *direction = new Parameter(ParameterKind::Selection, QStringLiteral("Offset_Direction"),
                                    QStringLiteral("Direction"), QStringLiteral("Down"), directions);
    direction->setToolTip(QStringLiteral("The offset direction."));
    applySavedDefault(useSavedDefaults, direction);
    addParameter(direction);

    auto *wrap = new Parameter(ParameterKind::Bool, QStringLiteral("Wraparound"),
                               QStringLiteral("wraparound"), QVariant(false));
    wrap->setToolTip(QStringLiteral("Check to wraparound values pushed off the top or bottom."));
    applySavedDefault(useSavedDefaults, wrap);
    addParameter(wrap);

    auto *newValue = new Parameter(ParameterKind::Text, QStringLiteral("New_Value"),
                                   QStringLiteral("New value"), QString());
    newValue->setTextRequired(false);
    newValue->setToolTip(QStringLiteral("The value to be set for any newly empty cells."));
    applySavedDefault(useSavedDefaults, newValue);
    addParameter(newValue);
}

QList<EnabledOption> TransformOffset::parameterEnabledStates() const
{
    QList<EnabledOption> states;
    const Parameter *wrap = parameter(QStringLiteral("Wraparound"));
    if (wrap)
        states.append({QStringLiteral("New_Value"), wrap->boolValue() ? 0 : 1});
    return states;
}

Dataset TransformOffset::execute(const QList<DataNode *> &inputs)
{
    Dataset out;
    const Parameter *columnsParameter = parameter(QStringLiteral("Columns"));
    const Parameter *amountParameter = parameter(QStringLiteral("Offset_Amount"));
    const Parameter *directionParameter = parameter(QStringLiteral("Offset_Direction"));
    const Parameter *wrapParameter = parameter(QStringLiteral("Wraparound"));
    const Parameter *newValueParameter = parameter(QStringLiteral("New_Value"));
    if (inputs.size() != 1 || !columnsParameter || !amountParameter || !directionParameter
        || !wrapParameter || !newValueParameter)
        return out;
    // The input stays untouched, so every value is read from it and never moved twice.
    const Dataset &source = inputs.first()->dataset();
    out = source;

    QList<int> columns;
    for (int number : ColumnShapeSupport::selectedNumbers(columnsParameter)) {
        if (number <= source.columnCount())
            columns.append(number - 1);
    }
    qint64 shift = amountParameter->intValue();
    if (directionParameter->selectedIndex() == 1)
        shift = -shift;
    const qint64 n = out.rowCount();
    if (columns.isEmpty() || shift == 0 || n == 0) {
        setResultMessage(QStringLiteral("No changes"));
        return out;
    }
    const bool wrap = wrapParameter->boolValue();
    const QString newValue = newValueParameter->stringValue();

    qint64 changed = 0;
    for (int column : qAsConst(columns)) {
        for (qint64 r = 0; r < n; ++r) {
            qint64 from = r + shift;
            const QString *value = &newValue;
            if (wrap) {
                // The non-negative remainder: stepping by n at a time could take a billion
                // steps per cell for a large offset.
                from %= n;
                if (from < 0)
                    from += n;
                value = &source.cell(int(from), column);
            } else if (from >= 0 && from < n) {
                value = &source.cell(int(from), column);
            }
            if (*value != out.cell(int(r), column)) {
                out.setCell(int(r), column, *value);
                ++changed;
            }
        }
    }

    if (changed == 0)
        setResultMessage(QStringLiteral("No changes"));
    else
        setResultMessage(QStringLiteral("%1 changed, %2 unchanged")
                             .arg(formatInteger(changed, true),
                                  formatInteger(qint64(columns.size()) * n - changed, true)));
    return out;
}
