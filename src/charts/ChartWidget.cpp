/*
 * Lays out one chart view per facet, or a single view, and has each draw itself from the chart
 * item's options. build places and empties the views, turns an unmet condition into a warning on
 * the item, and otherwise configures every view before matching their Y ranges. The counts are
 * sums over the same views, and paintFile draws them with its own arithmetic instead of the grid.
 * The item is held through a guarded pointer, which build and paintFile test before use.
 */
#include "charts/ChartWidget.h"

#include "charts/ChartNode.h"
#include "charts/ChartView.h"
#include "data/Conversion.h"
#include "graph/BusyIndicator.h"

#include <QGridLayout>
#include <QPainter>
#include <QScopeGuard>
#include <QtCharts/QChart>

#include <algorithm>

#include <cmath>
#include <limits>

ChartWidget::ChartWidget(ChartNode *node, QWidget *parent, bool forFile)
    : QWidget(parent)
    , m_node(node)
    , m_forFile(forFile)
    , m_grid(new QGridLayout(this))
{
}

// The views are child widgets and go with the grid.
ChartWidget::~ChartWidget() = default;

bool ChartWidget::build()
{
    BusyIndicator::Scope busy;
    // One repaint at the end rather than one per view. Updates already off (through a parent, say)
    // are left as they are: switching them off here too would keep them off once the parent's
    // come back on.
    const bool blocksUpdates = updatesEnabled();
    if (blocksUpdates)
        setUpdatesEnabled(false);
    // Runs on every return below, so an early exit can't leave the widget with its updates off.
    const auto repaintOnce = qScopeGuard([this, blocksUpdates] {
        if (blocksUpdates)
            setUpdatesEnabled(true);
    });
    if (!m_node)
        return false;
    ChartNode *node = m_node;

    // Past the row limit one view is enough, as no facet will be drawn and it only has to show the
    // text.
    const int facets = node->tooManyFacetRows() ? 1 : node->facetCount();
    // A faceted chart whose Y columns are all gone still has a view to say so.
    placeViews(std::max(1, facets));

    // Copied before clearMessages empties the item's messages, then put back: warnings of the last
    // build go, the information stays.
    const QStringList info = node->infoMessages();
    node->clearMessages();
    node->addInfo(info);

    if (node->chartType() == ChartType::None) {
        node->addWarning(QStringLiteral("Select a chart type"));
        return true;
    }
    if (node->xColumn().isNull()) {
        node->addWarning(QStringLiteral("Select a data column for the X axis"));
        return true;
    }
    if (node->yColumns().isEmpty()) {
        node->addWarning(QStringLiteral("Select one or more data columns for the Y axis"));
        return true;
    }
    if (node->tooManyPoints()) {
        node->addWarning(QStringLiteral("%1 charts can display a maximum of %2 data points (per facet, if faceted) - "
                                        "you can use a 'Sample', 'Filter' or 'Slice' transforms to reduce the amount "
                                        "of data")
                             .arg(chartTypeName(node->chartType()), formatInteger(node->maxPointsPerFacet(), true)));
        return false;
    }
    if (node->tooManyFacetRows()) {
        const int maxRows = ChartNode::maxFacetRows();
        node->addWarning(QStringLiteral("A maximum of %1 rows of facets can be displayed").arg(maxRows));
        // More facets across helps only while there are fewer across than the row limit and the
        // facets stay below its square. If the limit were 10, 40 facets at 2 across need 20 rows,
        // but at 4 across they fit in 10.
        if (node->facetsAcrossForLayout() < maxRows && node->facetCount() < maxRows * maxRows)
            node->addWarning(QStringLiteral("Try increasing the number of facets across"));
        return false;
    }

    const bool faceted = node->layout() == ChartLayout::Faceted;
    for (int i = 0; i < m_views.size(); ++i)
        m_views.at(i)->configure(faceted ? i : -1);
    // Comes after the loop because it reads the ranges that configure gave the axes.
    applyCommonYRange();
    return true;
}

void ChartWidget::passTo(ChartNode *node)
{
    m_node = node;
    for (ChartView *view : qAsConst(m_views))
        view->setNode(node);
}

// Reuses the views it can and adds or deletes only the difference. It uses m_node unchecked, so
// callers must test it first.
void ChartWidget::placeViews(int count)
{
    while (m_views.size() > count)
        delete m_views.takeLast();
    while (m_views.size() < count)
        m_views.append(new ChartView(this, m_node, m_forFile));

    // A widget holds one layout at a time, so the old grid goes first; deleting it leaves the
    // views alive. A fresh grid is needed because QGridLayout never lowers its row and column
    // counts, and old stretches would keep empty space.
    delete m_grid;
    m_grid = new QGridLayout(this);
    const int across = m_node->facetsAcrossForLayout();
    int row = 0;
    int column = 0;
    for (ChartView *view : qAsConst(m_views)) {
        // Emptied here so that a build stopped by a later check doesn't leave the previous chart
        // on show.
        view->clear();
        m_grid->addWidget(view, row, column);
        if (++column >= across) {
            column = 0;
            ++row;
        }
    }
    for (int i = 0; i < m_grid->columnCount(); ++i)
        m_grid->setColumnStretch(i, 1);
    for (int i = 0; i < m_grid->rowCount(); ++i)
        m_grid->setRowStretch(i, 1);
}

// Gives all facets the same Y range, leaving alone an end the user has set. With ranges 0 to 10
// and 5 to 40, both ends automatic, every facet gets 0 to 40 and, on a linear scale, the tick
// count of the second, the widest.
void ChartWidget::applyCommonYRange()
{
    const ChartNode *node = m_node;
    const ChartAxisSettings y = node->yAxisSettings();
    const bool minAutomatic = y.minOption != AutoCustomChoice::Custom;
    const bool maxAutomatic = y.maxOption != AutoCustomChoice::Custom;
    if (!chartTypeHasAxes(node->chartType()) || node->layout() != ChartLayout::Faceted
        || !node->yAxisSameRangeAllFacets() || m_views.size() < 2 || !(minAutomatic || maxAutomatic))
        return;

    double lo = std::numeric_limits<double>::max();
    double hi = -std::numeric_limits<double>::max();
    double widest = 0;
    int ticks = 0;
    for (const ChartView *view : qAsConst(m_views)) {
        double min = std::numeric_limits<double>::quiet_NaN();
        double max = min;
        view->yRange(min, max);
        if (std::isnan(min) || std::isnan(max))
            continue; // no value or log Y axis
        lo = std::min(lo, min);
        hi = std::max(hi, max);
        if (max - min > widest) {
            ticks = view->yTickCount();
            widest = max - min;
        }
    }
    for (ChartView *view : qAsConst(m_views)) {
        if (minAutomatic)
            view->setYMin(lo);
        if (maxAutomatic)
            view->setYMax(hi);
        if (y.scale == AxisScale::Linear) {
            view->setYTickCount(ticks);
            if (y.labelFormat == NumberFormatLetter::Automatic)
                view->updateYLabelFormat();
        }
    }
}

void ChartWidget::clearViews()
{
    for (ChartView *view : qAsConst(m_views)) {
        view->clear();
        // A graphics view paints on its viewport, so updating the view itself would not redraw the
        // chart.
        view->viewport()->update();
    }
    update();
}

qint64 ChartWidget::pointCount() const
{
    qint64 points = 0;
    for (const ChartView *view : m_views)
        points += view->pointCount();
    return points;
}

int ChartWidget::seriesCount() const
{
    int series = 0;
    for (const ChartView *view : m_views)
        series += view->seriesCount();
    return series;
}

// Also true when there are no views.
bool ChartWidget::allViewsEmpty() const
{
    for (const ChartView *view : m_views) {
        if (!view->isEmpty())
            return false;
    }
    return true;
}

void ChartWidget::paintFile(QPainter *painter, const QSize &size)
{
    // The grid's look on a screen of 96 dots per inch, whatever the screen of this process.
    const double margin = 9;
    const double spacing = 6;
    const QColor background(0xEF, 0xEF, 0xEF);
    painter->fillRect(QRect(QPoint(), size), background);
    const int count = m_views.size();
    if (count == 0 || !m_node)
        return;
    // As placeViews lays them out: across per row, never more columns than views.
    const int columns = std::min(std::max(1, m_node->facetsAcrossForLayout()), count);
    // Rounds up: 7 views in 3 columns give (7 + 2) / 3 = 3 rows.
    const int rows = (count + columns - 1) / columns;
    // Margins and gaps come off first: 624 wide with 2 columns leaves (624 - 18 - 6) / 2 = 300 per
    // chart.
    const double cellWidth = (size.width() - 2 * margin - (columns - 1) * spacing) / columns;
    const double cellHeight = (size.height() - 2 * margin - (rows - 1) * spacing) / rows;
    if (cellWidth < 1 || cellHeight < 1)
        return;
    for (int i = 0; i < count; ++i) {
        const int row = i / columns;
        const int column = i % columns;
        const QRectF cell(margin + column * (cellWidth + spacing), margin + row * (cellHeight + spacing), cellWidth,
                          cellHeight);
        m_views.at(i)->paintForFile(painter, cell);
    }
}
