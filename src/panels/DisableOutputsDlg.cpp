/*
 * Builds a question whose answer is the dialog's own result code: the two buttons carry the accept
 * and reject roles, so callers need only the result of the dialog, and messageText() gives back
 * the finished wording.
 */
#include "panels/DisableOutputsDlg.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QVBoxLayout>

DisableOutputsDlg::DisableOutputsDlg(QWidget *parent, const QString &documentPath, const QStringList &fileLines)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("DisableOutputsDlg"));
    setWindowTitle(tr("Disable outputs"));
    resize(353, 102);
    auto *layout = new QVBoxLayout(this);
    m_messageLabel = new QLabel(tr("<message>"), this);
    m_messageLabel->setObjectName(QStringLiteral("m_messageLabel"));
    // Paths come from the document: shown as they are, never as markup.
    m_messageLabel->setTextFormat(Qt::PlainText);
    layout->addWidget(m_messageLabel);
    m_buttonBox = new QDialogButtonBox(Qt::Horizontal, this);
    m_buttonBox->setObjectName(QStringLiteral("m_buttonBox"));
    layout->addWidget(m_buttonBox);

    // One arg() call fills the three places together, so a path that itself contains "%3" is not
    // replaced again. With two lines "a.csv" and "b.csv", %3 becomes those names on separate
    // lines.
    m_messageLabel->setText(tr("%1 items in '%2' write to these file(s):\n\n%3\n\nDo you wish to disable all Output "
                               "items (you can re-enable them at any time)?\n\nYou can disable this check in "
                               "'Preferences'.")
                                .arg(QStringLiteral("Output/Chart"), QDir::toNativeSeparators(documentPath),
                                     fileLines.join(QLatin1Char('\n'))));
    m_buttonBox->addButton(tr("Disable output(s)"), QDialogButtonBox::AcceptRole);
    m_buttonBox->addButton(tr("Write to output(s)"), QDialogButtonBox::RejectRole);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Has to come after the text and buttons are in place, since the size set at the start knows
    // nothing of how many files are listed.
    adjustSize();
}

QString DisableOutputsDlg::messageText() const
{
    return m_messageLabel->text();
}
