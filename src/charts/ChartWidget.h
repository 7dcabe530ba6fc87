#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class ChartNode;
class ChartView;
class QGridLayout;

// The chart of one chart item as a grid of chart views: one view, or one per facet when the layout
// is Faceted. build lays the views out, checks that the chart can be drawn (reporting what is wrong
// in the item's warnings) and lets every view draw itself. It works on its own and inside any
// layout; the item that owns it deletes it before anything else of its own.
class ChartWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ChartWidget(ChartNode *node, QWidget *parent = nullptr);
    ~ChartWidget() override;

    // True when the chart was drawn or there is simply nothing to draw yet; false when a limit
    // stops it.
    bool build();
    void clearViews();
    qint64 pointCount() const;
    int seriesCount() const;
    bool allViewsEmpty() const;
    QList<ChartView *> views() const { return m_views; }
    ChartNode *node() const { return m_node; }

    // For a grid that is drawn into an image or a page without being shown: gives it and its
    // charts their geometry now rather than when the event loop next runs.
    void prepareOffscreenRendering();

private:
    void placeViews(int count);
    void applyCommonYRange();

    QPointer<ChartNode> m_node;
    QGridLayout *m_grid = nullptr;
    QList<ChartView *> m_views;
};
