#pragma once

#include "widgets/WarningFramed.h"

#include <QList>
#include <QListWidget>
#include <QStringList>
#include <QVariantList>

// The checkable list of a table's columns. A click anywhere on a row, or Space on the current row,
// toggles it. An empty list says "No columns"; an enabled list with nothing ticked wears the warning
// frame. Rows are numbered from 1, in list order.
class ColumnsListWidget : public WarningFramed<QListWidget>
{
    Q_OBJECT

public:
    explicit ColumnsListWidget(QWidget *parent = nullptr);
    ~ColumnsListWidget() override;

    // Appends one row per text, with the value of the same position under Qt::UserRole; emits nothing.
    void setColumns(const QStringList &texts, const QVariantList &values, const QList<int> &checkedNumbers);
    // Emits nothing.
    void setCheckedColumns(const QList<int> &checkedNumbers);
    // Rows that are not unchecked.
    QList<int> checkedColumns() const;
    int checkedCount() const;

    QSize sizeHint() const override;

signals:
    void itemToggled(QListWidgetItem *item);

protected slots:
    void onScrollChanged();
    void onItemClicked(QListWidgetItem *listItem);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool wantsInput() const override { return showsWarning(); }
    QString emptyHint() const override;

private:
    void toggle(QListWidgetItem *item);
    bool showsWarning() const;
    int rowHeight() const;
    int visibleHorizontalBarHeight() const;
};
