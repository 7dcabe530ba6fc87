#pragma once

#include <QDialog>
#include <QStringList>

class QDialogButtonBox;
class QLabel;

// Asks whether to open a document with auto run off, because its outputs write the listed files.
// Accepted means "Disable auto run".
class DisableAutoRunDlg : public QDialog
{
    Q_OBJECT

public:
    DisableAutoRunDlg(QWidget *parent, const QString &documentPath, const QStringList &lines);

    QString messageText() const;

private:
    QLabel *m_messageLabel = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
};
