#include "widgets/HighlightNotLastItemCombo.h"

#include "widgets/InterfaceHelpers.h"

HighlightNotLastItemCombo::HighlightNotLastItemCombo(QWidget *parent) : QComboBox(parent)
{
}

void HighlightNotLastItemCombo::paintEvent(QPaintEvent *event)
{
    QComboBox::paintEvent(event);
    if (isEnabled() && currentIndex() + 1 != count())
        paintWarningFrame(this);
}
