// DataTableModel: one result table shown as text, with cells marked on top of the values (changes
// against the input, verification fails by severity, the exploration windows' differences and
// highlights) and the filter kept as two ascending lists of shown rows and columns; long tables
// are filtered by several threads.
#include "panels/DataTableModel.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <thread>
#include <vector>

#include "data/Conversion.h"
#include "data/Dataset.h"
#include "data/FoldedTextMatcher.h"
#include "data/TableAccess.h"
#include "data/TextHelpers.h"
#include "graph/Node.h"
#include "graph/TransformNode.h"
#include "panels/TableWindows.h"
#include "settings/Settings.h"
#include "transform/Transform.h"
#include "transform/VerifyRules.h"
#include "widgets/PlainToolTip.h"

namespace {

// Plain ints, so that the value goes into the QVariant as an int, which is how views read an
// alignment.
constexpr int alignedLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr int alignedRight = Qt::AlignRight | Qt::AlignVCenter;

QString shownForm(const QString &text, bool showWhitespace)
{
    if (!showWhitespace)
        return text;
    // showInvisibleChars changes its argument in place, so it gets a copy and the caller's text
    // stays as it was.
    QString shown = text;
    showInvisibleChars(shown);
    return shown;
}

QVariant toolTipValue(const QString &text)
{
    // An invalid QVariant means no tooltip, where an empty string would still count as an answer.
    if (text.isEmpty())
        return QVariant();
    return plainToolTip(text);
}

// The rows, ascending, for which test holds. A long table is read by several threads, each over one
// stretch of rows; the answer is the same. test may only read.
QVector<int> rowsWhere(int count, const std::function<bool(int)> &test)
{
    // Below 100,000 rows starting threads is not worth it. hardware_concurrency() may return 0
    // when the number is unknown; qBound lifts that to 1 and caps large machines at 8.
    const int threads = count < 100000 ? 1 : qBound(1, int(std::thread::hardware_concurrency()), 8);
    std::vector<QVector<int>> parts(static_cast<size_t>(threads));
    // Each thread appends to its own entry of parts, and parts is never resized while they run, so
    // no lock is needed.
    const auto scan = [&test, &parts, count, threads](int part) {
        // The product is taken in 64 bits because rows times parts can exceed an int. One part's
        // end is the next part's start, so no row is missed or read twice: with 100,001 rows and 8
        // threads, part 0 covers 0 to 12,499 and part 7 covers 87,500 to 100,000.
        const int end = int(qint64(count) * (part + 1) / threads);
        for (int row = int(qint64(count) * part / threads); row < end; ++row) {
            if (test(row))
                parts[size_t(part)].append(row);
        }
    };
    std::vector<std::thread> workers;
    for (int part = 1; part < threads; ++part)
        workers.emplace_back(scan, part);
    // The calling thread scans part 0 itself, so eight parts start seven threads.
    scan(0);
    for (std::thread &worker : workers)
        worker.join();
    // Joining the parts in order keeps the list ascending, which positionIn needs when the list
    // becomes the filter.
    QVector<int> rows = std::move(parts[0]);
    for (size_t part = 1; part < parts.size(); ++part)
        rows += parts[part];
    return rows;
}

// The position of value in an ascending list; -1 when absent.
int positionIn(const QVector<int> &sorted, int value)
{
    // In the list 2, 5, 9 the value 5 gives position 1; 6 stops at the 9, which is not equal, and
    // gives -1.
    const auto it = std::lower_bound(sorted.cbegin(), sorted.cend(), value);
    if (it == sorted.cend() || *it != value)
        return -1;
    return int(it - sorted.cbegin());
}

} // namespace

bool DataTableModel::exceedsLimits(qint64 rows, qint64 columns)
{
    return rows > maxRows || columns > maxColumns;
}

// m_hasNode records that a node was given, so a table made without one can later be told from a
// table whose node is gone.
DataTableModel::DataTableModel(QObject *parent, const Dataset *dataset, Node *node, const Dataset *inputDataset)
    : QAbstractTableModel(parent), m_dataset(dataset), m_node(node), m_hasNode(node != nullptr),
      m_inputDataset(inputDataset)
{
    // The settings must exist before a model is made. The colours are copied into brushes here, so
    // the model paints with its own copies from then on.
    const Settings *settings = Settings::current();
    m_changedBrush = QBrush(settings->changedDataColor());
    m_fillerBrush = QBrush(settings->changedDataColor(), Qt::BDiagPattern);
    m_errorBrush = QBrush(settings->verifyFailErrorColor());
    m_warningBrush = QBrush(settings->verifyFailWarningColor());
    m_infoBrush = QBrush(settings->verifyFailInfoColor());
}

DataTableModel::~DataTableModel() = default;

// A null result means that the table must not be read, even though m_dataset may still hold the
// old address.
const Dataset *DataTableModel::liveDataset() const
{
    // A node that went away took its table with it.
    if (m_hasNode && !m_node)
        return nullptr;
    return m_dataset;
}

// Stricter than liveDataset(): an unprocessed node or an oversized table also counts as not
// showable. The row and column counts then become 0 and a view asks for no cells, while cell(),
// columnName() and tooBigText() still reach the table.
bool DataTableModel::canShow() const
{
    const Dataset *table = liveDataset();
    if (!table)
        return false;
    if (m_hasNode && !m_node->isProcessed())
        return false;
    return !exceedsLimits(table->rowCount(), table->columnCount());
}

int DataTableModel::sourceRowCount() const
{
    // A true canShow() implies that m_dataset is present and alive, so it can be used directly.
    return canShow() ? m_dataset->rowCount() : 0;
}

int DataTableModel::sourceColumnCount() const
{
    return canShow() ? m_dataset->columnCount() : 0;
}

int DataTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a table have no children.
    if (parent.isValid() || !canShow())
        return 0;
    return m_rowsFiltered ? m_shownRows.size() : m_dataset->rowCount();
}

int DataTableModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !canShow())
        return 0;
    return m_columnsFiltered ? m_shownColumns.size() : m_dataset->columnCount();
}

// Takes dataset positions and also tests that the table is alive; after a true result callers read
// m_dataset without further tests.
bool DataTableModel::insideDataset(int row, int column) const
{
    const Dataset *table = liveDataset();
    return table && row >= 0 && column >= 0 && row < table->rowCount() && column < table->columnCount();
}

// A cell with no counterpart in the input counts as unchanged. With three input columns and four
// here, the cells of column 3 stay unmarked, and horizontalHeader marks the column instead.
bool DataTableModel::cellChanged(int row, int column) const
{
    const Dataset *input = m_inputDataset;
    if (!input || row >= input->rowCount() || column >= input->columnCount() || !insideDataset(row, column))
        return false;
    return cellView(*m_dataset, row, column) != cellView(*input, row, column);
}

// Comparing a whole column is costly and headers are painted often, so the answer is cached as -1
// for unknown, 0 for equal and 1 for changed. The caller must have checked that there is an input
// and that both tables have this column.
bool DataTableModel::columnChanged(int column) const
{
    if (m_columnChanged.size() != m_dataset->columnCount())
        m_columnChanged.fill(-1, m_dataset->columnCount());
    qint8 &known = m_columnChanged[column];
    if (known < 0)
        known = columnsEqual(m_dataset, column, m_inputDataset, column) ? 0 : 1;
    return known == 1;
}

// Uses the same three cache values as columnChanged, one per dataset row, and also needs an input
// dataset.
bool DataTableModel::rowChanged(int row) const
{
    if (m_rowChanged.size() != m_dataset->rowCount())
        m_rowChanged.fill(-1, m_dataset->rowCount());
    qint8 &known = m_rowChanged[row];
    if (known < 0)
        known = rowsEqual(m_dataset, row, m_inputDataset, row) ? 0 : 1;
    return known == 1;
}

// Needed whenever contents may have changed, because columnChanged and rowChanged notice by
// themselves only a different table size.
void DataTableModel::clearComparisonCaches()
{
    m_columnChanged.clear();
    m_rowChanged.clear();
}

QVariant DataTableModel::severityBrush(int severity) const
{
    switch (severity) {
    case 0:
        return m_infoBrush;
    case 1:
        return m_warningBrush;
    case 2:
        return m_errorBrush;
    // A severity outside 0 to 2 gives no brush, so the cell keeps its normal background.
    default:
        return QVariant();
    }
}

QVariant DataTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const Dataset *table = liveDataset();
    if (!table || table->hasNoColumns())
        return QVariant();
    // The index counts shown rows and columns, while the marks and the dataset use dataset
    // positions. With rows 4 and 7 shown, view row 1 is dataset row 7.
    const int row = sourceRow(index.row());
    const int column = sourceColumn(index.column());
    // The view may ask about its old rows once more between a run and the reset that follows it.
    if (!insideDataset(row, column))
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return shownForm(cellCopy(*table, row, column), m_showWhitespace);
    case Qt::UserRole:
        // Gives the raw text, so code that reads this role never sees the whitespace markers.
        return cellCopy(*table, row, column);
    case Qt::ToolTipRole:
        return cellToolTip(row, column, shownForm(cellCopy(*table, row, column), m_showWhitespace));
    case Qt::TextAlignmentRole: {
        bool number = false;
        // Decided cell by cell: a text such as "n/a" goes left even when the numbers around it go
        // right.
        parseDouble(cellCopy(*table, row, column), false, true, &number);
        return number ? alignedRight : alignedLeft;
    }
    case Qt::BackgroundRole:
        return cellBackground(row, column);
    case Qt::ForegroundRole:
        // The highlight's text colour applies whatever other marks the cell has, unlike its
        // background, which cellBackground gives last.
        if (m_highlightRows.contains(row))
            return m_highlightForeground;
        return QVariant();
    default:
        return QVariant();
    }
}

// The first mode that applies answers alone: verification results, then changes, then the plain
// text. The text argument arrives in its shown form, so the input's value is brought into the same
// form before the two are compared.
QVariant DataTableModel::cellToolTip(int row, int column, const QString &text) const
{
    if (m_showVerification && m_dataset->hasCellVerifyResults())
        return toolTipValue(verifyFailureText(*m_dataset, row, column, 256));
    if (m_showChanges) {
        const Dataset *input = m_inputDataset;
        if (!input || row >= input->rowCount() || column >= input->columnCount())
            return QVariant();
        const QString before = shownForm(cellCopy(*input, row, column), m_showWhitespace);
        if (before == text)
            return QVariant();
        // A change from 12 to 15 reads '12' -> '15'. Each side is shortened by itself, so a long
        // old value cannot push out the new one.
        return toolTipValue(QStringLiteral("'%1' -> '%2'").arg(elideText(before, 50), elideText(text, 50)));
    }
    return toolTipValue(elideText(text, 100));
}

// The order is the priority of the marks: verification, filler rows, added differences, then
// changes or highlights. While verification is shown and has results, a cell without a severity
// brush stays plain even if another mark would fit.
QVariant DataTableModel::cellBackground(int row, int column) const
{
    if (m_showVerification && m_dataset->hasCellVerifyResults())
        return severityBrush(m_dataset->cellVerifySeverity(row, column));
    if (m_fillerRows.contains(row))
        return m_fillerBrush;
    const auto differing = m_differences.constFind(row);
    // An entry with 2 and 5 marks those two columns; a -1 in the entry marks the whole row.
    if (differing != m_differences.constEnd() && (differing->contains(-1) || differing->contains(column)))
        return m_changedBrush;
    if (!m_showChanges) {
        if (m_highlightRows.contains(row))
            return m_highlightBackground;
        return QVariant();
    }
    if (cellChanged(row, column))
        return m_changedBrush;
    return QVariant();
}

QVariant DataTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    const Dataset *table = liveDataset();
    if (!table || table->hasNoColumns())
        return QVariant();
    // From here on the header methods work with dataset positions, so labels and marks stay with
    // their row or column under a filter.
    if (orientation == Qt::Horizontal)
        return horizontalHeader(sourceColumn(section), role);
    return verticalHeader(sourceRow(section), role);
}

QVariant DataTableModel::horizontalHeader(int column, int role) const
{
    const bool inside = column >= 0 && column < m_dataset->columnCount();
    const bool verified = m_showVerification && m_dataset->hasCellVerifyResults();
    switch (role) {
    case Qt::DisplayRole:
        return inside ? shownForm(m_dataset->columnName(column), m_showWhitespace) : QString();
    case Qt::UserRole:
        return inside ? m_dataset->columnName(column) : QString();
    case Qt::ToolTipRole:
        if (verified)
            return toolTipValue(verifyFailureText(*m_dataset, RowIndex(-1), column, 256));
        if (!inside)
            return QString();
        // Users count columns from 1, so index 2 reads "(column 3)".
        return toolTipValue(QStringLiteral("%1 (column %2)").arg(m_dataset->columnName(column)).arg(column + 1));
    case Qt::BackgroundRole:
        if (verified)
            return severityBrush(m_dataset->cellVerifySeverity(RowIndex(-1), column));
        // A -1 here marks all column headers. It also arrives through addDifferences, when a row
        // is marked as differing as a whole.
        if (m_changedColumns.contains(-1) || m_changedColumns.contains(column))
            return m_changedBrush;
        if (m_showChanges && m_inputDataset && inside) {
            // The first test keeps columnChanged from being asked about a column the input does
            // not have; such a column is new and counts as changed.
            if (column >= m_inputDataset->columnCount() || columnChanged(column))
                return m_changedBrush;
        }
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant DataTableModel::verticalHeader(int row, int role) const
{
    const bool inside = row >= 0 && row < m_dataset->rowCount();
    const bool verified = m_showVerification && m_dataset->hasCellVerifyResults();
    switch (role) {
    case Qt::DisplayRole:
        // A label list shorter than the table labels the rest by number.
        if (row >= 0 && row < m_rowLabels.size())
            return m_rowLabels.at(row);
        // The number comes from the dataset row, so with rows 4 and 7 shown the labels read 5 and
        // 8 and not 1 and 2.
        return QString::number(row + 1);
    case Qt::ToolTipRole:
        if (verified && inside)
            return toolTipValue(verifyFailureText(*m_dataset, row, ColumnIndex(-1), 256));
        return QVariant();
    case Qt::BackgroundRole:
        if (verified)
            return severityBrush(m_dataset->cellVerifySeverity(row, ColumnIndex(-1)));
        if (m_fillerRows.contains(row) || m_differences.contains(row))
            return m_changedBrush;
        if (m_showChanges && m_inputDataset && inside && rowChanged(row))
            return m_changedBrush;
        return QVariant();
    default:
        return QVariant();
    }
}

void DataTableModel::setShowWhitespace(bool show)
{
    // A reset makes views drop their selection, so setting the same value again must not cause
    // one.
    if (m_showWhitespace == show)
        return;
    m_showWhitespace = show;
    resetModel();
}

void DataTableModel::setShowChanges(bool show)
{
    if (m_showChanges == show)
        return;
    m_showChanges = show;
    resetModel();
}

void DataTableModel::setShowVerification(bool show)
{
    if (m_showVerification == show)
        return;
    m_showVerification = show;
    resetModel();
}

QColor DataTableModel::changedDataColor() const
{
    return m_changedBrush.color();
}

QColor DataTableModel::verifyFailErrorColor() const
{
    return m_errorBrush.color();
}

QColor DataTableModel::verifyFailWarningColor() const
{
    return m_warningBrush.color();
}

QColor DataTableModel::verifyFailInfoColor() const
{
    return m_infoBrush.color();
}

// Changes the model's brushes and the stored setting together. The filler pattern shares this
// colour. No signal is emitted, so the caller has to repaint the view.
void DataTableModel::setChangedDataColor(const QColor &color)
{
    m_changedBrush.setColor(color);
    m_fillerBrush.setColor(color);
    Settings::current()->setChangedDataColor(color);
}

void DataTableModel::setVerifyFailErrorColor(const QColor &color)
{
    m_errorBrush.setColor(color);
    Settings::current()->setVerifyFailErrorColor(color);
}

void DataTableModel::setVerifyFailWarningColor(const QColor &color)
{
    m_warningBrush.setColor(color);
    Settings::current()->setVerifyFailWarningColor(color);
}

void DataTableModel::setVerifyFailInfoColor(const QColor &color)
{
    m_infoBrush.setColor(color);
    Settings::current()->setVerifyFailInfoColor(color);
}

// The numbers are dataset rows, so a later filter does not shift the marks. Like the other methods
// that set marks or labels, this emits nothing; the caller refreshes the view.
void DataTableModel::setHighlightRows(const QSet<int> &rows, const QColor &foreground, const QColor &background)
{
    m_highlightRows = rows;
    m_highlightForeground = QBrush(foreground);
    m_highlightBackground = QBrush(background);
}

void DataTableModel::setFillerRows(const QSet<int> &rows)
{
    m_fillerRows = rows;
}

void DataTableModel::addDifferences(int row, const QVector<int> &columns)
{
    // The lookup creates the entry even when columns is empty. Such a row counts in rowHasDiff and
    // has its header marked, but nextRowDiff and prevRowDiff pass over it.
    QVector<int> &marked = m_differences[row];
    marked += columns;
    for (int column : columns)
        m_changedColumns.insert(column);
}

void DataTableModel::addChangedColumn(int column)
{
    m_changedColumns.insert(column);
}

void DataTableModel::clearDifferences()
{
    m_differences.clear();
    m_changedColumns.clear();
}

bool DataTableModel::rowHasDiff(int row) const
{
    return m_differences.contains(row);
}

void DataTableModel::setRowLabels(const QStringList &labels)
{
    m_rowLabels = labels;
}

// A filter lists positions of the table it was made for. If a run shrinks 100 rows to 80, a shown
// row 95 would point outside, so a different count drops the filter; with an equal count it stays.
void DataTableModel::dropStaleFilter()
{
    const Dataset *table = liveDataset();
    const int rows = table ? table->rowCount() : 0;
    const int columns = table ? table->columnCount() : 0;
    if (m_rowsFiltered && rows != m_filteredRowCount) {
        m_rowsFiltered = false;
        m_shownRows.clear();
    }
    if (m_columnsFiltered && columns != m_filteredColumnCount) {
        m_columnsFiltered = false;
        m_shownColumns.clear();
    }
}

void DataTableModel::resetModel()
{
    beginResetModel();
    // Caches and filter are put right between begin and end, because views read the new counts as
    // soon as the reset ends.
    clearComparisonCaches();
    dropStaleFilter();
    endResetModel();
}

bool DataTableModel::isTooBig() const
{
    const Dataset *table = liveDataset();
    return table && exceedsLimits(table->rowCount(), table->columnCount());
}

QString DataTableModel::tooBigText() const
{
    const Dataset *table = liveDataset();
    return table ? tooBigText(table->rowCount(), table->columnCount()) : QString();
}

QString DataTableModel::tooBigText(qint64 rows, qint64 columns)
{
    QString text = tr("%1 cols x %2 rows is too big to display")
                       .arg(formatInteger(columns, true), formatInteger(rows, true));
    // Columns are tested first, so a table that breaks both limits gets the advice about columns
    // alone.
    if (columns > maxColumns)
        text += tr("\n\nUse a 'Remove Cols' transform to reduce to <=%1 columns").arg(formatInteger(maxColumns, true));
    else if (rows > maxRows)
        text += tr("\n\nUse a 'Sample' transform to reduce to <=%1 rows").arg(formatInteger(maxRows, true));
    return text;
}

bool DataTableModel::hasNoColumns() const
{
    const Dataset *table = liveDataset();
    return !table || table->hasNoColumns();
}

Node *DataTableModel::node() const
{
    return m_node;
}

// A table made without a node counts as up to date; one whose node is gone reports NeedsUpdating,
// so that it does not pass for current.
NodeStatus DataTableModel::nodeStatus() const
{
    if (!m_hasNode)
        return NodeStatus::UpToDate;
    return m_node ? m_node->status() : NodeStatus::NeedsUpdating;
}

namespace {

const Transform *transformOf(const Node *node)
{
    // The type test is what makes the cast below valid. Other nodes and a missing node give null,
    // which the callers read as "no".
    if (!node || node->type() != Node::TransformType)
        return nullptr;
    return static_cast<const TransformNode *>(node)->transform();
}

} // namespace

bool DataTableModel::canDrilldown() const
{
    const Transform *transform = transformOf(m_node);
    return transform && transform->keepsDrilldown();
}

bool DataTableModel::keepsVerifyResults() const
{
    const Transform *transform = transformOf(m_node);
    return transform && transform->keepsVerifyResults();
}

// Takes dataset positions, unlike shownText(), and returns the raw text; a position outside the
// table gives an empty string.
QString DataTableModel::cell(int row, int column) const
{
    return insideDataset(row, column) ? cellCopy(*m_dataset, row, column) : QString();
}

QString DataTableModel::columnName(int column) const
{
    const Dataset *table = liveDataset();
    return table ? table->columnName(column) : QString();
}

QStringList DataTableModel::columnNames() const
{
    const Dataset *table = liveDataset();
    return table ? table->columnNames() : QStringList();
}

QStringList DataTableModel::columnSampleTexts(int maxValues, int maxLength) const
{
    const Dataset *table = liveDataset();
    return table ? table->columnSampleTexts(maxValues, maxLength) : QStringList();
}

void DataTableModel::columnSummary(ColumnSummary &summary, int column, const QList<RowIndex> &rows,
                                   const ColumnSummaryOptions &options) const
{
    const Dataset *table = liveDataset();
    // The summary is left untouched in this case, so the caller must pass one that is already
    // meaningful.
    if (!table || column < 0 || column >= table->columnCount())
        return;
    table->columnSummary(summary, column, rows, options);
}

bool DataTableModel::columnContainsText(int column, const QString &text, Qt::CaseSensitivity cs) const
{
    const Dataset *table = liveDataset();
    if (!table || column < 0 || column >= table->columnCount())
        return false;
    return table->columnContainsText(column, text, cs);
}

bool DataTableModel::rowContainsText(int row, const QString &text, Qt::CaseSensitivity cs) const
{
    const Dataset *table = liveDataset();
    return table && table->rowContainsText(row, text, cs);
}

// Translates dataset positions to view positions. A cell that the filter hides gives an invalid
// index, so callers can tell it from a shown one.
QModelIndex DataTableModel::cellIndex(int row, int column) const
{
    const int shown = shownRow(row);
    const int shownCol = shownColumn(column);
    if (shown < 0 || shownCol < 0)
        return QModelIndex();
    return index(shown, shownCol);
}

int DataTableModel::shownRow(int row) const
{
    // sourceRowCount() is 0 while the table cannot be shown, so each row then gives -1.
    if (row < 0 || row >= sourceRowCount())
        return -1;
    return m_rowsFiltered ? positionIn(m_shownRows, row) : row;
}

int DataTableModel::shownColumn(int column) const
{
    if (column < 0 || column >= sourceColumnCount())
        return -1;
    return m_columnsFiltered ? positionIn(m_shownColumns, column) : column;
}

// The rows must be ascending and free of duplicates: shownRow finds them by binary search, and a
// list as long as the table is taken to mean all rows. With 100 of 100 rows the list is dropped
// and positions pass through unchanged.
void DataTableModel::setShownRows(const QVector<int> &rows)
{
    beginResetModel();
    const int count = liveDataset() ? m_dataset->rowCount() : 0;
    m_rowsFiltered = rows.size() != count;
    m_shownRows = m_rowsFiltered ? rows : QVector<int>();
    // Remembered so that dropStaleFilter can tell whether the filter still fits the table.
    m_filteredRowCount = count;
    clearComparisonCaches();
    endResetModel();
}

// Follows the same rules as setShownRows, with the filter for columns kept independently of the
// one for rows.
void DataTableModel::setShownColumns(const QVector<int> &columns)
{
    beginResetModel();
    const int count = liveDataset() ? m_dataset->columnCount() : 0;
    m_columnsFiltered = columns.size() != count;
    m_shownColumns = m_columnsFiltered ? columns : QVector<int>();
    m_filteredColumnCount = count;
    clearComparisonCaches();
    endResetModel();
}

// The comparison caches can stay, since they are indexed by dataset row and column and not by
// shown position.
void DataTableModel::showAllRows()
{
    if (!m_rowsFiltered)
        return;
    beginResetModel();
    m_rowsFiltered = false;
    m_shownRows.clear();
    endResetModel();
}

void DataTableModel::showAllColumns()
{
    if (!m_columnsFiltered)
        return;
    beginResetModel();
    m_columnsFiltered = false;
    m_shownColumns.clear();
    endResetModel();
}

// Takes view positions and follows the whitespace setting, so the result is what the cell
// displays.
QString DataTableModel::shownText(int shownRow, int shownColumn) const
{
    const int row = sourceRow(shownRow);
    const int column = sourceColumn(shownColumn);
    if (!insideDataset(row, column))
        return QString();
    return shownForm(cellCopy(*m_dataset, row, column), m_showWhitespace);
}

bool DataTableModel::hasDrilldownRows(const QModelIndex &index) const
{
    // The drilldown rows are rows of the input, so without an input there is nothing to show them
    // from.
    if (!canDrilldown() || !index.isValid() || !m_inputDataset)
        return false;
    const int row = sourceRow(index.row());
    const int column = sourceColumn(index.column());
    return insideDataset(row, column) && !m_dataset->drilldownRows(row, column).isEmpty();
}

void DataTableModel::drilldown(const QModelIndex &index, QWidget *parent)
{
    // This test also guarantees that m_inputDataset is set before it is dereferenced below.
    if (!hasDrilldownRows(index))
        return;
    const QList<RowIndex> rows = m_dataset->drilldownRows(sourceRow(index.row()), sourceColumn(index.column()));
    TableWindows::current()->showDrilldown(parent, *m_inputDataset, rows);
}

QModelIndex DataTableModel::nextChange(const QModelIndex &start) const
{
    if (hasNoColumns() || !m_inputDataset)
        return QModelIndex();
    const int rows = rowCount();
    const int columns = columnCount();
    if (rows == 0 || columns == 0)
        return QModelIndex();
    int r = 0;
    int c = 0;
    // The search begins one cell after start in reading order: from the last column of row 2 it
    // goes on at column 0 of row 3. An invalid start begins at the first cell, and the end of the
    // table does not wrap around.
    if (start.isValid()) {
        r = start.row();
        c = start.column() + 1;
        if (c >= columns) {
            c = 0;
            ++r;
        }
    }
    const int inputRows = m_inputDataset->rowCount();
    // The column goes back to 0 in the loop's step and not at its start, so the first row can
    // begin in the middle.
    for (; r < rows; ++r, c = 0) {
        const int row = sourceRow(r);
        // Shown rows ascend: past the input's last row nothing counts as changed.
        if (row >= inputRows)
            break;
        for (; c < columns; ++c) {
            if (cellChanged(row, sourceColumn(c)))
                return index(r, c);
        }
    }
    return QModelIndex();
}

QModelIndex DataTableModel::previousChange(const QModelIndex &start) const
{
    if (hasNoColumns() || !m_inputDataset)
        return QModelIndex();
    const int rows = rowCount();
    const int columns = columnCount();
    if (rows == 0 || columns == 0)
        return QModelIndex();
    int r = rows - 1;
    int c = columns - 1;
    if (start.isValid()) {
        r = start.row();
        c = start.column() - 1;
        if (c < 0) {
            c = columns - 1;
            --r;
        }
    }
    // Rows beyond the input's end come first in this direction, so the loop cannot stop at them as
    // nextChange does; cellChanged returns false there and the search moves on.
    for (; r >= 0; --r, c = columns - 1) {
        const int row = sourceRow(r);
        for (; c >= 0; --c) {
            if (cellChanged(row, sourceColumn(c)))
                return index(r, c);
        }
    }
    return QModelIndex();
}

QModelIndex DataTableModel::nextHighlightedRow(const QModelIndex &start) const
{
    if (hasNoColumns() || m_highlightRows.isEmpty() || columnCount() == 0)
        return QModelIndex();
    const int after = start.isValid() ? sourceRow(start.row()) : -1;
    int best = INT_MAX;
    // The set has no order, so the whole set is read for the smallest row after the start that is
    // still shown. With 9, 3 and 6 highlighted, row 3 leads to 6.
    for (int row : m_highlightRows) {
        if (row > after && row < best && shownRow(row) >= 0)
            best = row;
    }
    return best == INT_MAX ? QModelIndex() : index(shownRow(best), 0);
}

QModelIndex DataTableModel::previousHighlightedRow(const QModelIndex &start) const
{
    if (hasNoColumns() || m_highlightRows.isEmpty() || columnCount() == 0)
        return QModelIndex();
    // INT_MAX lies beyond the last row, so an invalid start finds the last highlighted row that is
    // shown.
    const int before = start.isValid() ? sourceRow(start.row()) : INT_MAX;
    int best = -1;
    for (int row : m_highlightRows) {
        if (row < before && row > best && shownRow(row) >= 0)
            best = row;
    }
    return best < 0 ? QModelIndex() : index(shownRow(best), 0);
}

QModelIndex DataTableModel::nextDiff(const QModelIndex &start) const
{
    if (start.isValid() && !hasNoColumns()) {
        const int row = sourceRow(start.row());
        const int column = sourceColumn(start.column());
        // Works on a sorted copy, because the entry keeps its columns in the order they were
        // added. With 5 and 2 marked, column 2 leads to column 5, and column 5 leads on to the
        // next marked row.
        QVector<int> columns = m_differences.value(row);
        std::sort(columns.begin(), columns.end());
        for (int candidate : columns) {
            // In ascending order a -1 comes first, so a row that differs as a whole is a single
            // stop and the search leaves it at once.
            if (candidate == -1)
                break;
            if (candidate <= column)
                continue;
            const int shown = shownColumn(candidate);
            if (shown >= 0)
                return index(start.row(), shown);
        }
    }
    return nextRowDiff(start);
}

QModelIndex DataTableModel::nextRowDiff(const QModelIndex &start) const
{
    if (hasNoColumns() || columnCount() == 0)
        return QModelIndex();
    const int after = start.isValid() ? sourceRow(start.row()) : -1;
    // upperBound finds the first marked row after the start; the -1 used for an invalid start lets
    // row 0 count as well.
    for (auto it = m_differences.upperBound(after); it != m_differences.constEnd(); ++it) {
        const int shown = shownRow(it.key());
        if (shown < 0 || it->isEmpty())
            continue;
        return index(shown, firstShownDifference(*it, false, 0));
    }
    return QModelIndex();
}

// The first marked column still shown, in reading order or backwards; a -1
// entry (the whole row differs) ends the search at the fallback.
int DataTableModel::firstShownDifference(QVector<int> columns, bool backwards, int fallback) const
{
    if (backwards)
        std::sort(columns.begin(), columns.end(), std::greater<int>());
    else
        std::sort(columns.begin(), columns.end());
    // In ascending order a -1 comes first and wins over columns listed with it; in descending
    // order it comes last, so those columns are tried before the fallback.
    for (int candidate : columns) {
        if (candidate == -1)
            break;
        const int position = shownColumn(candidate);
        if (position >= 0)
            return position;
    }
    return fallback;
}

QModelIndex DataTableModel::prevDiff(const QModelIndex &start) const
{
    if (start.isValid() && !hasNoColumns()) {
        const int row = sourceRow(start.row());
        const int column = sourceColumn(start.column());
        QVector<int> columns = m_differences.value(row);
        std::sort(columns.begin(), columns.end(), std::greater<int>());
        for (int candidate : columns) {
            // In descending order a -1 comes last, so marked columns to the left are visited
            // before the search leaves the row.
            if (candidate == -1)
                break;
            if (candidate >= column)
                continue;
            const int shown = shownColumn(candidate);
            if (shown >= 0)
                return index(start.row(), shown);
        }
    }
    return prevRowDiff(start);
}

QModelIndex DataTableModel::prevRowDiff(const QModelIndex &start) const
{
    const int columnsShown = columnCount();
    if (hasNoColumns() || columnsShown == 0 || m_differences.isEmpty())
        return QModelIndex();
    const int before = start.isValid() ? sourceRow(start.row()) : INT_MAX;
    // lowerBound gives the first marked row not before the start, and stepping back once gives the
    // one above it. With rows 3, 8 and 12 marked, row 8 leads to 3, and an invalid start leads to
    // 12. The loop tests for the beginning before it steps back, as there is nothing in front of
    // it.
    auto it = m_differences.lowerBound(before);
    while (it != m_differences.constBegin()) {
        --it;
        const int shown = shownRow(it.key());
        if (shown < 0 || it->isEmpty())
            continue;
        return index(shown, firstShownDifference(*it, true, columnsShown - 1));
    }
    return QModelIndex();
}

// Searches the whole dataset and not just the shown rows, so a new filter text can bring back rows
// that the last one hid. It matches the raw text, without whitespace markers.
QVector<int> DataTableModel::rowsContaining(const QString &text) const
{
    const Dataset *table = liveDataset();
    if (!table)
        return QVector<int>();
    const FoldedTextMatcher matcher(text);
    const int columns = table->columnCount();
    // The matcher is shared by reference among the threads of a long table. That holds because
    // rowsWhere joins them before it returns, and the test changes nothing.
    return rowsWhere(table->rowCount(), [table, &matcher, columns](int row) {
        const RowView cells = rowView(*table, row);
        // A row may hold fewer cells than the table has columns, so the shorter of the two lengths
        // bounds the loop.
        const int width = qMin(columns, cells.size());
        for (int c = 0; c < width; ++c) {
            const CellView cell = cells.at(c);
            if (matcher.matches(cell.chars()))
                return true;
        }
        return false;
    });
}

QVector<int> DataTableModel::columnsContaining(const QString &text) const
{
    QVector<int> columns;
    const Dataset *table = liveDataset();
    if (!table)
        return columns;
    const FoldedTextMatcher matcher(text);
    const int count = table->rowCount();
    // Goes column by column and leaves a column at its first match, so the result is ascending
    // without duplicates, as setShownColumns needs. A column without a match is read to its last
    // row.
    for (int c = 0; c < table->columnCount(); ++c) {
        for (int r = 0; r < count; ++r) {
            const RowView cells = rowView(*table, r);
            // A row too short to have this column is skipped, and the search goes on with the next
            // row.
            if (c >= cells.size())
                continue;
            const CellView cell = cells.at(c);
            if (matcher.matches(cell.chars())) {
                columns.append(c);
                break;
            }
        }
    }
    return columns;
}

// Matches the column names instead of the cells. Without a live table the name list is empty, and
// so is the result.
QVector<int> DataTableModel::columnsNamed(const QString &text) const
{
    QVector<int> columns;
    const FoldedTextMatcher matcher(text);
    const QStringList names = columnNames();
    for (int c = 0; c < names.size(); ++c) {
        if (matcher.matches(names.at(c)))
            columns.append(c);
    }
    return columns;
}
