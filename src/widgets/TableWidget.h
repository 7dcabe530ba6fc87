#pragma once

#include <QList>
#include <QStringList>
#include <QTableWidget>

#include <functional>

class QComboBox;
class QKeyEvent;

// The base of the table-shaped option editors. The table holds no model of its own: each row lives
// in its items and cell widgets, and the owning editor reads them back into its value. Rows are
// selected whole; there is no trailing row for adding, so lastRow() is the row count - 1.
//
// contentChanged is emitted once per user change of the rows (add, remove, move, clear, a combo
// cell); userInteraction whenever the user presses a key or a mouse button in, or moves the focus
// into, a cell widget (or the table itself, when its owner installs the table as its own filter).
class TableWidget : public QTableWidget
{
    Q_OBJECT

public:
    // With takeDeleteKeys, Delete and Backspace reach the table even where the application binds
    // a shortcut to them.
    TableWidget(QWidget *parent, bool takeDeleteKeys);

    virtual bool canMoveUp() const;
    virtual bool canMoveDown() const;
    // Room for every row, at least for two default rows, at most the screen's available height.
    virtual int preferredHeight() const;
    // The header, the first five rows and the frame.
    virtual int minimumHeight() const;

    // Rows covered by a selected range across all columns, ascending, each once.
    QList<int> selectedRows() const;
    int selectedRowCount() const;
    bool isRowSelected(int row) const;
    int lastRow() const { return rowCount() - 1; }
    QList<int> allRowNumbers() const;

    // Removes the selected rows; the cell nearest the old current one becomes current.
    void removeSelectedRows();
    void removeAllRows();
    // No current cell, the selection kept.
    void clearCurrentKeepSelection();
    // Moves each selected row one step; a selected row at the edge stays, and only the rows that
    // moved are selected afterwards. Items and cell widgets move as they are.
    void moveSelectedRowsUp();
    void moveSelectedRowsDown();

    // Whether the drop-down list of a combo box in that column is open in any row, including a combo
    // inside a composite cell widget.
    bool isComboPopupOpen(int column) const;
    // Replaces the cell's content by a new combo box; an index outside the items leaves the combo's
    // own default (the first item). Its changes are content changes of the table.
    QComboBox *setComboCell(int row, int column, const QStringList &items, int currentIndex);

    QSize sizeHint() const override;

public slots:
    // The standard row commands of the editors' buttons; each emits contentChanged exactly once.
    void onDel();
    void onClear();
    void onUp();
    void onDown();

signals:
    void contentChanged();
    void userInteraction();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Empties a cell: its widget is detached and deleted later, its item deleted.
    void clearCell(int row, int column);
    // The editors' way of adding a row: a new last row filled by fill(row) with the table's signals
    // blocked, scrolled to, made current and focused; then one contentChanged.
    void appendRow(const std::function<void(int row)> &fill);
    // The editors' keys: Delete and Backspace remove the selected rows (nothing without a
    // selection), Insert calls addRow. True when the key was one of them.
    bool handleRowKeys(QKeyEvent *event, const std::function<void()> &addRow);

private:
    // Row r goes to r - 1 and row r - 1 to r.
    void moveRowUpOne(int row);
    void selectRows(const QList<int> &rows);
    void scrollToRow(int row);

    bool m_takeDeleteKeys = false;
};
