#pragma once

#include <QWidget>

class LogTextEdit;
class QToolButton;

// The run log below the graph view, with buttons to clear, select and copy its text.
class LogPane : public QWidget
{
    Q_OBJECT

public:
    explicit LogPane(QWidget *parent = nullptr);

    QSize sizeHint() const override;

    void appendMessage(const QString &message);
    void clear();
    // The button icons of the current theme.
    void updateIcons();

    LogTextEdit *textEdit() const { return m_text; }
    QToolButton *clearButton() const { return m_clearButton; }
    QToolButton *selectAllButton() const { return m_selectAllButton; }
    QToolButton *copyButton() const { return m_copyButton; }

public slots:
    void onUpdateCopyStatus(bool on);
    void onUpdateSelectClearStatus();

signals:
    void sizeChange();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QToolButton *m_clearButton = nullptr;
    QToolButton *m_selectAllButton = nullptr;
    QToolButton *m_copyButton = nullptr;
    LogTextEdit *m_text = nullptr;
};
