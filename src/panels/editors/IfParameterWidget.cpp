// The If editor: IfTableWidget holds each branch as an IF (or ELSE IF) row, its AND rows and its
// THEN row, the ELSE row last, and adds, deletes and moves whole rows and branches; the
// IfParameterWidget around it has the buttons and writes each change into the option.
#include "panels/editors/IfParameterWidget.h"

#include "data/SignalsBlocker.h"
#include "panels/editors/OperatorComboBoxDelegate.h"
#include "transform/FilterOperator.h"
#include "transform/Parameter.h"
#include "widgets/InterfaceHelpers.h"
#include "widgets/LineEditWithInsertControlChars.h"
#include "widgets/SingleColumnFilteredWidget.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QToolButton>
#include <QVector>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

namespace {

QString variablesHint()
{
    return QObject::tr("You can use column variables. e.g. $(1) to reference the first column value.\nSee 'Column "
                       "variables' in the help.");
}

} // namespace

IfTableWidget::IfTableWidget(QWidget *parent) : ColumnCellTableWidget(parent, true)
{
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    setColumnCount(4);
    setHorizontalHeaderLabels({tr("Logic"), tr("Column"), tr("Op."), tr("Value")});
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    horizontalHeader()->setStretchLastSection(true);
    // The position of a name in this list has to equal its operator code, since combos are set
    // from the code and read back by index.
    for (int code : filterOperators(true))
        m_operatorNames.append(filterOperatorName(code, true));
}

// A row's kind is stored as the item type of its label in cell column 0, and the table's logic
// relies on it rather than on the label's text. A row without a label gives -1, which matches no
// kind.
int IfTableWidget::rowKind(int row) const
{
    const QTableWidgetItem *label = item(row, 0);
    return label ? label->type() : -1;
}

// Only row 0 reads "IF"; an IF row further down reads "ELSE IF". The text thus depends on the
// position and has to be refreshed when rows are inserted or removed.
QString IfTableWidget::logicLabel(int kind, int row)
{
    switch (kind) {
    case IfRow:
        return row == 0 ? tr("IF") : tr("ELSE IF");
    case AndRow:
        return tr("AND");
    case ThenRow:
        return tr("  THEN=");
    case ElseRow:
        return tr("  ELSE=");
    default:
        return QString();
    }
}

// Names, samples and maps are stored before the rebuild because insertTestRow needs them. They
// stay in place for rows added later and for the rebuilds of onUp and onDown.
void IfTableWidget::setValue(const QStringList &columnNames, const QStringList &columnSamples, const IfTable &value,
                             const QHash<ColumnId, int> &columnNumbers)
{
    m_columnNumbers = columnNumbers;
    m_columnIds.clear();
    for (auto it = columnNumbers.constBegin(); it != columnNumbers.constEnd(); ++it)
        m_columnIds.insert(it.value(), it.key());
    m_names = QStringList{tr("<Any>")} + columnNames;
    m_samples = columnSamples;
    rebuild(value, {});
}

// Builds the rows from nothing, so the old cell widgets are gone afterwards. The table's signals
// are blocked throughout, and callers that changed the value announce it themselves.
// selectBranches holds branch indexes, not rows; an index out of range is ignored.
void IfTableWidget::rebuild(const IfTable &value, const QList<int> &selectBranches)
{
    {
        SignalsBlocker blocker;
        blocker.add(this);
        setRowCount(0);
        // The ELSE row goes in first, and each branch is then inserted above it, which keeps it
        // last.
        insertResultRow(0, ElseRow, value.elseValue);
        int row = 0;
        QList<int> ifRows;
        for (const IfBranch &branch : value.branches) {
            ifRows.append(row);
            // The THEN row is inserted first and the tests at the same position after it, so they
            // push it down to the end of the branch.
            insertResultRow(row, ThenRow, branch.result);
            insertConditionRows(row, branch, false);
            // A branch takes one row per test and one for its result: two tests at row 0 fill rows
            // 0 to 2, and the next branch starts at row 3.
            row += branch.tests.size() + 1;
        }
        updateLogicLabels();
        onOperatorChanged();
        clearSelection();
        for (int branch : selectBranches) {
            if (branch >= 0 && branch < ifRows.size())
                selectionModel()->select(model()->index(ifRows.at(branch), 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
}

void IfTableWidget::insertResultRow(int row, int kind, const QString &text)
{
    insertRow(row);
    // An item's type can't be changed once it is made, so the kind has to be given to the
    // constructor.
    auto *label = new QTableWidgetItem(logicLabel(kind, row), kind);
    // The table opens cells on any edit trigger, so the label must refuse editing.
    label->setFlags(label->flags() & ~Qt::ItemIsEditable);
    setItem(row, 0, label);
    // A result has neither column nor operator, so its field spans cell columns 1 to 3. It belongs
    // to cell column 1, which is where value() looks for it.
    setSpan(row, 1, 1, 3);
    auto *edit = new LineEditWithInsertControlChars(this);
    edit->setText(text);
    edit->setToolTip((kind == ThenRow ? tr("The value set if this test is met.") : tr("The value set if no tests are met."))
                     + QLatin1Char('\n') + variablesHint());
    edit->installEventFilter(this);
    setCellWidget(row, 1, edit);
    connect(edit, &QLineEdit::textEdited, this, &TableWidget::contentChanged);
}

// Lays out a test as label, column chooser, operator combo and value in cell columns 0 to 3;
// value() and onOperatorChanged count on these places. The value field's enabled state is not set
// here, so onOperatorChanged has to run after the insertion.
void IfTableWidget::insertTestRow(int row, int kind, const Condition &condition)
{
    insertRow(row);
    auto *label = new QTableWidgetItem(logicLabel(kind, row), kind);
    label->setFlags(label->flags() & ~Qt::ItemIsEditable);
    setItem(row, 0, label);
    // A column the map does not know gets index 0 and is shown as "<Any>".
    const int index = condition.column.isNull() ? 0 : m_columnNumbers.value(condition.column, 0);
    setColumnCell(row, 1, m_names, m_samples, index, tr("The column(s) to test."), false);
    // Rows added later get the same operator combo as rows filled from the value.
    QComboBox *combo = setComboCell(row, 2, m_operatorNames, condition.op);
    combo->setToolTip(tr("The test operation."));
    installOperatorDelegate(combo);
    connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &IfTableWidget::onOperatorChanged);
    auto *edit = new LineEditWithInsertControlChars(this);
    edit->setText(condition.value);
    edit->setToolTip(tr("The value you wish to test for (case and whitespace sensitive).") + QLatin1Char('\n')
                     + variablesHint());
    edit->installEventFilter(this);
    setCellWidget(row, 3, edit);
    connect(edit, &QLineEdit::textEdited, this, &TableWidget::contentChanged);
}

// Inserts the tests above whatever stands at that row now, the first as the IF row and the others
// as AND rows. The THEN row must already be there, and a branch without tests adds no rows.
void IfTableWidget::insertConditionRows(int row, const IfBranch &branch, bool select)
{
    for (int i = 0; i < branch.tests.size(); ++i)
        insertTestRow(row + i, i == 0 ? IfRow : AndRow, branch.tests.at(i));
    if (select && !branch.tests.isEmpty())
        focusRow(row);
}

// Besides moving to the row this gives the table the keyboard focus, so the Insert and Delete keys
// go on working after a button was clicked.
void IfTableWidget::focusRow(int row)
{
    scrollToItem(item(row, 0));
    setFocus();
    setCurrentCell(row, 0);
}

// Puts the branch after the one that holds the first selected row, or above the ELSE row when
// nothing is selected. With the rows IF, THEN, ELSE IF, THEN, ELSE and row 0 selected, the first
// THEN is row 1 and the new branch starts at row 2; with no selection it starts at row 4.
void IfTableWidget::insertBranch(const IfBranch &branch, bool select)
{
    // A table without rows has no ELSE row to insert above, so nothing is inserted.
    if (rowCount() > 0) {
        SignalsBlocker blocker;
        blocker.add(this);
        const QList<int> selected = selectedRows();
        int position = lastRow();
        if (!selected.isEmpty()) {
            position = lastRow();
            // If the ELSE row is the one selected, no THEN row follows it and the position stays
            // above ELSE.
            for (int row = selected.first(); row < rowCount(); ++row) {
                if (rowKind(row) == ThenRow) {
                    position = row + 1;
                    break;
                }
            }
        }
        insertResultRow(position, ThenRow, branch.result);
        insertConditionRows(position, branch, select);
        updateLogicLabels();
        onOperatorChanged();
    }
    // Both signals were blocked during the insertion and are sent now that the rows are complete,
    // so listeners don't read a branch without its tests.
    emit itemSelectionChanged();
    emit contentChanged();
}

// Needed after each insertion or removal: when the first branch is deleted, the next one moves to
// row 0 and its "ELSE IF" has to become "IF".
void IfTableWidget::updateLogicLabels()
{
    SignalsBlocker blocker;
    blocker.add(this);
    // The last row is the ELSE row, whose label does not depend on its position.
    for (int row = 0; row < rowCount() - 1; ++row) {
        if (rowKind(row) != IfRow)
            continue;
        const QString label = logicLabel(IfRow, row);
        if (item(row, 0)->text() != label)
            item(row, 0)->setText(label);
    }
}

// Reads the rows from top to bottom, gathering tests until a THEN row closes the branch. The rows
// IF, AND, THEN, ELSE give one branch with two tests and the ELSE value. The result is right only
// while the rows keep that order.
IfTable IfTableWidget::value() const
{
    IfTable table;
    QList<Condition> pending;
    for (int row = 0; row < rowCount(); ++row) {
        switch (rowKind(row)) {
        case IfRow:
        case AndRow: {
            SingleColumnFilteredWidget *chooser = columnCell(row, 1);
            auto *combo = qobject_cast<QComboBox *>(cellWidget(row, 2));
            auto *edit = qobject_cast<QLineEdit *>(cellWidget(row, 3));
            // This leaves the switch and not the loop: a test row without its three editors is
            // skipped and reading goes on.
            if (!chooser || !combo || !edit)
                break;
            const int index = chooser->currentIndex();
            pending.append(Condition(index > 0 ? m_columnIds.value(index) : ColumnId(),
                                     int(filterOperatorFromInt(combo->currentIndex())), edit->text()));
            break;
        }
        case ThenRow: {
            IfBranch branch;
            branch.tests = pending;
            auto *edit = qobject_cast<QLineEdit *>(cellWidget(row, 1));
            branch.result = edit ? edit->text() : QString();
            table.branches.append(branch);
            // Without this the next branch would also get the tests of this one.
            pending.clear();
            break;
        }
        case ElseRow: {
            auto *edit = qobject_cast<QLineEdit *>(cellWidget(row, 1));
            table.elseValue = edit ? edit->text() : QString();
            break;
        }
        default:
            break;
        }
    }
    return table;
}

QMap<int, int> IfTableWidget::selectedRowKindCounts() const
{
    QMap<int, int> counts;
    for (int row : selectedRows())
        ++counts[rowKind(row)];
    return counts;
}

// True for exactly one selected row that is not the ELSE row, because the new test must have one
// branch to go to. Any row of the branch will do.
bool IfTableWidget::canAddAnd() const
{
    const QMap<int, int> counts = selectedRowKindCounts();
    return counts.value(ElseRow) == 0 && counts.value(IfRow) + counts.value(AndRow) + counts.value(ThenRow) == 1;
}

// A selection that includes the ELSE row can't be deleted at all, even when other rows are
// selected with it.
bool IfTableWidget::canDelete() const
{
    const QMap<int, int> counts = selectedRowKindCounts();
    return counts.value(ElseRow) == 0 && counts.value(IfRow) + counts.value(AndRow) + counts.value(ThenRow) >= 1;
}

// Branches are moved by their IF rows, so a selection that also holds an AND, THEN or ELSE row is
// refused.
bool IfTableWidget::canMoveUp() const
{
    if (!TableWidget::canMoveUp())
        return false;
    const QMap<int, int> counts = selectedRowKindCounts();
    return counts.value(IfRow) > 0 && counts.value(AndRow) == 0 && counts.value(ThenRow) == 0
           && counts.value(ElseRow) == 0;
}

// One selected IF row with another IF row somewhere below it is enough. Selected rows of other
// kinds are passed over, as onDown does too.
bool IfTableWidget::canMoveDown() const
{
    if (!TableWidget::canMoveDown())
        return false;
    const QList<int> selected = selectedRows();
    for (int row : selected) {
        if (rowKind(row) != IfRow)
            continue;
        for (int below = row + 1; below < rowCount(); ++below) {
            if (rowKind(below) == IfRow)
                return true;
        }
    }
    return false;
}

// Counts the IF rows down to the given one. With IF, AND, THEN, ELSE IF, THEN, ELSE, row 1 gives
// 0, row 3 gives 1 and the ELSE row gives -1. The result is an index into value().branches only
// while each branch has an IF row, so an IF row must not be removed without the rest of its
// branch.
int IfTableWidget::branchOfRow(int row) const
{
    int branch = -1;
    for (int r = 0; r <= row && r < rowCount(); ++r) {
        if (rowKind(r) == IfRow)
            ++branch;
        if (rowKind(r) == ElseRow)
            return -1;
    }
    return branch;
}

void IfTableWidget::onAddIf()
{
    insertBranch(IfBranch::withOneCondition(), true);
    updateGeometry();
}

// Adds the test at the end of the selected row's branch, whichever of its rows is selected. The
// ELSE row has no THEN row below it, so nothing is added there.
void IfTableWidget::onAddAnd()
{
    {
        SignalsBlocker blocker;
        blocker.add(this);
        const QList<int> selected = selectedRows();
        if (selected.size() == 1) {
            for (int row = selected.first(); row < rowCount(); ++row) {
                if (rowKind(row) == ThenRow) {
                    insertTestRow(row, AndRow, Condition());
                    onOperatorChanged();
                    focusRow(row);
                    // The THEN row has just moved to row + 1, so without this break the loop would
                    // find it again and insert rows without end.
                    break;
                }
            }
        }
    }
    emit itemSelectionChanged();
    emit contentChanged();
    updateGeometry();
}

// Widens the selection to what can go on its own: an IF or THEN row takes its whole branch along,
// an AND row just itself. In IF, AND, THEN, ELSE IF, THEN, ELSE, selecting row 0 removes rows 0 to
// 2, row 1 removes only itself, and row 4 removes rows 3 and 4.
void IfTableWidget::onDel()
{
    {
        SignalsBlocker blocker;
        blocker.add(this);
        const QList<int> selected = selectedRows();
        if (selected.isEmpty())
            return;
        QList<int> remove = selected;
        for (int row : selected) {
            if (rowKind(row) == IfRow) {
                // The test looks at the row before r, so the THEN row itself is still added before
                // the loop stops.
                for (int r = row + 1; r < rowCount() && rowKind(r - 1) != ThenRow; ++r)
                    remove.append(r);
            } else if (rowKind(row) == ThenRow) {
                for (int r = row - 1; r >= 0; --r) {
                    remove.append(r);
                    if (rowKind(r) == IfRow)
                        break;
                }
            }
        }
        std::sort(remove.begin(), remove.end());
        // An IF and a THEN row of one branch selected together list its rows twice, and a second
        // removal at the same number would hit the row that moved up.
        remove.erase(std::unique(remove.begin(), remove.end()), remove.end());
        // Going from the bottom up keeps the row numbers still to be removed valid.
        for (int i = remove.size() - 1; i >= 0; --i) {
            if (rowKind(remove.at(i)) != ElseRow)
                removeRow(remove.at(i));
        }
        updateLogicLabels();
        // The row that moved into the place of the first removed one becomes current, or the last
        // row if the removal reached that far.
        const int current = std::min(selected.first(), lastRow());
        if (current >= 0)
            focusRow(current);
    }
    updateGeometry();
    emit itemSelectionChanged();
    emit contentChanged();
}

// Moves branches in the value and rebuilds the table from it, instead of moving rows with their
// cell widgets.
void IfTableWidget::onUp()
{
    IfTable table = value();
    QList<int> branches;
    for (int row : selectedRows()) {
        if (rowKind(row) == IfRow)
            branches.append(branchOfRow(row));
    }
    QList<int> moved;
    for (int branch : branches) {
        // moved holds the places the selected branches now have. A branch does not change place
        // with one handled just before it, so a selected block at the top stays as it is: with 0
        // and 1 selected, 0 can't rise and 1 finds 0 taken.
        if (branch > 0 && !moved.contains(branch - 1)) {
            table.branches.swapItemsAt(branch - 1, branch);
            moved.append(branch - 1);
        } else {
            moved.append(branch);
        }
    }
    rebuild(table, moved);
    emit itemSelectionChanged();
    emit contentChanged();
}

void IfTableWidget::onDown()
{
    IfTable table = value();
    QList<int> branches;
    for (int row : selectedRows()) {
        if (rowKind(row) == IfRow)
            branches.append(branchOfRow(row));
    }
    std::sort(branches.begin(), branches.end());
    // From the lowest selected branch up, each changes place with the branch below it, selected or
    // not: the last two selected thus swap, and the last branch alone stays where it is.
    QVector<int> order(table.branches.size());
    // order[i] is the former index of the branch now at place i, and it is swapped in step with
    // the table. For A, B, C, D with A and B selected, B changes with C and then A with C, which
    // gives C, A, B, D and the order 2, 0, 1, 3. Former indexes 0 and 1 are found at places 1 and
    // 2, which are selected again.
    std::iota(order.begin(), order.end(), 0);
    for (int i = branches.size() - 1; i >= 0; --i) {
        const int branch = branches.at(i);
        if (branch + 1 < table.branches.size()) {
            table.branches.swapItemsAt(branch, branch + 1);
            std::swap(order[branch], order[branch + 1]);
        }
    }
    QList<int> moved;
    for (int position = 0; position < order.size(); ++position) {
        if (branches.contains(order.at(position)))
            moved.append(position);
    }
    rebuild(table, moved);
    emit itemSelectionChanged();
    emit contentChanged();
}

void IfTableWidget::onOperatorChanged()
{
    for (int row = 0; row < rowCount(); ++row) {
        // Result rows have no operator, so their text fields stay enabled.
        if (rowKind(row) != IfRow && rowKind(row) != AndRow)
            continue;
        auto *combo = qobject_cast<QComboBox *>(cellWidget(row, 2));
        QWidget *edit = cellWidget(row, 3);
        if (combo && edit)
            edit->setEnabled(!isEmptinessOperator(int(filterOperatorFromInt(combo->currentIndex()))));
    }
}

// Delete, Backspace and Insert end here even when the selection doesn't allow the action. The
// checks are those of the buttons, except for whether columns can be edited: in that case the
// table is disabled and gets no keys.
void IfTableWidget::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (canDelete())
            onDel();
        return;
    case Qt::Key_Insert:
        if (event->modifiers() & Qt::ControlModifier) {
            if (canAddAnd())
                onAddAnd();
        } else {
            onAddIf();
        }
        return;
    default:
        QAbstractItemView::keyPressEvent(event);
    }
}

IfParameterWidget::IfParameterWidget(QWidget *parent, Parameter *parameter)
    : QWidget(parent), ParameterWidget(parameter)
{
    auto *layout = editorColumnLayout(this);
    auto *row = new QHBoxLayout;
    auto makeButton = [this, row](const char *icon, const QString &text, const QString &toolTip) {
        QToolButton *button = addRowButton(this, row, QLatin1String(icon), toolTip);
        // Buttons without a text stay plain icons.
        if (!text.isEmpty()) {
            button->setText(text);
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        }
        return button;
    };
    const auto native = [](const QKeySequence &keys) { return keys.toString(QKeySequence::NativeText); };
    m_elseIf = makeButton("add-button@2x.png", tr("ELSE IF"),
                          tr("Add an ELSE IF. (%1)").arg(native(QKeySequence(Qt::Key_Insert))));
    m_and = makeButton(
        "add-button@2x.png", tr("AND"),
        tr("Add an AND to an IF/ELSE IF. (%1)").arg(native(QKeySequence(Qt::CTRL | Qt::Key_Insert))));
    m_up = makeButton("arrow-up@2x.png", QString(), tr("Move selected IF/ELSE IF(s) up."));
    m_down = makeButton("arrow-down@2x.png", QString(), tr("Move selected IF/ELSE IF(s) down."));
    m_delete = makeButton("remove-button@2x.png", QString(),
                          tr("Remove the selected IF/ELSE IF(s) or AND(s). (%1)")
                              .arg(native(QKeySequence(Qt::Key_Delete))));
    row->addStretch();
    layout->addLayout(row);
    m_table = new IfTableWidget(this);
    m_table->installEventFilter(m_table);
    layout->addWidget(m_table);
    // Run before the connections are made, so the first fill can't be committed as a change.
    updateFromParameter();
    connect(m_elseIf, &QToolButton::clicked, m_table, &IfTableWidget::onAddIf);
    connect(m_and, &QToolButton::clicked, m_table, &IfTableWidget::onAddAnd);
    connect(m_up, &QToolButton::clicked, m_table, &IfTableWidget::onUp);
    connect(m_down, &QToolButton::clicked, m_table, &IfTableWidget::onDown);
    connect(m_delete, &QToolButton::clicked, m_table, &IfTableWidget::onDel);
    connect(m_table, &TableWidget::contentChanged, this, &IfParameterWidget::onChanged);
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &IfParameterWidget::onSelectionChanged);
    connect(m_table, &TableWidget::userInteraction, parameterSignals(), &ParameterSignals::userInteraction);
}

void IfParameterWidget::updateFromParameter()
{
    Parameter *p = parameter();
    if (!p)
        return;
    // True means the rows are left as they are; neither the columns nor the option's value is read
    // then.
    const bool pending = applyPendingValue();
    {
        // Keeps the rebuild from reaching onChanged, which would write the option while it is
        // being shown.
        SignalsBlocker blocker;
        blocker.add(this);
        blocker.add(m_table);
        QStringList names;
        QStringList samples;
        QHash<ColumnId, int> numbers;
        if (!pending && sourceColumns(&names, &samples))
            numbers = p->columnNumbersById();
        if (!pending)
            m_table->setValue(names, samples, p->ifTableValue(), numbers);
    }
    // Without the source's columns every test would read back as "<Any>".
    const bool editable = canEditColumns();
    m_table->setEnabled(editable);
    m_elseIf->setEnabled(editable);
    // The table's selection signal was blocked during the rebuild, so the buttons are brought up
    // to date directly.
    onSelectionChanged();
}

bool IfParameterWidget::isPopupOpen() const
{
    // Cell column 1 holds the column choosers and cell column 2 the operator combos.
    return m_table->isColumnPopupOpen(1) || m_table->isComboPopupOpen(2);
}

QVariant IfParameterWidget::value() const
{
    return ifTableToVariant(m_table->value());
}

void IfParameterWidget::onChanged()
{
    commitValue();
    // An edit can change what the current selection allows, for instance whether a branch still
    // has another one below it.
    onSelectionChanged();
}

// The ELSE IF button is not handled here because adding a branch needs no selection;
// updateFromParameter sets it.
void IfParameterWidget::onSelectionChanged()
{
    const bool editable = canEditColumns();
    m_and->setEnabled(editable && m_table->canAddAnd());
    m_delete->setEnabled(editable && m_table->canDelete());
    m_up->setEnabled(editable && m_table->canMoveUp());
    m_down->setEnabled(editable && m_table->canMoveDown());
}
