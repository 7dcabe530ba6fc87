/*
 * Presents two texts handed over at construction and gives callers access to the widgets that hold
 * them.
 */
#pragma once

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// Shows the command line that runs the open document without the window, with its warnings.
class CommandLineDialog : public QDialog
{
    Q_OBJECT

public:
    CommandLineDialog(QWidget *parent, const QString &command, const QString &warnings);
    ~CommandLineDialog() override;

    // The widgets returned here stay owned by the dialog, so the pointers are valid no longer than
    // it is.
    QLabel *label() const { return m_label; }
    QPlainTextEdit *commandEdit() const { return m_plainTextEdit; }
    QLabel *warningsLabel() const { return m_warningsLabel; }
    QPlainTextEdit *warningsEdit() const { return m_warningsPlainTextEdit; }
    QPushButton *copyButton() const { return m_copyButton; }

public slots:
    void onCopy();
    void onHelpRequested();

private:
    // Created in the constructor as children of the dialog, which deletes them with itself.
    QLabel *m_label = nullptr;
    QPlainTextEdit *m_plainTextEdit = nullptr;
    QLabel *m_warningsLabel = nullptr;
    QPlainTextEdit *m_warningsPlainTextEdit = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
    QPushButton *m_copyButton = nullptr;
};
