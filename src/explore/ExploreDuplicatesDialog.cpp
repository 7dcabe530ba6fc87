// ExploreDuplicatesDialog: the duplicate search tried with other key columns and matching options:
// the search runs with progress and a stop, then every input row is shown with its group,
// closeness and duplicate count, the summaries beside it and stepping between duplicates.
#include "explore/ExploreDuplicatesDialog.h"

#include "data/Conversion.h"
#include "data/TableAccess.h"
#include "panels/DataTableView.h"
#include "transforms/row/DedupeProgress.h"
#include "transforms/row/TransformDedupe.h"
#include "widgets/BalloonTip.h"
#include "widgets/BarDelegate.h"
#include "widgets/HelpRequest.h"
#include "widgets/InterfaceHelpers.h"
#include "widgets/MultipleColumnsWidget.h"
#include "widgets/UpdateBlocker.h"
#include "widgets/ValuesTableWidget.h"
#include "widgets/WaitCursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QProgressBar>
#include <QScopeGuard>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QCheckBox *checkBox(QWidget *parent, const char *name, const QString &text, const QString &tip)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setToolTip(tip);
    return box;
}

QToolButton *toolButton(QWidget *parent, const char *name, const char *icon, const QString &tip)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(themedIcon(QString::fromLatin1(icon) + QStringLiteral("@2x.png")));
    button->setToolTip(tip);
    return button;
}

// Has no rows until onPopulateTable fills it; the placeholder text stands for that state.
ValuesTableWidget *summaryTable(QWidget *parent, const char *name, const QStringList &headers)
{
    auto *table = new ValuesTableWidget(parent);
    table->setObjectName(QString::fromLatin1(name));
    table->setColumnCount(2);
    table->setHorizontalHeaderLabels(headers);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->setPlaceholderText(QObject::tr("Press the 'Run' button"));
    return table;
}

} // namespace

// Builds the widgets first, then loads the options, brings the enabled states in line and connects
// the option signals last, so setting the initial values does not set off the handlers. Key
// columns arrive counted from 1; a closeness of 100 stands for exact matching and anything else
// for fuzzy.
ExploreDuplicatesDialog::ExploreDuplicatesDialog(QWidget *parent, const Dataset &input, const QList<int> &keyColumns,
                                                 int closeness, bool caseSensitive, bool ignoreSpaces,
                                                 bool ignorePunctuation)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint),
      m_input(input)
{
    setObjectName(QStringLiteral("ExploreDuplicatesDialog"));
    setWindowTitle(tr("Explore Duplicates"));
    resize(797, 525);
    auto *outer = new QVBoxLayout(this);
    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("m_splitter"));
    outer->addWidget(splitter);

    auto *upper = new QWidget(splitter);
    auto *upperLayout = new QVBoxLayout(upper);
    auto *optionsRow = new QHBoxLayout;
    auto *columnsBox = new QVBoxLayout;
    columnsBox->addWidget(new QLabel(tr("Columns to match:"), upper));
    m_columnsListWidget = new MultipleColumnsWidget(upper);
    m_columnsListWidget->setObjectName(QStringLiteral("m_columnsListWidget"));
    m_columnsListWidget->setToolTip(tr("Select columns. If no columns are selected a red border will be shown."));
    columnsBox->addWidget(m_columnsListWidget);
    optionsRow->addLayout(columnsBox, 1);
    auto *form = new QFormLayout;
    m_matchComboBox = new QComboBox(upper);
    m_matchComboBox->setObjectName(QStringLiteral("m_matchComboBox"));
    m_matchComboBox->addItems({tr("Exact"), tr("Fuzzy")});
    m_matchComboBox->setToolTip(tr("Match type. Fuzzy matching allows matching of rows that are close, but not "
                                   "identical.\nFuzzy matching is slower."));
    form->addRow(tr("Matching:"), m_matchComboBox);
    m_fuzzyLabel = new QLabel(tr("Closeness:"), upper);
    m_fuzzySpinBox = new QSpinBox(upper);
    m_fuzzySpinBox->setObjectName(QStringLiteral("m_fuzzySpinBox"));
    m_fuzzySpinBox->setSuffix(QStringLiteral("%"));
    // 100 is left out because it means exact matching, which the combo box selects.
    m_fuzzySpinBox->setRange(40, 99);
    m_fuzzySpinBox->setSingleStep(5);
    m_fuzzySpinBox->setToolTip(tr("How close the match has to be as a percentage to be considered a duplicate.\nE.g. "
                                  "setting it to 80 means text in checked columns must be at least 80% the same."));
    form->addRow(m_fuzzyLabel, m_fuzzySpinBox);
    m_caseSensitiveCheckBox = checkBox(upper, "m_caseSensitiveCheckBox", tr("case sensitive"),
                                       tr("Check for case sensitive matching."));
    m_ignoreSpacesCheckBox = checkBox(upper, "m_ignoreSpacesCheckBox", tr("ignore whitespace"),
                                      tr("Check to ignore whitespace during matching."));
    m_ignorePunctuationCheckBox = checkBox(upper, "m_ignorePunctuationCheckBox", tr("ignore punctuation"),
                                           tr("Check to ignore punctuation during matching."));
    form->addRow(m_caseSensitiveCheckBox);
    form->addRow(m_ignoreSpacesCheckBox);
    form->addRow(m_ignorePunctuationCheckBox);
    optionsRow->addLayout(form);
    upperLayout->addLayout(optionsRow);
    auto *runRow = new QHBoxLayout;
    runRow->setSpacing(4);
    m_runToolButton = toolButton(upper, "m_runToolButton", "run-all",
                                 tr("Run dedupe with current options.\nCheck at least 1 column to run."));
    m_stopToolButton = toolButton(upper, "m_stopToolButton", "run-stop", tr("Stop current dedupe operation."));
    m_progressBar = new QProgressBar(upper);
    m_progressBar->setRange(0, 100);
    m_infoLabel = new QLabel(upper);
    m_infoLabel->setObjectName(QStringLiteral("m_infoLabel"));
    m_infoLabel->setAlignment(Qt::AlignCenter);
    // Rich text, so that infoHtml can colour its prefix; text set here has to be escaped where it
    // may hold a '<'.
    m_infoLabel->setTextFormat(Qt::RichText);
    runRow->addWidget(m_runToolButton);
    runRow->addWidget(m_stopToolButton);
    runRow->addWidget(m_progressBar);
    runRow->addWidget(m_infoLabel, 1);
    upperLayout->addLayout(runRow);

    auto *lower = new QWidget(splitter);
    auto *lowerLayout = new QVBoxLayout(lower);
    auto *line = new QFrame(lower);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    lowerLayout->addWidget(line);
    m_tabWidget = new QTabWidget(lower);
    auto *dataTab = new QWidget;
    auto *dataLayout = new QVBoxLayout(dataTab);
    auto *dataRow = new QHBoxLayout;
    m_hideUncheckedColsCheckBox = checkBox(dataTab, "m_hideUncheckedColsCheckBox", tr("hide unchecked columns"),
                                           tr("Hide columns that are not checked for duplicate matching."));
    m_hideNonDupeRowsCheckBox = checkBox(dataTab, "m_hideNonDupeRowsCheckBox", tr("hide rows with no duplicates"),
                                         tr("Hide rows with 0 duplicates"));
    m_nextToolButton = toolButton(dataTab, "m_nextToolButton", "arrow-down", tr("Show next duplicate row."));
    m_prevToolButton = toolButton(dataTab, "m_prevToolButton", "arrow-up", tr("Show previous duplicate row."));
    dataRow->addWidget(m_hideUncheckedColsCheckBox);
    dataRow->addWidget(m_hideNonDupeRowsCheckBox);
    dataRow->addStretch(1);
    dataRow->addWidget(m_nextToolButton);
    dataRow->addWidget(m_prevToolButton);
    dataLayout->addLayout(dataRow);
    // The data view of the panels: its copy menus and keys, and the placeholder while nothing ran.
    m_tableView = new DataTableView(dataTab, false);
    m_tableView->setObjectName(QStringLiteral("m_tableView"));
    m_tableView->setAlternatingRowColors(false);
    m_tableView->setPlaceholderText(tr("Press the 'Run' button"));
    // The view is given the address of m_result before any search has run. Later runs assign to
    // that same member and call refresh, so the dataset is set only here.
    m_tableView->setDataset(&m_result, nullptr, nullptr);
    dataLayout->addWidget(m_tableView);
    m_tabWidget->addTab(dataTab, tr("Data"));
    auto *summaryTab = new QWidget;
    auto *summaryLayout = new QHBoxLayout(summaryTab);
    m_percentageTableWidget = summaryTable(summaryTab, "m_percentageTableWidget", {tr("Closeness"), tr("Matches")});
    m_matchesTableWidget = summaryTable(summaryTab, "m_matchesTableWidget", {tr("Matches"), tr("Occurrences")});
    summaryLayout->addWidget(m_percentageTableWidget);
    summaryLayout->addWidget(m_matchesTableWidget);
    m_tabWidget->addTab(summaryTab, tr("Summary"));
    lowerLayout->addWidget(m_tabWidget);
    auto *buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, lower);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this,
            [this] { requestHelpTopic(this, QStringLiteral("Explore_duplicates")); });
    lowerLayout->addWidget(buttons);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);

    // The widget counts columns from 0: key columns 1 and 3 tick entries 0 and 2.
    QList<int> checked;
    for (int column : keyColumns)
        checked << column - 1;
    m_columnsListWidget->setColumns(m_input.columnNames(), m_input.columnSampleTexts(3, 20), checked);
    m_matchComboBox->setCurrentIndex(closeness != 100 ? 1 : 0);
    // With exact matching the hidden box is preset to 80, so a switch to Fuzzy starts there. A
    // closeness outside 40 to 99 is clamped by the box, for example 30 to 40.
    m_fuzzySpinBox->setValue(closeness == 100 ? 80 : closeness);
    m_caseSensitiveCheckBox->setChecked(caseSensitive);
    m_ignoreSpacesCheckBox->setChecked(ignoreSpaces);
    m_ignorePunctuationCheckBox->setChecked(ignorePunctuation);
    m_stopToolButton->setEnabled(false);
    m_progressBar->hide();
    m_infoLabel->clear();
    // Views do not own their delegates, so this one belongs to the dialog. It draws column 1 of
    // both summaries, where onPopulateTable stores a share from 0 to 1.
    m_barDelegate = new BarDelegate(this);
    m_percentageTableWidget->setItemDelegateForColumn(1, m_barDelegate);
    m_matchesTableWidget->setItemDelegateForColumn(1, m_barDelegate);
    m_tabWidget->setCurrentIndex(0);

    onCurrentMatchComboChanged();
    updateRunEnabled();
    updateNavigationEnabled();
    connect(m_columnsListWidget, &MultipleColumnsWidget::checkedChanged, this, &ExploreDuplicatesDialog::onColumnsChanged);
    connect(m_matchComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ExploreDuplicatesDialog::onCurrentMatchComboChanged);
    connect(m_runToolButton, &QToolButton::clicked, this, &ExploreDuplicatesDialog::onRun);
    connect(m_stopToolButton, &QToolButton::clicked, this, &ExploreDuplicatesDialog::onStop);
    connect(m_nextToolButton, &QToolButton::clicked, this, &ExploreDuplicatesDialog::onNextClicked);
    connect(m_prevToolButton, &QToolButton::clicked, this, &ExploreDuplicatesDialog::onPrevClicked);
    connect(m_hideUncheckedColsCheckBox, &QCheckBox::toggled, this, &ExploreDuplicatesDialog::onHideUncheckedChanged);
    connect(m_hideNonDupeRowsCheckBox, &QCheckBox::toggled, this, &ExploreDuplicatesDialog::onHideNonDupeRowsChanged);
    restoreWidgetGeometry(this, QStringLiteral("explore_duplicates_window_geometry"));
    // With the dialog as context, the timer does nothing if the dialog is gone within the second.
    QTimer::singleShot(1000, this, &ExploreDuplicatesDialog::onRunTip);
}

ExploreDuplicatesDialog::~ExploreDuplicatesDialog()
{
    saveWidgetGeometry(this, QStringLiteral("explore_duplicates_window_geometry"));
}

// Turns the widget's columns, counted from 0, into columns counted from 1, the form the
// constructor takes and findDuplicates is given.
QList<int> ExploreDuplicatesDialog::checkedColumns() const
{
    QList<int> columns;
    for (int column : m_columnsListWidget->checkedColumns())
        columns << column + 1;
    return columns;
}

int ExploreDuplicatesDialog::matchTypeIndex() const
{
    return m_matchComboBox->currentIndex();
}

// Returns the box's value even while exact matching is selected and the box is hidden; the search
// then uses 100 instead.
int ExploreDuplicatesDialog::fuzziness() const
{
    return m_fuzzySpinBox->value();
}

bool ExploreDuplicatesDialog::caseSensitive() const
{
    return m_caseSensitiveCheckBox->isChecked();
}

bool ExploreDuplicatesDialog::ignoreSpaces() const
{
    return m_ignoreSpacesCheckBox->isChecked();
}

bool ExploreDuplicatesDialog::ignorePunctuation() const
{
    return m_ignorePunctuationCheckBox->isChecked();
}

const Dataset &ExploreDuplicatesDialog::result() const
{
    return m_result;
}

// Less than 100 ms yields "<" followed by the formatted 0.1; from there on the time is given in
// seconds, so 2500 ms is formatted as 2.5. The "<" is why infoHtml escapes the text.
QString ExploreDuplicatesDialog::timeText(qint64 milliseconds)
{
    if (milliseconds < 100)
        return QStringLiteral("<%1").arg(formatDouble(0.1, false, 1, true));
    return formatDouble(double(milliseconds) / 1000.0, true, 2, true);
}

namespace {

QString stoppedPrefix()
{
    return QStringLiteral("<span style=\"color: %1;\">stopped by user</span> -").arg(QStringLiteral("#aa0000"));
}

// Plain text that may hold the "<" of timeText. Translation goes through the class, since a free
// function has no tr of its own and the strings keep the dialog's context.
QString foundText(int nonDupes, int dupes, qint64 milliseconds)
{
    return ExploreDuplicatesDialog::tr("Found %1 %2 and %3 %4 in %5 seconds")
        .arg(formatInteger(nonDupes, true),
             nonDupes == 1 ? ExploreDuplicatesDialog::tr("non-duplicate") : ExploreDuplicatesDialog::tr("non-duplicates"),
             formatInteger(dupes, true),
             dupes == 1 ? ExploreDuplicatesDialog::tr("duplicate") : ExploreDuplicatesDialog::tr("duplicates"),
             ExploreDuplicatesDialog::timeText(milliseconds));
}

} // namespace

QString ExploreDuplicatesDialog::infoText(int nonDupes, int dupes, qint64 milliseconds, bool stopped)
{
    return (stopped ? stoppedPrefix() : QString()) + foundText(nonDupes, dupes, milliseconds);
}

// Only the found text is escaped: its "<" could otherwise be read as the start of a tag, while the
// prefix has to stay markup.
QString ExploreDuplicatesDialog::infoHtml(int nonDupes, int dupes, qint64 milliseconds, bool stopped)
{
    return (stopped ? stoppedPrefix() : QString()) + foundText(nonDupes, dupes, milliseconds).toHtmlEscaped();
}

// Accept, reject and closing the window all end up here. During a search this call comes from
// inside the event pumping, so the search is still on the stack: onStop only leaves a request, and
// m_closing tells onRun to skip its tip once the search has returned.
void ExploreDuplicatesDialog::done(int result)
{
    // Closing during a search stops it, so the dialog does not linger on its caller's stack.
    if (m_searching) {
        onStop();
        m_closing = true;
    }
    QDialog::done(result);
}

void ExploreDuplicatesDialog::onRunTip()
{
    showBalloonTipOnce(m_runToolButton, nullptr, QStringLiteral("tip_explore_dupes_run"), tr("Run"),
                       tr("Press the 'Run' button to explore duplicates with the current options."), QString(), 20000,
                       true, true, false);
}

// The hidden columns follow the ticks, so a change has to be applied at once while hiding is on.
void ExploreDuplicatesDialog::onColumnsChanged()
{
    updateRunEnabled();
    if (m_hideUncheckedColsCheckBox->isChecked())
        onHideUncheckedChanged();
}

void ExploreDuplicatesDialog::onCurrentMatchComboChanged()
{
    const bool fuzzy = m_matchComboBox->currentIndex() == 1;
    m_fuzzyLabel->setVisible(fuzzy);
    m_fuzzySpinBox->setVisible(fuzzy);
}

// Depends on both m_searching and the ticked columns and must be called when either changes. A
// tick changed during a search therefore cannot switch the button back on.
void ExploreDuplicatesDialog::updateRunEnabled()
{
    m_runToolButton->setEnabled(!m_searching && !m_columnsListWidget->checkedColumns().isEmpty());
}

// Tests for rows of any kind, not for duplicates: the controls are also on when a run returned
// rows but found no duplicate.
void ExploreDuplicatesDialog::updateNavigationEnabled()
{
    const bool any = m_result.rowCount() > 0;
    m_nextToolButton->setEnabled(any);
    m_prevToolButton->setEnabled(any);
    m_hideUncheckedColsCheckBox->setEnabled(any);
    m_hideNonDupeRowsCheckBox->setEnabled(any);
}

// Steps through the rows last passed to setHighlightRows, which are the duplicates of the latest
// run.
void ExploreDuplicatesDialog::onNextClicked()
{
    m_tableView->goToNextHighlightedRow();
}

void ExploreDuplicatesDialog::onPrevClicked()
{
    m_tableView->goToPreviousHighlightedRow();
}

// onPopulateTable returns only after the search has ended, so m_closing already tells whether the
// dialog was closed meanwhile. The tip would otherwise open for a closed window.
void ExploreDuplicatesDialog::onRun()
{
    onPopulateTable();
    if (!m_closing)
        showBalloonTipOnce(m_tableView, nullptr, QStringLiteral("tip_explorer_dupes_table"), tr("Run"),
                           tr("Extra columns have been added to the right. Duplicate rows (if any) are colored."),
                           QString(), 20000, true, true, false);
}

// m_progress is set only while a search runs, so a call outside one has no effect. Inside one it
// merely records the request, and the search returns later to onPopulateTable.
void ExploreDuplicatesDialog::onStop()
{
    if (m_progress)
        m_progress->requestStop();
}

// Reached through the processed signal while findDuplicates runs. A progress of 0.5 shows as 50,
// and the percentage is cut, not rounded.
void ExploreDuplicatesDialog::onProcessed(double progress, int nonDupesFound, int dupesFound)
{
    m_progressBar->setValue(int(progress * 100));
    m_infoLabel->setText(tr("Found %1 %2 and %3 %4")
                             .arg(formatInteger(nonDupesFound, true),
                                  nonDupesFound == 1 ? tr("non-duplicate") : tr("non-duplicates"),
                                  formatInteger(dupesFound, true), dupesFound == 1 ? tr("duplicate") : tr("duplicates")));
    // The search is called directly from a click handler and holds up the event loop, so Stop,
    // closing and repainting get handled through this pumping. Other handlers of the dialog can
    // thus run in the middle of a search, which is why onPopulateTable, updateRunEnabled and done
    // check m_searching.
    QCoreApplication::processEvents();
}

void ExploreDuplicatesDialog::onPopulateTable()
{
    // The event pumping below can lead back here while a search is on; a nested run would replace
    // m_progress and m_result under the outer one.
    if (m_searching)
        return;
    WaitCursor wait;
    m_searching = true;
    // The search owns its stop request. It exists from the moment Stop is enabled, so a click
    // handled by the event pumping below, before the first row is compared, is not lost.
    DedupeProgress progress;
    m_progress = &progress;
    // Declared after progress, so it is destroyed first: m_progress is back to null before the
    // object it points to goes, by whichever way the function is left.
    const auto forget = qScopeGuard([this] { m_progress = nullptr; });
    m_runToolButton->setEnabled(false);
    m_stopToolButton->setEnabled(true);
    m_progressBar->setValue(0);
    m_progressBar->show();
    m_infoLabel->clear();
    m_tableView->setEnabled(false);
    // Lets the disabled table and the progress bar be drawn before updates of the table are held
    // back and the search begins.
    QCoreApplication::processEvents();
    UpdateBlocker updates(m_tableView);

    const bool fuzzy = m_matchComboBox->currentIndex() == 1;
    // 100 stands for exact matching; the value also sets how many rows the closeness summary gets.
    const int closeness = fuzzy ? m_fuzzySpinBox->value() : 100;
    const QList<int> columns = checkedColumns();
    int nonDupes = 0;
    int dupes = 0;
    // The connection ends with progress, so nothing has to be disconnected and repeated runs do
    // not pile up connections.
    connect(&progress, QOverload<double, int, int>::of(&DedupeProgress::processed), this,
            &ExploreDuplicatesDialog::onProcessed);
    QElapsedTimer timer;
    timer.start();
    Dataset result = TransformDedupe::findDuplicates(&progress, m_input, columns, caseSensitive(), ignoreSpaces(),
                                                     ignorePunctuation(), closeness, 2, false, &nonDupes, &dupes);
    const qint64 elapsed = timer.elapsed();
    const bool stopped = progress.isStopRequested();

    const int n = m_input.columnCount();
    m_result = std::move(result);

    m_duplicateRows.clear();
    QMap<int, int> byCloseness;
    QMap<int, int> byDuplicates;
    int largest = 0;
    const Dataset &table = m_result;
    // Five columns are expected after the n input columns; of these, n + 2 holds the closeness, n
    // + 3 the duplicate mark and n + 4 the number of duplicates. With 3 input columns they are
    // indexes 5, 6 and 7, and the table needs 8 columns. A narrower table leaves the counts and
    // highlights empty.
    if (table.columnCount() >= n + 5) {
        for (int row = 0; row < table.rowCount(); ++row) {
            const RowView cells = rowView(table, RowIndex(row));
            bool ok = false;
            // A marked row is counted by its closeness, an unmarked one by how many duplicates it
            // has. A cell that does not parse is left out of the counts, though a marked row stays
            // highlighted.
            if (cells.at(n + 3) == QLatin1String("true")) {
                m_duplicateRows.insert(row);
                const int closenessValue = parseInt(cells.text(n + 2), false, false, &ok);
                if (ok)
                    ++byCloseness[closenessValue];
            } else {
                const int count = parseInt(cells.text(n + 4), false, false, &ok);
                if (ok) {
                    ++byDuplicates[count];
                    largest = std::max(largest, count);
                }
            }
        }
    }
    m_tableView->setHighlightRows(m_duplicateRows, Qt::black, QColor(0xFF, 0xC6, 0xC6));
    m_tableView->refresh();

    const int duplicateRows = m_duplicateRows.size();
    m_percentageTableWidget->clearContents();
    // One row for each percentage from 100 down to the closeness asked for: 80 gives 21 rows,
    // exact matching a single one.
    m_percentageTableWidget->setRowCount(101 - closeness);
    for (int i = 0; i <= 100 - closeness; ++i) {
        const int c = 100 - i;
        const int m = byCloseness.value(c, 0);
        const QString tip = tr("%1 duplicate %2 matched with %3% closeness.")
                                .arg(QString::number(m), m == 1 ? tr("row") : tr("rows"), QString::number(c));
        auto *first = new QTableWidgetItem(QStringLiteral("%1%").arg(c));
        auto *second = new QTableWidgetItem(QString::number(m));
        second->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Share of all duplicate rows, for example 5 of 20 as 0.25. Without duplicates no share is
        // stored, which also avoids dividing by zero.
        if (duplicateRows > 0)
            second->setData(Qt::UserRole + 1, double(m) / double(duplicateRows));
        first->setToolTip(tip);
        second->setToolTip(tip);
        m_percentageTableWidget->setItem(i, 0, first);
        m_percentageTableWidget->setItem(i, 1, second);
    }
    // The number of unmarked rows with a readable count, as the base for the shares. Rows with
    // counts 0, 0, 1 and 4 give a base of 4 and a largest of 4.
    int firstRows = 0;
    for (int value : byDuplicates)
        firstRows += value;
    m_matchesTableWidget->clearContents();
    // One row more than the largest count, because 0 has a row too; counts that do not occur show
    // 0.
    m_matchesTableWidget->setRowCount(largest + 1);
    for (int k = 0; k <= largest; ++k) {
        const int o = byDuplicates.value(k, 0);
        const QString tip = tr("%1 non-duplicate %2 with %3 %4.")
                                .arg(QString::number(o), o == 1 ? tr("row") : tr("rows"), QString::number(k),
                                     k == 1 ? tr("duplicate") : tr("duplicates"));
        auto *first = new QTableWidgetItem(QString::number(k));
        auto *second = new QTableWidgetItem(QString::number(o));
        second->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (firstRows > 0)
            second->setData(Qt::UserRole + 1, double(o) / double(firstRows));
        first->setToolTip(tip);
        second->setToolTip(tip);
        // Reversed, so the largest count comes first: with largest 4, k 4 goes to row 0 and k 0 to
        // row 4.
        m_matchesTableWidget->setItem(largest - k, 0, first);
        m_matchesTableWidget->setItem(largest - k, 1, second);
    }

    m_infoLabel->setText(infoHtml(nonDupes, dupes, elapsed, stopped));
    // Hiding was worked out for the previous result, so it is applied again to the new rows and
    // columns.
    if (m_hideNonDupeRowsCheckBox->isChecked())
        onHideNonDupeRowsChanged();
    if (m_hideUncheckedColsCheckBox->isChecked())
        onHideUncheckedChanged();
    // Has to be cleared before updateRunEnabled, which keeps the button off while it is set.
    m_searching = false;
    updateRunEnabled();
    m_stopToolButton->setEnabled(false);
    updateNavigationEnabled();
    m_progressBar->hide();
    m_tableView->setEnabled(true);
}

// Only input columns can be hidden; the ones added by the search stay visible. It goes by the
// current ticks, not by those of the last run. Both column counts serve as bounds, since m_result
// may have fewer columns than the input.
void ExploreDuplicatesDialog::onHideUncheckedChanged()
{
    UpdateBlocker updates(m_tableView);
    const bool hide = m_hideUncheckedColsCheckBox->isChecked();
    const QList<int> checked = m_columnsListWidget->checkedColumns();
    for (int column = 0; column < m_input.columnCount() && column < m_result.columnCount(); ++column)
        m_tableView->setColumnHidden(column, hide && !checked.contains(column));
}

// Hides a row only if it is not marked as a duplicate and its count is 0. Rows with a count of 1
// or more stay, and so do rows whose count does not parse. Each row is set either way, so
// switching the option off shows them all again.
void ExploreDuplicatesDialog::onHideNonDupeRowsChanged()
{
    UpdateBlocker updates(m_tableView);
    const bool hide = m_hideNonDupeRowsCheckBox->isChecked();
    const int n = m_input.columnCount();
    const Dataset &table = m_result;
    for (int row = 0; row < table.rowCount(); ++row) {
        bool hidden = false;
        if (hide && table.columnCount() >= n + 5) {
            const RowView cells = rowView(table, RowIndex(row));
            if (cells.at(n + 3) != QLatin1String("true")) {
                bool ok = false;
                const int count = parseInt(cells.text(n + 4), false, false, &ok);
                hidden = ok && count == 0;
            }
        }
        m_tableView->setRowHidden(row, hidden);
    }
}
