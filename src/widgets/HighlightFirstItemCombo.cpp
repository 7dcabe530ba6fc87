#include "widgets/HighlightFirstItemCombo.h"

#include "widgets/InterfaceHelpers.h"

HighlightFirstItemCombo::HighlightFirstItemCombo(QWidget *parent) : QComboBox(parent)
{
    installWheelFilter(this);
}

void HighlightFirstItemCombo::paintEvent(QPaintEvent *event)
{
    QComboBox::paintEvent(event);
    if (m_highlight && isEnabled() && currentIndex() == 0)
        paintWarningFrame(this);
}
