// BatchProcessDialog: the table of file sets (one column per input, output and chart alias, one
// row per set), its editing, the log options, and Process and Stop, which hand the rows to a
// BatchRun and show its lines and each row's progress.
#include "app/BatchProcessDialog.h"

#include "app/BatchPathCell.h"
#include "charts/ChartNode.h"
#include "data/CancelToken.h"
#include "data/FileLocations.h"
#include "data/PathUtils.h"
#include "document/BatchRun.h"
#include "graph/BatchSettings.h"
#include "graph/GraphScene.h"
#include "graph/Node.h"
#include "io/InputNode.h"
#include "io/OutputNode.h"
#include "settings/Colors.h"
#include "settings/FileNameVariables.h"
#include "settings/Settings.h"
#include "widgets/HelpRequest.h"
#include "widgets/InterfaceHelpers.h"
#include "widgets/TableWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const int minimumColumnWidth = 400;

} // namespace

// batchSettings is read here and written again by the destructor, so it must outlive the dialog.
// The widgets get their values first and are connected afterwards, so loading the stored options
// doesn't run the slots that answer a user's change.
BatchProcessDialog::BatchProcessDialog(QWidget *parent, GraphScene *scene, BatchSettings *batchSettings,
                                       const QString &documentPath)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                          | Qt::WindowCloseButtonHint)
    , m_scene(scene)
    , m_batchSettings(batchSettings)
    , m_documentPath(documentPath)
{
    // Built before the form is filled, because the aliases, the write modes and the ignored items
    // all come from it. buildForm() in turn must precede the loop below, which writes into the log
    // field.
    m_run = new BatchRun(scene, documentPath, this);
    buildForm();
    for (const QString &line : m_run->ignoredItems())
        appendLog(line, false);

    const Settings *settings = Settings::current();
    {
        const QSignalBlocker tips(m_tipsCheckBox);
        m_tipsCheckBox->setChecked(settings->batchShowTips());
    }
    m_soundCheckBox->setChecked(settings->batchCompletionSound());
    m_clearAppendCheckBox->setChecked(settings->batchClearBeforeAppend());
    // Hidden when no output appends. onProcess() also looks at the visibility, so a tick stored
    // earlier has no effect while the box is hidden.
    m_clearAppendCheckBox->setVisible(m_run->hasAppendOutput());

    QString documents = QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    appendDirSeparator(documents);
    // Empty when there is no input; the example then reads "{.fname}". The four values go into the
    // text in a single arg() call, so a percent sign in the folder's path isn't taken for a place
    // marker.
    const QString firstAlias = m_run->inputAliases().value(0);
    m_helpLabel->setText(tr("Input locations can include wildcards and Excel sheet names:\nE.g. '%1*.csv' or "
                            "'%1*.xlsx[*]'.\nOutput locations can include variables:\nE.g. '%1output%2%3.csv'.\nWhere:%4\n"
                            "Click 'Help' for more details.")
                             .arg(documents, QString(QDir::separator()),
                                  QStringLiteral("{%1.fname}").arg(firstAlias),
                                  fileNameVariablesHelp(m_run->inputAliases(), m_run->inputIsExcel())));

    fillTable();
    updateHeader();
    m_verboseCheckBox->setChecked(m_batchSettings->verbose());
    m_logCheckBox->setChecked(m_batchSettings->loggingEnabled());

    // Without a stored path one is made up. The document "/data/sales.q1.abc" gives
    // "/data/sales_log_{datetime}.txt", as the name is cut at its first dot. An unsaved document
    // with outputs or charts uses the last document folder, and one with neither leaves the field
    // empty. The variable stays in the text as it is.
    QString logPath = m_batchSettings->logPath();
    if (logPath.isEmpty()) {
        if (!m_documentPath.isEmpty()) {
            const QFileInfo info(m_documentPath);
            logPath = QDir::toNativeSeparators(info.absolutePath()) + QDir::separator() + info.fileName().section(QLatin1Char('.'), 0, 0)
                      + QStringLiteral("_log_{datetime}.txt");
        } else if (!m_run->outputs().isEmpty() || !m_run->charts().isEmpty()
                   || !m_scene->nodesOfType(Node::OutputType).isEmpty()
                   || !m_scene->nodesOfType(Node::ChartType).isEmpty()) {
            logPath = lastDocDir() + QStringLiteral("MRV_log_{datetime}.txt");
        }
    }
    m_logLineEdit->setText(logPath);
    m_logLineEdit->setToolTip(m_logLineEdit->toolTip()
                              + tr("\nYou can use variables: %1, %2 and %3.")
                                    .arg(QStringLiteral("{datetime}"), QStringLiteral("{date}"), QStringLiteral("{time}")));
    m_logModeComboBox->setCurrentIndex(m_batchSettings->logMode() ? 1 : 0);
    // The toggled signals aren't connected yet, so what onTipsToggled() and onEnableLogging()
    // would do is done here by hand.
    m_helpLabel->setVisible(m_tipsCheckBox->isChecked());
    m_logLineEdit->setEnabled(m_logCheckBox->isChecked());
    m_logBrowseButton->setEnabled(m_logCheckBox->isChecked());
    m_logModeComboBox->setEnabled(m_logCheckBox->isChecked());
    onUpdateButtons();

    connect(m_addButton, &QPushButton::clicked, this, &BatchProcessDialog::onAddRow);
    connect(m_removeButton, &QPushButton::clicked, this, &BatchProcessDialog::onRemoveRows);
    connect(m_clearButton, &QPushButton::clicked, this, &BatchProcessDialog::onClear);
    connect(m_tableWidget, &QTableWidget::itemSelectionChanged, this, &BatchProcessDialog::onUpdateButtons);
    connect(m_processButton, &QPushButton::clicked, this, &BatchProcessDialog::onProcess);
    connect(m_stopButton, &QPushButton::clicked, this, &BatchProcessDialog::onStop);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_buttonBox, &QDialogButtonBox::helpRequested, this, &BatchProcessDialog::onHelpRequested);
    connect(m_logCheckBox, &QCheckBox::toggled, this, &BatchProcessDialog::onEnableLogging);
    connect(m_logLineEdit, &QLineEdit::textEdited, this, &BatchProcessDialog::onEditLogFile);
    connect(m_logBrowseButton, &QToolButton::clicked, this, &BatchProcessDialog::onBrowseLogFile);
    connect(m_logModeComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &BatchProcessDialog::onModeChangeLogFile);
    connect(m_tipsCheckBox, &QCheckBox::toggled, this, &BatchProcessDialog::onTipsToggled);
    connect(m_run, &BatchRun::lineLogged, this, &BatchProcessDialog::appendLog);
    connect(m_run, &BatchRun::rowStarting, this,
            [this](int row) { m_tableWidget->scrollTo(m_tableWidget->model()->index(row, 0)); });
    // The observer is looked up at each signal, so it may be set or taken away after the dialog is
    // built.
    connect(m_run, &BatchRun::runStarting, this, [this](int run) {
        if (m_runObserver)
            m_runObserver(run);
    });
    connect(m_run, &BatchRun::rowProgressed, this, &BatchProcessDialog::showProgress);
    restoreWidgetGeometry(this, QStringLiteral("batch_window_geometry"));
    // Delayed because the splitter's sizes and the table's height mean little before the window is
    // laid out. As the dialog is the receiver, the call is dropped if the dialog is gone by then.
    QTimer::singleShot(200, this, &BatchProcessDialog::onSetSplitterDefaultLayout);
    // Comes last because fillTable() adds its rows through onAddRow(), which marks the window
    // modified although the user has changed nothing.
    setWindowModified(false);
}

// The rows and options are stored however the dialog was closed, so closing it doesn't discard
// edits. The child widgets still exist here; the QWidget base deletes them only after this body.
BatchProcessDialog::~BatchProcessDialog()
{
    saveSettings();
}

void BatchProcessDialog::buildForm()
{
    setObjectName(QStringLiteral("BatchProcessDialog"));
    // Qt shows its modified mark in place of "[*]" while setWindowModified(true) holds, and
    // nothing there otherwise.
    setWindowTitle(tr("Batch Process[*]"));
    setWindowIcon(themedIcon(QStringLiteral("pages-stack@2x.png")));
    resize(838, 519);

    m_helpLabel = new QLabel(this);
    m_helpLabel->setObjectName(QStringLiteral("m_helpLabel"));
    m_helpLabel->setTextFormat(Qt::PlainText);
    const auto button = [this](const char *name, const QString &text, const QString &tip) {
        auto *result = new QPushButton(text, this);
        result->setObjectName(QLatin1String(name));
        result->setToolTip(tip);
        // Push buttons in a dialog are auto-default, so Enter in a field could click one of them.
        // This takes Add, Remove and Clear out of that.
        result->setAutoDefault(false);
        return result;
    };
    m_addButton = button("m_addButton", tr("Add"), tr("Add a row to process."));
    m_removeButton = button("m_removeButton", tr("Remove"), tr("Remove selected row(s)."));
    m_removeButton->setEnabled(false);
    m_clearButton = button("m_clearButton", tr("Clear"), tr("Clear all rows."));
    m_clearButton->setEnabled(false);
    m_clearAppendCheckBox = new QCheckBox(tr("clear 'Append' outputs before first append"), this);
    m_clearAppendCheckBox->setObjectName(QStringLiteral("m_clearAppendCheckBox"));
    m_clearAppendCheckBox->setToolTip(
        tr("Check if you want to clear any ouytput files with 'Write mode'=Append before the first append."));
    m_tipsCheckBox = new QCheckBox(tr("show tips"), this);
    m_tipsCheckBox->setObjectName(QStringLiteral("m_tipsCheckBox"));
    m_tipsCheckBox->setToolTip(tr("Check to show helpful tips."));

    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(QStringLiteral("m_splitter"));
    m_splitter->setChildrenCollapsible(false);
    auto *top = new QWidget(m_splitter);
    m_tableWidget = new TableWidget(top, false);
    m_tableWidget->setObjectName(QStringLiteral("m_tableWidget"));
    m_tableWidget->setToolTip(tr("<html><head/><body><p>List the input and output files to process. </p><p>See 'help' "
                                 "for details.</p></body></html>"));
    m_tableWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_processButton = new QPushButton(tr("Process"), top);
    m_processButton->setObjectName(QStringLiteral("m_processButton"));
    m_processButton->setToolTip(tr("Start processing."));
    m_stopButton = new QPushButton(tr("Stop"), top);
    m_stopButton->setObjectName(QStringLiteral("m_stopButton"));
    m_stopButton->setToolTip(tr("Stop processing."));
    // Must start disabled: onUpdateButtons() takes an enabled Stop for a run in progress and would
    // leave the other buttons alone.
    m_stopButton->setEnabled(false);
    m_soundCheckBox = new QCheckBox(tr("make a sound on completion"), top);
    m_soundCheckBox->setObjectName(QStringLiteral("m_soundCheckBox"));
    m_soundCheckBox->setToolTip(tr("Check to make a sound when batch processing complete."));
    auto *runRow = new QHBoxLayout;
    runRow->addStretch(1);
    runRow->addWidget(m_processButton);
    runRow->addWidget(m_stopButton);
    runRow->addWidget(m_soundCheckBox);
    runRow->addStretch(1);
    auto *topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(m_tableWidget, 1);
    topLayout->addLayout(runRow);
    m_logTextEdit = new QPlainTextEdit(m_splitter);
    m_logTextEdit->setObjectName(QStringLiteral("m_logTextEdit"));
    m_logTextEdit->setToolTip(tr("Processing results. Use splitter above to resize."));
    m_logTextEdit->setReadOnly(true);
    m_logTextEdit->setAcceptDrops(false);
    m_logTextEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_splitter->setStretchFactor(1, 2);

    m_verboseCheckBox = new QCheckBox(tr("verbose"), this);
    m_verboseCheckBox->setObjectName(QStringLiteral("m_verboseCheckBox"));
    m_verboseCheckBox->setToolTip(tr("Check for verbose results."));
    m_logCheckBox = new QCheckBox(tr("log results to"), this);
    m_logCheckBox->setObjectName(QStringLiteral("m_logCheckBox"));
    m_logCheckBox->setToolTip(tr("Check to enabled logging of batch processing."));
    m_logLineEdit = new QLineEdit(this);
    m_logLineEdit->setObjectName(QStringLiteral("m_logLineEdit"));
    m_logLineEdit->setToolTip(tr("The name and location of the log file to write to."));
    m_logBrowseButton = new QToolButton(this);
    m_logBrowseButton->setObjectName(QStringLiteral("m_logBrowseButton"));
    m_logBrowseButton->setText(QStringLiteral("..."));
    m_logBrowseButton->setToolTip(tr("Click to change the log file location."));
    m_logModeComboBox = new QComboBox(this);
    m_logModeComboBox->setObjectName(QStringLiteral("m_logModeComboBox"));
    // The order counts: index 1 means append when the mode is loaded, saved and handed to the run.
    m_logModeComboBox->addItems({tr("Overwrite"), tr("Append")});
    m_logModeComboBox->setToolTip(tr("Whether to overwrite or append to any existing log file with the same name and location."));
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Close | QDialogButtonBox::Help, this);
    m_buttonBox->setObjectName(QStringLiteral("m_buttonBox"));

    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_addButton);
    buttonRow->addWidget(m_removeButton);
    buttonRow->addWidget(m_clearButton);
    buttonRow->addWidget(m_clearAppendCheckBox);
    buttonRow->addStretch(1);
    buttonRow->addWidget(m_tipsCheckBox);
    auto *pathRow = new QHBoxLayout;
    pathRow->setSpacing(0);
    pathRow->addWidget(m_logLineEdit, 1);
    pathRow->addWidget(m_logBrowseButton);
    auto *logRow = new QHBoxLayout;
    logRow->addWidget(m_verboseCheckBox);
    logRow->addWidget(m_logCheckBox);
    logRow->addLayout(pathRow, 1);
    logRow->addWidget(m_logModeComboBox);
    logRow->addStretch(0);
    logRow->addWidget(m_buttonBox);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_helpLabel);
    layout->addLayout(buttonRow);
    layout->addWidget(m_splitter, 1);
    layout->addLayout(logRow);

    // Each pass links a widget to the one before it, so the 16 entries make 15 links. A new
    // control needs its place in this array to be reached by Tab in the order seen on screen.
    QWidget *order[] = {m_addButton, m_removeButton, m_clearButton, m_clearAppendCheckBox, m_tipsCheckBox,
                        m_tableWidget, m_processButton, m_stopButton, m_soundCheckBox, m_logTextEdit,
                        m_verboseCheckBox, m_logCheckBox, m_logLineEdit, m_logBrowseButton, m_logModeComboBox,
                        m_buttonBox};
    for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// Makes one column per alias, inputs first, then outputs, then charts, and after that the rows.
// The column count comes from the headers, so the three loops must add their headers in the same
// order in which m_columnAliases joins the lists.
void BatchProcessDialog::fillTable()
{
    const Colors *colors = Colors::current();
    QStringList headers;
    QList<QPair<QColor, QColor>> headerColors;
    for (const QString &alias : m_run->inputAliases()) {
        headers.append(tr("Input alias=%1").arg(alias));
        headerColors.append({colors->color(ColorRole(3)), colors->color(ColorRole(5))});
    }
    for (const QString &alias : m_run->outputAliases()) {
        headers.append(tr("Output alias='%1' (%2)").arg(alias, writeModeName(m_run->writeMode(alias))));
        headerColors.append({colors->color(ColorRole(9)), colors->color(ColorRole(11))});
    }
    for (const QString &alias : m_run->chartAliases()) {
        headers.append(tr("Chart alias='%1' (%2)").arg(alias, writeModeName(WriteMode::Overwrite)));
        headerColors.append({colors->color(ColorRole(9)), colors->color(ColorRole(11))});
    }
    // The key to the whole table: a column's index here gives the alias its cells belong to. With
    // input A, output B and chart C the columns 0, 1 and 2 stand for A, B and C. Loading, adding,
    // saving and running all rely on it.
    m_columnAliases = m_run->inputAliases() + m_run->outputAliases() + m_run->chartAliases();
    m_tableWidget->setColumnCount(headers.size());
    for (int column = 0; column < headers.size(); ++column) {
        auto *item = new QTableWidgetItem(headers.at(column));
        item->setBackground(headerColors.at(column).first);
        item->setForeground(headerColors.at(column).second);
        m_tableWidget->setHorizontalHeaderItem(column, item);
    }

    // With nothing stored the table starts with one row, taken from the items' own paths.
    if (m_batchSettings->isEmpty()) {
        onAddRow();
        return;
    }
    for (int row = 0; row < m_batchSettings->rowCount(); ++row) {
        // Gives the row its cells before the stored text goes in. An alias without stored text
        // keeps what onAddRow() put there: the item's own path in the first row, the text of the
        // cell above in later ones. A cell for multiple files has no path field, so stored text
        // for it is passed over.
        onAddRow();
        for (int column = 0; column < m_columnAliases.size(); ++column) {
            const QString alias = m_columnAliases.at(column);
            if (alias.isEmpty())
                continue;
            const QString text = m_batchSettings->value(qMakePair(row, alias));
            if (BatchPathCell *cell = pathCell(row, column); cell && !text.isEmpty())
                cell->setPath(text);
        }
    }
}

// Null when the cell holds no path field, as with a multiple-files cell, a progress bar or a
// position outside the table. Callers use that null to tell which cells carry a path.
BatchPathCell *BatchProcessDialog::pathCell(int row, int column) const
{
    return qobject_cast<BatchPathCell *>(m_tableWidget->cellWidget(row, column));
}

// A mode of 0 makes an input cell and any other value an output cell, in line with Read = 0 and
// Write = 2.
void BatchProcessDialog::setPathCell(int row, int column, const QString &path, int mode)
{
    m_tableWidget->removeCellWidget(row, column);
    // takeItem() hands the item over to the caller, so it has to be deleted here; for a cell
    // without an item this deletes null, which does nothing.
    delete m_tableWidget->takeItem(row, column);
    auto *cell = new BatchPathCell(path, mode == 0 ? BatchPathCell::Read : BatchPathCell::Write);
    m_tableWidget->setCellWidget(row, column, cell);
    // Connected after the cell has its text, so filling a cell doesn't itself count as an edit.
    connect(cell, &BatchPathCell::pathChanged, this, &BatchProcessDialog::onPathModified);
}

// Puts a plain, disabled text in place of a path field, for an output that writes several files
// and so has no single path to edit. The missing BatchPathCell is what later keeps this alias out
// of the saved values and the run's rows.
void BatchProcessDialog::setMultipleFilesCell(int row, int column)
{
    m_tableWidget->removeCellWidget(row, column);
    auto *item = new QTableWidgetItem(outputFilesModeName(OutputFilesMode::MultipleFiles));
    item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsEditable));
    m_tableWidget->setItem(row, column, item);
}

// The columns share the table's width evenly but don't shrink below the minimum. Two columns in
// 1000 pixels get 500 each; four would get 250, so they stay at 400 and the table scrolls
// sideways.
void BatchProcessDialog::updateHeader()
{
    QHeaderView *header = m_tableWidget->horizontalHeader();
    header->setMinimumSectionSize(minimumColumnWidth);
    header->setSectionResizeMode(QHeaderView::Stretch);
}

// A first row is built from the graph's items, and a later one copies the row above, so that the
// user only has to change what differs. After Clear the next Add starts from the items again.
void BatchProcessDialog::onAddRow()
{
    const int row = m_tableWidget->rowCount();
    m_tableWidget->setRowCount(row + 1);
    for (int column = 0; column < m_columnAliases.size(); ++column) {
        const QString alias = m_columnAliases.at(column);
        // The kind of cell is copied along with its text: no path field above means multiple files
        // here too. The raw text is used so that sheet names in brackets come along.
        if (row > 0) {
            if (BatchPathCell *above = pathCell(row - 1, column))
                setPathCell(row, column, above->rawPath(), above->mode());
            else
                setMultipleFilesCell(row, column);
            continue;
        }
        // The alias is looked for among the inputs, then the outputs, then the charts, and the
        // first match fills the cell. The flag stops the later loops; without it a chart with the
        // same alias would replace the cell just made.
        bool filled = false;
        for (InputNode *input : m_run->inputs()) {
            if (input->alias() == alias) {
                setPathCell(row, column, input->displayPath(true), 0);
                filled = true;
                break;
            }
        }
        const QList<OutputNode *> &outputs = m_run->outputs();
        for (int i = 0; !filled && i < outputs.size(); ++i) {
            OutputNode *output = outputs.at(i);
            if (output->alias() != alias)
                continue;
            if (output->singleOrMulti() == OutputFilesMode::MultipleFiles)
                setMultipleFilesCell(row, column);
            else
                setPathCell(row, column, output->batchOutputPath(true, output->writeMode() != WriteMode::Append), 2);
            filled = true;
        }
        const QList<ChartNode *> &charts = m_run->charts();
        for (int i = 0; !filled && i < charts.size(); ++i) {
            if (charts.at(i)->alias() != alias)
                continue;
            setPathCell(row, column, charts.at(i)->batchOutputPath(true), 2);
            filled = true;
        }
    }
    onUpdateButtons();
    markModified();
}

void BatchProcessDialog::onRemoveRows()
{
    QList<int> rows = m_tableWidget->selectedRows();
    // Highest row first, because each removal moves the rows below it up. Removing 1 and then 3
    // would take out the row that was 4 at the start.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : qAsConst(rows))
        m_tableWidget->removeRow(row);
    onUpdateButtons();
    markModified();
}

void BatchProcessDialog::onClear()
{
    // Drops the rows only; the columns and their headers stay for the next Add.
    m_tableWidget->setRowCount(0);
    onUpdateButtons();
    markModified();
}

// An enabled Stop means a run is on. Once Stop has been pressed it is disabled while the run winds
// down, and then the button box and Process, both off, show that the run hasn't returned. Outside
// a run the button box is enabled, so an empty table with Process off still gets past the test.
void BatchProcessDialog::onUpdateButtons()
{
    // The selection changes during a run too; the buttons stay as the run set them.
    if (m_stopButton->isEnabled() || (!m_buttonBox->isEnabled() && !m_processButton->isEnabled()))
        return;
    m_removeButton->setEnabled(!m_tableWidget->selectedRows().isEmpty());
    const bool hasRows = m_tableWidget->rowCount() > 0;
    m_clearButton->setEnabled(hasRows);
    m_processButton->setEnabled(hasRows);
}

void BatchProcessDialog::markModified()
{
    setWindowModified(true);
}

void BatchProcessDialog::onPathModified()
{
    markModified();
}

void BatchProcessDialog::onEnableLogging(bool on)
{
    m_logLineEdit->setEnabled(on);
    m_logBrowseButton->setEnabled(on);
    m_logModeComboBox->setEnabled(on);
    markModified();
}

void BatchProcessDialog::onEditLogFile()
{
    markModified();
}

void BatchProcessDialog::onBrowseLogFile()
{
    const QString chosen = askSaveFileName(this, tr("Save"), m_logLineEdit->text(), tr("log file (*.txt *.log)"));
    if (chosen.isEmpty())
        return;
    m_logLineEdit->setText(QDir::toNativeSeparators(chosen));
    // Needed here because setText() doesn't emit textEdited, the signal that marks the window when
    // the user types a path.
    markModified();
}

void BatchProcessDialog::onModeChangeLogFile()
{
    markModified();
}

void BatchProcessDialog::onTipsToggled(bool on)
{
    m_helpLabel->setVisible(on);
}

void BatchProcessDialog::onHelpRequested()
{
    requestHelpTopic(this, QStringLiteral("Batch_processing"));
}

// Gives the log the height the table doesn't need, keeping the sum of both panes. With panes of
// 300 and 100 and a table 120 taller than it prefers, the result is 180 and 220.
void BatchProcessDialog::onSetSplitterDefaultLayout()
{
    const QList<int> sizes = m_splitter->sizes();
    if (sizes.size() < 2)
        return;
    const int top = sizes.at(0);
    const int bottom = sizes.at(1);
    // Negative when the table is too short for its rows; the table's pane then grows at the log's
    // expense.
    const int surplus = m_tableWidget->height() - m_tableWidget->preferredHeight();
    int newTop = top - surplus;
    int newBottom = bottom + surplus;
    // Keeps the log from being squeezed out. Panes of 250 and 150 with a surplus of -100 would
    // become 350 and 50; as 350 is more than twice 50, the total of 400 is split into 268 and 132.
    // A negative height for the log is caught by the same test.
    if (newTop > 2 * newBottom) {
        newTop = int((top + bottom) * 0.67);
        newBottom = top + bottom - newTop;
    }
    m_splitter->setSizes({newTop, newBottom});
}

// Clears the stored values first, so that rows removed from the table don't come back the next
// time. Paths are stored as typed, brackets included, under row and alias; cells for multiple
// files store nothing.
void BatchProcessDialog::saveSettings()
{
    m_batchSettings->clear();
    for (int column = 0; column < m_columnAliases.size(); ++column) {
        for (int row = 0; row < m_tableWidget->rowCount(); ++row) {
            if (BatchPathCell *cell = pathCell(row, column))
                m_batchSettings->setValue(qMakePair(row, m_columnAliases.at(column)), cell->rawPath());
        }
    }
    Settings *settings = Settings::current();
    settings->setBatchShowTips(m_tipsCheckBox->isChecked());
    settings->setBatchCompletionSound(m_soundCheckBox->isChecked());
    settings->setBatchClearBeforeAppend(m_clearAppendCheckBox->isChecked());
    m_batchSettings->setLogging(m_verboseCheckBox->isChecked(), m_logCheckBox->isChecked(), m_logLineEdit->text(),
                                m_logModeComboBox->currentIndex() == 1);
    saveWidgetGeometry(this, QStringLiteral("batch_window_geometry"));
}

void BatchProcessDialog::appendLog(const QString &line, bool isError)
{
    // Escaping must come before the spaces are replaced, or the "&" of "&nbsp;" would be escaped
    // too. "a < b" becomes "a&nbsp;&lt;&nbsp;b", so markup characters in file names show as typed
    // and runs of spaces keep their width, which HTML would otherwise collapse.
    QString html = line.toHtmlEscaped().replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
    if (isError)
        html = QStringLiteral("<span style=\"color: red;\">%1</span>").arg(html);
    m_logTextEdit->appendHtml(html);
}

// The non-breaking spaces from appendLog() come back as plain spaces in toPlainText(). An empty
// log gives a list with one empty string, not an empty list.
QStringList BatchProcessDialog::resultLines() const
{
    return m_logTextEdit->toPlainText().split(QLatin1Char('\n'));
}

// Only asks for the stop; the run ends when it next heeds the token. m_stop is set just while
// onProcess() is inside run(), so a call at another time cancels nothing.
void BatchProcessDialog::onStop()
{
    if (m_stop)
        m_stop->cancel();
    m_stopButton->setEnabled(false);
}

void BatchProcessDialog::showProgress(int row, int percent)
{
    // Rows without a bar, and calls outside a run, find null here. The bar is updated before the
    // observer is told, so the observer sees the new value.
    if (QProgressBar *bar = m_rowProgress.value(row))
        bar->setValue(percent);
    if (m_progressObserver)
        m_progressObserver(row, percent);
}

// The whole run takes place inside this call: the controls are locked and a progress column added,
// run() works through the rows, and then both are undone. The Stop button and the bars work only
// as far as run() lets events through.
void BatchProcessDialog::onProcess()
{
    m_logTextEdit->clear();
    m_processButton->setEnabled(false);
    // Adding, removing and clearing are locked because the bars and the rows handed to the run are
    // matched by row number, which has to stay the same until run() returns.
    m_addButton->setEnabled(false);
    m_removeButton->setEnabled(false);
    m_clearButton->setEnabled(false);
    m_buttonBox->setEnabled(false);
    m_stopButton->setEnabled(true);

    // Added at the far right, so the alias columns keep their numbers and m_columnAliases still
    // fits them. Loops over the aliases don't reach this column.
    const int progressColumn = m_tableWidget->columnCount();
    m_tableWidget->insertColumn(progressColumn);
    m_tableWidget->setHorizontalHeaderItem(progressColumn, new QTableWidgetItem(tr("Progress")));
    QList<BatchRun::Row> rows;
    for (int row = 0; row < m_tableWidget->rowCount(); ++row) {
        auto *bar = new QProgressBar;
        bar->setRange(0, 100);
        bar->setValue(0);
        // The table owns the bar from here on; m_rowProgress only borrows the pointer.
        m_tableWidget->setCellWidget(row, progressColumn, bar);
        m_rowProgress.insert(row, bar);
        // Maps alias to the text as typed. If A has the path "in.csv" and B writes multiple files,
        // the row holds only A.
        BatchRun::Row cells;
        for (int column = 0; column < m_columnAliases.size(); ++column) {
            if (BatchPathCell *cell = pathCell(row, column))
                cells.insert(m_columnAliases.at(column), cell->rawPath());
        }
        rows.append(cells);
    }
    BatchRun::Options options;
    options.clearAppend = m_clearAppendCheckBox->isVisible() && m_clearAppendCheckBox->isChecked();
    options.verbose = m_verboseCheckBox->isChecked();
    if (m_logCheckBox->isChecked())
        options.logPath = m_logLineEdit->text();
    options.appendToLog = m_logModeComboBox->currentIndex() == 1;

    // The token lives on this call's stack, so m_stop has to be reset as soon as run() is back;
    // otherwise onStop() could reach a token that no longer exists.
    CancelToken stop;
    m_stop = &stop;
    m_run->run(rows, options, stop);
    m_stop = nullptr;
    // Emptied before the column is removed, since that deletes the bars these pointers refer to.
    m_rowProgress.clear();

    m_tableWidget->removeColumn(progressColumn);
    updateHeader();
    m_processButton->setEnabled(true);
    m_buttonBox->setEnabled(true);
    m_addButton->setEnabled(true);
    m_stopButton->setEnabled(false);
    // Has to follow the lines that enable the button box and disable Stop, or its test for a run
    // would still hold and Remove and Clear would stay off. It also sets Process by whether there
    // are rows.
    onUpdateButtons();
    if (m_soundCheckBox->isChecked())
        QApplication::beep();
}
