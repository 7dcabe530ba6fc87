// The schema editors of an input: SchemaWidget, the "Use schema" choice with "…" to edit, and
// SchemaDialog, the expected columns (each with a fill value) and the policies for missing,
// re-ordered and extra columns, with import, sorting, moving, copy and paste of the rows.
#include "panels/SchemaEditors.h"

#include "data/Dataset.h"
#include "data/SignalsBlocker.h"
#include "data/TableAccess.h"
#include "io/InputNode.h"
#include "widgets/BalloonTip.h"
#include "widgets/HelpRequest.h"
#include "widgets/InterfaceHelpers.h"
#include "widgets/ThemedIcons.h"
#include "widgets/TableWidget.h"
#include "widgets/OptionRow.h"
#include "widgets/UpdateBlocker.h"
#include "widgets/WaitCursor.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMimeData>
#include <QSpacerItem>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Read by the dialog's constructor and written by its destructor; with a different key, the
// geometry stored so far would no longer be found.
const char *const geometryKey = "sample_dialog_setting";

// A table cell can exist without an item, for which item() returns null; such a cell counts as
// empty text.
QString cellText(const QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QString();
}

} // namespace

// ---- SchemaWidget

SchemaWidget::SchemaWidget(QWidget *parent, InputNode *node) : QWidget(parent), m_node(node)
{
    // Without a node the widget starts from a default InputSchema.
    if (node)
        m_schema = node->schema();
    auto *layout = makeOptionRow(this);
    m_combo = addOptionCombo(this, layout, QStringLiteral("schemaCombo"));
    m_combo->addItem(tr("No"));
    m_combo->addItem(tr("Yes"));
    // Entry 0 is No and entry 1 is Yes; the other methods test for index 1, so the order of the
    // two entries matters.
    m_combo->setCurrentIndex(m_schema.inUse ? 1 : 0);
    m_combo->setToolTip(tr("Use a schema to manage what happens if columns are added, removed or change position in "
                           "the input."));

    m_editButton = addEditButton(this, layout, m_combo, QStringLiteral("schemaEditButton"), tr("Edit the input schema."));
    m_editButton->setVisible(m_combo->currentIndex() == 1);

    // Connected last: onShowChanged() uses m_editButton, which does not exist yet when the initial
    // index is set above.
    connect(m_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &SchemaWidget::onShowChanged);
    connect(m_editButton, &QToolButton::clicked, this, &SchemaWidget::onExpandClicked);
}

// Runs for the user's choice and also, nested, when editSchema() puts the combo back to No.
// Choosing No clears only inUse: the names and policies stay in m_schema, so a later Yes opens the
// dialog with them.
void SchemaWidget::onShowChanged()
{
    const bool yes = m_combo->currentIndex() == 1;
    m_editButton->setVisible(yes);
    // A schema used for the first time is edited at once; what the dialog reports is the whole change,
    // so that choosing Yes and accepting the dialog is one step.
    if (!m_schema.inUse && yes && editSchema())
        return;
    m_schema.inUse = m_combo->currentIndex() == 1;
    emit changed();
}

void SchemaWidget::onExpandClicked()
{
    // The result is not needed, because editSchema() has already announced any change.
    editSchema();
}

// Runs the dialog and takes over its schema. True means changed() has been emitted, either here or
// by the nested onShowChanged(), so the caller must not emit it again.
bool SchemaWidget::editSchema()
{
    // Column names are known only once the node is processed. Otherwise the list is empty, and the
    // dialog has nothing to import or propose.
    const QStringList names = m_node && m_node->isProcessed() ? m_node->columnsAsRead() : QStringList();
    InputSchema edited;
    bool accepted = false;
    {
        // The inner block destroys the dialog, which saves its geometry, before changed() is
        // emitted, so receivers do not run while it still exists.
        SchemaDialog dialog(this, m_schema, names);
        accepted = dialog.exec() == QDialog::Accepted;
        if (accepted)
            edited = dialog.schema();
    }
    const bool schemaChanged = accepted && edited != m_schema;
    if (schemaChanged)
        m_schema = edited;
    // Also reached when the dialog opened by choosing Yes is cancelled: m_schema is still not in
    // use while the combo shows Yes. Setting index 0 calls onShowChanged(), which hides the edit
    // button and emits changed() once.
    if (!m_schema.inUse && m_combo->currentIndex() == 1) {
        // A schema without names is not used: back to No, which reports the change.
        m_combo->setCurrentIndex(0);
        return true;
    }
    if (schemaChanged)
        emit changed();
    return schemaChanged;
}

// ---- SchemaDialog

SchemaDialog::SchemaDialog(QWidget *parent, const InputSchema &schema, const QStringList &currentColumnNames)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint),
      m_currentColumnNames(currentColumnNames)
{
    WaitCursor wait;
    setObjectName(QStringLiteral("SchemaDialog"));
    // Qt replaces [*] with its modified mark while setWindowModified(true) is in force, and shows
    // nothing there otherwise.
    setWindowTitle(tr("Schema[*]"));
    resize(438, 425);
    auto *layout = new QVBoxLayout(this);

    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("m_hLayout"));
    buttons->setSpacing(4);
    auto addButton = [this, buttons](const char *name, const char *icon, const QString &tip) {
        auto *button = new QToolButton(this);
        button->setObjectName(QLatin1String(name));
        button->setText(QStringLiteral("..."));
        setThemedIcon(button, QLatin1String(icon));
        button->setToolTip(tip);
        buttons->addWidget(button);
        return button;
    };
    m_importToolButton = addButton("m_importToolButton", "document-corner-arrow-right-circle_2@2x.png",
                                   tr("Import the column names and order from the current input (clears the existing "
                                      "schema)."));
    m_addToolButton = addButton("m_addToolButton", "add-button@2x.png",
                                tr("Add a column name to the schema. If a row is selected, it adds it beneath that "
                                   "row. Otherwise it adds it to the end."));
    m_upToolButton = addButton("m_upToolButton", "arrow-up@2x.png", tr("Move the selected column(s) up."));
    m_downToolButton = addButton("m_downToolButton", "arrow-down@2x.png", tr("Move the selected column(s) down."));
    m_sortAscendingToolButton =
        addButton("m_sortAscendingToolButton", "sort-down@2x.png", tr("Sort alphabetically ascending."));
    m_sortDescendingToolButton =
        addButton("m_sortDescendingToolButton", "sort-up@2x.png", tr("Sort alphabetically descending."));
    m_delToolButton =
        addButton("m_delToolButton", "remove-button@2x.png", tr("Delete the selected column(s) from the schema."));
    m_copyToolButton = addButton("m_copyToolButton", "clipboard-arrow-right-circle_2@2x.png",
                                 tr("Copy the whole schema to the clipboard."));
    m_pasteToolButton = addButton("m_pasteToolButton", "clipboard-arrow-right-circle@2x.png",
                                  tr("Paste the schema from the clipboard. If a row is selected, it pastes below that. "
                                     "If no row is selected, it pastes at the end."));
    m_clearToolButton = addButton("m_clearToolButton", "cancel@2x.png", tr("Clear the existing schema."));
    // The expanding spacer takes the spare width, so the buttons stay together at the left.
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addLayout(buttons);

    m_tableWidget = new TableWidget(this, false);
    m_tableWidget->setObjectName(QStringLiteral("m_tableWidget"));
    QSizePolicy tablePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    tablePolicy.setVerticalStretch(1);
    m_tableWidget->setSizePolicy(tablePolicy);
    m_tableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableWidget->setToolTip(tr("Expected columns in the input, in the order expected. \nThe schema is "
                                 "case-sensitive and takes account of whitespace.\nIf a missing column is added, the "
                                 "'Missing column value' value will be used for the whole column."));
    layout->addWidget(m_tableWidget, 1);

    auto *form = new QFormLayout;
    // The position of an entry is the stored value: schema() saves currentIndex() as the policy.
    // Inserting or reordering entries would change the meaning of schemas saved earlier, so
    // \"Ignore\" for extra columns, for example, has to stay at index 1.
    auto addCombo = [this, form](const char *labelName, const QString &label, const char *name,
                                 const QStringList &entries, const QString &tip) {
        auto *text = new QLabel(label, this);
        text->setObjectName(QLatin1String(labelName));
        auto *combo = new QComboBox(this);
        combo->setObjectName(QLatin1String(name));
        combo->addItems(entries);
        combo->setToolTip(tip);
        form->addRow(text, combo);
        return combo;
    };
    // onUpdateTableCols() compares this index with InputSchema::AddMissing, so the entries must
    // also agree with that constant.
    m_missingColsComboBox = addCombo(
        "label", tr("Missing columns in input:"), "m_missingColsComboBox",
        {tr("Add as in schema"), tr("Treat as an error")},
        tr("What to do with columns that are in the schema, but missing from the input.\n'Add as in schema': Adds a "
           "column with that name at the same position. All values in the column will be set to the 'Missing column "
           "value' value.\n'Treat as an error': Changes the input status to error and stops further processing."));
    m_reorderedColsComboBox = addCombo(
        "label_3", tr("Out of order columns in input:"), "m_reorderedColsComboBox",
        {tr("Re-order as in schema"), tr("Treat as an error")},
        tr("What to do with columns that are in the schema and the input, but in a different order.\n'Re-order as in "
           "schema': Re-orders the input columns to match the schema.\n'Treat as an error': Changes the input status "
           "to error and stops further processing."));
    m_extraColsComboBox = addCombo(
        "label_2", tr("Extra columns in input:"), "m_extraColsComboBox",
        {tr("Add to end"), tr("Ignore"), tr("Treat as an error")},
        tr("What to do with columns that are in the input, but are not in the schema.\n'Add to end': Adds the extra "
           "columns at the end of columns in the schema.\n'Ignore': Does not input the extra columns.\n'Treat as an "
           "error': Changes the input status to error and stops further processing."));
    layout->addLayout(form);

    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help,
                                       Qt::Horizontal, this);
    m_buttonBox->setObjectName(QStringLiteral("m_buttonBox"));
    layout->addWidget(m_buttonBox);
    // Goes to the dialog's own accept(), which can refuse to close; Cancel closes without any
    // check.
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &SchemaDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Tab order follows this array: each widget is chained to the one before it, so a new control
    // has to be inserted at its place here.
    QWidget *order[] = {m_importToolButton,        m_addToolButton,     m_upToolButton,   m_downToolButton,
                        m_sortAscendingToolButton, m_sortDescendingToolButton, m_delToolButton, m_copyToolButton,
                        m_pasteToolButton,         m_clearToolButton,   m_tableWidget,    m_missingColsComboBox,
                        m_reorderedColsComboBox,   m_extraColsComboBox};
    for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
        setTabOrder(order[i - 1], order[i]);

    // A stored policy outside the combo's range falls back to the first entry: with two entries, 1
    // is kept, while 2 or -1 selects 0.
    auto select = [](QComboBox *combo, int value) {
        combo->setCurrentIndex(value >= 0 && value < combo->count() ? value : 0);
    };
    select(m_missingColsComboBox, schema.missingColumnsPolicy);
    select(m_reorderedColsComboBox, schema.outOfOrderPolicy);
    select(m_extraColsComboBox, schema.extraColumnsPolicy);

    // The two columns must exist before insertColumns() puts items into them.
    m_tableWidget->setColumnCount(2);
    m_tableWidget->setRowCount(0);
    m_tableWidget->setHorizontalHeaderLabels({tr("Expected columns"), tr("Missing column value")});
    m_tableWidget->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Stored names come first. A schema that is not in use and has no names is offered the current
    // input's columns as a start, while one in use without names opens empty.
    if (!schema.columnNames.isEmpty())
        insertColumns(schema.columnNames, schema.missingValues, false);
    else if (!schema.inUse)
        insertColumns(m_currentColumnNames, QStringList(), false);

    // Tab then moves on to the next control instead of the next cell, as the tab order above
    // needs.
    m_tableWidget->setTabKeyNavigation(false);
    // Called directly because the signals that normally trigger these updates are not connected
    // yet.
    onUpdateButtons();
    onUpdateTableCols();
    // Set once, since the list does not change while the dialog is open. Importing an empty list
    // would only clear the table.
    m_importToolButton->setEnabled(!m_currentColumnNames.isEmpty());

    // Connected after the table and combos are filled, so that setting the initial values does not
    // run the slots.
    connect(m_importToolButton, &QToolButton::clicked, this, &SchemaDialog::onImportClicked);
    connect(m_addToolButton, &QToolButton::clicked, this, &SchemaDialog::onAddClicked);
    connect(m_upToolButton, &QToolButton::clicked, this, &SchemaDialog::onUpClicked);
    connect(m_downToolButton, &QToolButton::clicked, this, &SchemaDialog::onDownClicked);
    connect(m_sortAscendingToolButton, &QToolButton::clicked, this, &SchemaDialog::onSortAscendingClicked);
    connect(m_sortDescendingToolButton, &QToolButton::clicked, this, &SchemaDialog::onSortDescendingClicked);
    connect(m_delToolButton, &QToolButton::clicked, this, &SchemaDialog::onDelClicked);
    connect(m_copyToolButton, &QToolButton::clicked, this, &SchemaDialog::onCopyClicked);
    connect(m_pasteToolButton, &QToolButton::clicked, this, &SchemaDialog::onPasteClicked);
    connect(m_clearToolButton, &QToolButton::clicked, this, &SchemaDialog::onClearClicked);
    connect(m_tableWidget, &QTableWidget::itemSelectionChanged, this, &SchemaDialog::onUpdateButtons);
    connect(m_buttonBox, &QDialogButtonBox::helpRequested, this, &SchemaDialog::onHelpRequested);
    // This combo has two receivers: one shows or hides the fill value column, the other marks the
    // dialog as modified.
    connect(m_missingColsComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &SchemaDialog::onUpdateTableCols);
    connect(m_missingColsComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &SchemaDialog::onModified);
    connect(m_reorderedColsComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &SchemaDialog::onModified);
    connect(m_extraColsComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &SchemaDialog::onModified);
    // Catches edits typed into cells. insertColumns() and sortRows() block the table's signals,
    // which is why the button slots call onModified() themselves.
    connect(m_tableWidget, &QTableWidget::itemChanged, this, &SchemaDialog::onModified);

    restoreWidgetGeometry(this, QLatin1String(geometryKey));
    // Last step, so the dialog opens unmodified whatever the setup above triggered.
    setWindowModified(false);
}

// Runs after OK and Cancel alike, so the geometry is remembered in both cases.
SchemaDialog::~SchemaDialog()
{
    saveWidgetGeometry(this, QLatin1String(geometryKey));
}

// Reads the table as it stands. Both lists get one entry per row, so index i means the same column
// in each: rows (id, empty) and (qty, 0) give the names id, qty and the values empty, 0. Fill
// values are included even while their column is hidden. A table without rows gives a schema that
// is not in use. Blank names are not filtered here; accept() keeps them from being accepted.
InputSchema SchemaDialog::schema() const
{
    InputSchema result;
    const int rows = m_tableWidget->rowCount();
    result.columnNames.reserve(rows);
    result.missingValues.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        result.columnNames.append(cellText(m_tableWidget, row, 0));
        result.missingValues.append(cellText(m_tableWidget, row, 1));
    }
    result.missingColumnsPolicy = m_missingColsComboBox->currentIndex();
    result.outOfOrderPolicy = m_reorderedColsComboBox->currentIndex();
    result.extraColumnsPolicy = m_extraColsComboBox->currentIndex();
    result.inUse = !result.columnNames.isEmpty();
    return result;
}

// Replaces the selection with count adjacent rows, scrolls to the first and focuses the table. The
// range includes its last row: first 2 with count 3 selects rows 2, 3 and 4. A count of zero or
// less leaves everything as it was.
void SchemaDialog::selectRows(int first, int count)
{
    if (count <= 0)
        return;
    QAbstractItemModel *model = m_tableWidget->model();
    const QItemSelection range(model->index(first, 0), model->index(first + count - 1, m_tableWidget->columnCount() - 1));
    m_tableWidget->selectionModel()->select(range, QItemSelectionModel::ClearAndSelect);
    m_tableWidget->scrollToItem(m_tableWidget->item(first, 0));
    m_tableWidget->setFocus(Qt::OtherFocusReason);
}

// Inserts the names as one block below the last selected row, or at the end when nothing is
// selected. The table's signals are blocked meanwhile, so a caller that runs after setup has to
// call onUpdateButtons() and onModified() itself.
void SchemaDialog::insertColumns(const QStringList &names, const QStringList &missingValues, bool select)
{
    // Has to be read before the selection is cleared below. Taking last() as the lowest row relies
    // on ascending order: with rows 1 and 3 selected, the new rows start at 4.
    const QList<int> selected = m_tableWidget->selectedRows();
    const int pos = selected.isEmpty() ? m_tableWidget->rowCount() : selected.last() + 1;
    m_tableWidget->clearSelection();
    m_tableWidget->clearCurrentKeepSelection();
    if (names.isEmpty())
        return;
    {
        UpdateBlocker updates(m_tableWidget);
        // Without this, each setItem() would emit itemChanged and run onModified(). Only the table
        // is blocked, not its model, so the view still learns of the inserted rows.
        SignalsBlocker blocker;
        blocker.add(m_tableWidget);
        // One insertion for all rows: row by row, a paste into the middle of a long schema would move
        // the rows below once per name.
        m_tableWidget->model()->insertRows(pos, names.size());
        for (int i = 0; i < names.size(); ++i) {
            m_tableWidget->setItem(pos + i, 0, new QTableWidgetItem(names.at(i)));
            // value(i) gives an empty string past the end of the list, so missingValues may be
            // shorter than names or empty: three names with the single value 0 get 0, empty,
            // empty.
            m_tableWidget->setItem(pos + i, 1, new QTableWidgetItem(missingValues.value(i)));
        }
    }
    // Done after the blocker has gone, so that itemSelectionChanged reaches onUpdateButtons().
    if (select)
        selectRows(pos, names.size());
}

// setRowCount(0) deletes the items but keeps the two columns and their headers.
void SchemaDialog::removeAllRows()
{
    m_tableWidget->clearSelection();
    m_tableWidget->setRowCount(0);
}

// Replaces all rows, fill values included. With the table emptied first, no selection is left and
// insertColumns() starts at row 0.
void SchemaDialog::onImportClicked()
{
    removeAllRows();
    insertColumns(m_currentColumnNames, QStringList(), false);
    onUpdateButtons();
    onModified();
}

void SchemaDialog::onAddClicked()
{
    const QList<int> selected = m_tableWidget->selectedRows();
    // The same placement rule as in insertColumns(): below the last selected row, otherwise at the
    // end.
    const int pos = selected.isEmpty() ? m_tableWidget->rowCount() : selected.last() + 1;
    m_tableWidget->insertRow(pos);
    // The new row starts with a blank name, which accept() refuses until it is filled in or the
    // row is deleted.
    m_tableWidget->setItem(pos, 0, new QTableWidgetItem);
    m_tableWidget->setItem(pos, 1, new QTableWidgetItem);
    m_tableWidget->clearCurrentKeepSelection();
    selectRows(pos, 1);
    onUpdateButtons();
    onModified();
}

void SchemaDialog::onUpClicked()
{
    m_tableWidget->clearCurrentKeepSelection();
    m_tableWidget->moveSelectedRowsUp();
    // Called explicitly because the rows' new position can change whether they can move further.
    onUpdateButtons();
    onModified();
}

void SchemaDialog::onDownClicked()
{
    m_tableWidget->clearCurrentKeepSelection();
    m_tableWidget->moveSelectedRowsDown();
    onUpdateButtons();
    onModified();
}

// Sorts the texts, not the rows: name and fill value are copied out as pairs, sorted by name and
// written back, so each value stays with its name. The rows themselves do not move.
void SchemaDialog::sortRows(bool ascending)
{
    m_tableWidget->clearCurrentKeepSelection();
    const int rows = m_tableWidget->rowCount();
    std::vector<std::pair<QString, QString>> entries;
    entries.reserve(size_t(rows));
    for (int row = 0; row < rows; ++row)
        entries.emplace_back(cellText(m_tableWidget, row, 0), cellText(m_tableWidget, row, 1));
    // Code-unit order: the schema is matched case-sensitively, so the sort is too.
    std::stable_sort(entries.begin(), entries.end(), [ascending](const auto &a, const auto &b) {
        // Descending swaps the operands instead of negating the comparison, because a negated one
        // would be true for equal names and break the strict ordering std::stable_sort requires.
        // Equal names keep their relative order in both directions. Ascending, the names b, a, B
        // become B, a, b, as capitals have lower code units.
        return ascending ? a.first < b.first : b.first < a.first;
    });
    {
        UpdateBlocker updates(m_tableWidget);
        // Keeps setText() and setItem() from emitting itemChanged for every cell; the calling
        // slots mark the dialog modified once.
        SignalsBlocker blocker;
        blocker.add(m_tableWidget);
        for (int row = 0; row < rows; ++row) {
            const auto &entry = entries.at(size_t(row));
            for (int column = 0; column < 2; ++column) {
                const QString &text = column == 0 ? entry.first : entry.second;
                // An existing item is reused and only its text replaced; a cell without an item
                // gets a new one.
                if (QTableWidgetItem *item = m_tableWidget->item(row, column))
                    item->setText(text);
                else
                    m_tableWidget->setItem(row, column, new QTableWidgetItem(text));
            }
        }
    }
    m_tableWidget->viewport()->update();
}

void SchemaDialog::onSortAscendingClicked()
{
    sortRows(true);
    onUpdateButtons();
    onModified();
}

void SchemaDialog::onSortDescendingClicked()
{
    sortRows(false);
    onUpdateButtons();
    onModified();
}

void SchemaDialog::onDelClicked()
{
    m_tableWidget->removeSelectedRows();
    onUpdateButtons();
    onModified();
}

// Writes the names as one row without a header, the shape onPasteClicked() reads back from row 0.
void SchemaDialog::onCopyClicked()
{
    const QStringList columnNames = schema().columnNames;
    Dataset names;
    names.setHasHeader(false);
    names.setColumnCount(columnNames.size());
    names.appendRow(columnNames, true);
    QApplication::clipboard()->setText(names.toText(0));
}

void SchemaDialog::onPasteClicked()
{
    QString text = clipboardCsvText(QApplication::clipboard()->mimeData());
    // The stream works directly on text, which therefore has to be a named variable that lives
    // until the parsing below is done.
    QTextStream stream(&text, QIODevice::ReadOnly);
    const Dataset pasted(stream, QLatin1Char(','), 0, false, false, true);
    // Only the first parsed row supplies names, one per field; further rows are not used. The
    // names get empty fill values and end up selected: two names pasted with row 1 selected become
    // rows 2 and 3.
    if (pasted.rowCount() > 0)
        insertColumns(rowView(pasted, RowIndex(0)).toList(), QStringList(), true);
    onUpdateButtons();
    onModified();
}

// Leaves the three policies as they are. Accepting the emptied dialog gives a schema that is not
// in use, which makes SchemaWidget return to No.
void SchemaDialog::onClearClicked()
{
    removeAllRows();
    onUpdateButtons();
    onModified();
}

// Runs on every selection change, and is called by the slots that alter rows because the row count
// matters too. The import button is not touched here: it depends only on the names passed to the
// constructor.
void SchemaDialog::onUpdateButtons()
{
    const bool hasRows = m_tableWidget->rowCount() > 0;
    m_upToolButton->setEnabled(m_tableWidget->canMoveUp());
    m_downToolButton->setEnabled(m_tableWidget->canMoveDown());
    m_sortAscendingToolButton->setEnabled(hasRows);
    m_sortDescendingToolButton->setEnabled(hasRows);
    m_copyToolButton->setEnabled(hasRows);
    m_clearToolButton->setEnabled(hasRows);
    m_delToolButton->setEnabled(m_tableWidget->selectedRowCount() > 0);
}

// The column is only hidden: its texts stay in the table, come back when adding missing columns is
// chosen again, and are still returned by schema().
void SchemaDialog::onUpdateTableCols()
{
    m_tableWidget->setColumnHidden(1, m_missingColsComboBox->currentIndex() != InputSchema::AddMissing);
}

void SchemaDialog::onModified()
{
    setWindowModified(true);
}

// Closes the dialog only when every row has a name. The first blank one is reported, then selected
// and scrolled to, and the dialog stays open. A table without rows passes, since that means no
// schema. The test is for empty text, so a single space counts as a name, in line with names being
// compared with their whitespace.
void SchemaDialog::accept()
{
    m_tableWidget->clearCurrentKeepSelection();
    const int rows = m_tableWidget->rowCount();
    for (int row = 0; row < rows; ++row) {
        if (!cellText(m_tableWidget, row, 0).isEmpty())
            continue;
        showWarningBox(this, tr("Column names in the schema cannot be blank."));
        m_tableWidget->clearSelection();
        selectRows(row, 1);
        return;
    }
    QDialog::accept();
}

void SchemaDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The zero timer delays the tip until control is back in the event loop, after this show event
    // has been handled. With the dialog as context, the call is dropped if the dialog is destroyed
    // first.
    QTimer::singleShot(0, this, &SchemaDialog::onShowTip);
}

void SchemaDialog::onShowTip()
{
    showBalloonTipOnce(m_tableWidget, nullptr, QStringLiteral("tip_use_schema"), tr("Use schema"),
                       tr("Use a schema to handle changes to columns in the input."), QString(), 20000, true, true,
                       false);
}

void SchemaDialog::onHelpRequested()
{
    requestHelpTopic(this, QStringLiteral("Schemas"));
}
