/*
 * Ties the column list to a parameter: updateFromParameter rebuilds the list from the source
 * columns and the parameter's numbers, value() turns the ticks back into a variant, and onChanged
 * commits before the base class announces the change. Parameter and list count columns from 1,
 * whereas setColumns counts from 0.
 */
#include "widgets/MultipleColumnsParameterWidget.h"

#include "data/SignalsBlocker.h"
#include "transform/Parameter.h"
#include "widgets/ColumnsListWidget.h"

#include <QToolButton>

MultipleColumnsParameterWidget::MultipleColumnsParameterWidget(QWidget *parent, Parameter *parameter)
    : MultipleColumnsWidget(parent), ParameterWidget(parameter)
{
    // The wand opens the selection-rules dialog, which this editor does not offer yet.
    wandButton()->hide();
    updateFromParameter();
}

void MultipleColumnsParameterWidget::updateFromParameter()
{
    Parameter *p = parameter();
    if (!p) {
        updateCountLabel();
        return;
    }
    const bool pending = applyPendingValue();
    {
        SignalsBlocker blocker;
        blocker.add(this);
        blocker.add(listWidget());
        // Cleared first because setColumns appends. With a pending value the list stays empty.
        listWidget()->clear();
        QStringList names;
        QStringList samples;
        if (!pending && sourceColumns(&names, &samples)) {
            // Numbers 1 and 3 become indexes 0 and 2, which setColumns turns back into 1 and 3.
            QList<int> checked = p->columnNumbers();
            for (int &number : checked)
                --number;
            setColumns(names, samples, checked);
        }
    }
    updateCountLabel();
    if (!p->toolTip().isEmpty())
        listWidget()->setToolTip(p->toolTip());
}

void MultipleColumnsParameterWidget::updateIcons()
{
    MultipleColumnsWidget::updateIcons();
}

QVariant MultipleColumnsParameterWidget::value() const
{
    Parameter *p = parameter();
    return p ? p->columnNumbersToVariant(listWidget()->checkedColumns()) : QVariant();
}

// Flips the given rows without calling onChanged, so nothing is committed or announced here;
// indexes without an item are skipped.
void MultipleColumnsParameterWidget::toggleColumns(const QList<int> &indexes)
{
    ColumnsListWidget *list = listWidget();
    {
        SignalsBlocker blocker;
        blocker.add(list);
        for (int index : indexes) {
            QListWidgetItem *item = list->item(index);
            if (item)
                item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        }
    }
    list->viewport()->update();
    updateCountLabel();
}

void MultipleColumnsParameterWidget::onChanged()
{
    commitValue();
    MultipleColumnsWidget::onChanged();
    emit parameterValueChanged(true);
}
