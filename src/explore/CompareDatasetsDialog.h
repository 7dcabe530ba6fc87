/*
 * Declares a dialog that holds one comparison result by value and shows its two sides in two table
 * views with an overview strip. The slots fall into groups: choosing how rows are matched,
 * stepping between differences, scrolling one or both views, and changing the colour or the sides.
 * The accessors hand out pointers and a reference to state that the dialog keeps, so callers get
 * no copies.
 */
#pragma once

#include "explore/DatasetComparison.h"

#include <QDialog>
#include <QList>

// Forward declarations are enough here because the header uses these types through pointers;
// Dataset and DatasetComparison are held by value and need their full definitions from the
// include.
class ColorButton;
class DataTableModel;
class DataTableView;
class DiffsOverview;
class Node;
class NodeColumnComboBox;
class QCheckBox;
class QComboBox;
class QLabel;
class QToolButton;

// The tables of two items side by side, aligned by row number or by key, every differing cell
// coloured, the differing rows and headers counted, with stepping from difference to difference.
class CompareDatasetsDialog : public QDialog
{
    Q_OBJECT

public:
    // Compares the first two items; the one further left (or up) on the canvas goes left.
    CompareDatasetsDialog(QWidget *parent, const QList<Node *> &nodes);
    ~CompareDatasetsDialog() override;
    static void open(QWidget *parent, const QList<Node *> &nodes);

    // The reference points into the dialog, so it must not outlive it, and its contents change
    // when the member is assigned again.
    const DatasetComparison &comparison() const { return m_comparison; }
    DataTableModel *leftModel() const;
    DataTableModel *rightModel() const;
    DataTableView *leftView() const { return m_leftDataTableView; }
    DiffsOverview *overview() const { return m_diffsOverview; }
    Node *leftNode() const { return m_leftNode; }

protected slots:
    void onChangeCompareBy();
    void onShowComboChanged();
    void onLeftKeyColumnChanged();
    void onRightKeyColumnChanged();
    void onSortByKeyChanged();
    void onCaseSensitiveChanged();
    void onScrollTop();
    void onNextRowDiff();
    void onNextDiff();
    void onPrevDiff();
    void onPrevRowDiff();
    void onScrollBottom();
    void onLeftVertScroll();
    void onLeftHorizScroll();
    void onRightVertScroll();
    void onRightHorizScroll();
    void onSyncVert();
    void onSyncHoriz();
    void onChangeColor(const QColor &color);
    void onLeftViewCurrentRowChange();
    void onSwap();

private:
    void compare();
    void updateButtons();
    void updateItemLabels();
    // The direction is passed as a const member function that maps one index to another, so a
    // single routine can serve several stepping slots.
    void navigate(QModelIndex (DataTableModel::*step)(const QModelIndex &) const);
    void syncHorizontal(DataTableView *from, DataTableView *to);

    QComboBox *m_compareByComboBox = nullptr;
    QComboBox *m_showComboBox = nullptr;
    QCheckBox *m_sortByKeyCheckBox = nullptr;
    QCheckBox *m_caseSensitiveCheckBox = nullptr;
    QLabel *m_numRowDifferencesLabel = nullptr;
    QLabel *m_numColDifferencesLabel = nullptr;
    QLabel *m_leftItemLabel = nullptr;
    QLabel *m_rightItemLabel = nullptr;
    QLabel *m_leftKeyLabel = nullptr;
    QLabel *m_rightKeyLabel = nullptr;
    NodeColumnComboBox *m_leftKeyComboBox = nullptr;
    NodeColumnComboBox *m_rightKeyComboBox = nullptr;
    DiffsOverview *m_diffsOverview = nullptr;
    DataTableView *m_leftDataTableView = nullptr;
    DataTableView *m_rightDataTableView = nullptr;
    QToolButton *m_scrollTopButton = nullptr;
    QToolButton *m_scrollPrevDiffRowButton = nullptr;
    QToolButton *m_scrollPrevDiffButton = nullptr;
    QToolButton *m_scrollNextDiffButton = nullptr;
    QToolButton *m_scrollNextDiffRowButton = nullptr;
    QToolButton *m_scrollBottomButton = nullptr;
    QToolButton *m_swapButton = nullptr;
    QCheckBox *m_syncVertScrollCheckBox = nullptr;
    QCheckBox *m_syncHorizScrollCheckBox = nullptr;
    ColorButton *m_colorButton = nullptr;

    bool m_syncingScroll = false;
    Node *m_leftNode = nullptr;
    Node *m_rightNode = nullptr;
    // What the views show: the aligned tables, owned here for the dialog's life.
    Dataset m_leftDataset;
    Dataset m_rightDataset;
    // May hold no rows: DatasetComparison::byKeys() returns an empty result when a key column is
    // out of range.
    DatasetComparison m_comparison;
};
