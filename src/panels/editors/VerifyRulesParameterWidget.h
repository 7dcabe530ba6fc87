#pragma once

#include "data/ColumnId.h"
#include "panels/editors/ParameterWidget.h"
#include "transform/VerifyRules.h"
#include "widgets/WarningFramed.h"

#include <QHash>
#include <QSet>
#include <QTreeWidget>
#include <QWidget>

class DelayedFilterEdit;
class QComboBox;
class QLabel;
class QToolButton;

// The rules of the Verify transform as a tree: the dataset rules, then per column its type and its
// rules. A column's type and rule rows are made only when the column is first expanded (until then
// its rules wait in a list), so that inputs with thousands of columns fill quickly.
class VerifyRulesWidget : public WarningFramed<QTreeWidget>
{
    Q_OBJECT

public:
    enum VerifyTreeItemKind {
        DatasetNode = QTreeWidgetItem::UserType,
        DatasetRuleItem,
        ColumnsNode,
        ColumnItem,
        ColumnTypeItem,
        ColumnRuleItem
    };

    explicit VerifyRulesWidget(QWidget *parent);

    void populate(const QList<ColumnId> &ids, const QStringList &names, const QStringList &samples,
                  const VerifyRules &rules);
    VerifyRules value() const;
    int checkedCount() const;
    void collapseAll();
    // Unchecks every rule as one change (one contentChanged, none when nothing was checked).
    void uncheckAll();
    // Gives every column its rule names and editors, then expands everything.
    void expandEverything();
    bool isPopupOpen() const;
    bool noRuleActive() const { return m_noRuleActive; }

    QTreeWidgetItem *datasetNode() const { return m_datasetNode; }
    QTreeWidgetItem *columnsNode() const { return m_columnsNode; }
    DelayedFilterEdit *filterEdit() const { return m_filter; }
    QTreeWidgetItem *ruleItem(QTreeWidgetItem *parent, int kind) const;
    // Made at the column's first expansion; null before.
    QComboBox *columnTypeCombo(QTreeWidgetItem *columnItem) const;
    int columnType(QTreeWidgetItem *columnItem) const;

    QSize sizeHint() const override;

signals:
    void contentChanged();
    void userInteraction();
    void numCheckedChanged(int count);

protected:
    // A column's type was chosen in its combo box: the rules offered for that type show.
    void onColumnTypeChange(QComboBox *combo);

protected slots:
    void onItemChanged(QTreeWidgetItem *item, int col);
    void onRuleValueChanged();
    void onFailComboChanged();
    void onScrollChanged();
    void onItemExpanded(QTreeWidgetItem *item);
    void onItemCollapsed(QTreeWidgetItem *item);
    void onFilterChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool wantsInput() const override { return m_noRuleActive; }

private:
    void makeColumnEditors(QTreeWidgetItem *columnItem);
    void setValueEditor(QTreeWidgetItem *item, int valueKind, const QVariant &value, const QString &toolTip);
    void setSeverityCombo(QTreeWidgetItem *item, int severity);
    void enableEditors(QTreeWidgetItem *item, bool on);
    QVariant ruleValue(QTreeWidgetItem *item) const;
    int severityOf(QTreeWidgetItem *item) const;
    void applyConflictingRules(QTreeWidgetItem *item);
    void updateActiveCountText(QTreeWidgetItem *parent);
    void checkRanges();
    void markRangeError(QTreeWidgetItem *item, bool on);
    void recordCheckedItems();
    QTreeWidgetItem *lastVisibleDescendant(QTreeWidgetItem *item) const;

    QTreeWidgetItem *m_datasetNode = nullptr;
    QTreeWidgetItem *m_columnsNode = nullptr;
    DelayedFilterEdit *m_filter = nullptr;
    QSet<QTreeWidgetItem *> m_checkedItems;
    bool m_noRuleActive = true;
    QSet<QTreeWidgetItem *> m_columnsWithEditors;
    // The rules of columns not expanded yet, with whether each would be hidden.
    struct PendingRule
    {
        VerifyRule rule;
        bool hidden = false;
    };
    QHash<QTreeWidgetItem *, QList<PendingRule>> m_pendingRules;
    // Checked rules among the pending ones.
    int m_pendingChecked = 0;
    // The texts the parent rows were made with, before their active counts.
    QHash<QTreeWidgetItem *, QString> m_baseTexts;
    // The types of columns whose type combo is not made yet.
    QHash<QTreeWidgetItem *, int> m_columnTypes;
    QString m_typeToolTip;
};

class VerifyRulesParameterWidget : public QWidget, public ParameterWidget
{
    Q_OBJECT

public:
    VerifyRulesParameterWidget(QWidget *parent, Parameter *parameter);

    void updateFromParameter() override;
    bool isPopupOpen() const override;
    QVariant value() const override;

    VerifyRulesWidget *tree() const { return m_tree; }
    QLabel *countLabel() const { return m_countLabel; }
    QToolButton *expandButton() const { return m_expand; }
    QToolButton *uncheckButton() const { return m_uncheck; }

protected slots:
    void onChanged();
    void onExpandAll();
    void onCollapseAll();
    void onUncheckAll();
    void onUpdateLabel(int numChecked);

private:
    QLabel *m_countLabel = nullptr;
    QToolButton *m_expand = nullptr;
    QToolButton *m_collapse = nullptr;
    QToolButton *m_uncheck = nullptr;
    VerifyRulesWidget *m_tree = nullptr;
};
