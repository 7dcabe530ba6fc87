#pragma once

#include <QDialog>
#include <QPointer>
#include <QTableWidgetItem>

#include "data/Dataset.h"

class GraphScene;
class Node;
class QLabel;
class QTableWidget;
class QToolButton;

// A table cell that sorts by its kind: 0 text (code-unit order), 1 integer, 2 real, 3 list of
// integers (position by position; a longer list with an equal start sorts first). The kind is the
// item's type; the value sits in the role Qt::UserRole + kind.
class SortableWidgetItem : public QTableWidgetItem
{
public:
    enum Kind { Text = 0, Integer = 1, Real = 2, IntegerList = 3 };

    explicit SortableWidgetItem(int kind);

    bool operator<(const QTableWidgetItem &other) const override;
};

// A modal list of every item of the graph, one row each, in 16 sortable columns: identity, kind and
// name, connections, table size, status, processing time and result, messages, last processing and
// comment. Hovering a row highlights its item on the canvas; double-clicking selects it and closes
// the window. The table can be copied or exported as CSV. Column order, widths, sort and geometry
// persist in the settings.
class NodeSummaryDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int ColumnCount = 16;

    NodeSummaryDialog(QWidget *parent, GraphScene *scene);
    ~NodeSummaryDialog() override;

    // The header of a logical column; empty outside 0..15.
    static QString columnName(int column);
    // The table as shown: columns in their visual order, rows in their sorted order, display texts.
    Dataset summaryDataset() const;
    // Writes the summary as UTF-8 CSV with a byte order mark; false when the file cannot be written.
    bool exportTo(const QString &path) const;

    QTableWidget *table() const { return m_tableWidget; }
    QLabel *countsLabel() const { return m_label; }

public slots:
    void onClickedClipboard();
    void onClickedExport();
    void onItemEntered(QTableWidgetItem *item);
    void onItemDoubleClicked(QTableWidgetItem *item);
    void onShowTip();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void populateTable();
    void setRowItemHighlighted(QTableWidgetItem *item, bool on);
    Node *nodeOfRow(QTableWidgetItem *item) const;

    QToolButton *m_exportButton = nullptr;
    QToolButton *m_clipboardButton = nullptr;
    QTableWidget *m_tableWidget = nullptr;
    QLabel *m_label = nullptr;
    QPointer<GraphScene> m_scene;
    QTableWidgetItem *m_hoveredItem = nullptr;
};
