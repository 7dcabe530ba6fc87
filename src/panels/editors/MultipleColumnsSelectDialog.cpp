// MultipleColumnsSelectDialog: columns checked or unchecked by a rule over their names or values,
// with a preview of what would change; each Apply changes the choice and tells the editor behind.
#include "panels/editors/MultipleColumnsSelectDialog.h"

#include "data/TableAccess.h"
#include "widgets/BalloonTip.h"
#include "widgets/DelayedEditLineEdit.h"
#include "widgets/InterfaceHelpers.h"
#include "widgets/WaitCursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <QVBoxLayout>

namespace {

// Rules 0 to 3 test the column name and need no rows; the rules from 4 on read cell values.
const int kNameRules = 4;
// Limits each of the two name lists in the preview, not the number of columns that are changed.
const int kListedNames = 20;

// The position of a text here is the rule number that ruleToolTip(), onSelectComboChanged() and
// matchingColumns() switch on, so a reordering or insertion must be carried through all of them.
// Rules 0 to 3 look at names, 4 to 9 compare values with the typed text, 10 to 12 test for
// emptiness, and 13 and 14 compare the values of a column with each other.
QStringList ruleTexts()
{
    return {QObject::tr("Column name contains"),       QObject::tr("Column name doesn't contain"),
            QObject::tr("Column name matches regex"),  QObject::tr("Column name doesn't match regex"),
            QObject::tr("All values are equal to"),    QObject::tr("Any value is equal to"),
            QObject::tr("No values are equal to"),     QObject::tr("All values match regex"),
            QObject::tr("Any value matches regex"),    QObject::tr("No values match regex"),
            QObject::tr("All values are empty"),       QObject::tr("Any value is empty"),
            QObject::tr("No values are empty"),        QObject::tr("All values are the same"),
            QObject::tr("All values are different")};
}

// Describes the text field for the given rule. Rules from 10 on take no text, so they get an empty
// tip.
QString ruleToolTip(int rule)
{
    switch (rule) {
    case 0:
        return QObject::tr("Text contained in column name.");
    case 1:
        return QObject::tr("Text not contained in column name.");
    case 2:
        return QObject::tr("Regular expression that matches column name.");
    case 3:
        return QObject::tr("Regular expression that doesn't match column name.");
    case 4:
        return QObject::tr("Text that all values in a column must be equal to.");
    case 5:
        return QObject::tr("Text that 1 or more values in a column must be equal to.");
    case 6:
        return QObject::tr("Text that no values in a column must be equal to.");
    case 7:
        return QObject::tr("Regular expression that matches all value in a column.");
    case 8:
        return QObject::tr("Regular expression that matches 1 or more values in a column.");
    case 9:
        return QObject::tr("Regular expression that no values in a column must match.");
    default:
        return QString();
    }
}

} // namespace

// Builds the widgets and chooses the starting action and rules before the change signals are
// connected, so that this setup doesn't trigger previews of its own.
MultipleColumnsSelectDialog::MultipleColumnsSelectDialog(QWidget *parent, const Dataset &dataset,
                                                         const QList<int> &checkedColumns, bool fewerThanHalfChecked)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                           | Qt::WindowCloseButtonHint)
    , m_dataset(dataset)
    , m_checkedColumns(checkedColumns)
{
    setWindowTitle(tr("Select Columns"));
    resize(517, 200);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    m_checkUncheckComboBox = new QComboBox(this);
    m_checkUncheckComboBox->addItems({tr("Check"), tr("Uncheck")});
    m_checkUncheckComboBox->setToolTip(tr("Whether to check or uncheck matching columns."));
    m_selectComboBox = new QComboBox(this);
    m_selectComboBox->setToolTip(tr("Column matching criteria."));
    m_matchEdit = new DelayedEditLineEdit(this);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHorizontalStretch(1);
    m_matchEdit->setSizePolicy(policy);
    m_matchEdit->setMinimumWidth(100);
    m_matchEdit->setToolTip(tr("Match text/regex. Sensitive to whitespace."));
    m_caseCheckBox = new QCheckBox(tr("case sensitive"), this);
    m_caseCheckBox->setChecked(true);
    m_caseCheckBox->setToolTip(tr("Check for case sensitive matching."));
    row->addWidget(m_checkUncheckComboBox);
    row->addWidget(new QLabel(tr("columns where"), this));
    row->addWidget(m_selectComboBox);
    row->addWidget(m_matchEdit);
    row->addWidget(m_caseCheckBox);
    row->addStretch();
    layout->addLayout(row);
    m_resultsEdit = new QPlainTextEdit(this);
    m_resultsEdit->setReadOnly(true);
    m_resultsEdit->setToolTip(tr("Results are displayed here."));
    layout->addWidget(m_resultsEdit);
    // Close ends the dialog through rejected(). Apply belongs to neither accepted() nor
    // rejected(), so its click is connected separately below and leaves the dialog open. The
    // caller therefore has to ask hasChanges() instead of relying on the result of exec().
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Apply | QDialogButtonBox::Close, Qt::Horizontal, this);
    layout->addWidget(m_buttonBox);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setTabOrder(m_checkUncheckComboBox, m_selectComboBox);
    setTabOrder(m_selectComboBox, m_matchEdit);
    setTabOrder(m_matchEdit, m_caseCheckBox);
    setTabOrder(m_caseCheckBox, m_resultsEdit);

    // Index 1 is "Uncheck", the likelier wish when half or more of the columns are already ticked.
    if (!fewerThanHalfChecked)
        m_checkUncheckComboBox->setCurrentIndex(1);
    QStringList rules = ruleTexts();
    // Without rows there are no values to test, so just the name rules are offered. They come
    // first in the list, which keeps the combo index equal to the rule number after the cut.
    if (m_dataset.rowCount() == 0)
        rules = rules.mid(0, kNameRules);
    m_selectComboBox->addItems(rules);
    // onPreviewChanges() reads the field's hidden flag, which a new child widget carries until it
    // is shown; clearing it here makes the first preview treat the field as in use.
    m_matchEdit->setVisible(true);
    m_matchEdit->setToolTip(ruleToolTip(0));
    // The field is still empty at this point, so this leaves the results blank and nothing
    // pending.
    onPreviewChanges();
    QPushButton *apply = m_buttonBox->button(QDialogButtonBox::Apply);
    apply->setToolTip(tr("Check/Uncheck columns, as shown in the results above."));
    m_buttonBox->button(QDialogButtonBox::Close)->setToolTip(tr("Close the window and process any changes."));
    connect(m_checkUncheckComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MultipleColumnsSelectDialog::onPreviewChanges);
    connect(m_matchEdit, &DelayedEditLineEdit::delayedEditTextChanged, this,
            &MultipleColumnsSelectDialog::onPreviewChanges);
    connect(m_caseCheckBox, &QCheckBox::toggled, this, &MultipleColumnsSelectDialog::onPreviewChanges);
    connect(m_selectComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MultipleColumnsSelectDialog::onSelectComboChanged);
    connect(apply, &QPushButton::clicked, this, &MultipleColumnsSelectDialog::onApply);
    apply->setEnabled(false);
    // The destructor saves the geometry under the same key, so the two strings must stay equal.
    restoreWidgetGeometry(this, QStringLiteral("multiple_columns_select_geometry"));
}

MultipleColumnsSelectDialog::~MultipleColumnsSelectDialog()
{
    saveWidgetGeometry(this, QStringLiteral("multiple_columns_select_geometry"));
}

// Fits the input widgets to the chosen rule, then refreshes the preview. The order matters,
// because onPreviewChanges() decides by the field's hidden state whether it has to wait for text.
void MultipleColumnsSelectDialog::onSelectComboChanged()
{
    const int rule = m_selectComboBox->currentIndex();
    m_matchEdit->setHidden(rule >= 10);
    m_matchEdit->setToolTip(ruleToolTip(rule));
    // Case has no bearing on emptiness (10 to 12), but rules 13 and 14 still compare texts and
    // keep the box.
    m_caseCheckBox->setHidden(rule >= 10 && rule <= 12);
    onPreviewChanges();
}

// Returns the 0-based columns that satisfy the current rule, whether they are ticked or not;
// onPreviewChanges() sorts out which of them would change. The result is not always ascending, see
// the "any value" rules below.
QList<int> MultipleColumnsSelectDialog::matchingColumns() const
{
    const int rule = m_selectComboBox->currentIndex();
    // Every rule takes the text as typed; the case box alone governs the comparison.
    const QString text = m_matchEdit->text();
    const Qt::CaseSensitivity cs = m_caseCheckBox->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const QRegularExpression expression(text, m_caseCheckBox->isChecked()
                                                  ? QRegularExpression::NoPatternOption
                                                  : QRegularExpression::CaseInsensitiveOption);
    // The match may lie anywhere in the value: the pattern b matches "abc". To test a whole value
    // the user has to anchor the pattern with ^ and $.
    auto matches = [&expression](const QString &value) {
        return expression.isValid() && expression.match(value).hasMatch();
    };
    const int columns = m_dataset.columnCount();
    const int rows = m_dataset.rowCount();
    QList<int> result;
    // An empty text counts as "nothing asked yet". Without this, rule 0 would match every column,
    // since each name contains the empty string. Empty cells are looked for with rules 10 to 12
    // instead.
    if (rule < 10 && text.isEmpty())
        return result;
    if (rule < kNameRules) {
        for (int c = 0; c < columns; ++c) {
            const QString name = m_dataset.columnName(ColumnIndex(c));
            bool match = false;
            switch (rule) {
            case 0:
                match = name.indexOf(text, 0, cs) >= 0;
                break;
            case 1:
                match = name.indexOf(text, 0, cs) < 0;
                break;
            case 2:
                match = matches(name);
                break;
            default:
                match = !matches(name);
                break;
            }
            if (match)
                result.append(c);
        }
        return result;
    }
    switch (rule) {
    case 4:
    case 6:
    case 7:
    case 9:
    case 10:
    case 12: {
        // Works by elimination: all columns start as candidates and each row drops those that
        // break the rule. For rule 4 with text x, a first row x, x, y leaves columns 0 and 1, and
        // a second row x, z, x leaves column 0. Going row by row lets one row view serve all
        // candidates. With no rows nothing would be dropped, but the constructor doesn't offer
        // these rules then.
        QList<int> candidates;
        for (int c = 0; c < columns; ++c)
            candidates.append(c);
        for (int r = 0; r < rows; ++r) {
            if (candidates.isEmpty() && (rule == 6 || rule == 7 || rule == 9))
                break;
            const RowView cells = rowView(m_dataset, RowIndex(r));
            QList<int> kept;
            kept.reserve(candidates.size());
            for (int c : candidates) {
                const QString cell = cells.text(c);
                bool fails = false;
                // Each case states what disqualifies a column, so the "no values" rules 6, 9 and
                // 12 fail on a hit and the "all values" rules 4, 7 and 10 fail on a miss.
                switch (rule) {
                case 4:
                    fails = cell.compare(text, cs) != 0;
                    break;
                case 6:
                    fails = cell.compare(text, cs) == 0;
                    break;
                case 7:
                    fails = !matches(cell);
                    break;
                case 9:
                    fails = matches(cell);
                    break;
                case 10:
                    fails = !cell.isEmpty();
                    break;
                default:
                    fails = cell.isEmpty();
                    break;
                }
                if (!fails)
                    kept.append(c);
            }
            candidates = kept;
        }
        return candidates;
    }
    case 5:
    case 8:
    case 11: {
        // Here the candidates are the columns still undecided. One passing cell settles a column,
        // so it moves to the result and is not read again, and the scan stops once none is left.
        // Columns are thus listed in the order in which they are settled: if column 3 passes in
        // row 0 and column 1 in row 4, the result is 3, 1.
        QList<int> candidates;
        for (int c = 0; c < columns; ++c)
            candidates.append(c);
        for (int r = 0; r < rows && !candidates.isEmpty(); ++r) {
            const RowView cells = rowView(m_dataset, RowIndex(r));
            QList<int> kept;
            for (int c : candidates) {
                const QString cell = cells.text(c);
                const bool passes = rule == 5 ? cell.compare(text, cs) == 0 : rule == 8 ? matches(cell) : cell.isEmpty();
                if (passes)
                    result.append(c);
                else
                    kept.append(c);
            }
            candidates = kept;
        }
        return result;
    }
    case 13: {
        // A single value has nothing to be compared with, so tables of fewer than two rows match
        // neither this rule nor the next.
        if (rows < 2)
            return result;
        for (int c = 0; c < columns; ++c) {
            // Comparing each row with the first is enough: if all equal the first, they equal one
            // another. The inner loop ends at the first difference.
            const CellView first = cellView(m_dataset, RowIndex(0), ColumnIndex(c));
            bool same = true;
            for (int r = 1; r < rows && same; ++r)
                same = cellView(m_dataset, RowIndex(r), ColumnIndex(c)).compare(first, cs) == 0;
            if (same)
                result.append(c);
        }
        return result;
    }
    case 14: {
        if (rows < 2)
            return result;
        for (int c = 0; c < columns; ++c) {
            // Holds the values met so far in this column; the first repeat ends its scan. Empty
            // cells count as values, so two of them make a column fail.
            QSet<QString> seen;
            bool different = true;
            for (int r = 0; r < rows && different; ++r) {
                QString value = cellCopy(m_dataset, RowIndex(r), ColumnIndex(c));
                // The set compares exactly, so case is folded beforehand: "Ab" and "aB" both
                // become "ab" and count as a repeat.
                if (cs == Qt::CaseInsensitive)
                    value = value.toLower();
                if (seen.contains(value))
                    different = false;
                else
                    seen.insert(value);
            }
            if (different)
                result.append(c);
        }
        return result;
    }
    default:
        return result;
    }
}

// Works out what Apply would do and describes it. It leaves its outcome in m_pendingColumns, which
// onApply() uses as it stands, so anything that alters the rule, the text, the case box or the
// action has to come through here before the next Apply.
void MultipleColumnsSelectDialog::onPreviewChanges()
{
    WaitCursor wait;
    m_pendingColumns.clear();
    m_resultsEdit->clear();
    QPushButton *apply = m_buttonBox->button(QDialogButtonBox::Apply);
    // Asks isHidden() and not isVisible(), because the latter is also false while the dialog
    // itself isn't on screen yet, as during the constructor's call.
    if (!m_matchEdit->isHidden() && m_matchEdit->text().isEmpty()) {
        apply->setEnabled(false);
        return;
    }
    const QList<int> matching = matchingColumns();
    QStringList lines;
    lines.append(tr("%1 %2 match").arg(matching.size()).arg(matching.size() == 1 ? tr("column") : tr("columns")));
    const bool check = m_checkUncheckComboBox->currentIndex() == 0;
    const QSet<int> checkedSet(m_checkedColumns.begin(), m_checkedColumns.end());
    QStringList toChange;
    QStringList alreadySet;
    for (int column : matching) {
        // True when the column's present state differs from the one asked for. With columns 0 and
        // 2 checked and 0 and 1 matching, "Check" makes 1 pending and finds 0 already set, while
        // "Uncheck" makes 0 pending and finds 1 already set.
        if (checkedSet.contains(column) != check) {
            m_pendingColumns.append(column);
            // The cap applies to the names alone; the column has already been recorded as pending.
            if (toChange.size() < kListedNames)
                toChange.append(m_dataset.columnName(ColumnIndex(column)));
        } else if (alreadySet.size() < kListedNames) {
            alreadySet.append(m_dataset.columnName(ColumnIndex(column)));
        }
    }
    const int pending = m_pendingColumns.size();
    const int unchanged = matching.size() - pending;
    const QString ellipsis(QChar(0x2026));
    // The shortfall against the full count is what the cap cut off: 25 pending columns give 20
    // names and a last line "+ 5 more" after the ellipsis.
    if (toChange.size() < pending)
        toChange.append(tr("%1 + %2 more").arg(ellipsis).arg(pending - toChange.size()));
    if (alreadySet.size() < unchanged)
        alreadySet.append(tr("%1 + %2 more").arg(ellipsis).arg(unchanged - alreadySet.size()));
    const QString action = check ? tr("checked") : tr("unchecked");
    if (pending > 0) {
        // The column names go in through one arg() call with several strings, which fills its
        // places in a single pass. In chained calls, a name containing something like %4 would
        // itself be taken for a placeholder.
        lines.append(tr("\n%1 %2 will be %3 :\n%4")
                         .arg(pending)
                         .arg(pending > 1 ? tr("columns") : tr("column"), action, toChange.join(QLatin1Char('\n'))));
    }
    if (unchanged > 0) {
        lines.append(tr("\n%1 %2 already %3 :\n%4")
                         .arg(unchanged)
                         .arg(unchanged > 1 ? tr("columns are") : tr("column is"), action,
                              alreadySet.join(QLatin1Char('\n'))));
    }
    if (pending > 0)
        lines.append(tr("\nPress 'Apply' to make changes"));
    m_resultsEdit->setPlainText(lines.join(QLatin1Char('\n')));
    apply->setEnabled(pending > 0);
    if (pending > 0) {
        showBalloonTipOnce(apply, nullptr, QStringLiteral("column_select_apply"), tr("Apply changes"),
                           tr("Click the 'Apply' button to change the column selection."), QString(), 20000, true,
                           true, false);
    }
}

// Carries out the last preview: flips the pending columns, reports the new choice through
// applied() and leaves the dialog open for another rule.
void MultipleColumnsSelectDialog::onApply()
{
    WaitCursor wait;
    m_resultsEdit->clear();
    QSet<int> checked(m_checkedColumns.begin(), m_checkedColumns.end());
    for (int column : qAsConst(m_pendingColumns)) {
        // remove() returns false when the column wasn't in the set, and then it is inserted, so
        // this is a flip. It gives the requested state because the preview kept just the columns
        // in the opposite state: from 0 and 2, pending 1 gives 0, 1, 2.
        if (!checked.remove(column))
            checked.insert(column);
    }
    m_checkedColumns = QList<int>(checked.begin(), checked.end());
    // A QSet has no defined order, so the list is sorted before it is handed out.
    std::sort(m_checkedColumns.begin(), m_checkedColumns.end());
    emit applied(m_checkedColumns);
    // Taken before the list is cleared below, as the message needs the count.
    const int pending = m_pendingColumns.size();
    const bool check = m_checkUncheckComboBox->currentIndex() == 0;
    m_resultsEdit->setPlainText(tr("%1 %2 %3")
                                    .arg(pending)
                                    .arg(pending > 1 ? tr("columns") : tr("column"), check ? tr("checked") : tr("unchecked"))
                                + QLatin1Char('\n') + tr("\nClose this window to process changes"));
    // The pending columns are used up. Applying the same list again would flip them back, so the
    // button stays off until a new preview finds something to change.
    m_buttonBox->button(QDialogButtonBox::Apply)->setEnabled(false);
    m_pendingColumns.clear();
    // Stays set for the rest of the dialog's life, even if a later Apply restores the initial
    // choice; the editor then still commits after closing.
    m_changed = true;
}
