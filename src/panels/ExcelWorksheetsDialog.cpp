/*
 * Shows the entries as a list of check boxes and keeps the buttons in step with the ticks. A tick
 * changed by the user arrives at onChanged() through the list's itemChanged signal, while the two
 * bulk buttons go through setAllChecked(), which changes the rows quietly and then calls
 * onChanged() once. The list items hold all the state; checkedSheets() reads it from them on
 * demand.
 */
#include "panels/ExcelWorksheetsDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "data/SignalsBlocker.h"
#include "widgets/InterfaceHelpers.h"
#include "widgets/ThemedIcons.h"

ExcelWorksheetsDialog::ExcelWorksheetsDialog(QWidget *parent, const QStringList &entries, const QString &labelSuffix)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("ExcelWorksheetsDialog"));
    setWindowTitle(tr("Choose Excel sheets"));
    resize(248, 204);
    m_verticalLayout = new QVBoxLayout(this);
    m_label = new QLabel(tr("Check Excel sheets to input"), this);
    m_label->setObjectName(QStringLiteral("m_label"));
    // The suffix may name a sheet of the workbook: shown as it is, never as markup.
    m_label->setTextFormat(Qt::PlainText);
    m_verticalLayout->addWidget(m_label);

    auto *buttons = new QHBoxLayout;
    m_selectAllButton = new QToolButton(this);
    m_selectAllButton->setObjectName(QStringLiteral("m_selectAllButton"));
    m_selectAllButton->setText(QStringLiteral("..."));
    m_selectAllButton->setToolTip(tr("Select all."));
    m_unselectAllButton = new QToolButton(this);
    m_unselectAllButton->setObjectName(QStringLiteral("m_unselectAllButton"));
    m_unselectAllButton->setText(QStringLiteral("..."));
    m_unselectAllButton->setToolTip(tr("Unselect all."));
    buttons->addWidget(m_selectAllButton);
    buttons->addWidget(m_unselectAllButton);
    buttons->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_verticalLayout->addLayout(buttons);

    m_listWidget = new QListWidget(this);
    m_listWidget->setObjectName(QStringLiteral("m_listWidget"));
    m_listWidget->setToolTip(tr("Check Excel sheets you want to input."));
    m_verticalLayout->addWidget(m_listWidget);
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttonBox->setObjectName(QStringLiteral("m_buttonBox"));
    m_verticalLayout->addWidget(m_buttonBox);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setTabOrder(m_selectAllButton, m_unselectAllButton);
    setTabOrder(m_unselectAllButton, m_listWidget);

    if (!labelSuffix.isEmpty())
        m_label->setText(m_label->text() + labelSuffix);
    setThemedIcon(m_selectAllButton, QStringLiteral("select-all@1x.png"));
    setThemedIcon(m_unselectAllButton, QStringLiteral("unselect-all@1x.png"));
    // Giving the list as parent both appends the item and hands it over to the list, which deletes
    // it. The entry is also kept under UserRole, which is what checkedSheets() returns.
    for (const QString &entry : entries) {
        auto *item = new QListWidgetItem(entry, m_listWidget);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setData(Qt::UserRole, entry);
        item->setCheckState(Qt::Checked);
    }
    // Overrides the smaller size set at the top: the window grows to at least 400 by 400.
    setMinimumSize(400, 400);
    // The signal is connected only after the list is filled, so that the rows do not each trigger
    // a recount. The first button states therefore have to be set by hand here.
    onChanged();
    connect(m_listWidget, &QListWidget::itemChanged, this, &ExcelWorksheetsDialog::onChanged);
    connect(m_selectAllButton, &QToolButton::clicked, this, &ExcelWorksheetsDialog::onSelectAll);
    connect(m_unselectAllButton, &QToolButton::clicked, this, &ExcelWorksheetsDialog::onUnselectAll);
}

QStringList ExcelWorksheetsDialog::checkedSheets() const
{
    QStringList sheets;
    for (int i = 0; i < m_listWidget->count(); ++i) {
        const QListWidgetItem *item = m_listWidget->item(i);
        if (item->checkState() == Qt::Checked)
            sheets.append(item->data(Qt::UserRole).toString());
    }
    return sheets;
}

// Recounts all rows, hidden ones included, and derives the three button states. With 5 rows, 2
// ticked enables everything; 5 ticked disables "Select all"; 0 ticked disables "Unselect all" and
// OK. An empty list disables all three.
void ExcelWorksheetsDialog::onChanged()
{
    const int rows = m_listWidget->count();
    int checked = 0;
    for (int i = 0; i < rows; ++i) {
        if (m_listWidget->item(i)->checkState() == Qt::Checked)
            ++checked;
    }
    m_selectAllButton->setEnabled(checked < rows);
    m_unselectAllButton->setEnabled(checked > 0);
    m_buttonBox->button(QDialogButtonBox::Ok)->setEnabled(checked > 0);
}

void ExcelWorksheetsDialog::setAllChecked(bool checked)
{
    const Qt::CheckState wanted = checked ? Qt::Checked : Qt::Unchecked;
    {
        // The inner block ends the blocker's life before onChanged() is called below. Without
        // blocking, each changed row would emit itemChanged and recount the whole list.
        SignalsBlocker blocker;
        blocker.add(m_listWidget);
        for (int i = 0; i < m_listWidget->count(); ++i) {
            QListWidgetItem *item = m_listWidget->item(i);
            // Hidden rows keep their tick, and rows already in the wanted state are left alone.
            if (!item->isHidden() && item->checkState() != wanted)
                item->setCheckState(wanted);
        }
    }
    onChanged();
}

void ExcelWorksheetsDialog::onSelectAll()
{
    setAllChecked(true);
}

void ExcelWorksheetsDialog::onUnselectAll()
{
    setAllChecked(false);
}
