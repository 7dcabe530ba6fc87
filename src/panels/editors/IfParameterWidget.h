#pragma once

#include "data/ColumnId.h"
#include "panels/editors/ColumnCellTableWidget.h"
#include "panels/editors/ParameterWidget.h"
#include "transform/IfTable.h"

#include <QHash>
#include <QMap>
#include <QWidget>

class QToolButton;

// The branches of an If: for each an IF (or ELSE IF) row, its AND rows and its THEN row; the ELSE row
// last. The kind of a row is the type of the item in its first column.
class IfTableWidget : public ColumnCellTableWidget
{
    Q_OBJECT

public:
    enum IfRowKind { IfRow = 0, AndRow = 1, ThenRow = 2, ElseRow = 3 };

    explicit IfTableWidget(QWidget *parent);

    void setValue(const QStringList &columnNames, const QStringList &columnSamples, const IfTable &value,
                  const QHash<ColumnId, int> &columnNumbers);
    IfTable value() const;
    int rowKind(int row) const;

    bool canAddAnd() const;
    bool canDelete() const;
    bool canMoveUp() const override;
    bool canMoveDown() const override;

public slots:
    void onAddIf();
    void onAddAnd();
    void onUp();
    void onDown();
    void onDel();
    void onOperatorChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void insertBranch(const IfBranch &branch, bool select);
    void insertConditionRows(int row, const IfBranch &branch, bool select);
    void insertTestRow(int row, int kind, const Condition &condition);
    void insertResultRow(int row, int kind, const QString &text);
    void updateLogicLabels();
    QMap<int, int> selectedRowKindCounts() const;
    static QString logicLabel(int kind, int row);
    void focusRow(int row);
    // Rebuilds the rows from value and selects the IF rows of the given branches.
    void rebuild(const IfTable &value, const QList<int> &selectBranches);
    // The branch that the row belongs to (counting from 0), -1 for the ELSE row.
    int branchOfRow(int row) const;

    QStringList m_names;
    QStringList m_samples;
    QStringList m_operatorNames;
    QHash<ColumnId, int> m_columnNumbers;
    QHash<int, ColumnId> m_columnIds;
};

class IfParameterWidget : public QWidget, public ParameterWidget
{
    Q_OBJECT

public:
    IfParameterWidget(QWidget *parent, Parameter *parameter);

    void updateFromParameter() override;
    bool isPopupOpen() const override;
    QVariant value() const override;

    IfTableWidget *table() const { return m_table; }
    QToolButton *elseIfButton() const { return m_elseIf; }
    QToolButton *andButton() const { return m_and; }
    QToolButton *upButton() const { return m_up; }
    QToolButton *downButton() const { return m_down; }
    QToolButton *deleteButton() const { return m_delete; }

protected slots:
    void onChanged();
    void onSelectionChanged();

private:
    IfTableWidget *m_table = nullptr;
    QToolButton *m_elseIf = nullptr;
    QToolButton *m_and = nullptr;
    QToolButton *m_up = nullptr;
    QToolButton *m_down = nullptr;
    QToolButton *m_delete = nullptr;
};
