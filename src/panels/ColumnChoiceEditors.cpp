/*
 * Lets the user pick a mode for a whole list of columns or an entry for each single column, with
 * combo box indexes as the values going in and out. The mode widget reports a press of its button
 * through manualEditClicked and leaves the reaction to its owner. The dialog fills a table with
 * one combo box per column name, and its Set row copies one index into many rows. The cells hold
 * the current values and values() reads them back, so a caller must fetch the result while the
 * dialog still exists.
 */
#include "panels/ColumnChoiceEditors.h"

#include "widgets/InterfaceHelpers.h"
#include "widgets/UpdateBlocker.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

ColumnChoiceModeWidget::ColumnChoiceModeWidget(QWidget *parent, const QStringList &modeNames, int mode,
                                               int manualMode, const QString &comboToolTip,
                                               const QString &buttonToolTip)
    : QWidget(parent), m_manualMode(manualMode)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The same policy serves the widget and its combo box, so spare width goes to the combo box
    // and the button stays narrow.
    policy.setHorizontalStretch(1);
    setSizePolicy(policy);
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(1);
    layout->setContentsMargins(0, 0, 0, 0);

    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("modeCombo"));
    m_combo->setSizePolicy(policy);
    m_combo->addItems(modeNames);
    // Keeps the width from following the longest mode name, so a long name cannot push the
    // surrounding layout wider.
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    installWheelFilter(m_combo);
    // A mode outside the list is ignored. Adding items to an empty combo box has already selected
    // the first one, so mode 7 with three names ends as mode 0.
    if (mode >= 0 && mode < modeNames.size())
        m_combo->setCurrentIndex(mode);
    m_combo->setToolTip(comboToolTip);
    layout->addWidget(m_combo);

    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("editButton"));
    m_button->setText(QString(QChar(0x2026)));
    m_button->setToolTip(buttonToolTip);
    // Keeps the button from making the row taller than the combo box alone would.
    m_button->setMaximumHeight(m_combo->sizeHint().height());
    layout->addWidget(m_button);
    // Sets the starting state by hand, because the signals are connected after the mode is
    // selected and construction therefore emits no comboChanged.
    updateButton();

    connect(m_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ColumnChoiceModeWidget::onComboChanged);
    connect(m_button, &QToolButton::clicked, this, &ColumnChoiceModeWidget::manualEditClicked);
}

int ColumnChoiceModeWidget::currentMode() const
{
    // Gives -1 when there are no mode names.
    return m_combo->currentIndex();
}

void ColumnChoiceModeWidget::onComboChanged()
{
    // The button is brought up to date before the signal, so receivers see it in its new state.
    updateButton();
    emit comboChanged();
}

void ColumnChoiceModeWidget::updateButton()
{
    // setVisible(true) on a widget whose parent is not shown yet would not stick as "not hidden", so
    // the hidden flag is what is set here.
    m_button->setHidden(currentMode() != m_manualMode);
}

// ---- table

ColumnChoiceTableWidget::ColumnChoiceTableWidget(QWidget *parent, const QString &valueHeader,
                                                 const QStringList &choiceNames)
    : TableWidget(parent, false), m_choiceNames(choiceNames)
{
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    setColumnCount(2);
    setHorizontalHeaderLabels({tr("Column"), valueHeader});
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
}

void ColumnChoiceTableWidget::setColumns(const QStringList &names, const QList<int> &values)
{
    // Silences the table's own signals, such as cellChanged for each new item. The selection model
    // is a separate object and still reports.
    const QSignalBlocker blocker(this);
    // Thousands of cell widgets: one layout pass at the end instead of one per cell.
    UpdateBlocker updates(this);
    // ResizeToContents would measure the column again while cells are being added, so the mode is
    // saved, replaced by Interactive for the fill and put back at the end.
    const QHeaderView::ResizeMode mode = horizontalHeader()->sectionResizeMode(1);
    horizontalHeader()->setSectionResizeMode(1, QHeaderView::Interactive);
    // Going through zero rows drops the old items and cell widgets together, so nothing of the
    // earlier columns is left under the new ones.
    setRowCount(0);
    setRowCount(names.size());
    for (int row = 0; row < names.size(); ++row) {
        auto *item = new QTableWidgetItem(names.at(row));
        // Without the ItemIsEditable flag the column names stay read-only, although the
        // constructor turned on AllEditTriggers.
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        setItem(row, 0, item);
        // With five names and the values 2 and 1, rows 0 and 1 get those and rows 2 to 4 get 0.
        // Values beyond the last name are ignored.
        setComboCell(row, 1, m_choiceNames, row < values.size() ? values.at(row) : 0);
    }
    horizontalHeader()->setSectionResizeMode(1, mode);
}

QList<int> ColumnChoiceTableWidget::values() const
{
    QList<int> result;
    result.reserve(rowCount());
    for (int row = 0; row < rowCount(); ++row) {
        // A row without a combo box is skipped, so a position in the result equals the row number
        // only while each row has one.
        if (auto *combo = qobject_cast<QComboBox *>(cellWidget(row, 1)))
            result.append(combo->currentIndex());
    }
    return result;
}

void ColumnChoiceTableWidget::setRowValue(int row, int index)
{
    // For a row outside the table cellWidget() returns null, and the call does nothing.
    if (auto *combo = qobject_cast<QComboBox *>(cellWidget(row, 1)))
        combo->setCurrentIndex(index);
}

// ---- dialog

ColumnChoiceDialog::ColumnChoiceDialog(QWidget *parent, const Texts &texts, ColumnChoiceTableWidget *table,
                                       const QStringList &names, const QList<int> &values)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint)
    , m_geometryKey(texts.geometryKey)
{
    setWindowTitle(texts.title);
    resize(400, 300);
    auto *layout = new QVBoxLayout(this);

    m_tableWidget = table;
    // The table is now deleted together with the dialog, so the caller must not delete it, and its
    // pointer is good only while the dialog lives.
    m_tableWidget->setParent(this);
    m_tableWidget->setObjectName(QStringLiteral("m_tableWidget"));
    QSizePolicy expanding(QSizePolicy::Expanding, QSizePolicy::Expanding);
    expanding.setHorizontalStretch(1);
    expanding.setVerticalStretch(1);
    m_tableWidget->setSizePolicy(expanding);
    m_tableWidget->setToolTip(texts.tableToolTip);
    layout->addWidget(m_tableWidget);

    auto *setRow = new QHBoxLayout;
    m_setButton = new QPushButton(tr("Set"), this);
    m_setButton->setObjectName(QStringLiteral("m_setButton"));
    m_setButton->setToolTip(texts.setToolTip);
    setRow->addWidget(m_setButton);
    m_setModeCombo = new QComboBox(this);
    m_setModeCombo->setObjectName(QStringLiteral("m_setModeCombo"));
    m_setModeCombo->addItems({tr("All"), tr("Selected")});
    m_setModeCombo->setToolTip(tr("Columns to set."));
    setRow->addWidget(m_setModeCombo);
    m_toLabel = new QLabel(tr("to"), this);
    setRow->addWidget(m_toLabel);
    m_setValueCombo = new QComboBox(this);
    m_setValueCombo->setObjectName(QStringLiteral("m_setValueCombo"));
    m_setValueCombo->setToolTip(texts.valueToolTip);
    setRow->addWidget(m_setValueCombo);
    setRow->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addLayout(setRow);

    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttonBox->setObjectName(QStringLiteral("m_buttonBox"));
    m_buttonBox->button(QDialogButtonBox::Ok)->setToolTip(tr("Accept changes."));
    m_buttonBox->button(QDialogButtonBox::Cancel)->setToolTip(tr("Reject changes."));
    layout->addWidget(m_buttonBox);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    installWheelFilter(m_setModeCombo);
    installWheelFilter(m_setValueCombo);
    m_tableWidget->setColumns(names, values);
    // Taken from the table, so an index in this combo box means the same choice as in the cells;
    // onSetClicked copies it over unchanged.
    m_setValueCombo->addItems(m_tableWidget->choiceNames());
    // Connected after setColumns, so filling the table does not run the slot.
    connect(m_tableWidget->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ColumnChoiceDialog::onSelectionChanged);
    connect(m_setButton, &QPushButton::clicked, this, &ColumnChoiceDialog::onSetClicked);
    connect(m_setModeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ColumnChoiceDialog::onModeComboChanged);
    // Comes after the resize above, so 400 by 300 serves as the default that a saved geometry can
    // replace.
    restoreWidgetGeometry(this, m_geometryKey, true);
}

ColumnChoiceDialog::~ColumnChoiceDialog()
{
    // Saving in the destructor covers OK, Cancel and closing the window alike.
    saveWidgetGeometry(this, m_geometryKey);
}

QList<int> ColumnChoiceDialog::values() const
{
    return m_tableWidget->values();
}

QList<int> ColumnChoiceDialog::rowsToSet() const
{
    // Index 0 is "All" by the order in which the constructor adds the entries; a new entry in
    // front would change the meaning of this test.
    if (m_setModeCombo->currentIndex() == 0)
        return m_tableWidget->allRowNumbers();
    return m_tableWidget->selectedRows();
}

void ColumnChoiceDialog::onSetClicked()
{
    {
        // The inner block ends the blocker before updateSetButton runs. It silences the table,
        // while the combo boxes in the cells still emit their own signals.
        const QSignalBlocker blocker(m_tableWidget);
        const int value = m_setValueCombo->currentIndex();
        const QList<int> rows = rowsToSet();
        for (int row : rows)
            m_tableWidget->setRowValue(row, value);
    }
    updateSetButton();
}

void ColumnChoiceDialog::onModeComboChanged()
{
    updateSetButton();
}

void ColumnChoiceDialog::onSelectionChanged()
{
    updateSetButton();
}

void ColumnChoiceDialog::updateSetButton()
{
    // "Selected" without a selection gives an empty list and disables the button, and so does
    // "All" on a table without rows.
    m_setButton->setEnabled(!rowsToSet().isEmpty());
}
