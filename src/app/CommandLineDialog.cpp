/*
 * Builds a dialog that shows a ready command line in a read-only editor, with a second editor for
 * its warnings. The constructor does nearly all the work: it creates the widgets, fills in the two
 * texts, wires the buttons and restores the stored geometry, which the destructor saves again.
 * After that the Copy and Help buttons lead back into the class through onCopy and
 * onHelpRequested.
 */
#include "app/CommandLineDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/SystemInfo.h"
#include "widgets/HelpRequest.h"
#include "widgets/InterfaceHelpers.h"

namespace {

// The constructor restores the geometry under this key and the destructor saves it under the same
// one; if the two differed, a saved geometry would not be found again.
const char *const geometryKey = "command_line_window_geometry";

} // namespace

CommandLineDialog::CommandLineDialog(QWidget *parent, const QString &command, const QString &warnings)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("CommandLineDialog"));
    setWindowTitle(tr("Command Line"));
    resize(680, 395);

    m_label = new QLabel(QStringLiteral("<text>"), this);
    m_label->setTextFormat(Qt::PlainText);
    m_plainTextEdit = new QPlainTextEdit(this);
    m_plainTextEdit->setReadOnly(true);
    // Tab moves on to the next widget instead of being typed into the editor, which keeps the
    // buttons reachable from the keyboard.
    m_plainTextEdit->setTabChangesFocus(true);
    m_warningsLabel = new QLabel(tr("Warnings:"), this);
    m_warningsPlainTextEdit = new QPlainTextEdit(this);
    m_warningsPlainTextEdit->setReadOnly(true);
    m_warningsPlainTextEdit->setTabChangesFocus(true);
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Close | QDialogButtonBox::Help, Qt::Horizontal, this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_plainTextEdit);
    layout->addWidget(m_warningsLabel);
    layout->addWidget(m_warningsPlainTextEdit);
    layout->addWidget(m_buttonBox);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // A button with the action role triggers neither accepted nor rejected, so the dialog stays
    // open after a copy.
    m_copyButton = m_buttonBox->addButton(tr("Copy"), QDialogButtonBox::ActionRole);
    m_copyButton->setToolTip(tr("Copy example text to the clipboard"));
    connect(m_copyButton, &QPushButton::clicked, this, &CommandLineDialog::onCopy);

    // The inner arg puts in the platform name first; the finished phrase then replaces the outer
    // %1.
    m_label->setText(tr("Copy the following text and paste it into a %1.\n"
                        "Change the location of input and output files, as required.")
                         .arg(tr("%1 Command prompt or batch file").arg(platformName())));
    m_plainTextEdit->setPlainText(command);
    m_plainTextEdit->setToolTip(tr("Example command line text. Modify the input and output file locations as needed."));
    if (!warnings.isEmpty()) {
        QPalette palette = m_warningsPlainTextEdit->palette();
        palette.setColor(QPalette::Active, QPalette::Text, QColor(0xAA, 0x00, 0x00));
        m_warningsPlainTextEdit->setPalette(palette);
        m_warningsPlainTextEdit->setPlainText(warnings);
        m_warningsPlainTextEdit->setToolTip(tr("Warnings."));
    } else {
        m_warningsLabel->hide();
        m_warningsPlainTextEdit->hide();
    }
    connect(m_buttonBox, &QDialogButtonBox::helpRequested, this, &CommandLineDialog::onHelpRequested);
    restoreWidgetGeometry(this, QLatin1String(geometryKey));
}

CommandLineDialog::~CommandLineDialog()
{
    saveWidgetGeometry(this, QLatin1String(geometryKey));
}

void CommandLineDialog::onCopy()
{
    QApplication::clipboard()->setText(m_plainTextEdit->toPlainText());
}

void CommandLineDialog::onHelpRequested()
{
    requestHelpTopic(this, QStringLiteral("Command_line_arguments"));
}
