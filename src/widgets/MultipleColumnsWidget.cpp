/*
 * Ticks live in the list items alone, and the filter merely hides rows, so hidden columns keep
 * their ticks. A click, a bulk button or setCheckedColumns ends in onChanged, which refreshes the
 * label and buttons before emitting checkedChanged(); setColumns refreshes them without emitting.
 * Bulk changes block the list's signals, so that a change of many rows is announced once. Callers
 * use 0-based indexes while the list takes and returns 1-based numbers, and the conversion is made
 * in this class.
 */
#include "widgets/MultipleColumnsWidget.h"

#include "data/SignalsBlocker.h"
#include "widgets/BalloonTip.h"
#include "widgets/ColumnsListWidget.h"
#include "widgets/DelayedFilterEdit.h"
#include "widgets/InterfaceHelpers.h"
#include "widgets/ThemedIcons.h"
#include "widgets/UpdateBlocker.h"
#include "widgets/WaitCursor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

MultipleColumnsWidget::MultipleColumnsWidget(QWidget *parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHorizontalStretch(1);
    policy.setVerticalStretch(1);
    setSizePolicy(policy);

    auto makeButton = [this](const QString &toolTip) {
        auto *button = new QToolButton(this);
        // Tab focus only: a click on a button does not take the focus away from the filter or the
        // list.
        button->setFocusPolicy(Qt::TabFocus);
        button->setToolTip(toolTip);
        return button;
    };
    m_selectAllButton = makeButton(
        tr("Select all columns. If columns are filtered, it only selects visible columns."));
    m_unselectAllButton = makeButton(
        tr("Unselect all columns. If columns are filtered, it only unselects visible columns."));
    m_wandButton = makeButton(tr("Select/unselect columns according to criteria."));
    setThemedIcon(m_selectAllButton, QStringLiteral("select-all@1x.png"));
    setThemedIcon(m_unselectAllButton, QStringLiteral("unselect-all@1x.png"));
    setThemedIcon(m_wandButton, QStringLiteral("magic-wand@1x.png"));
    m_filter = new DelayedFilterEdit(this, tr("Filter columns"), false);
    m_filter->setToolTip(tr("Temporarily hide columns whose name do not contains this text.\nNot case sensitive. "
                            "Does *not* change column selection.\nCheck 'has header' in input dataset items to "
                            "use the first row as a column header."));
    m_list = new ColumnsListWidget(this);
    m_list->setToolTip(tr("Select columns. If no columns are selected a red border will be shown."));
    m_countLabel = new QLabel(this);
    m_countLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_countLabel->setToolTip(tr("Number of columns selected."));

    auto *layout = editorColumnLayout(this);
    auto *row = new QHBoxLayout;
    row->addWidget(m_selectAllButton);
    row->addWidget(m_unselectAllButton);
    row->addWidget(m_wandButton);
    row->addWidget(m_filter);
    row->addStretch();
    layout->addLayout(row);
    layout->addWidget(m_list);
    layout->addWidget(m_countLabel);

    m_wandButton->hide();
    updateCountLabel();

    connect(m_selectAllButton, &QToolButton::clicked, this, &MultipleColumnsWidget::onSelectAll);
    connect(m_unselectAllButton, &QToolButton::clicked, this, &MultipleColumnsWidget::onUnselectAll);
    connect(m_filter, &DelayedFilterEdit::delayedEditTextChanged, this, &MultipleColumnsWidget::onFilterChanged);
    connect(m_list, &ColumnsListWidget::itemToggled, this, &MultipleColumnsWidget::onItemClicked);
}

MultipleColumnsWidget::~MultipleColumnsWidget() = default;

void MultipleColumnsWidget::setColumns(const QStringList &names, const QStringList &samples,
                                       const QList<int> &checkedIndexes)
{
    QVariantList values;
    values.reserve(samples.size());
    for (const QString &sample : samples)
        values.append(sample);
    QList<int> numbers;
    numbers.reserve(checkedIndexes.size());
    // Index 0 becomes number 1; checkedColumns() makes the opposite step, so both must change
    // together.
    for (int index : checkedIndexes)
        numbers.append(index + 1);
    {
        UpdateBlocker updates(m_list);
        m_list->setColumns(names, values, numbers);
    }
    updateCountLabel();
}

QList<int> MultipleColumnsWidget::checkedColumns() const
{
    QList<int> indexes = m_list->checkedColumns();
    for (int &index : indexes)
        --index;
    return indexes;
}

void MultipleColumnsWidget::setCheckedColumns(const QList<int> &checkedIndexes)
{
    QList<int> numbers;
    numbers.reserve(checkedIndexes.size());
    for (int index : checkedIndexes)
        numbers.append(index + 1);
    {
        // Without the block each changed tick could reach onItemClicked and emit its own
        // checkedChanged(); the single onChanged below replaces them.
        SignalsBlocker blocker;
        blocker.add(m_list);
        m_list->setCheckedColumns(numbers);
    }
    onChanged();
}

void MultipleColumnsWidget::updateCountLabel()
{
    // The total includes rows hidden by the filter. With 2 of 5 ticked both bulk buttons are
    // enabled, with 5 of 5 only unselecting is; an empty list disables all three buttons and hides
    // the label, whose old text then does not matter.
    const int total = m_list->count();
    const int checked = m_list->checkedCount();
    if (total > 0)
        m_countLabel->setText(tr("%1 of %2 columns selected").arg(checked).arg(total));
    m_selectAllButton->setEnabled(checked < total);
    m_unselectAllButton->setEnabled(checked > 0);
    m_wandButton->setEnabled(total > 0);
    m_countLabel->setVisible(total > 0);
}

void MultipleColumnsWidget::onChanged()
{
    updateCountLabel();
    emit checkedChanged();
}

void MultipleColumnsWidget::onItemClicked(QListWidgetItem *listItem)
{
    Q_UNUSED(listItem)
    onChanged();
}

// Sets the visible rows to one state and calls onChanged once, even when no row had to change.
// With 5 columns, 2 of them visible and nothing ticked, selecting all leaves 2 ticked.
void MultipleColumnsWidget::setVisibleChecks(bool checked)
{
    const Qt::CheckState wanted = checked ? Qt::Checked : Qt::Unchecked;
    {
        SignalsBlocker blocker;
        blocker.add(m_list);
        UpdateBlocker updates(m_list);
        for (int row = 0; row < m_list->count(); ++row) {
            QListWidgetItem *item = m_list->item(row);
            if (!item->isHidden() && item->checkState() != wanted)
                item->setCheckState(wanted);
        }
    }
    m_list->viewport()->update();
    onChanged();
}

void MultipleColumnsWidget::onSelectAll()
{
    setVisibleChecks(true);
}

void MultipleColumnsWidget::onUnselectAll()
{
    setVisibleChecks(false);
}

// Hides rows whose text lacks the filter, ignoring case and outer spaces: " na " keeps "Name" and
// hides "Price". An empty or blank filter shows every row again. No tick changes, so onChanged is
// not called and the count stays.
void MultipleColumnsWidget::onFilterChanged()
{
    WaitCursor wait;
    UpdateBlocker updates(this);
    SignalsBlocker blocker;
    blocker.add(m_list);
    const QString filter = m_filter->text().trimmed().toLower();
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem *item = m_list->item(row);
        const bool hide = !filter.isEmpty() && !item->text().contains(filter, Qt::CaseInsensitive);
        if (item->isHidden() != hide)
            item->setHidden(hide);
    }
}

// Runs after the delay, so it looks at the list afresh: a tick made meanwhile, or an empty list,
// suppresses the tip.
void MultipleColumnsWidget::onShowTip()
{
    if (!m_list || m_list->count() == 0 || !m_list->checkedColumns().isEmpty())
        return;
    showBalloonTipOnce(this, nullptr, QStringLiteral("tip_select_columns"), tr("Select columns"),
                       tr("Select the columns to transform."), QStringLiteral("tip_edit_transform"), 20000, true,
                       true, false);
}

void MultipleColumnsWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Each show starts a timer. Passing this as context drops the call if the widget is destroyed
    // within the 5 seconds.
    QTimer::singleShot(5000, this, &MultipleColumnsWidget::onShowTip);
}
