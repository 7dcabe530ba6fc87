/*
 * Installs the wheel filter, which also gives the combo strong focus.
 */
#include "widgets/HighlightFirstItemCombo.h"

#include "widgets/InterfaceHelpers.h"

HighlightFirstItemCombo::HighlightFirstItemCombo(QWidget *parent) : WarningFramed(parent)
{
    installWheelFilter(this);
}
