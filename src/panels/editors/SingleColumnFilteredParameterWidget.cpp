#include "panels/editors/SingleColumnFilteredParameterWidget.h"

#include "data/Dataset.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "widgets/ColumnComboBox.h"

#include <QToolButton>

SingleColumnFilteredParameterWidget::SingleColumnFilteredParameterWidget(QWidget *parent, Parameter *parameter)
    : SingleColumnFilteredWidget(parent, false), ParameterWidget(parameter)
{
    updateFromParameter();
    connect(this, &SingleColumnFilteredWidget::currentIndexChanged, this, [this] { commitValue(); });
}

void SingleColumnFilteredParameterWidget::updateFromParameter()
{
    Parameter *p = parameter();
    if (!p)
        return;
    const bool pending = applyPendingValue();
    setHighlightNoneSelected(p->columnRequired());
    QStringList names;
    QStringList samples;
    if (isColumnSourceProcessed()) {
        const Dataset &data = columnSource()->dataset();
        names = data.columnNames();
        samples = data.columnSampleTexts(3, 20);
    }
    names.prepend(p->noneText().isEmpty() ? tr("<None selected>") : p->noneText());
    samples.prepend(QString());
    setItems(names, samples, pending ? 0 : p->columnNumber());
    if (!p->toolTip().isEmpty())
        setComboToolTip(p->toolTip());
    // A value still waiting for its columns cannot be shown, and a list without the source's columns
    // could only write "none" over the stored column: the choice waits for both. The child controls
    // carry this, so the panel's enabling of the editor cannot undo it.
    const bool editable = !pending && isColumnSourceProcessed();
    comboBox()->setEnabled(editable);
    filterButton()->setEnabled(editable);
}

bool SingleColumnFilteredParameterWidget::isPopupOpen() const
{
    return SingleColumnFilteredWidget::isPopupOpen();
}

QVariant SingleColumnFilteredParameterWidget::value() const
{
    Parameter *p = parameter();
    return p ? p->columnVariantForNumber(currentIndex()) : QVariant();
}
