// The Verify rules editor: VerifyRulesWidget, a tree of the dataset rules and, per column, its type
// and rules, each with its value editor and severity; a column's rows are made when it is first
// expanded, so that thousands of columns fill quickly. Conflicting rules, ranges and the filter
// are kept in step; VerifyRulesParameterWidget adds the buttons and the count of rules checked.
#include "panels/editors/VerifyRulesParameterWidget.h"

#include "data/Dataset.h"
#include "data/SignalsBlocker.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "widgets/DelayedFilterEdit.h"
#include "widgets/HighlightEmptyLineEdit.h"
#include "widgets/InterfaceHelpers.h"
#include "widgets/ThemedIcons.h"
#include "widgets/UpdateBlocker.h"
#include "widgets/WaitCursor.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <cfloat>
#include <climits>

namespace {

// Text colour that markRangeError gives to both rows of a range whose low end exceeds its high
// end.
const QColor kWarning(0xFC, 0x33, 0x00);
// Holds the bare column name for the filter. The displayed text also contains the column number, a
// sample and the active count, which must not match a filter.
const int kNameRole = Qt::UserRole + 1;

// Accepts null. It separates rule rows from headings, columns and type rows, which can also carry
// data in Qt::UserRole.
bool isRuleItem(const QTreeWidgetItem *item)
{
    return item
           && (item->type() == VerifyRulesWidget::DatasetRuleItem || item->type() == VerifyRulesWidget::ColumnRuleItem);
}

// Rule rows keep their kind in Qt::UserRole, but column and type rows keep a column id in the same
// role, so ask only for rule rows. The caller picks the value for a row without data, so that it
// matches no real kind.
int kindOf(const QTreeWidgetItem *item, int missing)
{
    const QVariant kind = item->data(0, Qt::UserRole);
    return kind.isValid() ? kind.toInt() : missing;
}

} // namespace

namespace {

// Every row 40 pixels high, room for the rule editors.
class TallRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(40);
        return size;
    }
};

} // namespace

// The connections are made once here and outlive every refill, because populate replaces the items
// and not the tree. It blocks the tree's signals while it does so.
VerifyRulesWidget::VerifyRulesWidget(QWidget *parent) : WarningFramed(parent)
{
    setItemDelegate(new TallRowDelegate(this));
    // Lets the view measure one row and use that height for all, which holds because the delegate
    // fixes the height at 40.
    setUniformRowHeights(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(this, &QTreeWidget::itemChanged, this, &VerifyRulesWidget::onItemChanged);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &VerifyRulesWidget::onScrollChanged);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &VerifyRulesWidget::onScrollChanged);
    connect(this, &QTreeWidget::itemExpanded, this, &VerifyRulesWidget::onItemExpanded);
    connect(this, &QTreeWidget::itemCollapsed, this, &VerifyRulesWidget::onItemCollapsed);
}

// Rebuilds the whole tree. Dataset rules get their rows and editors at once, while column rules
// are only stored in m_pendingRules until makeColumnEditors turns them into rows. The three lists
// run parallel by index; a missing name or sample becomes an empty string.
void VerifyRulesWidget::populate(const QList<ColumnId> &ids, const QStringList &names, const QStringList &samples,
                                 const VerifyRules &rules)
{
    WaitCursor wait;
    UpdateBlocker updates(this);
    // Setting texts, flags and check states would otherwise fire itemChanged for each row and run
    // onItemChanged on a half-built tree.
    SignalsBlocker blocker;
    blocker.add(this);
    clear();
    // The filter box is an item widget owned by the view and goes with the old items. The
    // containers emptied below are keyed by item pointers, which clear() has just made invalid.
    m_filter = nullptr;
    m_checkedItems.clear();
    m_columnsWithEditors.clear();
    m_pendingRules.clear();
    m_pendingChecked = 0;
    m_baseTexts.clear();
    m_columnTypes.clear();
    setColumnCount(3);
    setHeaderLabels({tr("Verify"), tr("Value"), tr("Severity")});
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header()->setSectionResizeMode(1, QHeaderView::Stretch);
    header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    header()->setMinimumSectionSize(140);

    m_datasetNode = new QTreeWidgetItem(this, DatasetNode);
    m_datasetNode->setText(0, tr("Dataset"));
    m_datasetNode->setToolTip(0, tr("Rules that apply to the whole dataset"));
    m_baseTexts.insert(m_datasetNode, tr("Dataset"));
    for (const VerifyRule &rule : rules.datasetRules()) {
        auto *item = new QTreeWidgetItem(m_datasetNode, DatasetRuleItem);
        item->setText(0, VerifyRules::datasetRuleName(rule.kind, true));
        item->setToolTip(0, VerifyRules::datasetRuleToolTip(rule.kind));
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        // Must come before the editors are made: setValueEditor and setSeverityCombo read the
        // check state to decide whether they start enabled.
        item->setCheckState(0, rule.enabled ? Qt::Checked : Qt::Unchecked);
        item->setData(0, Qt::UserRole, rule.kind);
        setValueEditor(item, int(VerifyRules::datasetRuleValueKind(rule.kind)), rule.value,
                       VerifyRules::datasetRuleToolTip(rule.kind));
        setSeverityCombo(item, rule.severity);
    }
    m_datasetNode->setFirstColumnSpanned(true);
    updateActiveCountText(m_datasetNode);
    m_datasetNode->setExpanded(true);

    m_columnsNode = new QTreeWidgetItem(this, ColumnsNode);
    m_columnsNode->setToolTip(0, tr("Rules that apply per column"));
    m_filter = new DelayedFilterEdit(this, tr("Filter columns"), false);
    m_filter->setMaximumWidth(300);
    m_filter->setToolTip(tr("Temporarily hide columns whose name do not contains this text.\nSensitive to whitespace, "
                            "but not case. Does *not* change the dataset."));
    styleSearchLineEdit(m_filter);
    setItemWidget(m_columnsNode, 1, m_filter);
    connect(m_filter, &DelayedFilterEdit::delayedEditTextChanged, this, &VerifyRulesWidget::onFilterChanged);

    m_typeToolTip =
        tr("Set the expected type for this column. Use:\n'%1' if free format text is expected.\n'%2' if a choice among "
           "a fixed number of text values is expected (categorical data). E.g. 'Yes' or 'No'.\n'%3' if floating point "
           "numerical values are expected. E.g. '1.23', '0.0', '-0.123'.\n'%4' if integer (whole number) numeric "
           "values are expected. E.g. '17', '0', '-1'.\n'%5' if date values are expected. E.g. '01/01/2024'.")
            .arg(VerifyRules::columnTypeName(0), VerifyRules::columnTypeName(1), VerifyRules::columnTypeName(2),
                 VerifyRules::columnTypeName(3), VerifyRules::columnTypeName(4));
    VerifyRules source = rules;
    QList<QTreeWidgetItem *> columnItems;
    columnItems.reserve(ids.size());
    for (int i = 0; i < ids.size(); ++i) {
        auto *column = new QTreeWidgetItem(ColumnItem);
        const QString text = tr("Column %1: %2 %3").arg(i + 1).arg(names.value(i), samples.value(i));
        column->setText(0, text);
        m_baseTexts.insert(column, text);
        // value() turns this back into a ColumnId, so rules are saved by id and not by name or
        // position.
        column->setData(0, Qt::UserRole, ids.at(i).toVariant());
        column->setData(0, kNameRole, names.value(i));
        column->setFlags(Qt::ItemIsEnabled);
        // The column has no children yet, so without this the view would draw no expand arrow and
        // the user could not open it to have its rows made.
        column->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        const int type = source.columnType(ids.at(i));
        m_columnTypes.insert(column, type);
        const QList<int> offered = VerifyRules::ruleKindsForType(type);
        QList<PendingRule> pending;
        const QList<VerifyRule> columnRules = source.columnRules(ids.at(i));
        pending.reserve(columnRules.size());
        // A rule whose kind the column type does not offer is kept but hidden, so its value and
        // severity are still there if the type changes.
        for (const VerifyRule &rule : columnRules)
            pending.append({rule, !offered.contains(rule.kind)});
        // What the conflicting-rules step does to rows, done on the list.
        for (int r = 0; r < pending.size(); ++r) {
            // The first enabled rule in list order wins. If entries 0 and 2 conflict and both are
            // enabled, entry 0 switches off and hides entry 2, and entry 2 is then skipped here
            // and cannot hide entry 0 in return.
            if (!pending.at(r).rule.enabled)
                continue;
            const QList<int> conflicting = VerifyRules::conflictingKinds(pending.at(r).rule.kind);
            for (int o = 0; o < pending.size(); ++o) {
                if (o != r && conflicting.contains(pending.at(o).rule.kind)) {
                    pending[o].rule.enabled = false;
                    pending[o].hidden = true;
                }
            }
        }
        // Inserted even when the list is empty: the presence of the key is what marks a column
        // whose rows have not been made.
        m_pendingRules.insert(column, pending);
        columnItems.append(column);
    }
    // Added in one step: the view then lays the rows out once.
    m_columnsNode->addChildren(columnItems);
    // Spanning is a property of the view, so it can be set only after the items have joined the
    // tree.
    for (QTreeWidgetItem *column : columnItems) {
        column->setFirstColumnSpanned(true);
        updateActiveCountText(column);
    }
    m_columnsNode->setText(0, tr("Columns [%1]").arg(columnItems.size()));
    m_columnsNode->setExpanded(true);
    // Signals were blocked during the fill, so onItemChanged has recorded nothing. Without this
    // the set would disagree with the check boxes and the first click on a row could be taken for
    // no change.
    recordCheckedItems();
    checkRanges();
}

// Returns the first rule row of that kind among the direct children, or null if the parent is null
// or has no such row.
QTreeWidgetItem *VerifyRulesWidget::ruleItem(QTreeWidgetItem *parent, int kind) const
{
    if (!parent)
        return nullptr;
    for (int c = 0; c < parent->childCount(); ++c) {
        QTreeWidgetItem *item = parent->child(c);
        if (isRuleItem(item) && kindOf(item, -1) == kind)
            return item;
    }
    return nullptr;
}

// The type row is child 0 of a column, an order set by makeColumnEditors. The result is null for a
// column whose rows have not been made.
QComboBox *VerifyRulesWidget::columnTypeCombo(QTreeWidgetItem *columnItem) const
{
    if (!columnItem || columnItem->childCount() == 0)
        return nullptr;
    return qobject_cast<QComboBox *>(itemWidget(columnItem->child(0), 1));
}

// The combo index is used as the type code, so VerifyRules::columnTypes() has to list the codes in
// order from 0. Before the combo exists, the type recorded by populate is used; later changes live
// in the combo alone.
int VerifyRulesWidget::columnType(QTreeWidgetItem *column) const
{
    QComboBox *combo = columnTypeCombo(column);
    return combo ? combo->currentIndex() : m_columnTypes.value(column, 0);
}

// Moves a column from its stored rules to real rows with editors. Calling it again does nothing,
// so expanding and expandEverything can both use it. Afterwards the column is in
// m_columnsWithEditors and no longer in m_pendingRules; the counting and saving code relies on it
// never being in both.
void VerifyRulesWidget::makeColumnEditors(QTreeWidgetItem *column)
{
    if (!column || column->type() != ColumnItem || m_columnsWithEditors.contains(column))
        return;
    SignalsBlocker blocker;
    blocker.add(this);
    const QVariant id = column->data(0, Qt::UserRole);
    auto *typeItem = new QTreeWidgetItem(ColumnTypeItem);
    typeItem->setText(0, tr("Column type:"));
    typeItem->setToolTip(0, tr("Set the column type to change the verification rules available."));
    typeItem->setFlags(Qt::ItemIsEnabled);
    typeItem->setData(0, Qt::UserRole, id);
    QList<QTreeWidgetItem *> children{typeItem};
    // Taking the entry out, and not just reading it, keeps these rules from being counted once
    // from the list and again from their rows.
    const QList<PendingRule> pending = m_pendingRules.take(column);
    for (const PendingRule &entry : pending) {
        auto *item = new QTreeWidgetItem(ColumnRuleItem);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(0, entry.rule.enabled ? Qt::Checked : Qt::Unchecked);
        item->setData(0, Qt::UserRole, entry.rule.kind);
        item->setText(0, VerifyRules::columnRuleName(entry.rule.kind, true));
        item->setToolTip(0, VerifyRules::columnRuleToolTip(entry.rule.kind));
        children.append(item);
    }
    // The items must be in the tree before setItemWidget can attach an editor to them, hence a
    // second loop for the editors.
    column->addChildren(children);
    auto *combo = new QComboBox;
    for (int type : VerifyRules::columnTypes())
        combo->addItem(VerifyRules::columnTypeName(type));
    combo->setCurrentIndex(m_columnTypes.value(column));
    combo->setToolTip(m_typeToolTip);
    installWheelFilter(combo);
    setItemWidget(typeItem, 1, combo);
    // Connected after the index is set, so that showing the stored type does not count as a change
    // by the user.
    connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this, combo] { onColumnTypeChange(combo); });
    for (int r = 0; r < pending.size(); ++r) {
        // Child 0 is the type row, so stored rule r sits at r + 1.
        QTreeWidgetItem *item = children.at(r + 1);
        const VerifyRule &rule = pending.at(r).rule;
        item->setHidden(pending.at(r).hidden);
        if (rule.enabled) {
            // The rule moves from the pending count to the set, leaving checkedCount() unchanged.
            // With 2 items in the set and 5 pending, opening a column with 3 enabled rules gives 5
            // and 2, still 7.
            m_checkedItems.insert(item);
            --m_pendingChecked;
        }
        setValueEditor(item, int(VerifyRules::columnRuleValueKind(rule.kind)), rule.value,
                       VerifyRules::columnRuleToolTip(rule.kind));
        setSeverityCombo(item, rule.severity);
    }
    m_columnsWithEditors.insert(column);
}

// Picks an editor by value kind and puts it in column 1. Each editor gets its value before its
// signal is connected, so filling the tree does not report changes. The widget class chosen here
// is what ruleValue later tests for, so a new kind of editor needs a branch there too.
void VerifyRulesWidget::setValueEditor(QTreeWidgetItem *item, int valueKind, const QVariant &value,
                                       const QString &toolTip)
{
    QWidget *editor = nullptr;
    switch (VerifyValueKind(valueKind)) {
    case VerifyValueKind::Text:
    case VerifyValueKind::List: {
        auto *edit = new HighlightEmptyLineEdit;
        edit->setText(value.toString());
        connect(edit, &QLineEdit::textEdited, this, &VerifyRulesWidget::onRuleValueChanged);
        editor = edit;
        break;
    }
    case VerifyValueKind::Real: {
        auto *spin = new QDoubleSpinBox;
        // The range goes first: a double spin box starts with 0 to 99.99 and would clamp the value
        // set next.
        spin->setRange(-DBL_MAX, DBL_MAX);
        spin->setValue(value.toDouble());
        connect(spin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &VerifyRulesWidget::onRuleValueChanged);
        editor = spin;
        break;
    }
    case VerifyValueKind::Integer:
    case VerifyValueKind::Count: {
        auto *spin = new QSpinBox;
        // A count cannot go below 0, so a stored -5 would show as 0. As above, the range precedes
        // the value, or the default limit of 99 would turn 250 into 99.
        spin->setRange(VerifyValueKind(valueKind) == VerifyValueKind::Count ? 0 : -INT_MAX, INT_MAX);
        spin->setValue(value.toInt());
        connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this, &VerifyRulesWidget::onRuleValueChanged);
        editor = spin;
        break;
    }
    case VerifyValueKind::Date: {
        auto *date = new QDateEdit;
        date->setDate(value.toDate());
        connect(date, &QDateEdit::dateChanged, this, &VerifyRulesWidget::onRuleValueChanged);
        editor = date;
        break;
    }
    // No widget is made, so ruleValue returns an invalid QVariant for such a row.
    case VerifyValueKind::None:
        break;
    }
    if (editor) {
        editor->setEnabled(item->checkState(0) == Qt::Checked);
        setItemWidget(item, 1, editor);
    }
    item->setToolTip(1, toolTip);
}

// The combo index serves as the severity code, both here and in severityOf, so the order of
// VerifyRules::severities() must match the codes.
void VerifyRulesWidget::setSeverityCombo(QTreeWidgetItem *item, int severity)
{
    auto *combo = new QComboBox;
    combo->setStyleSheet(QStringLiteral("QComboBox{margin-right:1px;}"));
    installWheelFilter(combo);
    for (int code : VerifyRules::severities())
        combo->addItem(VerifyRules::severityName(code));
    combo->setCurrentIndex(severity);
    combo->setEnabled(item->checkState(0) == Qt::Checked);
    setItemWidget(item, 2, combo);
    item->setToolTip(2, tr("The severity of a fail for this verification rule."));
    connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &VerifyRulesWidget::onFailComboChanged);
}

// Either widget may be absent, as for a rule that takes no value.
void VerifyRulesWidget::enableEditors(QTreeWidgetItem *item, bool on)
{
    if (QWidget *editor = itemWidget(item, 1))
        editor->setEnabled(on);
    if (QWidget *combo = itemWidget(item, 2))
        combo->setEnabled(on);
}

// Reads the value by testing the class of the editor, the counterpart of setValueEditor. A row
// without an editor gives an invalid QVariant, which checkRanges takes as nothing to compare.
QVariant VerifyRulesWidget::ruleValue(QTreeWidgetItem *item) const
{
    QWidget *editor = itemWidget(item, 1);
    if (auto *edit = qobject_cast<QLineEdit *>(editor))
        return edit->text();
    if (auto *spin = qobject_cast<QSpinBox *>(editor))
        return spin->value();
    if (auto *spin = qobject_cast<QDoubleSpinBox *>(editor))
        return spin->value();
    if (auto *date = qobject_cast<QDateEdit *>(editor))
        return date->date();
    return QVariant();
}

int VerifyRulesWidget::severityOf(QTreeWidgetItem *item) const
{
    auto *combo = qobject_cast<QComboBox *>(itemWidget(item, 2));
    return combo ? combo->currentIndex() : 1;
}

// Brings the sibling rows in line with the item's current check state, so the state must be set
// before the call. Checking a rule unchecks and hides those it conflicts with; unchecking shows
// them again, still unchecked, if the column type offers them. The column's count text is left to
// the caller.
void VerifyRulesWidget::applyConflictingRules(QTreeWidgetItem *item)
{
    if (!item || item->type() != ColumnRuleItem)
        return;
    QTreeWidgetItem *column = item->parent();
    if (!column || column->type() != ColumnItem)
        return;
    const QList<int> offered = VerifyRules::ruleKindsForType(columnType(column));
    const QList<int> conflicting = VerifyRules::conflictingKinds(kindOf(item, VerifyRule::NoColumnKind));
    const bool checked = item->checkState(0) == Qt::Checked;
    // Starts at 1 to pass over the type row, whose Qt::UserRole holds a column id and not a rule
    // kind.
    for (int c = 1; c < column->childCount(); ++c) {
        QTreeWidgetItem *sibling = column->child(c);
        if (sibling == item || !conflicting.contains(kindOf(sibling, VerifyRule::NoColumnKind)))
            continue;
        if (checked) {
            if (sibling->checkState(0) == Qt::Checked) {
                // Blocked so that this does not re-enter onItemChanged for the sibling. Its
                // editors and its place in m_checkedItems are therefore updated by hand right
                // below.
                SignalsBlocker blocker;
                blocker.add(this);
                sibling->setCheckState(0, Qt::Unchecked);
                enableEditors(sibling, false);
                m_checkedItems.remove(sibling);
            }
            sibling->setHidden(true);
        } else if (sibling->isHidden() && offered.contains(kindOf(sibling, VerifyRule::NoColumnKind))) {
            sibling->setHidden(false);
        }
    }
}

// Counts the rules that are both checked and visible and rewrites the heading. A column has either
// rule rows or stored rules, so adding the two loops counts nothing twice; for the dataset node
// the second finds nothing.
void VerifyRulesWidget::updateActiveCountText(QTreeWidgetItem *parent)
{
    if (!parent)
        return;
    int n = 0;
    for (int c = 0; c < parent->childCount(); ++c) {
        QTreeWidgetItem *child = parent->child(c);
        if (isRuleItem(child) && child->checkState(0) == Qt::Checked && !child->isHidden())
            ++n;
    }
    for (const PendingRule &entry : m_pendingRules.value(parent)) {
        if (entry.rule.enabled && !entry.hidden)
            ++n;
    }
    SignalsBlocker blocker;
    blocker.add(this);
    // Built from the stored base text, since appending to the current text would pile up counts.
    // One active rule gives "Dataset [1 rule active]", none gives "Dataset [0 rules active]".
    parent->setText(0, m_baseTexts.value(parent) + tr(" [%1 %2 active]").arg(n).arg(n == 1 ? tr("rule") : tr("rules")));
    QFont font = parent->font(0);
    if (font.bold() != (n >= 1)) {
        font.setWeight(n >= 1 ? QFont::Bold : QFont::Normal);
        parent->setFont(0, font);
    }
}

// An empty brush gives the row its normal colour back. Signals are blocked because a colour change
// also fires itemChanged, and onItemChanged would scroll to the row and call checkRanges again
// from within itself.
void VerifyRulesWidget::markRangeError(QTreeWidgetItem *item, bool on)
{
    if (!item)
        return;
    SignalsBlocker blocker;
    blocker.add(this);
    item->setForeground(0, on ? QBrush(kWarning) : QBrush());
}

// Recomputes from scratch whether any rule is active and which ranges are reversed. Stored rules
// count as active but are not compared, as they have no rows to colour.
void VerifyRulesWidget::checkRanges()
{
    int active = 0;
    auto checkedVisible = [](const QTreeWidgetItem *item) {
        return item && item->checkState(0) == Qt::Checked && !item->isHidden();
    };
    // Compares as whole numbers for 0, as floating point for 1 and as dates otherwise. Equal ends
    // are allowed: 5 and 5 pass, while 10 and 5 colour both rows. If either rule is unchecked,
    // both lose the colour.
    auto pair = [this](QTreeWidgetItem *low, QTreeWidgetItem *high, int compareAs) {
        if (!low || !high)
            return;
        bool error = false;
        if (low->checkState(0) == Qt::Checked && high->checkState(0) == Qt::Checked) {
            const QVariant a = ruleValue(low);
            const QVariant b = ruleValue(high);
            if (a.isValid() && b.isValid()) {
                if (compareAs == 0)
                    error = b.toLongLong() < a.toLongLong();
                else if (compareAs == 1)
                    error = a.toDouble() > b.toDouble();
                else
                    error = b.toDate() < a.toDate();
            }
        }
        markRangeError(low, error);
        markRangeError(high, error);
    };
    if (m_datasetNode) {
        for (int c = 0; c < m_datasetNode->childCount(); ++c)
            active += checkedVisible(m_datasetNode->child(c)) ? 1 : 0;
        // Kinds 1 and 2 are the low and high end of one range, 3 and 4 those of another.
        pair(ruleItem(m_datasetNode, 1), ruleItem(m_datasetNode, 2), 0);
        pair(ruleItem(m_datasetNode, 3), ruleItem(m_datasetNode, 4), 0);
    }
    if (m_columnsNode) {
        for (int i = 0; i < m_columnsNode->childCount(); ++i) {
            QTreeWidgetItem *column = m_columnsNode->child(i);
            const auto pending = m_pendingRules.constFind(column);
            if (pending != m_pendingRules.constEnd()) {
                for (const PendingRule &entry : *pending)
                    active += entry.rule.enabled && !entry.hidden ? 1 : 0;
                continue;
            }
            // Indexed directly by rule kind, so 17 slots reach kind 16. One pass over the rows
            // replaces eight searches with ruleItem, and a kind the column lacks stays null, which
            // pair ignores.
            QTreeWidgetItem *ranges[17] = {};
            for (int c = 1; c < column->childCount(); ++c) {
                QTreeWidgetItem *item = column->child(c);
                active += checkedVisible(item) ? 1 : 0;
                const int kind = kindOf(item, -1);
                if (kind >= 9 && kind <= 16)
                    ranges[kind] = item;
            }
            if (!m_columnsWithEditors.contains(column))
                continue;
            pair(ranges[9], ranges[10], 1);
            pair(ranges[11], ranges[12], 0);
            pair(ranges[13], ranges[14], 2);
            pair(ranges[15], ranges[16], 0);
        }
    }
    // onScrollChanged reads this flag, so it has to be current before the repaint.
    m_noRuleActive = active == 0;
    viewport()->update();
}

// Rebuilds both halves of the checked count from the stored rules and the rows. It goes by the
// check state alone, so a checked rule that is hidden by its column's type is included.
void VerifyRulesWidget::recordCheckedItems()
{
    m_pendingChecked = 0;
    for (const QList<PendingRule> &rules : qAsConst(m_pendingRules)) {
        for (const PendingRule &entry : rules)
            m_pendingChecked += entry.rule.enabled ? 1 : 0;
    }
    m_checkedItems.clear();
    QTreeWidgetItemIterator it(this);
    for (; *it; ++it) {
        if (isRuleItem(*it) && (*it)->checkState(0) == Qt::Checked)
            m_checkedItems.insert(*it);
    }
}

// Rules with rows are in the set and the rest are in the counter, so this needs no walk over the
// tree.
int VerifyRulesWidget::checkedCount() const
{
    return m_checkedItems.size() + m_pendingChecked;
}

// Runs for a change to any data in column 0, not just a click on a check box. Comparing the check
// state with m_checkedItems tells a real toggle from other changes.
void VerifyRulesWidget::onItemChanged(QTreeWidgetItem *item, int col)
{
    if (col != 0 || !item || !(item->flags() & Qt::ItemIsUserCheckable))
        return;
    WaitCursor wait;
    const bool checked = item->checkState(0) == Qt::Checked;
    // The Dataset and Columns headings keep Qt's default flags, which include user checkable, so
    // the flag test above does not exclude them.
    if (isRuleItem(item) && checked != m_checkedItems.contains(item)) {
        // Done before the count text is updated, because it may uncheck and hide siblings that the
        // text would otherwise still include.
        if (item->type() == ColumnRuleItem)
            applyConflictingRules(item);
        if (checked)
            m_checkedItems.insert(item);
        else
            m_checkedItems.remove(item);
        enableEditors(item, checked);
        updateActiveCountText(item->parent());
        emit contentChanged();
    }
    emit numCheckedChanged(checkedCount());
    if (!item->isHidden())
        scrollToItem(item);
    checkRanges();
}

// A new value can reverse or repair a range, so the colours are refreshed; the counts do not
// depend on values.
void VerifyRulesWidget::onRuleValueChanged()
{
    checkRanges();
    emit contentChanged();
}

// Severity affects neither ranges nor counts, so reporting the change is enough.
void VerifyRulesWidget::onFailComboChanged()
{
    emit contentChanged();
}

// The signal brings only the combo, so the column is found by comparing each column's type combo
// with it. Columns without rows return null and never match.
void VerifyRulesWidget::onColumnTypeChange(QComboBox *combo)
{
    if (!m_columnsNode)
        return;
    {
        WaitCursor wait;
        UpdateBlocker updates(this);
        for (int i = 0; i < m_columnsNode->childCount(); ++i) {
            QTreeWidgetItem *column = m_columnsNode->child(i);
            if (columnTypeCombo(column) != combo)
                continue;
            const QList<int> offered = VerifyRules::ruleKindsForType(combo->currentIndex());
            for (int c = 1; c < column->childCount(); ++c) {
                QTreeWidgetItem *item = column->child(c);
                // Only visibility changes, not the check state. A checked rule that the new type
                // lacks stays checked, but value() saves it as disabled because it is hidden.
                item->setHidden(!offered.contains(kindOf(item, VerifyRule::NoColumnKind)));
            }
            updateActiveCountText(column);
            break;
        }
    }
    // Has to follow the hiding above, since hidden rows do not count as active.
    checkRanges();
    emit contentChanged();
}

// A full repaint on every scroll step is spent only while no rule is active.
void VerifyRulesWidget::onScrollChanged()
{
    if (m_noRuleActive)
        viewport()->update();
}

void VerifyRulesWidget::onItemExpanded(QTreeWidgetItem *item)
{
    // This is where a column's rows come into being during normal use. Later expansions find it in
    // m_columnsWithEditors and skip the work.
    if (item && item->type() == ColumnItem && !m_columnsWithEditors.contains(item)) {
        WaitCursor wait;
        UpdateBlocker updates(this);
        makeColumnEditors(item);
    }
    // sizeHint depends on which items are open, so the layout has to ask for it again.
    updateGeometry();
}

void VerifyRulesWidget::onItemCollapsed(QTreeWidgetItem *item)
{
    Q_UNUSED(item)
    updateGeometry();
}

// Hides columns by name, ignoring case: "ag" keeps "Age", and an empty filter shows everything.
// Only the column item is hidden, while value() and the counts look at the rule rows, so the rules
// of a filtered-out column are still saved and counted.
void VerifyRulesWidget::onFilterChanged()
{
    if (!m_columnsNode || !m_filter)
        return;
    WaitCursor wait;
    UpdateBlocker updates(this);
    SignalsBlocker blocker;
    blocker.add(this);
    const QString filter = m_filter->text().toLower();
    for (int i = 0; i < m_columnsNode->childCount(); ++i) {
        QTreeWidgetItem *column = m_columnsNode->child(i);
        const bool hide = !filter.isEmpty() && !column->data(0, kNameRole).toString().contains(filter, Qt::CaseInsensitive);
        if (column->isHidden() != hide)
            column->setHidden(hide);
    }
    updateGeometry();
}

void VerifyRulesWidget::collapseAll()
{
    WaitCursor wait;
    UpdateBlocker updates(this);
    QTreeWidget::collapseAll();
    // Reopened so that the column names stay listed with only their rules folded away.
    if (m_columnsNode)
        m_columnsNode->setExpanded(true);
}

// Makes the rows of every column, filtered out or not, before expanding, so that expandAll finds
// children to open. This is the slow path that on-demand creation otherwise avoids.
void VerifyRulesWidget::expandEverything()
{
    WaitCursor wait;
    UpdateBlocker updates(this);
    if (m_columnsNode) {
        for (int i = 0; i < m_columnsNode->childCount(); ++i)
            makeColumnEditors(m_columnsNode->child(i));
    }
    expandAll();
    updateGeometry();
}

void VerifyRulesWidget::uncheckAll()
{
    // One change for the whole click: the items are unchecked with the tree's signals blocked and
    // the bookkeeping of onItemChanged is done here once.
    QSet<QTreeWidgetItem *> parents;
    bool any = false;
    {
        WaitCursor wait;
        UpdateBlocker updates(this);
        // The rows are collected first, so the loop that changes check states and visibility works
        // on a fixed list.
        QList<QTreeWidgetItem *> checked;
        QTreeWidgetItemIterator it(this);
        for (; *it; ++it) {
            if (isRuleItem(*it) && (*it)->checkState(0) == Qt::Checked)
                checked.append(*it);
        }
        for (QTreeWidgetItem *item : checked) {
            {
                SignalsBlocker blocker;
                blocker.add(this);
                item->setCheckState(0, Qt::Unchecked);
            }
            enableEditors(item, false);
            m_checkedItems.remove(item);
            // The item is already unchecked here, so this call only shows the siblings it had been
            // hiding.
            if (item->type() == ColumnRuleItem)
                applyConflictingRules(item);
            // A set, so that a heading with several unchecked rules has its text rebuilt once.
            parents.insert(item->parent());
            any = true;
        }
        // Columns not yet opened are handled in the stored list without making rows. They have no
        // type combo either, so m_columnTypes holds their current type.
        for (auto it = m_pendingRules.begin(); it != m_pendingRules.end(); ++it) {
            bool changed = false;
            for (PendingRule &entry : *it) {
                if (entry.rule.enabled) {
                    entry.rule.enabled = false;
                    changed = true;
                }
            }
            if (!changed)
                continue;
            // With nothing checked, no rule hides another: the type alone decides.
            const QList<int> offered = VerifyRules::ruleKindsForType(m_columnTypes.value(it.key()));
            for (PendingRule &entry : *it)
                entry.hidden = !offered.contains(entry.rule.kind);
            parents.insert(it.key());
            any = true;
        }
        // Every stored rule is off by now, so the counter can be reset without a recount.
        m_pendingChecked = 0;
        for (QTreeWidgetItem *parent : parents)
            updateActiveCountText(parent);
    }
    checkRanges();
    // Unchecking 12 rules reports one change instead of 12, and a click with nothing checked
    // reports none.
    if (any) {
        emit numCheckedChanged(checkedCount());
        emit contentChanged();
    }
}

// Collects the whole tree into a new VerifyRules. A rule is saved as enabled only if it is checked
// and not hidden; otherwise its value and severity are still written, with enabled false.
VerifyRules VerifyRulesWidget::value() const
{
    WaitCursor wait;
    VerifyRules rules;
    if (m_datasetNode) {
        for (int c = 0; c < m_datasetNode->childCount(); ++c) {
            QTreeWidgetItem *item = m_datasetNode->child(c);
            rules.setDatasetRule(kindOf(item, VerifyRule::NoDatasetKind), ruleValue(item), severityOf(item),
                                 item->checkState(0) == Qt::Checked && !item->isHidden());
        }
    }
    if (m_columnsNode) {
        for (int i = 0; i < m_columnsNode->childCount(); ++i) {
            QTreeWidgetItem *column = m_columnsNode->child(i);
            const ColumnId id = ColumnId::fromVariant(column->data(0, Qt::UserRole));
            rules.setColumnType(id, columnType(column));
            const auto pending = m_pendingRules.constFind(column);
            // Unopened columns are saved straight from their stored rules, so saving does not
            // force their editors to be made.
            if (pending != m_pendingRules.constEnd()) {
                for (const PendingRule &entry : *pending) {
                    rules.setColumnRule(id, entry.rule.kind, entry.rule.value, entry.rule.severity,
                                        entry.rule.enabled && !entry.hidden);
                }
                continue;
            }
            for (int c = 1; c < column->childCount(); ++c) {
                QTreeWidgetItem *item = column->child(c);
                rules.setColumnRule(id, kindOf(item, VerifyRule::NoColumnKind), ruleValue(item), severityOf(item),
                                    item->checkState(0) == Qt::Checked && !item->isHidden());
            }
        }
    }
    return rules;
}

// Looks only at the current row, where the combo is in column 2 for a rule and in column 1 for a
// column type.
bool VerifyRulesWidget::isPopupOpen() const
{
    QTreeWidgetItem *item = currentItem();
    if (!item)
        return false;
    QComboBox *combo = nullptr;
    if (isRuleItem(item))
        combo = qobject_cast<QComboBox *>(itemWidget(item, 2));
    else if (item->type() == ColumnTypeItem)
        combo = qobject_cast<QComboBox *>(itemWidget(item, 1));
    return combo && combo->view() && combo->view()->isVisible();
}

// Watches without consuming: the event still goes to the base class, whose answer is returned.
bool VerifyRulesWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (isUserInteraction(event))
        emit userInteraction();
    return QAbstractItemView::eventFilter(watched, event);
}


// Follows the last child that is not hidden, level by level, until it reaches an item that is
// collapsed or has no visible child. With three columns, the third filtered out and the second
// collapsed, the Columns node yields the second.
QTreeWidgetItem *VerifyRulesWidget::lastVisibleDescendant(QTreeWidgetItem *item) const
{
    while (item && item->isExpanded()) {
        QTreeWidgetItem *last = nullptr;
        for (int c = item->childCount() - 1; c >= 0; --c) {
            if (!item->child(c)->isHidden()) {
                last = item->child(c);
                break;
            }
        }
        if (!last)
            break;
        item = last;
    }
    return item;
}

// Asks for enough height to show everything down to the last visible row. Until populate has
// created the Columns node, it asks for at least 500.
QSize VerifyRulesWidget::sizeHint() const
{
    QSize size = QTreeWidget::sizeHint();
    if (!m_columnsNode) {
        size.setHeight(std::max(size.height(), 500));
        return size;
    }
    QTreeWidgetItem *last = m_columnsNode->isExpanded() ? lastVisibleDescendant(m_columnsNode) : m_columnsNode;
    const QRect rect = visualItemRect(last);
    // With a last row ending at 399, no scrolling and a header of 30, this gives 399 + 0 + 2 + 30
    // = 431.
    int height = rect.bottom() + verticalScrollBar()->value() + 2 + header()->height();
    if (horizontalScrollBar()->isVisible())
        height += horizontalScrollBar()->height();
    // An item that is not laid out has an empty rectangle with bottom -1, which would come out one
    // pixel short of the header and its margin.
    size.setHeight(std::max(height, header()->height() + 2));
    return size;
}

VerifyRulesParameterWidget::VerifyRulesParameterWidget(QWidget *parent, Parameter *parameter)
    : QWidget(parent), ParameterWidget(parameter)
{
    UpdateBlocker updates(this);
    auto *layout = editorColumnLayout(this);
    auto *row = new QHBoxLayout;
    m_expand = new QToolButton(this);
    setThemedIcon(m_expand, QStringLiteral("expand-tree@2x.png"));
    m_expand->setToolTip(tr("Expand all.\nCould be slow if there are many columns."));
    m_collapse = new QToolButton(this);
    setThemedIcon(m_collapse, QStringLiteral("contract-tree@2x.png"));
    m_collapse->setToolTip(tr("Collapse so that rules are hidden."));
    m_uncheck = new QToolButton(this);
    setThemedIcon(m_uncheck, QStringLiteral("uncheck@2x.png"));
    m_uncheck->setToolTip(tr("Uncheck all."));
    m_countLabel = new QLabel(this);
    m_countLabel->setToolTip(tr("The total number of dataset and column rules active."));
    row->addWidget(m_expand);
    row->addWidget(m_collapse);
    row->addWidget(m_uncheck);
    row->addStretch();
    row->addWidget(m_countLabel);
    layout->addLayout(row);
    m_tree = new VerifyRulesWidget(this);
    // The tree filters its own events, so that its eventFilter can report user interaction.
    m_tree->installEventFilter(m_tree);
    // The dark theme draws the check boxes with its own image. The light theme keeps the platform's:
    // rows are 40 pixels high through the tree's delegate, and a style sheet on the tree would make
    // every rule editor in it polish through the slower style sheet style.
    setDarkThemeStyleSheet(m_tree,
                           QStringLiteral("QTreeWidget::indicator:unchecked{border:1px solid silver;}"
                                          "QTreeWidget::indicator:checked{border:1px solid silver;image: "
                                          "url(:/icons/dark/check.png);}QTreeWidget::item{height:40px;}"));
    layout->addWidget(m_tree);
    // Called before the connections below, so that the first fill cannot be taken for an edit and
    // committed.
    updateFromParameter();
    connect(m_expand, &QToolButton::clicked, this, &VerifyRulesParameterWidget::onExpandAll);
    connect(m_collapse, &QToolButton::clicked, this, &VerifyRulesParameterWidget::onCollapseAll);
    connect(m_uncheck, &QToolButton::clicked, this, &VerifyRulesParameterWidget::onUncheckAll);
    connect(m_tree, &VerifyRulesWidget::contentChanged, this, &VerifyRulesParameterWidget::onChanged);
    connect(m_tree, &VerifyRulesWidget::userInteraction, parameterSignals(), &ParameterSignals::userInteraction);
    connect(m_tree, &VerifyRulesWidget::numCheckedChanged, this, &VerifyRulesParameterWidget::onUpdateLabel);
}

// Refills the tree from the parameter and leaves it unchanged when there is none. The dataset
// rules are shown even if no columns can be listed.
void VerifyRulesParameterWidget::updateFromParameter()
{
    Parameter *p = parameter();
    if (!p)
        return;
    const bool pending = applyPendingValue();
    {
        UpdateBlocker updates(this);
        SignalsBlocker blocker;
        blocker.add(this);
        QStringList names;
        QStringList samples;
        QList<ColumnId> ids;
        // If a pending value was applied or the source has no columns to give, the ids stay empty
        // and the tree lists no columns.
        if (!pending && sourceColumns(&names, &samples))
            ids = columnSource()->dataset().columnIds();
        m_tree->populate(ids, names, samples, p->verifyRulesValue());
    }
    // Without the source's columns the tree lists none, and a commit would drop every column rule.
    const bool editable = canEditColumns();
    m_tree->setEnabled(editable);
    m_uncheck->setEnabled(editable);
    // Set directly, because populate blocks the tree's signals and so sends no numCheckedChanged.
    onUpdateLabel(m_tree->checkedCount());
}

bool VerifyRulesParameterWidget::isPopupOpen() const
{
    return m_tree->isPopupOpen();
}

// Reads the state of the tree, not the stored parameter, so edits are included before they are
// committed.
QVariant VerifyRulesParameterWidget::value() const
{
    return verifyRulesToVariant(m_tree->value());
}

void VerifyRulesParameterWidget::onChanged()
{
    commitValue();
}

void VerifyRulesParameterWidget::onExpandAll()
{
    m_tree->expandEverything();
}

void VerifyRulesParameterWidget::onCollapseAll()
{
    m_tree->collapseAll();
}

void VerifyRulesParameterWidget::onUncheckAll()
{
    UpdateBlocker updates(this);
    m_tree->uncheckAll();
}

// Only 1 takes the singular: "0 rules checked", "1 rule checked".
void VerifyRulesParameterWidget::onUpdateLabel(int numChecked)
{
    m_countLabel->setText(tr("%1 %2 checked").arg(numChecked).arg(numChecked == 1 ? tr("rule") : tr("rules")));
}
