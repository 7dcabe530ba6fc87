#pragma once

#include "data/Dataset.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QSet>

#include <vector>

class Node;
class QTableView;

// Where one side of a comparison differs: whole rows (gap rows and the rows facing them),
// single cells and column headers. Bit vectors keep a table of millions of marks small.
class DiffMarks
{
public:
    void reset(int rows, int columns);
    void markRow(int row);
    void markCell(int row, int column);
    void markHeader(int column);
    bool rowHasDiff(int row) const { return row >= 0 && row < int(m_rowAny.size()) && m_rowAny[size_t(row)]; }
    bool isWholeRow(int row) const { return row >= 0 && row < int(m_whole.size()) && m_whole[size_t(row)]; }
    bool cellHasDiff(int row, int column) const;
    bool headerHasDiff(int column) const;
    bool anyWholeRow() const { return m_anyWhole; }
    int rowCount() const { return int(m_rowAny.size()); }
    int columnCount() const { return m_columns; }

private:
    int m_columns = 0;
    bool m_anyWhole = false;
    std::vector<bool> m_rowAny;
    std::vector<bool> m_whole;
    std::vector<bool> m_cells;
    std::vector<bool> m_headers;
};

// Two tables aligned row by row, by row number or by key, with their differences marked.
struct DatasetComparison
{
    Dataset left;
    Dataset right;
    QSet<int> leftGaps;
    QSet<int> rightGaps;
    DiffMarks leftMarks;
    DiffMarks rightMarks;
    std::vector<bool> differs; // per aligned row
    int rowDifferences = 0;
    int headerDifferences = 0;
    QStringList keyOrder; // key alignment only

    static DatasetComparison byRowNumbers(const Dataset &left, const Dataset &right);
    // Columns are 0-based; a negative one leaves both sides empty.
    static DatasetComparison byKeys(const Dataset &left, bool leftHasHeader, int leftColumn, const Dataset &right,
                                    bool rightHasHeader, int rightColumn, bool caseSensitive, bool sortByKey,
                                    const QString &dateFormat);

private:
    void mark();
};

// One side of the comparison as a view shows it: cells filled in the difference colour, gap
// rows hatched, and the headers of marked rows and columns filled.
class CompareTableModel : public QAbstractTableModel
{
public:
    explicit CompareTableModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}
    void setTable(const Dataset &table, const DiffMarks &marks, const QSet<int> &gaps);
    void setChangedDataColor(const QColor &color);
    const Dataset &table() const { return m_table; }
    const DiffMarks &marks() const { return m_marks; }
    bool rowHasDiff(int row) const { return m_marks.rowHasDiff(row); }

    // The next or previous marked cell, or row, from the given cell; invalid when there is none.
    QModelIndex nextDiff(const QModelIndex &from) const;
    QModelIndex prevDiff(const QModelIndex &from) const;
    QModelIndex nextRowDiff(const QModelIndex &from) const;
    QModelIndex prevRowDiff(const QModelIndex &from) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    Dataset m_table;
    DiffMarks m_marks;
    QSet<int> m_gaps;
    QColor m_color;
};

// The strip beside the left view: where the differing rows lie in the whole comparison, and the
// part the view shows. A click or a drag scrolls the view there.
class DiffsOverview : public QLabel
{
    Q_OBJECT

public:
    explicit DiffsOverview(QWidget *parent = nullptr);
    void setView(QTableView *view);
    void setColor(const QColor &color);
    void updatePixmap();
    const QPixmap &pixmap() const { return m_pixmap; }
    // The rectangles painted for the runs of differing rows, in strip coordinates.
    static QList<QRect> runRects(const CompareTableModel &model, int width, int height);
    void scrollToPosition(int y);

public slots:
    void onViewScrolled();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QColor m_color;
    QPointer<QTableView> m_view;
    QPixmap m_pixmap;
};
