/*
 * Shows one row per source column with a combo for its option, and stores the choices by column
 * id. updateFromParameter() fills the table in dataset order and value() relies on that order,
 * taking row r as column r + 1. A change in a row's combo arrives through contentChanged at
 * onChanged(), while the Set controls change several combos silently and then commit once. The
 * filter only hides and unselects rows, so hidden columns keep their options and stay in the
 * value.
 */
#include "panels/editors/UniqueParameterWidget.h"

#include "data/Dataset.h"
#include "data/SignalsBlocker.h"
#include "settings/Options.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "transform/UniqueColumnOption.h"
#include "widgets/DelayedFilterEdit.h"
#include "widgets/InterfaceHelpers.h"
#include "widgets/UpdateBlocker.h"
#include "widgets/WaitCursor.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The label of function 0. The summary shows it beside a count of KeepUnique, so both have to
// stand for the same function.
QString keepUniqueName()
{
    return aggregateFunctionName(AggregateFunction(0));
}

QStringList functionNames()
{
    QStringList names;
    for (AggregateFunction function : aggregateFunctions())
        names.append(aggregateFunctionName(function));
    return names;
}

} // namespace

UniqueTableWidget::UniqueTableWidget(QWidget *parent) : ColumnsTableWidget(parent)
{
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    verticalHeader()->hide();
    setColumnCount(2);
    setHorizontalHeaderLabels({tr("Column"), tr("Option")});
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
}

// Builds rows up to the shorter of the two lists, so 5 names with 3 options give 3 rows.
void UniqueTableWidget::setRows(const QStringList &names, const QList<int> &options)
{
    {
        SignalsBlocker blocker;
        blocker.add(this);
        UpdateBlocker updates(this);
        const QStringList functions = functionNames();
        const int rows = std::min(names.size(), options.size());
        setRowCount(rows);
        for (int row = 0; row < rows; ++row) {
            auto *item = new QTableWidgetItem(names.at(row));
            // The flags leave out ItemIsEditable; with AllEditTriggers set, the column names could
            // otherwise be edited in place.
            item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            setItem(row, 0, item);
            // The combo holds a position in aggregateFunctions(), not the function's code, so
            // codes are translated on the way in here and on the way out in options().
            setComboCell(row, 1, functions, aggregateFunctionIndex(AggregateFunction(options.at(row))));
        }
    }
    // The filter text outlives the rows, so it is applied to the new ones.
    applyFilter();
}

// Gives exactly one entry per row, hidden rows included, because value() pairs entries with
// columns by position. A row without a combo counts as KeepFirst; skipping it would shift the
// entries after it to the wrong columns.
QList<int> UniqueTableWidget::options() const
{
    QList<int> list;
    list.reserve(rowCount());
    for (int row = 0; row < rowCount(); ++row) {
        auto *combo = qobject_cast<QComboBox *>(cellWidget(row, 1));
        list.append(combo ? int(aggregateFunctionAt(combo->currentIndex())) : int(UniqueColumnOption::KeepFirst));
    }
    return list;
}

void UniqueTableWidget::setRowOption(int row, int function)
{
    if (auto *combo = qobject_cast<QComboBox *>(cellWidget(row, 1)))
        combo->setCurrentIndex(aggregateFunctionIndex(AggregateFunction(function)));
}

int UniqueTableWidget::keepUniqueCount() const
{
    int count = 0;
    for (int option : options()) {
        if (option == UniqueColumnOption::KeepUnique)
            ++count;
    }
    return count;
}

// Both sides are lower-cased, so ID finds Customer id; spaces in the text count.
void UniqueTableWidget::setFilter(const QString &text)
{
    m_filter = text.toLower();
    applyFilter();
}

void UniqueTableWidget::applyFilter()
{
    WaitCursor wait;
    UpdateBlocker updates(this);
    SignalsBlocker blocker;
    blocker.add(this);
    for (int row = 0; row < rowCount(); ++row) {
        QTableWidgetItem *name = item(row, 0);
        const bool show = m_filter.isEmpty() || (name && name->text().toLower().contains(m_filter));
        setRowHidden(row, !show);
        // A hidden row is unselected so that Apply on the selected columns does not reach a row
        // out of sight. The table's signals are blocked here, so onFilterChanged() refreshes the
        // Apply button itself.
        if (!show && name)
            name->setSelected(false);
    }
}

UniqueParameterWidget::UniqueParameterWidget(QWidget *parent, Parameter *parameter)
    : QWidget(parent), ParameterWidget(parameter)
{
    auto *layout = editorColumnLayout(this);
    m_filter = new DelayedFilterEdit(this, tr("Filter columns"), false);
    QSizePolicy filterPolicy = m_filter->sizePolicy();
    filterPolicy.setHorizontalStretch(1);
    m_filter->setSizePolicy(filterPolicy);
    m_filter->setMaximumWidth(300);
    m_filter->setMinimumHeight(30);
    m_filter->setToolTip(tr("Temporarily hide columns whose name do not contains this text.\nHidden columns are "
                            "unselected.\nSensitive to whitespace, but not case. Does *not* change the dataset."));
    layout->addWidget(m_filter);
    m_table = new UniqueTableWidget(this);
    m_table->setToolTip(tr("Only 1 row is kept from those where *all* the values in '%1' columns match.\nAt least one "
                           "column must be set to '%1' for the transform to do anything.\nClick the ? button for "
                           "more details.")
                            .arg(keepUniqueName()));
    layout->addWidget(m_table);
    auto *row = new QHBoxLayout;
    row->setSpacing(2);
    row->setContentsMargins(0, 0, 0, 0);
    auto *setLabel = new QLabel(tr("Set:"), this);
    setLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_modeCombo = new QComboBox(this);
    m_modeCombo->addItems({tr("All"), tr("Selected")});
    m_modeCombo->setToolTip(tr("Columns to set."));
    auto *toLabel = new QLabel(tr(" to "), this);
    toLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_optionCombo = new QComboBox(this);
    // The function code is kept as item data, so onSetClicked() can read it without translating a
    // position.
    for (AggregateFunction function : aggregateFunctions())
        m_optionCombo->addItem(aggregateFunctionName(function), int(function));
    m_optionCombo->setToolTip(tr("Option to set."));
    m_applyButton = new QPushButton(tr("Apply"), this);
    m_applyButton->setToolTip(tr("Quickly set multiple column options."));
    for (QComboBox *combo : {m_modeCombo, m_optionCombo}) {
        QSizePolicy policy = combo->sizePolicy();
        policy.setHorizontalStretch(1);
        combo->setSizePolicy(policy);
        combo->setMaximumHeight(30);
        installWheelFilter(combo);
    }
    m_applyButton->setMaximumHeight(30);
    row->addWidget(setLabel);
    row->addWidget(m_modeCombo);
    row->addWidget(toLabel);
    row->addWidget(m_optionCombo);
    row->addWidget(m_applyButton);
    layout->addLayout(row);
    m_summary = new QLabel(this);
    QFont italic = m_summary->font();
    italic.setItalic(true);
    m_summary->setFont(italic);
    m_summary->setAlignment(Qt::AlignHCenter);
    m_summary->setToolTip(tr("Summary of '%1' options.").arg(keepUniqueName()));
    layout->addWidget(m_summary);

    // Filled before the connections exist, so the first load is not committed as an edit.
    updateFromParameter();
    styleSearchLineEdit(m_filter);

    connect(m_filter, &DelayedFilterEdit::delayedEditTextChanged, this, &UniqueParameterWidget::onFilterChanged);
    connect(m_table, &TableWidget::contentChanged, this, &UniqueParameterWidget::onChanged);
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &UniqueParameterWidget::onSelectionChanged);
    connect(m_applyButton, &QPushButton::clicked, this, &UniqueParameterWidget::onSetClicked);
    connect(m_modeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &UniqueParameterWidget::onModeComboChanged);
}

void UniqueParameterWidget::updateFromParameter()
{
    Parameter *p = parameter();
    if (!p)
        return;
    const bool pending = applyPendingValue();
    {
        SignalsBlocker blocker;
        blocker.add(this);
        blocker.add(m_table);
        // The table is emptied first, so it has no rows if the value is pending or the source is
        // not processed; the summary is then hidden.
        m_table->setRowCount(0);
        if (!pending && isColumnSourceProcessed()) {
            const Dataset &data = columnSource()->dataset();
            const QHash<ColumnId, int> byColumn = UniqueColumnOptions::optionByColumn(p->uniqueOptionsValue());
            QList<int> functions;
            functions.reserve(data.columnCount());
            // A column without a stored option, such as one that is new in the source, is shown as
            // KeepFirst.
            for (int c = 0; c < data.columnCount(); ++c)
                functions.append(byColumn.value(data.columnId(ColumnIndex(c)), UniqueColumnOption::KeepFirst));
            m_table->setRows(data.columnNames(), functions);
        }
    }
    updateApplyButton();
    updateSummary();
}

bool UniqueParameterWidget::isPopupOpen() const
{
    return (m_modeCombo->view() && m_modeCombo->view()->isVisible())
           || (m_optionCombo->view() && m_optionCombo->view()->isVisible()) || m_table->isComboPopupOpen(1);
}

// Writes an entry for each row, KeepFirst included. Row 0 is column 1, so the rows must stay in
// dataset order. Without a parameter the list is empty.
QVariant UniqueParameterWidget::value() const
{
    UniqueColumnOptions options;
    Parameter *p = parameter();
    if (p) {
        const QList<int> functions = m_table->options();
        options.reserve(functions.size());
        for (int row = 0; row < functions.size(); ++row)
            options.append(UniqueColumnOption(p->columnIdForNumber(row + 1), functions.at(row)));
    }
    return uniqueOptionsToVariant(options);
}

QList<int> UniqueParameterWidget::rowsToSet() const
{
    return m_modeCombo->currentIndex() == 0 ? m_table->allRowNumbers() : m_table->selectedRows();
}

// The result depends on the mode, the selection and the rows, so whatever changes one of these has
// to call this.
void UniqueParameterWidget::updateApplyButton()
{
    m_applyButton->setEnabled(!rowsToSet().isEmpty());
}

void UniqueParameterWidget::updateSummary()
{
    m_summary->setText(tr("'%1' for %2 of %3 columns").arg(keepUniqueName()).arg(m_table->keepUniqueCount())
                           .arg(m_table->rowCount()));
    m_summary->setVisible(m_table->rowCount() > 0);
}

void UniqueParameterWidget::onChanged()
{
    commitValue();
    updateSummary();
    updateApplyButton();
}

// Table and combos are blocked so that setting 50 columns leads to one commit instead of one per
// changed combo. The steps of onChanged() are then done here directly.
void UniqueParameterWidget::onSetClicked()
{
    {
        SignalsBlocker blocker;
        blocker.add(m_table);
        const int function = m_optionCombo->currentData().toInt();
        for (int row : rowsToSet()) {
            if (auto *combo = qobject_cast<QComboBox *>(m_table->cellWidget(row, 1))) {
                SignalsBlocker comboBlocker;
                comboBlocker.add(combo);
                m_table->setRowOption(row, function);
            }
        }
    }
    commitValue();
    updateSummary();
    updateApplyButton();
}

void UniqueParameterWidget::onModeComboChanged()
{
    updateApplyButton();
}

void UniqueParameterWidget::onSelectionChanged()
{
    updateApplyButton();
}

void UniqueParameterWidget::onFilterChanged()
{
    m_table->setFilter(m_filter->text());
    updateApplyButton();
}

// Colouring at paint time follows the options and the enabled state without a hook in the places
// that change them. The warning shows while the editor is enabled and no column is set to
// KeepUnique. The count walks through the table's rows on each paint, so it should stay cheap.
void UniqueParameterWidget::paintEvent(QPaintEvent *event)
{
    setWarningTextColor(m_summary, QStringLiteral("QLabel"), isEnabled() && m_table->keepUniqueCount() == 0);
    QWidget::paintEvent(event);
}
