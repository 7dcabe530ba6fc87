#include "app/LogTextEdit.h"

#include <QScrollBar>

LogTextEdit::LogTextEdit(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setReadOnly(true);
    document()->setUndoRedoEnabled(false);
    // The document drops the oldest block itself, which bounds memory and repaint cost.
    document()->setMaximumBlockCount(MaximumLines);
}

void LogTextEdit::appendAndScrollToEnd(const QString &message)
{
    appendPlainText(message);
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}
