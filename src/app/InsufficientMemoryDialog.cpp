/*
 * Lays out a message, two radio buttons, a spin box and an OK button, then fills them from the
 * usage and limit passed in. The constructor first creates the widgets with fixed texts and ranges
 * and puts in the actual numbers only at its end. After the dialog has been shown, shouldStop
 * tells which radio button is chosen, and newLimit matters only when that returns false.
 */
#include "app/InsufficientMemoryDialog.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "widgets/InterfaceHelpers.h"

InsufficientMemoryDialog::InsufficientMemoryDialog(QWidget *parent, double usageGiB, double limitGiB,
                                                   bool documentModified)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("InsufficientMemoryDialog"));
    setWindowTitle(tr("Insufficient Memory"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/MRV_128.png")));
    resize(281, 143);

    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("m_label"));
    m_increaseMemoryRadioButton = new QRadioButton(tr("Increase maximum memory usage to:"), this);
    m_increaseMemoryRadioButton->setObjectName(QStringLiteral("m_increaseMemoryRadioButton"));
    m_increaseMemoryRadioButton->setToolTip(
        tr("Increase the maximum memory to this amount in 'Preferences' and try to continue."));
    // The two radio buttons share a parent, so Qt makes them exclusive; pressing OK without
    // touching anything means raising the limit.
    m_increaseMemoryRadioButton->setChecked(true);
    m_gbMemorySpinBox = new QDoubleSpinBox(this);
    m_gbMemorySpinBox->setObjectName(QStringLiteral("m_gbMemorySpinBox"));
    m_gbMemorySpinBox->setDecimals(1);
    m_gbMemorySpinBox->setMinimum(0.5);
    m_gbMemorySpinBox->setMaximum(1000);
    m_gbMemorySpinBox->setSingleStep(0.5);
    m_gbMemorySpinBox->setSuffix(tr(" GB"));
    m_exitNowRadioButton = new QRadioButton(tr("Exit now"), this);
    m_exitNowRadioButton->setObjectName(QStringLiteral("m_exitNowRadioButton"));
    m_exitNowRadioButton->setToolTip(tr("Exit Mirovane immediately. Any unsaved changes will be lost."));
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok, Qt::Horizontal, this);
    m_buttonBox->setObjectName(QStringLiteral("m_buttonBox"));
    m_buttonBox->setFocusPolicy(Qt::TabFocus);

    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->addWidget(m_increaseMemoryRadioButton);
    row->addWidget(m_gbMemorySpinBox);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->addWidget(m_label);
    layout->addLayout(row);
    layout->addWidget(m_exitNowRadioButton);
    layout->addWidget(m_buttonBox);
    setTabOrder(m_increaseMemoryRadioButton, m_gbMemorySpinBox);
    setTabOrder(m_gbMemorySpinBox, m_exitNowRadioButton);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    m_label->setText(tr("You have exceed the maximum process memory set in 'Preferences'.\n\n"
                        "Maximum memory usage=%1 GB. Current memory usage=%2 GB.\n\n"
                        "Would you like to?:")
                         .arg(limitGiB, 0, 'f', 1)
                         .arg(usageGiB, 0, 'f', 1));
    // Adds the state of the document to the button's own text, giving for example "Exit now
    // (changes not saved)".
    m_exitNowRadioButton->setText(QStringLiteral("%1 (%2)").arg(
        m_exitNowRadioButton->text(), documentModified ? tr("changes not saved") : tr("no changes to save")));
    // A limit of 4.0 gives a start value and a minimum of 4.5, so the limit already exceeded
    // cannot be chosen again. For a limit of 1000, Qt lifts the maximum to 1000.5 along with the
    // minimum.
    m_gbMemorySpinBox->setValue(limitGiB + 0.5);
    m_gbMemorySpinBox->setMinimum(limitGiB + 0.5);
    // The label was still empty at the first resize, so the window is fitted again to the full
    // text.
    adjustSize();
}

bool InsufficientMemoryDialog::shouldStop() const
{
    // Looks at the radio button and not at how the dialog was closed: Escape with the first choice
    // still set gives false.
    return !m_increaseMemoryRadioButton->isChecked();
}

double InsufficientMemoryDialog::newLimit() const
{
    return m_gbMemorySpinBox->value();
}
