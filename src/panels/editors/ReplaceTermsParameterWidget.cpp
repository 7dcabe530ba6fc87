/*
 * Edits a list of replace terms as table rows, each with a match type, a text to find and its
 * replacement. The cell widgets are the only store: setRow writes a term into them and rowTerm
 * reads it back whenever the value is needed. Typing or pasting makes the table emit
 * contentChanged, on which the editor commits the whole list and refreshes its buttons. In the
 * other direction the parameter's terms refill the table with signals blocked, so that a refresh
 * is not taken for an edit.
 */
#include "panels/editors/ReplaceTermsParameterWidget.h"

#include "data/Dataset.h"
#include "data/SignalsBlocker.h"
#include "panels/editors/PasteRows.h"
#include "settings/Options.h"
#include "transform/Parameter.h"
#include "widgets/InterfaceHelpers.h"
#include "widgets/LineEditWithInsertControlChars.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMimeData>
#include <QTextStream>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString nativeKeyName(int key)
{
    return QKeySequence(key).toString(QKeySequence::NativeText);
}

} // namespace

ReplaceTableWidget::ReplaceTableWidget(QWidget *parent) : WarningFramed(parent, true)
{
    // The names must stay in the numeric order of the match types, because the index of a combo
    // entry is converted straight to a match type and back.
    for (MatchType type : matchTypes())
        m_matchTypeNames.append(matchTypeName(type));
    setColumnCount(3);
    setHorizontalHeaderLabels({tr("Match Type"), tr("Replace"), tr("With")});
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    installEventFilter(this);
}

// Replaces the whole content. Surplus rows are dropped by the new row count, and the others get
// new cells.
void ReplaceTableWidget::setTerms(const QList<ReplaceTerm> &terms)
{
    setRowCount(terms.size());
    for (int row = 0; row < terms.size(); ++row)
        setRow(row, terms.at(row));
    // setRow leaves the find fields' enabled state alone, so one pass after the last row sets it
    // for the whole table.
    onComboChanged();
    scrollToTop();
}

// Fills a row that already exists; an index out of range is ignored. The table's signals are
// blocked meanwhile, so a caller that makes a user change must announce it, and must call
// onComboChanged as well.
void ReplaceTableWidget::setRow(int row, const ReplaceTerm &term)
{
    if (row < 0 || row >= rowCount())
        return;
    SignalsBlocker blocker;
    blocker.add(this);
    QComboBox *combo = setComboCell(row, 0, m_matchTypeNames, int(matchTypeFromInt(term.matchType)));
    combo->setToolTip(tr("The match type."));
    connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ReplaceTableWidget::onComboChanged);
    auto makeField = [this, row](int column, const QString &text, const QString &toolTip) {
        clearCell(row, column);
        auto *edit = new LineEditWithInsertControlChars(this);
        edit->setText(text);
        edit->setAttribute(Qt::WA_MacSmallSize);
        edit->setToolTip(toolTip);
        // The table sees the field's events before the field does.
        edit->installEventFilter(this);
        setCellWidget(row, column, edit);
        // textEdited comes from the user's typing and not from setText, so filling a field is not
        // announced as a change.
        connect(edit, &QLineEdit::textEdited, this, &TableWidget::contentChanged);
    };
    makeField(1, term.find,
              tr("The value to replace.\nYou can use column variables. e.g. $(1) to reference the first column "
                 "value.\nSee 'Column variables' in the help."));
    makeField(2, term.replace,
              tr("The value to replace it with.\nYou can use column variables. e.g. $(1) to reference the first "
                 "column value.\nSee 'Column variables' in the help."));
}

// Returns false and leaves the term untouched when a cell lacks its widget. onPaste relies on this
// to keep its default term.
bool ReplaceTableWidget::rowTerm(int row, ReplaceTerm *term) const
{
    auto *combo = qobject_cast<QComboBox *>(cellWidget(row, 0));
    auto *find = qobject_cast<QLineEdit *>(cellWidget(row, 1));
    auto *replace = qobject_cast<QLineEdit *>(cellWidget(row, 2));
    if (!combo || !find || !replace)
        return false;
    *term = ReplaceTerm(int(matchTypeFromInt(combo->currentIndex())), find->text(), replace->text());
    return true;
}

// Rows without a full set of widgets are left out, so the list can be shorter than the row count.
QList<ReplaceTerm> ReplaceTableWidget::terms() const
{
    QList<ReplaceTerm> list;
    for (int row = 0; row < rowCount(); ++row) {
        ReplaceTerm term;
        if (rowTerm(row, &term))
            list.append(term);
    }
    return list;
}

void ReplaceTableWidget::onAdd()
{
    appendRow([this](int row) {
        setRow(row, ReplaceTerm());
        onComboChanged();
    });
}

// Writes the three columns that onPaste reads. The match type goes out as its number, not its
// displayed name, because onPaste converts that field with toInt.
void ReplaceTableWidget::onCopy()
{
    Dataset table;
    table.setColumnCount(3);
    for (const ReplaceTerm &term : terms())
        table.appendRow({QString::number(term.matchType), term.find, term.replace}, true);
    auto *data = new QMimeData;
    data->setText(table.toText(0));
    // The clipboard takes ownership of the data.
    QApplication::clipboard()->setMimeData(data);
}

void ReplaceTableWidget::onPaste()
{
    // Pasted rows with fewer than three columns take the rest from this term: the one in
    // lastRow(), or a default term when the table is empty.
    ReplaceTerm term;
    if (rowCount() > 0)
        rowTerm(lastRow(), &term);
    // The column count decides what the fields mean. Three are match type, find and replacement;
    // two are find and replacement, with the match type kept; one is the find text alone. So a and
    // b in two columns replace a with b under the match type already in the term.
    const auto fill = [](ReplaceTerm &t, const QStringList &fields, int columns) {
        if (columns >= 3) {
            // Text that is not a number reads as 0.
            t.matchType = int(matchTypeFromInt(fields.at(0).trimmed().toInt()));
            t.find = fields.at(1);
            t.replace = fields.at(2);
        } else if (columns == 2) {
            t.find = fields.at(0);
            t.replace = fields.at(1);
        } else if (columns == 1) {
            t.find = fields.at(0);
        }
    };
    if (!pasteTermRows(this, term, fill, [this](int row, const ReplaceTerm &t) { setRow(row, t); }))
        return;
    onComboChanged();
    updateGeometry();
    // setRow is silent, so the paste is announced here, after the last row is filled and the find
    // fields are set.
    emit contentChanged();
}

// The combo's signal carries the new index but not the row, so every row is checked. A disabled
// find field keeps its text, which terms() still returns.
void ReplaceTableWidget::onComboChanged()
{
    for (int row = 0; row < rowCount(); ++row) {
        auto *combo = qobject_cast<QComboBox *>(cellWidget(row, 0));
        QWidget *find = cellWidget(row, 1);
        if (combo && find)
            find->setEnabled(matchTypeNeedsText(matchTypeFromInt(combo->currentIndex())));
    }
}

void ReplaceTableWidget::keyPressEvent(QKeyEvent *event)
{
    // Row keys are tried first, with onAdd as the action that adds a row; the base class gets what
    // is left.
    if (handleRowKeys(event, [this] { onAdd(); }))
        return;
    TableWidget::keyPressEvent(event);
}

QString ReplaceTableWidget::emptyHint() const
{
    return rowCount() == 0 ? tr("Add replace terms") : QString();
}

ReplaceTermsParameterWidget::ReplaceTermsParameterWidget(QWidget *parent, Parameter *parameter)
    : QWidget(parent), ParameterWidget(parameter)
{
    auto *layout = editorColumnLayout(this);
    auto *row = new QHBoxLayout;
    // The order matters: the connections below and onSelectionChanged address the buttons by their
    // index here, from 0 for add to 6 for remove all. A new button in between shifts those
    // numbers.
    const QList<QPair<const char *, QString>> buttons{
        {"add-button@2x.png", tr("Add a replace term. (%1)").arg(nativeKeyName(Qt::Key_Insert))},
        {"arrow-up@2x.png", tr("Move selected replace term(s) up.")},
        {"arrow-down@2x.png", tr("Move selected replace term(s) down.")},
        {"remove-button@2x.png",
         tr("Remove selected replace term(s). (%1)").arg(nativeKeyName(Qt::Key_Delete))},
        {"clipboard-arrow-right-circle_2@2x.png", tr("Copy replacement terms to the clipboard.")},
        {"clipboard-arrow-right-circle@2x.png",
         tr("Paste in replacement terms from the clipboard. Click the ? button for details.")},
        {"cancel@2x.png", tr("Remove all replacement term(s).")}};
    for (const auto &button : buttons)
        m_buttons.append(addRowButton(this, row, QLatin1String(button.first), button.second));
    row->addStretch();
    layout->addLayout(row);
    m_table = new ReplaceTableWidget(this);
    layout->addWidget(m_table);
    if (parameter) {
        SignalsBlocker blocker;
        blocker.add(this);
        blocker.add(m_table);
        // A pending value has to be applied before the terms are read, or the table would show the
        // old ones.
        parameter->applyPending();
        m_table->setTerms(parameter->replaceTermsValue());
        // Called directly because the selection signal is not connected yet.
        onSelectionChanged();
    }
    copyButton()->setEnabled(m_table->rowCount() > 0);
    connect(m_buttons.at(0), &QToolButton::clicked, m_table, &ReplaceTableWidget::onAdd);
    connect(m_buttons.at(1), &QToolButton::clicked, m_table, &TableWidget::onUp);
    connect(m_buttons.at(2), &QToolButton::clicked, m_table, &TableWidget::onDown);
    connect(m_buttons.at(3), &QToolButton::clicked, m_table, &TableWidget::onDel);
    connect(m_buttons.at(4), &QToolButton::clicked, m_table, &ReplaceTableWidget::onCopy);
    connect(m_buttons.at(5), &QToolButton::clicked, m_table, &ReplaceTableWidget::onPaste);
    connect(m_buttons.at(6), &QToolButton::clicked, m_table, &TableWidget::onClear);
    connect(m_table, &TableWidget::contentChanged, this, &ReplaceTermsParameterWidget::onChanged);
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &ReplaceTermsParameterWidget::onSelectionChanged);
    connect(m_table, &TableWidget::userInteraction, parameterSignals(), &ParameterSignals::userInteraction);
}

void ReplaceTermsParameterWidget::updateFromParameter()
{
    Parameter *p = parameter();
    if (!p)
        return;
    applyPendingValue();
    {
        SignalsBlocker blocker;
        blocker.add(this);
        blocker.add(m_table);
        m_table->setTerms(p->replaceTermsValue());
    }
    // The table's signals were blocked during the refill, so the buttons are brought up to date by
    // hand.
    onSelectionChanged();
}

bool ReplaceTermsParameterWidget::isPopupOpen() const
{
    // Column 0 is the only one with combo boxes; the others hold line edits.
    return m_table->isComboPopupOpen(0);
}

QVariant ReplaceTermsParameterWidget::value() const
{
    return replaceTermsToVariant(m_table->terms());
}

// Adding or removing rows can change what the buttons allow without a change of selection, so
// their state is refreshed here too.
void ReplaceTermsParameterWidget::onChanged()
{
    commitValue();
    onSelectionChanged();
    copyButton()->setEnabled(m_table->rowCount() > 0);
}

// Remove needs a selected row, while remove all needs only a row in the table.
void ReplaceTermsParameterWidget::onSelectionChanged()
{
    m_buttons.at(3)->setEnabled(m_table->selectedRowCount() > 0);
    m_buttons.at(1)->setEnabled(m_table->canMoveUp());
    m_buttons.at(2)->setEnabled(m_table->canMoveDown());
    m_buttons.at(6)->setEnabled(m_table->rowCount() > 0);
}
