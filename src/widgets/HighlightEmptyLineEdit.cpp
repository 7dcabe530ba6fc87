#include "widgets/HighlightEmptyLineEdit.h"

#include "widgets/InterfaceHelpers.h"

HighlightEmptyLineEdit::HighlightEmptyLineEdit(QWidget *parent) : QLineEdit(parent)
{
}

void HighlightEmptyLineEdit::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    if (isEnabled() && m_highlightEmpty && text().isEmpty())
        paintWarningFrame(this);
}

void HighlightEmptyLineEdit::keyPressEvent(QKeyEvent *event)
{
    if (m_selectAllOnKeyPress)
        selectAll();
    QLineEdit::keyPressEvent(event);
}
