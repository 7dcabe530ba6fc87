#include "widgets/LabelWithEllipsis.h"

#include <QFontMetrics>

#include "widgets/PlainToolTip.h"

LabelWithEllipsis::LabelWithEllipsis(const QString &text, QWidget *parent) : QLabel(parent), m_fullText(text)
{
    // The text is measured and cut as plain text, so it is shown as such.
    setTextFormat(Qt::PlainText);
    setText(text);
}

void LabelWithEllipsis::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    const QString shown = QFontMetrics(font()).elidedText(m_fullText, Qt::ElideRight, width() - 2);
    setText(shown);
    setToolTip(shown != m_fullText ? plainToolTip(m_fullText) : QString());
}
