// DataTableView: the read-only table of a result: binding it to a table and refreshing it after a
// run, column widths sized from a sample and kept per dataset column, the value filter, the display
// switches and marking colours, going to changes and highlighted rows, copying the selection, the
// selection's summary, and the cell and header menus.
#include "panels/DataTableView.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QToolTip>

#include "data/Dataset.h"
#include "data/RowBuilder.h"
#include "data/TableAccess.h"
#include "data/TextHelpers.h"
#include "graph/Node.h"
#include "panels/CellStatistics.h"
#include "panels/DataHeaderView.h"
#include "panels/DataTableModel.h"
#include "panels/TableWindows.h"
#include "settings/AppContext.h"
#include "settings/Settings.h"
#include "widgets/BalloonTip.h"
#include "widgets/InterfaceHelpers.h"
#include "widgets/UpdateBlocker.h"
#include "widgets/ValueDialog.h"
#include "widgets/WaitCursor.h"

namespace {

constexpr int tipMs = 20000;
// A table with exactly this many columns is still measured. Above it, resizeColumnsToContents only
// puts back the widths the user set.
constexpr int maxSizedColumns = 1000;
// Compared with rows times columns, and the limit itself counts: 100000 rows of 10 columns already
// ask. A header-only copy has no rows, so its product is 0 and it never asks.
constexpr qint64 confirmCopyCells = 1000000;

// Adds 16 pixels of padding and then a tenth of the sum as slack: a text of 84 pixels gives (84 +
// 16) * 1.1 = 110.
int textWidth(const QFontMetrics &metrics, const QString &text)
{
    return int((metrics.horizontalAdvance(text) + 16) * 1.1);
}

// The sampled rows of column sizing, by the number of columns.
int sampledRowCount(int columns)
{
    // The steps keep the sample below 10000 cells at any column count up to maxSizedColumns: 49
    // columns read 50 rows (2450 cells), 999 columns read 10 rows (9990), 1000 columns read 5 rows
    // (5000). The leading rows that resizeColumnsToContents measures come on top of this.
    if (columns < 10)
        return 100;
    if (columns < 50)
        return 50;
    if (columns < 250)
        return 25;
    if (columns < 1000)
        return 10;
    return 5;
}

// A value shown inside a menu entry: "&" would otherwise mark a shortcut letter.
QString menuText(const QString &text)
{
    QString shown = text;
    return shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// The menu owns the action and exists only while it is open, so the shortcut mainly tells the user
// which key to press. With the menu closed, keyPressEvent handles those same keys, and the two
// must be kept in step.
QAction *addMenuAction(QMenu *menu, const QString &text, const QKeySequence &shortcut, bool enabled)
{
    QAction *action = menu->addAction(text);
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        action->setShortcutVisibleInContextMenu(true);
    }
    action->setEnabled(enabled);
    return action;
}

} // namespace

DataTableView::DataTableView(QWidget *parent, bool offerFilterActions)
    : QTableView(parent), m_offerFilterActions(offerFilterActions), m_placeholderText(tr("No data"))
{
    // The headers are replaced before anything else is set on them or connected to them. Settings
    // and connections made on the default headers would be lost with those headers.
    setHorizontalHeader(new DataHeaderView(Qt::Horizontal, this));
    setVerticalHeader(new DataHeaderView(Qt::Vertical, this));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setHorizontalStretch(1);
    policy.setVerticalStretch(1);
    setSizePolicy(policy);

    // updateRowHeight measures font(), so the data font has to be in place first.
    setFont(Settings::current()->dataFont());
    updateRowHeight();

    setAlternatingRowColors(true);
    // copySelectionToClipboard relies on the selection being one rectangular block: it finds the
    // edges by walking only along the current cell's row and column.
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    horizontalHeader()->setTextElideMode(Qt::ElideRight);
    // Column sizing gives short columns 30 pixels, less than some styles' smallest section.
    horizontalHeader()->setMinimumSectionSize(qMin(horizontalHeader()->minimumSectionSize(), 30));

    if (Settings::current()->sessions() <= 2) {
        setToolTip(tr("Data values.\nSelect cell(s) and %1+C to copy to clipboard.\nDouble click the header on the "
                      "left of a row to display the row values in a new window.\nDouble click the header on the top "
                      "of a column to display the most frequent column values in a new window.")
                       .arg(QStringLiteral("Ctrl")));
    }

    keepHeaderSizes();

    verticalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(verticalHeader(), &QHeaderView::customContextMenuRequested, this,
            &DataTableView::onVerticalHeaderRightClicked);
    connect(horizontalHeader(), &QHeaderView::customContextMenuRequested, this,
            &DataTableView::onHorizontalHeaderRightClicked);
    // Fires for widths set by code as well as for those dragged by the user. m_resizingByCode
    // tells the two apart in the slot.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &DataTableView::onHeaderSectionResized);
    connect(verticalHeader(), &QHeaderView::sectionDoubleClicked, this,
            &DataTableView::onVerticalHeaderDoubleClicked);
    connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            &DataTableView::onHorizontalHeaderDoubleClicked);
    connect(this, &QAbstractItemView::doubleClicked, this, &DataTableView::onDoubleClicked);

    // Each resize event restarts this timer, so a burst of them leads to one sizing, 200 ms after
    // the last.
    m_sizingTimer.setSingleShot(true);
    m_sizingTimer.setInterval(200);
    connect(&m_sizingTimer, &QTimer::timeout, this, [this] {
        // If a mouse button is down when the timer fires, the request stays pending and
        // eventFilter carries it out when the left button is released.
        if (m_columnSizingPending && QGuiApplication::mouseButtons() == Qt::NoButton) {
            m_columnSizingPending = false;
            resizeColumnsToContents();
        }
    });
    // Limits how often the selection signal goes out during a drag. onSelectionChanged starts it
    // and mouseReleaseEvent cuts the wait short.
    m_summaryTimer.setSingleShot(true);
    m_summaryTimer.setInterval(dragSummaryDelayMs);
    connect(&m_summaryTimer, &QTimer::timeout, this, &DataTableView::emitSelectionChanged);

    // Column sizing waits for the end of a drag of a splitter or window edge, wherever the button
    // is released.
    qApp->installEventFilter(this);
}

DataTableView::~DataTableView()
{
    // The application object is already gone if the view is destroyed after it, hence the test.
    if (qApp)
        qApp->removeEventFilter(this);
}

// Builds a new model on each call and swaps it in. Column widths are not touched here:
// m_userColumnWidths is keyed by dataset column, so a width dragged for column 3 also applies to
// column 3 of the next dataset once refresh sizes the columns.
void DataTableView::setDataset(const Dataset *dataset, Node *node, const Dataset *inputDataset)
{
    WaitCursor wait;
    DataTableModel *previousModel = m_model;
    QItemSelectionModel *previousSelection = selectionModel();
    m_model = new DataTableModel(this, dataset, node, inputDataset);
    setModel(m_model);
    // setModel creates a fresh selection model but leaves the old one alive, so it has to be
    // disposed of here. Both old objects go through deleteLater, and only after the view has let
    // go of them, in case one of their signals is still being delivered.
    if (previousSelection && previousSelection != selectionModel())
        previousSelection->deleteLater();
    if (previousModel)
        previousModel->deleteLater();
    m_summaryValid = false;
    // The selection model is new after every setModel, so this connection must be made again each
    // time, and after that call.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &DataTableView::onSelectionChanged);
    // A model reset clears the selection without a selectionChanged signal. Without this
    // connection the cached summary would go on describing cells that are no longer selected.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { m_summaryValid = false; });
    const bool hasColumns = !m_model->hasNoColumns();
    horizontalHeader()->setVisible(hasColumns);
    verticalHeader()->setVisible(hasColumns);
}

// Rereads the model after its node changed state. The order matters: the scroll position is saved
// before the reset, the headers and columns are laid out for the new content, and only then is the
// position put back.
void DataTableView::refresh()
{
    if (!m_model)
        return;
    WaitCursor wait;
    UpdateBlocker blocker(this);
    const bool hasNode = m_model->node() != nullptr;
    // The position is saved only at the first refresh that finds the node out of date, then the
    // flag is cleared. Further refreshes before the result is ready would otherwise overwrite it
    // with the position of a table that may be empty by then. A refresh with an up-to-date node
    // sets the flag again.
    if (m_scrollSaveArmed && hasNode && m_model->nodeStatus() == NodeStatus::NeedsUpdating) {
        m_savedHorizontalScroll = horizontalScrollBar() ? horizontalScrollBar()->value() : 0;
        m_savedVerticalScroll = verticalScrollBar() ? verticalScrollBar()->value() : 0;
        m_scrollSaveArmed = false;
    }
    m_model->resetModel();

    keepHeaderSizes();
    const bool hasColumns = !m_model->hasNoColumns();
    horizontalHeader()->setVisible(hasColumns);
    verticalHeader()->setVisible(hasColumns);

    updateGeometry();
    resizeColumnsToContents();

    if (hasNode && m_model->nodeStatus() == NodeStatus::UpToDate) {
        // The scroll ranges must fit the new rows before the old position is put back.
        executeDelayedItemsLayout();
        // A scroll bar limits the value to its range, so if the new result is shorter than the old
        // one the view ends up at its last rows.
        if (horizontalScrollBar())
            horizontalScrollBar()->setValue(m_savedHorizontalScroll);
        if (verticalScrollBar())
            verticalScrollBar()->setValue(m_savedVerticalScroll);
        m_scrollSaveArmed = true;
    }
    // The reset dropped the current cell, so a change message about it no longer applies.
    emit changeMessage(QString());

    // At most one of the two tips is offered per refresh, with verification going first.
    if (m_model->keepsVerifyResults()) {
        showBalloonTipOnce(this, nullptr, QStringLiteral("tip_hover_verification"), tr("Verification"),
                           tr("Hover over a cell for details on verification fails."), QString(), tipMs, true, false,
                           false);
    } else if (m_model->canDrilldown()) {
        showBalloonTipOnce(this, nullptr, QStringLiteral("tip_drilldown"), tr("Drilldown"),
                           tr("Double click on a cell to drilldown to the original data.\nYou may need to check "
                              "'allow drilldown' above."),
                           QString(), tipMs, true, false, false);
    }
    // The reset itself sends no selection signal, so listeners are told here that the selected
    // cells are gone.
    emit selectedDataCellsChanged();
}

void DataTableView::keepHeaderSizes()
{
    // Headers never shrink below their size at the last refresh, so a re-run that passes through an
    // empty table does not make the table jump. A header not laid out yet has no size to keep.
    if (horizontalHeader()->isVisible())
        horizontalHeader()->setMinimumHeight(horizontalHeader()->height());
    if (verticalHeader()->isVisible())
        verticalHeader()->setMinimumWidth(verticalHeader()->width());
}

// Width set by the user wins as it stands. Any other column gets the widest of its header, its
// first 10 rows and a sample spread over the table, held between 30 and 300 pixels. Room left in
// the viewport is then shared among the columns that were cut at 300.
void DataTableView::resizeColumnsToContents()
{
    if (!m_model)
        return;
    const int columns = m_model->columnCount();
    if (columns == 0)
        return;
    if (columns > maxSizedColumns) {
        applyUserColumnWidths();
        return;
    }
    WaitCursor wait;
    UpdateBlocker blocker(this);
    const int rows = m_model->rowCount();
    const int sampled = qMin(sampledRowCount(columns), rows);
    const int leading = qMin(10, rows);
    const QFontMetrics metrics(font());

    // While this is set, onHeaderSectionResized does not take the widths for the user's own. It
    // must be cleared on the way out, or later drags would not be remembered.
    m_resizingByCode = true;
    QVector<int> excess(columns, 0);
    qint64 totalExcess = 0;
    qint64 totalWidth = 0;
    for (int i = 0; i < columns; ++i) {
        const int column = m_model->sourceColumn(i);
        int width = 0;
        // A user width is neither clamped nor counted as excess, so the sharing step below cannot
        // change it either.
        const auto user = m_userColumnWidths.constFind(column);
        if (user != m_userColumnWidths.constEnd()) {
            width = *user;
        } else {
            width = qMax(30, textWidth(metrics, m_model->headerData(i, Qt::Horizontal).toString()));
            for (int r = 0; r < leading; ++r)
                width = qMax(width, textWidth(metrics, m_model->shownText(r, i)));
            // Spreads the sample evenly and leaves out both ends: with 1000 rows and 100 samples
            // the rows are 1000 * j / 101, that is 9, 19, 29 and so on up to 990. Row 9 is skipped
            // as one of the leading rows. The product is taken in 64 bits because rows times j can
            // pass the int range in a long table.
            for (int j = 1; j <= sampled; ++j) {
                const int r = int(qint64(rows) * j / (sampled + 1));
                if (r >= leading)
                    width = qMax(width, textWidth(metrics, m_model->shownText(r, i)));
            }
            // A column measured at 500 pixels is set to 300 for now, and the other 200 are
            // remembered as its excess.
            if (width > 300) {
                excess[i] = width - 300;
                totalExcess += excess[i];
                width = 300;
            }
        }
        setColumnWidth(i, width);
        totalWidth += width;
    }
    // Over-wide columns first give way to the others, then share out the room that is left.
    const int room = viewport()->width();
    if (totalExcess > 0 && room > totalWidth) {
        // With 200 pixels free and excesses of 200 and 300, the factor is 200 / 500 = 0.4 and the
        // columns grow by 80 and 120. The limit of 1 keeps a column from growing past its measured
        // width, and rounding down keeps the total within the room.
        const double factor = qMin(1.0, double(room - totalWidth) / double(totalExcess));
        for (int i = 0; i < columns; ++i) {
            if (excess[i] > 0)
                setColumnWidth(i, columnWidth(i) + int(excess[i] * factor));
        }
    }
    m_resizingByCode = false;
}

// Expects a model; resizeColumnsToContents has checked for one. The keys are dataset columns, and
// a negative shown position means that the filter currently leaves the column out.
void DataTableView::applyUserColumnWidths()
{
    m_resizingByCode = true;
    for (auto it = m_userColumnWidths.constBegin(); it != m_userColumnWidths.constEnd(); ++it) {
        const int shown = m_model->shownColumn(it.key());
        if (shown >= 0 && columnWidth(shown) != it.value())
            setColumnWidth(shown, it.value());
    }
    m_resizingByCode = false;
}

// To be called after each change of the shown columns. It uses the last known width of each
// dataset column, whether set by code or by the user, and the header's default for a column that
// has none recorded.
void DataTableView::restoreColumnWidths()
{
    if (!m_model)
        return;
    // The header keeps widths by position, and the columns at each position just changed.
    UpdateBlocker blocker(this);
    m_resizingByCode = true;
    const int fallback = horizontalHeader()->defaultSectionSize();
    for (int i = 0; i < m_model->columnCount(); ++i) {
        // If a filter leaves only dataset column 7, it now sits at position 0, which still has the
        // width of whatever column was there before. The lookup by dataset column gives it its own
        // width again.
        const int width = m_columnWidths.value(m_model->sourceColumn(i), fallback);
        if (columnWidth(i) != width)
            setColumnWidth(i, width);
    }
    m_resizingByCode = false;
}

// Keeps two records by dataset column: m_columnWidths takes every width, for restoreColumnWidths,
// while m_userColumnWidths takes only those dragged by hand, which later automatic sizing must
// respect.
void DataTableView::onHeaderSectionResized(int logicalIndex, int, int newSize)
{
    if (!m_model)
        return;
    const int column = m_model->sourceColumn(logicalIndex);
    // A negative number means the section stands for no dataset column, so there is nothing to
    // record the width under.
    if (column < 0)
        return;
    m_columnWidths.insert(column, newSize);
    if (!m_resizingByCode)
        m_userColumnWidths.insert(column, newSize);
}

// Row height is one line of the data font plus the padding above and below. It reads the view's
// font, so it has to run again after a font change.
void DataTableView::updateRowHeight()
{
    const int height = QFontMetrics(font()).lineSpacing() + 2 * Settings::current()->dataFontVerticalPadding();
    // The smallest section size is only ever lowered here, so that it does not exceed the row
    // height of a small font.
    verticalHeader()->setMinimumSectionSize(qMin(verticalHeader()->minimumSectionSize(), height));
    verticalHeader()->setDefaultSectionSize(height);
}

void DataTableView::setPlaceholderText(const QString &text)
{
    m_placeholderText = text;
    viewport()->update();
}

bool DataTableView::rowsHidden() const
{
    return m_model && m_model->rowsFiltered();
}

bool DataTableView::columnsHidden() const
{
    return m_model && m_model->columnsFiltered();
}

// Matches come from the model as a list of columns or rows to show. Only the column modes move
// columns to other positions, so only they need restoreColumnWidths. This method does not itself
// clear an earlier filter of the other kind; clearFilter lifts both.
void DataTableView::applyFilter(const QString &text, DataFilterMode mode)
{
    if (text.isEmpty()) {
        clearFilter();
        return;
    }
    if (!m_model)
        return;
    WaitCursor wait;
    switch (mode) {
    case DataFilterMode::ColumnName:
        m_model->setShownColumns(m_model->columnsNamed(text));
        restoreColumnWidths();
        break;
    case DataFilterMode::RowData:
        m_model->setShownRows(m_model->rowsContaining(text));
        break;
    case DataFilterMode::ColumnData:
        m_model->setShownColumns(m_model->columnsContaining(text));
        restoreColumnWidths();
        break;
    }
    emit selectedDataCellsChanged();
}

void DataTableView::clearFilter()
{
    if (m_model) {
        // The widths are restored only if columns were really filtered, as otherwise no column
        // changes its position.
        if (m_model->columnsFiltered()) {
            m_model->showAllColumns();
            restoreColumnWidths();
        }
        m_model->showAllRows();
    }
    emit selectedDataCellsChanged();
}

void DataTableView::setShowWhitespace(bool show)
{
    if (!m_model)
        return;
    m_model->setShowWhitespace(show);
    // Showing whitespace changes the text that shownText returns, and with it the measured widths.
    resizeColumnsToContents();
}

void DataTableView::setShowChanges(bool show)
{
    if (m_model)
        m_model->setShowChanges(show);
}

void DataTableView::setShowVerification(bool show)
{
    if (m_model)
        m_model->setShowVerification(show);
}

void DataTableView::setHighlightRows(const QSet<int> &rows, const QColor &foreground, const QColor &background)
{
    if (!m_model)
        return;
    m_model->setHighlightRows(rows, foreground, background);
    viewport()->update();
}

// The marking colours are held by the model. Without a model the getters fall back to the settings
// and the setters store nothing. setDataset does not carry colours over to the new model.
QColor DataTableView::changedDataColor() const
{
    return m_model ? m_model->changedDataColor() : Settings::current()->changedDataColor();
}

void DataTableView::setChangedDataColor(const QColor &color)
{
    if (m_model)
        m_model->setChangedDataColor(color);
    viewport()->update();
}

QColor DataTableView::verifyFailErrorColor() const
{
    return m_model ? m_model->verifyFailErrorColor() : Settings::current()->verifyFailErrorColor();
}

QColor DataTableView::verifyFailWarningColor() const
{
    return m_model ? m_model->verifyFailWarningColor() : Settings::current()->verifyFailWarningColor();
}

QColor DataTableView::verifyFailInfoColor() const
{
    return m_model ? m_model->verifyFailInfoColor() : Settings::current()->verifyFailInfoColor();
}

void DataTableView::setVerifyFailErrorColor(const QColor &color)
{
    if (m_model)
        m_model->setVerifyFailErrorColor(color);
    viewport()->update();
}

void DataTableView::setVerifyFailWarningColor(const QColor &color)
{
    if (m_model)
        m_model->setVerifyFailWarningColor(color);
    viewport()->update();
}

void DataTableView::setVerifyFailInfoColor(const QColor &color)
{
    if (m_model)
        m_model->setVerifyFailInfoColor(color);
    viewport()->update();
}

void DataTableView::goTo(const QModelIndex &index)
{
    setCurrentIndex(index);
    scrollTo(index);
    setFocus();
}

// Selects the whole row but scrolls only vertically. The column of the index may be far to the
// side, so the scroll goes to the first visible column of the row, and the horizontal position is
// put back afterwards. Needs a model and a valid index, which goToHighlightedRow ensures.
void DataTableView::goToRow(const QModelIndex &index)
{
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const int horizontal = horizontalScrollBar()->value();
    scrollTo(m_model->index(index.row(), firstVisibleColumn()));
    horizontalScrollBar()->setValue(horizontal);
    setFocus();
}

// The search starts from the current cell. If the model finds nothing, the current cell and the
// scroll position stay as they are.
void DataTableView::goToNextChange()
{
    if (!m_model || m_model->hasNoColumns())
        return;
    const QModelIndex next = m_model->nextChange(currentIndex());
    if (next.isValid())
        goTo(next);
}

void DataTableView::goToPreviousChange()
{
    if (!m_model || m_model->hasNoColumns())
        return;
    const QModelIndex previous = m_model->previousChange(currentIndex());
    if (previous.isValid())
        goTo(previous);
}

// With rows 3, 7 and 12 highlighted and row 7 hidden, going forward from row 3 first finds 7,
// passes over it and stops at 12. If the search runs out, the view does not move.
void DataTableView::goToHighlightedRow(bool forward)
{
    if (!m_model || m_model->hasNoColumns() || !m_model->hasHighlightRows())
        return;
    // Rows a window hid itself (rather than through the filter) are passed over.
    QModelIndex at = currentIndex();
    do
        at = forward ? m_model->nextHighlightedRow(at) : m_model->previousHighlightedRow(at);
    while (at.isValid() && isRowHidden(at.row()));
    if (at.isValid())
        goToRow(at);
}

void DataTableView::goToNextHighlightedRow()
{
    goToHighlightedRow(true);
}

void DataTableView::goToPreviousHighlightedRow()
{
    goToHighlightedRow(false);
}

// Takes a shown position and hands on the dataset column. The range check also catches the -1 that
// a header gives for a click beside its sections.
void DataTableView::showColumnValues(int column)
{
    if (!m_model || column < 0 || column >= m_model->columnCount())
        return;
    TableWindows::current()->showColumnValues(this, m_model, m_model->sourceColumn(column));
}

// Also returns 0 if there is no visible column at all, so the result does not prove that column 0
// is visible.
int DataTableView::firstVisibleColumn() const
{
    const int columns = m_model ? m_model->columnCount() : 0;
    for (int column = 0; column < columns; ++column) {
        if (!isColumnHidden(column))
            return column;
    }
    return 0;
}

bool DataTableView::hasSelection() const
{
    return selectionModel() && selectionModel()->hasSelection();
}

// Gives an invalid index unless exactly one cell is selected. Only the range sizes are multiplied,
// so a huge selection costs little, and 64 bits are needed because 3 million rows by 1000 columns
// already exceed an int.
QModelIndex DataTableView::singleSelectedCell() const
{
    if (!hasSelection())
        return QModelIndex();
    const QItemSelection selection = selectionModel()->selection();
    qint64 cells = 0;
    for (const QItemSelectionRange &range : selection)
        cells += qint64(range.width()) * range.height();
    if (cells != 1)
        return QModelIndex();
    return selection.first().topLeft();
}

// Copies the block around the current cell. Without data the row list stays empty and only the
// header goes to the clipboard. Hidden rows and columns are left out, and positions are translated
// to dataset numbers because the model's cells are read by those.
void DataTableView::copySelectionToClipboard(bool withHeader, bool withData)
{
    const QModelIndex current = currentIndex();
    if (!m_model || !hasSelection() || !current.isValid())
        return;
    QItemSelectionModel *selection = selectionModel();
    const int rows = m_model->rowCount();
    const int columns = m_model->columnCount();
    // The selected block that holds the current cell. Starting from the selection range that holds it
    // saves stepping cell by cell through a long block.
    int first = current.column();
    int last = current.column();
    int top = current.row();
    int bottom = current.row();
    for (const QItemSelectionRange &range : selection->selection()) {
        if (range.contains(current)) {
            first = range.left();
            last = range.right();
            top = range.top();
            bottom = range.bottom();
            break;
        }
    }
    const int r = current.row();
    const int c = current.column();
    // One block may be stored as several adjoining ranges. If columns 2 to 3 and 4 to 5 are
    // separate ranges and the current cell is in column 2, this walk extends the right edge from 3
    // to 5.
    while (first > 0 && selection->isSelected(m_model->index(r, first - 1)))
        --first;
    while (last + 1 < columns && selection->isSelected(m_model->index(r, last + 1)))
        ++last;
    while (top > 0 && selection->isSelected(m_model->index(top - 1, c)))
        --top;
    while (bottom + 1 < rows && selection->isSelected(m_model->index(bottom + 1, c)))
        ++bottom;

    QVector<int> copiedColumns;
    for (int column = first; column <= last; ++column) {
        if (!isColumnHidden(column))
            copiedColumns.append(m_model->sourceColumn(column));
    }
    QVector<int> copiedRows;
    if (withData) {
        for (int row = top; row <= bottom; ++row) {
            if (!isRowHidden(row))
                copiedRows.append(m_model->sourceRow(row));
        }
    }
    // Widened before multiplying, so the limit also works for products that do not fit an int.
    const qint64 cells = qint64(copiedRows.size()) * copiedColumns.size();
    if (cells >= confirmCopyCells) {
        const QString question = tr("Are you sure you want to copy %1 rows x %2 cols into the clipboard?")
                                     .arg(copiedRows.size())
                                     .arg(copiedColumns.size());
        if (showWarningBox(this, question, QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
            return;
    }

    // Set only after the question, so that the message box does not appear under a wait cursor.
    WaitCursor wait;
    Dataset copy;
    copy.setColumnCount(copiedColumns.size());
    RowList texts;
    texts.reserve(copiedRows.size());
    RowBuilder cellsOfRow(texts, copiedColumns.size());
    // One builder serves all rows: finish() hands over the completed row before the next one is
    // begun. The values come from cell() and not from shownText(), so the copy does not pass
    // through the display text.
    for (int row : copiedRows) {
        for (int column : copiedColumns)
            cellsOfRow.append(m_model->cell(row, column));
        texts.append(cellsOfRow.finish());
    }
    setRowList(copy, std::move(texts));
    if (withHeader) {
        QStringList names;
        for (int column : copiedColumns)
            names.append(m_model->columnName(column));
        copy.setHeader(names);
    }
    // The clipboard takes ownership of the new mime data. The settings decide the form in which
    // the cells are offered.
    QApplication::clipboard()->setMimeData(copy.toMimeData(int(Settings::current()->copyDataAs())),
                                           QClipboard::Clipboard);
}

// Computed on demand and cached until onSelectionChanged, a model reset or setDataset clears
// m_summaryValid.
QString DataTableView::selectionSummary() const
{
    if (m_summaryValid)
        return m_summary;
    // Marked valid before the work starts, so that the early returns below cache their empty text
    // as well.
    m_summaryValid = true;
    m_summary.clear();
    if (!m_model || !hasSelection())
        return m_summary;
    const QItemSelection selection = selectionModel()->selection();
    const int rows = m_model->rowCount();
    qint64 cells = 0;
    for (const QItemSelectionRange &range : selection) {
        // Whole columns of a long table: the status bar asks on every change, so nothing is read.
        if (rows > CellStatistics::maxReadCells && range.top() == 0 && range.bottom() == rows - 1)
            return m_summary;
        cells += qint64(range.width()) * range.height();
    }
    CellStatistics statistics(cells);
    // The statistics object is told the number of cells first and decides from it whether the
    // values are to be read; if not, its text is made without them.
    if (statistics.wantsCells()) {
        for (const QItemSelectionRange &range : selection) {
            for (int r = range.top(); r <= range.bottom(); ++r) {
                const int row = m_model->sourceRow(r);
                for (int c = range.left(); c <= range.right(); ++c)
                    statistics.add(m_model->cell(row, m_model->sourceColumn(c)));
            }
        }
    }
    m_summary = statistics.text();
    return m_summary;
}

// The cache is dropped at once even during a drag, so anyone who asks before the delayed signal
// still gets a fresh summary.
void DataTableView::onSelectionChanged()
{
    m_summaryValid = false;
    // While a selection is being dragged out, the statistics follow at most every few moments.
    if (state() == QAbstractItemView::DragSelectingState) {
        // A running timer is left alone. Restarting it on every change would put the signal off
        // until the mouse paused.
        if (!m_summaryTimer.isActive())
            m_summaryTimer.start();
        return;
    }
    m_summaryTimer.stop();
    emit selectedDataCellsChanged();
}

void DataTableView::emitSelectionChanged()
{
    m_summaryTimer.stop();
    emit selectedDataCellsChanged();
}

// The height is made up of the header, at most 100 rows, a visible scroll bar and 2 pixels, capped
// at the available screen height. The minimum of 132 is applied last and therefore wins: a 25
// pixel header with 4 rows of 20 gives 107, so the hint is 132.
QSize DataTableView::sizeHint() const
{
    QSize hint = QTableView::sizeHint();
    int height = horizontalHeader()->height();
    const int rows = qMin(100, m_model ? m_model->rowCount() : 0);
    for (int row = 0; row < rows; ++row)
        height += rowHeight(row);
    if (horizontalScrollBar()->isVisible())
        height += horizontalScrollBar()->height();
    height += 2;
    height = qMin(height, screenAvailableHeight(this));
    hint.setHeight(qMax(height, 132));
    return hint;
}

// The caller deletes the menu after exec() returns. The chosen action's slot has run by then.
QMenu *DataTableView::createCellMenu()
{
    auto *menu = new QMenu(this);
    const bool selected = hasSelection();
    if (m_model && m_model->canDrilldown()) {
        QAction *drilldown =
            addMenuAction(menu, tr("&Drilldown..."), QKeySequence(), m_model->hasDrilldownRows(currentIndex()));
        connect(drilldown, &QAction::triggered, this, &DataTableView::onDrilldown);
    }
    connect(addMenuAction(menu, tr("&Copy Selected With Header"), QKeySequence(Qt::CTRL | Qt::Key_C), selected),
            &QAction::triggered, this, &DataTableView::onCopySelectedWithHeader);
    connect(addMenuAction(menu, tr("Copy Selected &Without Header"),
                          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), selected),
            &QAction::triggered, this, &DataTableView::onCopySelectedWithoutHeader);
    // The filter entries need one single cell with a value that is not empty. The entry shows that
    // value shortened to 30 characters, so the slots read the full value from the selection again
    // and do not use the menu text.
    const QModelIndex single = singleSelectedCell();
    if (m_offerFilterActions && single.isValid() && m_model) {
        const QString value = single.data(Qt::UserRole).toString();
        if (!value.isEmpty()) {
            const QString shown = menuText(elideText(value, 30));
            connect(addMenuAction(menu, tr("Filter on &row contains '%1'").arg(shown), QKeySequence(), true),
                    &QAction::triggered, this, &DataTableView::onFilterRowContains);
            connect(addMenuAction(menu, tr("&Filter on column contains '%1'").arg(shown), QKeySequence(), true),
                    &QAction::triggered, this, &DataTableView::onFilterColContains);
        }
    }
    connect(addMenuAction(menu, tr("Show &Value..."), QKeySequence(Qt::Key_Space), selected), &QAction::triggered,
            this, &DataTableView::onShowValue);
    return menu;
}

// m_clickedRow or m_clickedColumn must be set before this call, as they decide whether the first
// entry is enabled. Both are -1 if the click hit no section.
QMenu *DataTableView::createHeaderMenu(bool rows)
{
    auto *menu = new QMenu(this);
    const bool selected = hasSelection();
    if (rows) {
        connect(addMenuAction(menu, tr("Show &Row Data"), QKeySequence(), m_clickedRow != -1), &QAction::triggered,
                this, &DataTableView::onShowRowData);
    } else {
        connect(addMenuAction(menu, tr("Show &Column Values"), QKeySequence(), m_clickedColumn != -1),
                &QAction::triggered, this, &DataTableView::onShowColData);
    }
    connect(addMenuAction(menu, tr("&Copy Selected With Header"), QKeySequence(Qt::CTRL | Qt::Key_C), selected),
            &QAction::triggered, this, &DataTableView::onCopySelectedWithHeader);
    connect(addMenuAction(menu, tr("Copy Selected &Without Header"),
                          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), selected),
            &QAction::triggered, this, &DataTableView::onCopySelectedWithoutHeader);
    connect(addMenuAction(menu, tr("Copy Selected &Header Only"), QKeySequence(), selected), &QAction::triggered,
            this, &DataTableView::onCopySelectedHeaderOnly);
    return menu;
}

void DataTableView::onVerticalHeaderRightClicked(const QPoint &pos)
{
    m_clickedRow = verticalHeader()->logicalIndexAt(pos);
    QMenu *menu = createHeaderMenu(true);
    menu->exec(verticalHeader()->mapToGlobal(pos));
    delete menu;
}

void DataTableView::onHorizontalHeaderRightClicked(const QPoint &pos)
{
    m_clickedColumn = horizontalHeader()->logicalIndexAt(pos);
    QMenu *menu = createHeaderMenu(false);
    menu->exec(horizontalHeader()->mapToGlobal(pos));
    delete menu;
}

// The menu only ruled out -1, so the row is checked here against the model's current row count.
void DataTableView::onShowRowData()
{
    if (!m_model || m_clickedRow < 0 || m_clickedRow >= m_model->rowCount())
        return;
    TableWindows::current()->showRowValues(this, m_model, m_model->sourceRow(m_clickedRow));
}

void DataTableView::onShowColData()
{
    if (m_clickedColumn != -1)
        showColumnValues(m_clickedColumn);
}

void DataTableView::onCopySelectedWithHeader()
{
    copySelectionToClipboard(true, true);
}

void DataTableView::onCopySelectedWithoutHeader()
{
    copySelectionToClipboard(false, true);
}

void DataTableView::onCopySelectedHeaderOnly()
{
    copySelectionToClipboard(true, false);
}

void DataTableView::onFilterRowContains()
{
    const QString value = singleSelectedCell().data(Qt::UserRole).toString();
    if (!value.isEmpty())
        emit filterRowColContains(value, true);
}

void DataTableView::onFilterColContains()
{
    const QString value = singleSelectedCell().data(Qt::UserRole).toString();
    if (!value.isEmpty())
        emit filterRowColContains(value, false);
}

void DataTableView::onVerticalHeaderDoubleClicked(int row)
{
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return;
    TableWindows::current()->showRowValues(this, m_model, m_model->sourceRow(row));
}

void DataTableView::onHorizontalHeaderDoubleClicked(int column)
{
    showColumnValues(column);
}

// Every double click on a cell goes to the model. Whether there is anything to drill down to is
// not checked here.
void DataTableView::onDoubleClicked(const QModelIndex &index)
{
    if (m_model)
        m_model->drilldown(index, this);
}

void DataTableView::onDrilldown()
{
    if (m_model)
        m_model->drilldown(currentIndex(), this);
}

// Works on the current cell, although the menu entry is enabled by the selection.
void DataTableView::onShowValue()
{
    if (!m_model || !currentIndex().isValid())
        return;
    ValueDialog dialog(this, m_model, currentIndex());
    dialog.exec();
}

// Installed on the application, so it sees the events of all objects; the flag test comes first to
// keep that cheap. The event is passed on in any case and not consumed.
bool DataTableView::eventFilter(QObject *watched, QEvent *event)
{
    if (m_columnSizingPending) {
        const QEvent::Type type = event->type();
        // The non-client type covers a release on the window frame, which ends a drag of the
        // window edge. Both types arrive as QMouseEvent, which the cast relies on.
        if ((type == QEvent::MouseButtonRelease || type == QEvent::NonClientAreaMouseButtonRelease)
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            // Cleared before the sizing, so the same release reported again for another object
            // does not size the columns twice.
            m_columnSizingPending = false;
            m_sizingTimer.stop();
            resizeColumnsToContents();
        }
    }
    return QTableView::eventFilter(watched, event);
}

void DataTableView::mousePressEvent(QMouseEvent *event)
{
    QTableView::mousePressEvent(event);
    showBalloonTipOnce(this, nullptr, QStringLiteral("click_data_pane"), tr("The Data pane"),
                       tr("You can view a dataset in this pane, but you can't change it here.\nAdd Transform items to "
                          "the Center pane to transform your data."),
                       QString(), tipMs, true, false, false);
}

void DataTableView::mouseReleaseEvent(QMouseEvent *event)
{
    QTableView::mouseReleaseEvent(event);
    // The drag is over, so a summary still waiting for the timer is sent now. The base class call
    // above has to come first, as it ends the drag selection.
    if (m_summaryTimer.isActive())
        emitSelectionChanged();
    if (event->button() == Qt::RightButton) {
        QMenu *menu = createCellMenu();
        menu->exec(event->globalPos());
        delete menu;
    }
}

void DataTableView::scrollToCurrent()
{
    if (currentIndex().isValid())
        scrollTo(currentIndex());
}

void DataTableView::keyPressEvent(QKeyEvent *event)
{
    // Drops modifiers such as the keypad flag, which would make the exact comparisons below fail.
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    // Handled before the base class, whose own copy key would put only the current cell's text on
    // the clipboard. Ctrl+C includes the header and Ctrl+Shift+C leaves it out.
    if (event->key() == Qt::Key_C
        && (modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier))) {
        copySelectionToClipboard(modifiers == Qt::ControlModifier, true);
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
    // The base class has already moved the current cell, so the scroll goes to the new one.
    switch (event->key()) {
    case Qt::Key_Space:
        onShowValue();
        break;
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        scrollToCurrent();
        break;
    default:
        break;
    }
}

// The order of the tests sets which message wins: a node waiting or running is reported before the
// state of its data, so an outdated empty result reads as waiting and not as "No rows". An empty
// string means there is nothing to report.
QString DataTableView::emptyStateText() const
{
    if (!m_model)
        return m_placeholderText;
    switch (m_model->nodeStatus()) {
    case NodeStatus::NeedsUpdating:
        return AppContext::current()->isAutoRunOn() ? tr("Awaiting update") : tr("Run to update");
    case NodeStatus::Updating:
        return tr("Processing...");
    default:
        break;
    }
    if (m_model->isTooBig())
        return m_model->tooBigText();
    if (m_model->hasNoColumns())
        return m_placeholderText;
    // Counts the dataset's rows and not the shown ones, so a filter without matches does not claim
    // that the dataset is empty.
    if (m_model->sourceRowCount() == 0)
        return tr("No rows");
    return QString();
}

void DataTableView::paintEvent(QPaintEvent *event)
{
    // The table is painted first, so that the message lies on top of it.
    QTableView::paintEvent(event);
    paintCenteredMessage(viewport(), emptyStateText(), false);
}

void DataTableView::resizeEvent(QResizeEvent *event)
{
    m_columnSizingPending = true;
    // With a button held, a drag is probably going on, so no timer is started and eventFilter does
    // the sizing on release.
    if (QGuiApplication::mouseButtons() == Qt::NoButton)
        m_sizingTimer.start();
    QTableView::resizeEvent(event);
}

void DataTableView::hideEvent(QHideEvent *event)
{
    QTableView::hideEvent(event);
    emit selectedDataCellsChanged();
}

bool DataTableView::viewportEvent(QEvent *event)
{
    // Where verification results or changes are shown, a tooltip may say more than the cell does,
    // so those cases go straight to the base class.
    if (event->type() == QEvent::ToolTip && m_model && !m_model->keepsVerifyResults() && !m_model->showChanges()) {
        const QModelIndex index = indexAt(static_cast<QHelpEvent *>(event)->pos());
        if (index.isValid()) {
            // Compares the width the text needs with the part of the cell that is in view. A text
            // needing 120 pixels in a 200 pixel column still gets its tooltip if only 80 pixels of
            // the cell are scrolled into view.
            const int needed = sizeHintForIndex(index).width();
            const int visible = visualRect(index).intersected(viewport()->rect()).width();
            // The whole text is in view: a tooltip would only repeat it.
            if (needed <= visible) {
                QToolTip::hideText();
                return true;
            }
        }
    }
    return QTableView::viewportEvent(event);
}

// Reports how the current cell differs from the cell at the same row and column of the input
// dataset. With changes switched off nothing is emitted; with them on, a cell without a difference
// emits an empty message, which clears the previous one.
void DataTableView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (!m_model || !m_model->showChanges())
        return;
    QString message;
    const Dataset *input = m_model->inputDataset();
    if (current.isValid() && input) {
        const int row = m_model->sourceRow(current.row());
        const int column = m_model->sourceColumn(current.column());
        // The input may have fewer rows or columns than the result, and a cell beyond them has no
        // earlier value to compare with.
        if (row >= 0 && column >= 0 && row < input->rowCount() && column < input->columnCount()) {
            // Both values are held as local strings because showInvisibleChars changes its
            // argument in place.
            QString before = cellCopy(*input, RowIndex(row), ColumnIndex(column));
            QString now = m_model->cell(row, column);
            if (m_model->showWhitespace()) {
                showInvisibleChars(before);
                showInvisibleChars(now);
            }
            // The full texts are compared and only the display is cut to 75 characters, so a
            // difference further along is still reported even if both shortened texts look alike.
            if (before != now)
                message = QStringLiteral("'%1'->'%2'").arg(elideText(before, 75), elideText(now, 75));
        }
    }
    emit changeMessage(message);
}
