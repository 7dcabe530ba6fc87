#pragma once

#include "data/ColumnId.h"
#include "panels/editors/ParameterWidget.h"

#include <QWidget>

class QListWidgetItem;
class QToolButton;
class ReorderListWidget;

// The order of an input's columns: a list reordered by dragging or by the move, sort and reset
// buttons; every change is one undo step.
class ReorderColumnsParameterWidget : public QWidget, public ParameterWidget
{
    Q_OBJECT

public:
    ReorderColumnsParameterWidget(QWidget *parent, Parameter *parameter);

    void updateFromParameter() override;
    bool isPopupOpen() const override;
    QVariant value() const override;

    ReorderListWidget *listWidget() const { return m_list; }
    QToolButton *topButton() const { return m_top; }
    QToolButton *upButton() const { return m_up; }
    QToolButton *downButton() const { return m_down; }
    QToolButton *sortAscendingButton() const { return m_sortAscending; }
    QToolButton *sortDescendingButton() const { return m_sortDescending; }
    QToolButton *resetButton() const { return m_reset; }

protected slots:
    void onChanged();
    void onMoveTop();
    void onMoveUp();
    void onMoveDown();
    void onMoveBottom();
    void onSortAscending();
    void onSortDescending();
    void onReset();
    void onUpdateButtonStatus();

private:
    // The source's columns in the given order: those it names first, then the others.
    QList<ColumnId> orderedIds(const QVariant &order) const;
    void fillFrom(const QVariant &order);
    QList<int> selectedPositions() const;
    void selectMoved(const QList<int> &positions);
    void finishEdit();

    QVariant m_startValue;
    QToolButton *m_top = nullptr;
    QToolButton *m_up = nullptr;
    QToolButton *m_down = nullptr;
    QToolButton *m_bottom = nullptr;
    QToolButton *m_sortAscending = nullptr;
    QToolButton *m_sortDescending = nullptr;
    QToolButton *m_reset = nullptr;
    ReorderListWidget *m_list = nullptr;
};
