#pragma once

#include <QDialog>

class QPlainTextEdit;

// A modal dialog showing a long text. With useTitleAsToolTip the text is read-only and the title is
// its tooltip; otherwise the text can be edited and its tooltip reads "Edit the <title>.".
// OK accepts, anything else rejects.
class TextEditDlg : public QDialog
{
    Q_OBJECT

public:
    TextEditDlg(QWidget *parent, const QString &title, const QString &text, bool useTitleAsToolTip);

    QString text() const;

private:
    QPlainTextEdit *m_edit = nullptr;
};
