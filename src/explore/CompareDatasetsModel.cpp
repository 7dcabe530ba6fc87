/*
 * Aligns two tables so that row r on the left belongs beside row r on the right, then marks what
 * differs. byRowNumbers() and byKeys() both build the aligned tables, record filler rows as gaps
 * and finish with mark(), which fills the DiffMarks of each side and the totals. CompareTableModel
 * takes one side's table, marks and gaps and turns them into text, colours and steps between
 * differences. DiffsOverview reads the same row marks through the view's model, paints them as a
 * scaled strip and turns mouse positions back into rows.
 */
#include "explore/CompareDatasetsModel.h"

#include "data/ValueLessThan.h"
#include "data/WaitCursor.h"
#include "widgets/InterfaceHelpers.h"
#include "widgets/PlainToolTip.h"

#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

#include <cmath>

// Sizes and clears the marks; it has to run before marking, since the mark functions index without
// checks. Cells lie row by row in one array with m_columns as the stride, and the product is taken
// in size_t because 100000 rows by 30000 columns would overflow an int.
void DiffMarks::reset(int rows, int columns)
{
    m_columns = columns;
    m_anyWhole = false;
    m_rowAny.assign(size_t(rows), false);
    m_whole.assign(size_t(rows), false);
    m_cells.assign(size_t(rows) * size_t(columns), false);
    m_headers.assign(size_t(columns), false);
}

// Flags the row as a whole instead of setting each cell; cellHasDiff() then reports all its
// columns, and headerHasDiff() every header on this side.
void DiffMarks::markRow(int row)
{
    m_rowAny[size_t(row)] = true;
    m_whole[size_t(row)] = true;
    m_anyWhole = true;
}

// Row and column must be in range. With 3 columns, row 2 and column 1 land at 2 * 3 + 1 = 7.
void DiffMarks::markCell(int row, int column)
{
    m_rowAny[size_t(row)] = true;
    m_cells[size_t(row) * size_t(m_columns) + size_t(column)] = true;
}

void DiffMarks::markHeader(int column)
{
    m_headers[size_t(column)] = true;
}

// Unlike the mark functions this accepts an index outside the table and answers false.
bool DiffMarks::cellHasDiff(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_columns)
        return false;
    return m_whole[size_t(row)] || m_cells[size_t(row) * size_t(m_columns) + size_t(column)];
}

// One whole-row mark lights up every header, because such a row differs in all columns. This
// affects the colouring alone: headerDifferences is counted separately in mark().
bool DiffMarks::headerHasDiff(int column) const
{
    return column >= 0 && column < m_columns && (m_anyWhole || m_headers[size_t(column)]);
}

namespace {

void appendGap(Dataset &table, QSet<int> &gaps)
{
    // The row count before the append is the index the new row will get, so the insert has to come
    // first.
    gaps.insert(table.rowCount());
    table.appendRow(QStringList());
}

} // namespace

// Copies both tables and pads the shorter one at the end. With 5 rows on the left and 3 on the
// right, the right side gets gaps at rows 3 and 4.
DatasetComparison DatasetComparison::byRowNumbers(const Dataset &left, const Dataset &right)
{
    DatasetComparison result;
    const int n = std::max(left.rowCount(), right.rowCount());
    result.left = left;
    result.right = right;
    while (result.left.rowCount() < n)
        appendGap(result.left, result.leftGaps);
    while (result.right.rowCount() < n)
        appendGap(result.right, result.rightGaps);
    result.mark();
    return result;
}

// Numbers the distinct keys, chains the rows of each key per side, then writes the keys out one
// after another. Duplicates pair up in source order: a key found twice on the left and three times
// on the right gives three rows, the last with a gap on the left. Ignoring case affects the
// matching only, so "Ab" and "ab" share a row but mark() still flags their cells as different.
DatasetComparison DatasetComparison::byKeys(const Dataset &left, bool leftHasHeader, int leftColumn,
                                            const Dataset &right, bool rightHasHeader, int rightColumn,
                                            bool caseSensitive, bool sortByKey, const QString &dateFormat)
{
    DatasetComparison result;
    // A key column outside either table gives a result with no aligned rows and an empty keyOrder.
    if (leftColumn < 0 || rightColumn < 0 || leftColumn >= left.columnCount() || rightColumn >= right.columnCount()) {
        result.mark();
        return result;
    }
    // Rows of each key as chains through one array per side: no list per key, and one hash
    // lookup per row.
    QHash<QString, int> keyIndex;
    keyIndex.reserve(left.rowCount() + right.rowCount());
    QStringList keys;
    struct Chains
    {
        std::vector<int> head, tail, count, next;
    };
    Chains leftChains, rightChains;
    // The value -1 ends a chain, here and in head, where it means that the side lacks the key.
    leftChains.next.assign(size_t(left.rowCount()), -1);
    rightChains.next.assign(size_t(right.rowCount()), -1);
    auto collect = [&](const Dataset &table, int column, Chains &chains, Chains &other) {
        const int count = table.rowCount();
        for (int row = 0; row < count; ++row) {
            const QString &cell = table.rows().at(row).at(column);
            const QString key = caseSensitive ? cell : cell.toLower();
            auto it = keyIndex.constFind(key);
            int index;
            if (it == keyIndex.constEnd()) {
                index = keys.size();
                keyIndex.insert(key, index);
                keys.append(key);
                // A new key gets a slot on both sides at once, so its index is valid in either
                // Chains even if the other table never contains it; there head stays -1 and count
                // 0.
                for (Chains *c : {&chains, &other}) {
                    c->head.push_back(-1);
                    c->tail.push_back(-1);
                    c->count.push_back(0);
                }
            } else {
                index = it.value();
            }
            const size_t i = size_t(index);
            // Linking at the tail keeps the source order. Rows 0, 2 and 5 with one key give head
            // 0, next[0] = 2, next[2] = 5 and count 3.
            if (chains.head[i] < 0)
                chains.head[i] = row;
            else
                chains.next[size_t(chains.tail[i])] = row;
            chains.tail[i] = row;
            ++chains.count[i];
        }
    };
    // The left table goes first, which fixes the unsorted order: left keys a, c and right keys b,
    // c come out as a, c, b.
    collect(left, leftColumn, leftChains, rightChains);
    collect(right, rightColumn, rightChains, leftChains);
    QVector<int> order(keys.size());
    for (int i = 0; i < keys.size(); ++i)
        order[i] = i;
    // Maps the sorted keys back to their numbers: keys c, a, b sort to a, b, c and give the order
    // 1, 2, 0. This relies on sortValues() only reordering the strings, as value() returns 0 for a
    // key it does not find.
    if (sortByKey) {
        QStringList sorted = keys;
        sortValues(sorted, dateFormat);
        for (int i = 0; i < sorted.size(); ++i)
            order[i] = keyIndex.value(sorted.at(i));
        keys = sorted;
    }

    // The column count is set even when no row follows, so the result keeps the width of its
    // source.
    auto prepare = [](Dataset &out, const Dataset &in, bool hasHeader) {
        out.setColumnCount(in.columnCount());
        if (hasHeader && in.hasHeader())
            out.setHeader(in.header());
    };
    prepare(result.left, left, leftHasHeader);
    prepare(result.right, right, rightHasHeader);
    // Rows are shared with the sources, not copied or pooled again.
    Dataset::Rows leftRows;
    Dataset::Rows rightRows;
    // Gap rows are as wide as the real rows of their side.
    const QStringList leftGap = QVector<QString>(left.columnCount()).toList();
    const QStringList rightGap = QVector<QString>(right.columnCount()).toList();
    leftRows.reserve(left.rowCount());
    rightRows.reserve(right.rowCount());
    for (int index : order) {
        const size_t k = size_t(index);
        int l = leftChains.head[k];
        int r = rightChains.head[k];
        // The longer chain decides the number of rows. The shorter one reaches -1 first and yields
        // gaps for the remaining passes.
        const int pairs = std::max(leftChains.count[k], rightChains.count[k]);
        for (int i = 0; i < pairs; ++i) {
            if (l >= 0) {
                leftRows.append(left.row(RowIndex(l)));
                l = leftChains.next[size_t(l)];
            } else {
                result.leftGaps.insert(leftRows.size());
                leftRows.append(leftGap);
            }
            if (r >= 0) {
                rightRows.append(right.row(RowIndex(r)));
                r = rightChains.next[size_t(r)];
            } else {
                result.rightGaps.insert(rightRows.size());
                rightRows.append(rightGap);
            }
        }
    }
    // Each pass appended one row to either list, so both have the same length, which mark() needs.
    // The tables must be in place before it runs.
    result.left.setRows(std::move(leftRows));
    result.right.setRows(std::move(rightRows));
    result.keyOrder = keys;
    result.mark();
    return result;
}

// Expects both tables to have equally many rows, as it takes the count from the left and reads the
// right with the same index. It resets the marks and totals first, so it can be run again.
void DatasetComparison::mark()
{
    const int rows = left.rowCount();
    const int lc = left.columnCount();
    const int rc = right.columnCount();
    const int c = std::max(lc, rc);
    leftMarks.reset(rows, lc);
    rightMarks.reset(rows, rc);
    differs.assign(size_t(rows), false);
    rowDifferences = 0;
    for (int r = 0; r < rows; ++r) {
        bool rowDiffers = false;
        // Gap rows are marked without comparing cells; otherwise a gap beside a row of empty cells
        // would pass as equal.
        if (leftGaps.contains(r) || rightGaps.contains(r)) {
            leftMarks.markRow(r);
            rightMarks.markRow(r);
            rowDiffers = true;
        } else {
            const QStringList &a = left.rows().at(r);
            const QStringList &b = right.rows().at(r);
            for (int column = 0; column < c; ++column) {
                // A column that one side lacks is marked on the side that has it. With 3 columns
                // on the left and 5 on the right, columns 3 and 4 are marked on the right, and
                // every row counts as differing.
                if (column >= lc) {
                    rightMarks.markCell(r, column);
                    rowDiffers = true;
                } else if (column >= rc) {
                    leftMarks.markCell(r, column);
                    rowDiffers = true;
                } else if (a.at(column) != b.at(column)) {
                    leftMarks.markCell(r, column);
                    rightMarks.markCell(r, column);
                    rowDiffers = true;
                }
            }
        }
        differs[size_t(r)] = rowDiffers;
        if (rowDiffers)
            ++rowDifferences;
    }
    headerDifferences = 0;
    for (int column = 0; column < c; ++column) {
        if (column >= lc) {
            rightMarks.markHeader(column);
        } else if (column >= rc) {
            leftMarks.markHeader(column);
        } else if (left.columnName(ColumnIndex(column)) != right.columnName(ColumnIndex(column))) {
            leftMarks.markHeader(column);
            rightMarks.markHeader(column);
        } else {
            // Equal names skip the counter below; the other branches each add one per position,
            // even when both sides are marked.
            continue;
        }
        ++headerDifferences;
    }
}

// The three arguments must come from the same side of one comparison, since marks and gaps refer
// to rows by number. The reset makes attached views drop their old indexes and sizes.
void CompareTableModel::setTable(const Dataset &table, const DiffMarks &marks, const QSet<int> &gaps)
{
    beginResetModel();
    m_table = table;
    m_marks = marks;
    m_gaps = gaps;
    endResetModel();
}

void CompareTableModel::setChangedDataColor(const QColor &color)
{
    m_color = color;
    // An empty table has no valid corner indexes to report, so the signal is left out.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
    emit headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount() - 1));
}

int CompareTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent means a cell, and cells have no children in a flat table.
    return parent.isValid() ? 0 : m_table.rowCount();
}

int CompareTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_table.columnCount();
}

QVariant CompareTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return m_table.cell(RowIndex(index.row()), ColumnIndex(index.column()));
    case Qt::ToolTipRole:
        return plainToolTip(m_table.cell(RowIndex(index.row()), ColumnIndex(index.column())));
    case Qt::BackgroundRole:
        // Gaps are tested first because they also carry a whole-row mark; the other way round they
        // would be filled solid and never hatched.
        if (m_gaps.contains(index.row()))
            return QBrush(m_color, Qt::BDiagPattern);
        if (m_marks.cellHasDiff(index.row(), index.column()))
            return QBrush(m_color);
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant CompareTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Handled before the display role check, which would otherwise return for it.
    if (role == Qt::BackgroundRole) {
        const bool marked = orientation == Qt::Vertical ? m_marks.rowHasDiff(section) : m_marks.headerHasDiff(section);
        return marked ? QVariant(QBrush(m_color)) : QVariant();
    }
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return QString::number(section + 1);
    return m_table.columnName(ColumnIndex(section));
}

// Walks the cells in reading order as one running number, starting after the given cell or at the
// first cell for an invalid index. With 4 columns, (1, 3) continues at 1 * 4 + 3 + 1 = 8, which is
// (2, 0). There is no wrap-around: past the last difference the result is invalid.
QModelIndex CompareTableModel::nextDiff(const QModelIndex &from) const
{
    const int columns = columnCount();
    if (columns == 0)
        return QModelIndex();
    qint64 position = from.isValid() ? qint64(from.row()) * columns + from.column() + 1 : 0;
    const qint64 end = qint64(rowCount()) * columns;
    for (; position < end; ++position) {
        const int row = int(position / columns);
        if (!m_marks.rowHasDiff(row)) {
            // Jumps to the last cell of a row without differences so that the loop's increment
            // enters the next row. With 4 columns and row 2, that is 11, then 12.
            position = qint64(row + 1) * columns - 1;
            continue;
        }
        if (m_marks.cellHasDiff(row, int(position % columns)))
            return index(row, int(position % columns));
    }
    return QModelIndex();
}

// Mirrors nextDiff(), but an invalid index gives no result, as there is nothing to go back from.
QModelIndex CompareTableModel::prevDiff(const QModelIndex &from) const
{
    const int columns = columnCount();
    if (columns == 0 || !from.isValid())
        return QModelIndex();
    for (qint64 position = qint64(from.row()) * columns + from.column() - 1; position >= 0; --position) {
        const int row = int(position / columns);
        if (!m_marks.rowHasDiff(row)) {
            // Goes to the row's first cell, so the decrement lands on the last cell of the row
            // above.
            position = qint64(row) * columns;
            continue;
        }
        if (m_marks.cellHasDiff(row, int(position % columns)))
            return index(row, int(position % columns));
    }
    return QModelIndex();
}

// Keeps the current column, so the cell returned need not itself differ; an invalid index starts
// at row 0, column 0.
QModelIndex CompareTableModel::nextRowDiff(const QModelIndex &from) const
{
    for (int row = from.isValid() ? from.row() + 1 : 0; row < rowCount(); ++row) {
        if (m_marks.rowHasDiff(row))
            return index(row, from.isValid() ? from.column() : 0);
    }
    return QModelIndex();
}

QModelIndex CompareTableModel::prevRowDiff(const QModelIndex &from) const
{
    if (!from.isValid())
        return QModelIndex();
    for (int row = from.row() - 1; row >= 0; --row) {
        if (m_marks.rowHasDiff(row))
            return index(row, from.column());
    }
    return QModelIndex();
}

DiffsOverview::DiffsOverview(QWidget *parent) : QLabel(parent)
{
    setText(QString());
    setFixedWidth(30);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    policy.setHorizontalStretch(1);
    setSizePolicy(policy);
    // updatePixmap() fills its background from this palette, so the white set here also reaches
    // the strip itself.
    if (uiTheme() == UiTheme::Light) {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, Qt::white);
        setPalette(palette);
        setAutoFillBackground(true);
    }
    setToolTip(tr("Difference overview. Click or drag to navigate."));
}

void DiffsOverview::setView(QTableView *view)
{
    m_view = view;
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, this, &DiffsOverview::onViewScrolled);
}

void DiffsOverview::setColor(const QColor &color)
{
    // The colour is painted into the pixmap, so it has to be rebuilt before the repaint.
    m_color = color;
    updatePixmap();
    repaint();
}

// Merges neighbouring differing rows into one rectangle. With height 101 and 50 rows the scale is
// 2, so rows 10 to 12 give top 20 and height 6. In a table of 10000 rows a single row would round
// to height 0, and the minimum of 1 keeps it visible.
QList<QRect> DiffsOverview::runRects(const CompareTableModel &model, int width, int height)
{
    QList<QRect> rects;
    const int n = model.rowCount();
    if (n == 0)
        return rects;
    const double s = double(height - 1) / double(n);
    auto round = [](double value) { return int(std::floor(value + 0.5)); };
    for (int row = 0; row < n;) {
        if (!model.rowHasDiff(row)) {
            ++row;
            continue;
        }
        const int first = row;
        while (row < n && model.rowHasDiff(row))
            ++row;
        const int count = row - first;
        const int top = round(first * s);
        rects.append(QRect(0, top, width - 1, std::max(1, round(count * s))));
    }
    return rects;
}

// Runs on a colour change, on a resize and from paintEvent() while there is no pixmap. The class
// does not listen for model resets, so after setTable() the strip changes only when this runs
// again. Without a CompareTableModel directly on the view it returns and leaves the old pixmap.
void DiffsOverview::updatePixmap()
{
    if (!m_view || !m_view->model())
        return;
    auto *model = dynamic_cast<CompareTableModel *>(m_view->model());
    if (!model)
        return;
    WaitCursor wait;
    // A pixmap of size 0 would be null, and paintEvent() would try to rebuild it on each paint.
    m_pixmap = QPixmap(std::max(1, width() - 1), std::max(1, height() - 1));
    m_pixmap.fill(palette().color(QPalette::Window));
    QPainter painter(&m_pixmap);
    painter.setPen(m_color);
    painter.setBrush(m_color);
    // An outline drawn with a one-pixel pen covers one pixel more than the rectangle's size, which
    // the adjustment takes off.
    for (const QRect &rect : runRects(*model, width(), height()))
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
}

void DiffsOverview::onViewScrolled()
{
    // Scrolling moves only the frame around the visible rows, so the pixmap can stay.
    repaint();
}

// Reverses the scale of runRects(): with height 101 and 50 rows, y = 20 gives row 10. The bottom,
// y = 100, gives 50 and is clamped to 49; a drag above the strip is clamped to 0. The height check
// avoids dividing by zero.
void DiffsOverview::scrollToPosition(int y)
{
    if (!m_view || !m_view->model() || height() <= 1)
        return;
    const int rows = m_view->model()->rowCount();
    if (rows == 0)
        return;
    int row = int(std::floor(double(y) / double(height() - 1) * rows + 0.5));
    row = qBound(0, row, rows - 1);
    m_view->scrollTo(m_view->model()->index(row, 0), QAbstractItemView::EnsureVisible);
}

void DiffsOverview::mousePressEvent(QMouseEvent *event)
{
    scrollToPosition(event->pos().y());
}

void DiffsOverview::mouseMoveEvent(QMouseEvent *event)
{
    // A move event reports no single button as its cause, so the held buttons are tested instead.
    if (event->buttons() & Qt::LeftButton)
        scrollToPosition(event->pos().y());
}

void DiffsOverview::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (m_pixmap.isNull())
        updatePixmap();
    const QRect r(0, 0, width() - 1, height() - 1);
    const QColor line = uiTheme() == UiTheme::Light ? QColor(Qt::black) : QColor(Qt::white);
    QPainter painter(this);
    if (m_view && m_view->model()) {
        painter.drawPixmap(r.topLeft(), m_pixmap);
        const int rows = m_view->model()->rowCount();
        if (rows > 0 && m_view->viewport()) {
            // The same scale as in runRects(), so the frame lines up with the coloured runs.
            const double s = double(height() - 1) / double(rows);
            const int t = std::max(0, m_view->rowAt(0));
            int b = m_view->rowAt(m_view->viewport()->height());
            // rowAt() gives -1 when the rows end above the bottom of the viewport; the last row is
            // then the visible end.
            if (b < 0)
                b = rows - 1;
            QPen pen(line, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            auto round = [](double value) { return int(std::floor(value + 0.5)); };
            painter.drawRect(QRect(1, round(t * s), width() - 3 - 1 + 1, std::max(1, round((b - t + 1) * s))));
        }
    }
    QPen frame(line, 0);
    painter.setPen(frame);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(r);
}

void DiffsOverview::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    // The runs are scaled to the widget's height, so the pixmap is redrawn before the repaint
    // instead of being shown at the old size.
    updatePixmap();
    repaint();
}
