#pragma once

#include "data/ColumnIndex.h"
#include "data/RowIndex.h"
#include "settings/ChartOptions.h"

#include <QStringList>
#include <QtCharts/QChartView>

class ChartNode;
class ChartAxisSettings;

namespace QtCharts {
class QAbstractAxis;
class QChart;
class QValueAxis;
class QXYSeries;
} // namespace QtCharts

// One chart of a chart item: the whole chart, or one facet of a faceted chart. configure turns the
// item's options and table into series and axes; whenever there is nothing to show, the view paints
// a short text that says why. The item outlives its views (it deletes its grid, and with it the
// views, before anything else).
//
// Texts from the data (column names, X values, titles typed by the user) are drawn literally: the
// chart draws its texts as rich text, so the view escapes them.
class ChartView : public QtCharts::QChartView
{
    Q_OBJECT

public:
    // A view for a file (forFile) draws its texts in fixed fonts of its own rather than the
    // interface font, and is drawn by paintForFile.
    ChartView(QWidget *parent, ChartNode *node, bool forFile = false);
    ~ChartView() override;
    // The item whose chart this is from now on (see ChartWidget::passTo).
    void setNode(ChartNode *node) { m_node = node; }

    // Rebuilds the chart: facet -1 draws every Y column, 0 or more the Y column at that position
    // among the Y columns found.
    void configure(int facet);
    // No title, no series, no axes; the chart stays visible.
    void clear();

    qint64 pointCount() const;
    int seriesCount() const;
    bool isEmpty() const;
    // The axes the X and Y options apply to; null when the chart has none of that orientation.
    QtCharts::QAbstractAxis *xAxis() const;
    QtCharts::QAbstractAxis *yAxis() const;

    // Y range operations for the common range of facets; each acts on a value or log Y axis only.
    void yRange(double &min, double &max) const;
    int yTickCount() const;
    void setYMin(double value);
    void setYMax(double value);
    void setYTickCount(int count);
    void updateYLabelFormat();

    // A new value axis of the scale (a log axis for the log scales), without a parent yet.
    static QtCharts::QAbstractAxis *createValueAxis(AxisScale scale);
    // The axes of the XY charts.
    void createAxes(bool xIsText);
    // The extremes of the chart's XY points; the largest double and its negative when it has none.
    void dataRange(double &xMin, double &xMax, double &yMin, double &yMax) const;

    // Series builders, one per family of chart types.
    void buildScatterSeries(int facet);
    void buildLineSeries(int facet);
    void buildAreaSeries(int facet);
    void buildBarSeries(int facet);
    void buildPieSeries(int facet);
    // The distinct X texts in order of first appearance; messages for texts that occur more than
    // once. True when some text repeats.
    bool checkDuplicateX(QStringList &categories, QStringList &messages) const;
    void addLogAxisWarning(int &count, QStringList &messages, const QString &text, RowIndex row,
                           ColumnIndex column) const;
    static bool isXOrdered(const QtCharts::QXYSeries *series);

    // The text painted over the chart now; empty when the chart speaks for itself.
    QString placeholderText() const;
    // Draws the chart alone into the target rectangle, as large as that: no frame, background or
    // style of the widget, only the chart's own drawing and the text over an empty chart.
    void paintForFile(QPainter *painter, const QRectF &target);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    enum class XYKind { Scatter, Line, Area };
    void buildXYSeries(int facet, XYKind kind);
    // The Y columns one build draws.
    QList<ColumnIndex> buildColumns(int facet) const;
    // The X column, when the item's table has it.
    ColumnIndex xColumn() const;
    QString columnName(ColumnIndex column) const;
    void removeSeriesAndAxes();
    void deleteRemovedItems();
    void applyTheme();
    void applyLegend();
    void applyAxisOptions(QtCharts::QAbstractAxis *axis, const ChartAxisSettings &options, const QString &title,
                          const QString &axisName, bool isY);
    void applyLineStyling();
    void applyFileFonts();
    void widenSmoothLineAxis();

    ChartNode *m_node;
    bool m_forFile;
    QtCharts::QChart *m_chart;
    // Parent of the lines that area series span between.
    QObject *m_lineOwner;
};

bool isLogScale(AxisScale scale);

// Whether the axis' minimum and tick step are whole numbers (of 32 bits), with at least 2 ticks.
bool ticksAreWhole(const QtCharts::QValueAxis *axis);
