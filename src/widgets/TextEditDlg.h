#pragma once

#include <QDialog>

class QDialogButtonBox;
class QPlainTextEdit;

// A modal dialog showing a long text, to edit or only to read. Read-only, the title is the text's
// tooltip; editable, the tooltip reads "Edit the <title>.". OK accepts, anything else rejects.
class TextEditDlg : public QDialog
{
    Q_OBJECT

public:
    TextEditDlg(QWidget *parent, const QString &title, const QString &text, bool readOnly);

    QString text() const;
    QPlainTextEdit *textEdit() const { return m_edit; }
    QDialogButtonBox *buttonBox() const { return m_buttonBox; }

private:
    QPlainTextEdit *m_edit = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
};
