#include "panels/editors/ParameterWidget.h"

#include "data/Dataset.h"
#include "graph/UndoScope.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"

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

bool ParameterWidget::commitValue()
{
    if (!m_parameter || m_parameter->hasPending())
        return false;
    const QString label = m_parameter->label();
    const QString hint = label.isEmpty() ? QString() : QStringLiteral("'%1' change").arg(label);
    UndoScope scope(hint);
    m_parameter->setValue(value());
    return true;
}

void ParameterWidget::commitAndAnnounce()
{
    if (commitValue())
        parameterValueChanged(true);
}

bool ParameterWidget::applyPendingValue()
{
    if (!m_parameter)
        return false;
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
    const Dataset &data = columnSource()->dataset();
    *names = data.columnNames();
    *samples = data.columnSampleTexts(3, 20);
    return true;
}

bool ParameterWidget::canEditColumns() const
{
    return m_parameter && !m_parameter->hasPending() && isColumnSourceProcessed();
}
