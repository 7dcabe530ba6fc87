/*
 * Carries values both ways between an option editor's controls and its Parameter. A user's edit
 * goes through commitValue, which asks the editor for value() and passes it to writeValue; a
 * refill starts with applyPendingValue. The column helpers answer only for a source that has been
 * processed. Apart from writeValue, which needs a Parameter, a null one gives empty or false
 * results.
 */
#include "panels/editors/ParameterWidget.h"

#include "data/Dataset.h"
#include "graph/UndoScope.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "transform/Transform.h"

ParameterWidget::ParameterWidget(Parameter *parameter) : m_parameter(parameter)
{
}

ParameterWidget::~ParameterWidget() = default;

QString ParameterWidget::parameterKey() const
{
    return m_parameter ? m_parameter->name() : QString();
}

QString ParameterWidget::parameterToolTip() const
{
    return m_parameter ? m_parameter->toolTip() : QString();
}

bool ParameterWidget::commitValue(Commit commit)
{
    if (!m_parameter || m_parameter->hasPending())
        return false;
    const QVariant edited = value();
    if (commit == Commit::Changed && edited == m_parameter->value())
        return false;
    writeValue(m_parameter, edited);
    return true;
}

void ParameterWidget::writeValue(Parameter *parameter, const QVariant &value)
{
    const QString label = parameter->label();
    {
        UndoScope scope(label.isEmpty() ? QString() : QStringLiteral("'%1' change").arg(label));
        parameter->setValue(value);
    }
    // The undo scope has closed by now, so the step covers the value change and not the saving of
    // the default.
    if (parameter->remembersValue() && parameter->owner())
        parameter->owner()->saveParameterDefault(parameter);
}

bool ParameterWidget::applyPendingValue()
{
    if (!m_parameter)
        return false;
    // This may leave the value pending, so the state is asked for again afterwards.
    m_parameter->applyPending();
    return m_parameter->hasPending();
}

const DataNode *ParameterWidget::columnSource() const
{
    return m_parameter ? m_parameter->columnSource() : nullptr;
}

bool ParameterWidget::isColumnSourceProcessed() const
{
    const DataNode *source = columnSource();
    if (!source)
        return false;
    const NodeStatus status = source->status();
    return status == NodeStatus::UpToDate || status == NodeStatus::Error;
}

bool ParameterWidget::sourceColumns(QStringList *names, QStringList *samples) const
{
    names->clear();
    samples->clear();
    if (!isColumnSourceProcessed())
        return false;
    // The check above has also ruled out a null source.
    const Dataset &data = columnSource()->dataset();
    *names = data.columnNames();
    *samples = data.columnSampleTexts(3, 20);
    return true;
}

bool ParameterWidget::canEditColumns() const
{
    return m_parameter && !m_parameter->hasPending() && isColumnSourceProcessed();
}
