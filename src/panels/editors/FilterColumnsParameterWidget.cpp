// The filter terms editor: FilterColumnsTableWidget, a row per term (a column or "<Any>", an
// operator, a value) with copy and paste of the terms as text, and FilterColumnsParameterWidget,
// its buttons, the keep-or-remove and all-or-any choices and the summary line.
#include "panels/editors/FilterColumnsParameterWidget.h"

#include "data/Dataset.h"
#include "data/SignalsBlocker.h"
#include "panels/editors/OperatorComboBoxDelegate.h"
#include "panels/editors/PasteRows.h"
#include "transform/DataNode.h"
#include "transform/FilterOperator.h"
#include "transform/FilterTerms.h"
#include "transform/Parameter.h"
#include "widgets/BalloonTip.h"
#include "widgets/InterfaceHelpers.h"
#include "widgets/LineEditWithInsertControlChars.h"
#include "widgets/SingleColumnFilteredWidget.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMimeData>
#include <QTextStream>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString nativeKeyName(int key)
{
    return QKeySequence(key).toString(QKeySequence::NativeText);
}

// Nine terms are written out in the summary; a tenth that could be shown becomes an ellipsis and
// ends the list.
const int kMaxSummaryParts = 9;

} // namespace

FilterColumnsTableWidget::FilterColumnsTableWidget(QWidget *parent) : WarningFramed(parent, true)
{
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    setColumnCount(3);
    setHorizontalHeaderLabels({tr("Column"), tr("Op."), tr("Value")});
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    horizontalHeader()->setStretchLastSection(true);
    m_operatorTexts = operatorTexts();
}

// The texts have to stand in the order of the operator codes: setTermRow selects an entry by the
// term's code, and rowCondition reads the entry's index back as the code.
QStringList FilterColumnsTableWidget::operatorTexts()
{
    QStringList texts;
    for (int code : filterOperators(true))
        texts.append(filterOperatorName(code, true));
    return texts;
}

// Replaces the whole table content. The names and both number maps are set before the first row is
// built, because setTermRow looks up each term's column in them, as do rows added or pasted later.
void FilterColumnsTableWidget::setTerms(const QStringList &names, const QStringList &toolTips,
                                        const QList<Condition> &conditions, const QHash<ColumnId, int> &columnNumbers)
{
    m_columnNumbers = columnNumbers;
    m_columnIds.clear();
    for (auto it = columnNumbers.constBegin(); it != columnNumbers.constEnd(); ++it)
        m_columnIds.insert(it.value(), it.key());
    m_names = QStringList{tr("<Any>")} + names;
    m_toolTips = toolTips;
    setRowCount(conditions.size());
    for (int row = 0; row < conditions.size(); ++row)
        setTermRow(row, conditions.at(row));
    scrollToTop();
    // The rows were built without setting the value fields' enabled state, so one pass over the
    // finished table does it.
    onOperatorChanged();
}

// Replaces the three cell widgets of an existing row; a row number outside the table is ignored.
// The table's signals are blocked meanwhile, so a caller that wants the new row committed has to
// announce the change itself, as onPaste does.
void FilterColumnsTableWidget::setTermRow(int row, const Condition &condition)
{
    if (row < 0 || row >= rowCount())
        return;
    SignalsBlocker blocker;
    blocker.add(this);
    // A column that is missing from the number map looks up as 0, so its row shows "<Any>", just
    // like a term without a column.
    setColumnCell(row, 0, m_names, m_toolTips, condition.column.isNull() ? 0 : m_columnNumbers.value(condition.column),
                  tr("The column(s) to filter by."), false);
    QComboBox *combo = setComboCell(row, 1, m_operatorTexts, condition.op);
    combo->setToolTip(tr("The filter operation."));
    installOperatorDelegate(combo);
    connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &FilterColumnsTableWidget::onOperatorChanged);
    clearCell(row, 2);
    auto *edit = new LineEditWithInsertControlChars(this);
    edit->setText(condition.value);
    edit->setToolTip(tr("The term you wish to filter on (whitespace sensitive).\nYou can use column variables. e.g. "
                        "$(1) to reference the first column value.\nSee 'Column variables' in the help."));
    edit->installEventFilter(this);
    setCellWidget(row, 2, edit);
    // textEdited reports typing by the user but not setText, so filling the field from code is not
    // taken for a content change.
    connect(edit, &QLineEdit::textEdited, this, &TableWidget::contentChanged);
}

// Zero, a negative number and a number that no column has all give the default id. Pasted text can
// hold any of these.
ColumnId FilterColumnsTableWidget::columnIdForNumber(int number) const
{
    return number > 0 ? m_columnIds.value(number) : ColumnId();
}

// Reads the term from the row's widgets. When one of the three is missing, complete is set to
// false and the condition returned is a mere default that callers must not use.
Condition FilterColumnsTableWidget::rowCondition(int row, bool *complete) const
{
    SingleColumnFilteredWidget *chooser = columnCell(row, 0);
    auto *combo = qobject_cast<QComboBox *>(cellWidget(row, 1));
    auto *edit = qobject_cast<QLineEdit *>(cellWidget(row, 2));
    *complete = chooser && combo && edit;
    if (!*complete)
        return Condition();
    return Condition(columnIdForNumber(chooser->currentIndex()), int(filterOperatorFromInt(combo->currentIndex())),
                     edit->text());
}

// Incomplete rows are left out, so the list can be shorter than the table and its positions need
// not be row numbers.
QList<Condition> FilterColumnsTableWidget::conditions() const
{
    QList<Condition> list;
    for (int row = 0; row < rowCount(); ++row) {
        bool complete = false;
        const Condition condition = rowCondition(row, &complete);
        if (complete)
            list.append(condition);
    }
    return list;
}

void FilterColumnsTableWidget::onAdd()
{
    appendRow([this](int row) { setTermRow(row, Condition()); });
}

// Copies the terms of the whole table, whatever is selected, as three fields each: column number,
// operator code and value. onPaste reads the same layout. A term on column 2 with operator code 1
// and value x becomes the fields 2, 1 and x; "<Any>" is written as 0.
void FilterColumnsTableWidget::onCopy()
{
    const QList<Condition> terms = conditions();
    Dataset table;
    table.setColumnCount(3);
    for (const Condition &term : terms) {
        // The number is written rather than the id, since onPaste looks columns up by number in
        // the table it pastes into.
        table.appendRow({QString::number(term.column.isNull() ? 0 : m_columnNumbers.value(term.column)),
                         QString::number(term.op), term.value},
                        true);
    }
    auto *data = new QMimeData;
    data->setText(table.toText(0));
    // The clipboard takes ownership of the data object, so it is not deleted here.
    QApplication::clipboard()->setMimeData(data);
}

// Pasted fields are laid over a start term, which is the last row's term if that row is complete
// and a default one otherwise. If the last row tests column 2, a single pasted field x replaces
// the value and leaves column 2 and the operator as they were.
void FilterColumnsTableWidget::onPaste()
{
    Condition condition;
    if (rowCount() > 0) {
        bool complete = false;
        const Condition last = rowCondition(lastRow(), &complete);
        if (complete)
            condition = last;
    }
    const auto fill = [this](Condition &c, const QStringList &fields, int columns) {
        if (columns >= 3) {
            // Text that is not a number converts to 0 and so means "<Any>".
            c.column = columnIdForNumber(fields.at(0).trimmed().toInt());
            c.op = int(filterOperatorFromInt(fields.at(1).trimmed().toInt()));
            // The value is not trimmed, unlike the two numbers before it, because matching is
            // sensitive to whitespace.
            c.value = fields.at(2);
        } else if (columns == 2) {
            // Two fields are a column and a value; the operator stays that of the start term.
            c.column = columnIdForNumber(fields.at(0).trimmed().toInt());
            c.value = fields.at(1);
        } else if (columns == 1) {
            c.value = fields.at(0);
        }
    };
    // Without a successful paste there is nothing to announce, and so nothing is committed.
    if (!pasteTermRows(this, condition, fill, [this](int row, const Condition &c) { setTermRow(row, c); }))
        return;
    updateGeometry();
    // setTermRow works with the table's signals blocked, so the paste is announced here, once for
    // all its rows.
    emit contentChanged();
}

// An operator that tests for emptiness needs no value, so its row's value field is disabled. The
// field keeps its text, which conditions() still returns, and the text is usable again when
// another operator is chosen. Each call goes over the whole table, so it need not know which combo
// changed.
void FilterColumnsTableWidget::onOperatorChanged()
{
    for (int row = 0; row < rowCount(); ++row) {
        auto *combo = qobject_cast<QComboBox *>(cellWidget(row, 1));
        QWidget *edit = cellWidget(row, 2);
        if (combo && edit)
            edit->setEnabled(!isEmptinessOperator(combo->currentIndex()));
    }
}

void FilterColumnsTableWidget::keyPressEvent(QKeyEvent *event)
{
    if (handleRowKeys(event, [this] { onAdd(); }))
        return;
    QTableWidget::keyPressEvent(event);
}

QString FilterColumnsTableWidget::emptyHint() const
{
    return rowCount() == 0 ? tr("Add filter terms") : QString();
}

FilterColumnsParameterWidget::FilterColumnsParameterWidget(QWidget *parent, Parameter *parameter)
    : QWidget(parent), ParameterWidget(parameter)
{
    auto *layout = editorColumnLayout(this);
    auto *row = new QHBoxLayout;
    auto makeButton = [this, row](const char *icon, const QString &toolTip) {
        return addRowButton(this, row, QLatin1String(icon), toolTip);
    };
    m_add = makeButton("add-button@2x.png", tr("Add a filter. (%1)").arg(nativeKeyName(Qt::Key_Insert)));
    m_remove = makeButton("remove-button@2x.png",
                          tr("Remove selected filter term(s). (%1)").arg(nativeKeyName(Qt::Key_Delete)));
    m_copy = makeButton("clipboard-arrow-right-circle_2@2x.png", tr("Copy filter terms to the clipboard."));
    m_paste = makeButton("clipboard-arrow-right-circle@2x.png",
                         tr("Paste in filter terms from the clipboard. Click the ? button for details."));
    m_removeAll = makeButton("cancel@2x.png", tr("Remove all filter term(s)."));
    row->addStretch();
    m_keepCombo = new QComboBox(this);
    m_keepCombo->addItems({tr("Keep"), tr("Remove")});
    m_keepCombo->setToolTip(tr("Choose whether to keep or remove matches."));
    m_matchCombo = new QComboBox(this);
    m_matchCombo->addItems({tr("Matching all (AND)"), tr("Matching any (OR)")});
    m_matchCombo->setToolTip(tr("Choose whether *all* filter terms have to match (e.g. terms 1 AND 2 AND 3) or *any* "
                                "filter term to match (e.g. terms 1 OR 2 OR 3)."));
    installWheelFilter(m_keepCombo);
    installWheelFilter(m_matchCombo);
    row->addWidget(m_keepCombo);
    row->addWidget(m_matchCombo);
    layout->addLayout(row);
    m_table = new FilterColumnsTableWidget(this);
    // The table is also its own event filter, so that the filter it installs on its cell widgets
    // sees the table's events as well.
    m_table->installEventFilter(m_table);
    layout->addWidget(m_table);
    m_summary = new QLabel(this);
    // Column names and values are data: never markup.
    m_summary->setTextFormat(Qt::PlainText);
    QFont italic = m_summary->font();
    italic.setItalic(true);
    m_summary->setFont(italic);
    m_summary->setAlignment(Qt::AlignHCenter);
    m_summary->setWordWrap(true);
    m_summary->setToolTip(tr("Summary of current filter."));
    layout->addWidget(m_summary);

    // The first fill comes before the connections below, so it cannot reach onChanged and commit a
    // value nobody edited.
    updateFromParameter();
    // updateFromParameter returns early when there is no parameter, so the copy button gets its
    // state here in that case too.
    m_copy->setEnabled(m_table->rowCount() > 0);

    connect(m_add, &QToolButton::clicked, m_table, &FilterColumnsTableWidget::onAdd);
    connect(m_remove, &QToolButton::clicked, m_table, &TableWidget::onDel);
    connect(m_paste, &QToolButton::clicked, m_table, &FilterColumnsTableWidget::onPaste);
    connect(m_copy, &QToolButton::clicked, m_table, &FilterColumnsTableWidget::onCopy);
    connect(m_removeAll, &QToolButton::clicked, m_table, &TableWidget::onClear);
    connect(m_keepCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &FilterColumnsParameterWidget::onChanged);
    connect(m_matchCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &FilterColumnsParameterWidget::onChanged);
    connect(m_table, &TableWidget::contentChanged, this, &FilterColumnsParameterWidget::onChanged);
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &FilterColumnsParameterWidget::onSelectionChanged);
    connect(m_table, &TableWidget::userInteraction, parameterSignals(), &ParameterSignals::userInteraction);
    updateSummary();
}

// Loads the option into the widgets. When applyPendingValue returns true the table is left as it
// is and just the two combos are set; otherwise setTerms rebuilds the rows, which replaces each
// cell widget and with it any cursor or open popup.
void FilterColumnsParameterWidget::updateFromParameter()
{
    Parameter *p = parameter();
    if (!p)
        return;
    const bool pending = applyPendingValue();
    QStringList names;
    QStringList samples;
    {
        // Setting the combos would otherwise run onChanged, which would commit a value read from
        // half-filled widgets.
        SignalsBlocker blocker;
        blocker.add(this);
        blocker.add(m_keepCombo);
        blocker.add(m_matchCombo);
        blocker.add(m_table);
        const FilterTerms terms = p->filterTermsValue();
        QHash<ColumnId, int> numbers;
        // When the source's columns can't be read the numbers stay empty. Every term then shows
        // "<Any>", which is harmless only because updateEnabling locks the rows in that state.
        if (!pending && sourceColumns(&names, &samples))
            numbers = p->columnNumbersById();
        m_keepCombo->setCurrentIndex(terms.keep ? 0 : 1);
        m_matchCombo->setCurrentIndex(terms.matchAny ? 1 : 0);
        if (!pending)
            m_table->setTerms(names, samples, terms.terms, numbers);
    }
    // updateEnabling leaves the add button alone; its state depends on whether column names were
    // read just now.
    m_add->setEnabled(!names.isEmpty());
    updateEnabling();
    updateMatchCombo();
    updateSummary();
}

// Runs after loading, after each content change and on each new selection, as the remove button
// depends on the selected rows. The match combo is left to updateMatchCombo, which looks at the
// number of terms too.
void FilterColumnsParameterWidget::updateEnabling()
{
    // Without the source's columns the rows would read back as "<Any>": every control that writes
    // the terms waits for them.
    const bool editable = canEditColumns();
    m_table->setEnabled(editable);
    m_keepCombo->setEnabled(editable);
    m_paste->setEnabled(editable);
    m_remove->setEnabled(editable && m_table->selectedRowCount() > 0);
    m_removeAll->setEnabled(editable && m_table->rowCount() > 0);
    m_copy->setEnabled(m_table->rowCount() > 0);
}

// Cell column 0 holds the column choosers and cell column 1 the operator combos, so these are the
// two asked for open popups.
bool FilterColumnsParameterWidget::isPopupOpen() const
{
    return (m_keepCombo->view() && m_keepCombo->view()->isVisible())
           || (m_matchCombo->view() && m_matchCombo->view()->isVisible()) || m_table->isColumnPopupOpen(0)
           || m_table->isComboPopupOpen(1);
}

// Built from the widgets alone, not from the option. The combo indexes are the rule here: entry 0
// of the first means keep and entry 1 of the second means match any, so reordering the items in
// the constructor would turn the meaning round.
QVariant FilterColumnsParameterWidget::value() const
{
    FilterTerms terms;
    terms.keep = m_keepCombo->currentIndex() == 0;
    terms.matchAny = m_matchCombo->currentIndex() == 1;
    terms.terms = m_table->conditions();
    return filterTermsToVariant(terms);
}

void FilterColumnsParameterWidget::onChanged()
{
    // The commit has to come first, because updateSummary reads the terms from the option and not
    // from the widgets.
    commitValue();
    updateEnabling();
    updateMatchCombo();
    updateSummary();
}

void FilterColumnsParameterWidget::onSelectionChanged()
{
    updateEnabling();
}

// With no term or a single one, matching all and matching any give the same result, so the combo
// is disabled. It keeps its setting, which value() still stores.
void FilterColumnsParameterWidget::updateMatchCombo()
{
    const bool enable = m_table->rowCount() > 1 && canEditColumns();
    m_matchCombo->setEnabled(enable);
    // At two rows the choice begins to matter, so this is the moment for the tip.
    if (enable && m_table->rowCount() == 2) {
        showBalloonTipOnce(m_matchCombo, nullptr, QStringLiteral("tip_filter_all_any"), tr("Match type"),
                           tr("Choose to match all or any filter terms."), QString(), 20000, true, true, false);
    }
}

// Writes the committed option as a sentence. Column names come from the source's dataset, so until
// the source is processed the label keeps its former text.
void FilterColumnsParameterWidget::updateSummary()
{
    Parameter *p = parameter();
    // columnSource() is used below without a test of its own, so this check must stay ahead of it.
    if (!p || !isColumnSourceProcessed())
        return;
    const FilterTerms terms = p->filterTermsValue();
    if (terms.terms.isEmpty()) {
        m_summary->setText(tr("No filter terms"));
        return;
    }
    const Dataset &data = columnSource()->dataset();
    QStringList parts;
    for (const Condition &term : terms.terms) {
        QString column;
        if (term.column.isNull()) {
            column = tr("<Any>");
        } else {
            const ColumnIndex index = data.indexOfColumnId(term.column);
            // A term whose column the source no longer has can't be named and is left out of the
            // summary; the option keeps it.
            if (!index.isValid())
                continue;
            column = data.columnName(index);
        }
        // Tested only once a further term is ready to be shown, so exactly nine terms appear
        // without an ellipsis and ten appear as nine and an ellipsis.
        if (parts.size() == kMaxSummaryParts) {
            parts.append(QString(QChar(0x2026)));
            break;
        }
        const QString op = filterOperatorName(term.op, true);
        // The arguments are passed in one call because chained arg calls would also replace a
        // marker such as %2 that happens to stand in a column name or value.
        parts.append(isEmptinessOperator(term.op) ? QStringLiteral("(%1 %2)").arg(column, op)
                                                  : QStringLiteral("(%1 %2 '%3')").arg(column, op, term.value));
    }
    m_summary->setText(QStringLiteral("%1 %2").arg(terms.keep ? tr("Keep") : tr("Remove"),
                                                   parts.join(terms.matchAny ? QStringLiteral(" OR ")
                                                                             : QStringLiteral(" AND "))));
}
