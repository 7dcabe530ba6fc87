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

    // Zooming: the scale stays between 0.1 and 3; with automatic zoom the view fits the graph.
    bool canZoomIn() const;
    bool canZoomOut() const;
    bool isAutoZoom() const;
    void setAutoZoom(bool on);
    // The part of the scene the view shows, and showing a given part (automatic zoom untouched).
    QRectF visibleSceneRect() const;
    void zoomToRect(const QRectF &rect);

public slots:
    void onNodesAdded();
    void onNodesDeleted();
    // Fits the graph into the view when it zooms automatically.
    void onAutoZoom();
    // Switches automatic zoom on, which fits the graph at once.
    void onZoomToFit();

private:
    bool m_autoZoom = true;
};
