#include "widgets/HighlightUncheckedCheckBox.h"

#include <QColor>

HighlightUncheckedCheckBox::HighlightUncheckedCheckBox(const QString &text, QWidget *parent)
    : QCheckBox(text, parent)
{
}

void HighlightUncheckedCheckBox::paintEvent(QPaintEvent *event)
{
    // Worked out at every paint from the box's own state; the style sheet is set only when it
    // changes, since setting one re-polishes the widget.
    static const QString warning = QStringLiteral("QCheckBox{ color: %1; }").arg(QColor(0xfc3300).name());
    const QString wanted = isEnabled() && !isChecked() ? warning : QString();
    if (styleSheet() != wanted)
        setStyleSheet(wanted);
    QCheckBox::paintEvent(event);
}
