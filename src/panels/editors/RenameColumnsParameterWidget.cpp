// The Rename editor: a row per input column with its new name in a line edit, the filter, the
// changes to every name at once (case, underscores, unique names, paste and copy), and the two
// dialogs that preview a change before applying it (prefix or suffix, replace).
#include "panels/editors/RenameColumnsParameterWidget.h"

#include "data/Dataset.h"
#include "data/SignalsBlocker.h"
#include "data/TextHelpers.h"
#include "transform/ColumnRename.h"
#include "transform/DataNode.h"
#include "transform/Parameter.h"
#include "widgets/DelayedFilterEdit.h"
#include "widgets/InterfaceHelpers.h"
#include "widgets/UpdateBlocker.h"
#include "widgets/WaitCursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Naming the title bar hints keeps Qt from adding its default set, so the dialogs get a title, a
// system menu and a close button and nothing else there.
const Qt::WindowFlags kDialogFlags =
    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// Words the outcome of a trial run. One change reads 'Apply' will change 1 name, "a"->"b"; with
// three the text has "3 names" and "E.g.: " before the quoted change, since only the first of them
// is shown.
QString previewText(int count, const QString &firstChange)
{
    if (count <= 0)
        return QObject::tr("No changes");
    // The count goes in first and the three strings in one call, which fills its markers in a
    // single pass; a column name that itself holds "%4" is therefore shown as it is.
    return QObject::tr("'Apply' will change %1 %2, %3%4")
        .arg(count)
        .arg(count == 1 ? QObject::tr("name") : QObject::tr("names"), count < 2 ? QString() : QObject::tr("E.g.: "),
             firstChange);
}

} // namespace

// ---- FocusSelectLineEdit ----------------------------------------------------------------------------

void FocusSelectLineEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Later, so that the click that gave the focus does not undo the selection.
    QTimer::singleShot(0, this, &QLineEdit::selectAll);
}

void FocusSelectLineEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    deselect();
}

// ---- RenameColumnsTableWidget -------------------------------------------------------------------------

RenameColumnsTableWidget::RenameColumnsTableWidget(QWidget *parent) : ColumnsTableWidget(parent)
{
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    verticalHeader()->hide();
    setColumnCount(2);
    setHorizontalHeaderLabels({tr("Old name"), tr("New name")});
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
}

// Reserved text meaning that a column keeps its old name. newNames returns it for unchanged rows,
// setColumns shows the old name in its place, and the editor's value leaves such rows out.
QString RenameColumnsTableWidget::keepMarker()
{
    return QStringLiteral("*NORENAME*");
}

// Builds one row per old name, with signals blocked and without emitting contentChanged, so that
// filling the table stores nothing. The list of new names may be shorter: old names a, b, c with
// the marker and x as new names show a, x, c.
void RenameColumnsTableWidget::setColumns(const QStringList &oldNames, const QStringList &newNames)
{
    {
        UpdateBlocker updates(this);
        SignalsBlocker blocker;
        blocker.add(this);
        setRowCount(oldNames.size());
        for (int row = 0; row < oldNames.size(); ++row) {
            auto *item = new QTableWidgetItem(oldNames.at(row));
            // Without flags the old name can be neither selected nor edited; it is the reference
            // that every comparison for a change uses.
            item->setFlags(Qt::NoItemFlags);
            setItem(row, 0, item);
            const QString newName = row < newNames.size() && newNames.at(row) != keepMarker() ? newNames.at(row)
                                                                                               : oldNames.at(row);
            auto *edit = new FocusSelectLineEdit(newName, this);
            edit->installEventFilter(this);
            setCellWidget(row, 1, edit);
            // textEdited reports typing only, not setText. The batch changes rely on this: they
            // set many names and then announce them once through finishBatch.
            connect(edit, &QLineEdit::textEdited, this, &RenameColumnsTableWidget::onItemChanged);
        }
    }
    markChangedNames();
    applyFilter();
}

// Null when the row has no name edit, which the callers check before use.
FocusSelectLineEdit *RenameColumnsTableWidget::nameEdit(int row) const
{
    return qobject_cast<FocusSelectLineEdit *>(cellWidget(row, 1));
}

QString RenameColumnsTableWidget::oldName(int row) const
{
    const QTableWidgetItem *it = item(row, 0);
    return it ? it->text() : QString();
}

// Gives one entry per row, in row order, with the marker where the text equals the old name
// exactly. A name typed back to its original therefore counts as unchanged, while a change of case
// alone, "id" to "ID", is a rename.
QStringList RenameColumnsTableWidget::newNames() const
{
    QStringList names;
    names.reserve(rowCount());
    for (int row = 0; row < rowCount(); ++row) {
        FocusSelectLineEdit *edit = nameEdit(row);
        names.append(edit && edit->text() != oldName(row) ? edit->text() : keepMarker());
    }
    return names;
}

void RenameColumnsTableWidget::setFilter(const QString &text)
{
    // Lowered once here; applyFilter lowers the names it compares, which makes the match ignore
    // case.
    m_filter = text.toLower();
    applyFilter();
}

// Shows a row when its old or its new name contains the filter text, and every row when the filter
// is empty. With the filter "id", a column renamed from "ID" to "key" stays visible through its
// old name. Hiding is all it does: hidden rows still count in newNames and in the batch changes.
void RenameColumnsTableWidget::applyFilter()
{
    WaitCursor wait;
    UpdateBlocker updates(this);
    SignalsBlocker blocker;
    blocker.add(this);
    for (int row = 0; row < rowCount(); ++row) {
        bool show = m_filter.isEmpty() || oldName(row).toLower().contains(m_filter);
        if (!show) {
            FocusSelectLineEdit *edit = nameEdit(row);
            show = edit && edit->text().toLower().contains(m_filter);
        }
        setRowHidden(row, !show);
    }
}

// Shows renamed columns in bold. It compares texts afresh for each row, so it can be called after
// any change and also takes the bold away from a name that is back to its original.
void RenameColumnsTableWidget::markChangedNames()
{
    UpdateBlocker updates(this);
    SignalsBlocker blocker;
    blocker.add(this);
    for (int row = 0; row < rowCount(); ++row) {
        FocusSelectLineEdit *edit = nameEdit(row);
        if (!edit)
            continue;
        QFont font = edit->font();
        const bool changed = edit->text() != oldName(row);
        // The font is set only when its weight is on the wrong side of the limit, so rows that
        // already look right are left alone.
        if (changed && font.weight() < 58) {
            font.setWeight(QFont::Bold);
            edit->setFont(font);
        } else if (!changed && font.weight() >= 58) {
            font.setWeight(QFont::Normal);
            edit->setFont(font);
        }
    }
}

// Runs on each keystroke in a name edit. The new name may change whether the row matches the
// filter, so the filter is applied again before the change is announced.
void RenameColumnsTableWidget::onItemChanged()
{
    markChangedNames();
    applyFilter();
    emit contentChanged();
}

// Ends a change made by setText, which triggers no onItemChanged. The single contentChanged makes
// the editor commit once, so renaming fifty columns is one undo step and not fifty.
void RenameColumnsTableWidget::finishBatch()
{
    markChangedNames();
    applyFilter();
    emit contentChanged();
}

// Passes the current new name of each row, not the old one, through change, so batch changes build
// on each other: lower case and then underscores turn "My Col" into "my_col". Rows hidden by the
// filter are changed too.
void RenameColumnsTableWidget::changeAll(const std::function<QString(const QString &)> &change)
{
    {
        UpdateBlocker updates(this);
        for (int row = 0; row < rowCount(); ++row) {
            if (FocusSelectLineEdit *edit = nameEdit(row))
                edit->setText(change(edit->text()));
        }
    }
    finishBatch();
}

void RenameColumnsTableWidget::onUpper()
{
    changeAll([](const QString &name) { return name.toUpper(); });
}

void RenameColumnsTableWidget::onLower()
{
    changeAll([](const QString &name) { return name.toLower(); });
}

void RenameColumnsTableWidget::onTitle()
{
    changeAll([](const QString &name) { return titleCase(name, false); });
}

// Replaces each whitespace character, tabs included, by one underscore without merging runs: "a
// b" with two spaces becomes "a__b".
void RenameColumnsTableWidget::onUnderscore()
{
    changeAll([](const QString &name) {
        QString result = name;
        for (QChar &c : result) {
            if (c.isSpace())
                c = QLatin1Char('_');
        }
        return result;
    });
}

// Puts the old names back, after which newNames holds only markers and the editor's value is an
// empty list of renames.
void RenameColumnsTableWidget::onReset()
{
    {
        UpdateBlocker updates(this);
        for (int row = 0; row < rowCount(); ++row) {
            if (FocusSelectLineEdit *edit = nameEdit(row))
                edit->setText(oldName(row));
        }
    }
    finishBatch();
}

// Works downwards and compares each name, by case, with the final names of the rows above, so the
// first of several equal names keeps its text. The names a, a, a-2, a become a, a-2, a-2-2, a-3:
// the third row gives way because the second has already taken a-2.
void RenameColumnsTableWidget::onUnique()
{
    QSet<QString> seen;
    bool changed = false;
    {
        UpdateBlocker updates(this);
        for (int row = 0; row < rowCount(); ++row) {
            FocusSelectLineEdit *edit = nameEdit(row);
            if (!edit)
                continue;
            const QString name = edit->text();
            if (!seen.contains(name)) {
                seen.insert(name);
                continue;
            }
            QString unique;
            // Ends because seen is finite. Counting restarts at 2 for every duplicate and skips
            // the numbers already taken.
            for (int n = 2;; ++n) {
                unique = QStringLiteral("%1-%2").arg(name).arg(n);
                if (!seen.contains(unique))
                    break;
            }
            seen.insert(unique);
            edit->setText(unique);
            changed = true;
        }
    }
    // Names that were unique already are left as they are and nothing is announced.
    if (changed)
        finishBatch();
}

// Takes new names by position, the first for the first row, whether the filter shows that row or
// not. With five names for three rows the last two are dropped; with two names the third row keeps
// its current one.
void RenameColumnsTableWidget::onPaste()
{
    QString text = clipboardCsvText(QApplication::clipboard()->mimeData());
    if (text.isEmpty())
        return;
    QTextStream stream(&text, QIODevice::ReadOnly);
    Dataset pasted(stream, QLatin1Char(','), 0, false, false, true);
    // Has to come before columnNames, so that the names are asked for with the header turned on.
    pasted.setHasHeader(true);
    if (pasted.columnCount() == 0)
        return;
    const QStringList names = pasted.columnNames();
    {
        UpdateBlocker updates(this);
        for (int row = 0; row < rowCount() && row < names.size(); ++row) {
            if (FocusSelectLineEdit *edit = nameEdit(row))
                edit->setText(names.at(row));
        }
    }
    finishBatch();
}

// Copies the current new name of every row, renamed or not. A row without an edit gives an empty
// name, so that the names after it keep their positions.
void RenameColumnsTableWidget::onCopy()
{
    QStringList names;
    for (int row = 0; row < rowCount(); ++row) {
        FocusSelectLineEdit *edit = nameEdit(row);
        names.append(edit ? edit->text() : QString());
    }
    // The names become the header of a dataset without rows, which leaves the formatting of the
    // text to toText.
    Dataset header;
    header.resize(0, names.size());
    header.setHeader(names);
    header.setHasHeader(true);
    auto *data = new QMimeData;
    data->setText(header.toText(0));
    // The clipboard takes ownership of the data object, so it is not deleted here.
    QApplication::clipboard()->setMimeData(data);
}

// The result of exec is not needed: the dialog writes into this table at each Apply, and closing
// it neither adds nor undoes a change.
void RenameColumnsTableWidget::onReplace()
{
    ReplaceDialog dialog(this);
    dialog.exec();
}

void RenameColumnsTableWidget::onPrefixSuffix()
{
    PrefixSuffixDialog dialog(this);
    dialog.exec();
}

// Does both the preview and the real change for the two dialogs, so the preview cannot differ from
// what Apply does. It returns how many names change would alter and, when asked, quotes the first
// of them in row order; the edits are written only with apply. Adding the prefix "x" to the names
// a and b returns 2 with "a"->"xa".
int RenameColumnsTableWidget::changeNames(const std::function<QString(const QString &)> &change, bool apply,
                                          QString *firstChange)
{
    int count = 0;
    {
        UpdateBlocker updates(this);
        for (int row = 0; row < rowCount(); ++row) {
            FocusSelectLineEdit *edit = nameEdit(row);
            if (!edit)
                continue;
            const QString name = edit->text();
            const QString changed = change(name);
            // Names that come out the same are not counted, which is what lets a count of 0
            // disable the Apply button.
            if (changed == name)
                continue;
            if (count == 0 && firstChange)
                *firstChange = QStringLiteral("\"%1\"->\"%2\"").arg(name, changed);
            ++count;
            if (apply)
                edit->setText(changed);
        }
    }
    // A preview, or an Apply that alters nothing, must not announce a change.
    if (apply && count > 0)
        finishBatch();
    return count;
}

// The test for text already present respects case. With the suffix "_old" and skipIfPresent,
// "a_old" is left alone while "b" becomes "b_old" and "a_OLD" becomes "a_OLD_old". An empty text
// changes nothing and returns 0.
int RenameColumnsTableWidget::addPrefixOrSuffix(bool prefix, const QString &text, bool skipIfPresent, bool apply,
                                                QString *firstChange)
{
    if (text.isEmpty())
        return 0;
    // Capturing by reference is enough, as changeNames calls the function only before it returns.
    return changeNames(
        [&](const QString &name) {
            if (skipIfPresent && (prefix ? name.startsWith(text) : name.endsWith(text)))
                return name;
            return prefix ? text + name : name + text;
        },
        apply, firstChange);
}

// matchType is the index in the Replace dialog's combo: 1 compares the whole name, 2 is a regular
// expression, and anything else replaces each occurrence of the text. Finding "a" and ignoring
// case, with "b" as the replacement, turns "Aa" into "bb" as text but leaves it alone as exact
// text, where only "A" or "a" would match.
int RenameColumnsTableWidget::replaceInNames(int matchType, const QString &find, const QString &replacement,
                                             bool caseSensitive, bool apply, QString *firstChange)
{
    if (find.isEmpty())
        return 0;
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const QRegularExpression expression(
        find, caseSensitive ? QRegularExpression::NoPatternOption : QRegularExpression::CaseInsensitiveOption);
    // Validity matters for type 2 alone: "a(" is a fine text to search for but no complete
    // expression. A half-typed expression thus previews as no changes.
    if (matchType == 2 && !expression.isValid())
        return 0;
    return changeNames(
        [&](const QString &name) {
            QString result = name;
            switch (matchType) {
            case 1:
                return (caseSensitive ? name == find : name.toLower() == find.toLower()) ? replacement : name;
            case 2:
                // The replacement may refer to captured groups: finding "c(\d)" with "\1c" turns
                // "c1" into "1c".
                return result.replace(expression, replacement);
            default:
                return result.replace(find, replacement, cs);
            }
        },
        apply, firstChange);
}

// ---- RenameColumnsParameterWidget --------------------------------------------------------------------

RenameColumnsParameterWidget::RenameColumnsParameterWidget(QWidget *parent, Parameter *parameter)
    : QWidget(parent), ParameterWidget(parameter)
{
    auto *layout = editorColumnLayout(this);
    auto *row = new QHBoxLayout;
    // The order is tied to the list of actions below: button i is connected to action i, and the
    // copy button is picked out by its position, 8. A button that is added or moved needs the same
    // change in both lists, and in that index if it comes before the copy button.
    const QList<QPair<const char *, QString>> buttons{
        {"lower@2x.png", tr("Set all to lower case.")},
        {"upper@2x.png", tr("Set all to upper case.")},
        {"title@2x.png",
         tr("Set all to title case (first letter of each word upper case, rest lower case).")},
        {"space-to-underscore@2x.png", tr("Replace space characters with underscores.")},
        {"replace@2x.png", tr("Replace text in names.")},
        {"prefix@2x.png", tr("Add a prefix or suffix to all names.")},
        {"fingerprint@2x.png", tr("Make all names unique by adding '-2', '-3' etc to duplicates.")},
        {"refresh@2x.png", tr("Reset all to original name.")},
        {"clipboard-arrow-right-circle_2@2x.png", tr("Copy new names to the clipboard.")},
        {"clipboard-arrow-right-circle@2x.png",
         tr("Paste in new names from the clipboard. Click the ? button for details.")}};
    for (const auto &button : buttons)
        m_buttons.append(addRowButton(this, row, QLatin1String(button.first), button.second));
    // Kept apart because copying alters nothing, so this button stays usable when the others are
    // disabled.
    m_copy = m_buttons.at(8);
    m_filter = new DelayedFilterEdit(this, tr("Filter columns"), true);
    QSizePolicy policy = m_filter->sizePolicy();
    policy.setHorizontalStretch(1);
    m_filter->setSizePolicy(policy);
    m_filter->setMaximumWidth(300);
    m_filter->setFixedHeight(m_buttons.last()->sizeHint().height());
    m_filter->setToolTip(tr("Temporarily hide columns whose old or new name do not contains this text.\nSensitive to "
                            "whitespace, but not case. Does *not* change the dataset."));
    row->addWidget(m_filter);
    row->addStretch();
    layout->addLayout(row);
    m_table = new RenameColumnsTableWidget(this);
    m_table->setToolTip(tr("Change the name of columns in the right column of the table."));
    m_table->installEventFilter(m_table);
    layout->addWidget(m_table);
    // Needs the table and all the buttons to exist, and runs before the connections below, so the
    // first fill cannot reach onChanged.
    updateFromParameter();
    // updateFromParameter returns early without a Parameter, so the copy button's state is set
    // here as well.
    m_copy->setEnabled(m_table->rowCount() > 0);

    const QList<void (RenameColumnsTableWidget::*)()> actions{
        &RenameColumnsTableWidget::onLower,   &RenameColumnsTableWidget::onUpper,
        &RenameColumnsTableWidget::onTitle,   &RenameColumnsTableWidget::onUnderscore,
        &RenameColumnsTableWidget::onReplace, &RenameColumnsTableWidget::onPrefixSuffix,
        &RenameColumnsTableWidget::onUnique,  &RenameColumnsTableWidget::onReset,
        &RenameColumnsTableWidget::onCopy,    &RenameColumnsTableWidget::onPaste};
    for (int i = 0; i < actions.size(); ++i)
        connect(m_buttons.at(i), &QToolButton::clicked, m_table, actions.at(i));
    connect(m_filter, &DelayedFilterEdit::delayedEditTextChanged, this, &RenameColumnsParameterWidget::onFilterChanged);
    connect(m_table, &TableWidget::contentChanged, this, &RenameColumnsParameterWidget::onChanged);
    connect(m_table, &TableWidget::userInteraction, parameterSignals(), &ParameterSignals::userInteraction);
}

// Refills the table from the Parameter and then sets the buttons to match. The pending value is
// tried first, because the new names are read from the Parameter afterwards.
void RenameColumnsParameterWidget::updateFromParameter()
{
    Parameter *p = parameter();
    if (!p)
        return;
    const bool pending = applyPendingValue();
    {
        SignalsBlocker blocker;
        blocker.add(this);
        blocker.add(m_table);
        // Leaves the table empty when the value is still pending or the source has not been
        // processed; without rows the batch buttons are then disabled.
        m_table->setRowCount(0);
        if (!pending && isColumnSourceProcessed())
            m_table->setColumns(columnSource()->dataset().columnNames(), p->renamedColumnNames());
    }
    // Batch buttons on an empty table would write an empty list over the stored renames.
    const bool editable = canEditColumns() && m_table->rowCount() > 0;
    for (QToolButton *button : m_buttons) {
        if (button != m_copy)
            button->setEnabled(editable);
    }
    m_copy->setEnabled(m_table->rowCount() > 0);
}

// Lists only the renamed columns, each by its column id rather than its position. Row i stands for
// column i of the source, as updateFromParameter filled it: columns a, b, c with b changed to x
// give a single rename, for the id of column 1.
QVariant RenameColumnsParameterWidget::value() const
{
    QList<ColumnRename> renames;
    Parameter *p = parameter();
    if (p && p->columnSource()) {
        const Dataset &data = p->columnSource()->dataset();
        const QStringList names = m_table->newNames();
        for (int i = 0; i < names.size(); ++i) {
            if (names.at(i) != RenameColumnsTableWidget::keepMarker())
                renames.append(ColumnRename(data.columnId(ColumnIndex(i)), names.at(i)));
        }
    }
    return columnRenamesToVariant(renames);
}

void RenameColumnsParameterWidget::onChanged()
{
    // Writes nothing if the list of renames equals the stored one, for example after a reset of
    // names that were never changed.
    commitValue();
    m_copy->setEnabled(m_table->rowCount() > 0);
}

// Only hides or shows rows, so there is nothing to commit.
void RenameColumnsParameterWidget::onFilterChanged()
{
    m_table->setFilter(m_filter->text());
}

// ---- RenamePreviewDialog --------------------------------------------------------------------------

RenamePreviewDialog::RenamePreviewDialog(RenameColumnsTableWidget *table, const QString &geometryKey)
    : QDialog(table, kDialogFlags), m_table(table), m_geometryKey(geometryKey)
{
}

// Saves the geometry however the dialog was closed. The callers keep the dialog on the stack, so
// this runs as soon as exec has returned and the slot ends.
RenamePreviewDialog::~RenamePreviewDialog()
{
    saveWidgetGeometry(this, m_geometryKey);
}

// Keeps the height the layout asks for and replaces only the preferred width.
QSize RenamePreviewDialog::sizeHint() const
{
    QSize size = QDialog::sizeHint();
    size.setWidth(600);
    return size;
}

QLabel *RenamePreviewDialog::makePreviewLabel()
{
    m_resultsLabel = new QLabel(tr("No changes"), this);
    // The preview quotes column names: data, never markup.
    m_resultsLabel->setTextFormat(Qt::PlainText);
    m_resultsLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    return m_resultsLabel;
}

// Close has the reject role and ends the dialog. Apply sets off neither accepted nor rejected, so
// the dialog stays open after it; its click is connected in finishSetUp.
QDialogButtonBox *RenamePreviewDialog::makeButtonBox()
{
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Apply | QDialogButtonBox::Close, Qt::Horizontal, this);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    return m_buttonBox;
}

// To be called last in a derived constructor: onEdited needs the controls, the preview label and
// the button box, and it calls the virtual rename, which reaches the derived version only once the
// base constructor has finished.
void RenamePreviewDialog::finishSetUp()
{
    onEdited();
    connect(m_buttonBox->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, &RenamePreviewDialog::onApply);
    restoreWidgetGeometry(this, m_geometryKey, true);
}

// Makes a trial run over all names at each edit of the controls, without changing any, and allows
// Apply only when at least one name would change.
void RenamePreviewDialog::onEdited()
{
    WaitCursor wait;
    QString first;
    const int count = rename(false, &first);
    m_resultsLabel->setText(previewText(count, first));
    m_buttonBox->button(QDialogButtonBox::Apply)->setEnabled(count > 0);
}

// Apply stays disabled until a control is edited again, which runs onEdited. A second click would
// otherwise add the same prefix twice, turning "a" into "x:x:a".
void RenamePreviewDialog::onApply()
{
    WaitCursor wait;
    QString first;
    rename(true, &first);
    m_buttonBox->button(QDialogButtonBox::Apply)->setEnabled(false);
    m_resultsLabel->setText(tr("Changes applied"));
}

// ---- PrefixSuffixDialog ---------------------------------------------------------------------------

PrefixSuffixDialog::PrefixSuffixDialog(RenameColumnsTableWidget *table)
    : RenamePreviewDialog(table, QStringLiteral("prefix_suffix_col_names_window_geometry"))
{
    setWindowTitle(tr("Add Prefix/Suffix"));
    resize(416, 138);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->addWidget(new QLabel(tr("Add as:"), this), 0, 0);
    m_typeComboBox = new QComboBox(this);
    // Prefix has to stay first, as rename takes index 0 for the prefix.
    m_typeComboBox->addItems({tr("Prefix"), tr("Suffix")});
    grid->addWidget(m_typeComboBox, 0, 1);
    grid->addWidget(new QLabel(tr("Text:"), this), 1, 0);
    m_lineEdit = new QLineEdit(this);
    m_lineEdit->setToolTip(tr("The text to add as the Prefix/Suffix."));
    grid->addWidget(m_lineEdit, 1, 1);
    m_ignoreAlreadyCheckBox = new QCheckBox(tr("ignore if already added"), this);
    m_ignoreAlreadyCheckBox->setToolTip(
        tr("Check if you don't want add to names where the Prefix/Suffix has already been added.\nE.g. If Prefix is "
           "\"x:\" and this checkbox is checked then a column called \"x:1\" will be unchanged."));
    grid->addWidget(m_ignoreAlreadyCheckBox, 2, 1);
    grid->addWidget(new QLabel(tr("Preview:"), this), 3, 0);
    grid->addWidget(makePreviewLabel(), 3, 1);
    grid->addWidget(makeButtonBox(), 4, 0, 1, 2);
    // Connected after the items are added: filling an empty combo changes its current index, and
    // onEdited would then run too early for finishSetUp's order.
    connect(m_typeComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &PrefixSuffixDialog::onEdited);
    connect(m_lineEdit, &QLineEdit::textEdited, this, &PrefixSuffixDialog::onEdited);
    connect(m_ignoreAlreadyCheckBox, &QCheckBox::toggled, this, &PrefixSuffixDialog::onEdited);
    finishSetUp();
}

// Reads the controls afresh each time, so the preview and Apply work from the same settings.
int PrefixSuffixDialog::rename(bool apply, QString *first)
{
    return m_table->addPrefixOrSuffix(m_typeComboBox->currentIndex() == 0, m_lineEdit->text(),
                                      m_ignoreAlreadyCheckBox->isChecked(), apply, first);
}

// ---- ReplaceDialog --------------------------------------------------------------------------------

ReplaceDialog::ReplaceDialog(RenameColumnsTableWidget *table)
    : RenamePreviewDialog(table, QStringLiteral("replace_col_names_window_geometry"))
{
    setWindowTitle(tr("Replace"));
    resize(410, 185);
    auto *form = new QFormLayout(this);
    form->setObjectName(QStringLiteral("formLayout"));
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    auto *typeRow = new QHBoxLayout;
    m_replaceTypeComboBox = new QComboBox(this);
    // The order gives the matchType codes 0, 1 and 2 that replaceInNames expects.
    m_replaceTypeComboBox->addItems({tr("Text"), tr("Exact text"), tr("Regex")});
    QSizePolicy typePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    typePolicy.setHorizontalStretch(1);
    m_replaceTypeComboBox->setSizePolicy(typePolicy);
    m_replaceTypeComboBox->setToolTip(tr("The match type."));
    m_caseSensitiveCheckBox = new QCheckBox(tr("case sensitive"), this);
    m_caseSensitiveCheckBox->setToolTip(tr("Check for case sensitive matching."));
    typeRow->addWidget(m_replaceTypeComboBox);
    typeRow->addWidget(m_caseSensitiveCheckBox);
    form->addRow(tr("Match type:"), typeRow);
    QSizePolicy fieldPolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    fieldPolicy.setHorizontalStretch(1);
    m_replaceLineEdit = new QLineEdit(this);
    m_replaceLineEdit->setSizePolicy(fieldPolicy);
    m_replaceLineEdit->setToolTip(tr("The text to replace."));
    form->addRow(tr("Replace:"), m_replaceLineEdit);
    m_withLineEdit = new QLineEdit(this);
    m_withLineEdit->setSizePolicy(fieldPolicy);
    m_withLineEdit->setToolTip(tr("The text to replace it with."));
    form->addRow(tr("With:"), m_withLineEdit);
    form->addRow(tr("Preview:"), makePreviewLabel());
    form->addRow(makeButtonBox());
    setTabOrder(m_replaceTypeComboBox, m_caseSensitiveCheckBox);
    setTabOrder(m_caseSensitiveCheckBox, m_replaceLineEdit);
    setTabOrder(m_replaceLineEdit, m_withLineEdit);
    connect(m_replaceTypeComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ReplaceDialog::onEdited);
    connect(m_replaceLineEdit, &QLineEdit::textEdited, this, &ReplaceDialog::onEdited);
    connect(m_withLineEdit, &QLineEdit::textEdited, this, &ReplaceDialog::onEdited);
    connect(m_caseSensitiveCheckBox, &QCheckBox::toggled, this, &ReplaceDialog::onEdited);
    finishSetUp();
}

// An empty text to replace gives 0 and so keeps Apply disabled, while an empty replacement is
// allowed and deletes the matches: replacing "_" by nothing turns "a_b" into "ab".
int ReplaceDialog::rename(bool apply, QString *first)
{
    return m_table->replaceInNames(m_replaceTypeComboBox->currentIndex(), m_replaceLineEdit->text(),
                                   m_withLineEdit->text(), m_caseSensitiveCheckBox->isChecked(), apply, first);
}
