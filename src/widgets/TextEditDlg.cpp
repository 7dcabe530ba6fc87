/*
 * Builds a modal dialog of a plain text field over OK and Cancel; text() reads the field, whatever
 * the outcome.
 */
#include "widgets/TextEditDlg.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TextEditDlg::TextEditDlg(QWidget *parent, const QString &title, const QString &text, bool readOnly)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TextEditDlg"));
    setWindowTitle(title);
    setModal(true);
    m_edit = new QPlainTextEdit(this);
    m_edit->setObjectName(QStringLiteral("m_plainTextEdit"));
    // Tab goes on to the buttons, so pressing it does not put a tab character in the text.
    m_edit->setTabChangesFocus(true);
    m_edit->setPlainText(text);
    m_edit->setReadOnly(readOnly);
    // Untranslated, a title of "Notes" gives "Edit the notes." when editable and plain "Notes"
    // when read-only.
    m_edit->setToolTip(readOnly ? title : tr("Edit the %1.").arg(title.toLower()));
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    m_buttonBox->setObjectName(QStringLiteral("m_buttonBox"));
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->addWidget(m_edit);
    layout->addWidget(m_buttonBox);
    resize(600, 400);
}

QString TextEditDlg::text() const
{
    // After a cancel this still returns the edits, so a caller has to check the dialog's result
    // before using it.
    return m_edit->toPlainText();
}
