/*
 * Edits sort levels or pivot columns as table rows and converts between those rows and the column
 * ids that the parameter stores. Loading turns stored ids into 1-based column numbers, signed for
 * the order, from which setSortKeys() builds the rows; reading goes back through sortKeys() and
 * value(). The table's contentChanged leads to onChanged(), which commits the value and refreshes
 * the buttons. Signals are blocked while rows are loaded so that loading is not taken for an edit,
 * and the buttons are therefore refreshed by a direct call afterwards.
 */
#include "panels/editors/SortColumnsParameterWidget.h"

#include "data/SignalsBlocker.h"
#include "transform/Parameter.h"
#include "transform/SortColumn.h"
#include "widgets/InterfaceHelpers.h"
#include "widgets/SingleColumnFilteredWidget.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

bool isPivot(ParameterKind kind)
{
    return kind == ParameterKind::PivotColumns;
}

QString nativeKeyName(int key)
{
    return QKeySequence(key).toString(QKeySequence::NativeText);
}

} // namespace

SortColumnsTableWidget::SortColumnsTableWidget(QWidget *parent, ParameterKind kind)
    : WarningFramed(parent, true), m_kind(kind)
{
    m_orderTexts = QStringList{tr("Ascending"), tr("Descending")};
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    setColumnCount(2);
    setHorizontalHeaderLabels({tr("Column"), tr("Order")});
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    // A pivot has no order to choose, so its order column is hidden along with the header. The
    // cells in it are still filled, because sortKeys() skips a row that has no order combo.
    if (isPivot(kind)) {
        horizontalHeader()->hide();
        setColumnHidden(1, true);
    }
}

void SortColumnsTableWidget::setSortKeys(ParameterKind kind, const QStringList &names, const QStringList &toolTips,
                                         const QList<int> &keys)
{
    m_kind = kind;
    if (names.isEmpty())
        return;
    m_names = names;
    m_toolTips = toolTips;
    // The row count comes first because setRow() ignores a row outside it.
    setRowCount(keys.size());
    for (int i = 0; i < keys.size(); ++i)
        setRow(i, keys.at(i));
}

// Shows one signed key in a row. Key -3 gives index 2, the third name, and order entry 1,
// Descending; key 2 gives index 1 and order entry 0, Ascending. A key whose number is 0 or beyond
// the names sets only the order and leaves the column cell as it was.
void SortColumnsTableWidget::setRow(int row, int key)
{
    if (row < 0 || row >= rowCount())
        return;
    SignalsBlocker blocker;
    blocker.add(this);
    const int index = std::abs(key) - 1;
    if (index >= 0 && index < m_names.size()) {
        setColumnCell(row, 0, m_names, m_toolTips, index,
                      isPivot(m_kind) ? tr("The column to pivot by.") : tr("The column to sort by."), false);
    }
    setComboCell(row, 1, m_orderTexts, key < 1 ? 1 : 0);
}

// Reads the rows from top to bottom, so the row order is the level order. The third column with
// Descending chosen gives chooser index 2, number 3 and key -3. A row without a column chooser or
// an order combo is left out, so the list can be shorter than the table.
QList<int> SortColumnsTableWidget::sortKeys() const
{
    QList<int> keys;
    for (int row = 0; row < rowCount(); ++row) {
        SingleColumnFilteredWidget *chooser = columnCell(row, 0);
        auto *combo = qobject_cast<QComboBox *>(cellWidget(row, 1));
        if (!chooser || !combo)
            continue;
        const int number = chooser->currentIndex() + 1;
        keys.append(combo->currentIndex() == 1 ? -number : number);
    }
    return keys;
}

// A new level starts as key 1: the first column, ascending.
void SortColumnsTableWidget::onAdd()
{
    appendRow([this](int row) { setRow(row, 1); });
}

void SortColumnsTableWidget::keyPressEvent(QKeyEvent *event)
{
    if (handleRowKeys(event, [this] { onAdd(); }))
        return;
    QTableWidget::keyPressEvent(event);
}

QString SortColumnsTableWidget::emptyHint() const
{
    if (rowCount() > 0)
        return QString();
    return isPivot(m_kind) ? tr("Add pivot columns") : tr("Add sort columns");
}

SortColumnsParameterWidget::SortColumnsParameterWidget(QWidget *parent, Parameter *parameter)
    : QWidget(parent), ParameterWidget(parameter)
{
    const ParameterKind kind = parameter ? parameter->kind() : ParameterKind::SortColumns;
    const QString level = isPivot(kind) ? tr("pivot") : tr("sort");
    QString upperLevel = level;
    upperLevel[0] = upperLevel.at(0).toUpper();
    auto *layout = editorColumnLayout(this);
    auto *row = new QHBoxLayout;
    auto makeButton = [this, row](const char *icon, const QString &toolTip) {
        return addRowButton(this, row, QLatin1String(icon), toolTip);
    };
    m_add =
        makeButton("add-button@2x.png", tr("Add a %1 level. (%2)").arg(level, nativeKeyName(Qt::Key_Insert)));
    m_up = makeButton("arrow-up@2x.png", tr("Move selected %1 levels up.").arg(level));
    m_down = makeButton("arrow-down@2x.png", tr("Move selected %1 levels down.").arg(level));
    m_remove = makeButton("remove-button@2x.png",
                          tr("Remove selected %1 levels. (%2)").arg(level, nativeKeyName(Qt::Key_Delete)));
    m_removeAll = makeButton("cancel@2x.png", tr("Remove all %1 levels.").arg(level));
    row->addStretch();
    layout->addLayout(row);
    m_table = new SortColumnsTableWidget(this, kind);
    m_table->setToolTip(tr("Click the '+' to add a %1 level.\n%2s by column in level l, then column in level 2 etc.")
                            .arg(level, upperLevel));
    layout->addWidget(m_table);
    if (isPivot(kind))
        m_table->setMaximumHeight(m_table->preferredHeight());
    // The first fill happens before the connections below, so building the editor cannot reach
    // onChanged() and commit a value.
    updateFromParameter();
    connect(m_add, &QToolButton::clicked, m_table, &SortColumnsTableWidget::onAdd);
    connect(m_up, &QToolButton::clicked, m_table, &TableWidget::onUp);
    connect(m_down, &QToolButton::clicked, m_table, &TableWidget::onDown);
    connect(m_remove, &QToolButton::clicked, m_table, &TableWidget::onDel);
    connect(m_removeAll, &QToolButton::clicked, m_table, &TableWidget::onClear);
    connect(m_table, &TableWidget::contentChanged, this, &SortColumnsParameterWidget::onChanged);
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &SortColumnsParameterWidget::onSelectionChanged);
}

void SortColumnsParameterWidget::updateFromParameter()
{
    Parameter *p = parameter();
    if (!p)
        return;
    const bool pending = applyPendingValue();
    m_table->setEntriesRequired(p->entriesRequired());
    QStringList names;
    QStringList samples;
    {
        SignalsBlocker blocker;
        blocker.add(this);
        blocker.add(m_table);
        // With a pending value the columns are not asked for and the present rows stay, since
        // setSortKeys() is not called.
        if (!pending && sourceColumns(&names, &samples)) {
            QList<int> keys;
            for (const SortColumn &sort : p->sortColumnsValue()) {
                // A stored column without a positive number gets no row, and value(), which is
                // built from the rows alone, then leaves it out as well.
                const int number = p->columnNumberOf(sort.column);
                if (number > 0)
                    keys.append(sort.ascending ? number : -number);
            }
            m_table->setSortKeys(p->kind(), names, samples, keys);
        }
    }
    m_add->setEnabled(!names.isEmpty());
    // Without the source's columns the rows cannot be read back: any edit would drop the stored
    // levels.
    m_table->setEnabled(canEditColumns());
    onSelectionChanged();
}

bool SortColumnsParameterWidget::isPopupOpen() const
{
    return m_table->isColumnPopupOpen(0) || m_table->isComboPopupOpen(1);
}

// Turns the signed keys back into ids: key -3 becomes the id of column 3 with ascending false.
// Without a parameter or a column source the numbers cannot be resolved, and the result is an
// empty list.
QVariant SortColumnsParameterWidget::value() const
{
    Parameter *p = parameter();
    QList<SortColumn> sorts;
    if (!p || !p->columnSource())
        return sortColumnsToVariant(sorts);
    for (int key : m_table->sortKeys()) {
        const ColumnId id = p->columnIdForNumber(std::abs(key));
        if (!id.isNull())
            sorts.append(SortColumn(id, key >= 0));
    }
    return sortColumnsToVariant(sorts);
}

void SortColumnsParameterWidget::onChanged()
{
    commitValue();
    onSelectionChanged();
    if (parameter() && isPivot(parameter()->kind()))
        m_table->setMaximumHeight(m_table->preferredHeight());
}

// Remove All needs rows but no selection. These four buttons also need canEditColumns(), so they
// cannot change levels while the columns are unavailable.
void SortColumnsParameterWidget::onSelectionChanged()
{
    const bool editable = canEditColumns();
    m_remove->setEnabled(editable && m_table->selectedRowCount() > 0);
    m_removeAll->setEnabled(editable && m_table->rowCount() > 0);
    m_up->setEnabled(editable && m_table->canMoveUp());
    m_down->setEnabled(editable && m_table->canMoveDown());
}
