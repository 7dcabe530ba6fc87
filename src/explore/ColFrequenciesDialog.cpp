// ColFrequenciesDialog: one column profiled over a sample of its rows or all of them: its most or
// least frequent values and the metrics of its values, stepping between columns, and the rows
// behind a figure opened by a double click.
#include "explore/ColFrequenciesDialog.h"

#include "data/TextHelpers.h"
#include "explore/ColumnValues.h"
#include "explore/DrilldownDialog.h"
#include "explore/SamplingComboBox.h"
#include "settings/Settings.h"
#include "widgets/BalloonTip.h"
#include "widgets/BarDelegate.h"
#include "widgets/InterfaceHelpers.h"
#include "widgets/PlainToolTip.h"
#include "widgets/SingleColumnFilteredWidget.h"
#include "widgets/UpdateBlocker.h"
#include "widgets/ValuesTableWidget.h"
#include "widgets/WaitCursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The object name is set for lookup and matches the member's name. With QToolButton's default
// icon-only style, the "..." text appears only if the icon is null.
QToolButton *navigationButton(QWidget *parent, const char *name, const char *icon, const QString &tip)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(QStringLiteral("..."));
    button->setIcon(themedIcon(QString::fromLatin1(icon)));
    button->setToolTip(tip);
    return button;
}

// The box starts unchecked; the constructor later sets those that have a stored setting.
QCheckBox *checkBox(QWidget *parent, const char *name, const QString &text, const QString &tip)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setToolTip(tip);
    return box;
}

// Sets up the frame shared by the frequency and the metric table: two columns and an equal
// horizontal stretch. The rows come later from fillFrequencies and fillMetrics, which replace the
// contents but keep these headers.
ValuesTableWidget *valuesTable(QWidget *parent, const char *name, const QStringList &headers)
{
    auto *table = new ValuesTableWidget(parent);
    table->setObjectName(QString::fromLatin1(name));
    table->setColumnCount(2);
    table->setHorizontalHeaderLabels(headers);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHorizontalStretch(1);
    table->setSizePolicy(policy);
    return table;
}

// Changes only the weight on a copy of the item's own font, so its family and size are kept.
void setHighlighted(QTableWidgetItem *item)
{
    QFont font = item->font();
    font.setWeight(75);
    item->setFont(font);
    item->setForeground(QColor(0xFC, 0x33, 0x00));
}

} // namespace

// Works in a fixed order: create the widgets, give them the columns, row count and stored
// settings, work out the first summary, and only then connect the signals. Connecting earlier
// would recompute the summary for each control that is given its starting value.
ColFrequenciesDialog::ColFrequenciesDialog(QWidget *parent, const Dataset &dataset, int column, bool showWhitespace)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint),
      m_dataset(dataset), m_showWhitespace(showWhitespace)
{
    WaitCursor wait;
    setObjectName(QStringLiteral("ColFrequenciesDialog"));
    setWindowTitle(tr("Column Values"));
    resize(458, 295);
    // The minimum overrides the width of 458 requested just before, so the dialog starts out 800
    // wide unless the restored geometry is wider.
    setMinimumWidth(800);

    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    auto *top = new QHBoxLayout;
    top->setObjectName(QStringLiteral("m_hLayout"));
    top->setSpacing(4);
    top->setContentsMargins(0, 0, 0, -1);
    top->addWidget(new QLabel(tr("Column:"), this));
    m_colsComboBox = new SingleColumnFilteredWidget(this, true);
    m_colsComboBox->setObjectName(QStringLiteral("m_colsComboBox"));
    QSizePolicy comboPolicy = m_colsComboBox->sizePolicy();
    comboPolicy.setHorizontalStretch(1);
    m_colsComboBox->setSizePolicy(comboPolicy);
    m_colsComboBox->setFocusPolicy(Qt::StrongFocus);
    top->addWidget(m_colsComboBox, 1);
    m_firstToolButton = navigationButton(this, "m_firstToolButton", "arrow-xleft@2x.png", tr("Select the first column."));
    m_prevToolButton = navigationButton(this, "m_prevToolButton", "arrow-left@2x.png", tr("Select the previous column."));
    m_nextToolButton = navigationButton(this, "m_nextToolButton", "arrow-right@2x.png", tr("Select the next column."));
    m_lastToolButton = navigationButton(this, "m_lastToolButton", "arrow-xright@2x.png", tr("Select the last column."));
    top->addWidget(m_firstToolButton);
    top->addWidget(m_prevToolButton);
    top->addWidget(m_nextToolButton);
    top->addWidget(m_lastToolButton);
    top->addSpacing(10);
    top->addWidget(new QLabel(tr("Sample:"), this));
    m_sampleCombo = new SamplingComboBox(this);
    m_sampleCombo->setObjectName(QStringLiteral("m_sampleComboBox"));
    top->addWidget(m_sampleCombo);
    grid->addLayout(top, 0, 0, 1, 2);

    auto *showRow = new QHBoxLayout;
    showRow->addWidget(new QLabel(tr("Show:"), this));
    m_numFrequenciesSpinBox = new QSpinBox(this);
    m_numFrequenciesSpinBox->setObjectName(QStringLiteral("m_numFrequenciesSpinBox"));
    m_numFrequenciesSpinBox->setRange(5, 1000);
    m_numFrequenciesSpinBox->setSingleStep(5);
    m_numFrequenciesSpinBox->setToolTip(tr("Maximum number of frequencies to show."));
    showRow->addWidget(m_numFrequenciesSpinBox);
    m_topBottomComboBox = new QComboBox(this);
    m_topBottomComboBox->setObjectName(QStringLiteral("m_topBottomComboBox"));
    // The order matters: the summary update treats index 0 as most frequent first and any other
    // index as least frequent first.
    m_topBottomComboBox->addItems({tr("Most frequent values"), tr("Least frequent values")});
    m_topBottomComboBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_topBottomComboBox->setToolTip(tr("Whether to show the most or least frequent values  in the column."));
    showRow->addWidget(m_topBottomComboBox);
    m_showFrequencyBarsCheckBox = checkBox(this, "m_showFrequencyBarsCheckBox", tr("bars"),
                                           tr("Show graphical bars for the frequency of each value."));
    m_frequenciesPercentageCheckBox = checkBox(this, "m_frequenciesPercentageCheckBox", tr("%"),
                                               tr("Show percentages for the frequency of each value."));
    showRow->addWidget(m_showFrequencyBarsCheckBox);
    showRow->addWidget(m_frequenciesPercentageCheckBox);
    showRow->addStretch(1);
    grid->addLayout(showRow, 1, 0);

    auto *includeRow = new QHBoxLayout;
    m_includeDatesCheckBox = checkBox(this, "m_includeDatesCheckBox", tr("include dates"),
                                      tr("Check for date values against all the allowed date formats in "
                                         "'Preferences' (slow for large datasets)."));
    m_includeStatsCheckBox = checkBox(this, "m_includeStatsCheckBox", tr("include statistics"),
                                      tr("Include sum, average, median, mode, standard deviation, variance, Q1, "
                                         "Q2, IQR and skew for numerical values."));
    includeRow->addWidget(m_includeDatesCheckBox);
    includeRow->addWidget(m_includeStatsCheckBox);
    includeRow->addStretch(1);
    grid->addLayout(includeRow, 1, 1);

    auto *left = new QVBoxLayout;
    m_frequencyTable = valuesTable(this, "m_frequencyTableWidget", {tr("Value"), tr("Frequency")});
    left->addWidget(m_frequencyTable);
    // The stretch below the table takes the spare height, so a short table stays at the top of its
    // cell; the metric table is laid out the same way.
    left->addStretch(1);
    grid->addLayout(left, 2, 0);
    auto *right = new QVBoxLayout;
    m_metricTable = valuesTable(this, "m_metricTableWidget", {tr("Metric"), tr("Value")});
    right->addWidget(m_metricTable);
    right->addStretch(1);
    grid->addLayout(right, 2, 1);

    // Each call places its second widget right after its first, so the calls form a chain and must
    // stay in the order in which the focus should move. A new control has to be linked in between
    // its two neighbours.
    setTabOrder(m_colsComboBox, m_firstToolButton);
    setTabOrder(m_firstToolButton, m_prevToolButton);
    setTabOrder(m_prevToolButton, m_nextToolButton);
    setTabOrder(m_nextToolButton, m_lastToolButton);
    setTabOrder(m_lastToolButton, m_sampleCombo);
    setTabOrder(m_sampleCombo, m_numFrequenciesSpinBox);
    setTabOrder(m_numFrequenciesSpinBox, m_topBottomComboBox);
    setTabOrder(m_topBottomComboBox, m_showFrequencyBarsCheckBox);
    setTabOrder(m_showFrequencyBarsCheckBox, m_frequenciesPercentageCheckBox);
    setTabOrder(m_frequenciesPercentageCheckBox, m_includeDatesCheckBox);
    setTabOrder(m_includeDatesCheckBox, m_includeStatsCheckBox);
    setTabOrder(m_includeStatsCheckBox, m_frequencyTable);
    setTabOrder(m_frequencyTable, m_metricTable);

    // The requested column is forced into range: with four columns, 9 becomes 3 and -1 becomes 0.
    // The inner maximum keeps the upper bound at 0 when the dataset has no columns, since qBound
    // needs a maximum that is not below its minimum.
    m_colsComboBox->setItems(m_dataset.columnNames(), m_dataset.columnSampleTexts(3, 20),
                             qBound(0, column, std::max(0, m_dataset.columnCount() - 1)));
    m_colsComboBox->setHighlightNoneSelected(false);
    m_colsComboBox->setComboToolTip(tr("Select the column to show values for."));

    // Must come before the first update(), which asks the combo for the rows to sample.
    m_sampleCombo->setRowCount(m_dataset.rowCount());
    m_sampleCombo->setToolTip(tr("Sampling improves speed for large datasets."));

    // The number of values, the bars and the percentages are remembered between dialogs. The dates
    // and statistics boxes have no stored setting here, so each dialog opens with both of them
    // off.
    Settings *settings = Settings::current();
    m_numFrequenciesSpinBox->setValue(settings->numColFrequencies());
    m_showFrequencyBarsCheckBox->setChecked(settings->showBarsInColFrequencies());
    m_barDelegate = new BarDelegate(this);
    m_barDelegate->setShowBars(m_showFrequencyBarsCheckBox->isChecked());
    // Only the count column gets the delegate, as only its items carry a fraction.
    m_frequencyTable->setItemDelegateForColumn(1, m_barDelegate);
    m_frequenciesPercentageCheckBox->setChecked(settings->showPercentagesInColFrequencies());

    // This is the class's own update(), which hides QWidget::update() and works out the summary
    // rather than scheduling a repaint. It reads nearly all the controls above, so it has to
    // follow their setup.
    update();
    setNavigationButtons();

    // From here on, any change of column, whether picked in the combo or made by a navigation
    // button, arrives at onColChanged.
    connect(m_colsComboBox, &SingleColumnFilteredWidget::currentIndexChanged, this, &ColFrequenciesDialog::onColChanged);
    connect(m_sampleCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ColFrequenciesDialog::onSamplingChanged);
    connect(m_numFrequenciesSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &ColFrequenciesDialog::onShowNumFrequenciesChanged);
    connect(m_topBottomComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ColFrequenciesDialog::onShowTopBottomChanged);
    connect(m_frequenciesPercentageCheckBox, &QCheckBox::toggled, this,
            &ColFrequenciesDialog::onFrequenciesPercentageToggled);
    connect(m_includeDatesCheckBox, &QCheckBox::toggled, this, &ColFrequenciesDialog::onIncludeDatesToggled);
    connect(m_includeStatsCheckBox, &QCheckBox::toggled, this, &ColFrequenciesDialog::onIncludeStatsToggled);
    connect(m_showFrequencyBarsCheckBox, &QCheckBox::toggled, this, &ColFrequenciesDialog::onShowBarsToggled);
    connect(m_firstToolButton, &QToolButton::clicked, this, &ColFrequenciesDialog::onFirstClicked);
    connect(m_prevToolButton, &QToolButton::clicked, this, &ColFrequenciesDialog::onPrevClicked);
    connect(m_nextToolButton, &QToolButton::clicked, this, &ColFrequenciesDialog::onNextClicked);
    connect(m_lastToolButton, &QToolButton::clicked, this, &ColFrequenciesDialog::onLastClicked);
    connect(m_frequencyTable, &QTableWidget::cellDoubleClicked, this,
            &ColFrequenciesDialog::onFrequencyTableCellDoubleClicked);
    connect(m_metricTable, &QTableWidget::cellDoubleClicked, this, &ColFrequenciesDialog::onMetricTableCellDoubleClicked);

    // Comes last so that a stored geometry replaces the default size set above. The key must be
    // the same as the one in the destructor.
    restoreWidgetGeometry(this, QStringLiteral("col_frequencies_window_geometry"));
}

// Saves the choices however the dialog was closed, as there is no separate accept step. The child
// widgets still exist at this point, because QWidget deletes them after this body.
ColFrequenciesDialog::~ColFrequenciesDialog()
{
    Settings *settings = Settings::current();
    settings->setNumColFrequencies(m_numFrequenciesSpinBox->value());
    settings->setShowBarsInColFrequencies(m_showFrequencyBarsCheckBox->isChecked());
    settings->setShowPercentagesInColFrequencies(m_frequenciesPercentageCheckBox->isChecked());
    saveWidgetGeometry(this, QStringLiteral("col_frequencies_window_geometry"));
}

// Runs the dialog modally on the stack: exec() returns when it is closed, and the destructor then
// stores the settings. It hides QDialog::open(), which would return at once.
void ColFrequenciesDialog::open(QWidget *parent, const Dataset &dataset, int column, bool showWhitespace)
{
    ColFrequenciesDialog dialog(parent, dataset, column, showWhitespace);
    dialog.exec();
}

// The combo is filled with the column names in dataset order, so its index serves as the column
// number. It can lie outside the dataset, for instance when there are no columns, so the methods
// that read a column check the range first.
int ColFrequenciesDialog::shownColumn() const
{
    return m_colsComboBox->currentIndex();
}

// Works out the summary of the shown column over the sampled rows and refills both tables. The
// result stays in m_summary, from which the fill methods and the drilldowns read, so anything that
// changes what is counted has to come through here.
void ColFrequenciesDialog::update()
{
    WaitCursor wait;
    const int column = shownColumn();
    const QList<RowIndex> rows = m_sampleCombo->sampledRows();
    // Kept beside the summary because both fill methods need the size of the sample the summary
    // was made from.
    m_sampledCount = rows.size();
    if (column >= 0 && column < m_dataset.columnCount()) {
        ColumnSummaryOptions options;
        // The limit and the direction are part of the request, so m_summary holds only the values
        // asked for and a larger limit needs a new summary.
        options.topCount = m_numFrequenciesSpinBox->value();
        options.mostFrequentFirst = m_topBottomComboBox->currentIndex() == 0;
        options.checkDates = m_includeDatesCheckBox->isChecked();
        options.dateFormats = Settings::current()->dateFormats();
        options.computeStatistics = m_includeStatsCheckBox->isChecked();
        options.maxRowsPerMetric = -1;
        m_dataset.columnSummary(m_summary, ColumnIndex(column), rows, options);
        ++m_summariesWorkedOut;
    } else {
        // Replaces the previous column's figures, which would otherwise stay on show and open
        // drilldowns for a column no longer selected.
        m_summary = ColumnSummary();
    }
    fillFrequencies();
    fillMetrics();
}

// Builds the left table from m_summary without counting again, which lets the percentage box call
// it alone. Each value item carries the raw value in Qt::UserRole for the drilldown, whatever text
// it displays.
void ColFrequenciesDialog::fillFrequencies()
{
    UpdateBlocker frequencyUpdates(m_frequencyTable);
    const QList<FrequencyLine> lines =
        ColumnValues::frequencyLines(m_summary, m_sampledCount, m_frequenciesPercentageCheckBox->isChecked());
    // Unlike clear(), this keeps the header labels set in valuesTable.
    m_frequencyTable->clearContents();
    m_frequencyTable->setRowCount(lines.size());
    // With no rows in the dataset or the sample, a fraction has no meaning, so none is stored on
    // the count items.
    const bool bars = m_dataset.rowCount() > 0 && m_sampledCount > 0;
    for (int i = 0; i < lines.size(); ++i) {
        const FrequencyLine &line = lines.at(i);
        QString shown = line.label;
        // The raw value, with its invisible characters made visible, replaces the label. The line
        // for the other values and the line for an empty value keep their labels, as they have no
        // raw text to show.
        if (m_showWhitespace && !line.otherValues && !line.rawValue.isEmpty()) {
            shown = line.rawValue;
            showInvisibleChars(shown);
        }
        auto *valueItem = new QTableWidgetItem(shown);
        valueItem->setToolTip(plainToolTip(shown));
        // The raw value is stored rather than the shown text, because the label or the marks for
        // invisible characters may differ from what the cells hold.
        valueItem->setData(Qt::UserRole, line.rawValue);
        m_frequencyTable->setItem(i, 0, valueItem);

        QString countText = line.countText;
        if (m_showWhitespace)
            showInvisibleChars(countText);
        auto *countItem = new QTableWidgetItem(countText);
        if (line.numericCount)
            countItem->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The fraction is stored whether or not the bars are switched on, so onShowBarsToggled
        // only has to repaint.
        if (bars)
            countItem->setData(Qt::UserRole + 1, line.fraction);
        // The hint is left off the line for the other values, which frequencyDrilldownRows
        // refuses.
        if (!line.otherValues && i < m_numFrequenciesSpinBox->value())
            countItem->setToolTip(tr("Double click to drilldown."));
        m_frequencyTable->setItem(i, 1, countItem);
    }
    // Leaves no cell current after a refill, so no value looks selected.
    m_frequencyTable->setCurrentItem(nullptr);
    // The number of rows may have changed, so the layout is told to ask the table for its size
    // again.
    m_frequencyTable->updateGeometry();
}

// Builds the right table from the same summary and records in m_metricMap which metric each row
// stands for. The double click handler depends on that map, so the rows and the map must be filled
// together.
void ColFrequenciesDialog::fillMetrics()
{
    UpdateBlocker metricUpdates(m_metricTable);
    const int column = shownColumn();
    // A column outside the dataset is replaced by an empty summary, an empty dataset and column 0,
    // so the real dataset is not read at a bad index.
    const QList<MetricLine> lines =
        column >= 0 && column < m_dataset.columnCount()
            ? ColumnValues::metricLines(m_summary, m_dataset, ColumnIndex(column), m_sampledCount,
                                        m_includeDatesCheckBox->isChecked(), m_includeStatsCheckBox->isChecked())
            : ColumnValues::metricLines(ColumnSummary(), Dataset(), ColumnIndex(0), 0,
                                        m_includeDatesCheckBox->isChecked(), m_includeStatsCheckBox->isChecked());
    // Row numbers can shift when dates or statistics are switched on or off, so entries from the
    // last fill would point to the wrong metrics.
    m_metricMap.clear();
    QList<int> separators;
    m_metricTable->clearContents();
    m_metricTable->setRowCount(lines.size());
    const QString na = QStringLiteral("N/A");
    for (int i = 0; i < lines.size(); ++i) {
        const MetricLine &line = lines.at(i);
        auto *labelItem = new QTableWidgetItem(line.label);
        labelItem->setToolTip(line.labelToolTip);
        auto *valueItem = new QTableWidgetItem(line.value);
        valueItem->setToolTip(plainToolTip(line.valueToolTip));
        // Figures are aligned to the right; the "N/A" text stays on the left. The test compares
        // the text itself, so it must match the wording that metricLines uses.
        if (line.value != na)
            valueItem->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (line.highlighted) {
            setHighlighted(labelItem);
            setHighlighted(valueItem);
        }
        m_metricTable->setItem(i, 0, labelItem);
        m_metricTable->setItem(i, 1, valueItem);
        // A negative metric marks a row with nothing behind it. It is left out of the map, and a
        // double click on it does nothing.
        if (line.metric >= 0)
            m_metricMap.insert(i, line.metric);
        // Row numbers are gathered during the loop and handed to the table in one call, which also
        // replaces the borders of the previous fill.
        if (line.separatorAbove)
            separators.append(i);
    }
    m_metricTable->setBorderRows(separators);
    m_metricTable->setCurrentItem(nullptr);
    m_metricTable->updateGeometry();
}

// With five columns, column 0 turns off the first and previous buttons, and column 4 turns off
// next and last. With no columns, last is -1 and all four are off. This also keeps the previous
// and next handlers from stepping outside the dataset.
void ColFrequenciesDialog::setNavigationButtons()
{
    const int current = shownColumn();
    const int last = m_dataset.columnCount() - 1;
    m_firstToolButton->setEnabled(current > 0);
    m_prevToolButton->setEnabled(current > 0);
    m_nextToolButton->setEnabled(current < last);
    m_lastToolButton->setEnabled(current < last);
}

// The index argument is ignored, since update() reads the column from the combo. The buttons are
// set again here because the column can also be picked in the combo, without a click on any of
// them.
void ColFrequenciesDialog::onColChanged(int)
{
    update();
    setNavigationButtons();
    showBalloonTipOnce(m_metricTable, nullptr, QStringLiteral("tip_col_metrics"), tr("See examples"),
                       tr("Hover over the 'Value' column to see examples."), QString(), 20000, true, true, false);
}

// Another sample means other rows, so the frequencies, the metrics and the sample size are all out
// of date.
void ColFrequenciesDialog::onSamplingChanged(int)
{
    update();
}

// The held summary was made for the old limit and may lack the further values, so it is worked out
// again instead of being trimmed or extended.
void ColFrequenciesDialog::onShowNumFrequenciesChanged()
{
    update();
}

// The least frequent values cannot be had by reversing the held list, which contains only the
// values from the other end.
void ColFrequenciesDialog::onShowTopBottomChanged()
{
    update();
}

void ColFrequenciesDialog::onFrequenciesPercentageToggled()
{
    // Only the count texts change: the values stay as they were worked out.
    fillFrequencies();
}

// The date check is part of working out the summary, so refilling the metric table alone would not
// bring in its results.
void ColFrequenciesDialog::onIncludeDatesToggled()
{
    update();
}

// The statistics are computed only on request, so ticking the box needs a new summary.
void ColFrequenciesDialog::onIncludeStatsToggled()
{
    update();
}

// Neither table is refilled: the count items already hold their fractions, and the delegate only
// has to draw them or leave them out.
void ColFrequenciesDialog::onShowBarsToggled()
{
    m_barDelegate->setShowBars(m_showFrequencyBarsCheckBox->isChecked());
    m_frequencyTable->viewport()->update();
}

// Like the other three navigation handlers, this only moves the combo; the change signal then
// leads to onColChanged, which updates the tables and the buttons.
void ColFrequenciesDialog::onFirstClicked()
{
    m_colsComboBox->setCurrentIndexOrFirst(0);
}

void ColFrequenciesDialog::onPrevClicked()
{
    m_colsComboBox->setCurrentIndexOrFirst(shownColumn() - 1);
}

// The button is disabled on the last column, so the step stays inside the dataset.
void ColFrequenciesDialog::onNextClicked()
{
    m_colsComboBox->setCurrentIndexOrFirst(shownColumn() + 1);
}

void ColFrequenciesDialog::onLastClicked()
{
    m_colsComboBox->setCurrentIndexOrFirst(m_dataset.columnCount() - 1);
}

// Finds the dataset rows behind one line of the frequency table. It returns false when the line
// has no value to look up or no valid column is shown; the output list is cleared first, so it
// then comes back empty.
bool ColFrequenciesDialog::frequencyDrilldownRows(int row, QList<RowIndex> *rows) const
{
    rows->clear();
    QTableWidgetItem *item = m_frequencyTable->item(row, 0);
    const int column = shownColumn();
    if (!item || column < 0 || column >= m_dataset.columnCount())
        return false;
    // The other-values line has no value of its own; a cell that merely reads like it does.
    if (row >= m_summary.topRawValues.size())
        return false;
    // Read from the item's data and not from its text, which may be a label or have its invisible
    // characters replaced.
    const QString value = item->data(Qt::UserRole).toString();
    // For a repeated value the summary already lists the rows, so they are taken from there; a
    // value not listed is looked up in the column itself.
    if (m_summary.duplicates.contains(value)) {
        *rows = m_summary.duplicates.value(value);
        return true;
    }
    *rows = ColumnValues::rowsHolding(m_dataset, ColumnIndex(column), value);
    return true;
}

// The clicked column is ignored, so a double click on the value or on its count opens the same
// rows.
void ColFrequenciesDialog::onFrequencyTableCellDoubleClicked(int row, int)
{
    QList<RowIndex> rows;
    if (frequencyDrilldownRows(row, &rows))
        DrilldownDialog::open(this, m_dataset, rows);
}

// Only the value column of a row listed in m_metricMap reacts. The map entry gives the metric, and
// the metric selects the rows kept in the summary.
void ColFrequenciesDialog::onMetricTableCellDoubleClicked(int row, int col)
{
    if (col != 1 || !m_metricMap.contains(row))
        return;
    const int metric = m_metricMap.value(row);
    // Duplicated values come as groups, one list of rows per value, so they have a dialog of their
    // own and are read from duplicates instead of metricRows. The branch returns even when there
    // are none, so this metric does not go on to the plain lookup below.
    if (metric == ColumnValues::DuplicatedValuesMetric) {
        if (!m_summary.duplicates.isEmpty())
            DrilldownDuplicatesDialog::open(this, m_dataset, m_summary.duplicates);
        return;
    }
    // A metric with no recorded rows yields an empty list, and then no dialog opens.
    const QList<RowIndex> rows = m_summary.metricRows.value(metric);
    if (!rows.isEmpty())
        DrilldownDialog::open(this, m_dataset, rows);
}
