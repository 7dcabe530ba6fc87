#pragma once

#include <QPlainTextEdit>

// The read-only text of the log pane; it keeps the newest 5000 lines.
class LogTextEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    static constexpr int MaximumLines = 5000;

    explicit LogTextEdit(QWidget *parent = nullptr);

    // Appends the message (one line per line it holds) and scrolls to the newest line.
    void appendAndScrollToEnd(const QString &message);
};
