/*
 * Shows a parameter's choice of columns as ticks in a list and turns the ticks back into a
 * parameter value. Ticks set by code are made with signals blocked, so they change the display
 * without committing; onChanged() is the step that commits. The wand's dialog follows the same
 * split: each apply moves the ticks at once, and one commit follows after the dialog closes.
 */
#include "panels/editors/MultipleColumnsParameterWidget.h"

#include "data/SignalsBlocker.h"
#include "panels/editors/MultipleColumnsSelectDialog.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "widgets/ColumnsListWidget.h"

#include <QSet>
#include <QToolButton>

MultipleColumnsParameterWidget::MultipleColumnsParameterWidget(QWidget *parent, Parameter *parameter)
    : MultipleColumnsWidget(parent), ParameterWidget(parameter)
{
    {
        SignalsBlocker blocker;
        blocker.add(listWidget());
        wandButton()->show();
        connect(wandButton(), &QToolButton::clicked, this, &MultipleColumnsParameterWidget::onWand);
    }
    // Runs after the blocker above has gone out of scope; the refresh sets up its own.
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
        listWidget()->clear();
        QStringList names;
        QStringList samples;
        if (!pending && sourceColumns(&names, &samples)) {
            // The parameter counts columns from 1 and the list from 0, so stored numbers 1 and 4
            // tick positions 0 and 3.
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

QVariant MultipleColumnsParameterWidget::value() const
{
    Parameter *p = parameter();
    return p ? p->columnNumbersToVariant(listWidget()->checkedColumns()) : QVariant();
}

void MultipleColumnsParameterWidget::showCheckedColumns(const QList<int> &columns)
{
    const QList<int> current = checkedColumns();
    const QSet<int> was(current.begin(), current.end());
    const QSet<int> wanted(columns.begin(), columns.end());
    // The positions whose tick must change: with 0 and 2 ticked and 2 and 3 wanted, 0 and 3 are
    // flipped and 2 is left alone.
    const QSet<int> flipped = (was - wanted) + (wanted - was);
    toggleColumns(QList<int>(flipped.begin(), flipped.end()));
}

void MultipleColumnsParameterWidget::toggleColumns(const QList<int> &indexes)
{
    ColumnsListWidget *list = listWidget();
    {
        SignalsBlocker blocker;
        blocker.add(list);
        for (int index : indexes) {
            // A position outside the list yields no item and is skipped.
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
}

void MultipleColumnsParameterWidget::onWand()
{
    Parameter *p = parameter();
    // The source went away (the input was disconnected) before the panel was rebuilt: nothing to test.
    if (!p || !p->columnSource())
        return;
    const QList<int> checked = checkedColumns();
    const int count = listWidget()->count();
    // Offers checking while fewer than half are ticked: 2 of 5 gives 4 < 5, but 2 of 4 gives 4 < 4
    // and starts on unchecking.
    MultipleColumnsSelectDialog dialog(this, p->columnSource()->dataset(), checked, 2 * checked.size() < count);
    connect(&dialog, &MultipleColumnsSelectDialog::applied, this, &MultipleColumnsParameterWidget::showCheckedColumns);
    dialog.exec();
    if (dialog.hasChanges())
        onChanged();
}
