#include "widgets/TextEditDlg.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TextEditDlg::TextEditDlg(QWidget *parent, const QString &title, const QString &text, bool useTitleAsToolTip)
    : QDialog(parent)
{
    setWindowTitle(title);
    setModal(true);
    m_edit = new QPlainTextEdit(this);
    m_edit->setPlainText(text);
    m_edit->setReadOnly(useTitleAsToolTip);
    m_edit->setToolTip(useTitleAsToolTip ? title : tr("Edit the %1.").arg(title.toLower()));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_edit);
    layout->addWidget(buttons);
    resize(600, 400);
}

QString TextEditDlg::text() const
{
    return m_edit->toPlainText();
}
