// CharsWidget: the characters of each class in each column of an item's table over a sample of
// its rows, counted only while shown, with the column filter, bars, scrolling and the table copied.
#include "explore/CharsWidget.h"

#include "data/CharacterClassCounts.h"
#include "data/Conversion.h"
#include "data/SignalsBlocker.h"
#include "data/TableAccess.h"
#include "data/TextHelpers.h"
#include "explore/DrilldownDialog.h"
#include "explore/SamplingComboBox.h"
#include "graph/Node.h"
#include "settings/Options.h"
#include "settings/Settings.h"
#include "widgets/BarDelegate.h"
#include "widgets/DelayedFilterEdit.h"
#include "widgets/InterfaceHelpers.h"
#include "widgets/PlainToolTip.h"
#include "widgets/ThemedIcons.h"
#include "widgets/UpdateBlocker.h"
#include "widgets/WaitCursor.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

// The button is parented to this widget, which therefore owns it; the constructor still has to
// place it in a layout and connect it.
QToolButton *CharsWidget::toolButton(const char *icon, const QString &tip)
{
    auto *button = new QToolButton(this);
    setThemedIcon(button, QString::fromLatin1(icon));
    button->setToolTip(tip);
    return button;
}

// Builds the controls without counting anything: m_stale starts out true, so the first showEvent
// does the first count. The node is held through a QPointer, which turns null when the node is
// deleted, so each use tests it first. Signals are connected last, after the controls have their
// starting values, so that setting those values runs no slot.
CharsWidget::CharsWidget(QWidget *parent, Node *node) : QWidget(parent), m_node(node)
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    layout->setContentsMargins(1, 1, 1, 1);
    auto *tools = new QHBoxLayout;
    tools->setSpacing(4);
    tools->addWidget(new QLabel(tr("Sample:"), this));
    m_sampleCombo = new SamplingComboBox(this);
    m_sampleCombo->setToolTip(
        tr("How many rows of the data to sample. Rows are sampled evenly.\nSampling all rows can be slow for large "
           "datasets."));
    tools->addWidget(m_sampleCombo);
    m_barsCheckBox = new QCheckBox(tr("show bars"), this);
    m_barsCheckBox->setToolTip(tr("Display graphical bars to show % of each character type in each column."));
    // The setting is read here and written back in the destructor; in between, the check box alone
    // holds the state.
    m_barsCheckBox->setChecked(Settings::current()->showBarsInCharsTable());
    tools->addWidget(m_barsCheckBox);
    m_clipboardButton = toolButton("clipboard-arrow-right-circle_2@2x.png",
                                   tr("Copy the characters table to the clipboard.\nNot affected by filtering of the "
                                      "characters table.\nChoose whether to copy to text/plain as Comma or Tab "
                                      "separated in 'Preferences'."));
    tools->addWidget(m_clipboardButton);
    m_filterButton = toolButton("filter@2x.png", tr("Show a filter control for the characters table."));
    m_filterButton->setCheckable(true);
    tools->addWidget(m_filterButton);
    m_filterEdit = new DelayedFilterEdit(this, tr("Filter columns"), true);
    QSizePolicy filterPolicy = m_filterEdit->sizePolicy();
    filterPolicy.setHorizontalStretch(1);
    m_filterEdit->setSizePolicy(filterPolicy);
    m_filterEdit->setMaximumWidth(300);
    m_filterEdit->setToolTip(tr("Temporarily hide columns that do not contain this text.\nNot case sensitive. Does "
                                "*not* change the dataset."));
    // Stays hidden until onToggledFilterButton shows it, which hides the four scroll buttons in
    // exchange.
    m_filterEdit->hide();
    tools->addWidget(m_filterEdit, 1);
    // Takes up the spare width, so the scroll buttons stay at the right edge even while the filter
    // edit is hidden or has reached its maximum of 300.
    tools->addStretch(1);
    m_scrollXLeftButton = toolButton("arrow-xleft@2x.png", tr("Scroll all the way left."));
    m_scrollLeftButton = toolButton("arrow-left@2x.png", tr("Scroll left."));
    m_scrollRightButton = toolButton("arrow-right@2x.png", tr("Scroll right."));
    m_scrollXRightButton = toolButton("arrow-xright@2x.png", tr("Scroll all the way right."));
    m_scrollXRightButton->setShortcut(QKeySequence(Qt::Key_End));
    for (QToolButton *button : {m_scrollXLeftButton, m_scrollLeftButton, m_scrollRightButton, m_scrollXRightButton}) {
        // There is nothing to scroll yet; onUpdateScrollButtons enables the buttons once the
        // scroll bar has a range.
        button->setEnabled(false);
        tools->addWidget(button);
    }
    layout->addLayout(tools);

    m_table = new QTableWidget(this);
    m_table->setFont(Settings::current()->dataFont());
    m_table->setToolTip(tr("The number of each type of character in each column."));
    m_table->setAlternatingRowColors(true);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_table->horizontalHeader()->setTextElideMode(Qt::ElideRight);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    layout->addWidget(m_table);
    m_barDelegate = new BarDelegate(this);
    // Passed on by hand because the check box's toggled signal is not connected yet.
    m_barDelegate->setShowBars(m_barsCheckBox->isChecked());

    connect(m_clipboardButton, &QToolButton::clicked, this, &CharsWidget::onClickedClipboard);
    connect(m_filterButton, &QToolButton::clicked, this, &CharsWidget::onToggledFilterButton);
    connect(m_filterEdit, &DelayedFilterEdit::delayedEditTextChanged, this, &CharsWidget::onColumnsFilterTextChanged);
    connect(m_scrollXLeftButton, &QToolButton::clicked, this, &CharsWidget::onScrollXLeft);
    connect(m_scrollLeftButton, &QToolButton::clicked, this, &CharsWidget::onScrollLeft);
    connect(m_scrollRightButton, &QToolButton::clicked, this, &CharsWidget::onScrollRight);
    connect(m_scrollXRightButton, &QToolButton::clicked, this, &CharsWidget::onScrollXRight);
    connect(m_sampleCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CharsWidget::onSamplesComboChanged);
    connect(m_barsCheckBox, &QCheckBox::toggled, this, &CharsWidget::onBarsToggled);
    // Both signals are needed: resizing the widget or hiding columns can change the range while
    // the value stays put, and the buttons depend on both.
    connect(m_table->horizontalScrollBar(), &QScrollBar::valueChanged, this, &CharsWidget::onUpdateScrollButtons);
    connect(m_table->horizontalScrollBar(), &QScrollBar::rangeChanged, this, &CharsWidget::onUpdateScrollButtons);
}

// The check box is a child widget, and QWidget deletes its children only after this body has run,
// so it can still be read here.
CharsWidget::~CharsWidget()
{
    Settings::current()->setShowBarsInCharsTable(m_barsCheckBox->isChecked());
}

// The mark is set before the visibility test, so a hidden widget remembers that it owes a count
// and showEvent pays it. Passing false clears the mark, and a later show then does not count by
// itself.
void CharsWidget::setActive(bool active)
{
    m_stale = active;
    if (isVisible() && active) {
        // The combo must know the present row count before refresh asks it for the sampled rows. A
        // deleted node counts as zero rows.
        m_sampleCombo->setRowCount(m_node ? m_node->dataset().rowCount() : 0);
        refresh();
    }
}

void CharsWidget::setTableFont(const QFont &font)
{
    m_table->setFont(font);
}

// Goes through setActive rather than straight to refresh, so the sample combo gets the current row
// count first. Once a count has finished, m_stale is false and showing the widget again costs
// nothing.
void CharsWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (isVisible() && m_stale)
        setActive(true);
}

// Rebuilds the whole table from the node. With no node, or one that is not processed, the table is
// emptied and m_stale is left as it was, so a pending count is tried again at the next show.
void CharsWidget::refresh()
{
    WaitCursor wait;
    UpdateBlocker updates(m_table);
    // Pending events run here and may change or delete the node, so the node is tested after this
    // call and not before it.
    QCoreApplication::processEvents();

    if (!m_node || !m_node->isProcessed()) {
        m_table->clear();
        m_table->setColumnCount(0);
        m_table->setRowCount(0);
    } else {
        m_table->clear();
        // A copy of its own: the node's table may be replaced while we count.
        const Dataset dataset = m_node->dataset();
        const QList<RowIndex> rows = m_sampleCombo->sampledRows();
        const CharacterClassCounts counts = dataset.characterClassCounts(rows);
        const QList<CharacterClass> classes = characterClasses();
        const QStringList names = dataset.columnNames();
        m_table->setColumnCount(dataset.columnCount());
        m_table->setRowCount(classes.size());
        m_table->setHorizontalHeaderLabels(names);
        QStringList classNames;
        for (CharacterClass characterClass : classes)
            classNames << characterClassName(characterClass);
        m_table->setVerticalHeaderLabels(classNames);
        const QString sampledText =
            rows.size() == dataset.rowCount() ? tr("all") : formatInteger(rows.size(), true);
        // Marks the classes found in at least one column; the rows of the others are hidden after
        // the loop.
        QVector<bool> occurs(classes.size(), false);
        for (int c = 0; c < dataset.columnCount(); ++c) {
            m_table->setItemDelegateForColumn(c, m_barDelegate);
            const ColumnIndex column(c);
            // The count over all classes is the denominator for each share in this column.
            const qint64 total = counts.count(column, CharacterClassAll);
            for (int r = 0; r < classes.size(); ++r) {
                const int characterClass = static_cast<int>(classes.at(r));
                const qint64 count = counts.count(column, characterClass);
                // A class absent from the column gets no item at all, so readers of the table,
                // such as clipboardTable, must expect null cells.
                if (count <= 0)
                    continue;
                occurs[r] = true;
                auto *item = new QTableWidgetItem(formatInteger(count, true));
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                // The share is stored apart from the text, for the delegate that draws the column:
                // 20 characters out of 80 give 0.25. A total of zero gives 0.0 instead of a
                // division by zero.
                item->setData(Qt::UserRole + 1, total > 0 ? double(count) / double(total) : 0.0);
                const double share = total > 0 ? double(count) / double(total) : 0.0;
                // One pass over the placeholders: a name or cell holding "%1" stays as it is.
                QString tip = tr("%1 %2 character(s) out of %3 character(s)\nsampled from %4 row(s) in column '%5' "
                                 "(%6 of all).")
                                  .arg(formatInteger(count, true), classNames.at(r), formatInteger(total, true),
                                       sampledText, names.value(c), formatPercent(share, 0.01, 2, true));
                const QList<RowIndex> examples = counts.exampleRows(column, characterClass);
                // Row numbers are shown counting from one, so the row with value 0 reads "Row 1".
                // Cell texts are shortened because they can be of any length.
                if (!examples.isEmpty()) {
                    tip += tr("\nExample(s):");
                    for (RowIndex row : examples)
                        tip += tr("\nRow %1: %2").arg(QString::number(row.value() + 1),
                                                       elideText(cellCopy(dataset, row, column), 128));
                }
                // The tip quotes cell text, and Qt would render a tip that looks like rich text as
                // markup.
                item->setToolTip(plainToolTip(tip));
                m_table->setItem(r, c, item);
            }
        }
        // Sets the flag both ways: a row hidden by an earlier count must come back when its class
        // now occurs.
        for (int r = 0; r < classes.size(); ++r)
            m_table->setRowHidden(r, !occurs.at(r));
        resizeTableColumnsToText(m_table, 50);
        m_stale = false;
    }
    // Column hiding goes by position, and the names at those positions may have changed, so the
    // filter is applied afresh after each rebuild.
    onColumnsFilterTextChanged();
    onUpdateScrollButtons();
}

void CharsWidget::onSamplesComboChanged()
{
    refresh();
}

// No recount is needed, since each cell already carries its share; repainting the viewport, where
// the cells are drawn, is enough.
void CharsWidget::onBarsToggled()
{
    m_barDelegate->setShowBars(m_barsCheckBox->isChecked());
    m_table->viewport()->update();
}

// Hides the columns whose header lacks the filter text, ignoring case: "na" keeps "Name" and
// "Nation" and hides "City". An empty filter shows every column again. The items stay in place, so
// clearing the filter needs no recount.
void CharsWidget::onColumnsFilterTextChanged()
{
    WaitCursor wait;
    UpdateBlocker updates(m_table);
    SignalsBlocker blocker;
    // The scroll bar is not added to the blocker, so its range changes still reach
    // onUpdateScrollButtons.
    blocker.add(m_table);
    blocker.add(m_table->horizontalHeader());
    const QString filter = m_filterEdit->text();
    for (int c = 0; c < m_table->columnCount(); ++c) {
        QTableWidgetItem *header = m_table->horizontalHeaderItem(c);
        // A column without a header item has an empty name, so any filter text hides it.
        const QString name = header ? header->text() : QString();
        m_table->setColumnHidden(c, !filter.isEmpty() && !name.contains(filter, Qt::CaseInsensitive));
    }
}

void CharsWidget::onToggledFilterButton()
{
    const bool filtering = m_filterButton->isChecked();
    m_filterEdit->setVisible(filtering);
    if (filtering) {
        m_filterEdit->setFocus();
    } else {
        // Turning the filter off also drops its text, and the columns are shown at once by the
        // direct call instead of waiting for the edit's delayed signal.
        m_filterEdit->clear();
        onColumnsFilterTextChanged();
    }
    for (QToolButton *button : {m_scrollXLeftButton, m_scrollLeftButton, m_scrollRightButton, m_scrollXRightButton})
        button->setVisible(!filtering);
}

// With a range of 0 to 500 and the value at 0, only the right-hand pair is enabled. When all
// columns fit, minimum and maximum are equal and all four buttons are off.
void CharsWidget::onUpdateScrollButtons()
{
    const QScrollBar *bar = m_table->horizontalScrollBar();
    const bool left = bar->value() > bar->minimum();
    const bool right = bar->value() < bar->maximum();
    m_scrollXLeftButton->setEnabled(left);
    m_scrollLeftButton->setEnabled(left);
    m_scrollRightButton->setEnabled(right);
    m_scrollXRightButton->setEnabled(right);
}

void CharsWidget::onScrollXLeft()
{
    m_table->horizontalScrollBar()->setValue(m_table->horizontalScrollBar()->minimum());
}

// Moves by one page and stops at the start: from 120 with a page of 300 and a minimum of 0 it
// lands on 0.
void CharsWidget::onScrollLeft()
{
    QScrollBar *bar = m_table->horizontalScrollBar();
    bar->setValue(std::max(bar->minimum(), bar->value() - bar->pageStep()));
}

// The mirror of onScrollLeft: from 900 with a page of 300 and a maximum of 1000 it lands on 1000.
void CharsWidget::onScrollRight()
{
    QScrollBar *bar = m_table->horizontalScrollBar();
    bar->setValue(std::min(bar->maximum(), bar->value() + bar->pageStep()));
}

void CharsWidget::onScrollXRight()
{
    m_table->horizontalScrollBar()->setValue(m_table->horizontalScrollBar()->maximum());
}

// Reads the displayed items instead of counting again, so the copy holds the same formatted
// numbers as the screen. Hidden rows are skipped but hidden columns are not tested, which is what
// keeps the filter out of the copy.
Dataset CharsWidget::clipboardTable() const
{
    Dataset table;
    // One extra column in front holds the class names, so three data columns give a table of four.
    table.setColumnCount(m_table->columnCount() + 1);
    QStringList header{tr("Characters")};
    for (int c = 0; c < m_table->columnCount(); ++c) {
        QTableWidgetItem *item = m_table->horizontalHeaderItem(c);
        header << (item ? item->text() : QString());
    }
    table.setHeader(header);
    for (int r = 0; r < m_table->rowCount(); ++r) {
        if (m_table->isRowHidden(r))
            continue;
        QStringList row;
        QTableWidgetItem *label = m_table->verticalHeaderItem(r);
        row << (label ? label->text() : QString());
        for (int c = 0; c < m_table->columnCount(); ++c) {
            // A null item is a class that does not occur in the column; it is copied as an empty
            // text, which keeps the later cells under their own headers.
            QTableWidgetItem *item = m_table->item(r, c);
            row << (item ? item->text() : QString());
        }
        table.appendRow(row);
    }
    return table;
}

void CharsWidget::onClickedClipboard()
{
    Drilldown::copyToClipboard(this, clipboardTable());
}
