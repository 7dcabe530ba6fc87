#pragma once

#include <QString>
#include <QWidget>

class Node;

// The right pane: hosts the panel of the selected item.
class ItemPane : public QWidget
{
    Q_OBJECT

public:
    explicit ItemPane(QWidget *parent = nullptr);

    // The item's options or data changed outside the panel.
    void notifyNodeChanged(Node *node);
    // Shows the item's state again when the pane shows it.
    void refreshNode(Node *node);
    void updateRunButton();
    // Simple statistics of the cells selected in the data table; empty when none are selected.
    QString selectedCellsSummary() const;

signals:
    void nodeStatusChanged();
    void nodeCommentChanged(Node *node);
    void closed();
    void selectedDataCellsChanged();
    void changeNeedsSave();
};
