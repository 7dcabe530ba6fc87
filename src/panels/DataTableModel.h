#pragma once

#include <QAbstractTableModel>
#include <QBrush>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVector>

#include "settings/Options.h"

struct ColumnSummary;
struct ColumnSummaryOptions;
class Dataset;
class Node;
class RowIndex;
class ColumnIndex;

// The read-only model of every result table. It shows one Dataset as text and marks cells on top of
// the values: cells that differ from the item's input (change marking), verification failures by
// severity, and the differences, filler rows, changed columns and highlighted rows that the
// exploration windows set.
//
// The model is also the table's filter. It keeps the shown rows and columns as two ascending lists of
// dataset positions, so that its rows and columns are the shown ones only and the headers give the
// dataset's row and column numbers. Hiding rows one by one in the view instead costs time that grows
// with the square of the row count.
//
// Coordinates: QModelIndex values, rowCount() and columnCount() are in shown positions. Every
// operation that takes a plain row or column number (cell, columnName, the marking sets, cellIndex,
// the source getters) takes dataset positions.
//
// The model never owns the dataset, the node or the input dataset: whoever creates it keeps them
// alive. The node's dataset is replaced in place when it runs; resetModel() then re-reads it.
class DataTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int maxColumns = 100000;
    static constexpr int maxRows = 10000000;
    // Whether a table of that size is too big to show (more than maxRows or maxColumns).
    static bool exceedsLimits(qint64 rows, qint64 columns);

    DataTableModel(QObject *parent, const Dataset *dataset, Node *node, const Dataset *inputDataset);
    ~DataTableModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    // Qt::UserRole gives the cell's text as stored (never with whitespace symbols).
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Qt::UserRole on the horizontal header gives the column's name as stored.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Display switches; each resets the model when it changes.
    void setShowWhitespace(bool show);
    bool showWhitespace() const { return m_showWhitespace; }
    void setShowChanges(bool show);
    bool showChanges() const { return m_showChanges; }
    void setShowVerification(bool show);

    // Marking colours; the setters store the colour in the settings. The caller repaints.
    QColor changedDataColor() const;
    QColor verifyFailErrorColor() const;
    QColor verifyFailWarningColor() const;
    QColor verifyFailInfoColor() const;
    void setChangedDataColor(const QColor &color);
    void setVerifyFailErrorColor(const QColor &color);
    void setVerifyFailWarningColor(const QColor &color);
    void setVerifyFailInfoColor(const QColor &color);

    // Marking sets of the exploration windows, in dataset rows and columns (-1: the whole row, or
    // every column). None of them resets the model: the caller refreshes the view.
    void setHighlightRows(const QSet<int> &rows, const QColor &foreground, const QColor &background);
    bool hasHighlightRows() const { return !m_highlightRows.isEmpty(); }
    void setFillerRows(const QSet<int> &rows);
    // Marks columns of a row (no duplicate check), so that millions of cells are marked quickly.
    void addDifferences(int row, const QVector<int> &columns);
    void addChangedColumn(int column);
    void clearDifferences();
    bool rowHasDiff(int row) const;
    // One label per dataset row; empty means the row numbers.
    void setRowLabels(const QStringList &labels);

    // Re-reads the dataset. The filter is kept while the dataset keeps its size; otherwise every row
    // and column is shown again.
    void resetModel();

    bool isTooBig() const;
    QString tooBigText() const;
    // The text for a table of that size; one hint, for the columns when both limits are passed.
    static QString tooBigText(qint64 rows, qint64 columns);
    bool hasNoColumns() const;
    // "Up to date" when there is no node.
    NodeStatus nodeStatus() const;
    Node *node() const;
    const Dataset *dataset() const { return m_dataset; }
    const Dataset *inputDataset() const { return m_inputDataset; }
    bool canDrilldown() const;
    bool keepsVerifyResults() const;

    // The dataset, in its own rows and columns; outside it the texts are empty and the answers false.
    QString cell(int row, int column) const;
    QString columnName(int column) const;
    QStringList columnNames() const;
    QStringList columnSampleTexts(int maxValues, int maxLength) const;
    void columnSummary(ColumnSummary &summary, int column, const QList<RowIndex> &rows,
                       const ColumnSummaryOptions &options) const;
    bool columnContainsText(int column, const QString &text, Qt::CaseSensitivity cs) const;
    bool rowContainsText(int row, const QString &text, Qt::CaseSensitivity cs) const;
    // The model index of a dataset cell; invalid when it lies outside the table or is filtered out.
    QModelIndex cellIndex(int row, int column) const;

    // The shown rows and columns. The dataset's size counts only while the table can be shown.
    int sourceRowCount() const;
    int sourceColumnCount() const;
    int sourceRow(int shownRow) const { return m_rowsFiltered ? m_shownRows.value(shownRow, -1) : shownRow; }
    int sourceColumn(int shownColumn) const
    {
        return m_columnsFiltered ? m_shownColumns.value(shownColumn, -1) : shownColumn;
    }
    // The shown position of a dataset row or column; -1 when filtered out.
    int shownRow(int row) const;
    int shownColumn(int column) const;
    bool rowsFiltered() const { return m_rowsFiltered; }
    bool columnsFiltered() const { return m_columnsFiltered; }
    // Shows exactly these dataset rows (or columns), ascending; each call resets the model.
    void setShownRows(const QVector<int> &rows);
    void setShownColumns(const QVector<int> &columns);
    void showAllRows();
    void showAllColumns();
    // The filter's matches, ignoring case, in ascending dataset order: rows with a cell that contains
    // the text, columns with a cell that contains it, columns whose name contains it.
    QVector<int> rowsContaining(const QString &text) const;
    QVector<int> columnsContaining(const QString &text) const;
    QVector<int> columnsNamed(const QString &text) const;
    // The text of a shown cell as displayed; empty outside the table.
    QString shownText(int shownRow, int shownColumn) const;

    // Drill-down into the input rows behind a cell.
    bool hasDrilldownRows(const QModelIndex &index) const;
    void drilldown(const QModelIndex &index, QWidget *parent);

    // Navigation among the shown cells; each answer is invalid when there is none.
    QModelIndex nextChange(const QModelIndex &start) const;
    QModelIndex previousChange(const QModelIndex &start) const;
    QModelIndex nextHighlightedRow(const QModelIndex &start) const;
    QModelIndex previousHighlightedRow(const QModelIndex &start) const;
    QModelIndex nextDiff(const QModelIndex &start) const;
    QModelIndex nextRowDiff(const QModelIndex &start) const;
    QModelIndex prevDiff(const QModelIndex &start) const;
    QModelIndex prevRowDiff(const QModelIndex &start) const;

private:
    int firstShownDifference(QVector<int> columns, bool backwards, int fallback) const;
    // The dataset, or null once the node that owned it is gone.
    const Dataset *liveDataset() const;
    bool canShow() const;
    bool insideDataset(int row, int column) const;
    // Change marking: the cell differs from the input's cell; cells outside the input count as
    // unchanged.
    bool cellChanged(int row, int column) const;
    bool columnChanged(int column) const;
    bool rowChanged(int row) const;
    QVariant severityBrush(int severity) const;
    QVariant cellBackground(int row, int column) const;
    QVariant cellToolTip(int row, int column, const QString &text) const;
    QVariant horizontalHeader(int column, int role) const;
    QVariant verticalHeader(int row, int role) const;
    void clearComparisonCaches();
    void dropStaleFilter();

    QBrush m_changedBrush;
    QBrush m_fillerBrush;
    QBrush m_errorBrush;
    QBrush m_warningBrush;
    QBrush m_infoBrush;
    const Dataset *m_dataset = nullptr;
    QPointer<Node> m_node;
    bool m_hasNode = false;
    const Dataset *m_inputDataset = nullptr;
    bool m_showWhitespace = false;
    bool m_showChanges = false;
    bool m_showVerification = false;
    QSet<int> m_highlightRows;
    QBrush m_highlightForeground;
    QBrush m_highlightBackground;
    QStringList m_rowLabels;
    QSet<int> m_fillerRows;
    // Row -> differing columns (-1 for the whole row), ordered by row for the navigation.
    QMap<int, QVector<int>> m_differences;
    QSet<int> m_changedColumns;

    bool m_rowsFiltered = false;
    bool m_columnsFiltered = false;
    QVector<int> m_shownRows;
    QVector<int> m_shownColumns;
    // The dataset's size when the filter was made: a filter of another size no longer applies.
    int m_filteredRowCount = 0;
    int m_filteredColumnCount = 0;

    // Whole-column and whole-row comparisons for the header colours, worked out once per reset:
    // -1 not yet known, 0 equal, 1 different.
    mutable QVector<qint8> m_columnChanged;
    mutable QVector<qint8> m_rowChanged;
};
