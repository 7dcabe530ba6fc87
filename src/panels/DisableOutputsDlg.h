#pragma once

#include <QDialog>
#include <QStringList>

class QDialogButtonBox;
class QLabel;

// Asks, while a document with auto run on opens, whether its file-writing outputs and charts should be
// disabled first. Accepted means "Disable output(s)"; rejected, or the window closed, means "Write to
// output(s)".
class DisableOutputsDlg : public QDialog
{
    Q_OBJECT

public:
    DisableOutputsDlg(QWidget *parent, const QString &documentPath, const QStringList &fileLines);

    QString messageText() const;
    QDialogButtonBox *buttonBox() const { return m_buttonBox; }

private:
    QLabel *m_messageLabel = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
};
