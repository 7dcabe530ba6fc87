#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class ColumnsListWidget;
class DelayedFilterEdit;
class QLabel;
class QListWidgetItem;
class QToolButton;

// Chooses several columns of one table: a checkable list of names with sample values, a filter that
// hides names, select/unselect all of the visible names and a count of the ticked ones. It knows
// nothing of parameters: the owner gives names, samples and ticked positions (0-based) and reads the
// ticked positions back. Every change the user makes goes through the virtual onChanged, which emits
// checkedChanged().
class MultipleColumnsWidget : public QWidget
{
    Q_OBJECT

public:
    explicit MultipleColumnsWidget(QWidget *parent = nullptr);
    ~MultipleColumnsWidget() override;

    // Appends the columns; emits nothing.
    void setColumns(const QStringList &names, const QStringList &samples, const QList<int> &checkedIndexes);
    QList<int> checkedColumns() const;
    // Ticks exactly these columns, then runs onChanged (one checkedChanged()).
    void setCheckedColumns(const QList<int> &checkedIndexes);

    ColumnsListWidget *listWidget() const { return m_list; }
    QToolButton *wandButton() const { return m_wandButton; }
    DelayedFilterEdit *filterEdit() const { return m_filter; }
    QLabel *countLabel() const { return m_countLabel; }
    QToolButton *selectAllButton() const { return m_selectAllButton; }
    QToolButton *unselectAllButton() const { return m_unselectAllButton; }

    void updateCountLabel();

signals:
    void checkedChanged();

protected slots:
    virtual void onChanged();
    void onItemClicked(QListWidgetItem *listItem);
    void onSelectAll();
    void onUnselectAll();
    void onFilterChanged();
    void onShowTip();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setVisibleChecks(bool checked);

    QToolButton *m_selectAllButton = nullptr;
    QToolButton *m_unselectAllButton = nullptr;
    QToolButton *m_wandButton = nullptr;
    DelayedFilterEdit *m_filter = nullptr;
    ColumnsListWidget *m_list = nullptr;
    QLabel *m_countLabel = nullptr;
};
