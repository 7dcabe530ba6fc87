#pragma once

#include <QGraphicsView>

// The view that shows the live graph.
class GraphPane : public QGraphicsView
{
    Q_OBJECT

public:
    explicit GraphPane(QWidget *parent = nullptr);

    // Forgets the tooltip being shown, so that the next hover builds it anew.
    void resetToolTip();

public slots:
    void onNodesAdded();
    void onNodesDeleted();
};
