#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class ChartNode;
class ChartView;
class QGridLayout;
class QPainter;

// The chart of one chart item as a grid of chart views: one view, or one per facet when the layout
// is Faceted. build lays the views out, checks that the chart can be drawn (reporting what is wrong
// in the item's warnings) and lets every view draw itself. It works on its own and inside any
// layout; the item that owns it deletes it before anything else of its own.
class ChartWidget : public QWidget
{
    Q_OBJECT

public:
    // A grid for a file (forFile) is never shown: its charts use fixed fonts and paintFile draws
    // them, so that a file comes out the same with or without a window, whatever the screen, the
    // interface font or the theme.
    explicit ChartWidget(ChartNode *node, QWidget *parent = nullptr, bool forFile = false);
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
    // The grid, its views as they are, becomes another item's (one with the same options: Undo and
    // Redo put a copy in the place of the item).
    void passTo(ChartNode *node);

    // Draws a grid for a file at the size: the charts in rows and columns as the grid lays them out,
    // with a fixed margin and spacing on a fixed background, each chart drawn alone.
    void paintFile(QPainter *painter, const QSize &size);

private:
    void placeViews(int count);
    void applyCommonYRange();

    QPointer<ChartNode> m_node;
    bool m_forFile;
    QGridLayout *m_grid = nullptr;
    QList<ChartView *> m_views;
};
