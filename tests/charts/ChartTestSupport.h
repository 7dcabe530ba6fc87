/*
 * Sets up small scenes for chart tests: tables of text, one source item feeding one chart, and a
 * flat list of a chart's options that two charts can be compared by. A test passes a table to a
 * Fixture, picks columns by name with choose(), calls run(), and then reads the views or the
 * chart's messages. Columns are kept as ids, not names, so the table has to be in place before
 * choose() looks the names up. The program-wide context that charts may ask is replaced for as
 * long as a TestHost lives.
 */
#pragma once

#include "settings/AppContext.h"
#include "charts/ChartNode.h"
#include "charts/ChartView.h"
#include "charts/ChartWidget.h"
#include "graph/FakeNode.h"
#include "graph/GraphScene.h"

#include <QVariantList>
#include <QtCharts/QChart>

// Charts shared by the chart and document tests.
namespace chart_test {

// A chart whose every option differs from its default.
inline ChartNode *customChart(int id)
{
    // The two axes differ from each other as well as from the defaults, so a copy that mixes up x
    // and y does not compare equal.
    ChartAxisSettings x(false, false, AxisTitleMode::Custom, "X is $(X)", AxisScale::Log2, AutoCustomChoice::Custom,
                        -1.5, AutoCustomChoice::Custom, 99.25, false, false, 45, NumberFormatLetter::f, 3);
    // The minimum is automatic yet holds 2: a stored value has to survive even while its option
    // does not use it.
    ChartAxisSettings y(true, false, AxisTitleMode::Automatic, "Y", AxisScale::LogE, AutoCustomChoice::Automatic, 2,
                        AutoCustomChoice::Custom, 1e6, true, false, -30, NumberFormatLetter::G, 0);
    return new ChartNode(id, "my chart", ChartType::Area, ColumnId(3, 2), XAxisAs::Text, true,
                         {ColumnId(3, 1), ColumnId(4, 0)}, ChartLayout::Faceted, 3, true, "/out/{alias}.pdf",
                         "/out/c.pdf", ImageType::Pdf, QSize(640, 480), PageSize::Legal, PageOrientation::Landscape, x,
                         y, ChartTheme::Brown, AxisTitleMode::Custom, "Title $(X)", ChartLegendPosition::Right, 1.5, 40,
                         true, AutoCustomChoice::Custom, 7.5, 300, "c1");
}

// Every stored option, in one comparable list.
inline QVariantList options(const ChartNode &c)
{
    // Enums go in as int, which QVariant can hold and compare without a registered type.
    auto axis = [](const ChartAxisSettings &a) {
        return QVariantList{a.showAxis,      a.showGrid,        int(a.titleOption), a.customTitle, int(a.scale),
                            int(a.minOption), a.minValue,       int(a.maxOption),   a.maxValue,    a.niceValues,
                            a.showLabels,    a.labelAngle,      int(a.labelFormat), a.labelPrecision};
    };
    // Id and position are in the list too, so two charts alike in all other options still differ
    // if either of these does.
    return QVariantList{c.id(),
                        c.comment(),
                        int(c.chartType()),
                        c.xColumn().toString(),
                        int(c.xAxisAs()),
                        c.yAxisSameRangeAllFacets(),
                        ColumnId::listToString(c.yColumns()),
                        int(c.layout()),
                        c.facetsAcross(),
                        c.writeToFile(),
                        c.path(),
                        c.writtenPath(),
                        int(c.imageType()),
                        c.imageSize(),
                        int(c.pdfPageSize()),
                        int(c.pdfOrientation()),
                        axis(c.xAxisSettings()),
                        axis(c.yAxisSettings()),
                        int(c.theme()),
                        int(c.titleOption()),
                        c.customTitle(),
                        int(c.legendPosition()),
                        c.lineThickness(),
                        c.opacity(),
                        c.showLineDataPoints(),
                        int(c.pointSizeOption()),
                        c.customPointSize(),
                        c.pdfResolution(),
                        c.alias(),
                        c.pos()};
}

// Answers the charts' questions about the program as a test sets them.
struct TestHost : AppContext
{
    // The current context is one pointer for the whole program. The destructor sets it to null and
    // not to an earlier host, so two hosts should not overlap.
    TestHost() { AppContext::setCurrent(this); }
    ~TestHost() override { AppContext::setCurrent(nullptr); }
    QString documentPath() const override { return document; }
    bool isAutoRunOn() const override { return autoRun; }
    QString document;
    bool autoRun = false;
};

// A table with a header row; every row is padded to the header's width.
inline Dataset table(const QStringList &header, const QList<QStringList> &rows)
{
    Dataset data;
    data.setColumnCount(header.size());
    data.setHeader(header);
    for (const QStringList &row : rows)
        data.appendRow(row);
    return data;
}

// Rows of one column from texts.
inline QList<QStringList> column(const QStringList &values)
{
    // Two texts become two rows of one cell each, the shape table() takes.
    QList<QStringList> rows;
    for (const QString &value : values)
        rows.append({value});
    return rows;
}

// A scene of one source item, which holds a given table, feeding one chart.
struct Fixture
{
    // The table is set last, so both items end up with the statuses setTable() gives them,
    // whatever adding and connecting did.
    explicit Fixture(const Dataset &data = Dataset())
    {
        source = new FakeNode(QStringLiteral("source"));
        chart = new ChartNode(QStringLiteral("chart"));
        scene.addNode(source);
        scene.addNode(chart);
        scene.addConnection(source, chart);
        setTable(data);
    }

    void setTable(const Dataset &data)
    {
        source->dataset() = data;
        // Ids are assigned after the copy because id() reads them from this dataset.
        source->assignColumnIds();
        source->setStatus(NodeStatus::UpToDate, false);
        chart->setStatus(NodeStatus::NeedsUpdating, false);
    }

    // With a repeated header the first column wins; an unknown name gives a default ColumnId and
    // no failure.
    ColumnId id(const QString &name) const
    {
        const Dataset &data = source->dataset();
        for (int c = 0; c < data.columnCount(); ++c) {
            if (data.columnName(c) == name)
                return data.columnId(c);
        }
        return ColumnId();
    }

    void choose(ChartType type, const QString &x, const QStringList &ys, ChartLayout layout = ChartLayout::Grouped)
    {
        chart->setChartType(type);
        chart->setXColumn(id(x));
        QList<ColumnId> ids;
        for (const QString &y : ys)
            ids.append(id(y));
        chart->setYColumns(ids);
        chart->setLayout(layout);
    }

    // Putting the status back first lets a test call this twice in a row and have the second call
    // start like the first.
    NodeStatus run()
    {
        chart->setStatus(NodeStatus::NeedsUpdating, false);
        chart->process(false, false);
        return chart->status();
    }

    QList<ChartView *> views() const { return chart->chartWidget()->views(); }
    // Null when there is no view, since value(0) of an empty list is a null pointer.
    QtCharts::QChart *firstChart() const { return views().value(0) ? views().first()->chart() : nullptr; }

    GraphScene scene;
    FakeNode *source = nullptr;
    ChartNode *chart = nullptr;
};

} // namespace chart_test
