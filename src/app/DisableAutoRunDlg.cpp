/*
 * Asks a two-way question about auto run, listing the files that a document's outputs write. The
 * constructor builds the whole text, and the answer comes back as the dialog result, accepted or
 * rejected. Nothing is switched off here: acting on the answer is left to the caller.
 */
#include "app/DisableAutoRunDlg.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DisableAutoRunDlg::DisableAutoRunDlg(QWidget *parent, const QString &documentPath, const QStringList &lines)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_messageLabel(new QLabel(this))
    , m_buttonBox(new QDialogButtonBox(Qt::Horizontal, this))
{
    setWindowTitle(QStringLiteral("Disable Auto Run"));
    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->addWidget(m_messageLabel);
    verticalLayout->addWidget(m_buttonBox);
    // Both values go in with one arg call, so a % sequence in the document path is not taken for a
    // placeholder.
    m_messageLabel->setText(
        QStringLiteral("Output items in '%1' write to these file(s):\n\n%2\n\nDo you wish to disable auto run (you can "
                       "re-enable it any time)?\n\nYou can disable this check in 'Preferences'.")
            .arg(QDir::toNativeSeparators(documentPath), lines.join(QLatin1Char('\n'))));
    m_buttonBox->addButton(QStringLiteral("Disable auto run"), QDialogButtonBox::AcceptRole);
    m_buttonBox->addButton(QStringLiteral("Keep auto run enabled"), QDialogButtonBox::RejectRole);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    resize(400, 46);
    adjustSize();
}

QString DisableAutoRunDlg::messageText() const
{
    return m_messageLabel->text();
}
