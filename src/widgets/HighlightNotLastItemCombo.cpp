/*
 * Passes the parent on; no wheel filter is installed here.
 */
#include "widgets/HighlightNotLastItemCombo.h"

#include "widgets/InterfaceHelpers.h"

HighlightNotLastItemCombo::HighlightNotLastItemCombo(QWidget *parent) : WarningFramed(parent)
{
}
