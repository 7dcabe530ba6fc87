#include "widgets/HighlightUncheckedCheckBox.h"

#include "widgets/InterfaceHelpers.h"

HighlightUncheckedCheckBox::HighlightUncheckedCheckBox(const QString &text, QWidget *parent)
    : QCheckBox(text, parent)
{
}

void HighlightUncheckedCheckBox::paintEvent(QPaintEvent *event)
{
    // Worked out at every paint from the box's own state.
    setWarningTextColor(this, QStringLiteral("QCheckBox"), isEnabled() && !isChecked());
    QCheckBox::paintEvent(event);
}
