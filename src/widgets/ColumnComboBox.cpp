/*
 * Stores each column's name as display text and its sample as user data, the two roles
 * ColumnComboDelegate draws as two lines.
 */
#include "widgets/ColumnComboBox.h"

#include "data/SignalsBlocker.h"
#include "widgets/ColumnComboDelegate.h"
#include "widgets/InterfaceHelpers.h"

ColumnComboBox::ColumnComboBox(QWidget *parent) : WarningFramed(parent)
{
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    installWheelFilter(this);
    setItemDelegate(new ColumnComboDelegate(this));
    setMinimumWidth(100);
}

void ColumnComboBox::setItems(const QStringList &names, const QStringList &samples, int currentIndex)
{
    // clear() and the first addItem() both move the current index; receivers should not see these
    // steps.
    SignalsBlocker blocker;
    blocker.add(this);
    clear();
    for (int i = 0; i < names.size(); ++i)
        addItem(QIcon(), names.at(i), samples.value(i));
    if (currentIndex < count())
        setCurrentIndex(currentIndex);
    else if (count() > 0)
        setCurrentIndex(0);
}
