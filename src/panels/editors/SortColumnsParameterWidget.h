#pragma once

#include "panels/editors/ColumnCellTableWidget.h"
#include "panels/editors/ParameterWidget.h"
#include "transform/ParameterKind.h"
#include "widgets/WarningFramed.h"

#include <QWidget>

class QToolButton;

// The levels of a sort (SortColumns) or the columns of a pivot (PivotColumns): one row per level with a
// column chooser and, for sorts, the order. A row is exchanged as a signed key: +n ascending, -n
// descending, n the 1-based column number.
class SortColumnsTableWidget : public WarningFramed<ColumnCellTableWidget>
{
    Q_OBJECT

public:
    SortColumnsTableWidget(QWidget *parent, ParameterKind kind);

    // An empty list of names keeps the rows as they are.
    void setSortKeys(ParameterKind kind, const QStringList &names, const QStringList &toolTips, const QList<int> &keys);
    void setRow(int row, int key);
    QList<int> sortKeys() const;
    void setEntriesRequired(bool required) { m_entriesRequired = required; }

public slots:
    void onAdd();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool wantsInput() const override { return m_entriesRequired && rowCount() == 0; }
    QString emptyHint() const override;

private:
    ParameterKind m_kind = ParameterKind::SortColumns;
    QStringList m_names;
    QStringList m_toolTips;
    QStringList m_orderTexts;
    bool m_entriesRequired = true;
};

class SortColumnsParameterWidget : public QWidget, public ParameterWidget
{
    Q_OBJECT

public:
    SortColumnsParameterWidget(QWidget *parent, Parameter *parameter);

    void updateFromParameter() override;
    bool isPopupOpen() const override;
    QVariant value() const override;

    SortColumnsTableWidget *table() const { return m_table; }
    QToolButton *addButton() const { return m_add; }
    QToolButton *upButton() const { return m_up; }
    QToolButton *downButton() const { return m_down; }
    QToolButton *removeButton() const { return m_remove; }
    QToolButton *removeAllButton() const { return m_removeAll; }

protected slots:
    void onChanged();
    void onSelectionChanged();

private:
    SortColumnsTableWidget *m_table = nullptr;
    QToolButton *m_add = nullptr;
    QToolButton *m_up = nullptr;
    QToolButton *m_down = nullptr;
    QToolButton *m_remove = nullptr;
    QToolButton *m_removeAll = nullptr;
};
