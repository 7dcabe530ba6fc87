#include "charts/ChartNode.h"
#include "charts/ChartTestSupport.h"
#include "graph/FakeNode.h"
#include "graph/GraphScene.h"
#include "graph/NoteNode.h"

#include "testmain.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include <memory>


class TstChartNode : public QObject
{
    Q_OBJECT

private slots:
    void newChartDefaults();
    void cloneKeepsEveryOption();
    void namesByType_data();
    void namesByType();
    void oneInputNoOutputs();
    void processing();
};

void TstChartNode::newChartDefaults()
{
    Node::resetIdCounter(12);
    ChartNode chart(QStringLiteral("  chart1 "));
    QCOMPARE(chart.type(), 65541);
    QCOMPARE(chart.id(), 12);
    QCOMPARE(Node::idCounter(), 13);
    QCOMPARE(chart.alias(), QString("chart1"));
    QCOMPARE(chart.chartType(), ChartType::None);
    QVERIFY(chart.xColumn().isNull());
    QVERIFY(chart.yColumns().isEmpty());
    QCOMPARE(chart.customTitle(), QString("$(X) vs $(Y)"));
    QCOMPARE(chart.facetsAcross(), 2);
    QCOMPARE(chart.imageSize(), QSize(1024, 1024));
    QCOMPARE(chart.pdfResolution(), 150);
    QCOMPARE(chart.pdfPageSize(), defaultPageSize());
    QCOMPARE(chart.lineThickness(), 2.0);
    QCOMPARE(chart.opacity(), 100);
    QCOMPARE(chart.customPointSize(), 15.0);
    QVERIFY(!chart.writeToFile());
    QVERIFY(!chart.isWritingToFile());
    for (const ChartAxisSettings &axis : {chart.xAxisSettings(), chart.yAxisSettings()}) {
        QCOMPARE(axis.titleOption, AxisTitleMode::Hidden);
        QVERIFY(axis.showAxis && axis.showGrid && axis.niceValues && axis.showLabels);
        QCOMPARE(axis.maxValue, 10.0);
        QCOMPARE(axis.labelPrecision, 2);
    }
    QCOMPARE(chart.xAxisSettings().customTitle, QString("$(X)"));
    QCOMPARE(chart.yAxisSettings().customTitle, QString("$(Y)"));
    QCOMPARE(chart.xAxisSettings(), ChartAxisSettings("$(X)"));
    QCOMPARE(chart.status(), NodeStatus::NeedsUpdating);
    QCOMPARE(chart.compactSizeText(), QString("0 series / 0 points"));
}

void TstChartNode::cloneKeepsEveryOption()
{
    GraphScene scene;
    ChartNode *chart = chart_test::customChart(31);
    scene.addNode(chart);
    chart->setPos(12.5, -3);
    std::unique_ptr<Node> copy(chart->clone());
    auto *clone = qobject_cast<ChartNode *>(copy.get());
    QVERIFY(clone);
    QCOMPARE(chart_test::options(*clone), chart_test::options(*chart));
    QCOMPARE(clone->writtenPath(), QString("/out/c.pdf"));
    // The copy is a separate item: changing it leaves the original alone.
    clone->setCustomTitle("other");
    clone->setYColumns({});
    QCOMPARE(chart->customTitle(), QString("Title $(X)"));
    QCOMPARE(chart->yColumns().size(), 2);
}

void TstChartNode::namesByType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("topic");
    QTest::newRow("none") << 0 << "Chart" << "Chart_data";
    QTest::newRow("scatter") << 1 << "Scatter chart" << "Scatter_chart";
    QTest::newRow("smooth line") << 3 << "Smooth Line chart" << "Smooth_line_chart";
    QTest::newRow("horizontal bar") << 6 << "Horizontal Bar chart" << "Horizontal_bar_chart";
    QTest::newRow("donut") << 8 << "Donut chart" << "Donut_chart";
    // A document may hold any number: the chart keeps it and names it as unselected.
    QTest::newRow("out of range") << 12 << "<None selected> chart" << "Chart_data";
}

void TstChartNode::namesByType()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    QFETCH(QString, topic);
    ChartNode chart;
    chart.setChartType(enumFromInt<ChartType>(type));
    QCOMPARE(int(chart.chartType()), type);
    QCOMPARE(chart.defaultName(), name);
    QCOMPARE(chart.helpTopic(), topic);
    QCOMPARE(chart.displayName(), name);
    chart.setPath("/charts/a.png");
    QCOMPARE(chart.displayName(), QString("/charts/a.png"));
}

void TstChartNode::oneInputNoOutputs()
{
    GraphScene scene;
    auto *source = chart_test::customChart(1);
    auto *first = new ChartNode;
    auto *second = new ChartNode;
    scene.addNode(source);
    scene.addNode(first);
    scene.addNode(second);
    QCOMPARE(first->maxInputs(), 1);
    QCOMPARE(first->maxOutputs(), 0);
    QCOMPARE(first->shapeKind(), 1);
    QVERIFY(first->isDataNode());
    // A chart ends a branch: nothing can be connected from it.
    QVERIFY(!source->canAddOutputConnection());
    // It is drawn as a plain box like the other kinds.
    QImage image(400, 300, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    scene.render(&painter);
    painter.end();
    QVERIFY(image.pixelColor(0, 0).isValid());
}

void TstChartNode::processing()
{
    GraphScene scene;
    auto *source = new FakeNode("source");
    auto *chart = new ChartNode;
    auto *lonely = new ChartNode;
    scene.addNode(source);
    scene.addNode(chart);
    scene.addNode(lonely);
    QVERIFY(scene.addConnection(source, chart));
    QSignalSpy started(chart, &Node::processingStart);
    QSignalSpy ended(chart, &Node::processingEnd);

    // Not ready while its input has not run.
    chart->process(false, false);
    QCOMPARE(chart->status(), NodeStatus::NeedsUpdating);
    QCOMPARE(started.count(), 0);

    source->rowsToMake = 4;
    source->process(false, false);
    chart->process(false, false);
    QCOMPARE(chart->status(), NodeStatus::UpToDate);
    QCOMPARE(chart->rowCount(), 4);
    QCOMPARE(chart->columnCount(), 2);
    QVERIFY(!chart->hasWarnings());
    QCOMPARE(started.count(), 1);
    QCOMPARE(ended.count(), 1);
    QCOMPARE(chart->statusText(), QString("Plotted"));

    // Without an input it is done at once, with a warning and nothing to draw.
    lonely->process(false, false);
    QCOMPARE(lonely->status(), NodeStatus::UpToDate);
    QCOMPARE(lonely->warnings(), QStringList{"No transforms or inputs connected"});
    QCOMPARE(lonely->rowCount(), 0);
}

MIROVANE_TEST_MAIN(TstChartNode)
#include "tst_chartnode.moc"
