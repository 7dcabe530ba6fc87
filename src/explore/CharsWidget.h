#pragma once

#include "data/Dataset.h"

#include <QPointer>
#include <QWidget>

class BarDelegate;
class DelayedFilterEdit;
class Node;
class QCheckBox;
class QTableWidget;
class QToolButton;
class SamplingComboBox;

// The characters of each class in each column of a node's table, over a sample of its rows:
// finds stray whitespace, separators and unusual characters. Counts only while visible.
class CharsWidget : public QWidget
{
    Q_OBJECT

public:
    CharsWidget(QWidget *parent, Node *node);
    ~CharsWidget() override;
    static CharsWidget *create(QWidget *parent, Node *node) { return new CharsWidget(parent, node); }

    // The node's data may have changed: recount now when visible, else when shown next.
    void setActive(bool active);
    void setTableFont(const QFont &font);
    bool isStale() const { return m_stale; }

    // The table as copied: every column, the filtered ones too, and the shown class rows.
    Dataset clipboardTable() const;
    QTableWidget *table() const { return m_table; }
    SamplingComboBox *samplingCombo() const { return m_sampleCombo; }
    DelayedFilterEdit *filterEdit() const { return m_filterEdit; }
    QToolButton *filterButton() const { return m_filterButton; }

protected:
    void showEvent(QShowEvent *event) override;

protected slots:
    void onSamplesComboChanged();
    void onBarsToggled();
    void onColumnsFilterTextChanged();
    void onToggledFilterButton();
    void onUpdateScrollButtons();
    void onScrollXLeft();
    void onScrollLeft();
    void onScrollRight();
    void onScrollXRight();
    void onClickedClipboard();

private:
    void refresh();
    QToolButton *toolButton(const char *icon, const QString &tip);

    QPointer<Node> m_node;
    bool m_stale = true;
    SamplingComboBox *m_sampleCombo = nullptr;
    QCheckBox *m_barsCheckBox = nullptr;
    QToolButton *m_clipboardButton = nullptr;
    QToolButton *m_filterButton = nullptr;
    DelayedFilterEdit *m_filterEdit = nullptr;
    QToolButton *m_scrollXLeftButton = nullptr;
    QToolButton *m_scrollLeftButton = nullptr;
    QToolButton *m_scrollRightButton = nullptr;
    QToolButton *m_scrollXRightButton = nullptr;
    QTableWidget *m_table = nullptr;
    BarDelegate *m_barDelegate = nullptr;
};
