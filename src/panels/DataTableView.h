#pragma once

#include <QHash>
#include <QPointer>
#include <QTableView>
#include <QTimer>

class Dataset;
class DataTableModel;
class Node;
class QItemSelection;
class QMenu;

// What the value filter of a result table matches: column names, rows with a matching cell, or
// columns with a matching cell. Matching ignores case.
enum class DataFilterMode : int { ColumnName = 0, RowData = 1, ColumnData = 2 };

// The read-only table of a result: the data pane under each item panel, the data preview and the
// tables of the exploration windows. It sizes its columns to their contents, says why it shows
// nothing, filters by value, copies the selection, offers the cell and header menus and sums up the
// selected cells.
//
// Rows and columns here are the shown ones; the model maps them to the dataset's (see
// DataTableModel). Column widths are kept per dataset column, so a filter does not lose them.
class DataTableView : public QTableView
{
    Q_OBJECT

public:
    // offerFilterActions: the cell menu offers to filter the table by the clicked value.
    DataTableView(QWidget *parent, bool offerFilterActions);
    ~DataTableView() override;

    // Binds the view to a table; the three objects must outlive the view (or the next binding).
    void setDataset(const Dataset *dataset, Node *node, const Dataset *inputDataset);
    DataTableModel *dataModel() const { return m_model; }

    // Re-reads the table after a run or an edit, keeping the scroll position across the run.
    void refresh();
    // Widths from the header and a sample of the rows, at most 300 pixels unless room is left over;
    // widths the user set stay. Nothing happens above 1,000 columns.
    void resizeColumnsToContents();
    void updateRowHeight();
    void setPlaceholderText(const QString &text);
    QString placeholderText() const { return m_placeholderText; }

    void applyFilter(const QString &text, DataFilterMode mode);
    void clearFilter();
    // Whether the filter hides rows, or columns.
    bool rowsHidden() const;
    bool columnsHidden() const;

    void setShowWhitespace(bool show);
    void setShowChanges(bool show);
    void setShowVerification(bool show);
    void setHighlightRows(const QSet<int> &rows, const QColor &foreground, const QColor &background);
    QColor changedDataColor() const;
    void setChangedDataColor(const QColor &color);
    QColor verifyFailErrorColor() const;
    QColor verifyFailWarningColor() const;
    QColor verifyFailInfoColor() const;
    void setVerifyFailErrorColor(const QColor &color);
    void setVerifyFailWarningColor(const QColor &color);
    void setVerifyFailInfoColor(const QColor &color);

    void goToNextChange();
    void goToPreviousChange();
    void goToNextHighlightedRow();
    void goToPreviousHighlightedRow();

    // The column values window of a shown column.
    void showColumnValues(int column);
    int firstVisibleColumn() const;

    // The selection as a block: with the header, with the data, or both. A million cells or more
    // are copied only after the user agrees.
    void copySelectionToClipboard(bool withHeader, bool withData);
    // "Selected: 4 Empty: 1 Numeric: 2 Sum: 3 ..." for the selected cells; empty for none or one.
    QString selectionSummary() const;

    QSize sizeHint() const override;
    // What the empty table says instead: the item's state, the too-big text, the placeholder or
    // "No rows"; empty while there are rows to show.
    QString emptyStateText() const;

    // The milliseconds that statistics wait while a selection is being dragged out.
    static constexpr int dragSummaryDelayMs = 150;

signals:
    void changeMessage(const QString &message);
    void selectedDataCellsChanged();
    void filterRowColContains(const QString &value, bool row);

public slots:
    void onVerticalHeaderDoubleClicked(int row);
    void onHorizontalHeaderDoubleClicked(int column);
    void onVerticalHeaderRightClicked(const QPoint &pos);
    void onShowRowData();
    void onHorizontalHeaderRightClicked(const QPoint &pos);
    void onShowColData();
    void onCopySelectedWithHeader();
    void onCopySelectedWithoutHeader();
    void onCopySelectedHeaderOnly();
    void onFilterRowContains();
    void onFilterColContains();
    void onHeaderSectionResized(int logicalIndex, int oldSize, int newSize);
    void onDoubleClicked(const QModelIndex &index);
    void onDrilldown();
    void onShowValue();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    QMenu *createCellMenu();
    QMenu *createHeaderMenu(bool rows);
    void keepHeaderSizes();
    bool hasSelection() const;
    // The one selected cell, or an invalid index when not exactly one cell is selected.
    QModelIndex singleSelectedCell() const;
    void onSelectionChanged();
    void emitSelectionChanged();
    // After the shown columns changed: each takes the width kept for its dataset column.
    void restoreColumnWidths();
    void applyUserColumnWidths();
    void scrollToCurrent();
    void goTo(const QModelIndex &index);
    void goToRow(const QModelIndex &index);
    void goToHighlightedRow(bool forward);

    int m_clickedRow = -1;
    int m_clickedColumn = -1;
    DataTableModel *m_model = nullptr;
    // Keyed by dataset column: widths the user set, and every column's last width.
    QHash<int, int> m_userColumnWidths;
    QHash<int, int> m_columnWidths;
    bool m_columnSizingPending = false;
    bool m_offerFilterActions = false;
    QString m_placeholderText;
    int m_savedHorizontalScroll = 0;
    int m_savedVerticalScroll = 0;
    bool m_scrollSaveArmed = true;

    // Set while code (not the user) resizes columns.
    bool m_resizingByCode = false;
    // Sizing after a resize made without a mouse button (a window manager's frame drag sends the
    // program no release).
    QTimer m_sizingTimer;
    QTimer m_summaryTimer;
    // The last statistics and the selection they were made for.
    mutable QString m_summary;
    mutable bool m_summaryValid = false;
};
