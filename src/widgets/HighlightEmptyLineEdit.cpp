/*
 * Optionally selects the whole text before the base class handles a key, so typed characters
 * replace it.
 */
#include "widgets/HighlightEmptyLineEdit.h"

#include "widgets/InterfaceHelpers.h"

HighlightEmptyLineEdit::HighlightEmptyLineEdit(QWidget *parent) : WarningFramed(parent)
{
}

void HighlightEmptyLineEdit::keyPressEvent(QKeyEvent *event)
{
    if (m_selectAllOnKeyPress)
        selectAll();
    QLineEdit::keyPressEvent(event);
}
