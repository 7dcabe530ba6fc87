/*
 * Exercises ChartNode alone and inside a scene: its defaults and clones, its names and axis texts,
 * its choice of columns, its size limits and the states a run leaves behind. Tests of the bare
 * node set options and read them back. Tests with data hand a table to a chart_test::Fixture,
 * choose a type and columns, call run() and then compare the node's status, warnings and counts
 * with what its views show. Tests that switch the default locale restore the previous one as their
 * last step, because that setting is shared by the whole process.
 */
#include "charts/ChartNode.h"
#include "charts/ChartTestSupport.h"
#include "charts/ChartView.h"
#include "charts/ChartWidget.h"
#include "graph/FakeNode.h"
#include "graph/GraphScene.h"
#include "graph/NoteNode.h"

#include "testmain.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>


// Qt Test runs the private slots as tests in the order declared here. A slot whose name ends in
// _data is not a test itself: it fills the table for the slot of the same name without the suffix,
// which then runs once per row, so the two names have to change together.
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
    void pageSizeFollowsTheLocale();
    void yColumnsDropNullIds();
    void columnsInInputOrder();
    void texts_data();
    void texts();
    void xAutomaticLooksAtTheFirstHundredRows();
    void limits_data();
    void limits();
    void pointLimitWarning_data();
    void pointLimitWarning();
    void runStates();
    void optionSummary();
};

void TstChartNode::newChartDefaults()
{
    // The id counter is shared between nodes, so it is set to a known value first: the chart takes
    // 12 and leaves 13 for the next node. Without this the id would depend on how many nodes had
    // been created before.
    Node::resetIdCounter(12);
    // The spaces around the alias are deliberate: alias() has to return it trimmed.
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
    // Compared with the function and not with a fixed size, because the default depends on the
    // locale the test runs under. pageSizeFollowsTheLocale checks the two outcomes by name.
    QCOMPARE(chart.pdfPageSize(), defaultPageSize());
    QCOMPARE(chart.lineThickness(), 2.0);
    QCOMPARE(chart.opacity(), 100);
    QCOMPARE(chart.customPointSize(), 15.0);
    QVERIFY(!chart.writeToFile());
    QVERIFY(!chart.isWritingToFile());
    // Both axes start with the same values apart from their custom titles, so the shared fields
    // are checked in one loop and the titles after it.
    for (const ChartAxisSettings &axis : {chart.xAxisSettings(), chart.yAxisSettings()}) {
        QCOMPARE(axis.titleOption, AxisTitleMode::Hidden);
        QVERIFY(axis.showAxis && axis.showGrid && axis.niceValues && axis.showLabels);
        QCOMPARE(axis.maxValue, 10.0);
        QCOMPARE(axis.labelPrecision, 2);
    }
    QCOMPARE(chart.xAxisSettings().customTitle, QString("$(X)"));
    QCOMPARE(chart.yAxisSettings().customTitle, QString("$(Y)"));
    // The axis settings of a new chart have to equal a struct built from the custom title alone,
    // so a changed default must be changed in both places.
    QCOMPARE(chart.xAxisSettings(), ChartAxisSettings("$(X)"));
    QCOMPARE(chart.status(), NodeStatus::NeedsUpdating);
    QCOMPARE(chart.shortSizeText(), QString("0 series / 0 points"));
}

void TstChartNode::cloneKeepsEveryOption()
{
    GraphScene scene;
    ChartNode *chart = chart_test::customChart(31);
    scene.addNode(chart);
    chart->setPos(12.5, -3);
    // The copy is never added to the scene here, so the unique_ptr owns it and deletes it when the
    // test ends.
    std::unique_ptr<Node> copy(chart->clone());
    auto *clone = qobject_cast<ChartNode *>(copy.get());
    QVERIFY(clone);
    QCOMPARE(chart_test::options(*clone), chart_test::options(*chart));
    // The written path has its own getter and is checked on top of the options: a clone carries it
    // over from the original.
    QCOMPARE(clone->writtenPath(), QString("/out/c.pdf"));
    // The copy is a separate item: changing it leaves the original alone.
    clone->setCustomTitle("other");
    clone->setYColumns({});
    QCOMPARE(chart->customTitle(), QString("Title $(X)"));
    QCOMPARE(chart->yColumns().size(), 2);
}

// Types are plain ints so that a row can hold a number no chart type has. Types 0 and 12 share the
// help topic Chart_data but differ in name.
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
    // The number has to come back unchanged: 12 stays 12 and is not replaced by the value for no
    // type.
    chart.setChartType(enumFromInt<ChartType>(type));
    QCOMPARE(int(chart.chartType()), type);
    QCOMPARE(chart.defaultName(), name);
    QCOMPARE(chart.helpTopic(), topic);
    // displayName() gives the default name only while there is no path. For type 1 it reads
    // "Scatter chart" here and "/charts/a.png" once the path is set.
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
    // A new QImage has undefined pixels, so it is filled before anything is painted on it.
    image.fill(Qt::white);
    QPainter painter(&image);
    // Rendering the scene paints its items, which runs the drawing code of the three charts
    // without needing a window.
    scene.render(&painter);
    // The painter is ended before the image is read, so that all drawing is finished by then.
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
    // Both spies are attached before the first process() call and stay for the whole test. The
    // count of 1 checked later therefore also shows that the refused call emitted nothing.
    QSignalSpy started(chart, &Node::processingStart);
    QSignalSpy ended(chart, &Node::processingEnd);

    // Not ready while its input has not run.
    chart->process(false, false);
    QCOMPARE(chart->status(), NodeStatus::NeedsUpdating);
    QCOMPARE(started.count(), 0);

    // The source now makes 4 rows, and it has to run before the chart does: the chart accepts
    // process() only once its input is up to date, and then reports the same 4 rows.
    source->rowsToMake = 4;
    source->process(false, false);
    chart->process(false, false);
    QCOMPARE(chart->status(), NodeStatus::UpToDate);
    QCOMPARE(chart->rowCount(), 4);
    QCOMPARE(chart->columnCount(), 2);
    // A missing choice is a warning and not an error: the chart counts as up to date although no
    // type is selected.
    QCOMPARE(chart->warnings(), QStringList{"Select a chart type"});
    QCOMPARE(started.count(), 1);
    QCOMPARE(ended.count(), 1);
    QCOMPARE(chart->statusText(), QString("Plotted"));

    // Without an input it is done at once, with a warning and nothing to draw.
    lonely->process(false, false);
    QCOMPARE(lonely->status(), NodeStatus::UpToDate);
    QCOMPARE(lonely->warnings(), QStringList{"No transforms or inputs connected"});
    QCOMPARE(lonely->rowCount(), 0);
}

void TstChartNode::pageSizeFollowsTheLocale()
{
    // A default-constructed QLocale is a copy of the current default, so this keeps the value that
    // the last line puts back.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Each check builds a fresh chart after the switch, so no page size from an earlier locale can
    // be left in it.
    QCOMPARE(ChartNode().pdfPageSize(), PageSize::Letter);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(ChartNode().pdfPageSize(), PageSize::A4);
    QLocale::setDefault(before);
}

void TstChartNode::yColumnsDropNullIds()
{
    // An empty stored list reads back as one null id; the chart keeps no such column.
    ChartNode chart;
    // A null id stands on either side of the real one, so dropping only the first or only the last
    // would not be enough.
    chart.setYColumns({ColumnId(), ColumnId(4, 1), ColumnId()});
    QCOMPARE(chart.yColumns(), QList<ColumnId>{ColumnId(4, 1)});
    // The rule also has to hold for a list that comes in through the constructor and not through
    // the setter. listFromString() on an empty string supplies that list.
    std::unique_ptr<ChartNode> read(new ChartNode(
        3, QString(), ChartType::Line, ColumnId(4, 2), XAxisAs::Automatic, false, ColumnId::listFromString(QString()),
        ChartLayout::Grouped, 2, false, QString(), QString(), ImageType::Png, QSize(10, 10), PageSize::A4,
        PageOrientation::Portrait, ChartAxisSettings("$(X)"), ChartAxisSettings("$(Y)"), ChartTheme::Light,
        AxisTitleMode::Automatic, QString(), ChartLegendPosition::Automatic, 2, 100, false,
        AutoCustomChoice::Automatic, 15, 150, QString()));
    QVERIFY(read->yColumns().isEmpty());
    // The empty list is then taken through a run. A chart without Y columns still ends up to date,
    // and the node's warning and the view's placeholder word the same hint differently.
    chart_test::Fixture f(chart_test::table({"X", "Y"}, {{"1", "2"}}));
    f.chart->setChartType(ChartType::Line);
    f.chart->setXColumn(f.id("X"));
    f.chart->setYColumns(read->yColumns());
    QCOMPARE(f.run(), NodeStatus::UpToDate);
    QCOMPARE(f.chart->warnings(), QStringList{"Select one or more data columns for the Y axis"});
    QCOMPARE(f.views().first()->placeholderText(), QString("Select one or more columns for the Y axis"));
}

void TstChartNode::columnsInInputOrder()
{
    chart_test::Fixture f(chart_test::table({"X", "A", "B", "C"}, {{"1", "2", "3", "4"}, {"2", "3", "4", "5"}}));
    // The columns are picked as C, A, B, but the node orders them by their place in the input. X
    // is column 1, so A, B and C come out as 2, 3 and 4, and the series follow that order.
    f.choose(ChartType::Line, "X", {"C", "A", "B"});
    QCOMPARE(f.chart->yColumnNumbers(), (QList<int>{2, 3, 4}));
    QCOMPARE(f.chart->xColumnNumber(), 1);
    QCOMPARE(f.run(), NodeStatus::UpToDate);
    // A facet number of -1 asks for the text of the whole chart, so the names of all Y columns are
    // joined.
    QCOMPARE(f.chart->yColumnsText(-1), QString("A / B / C"));
    QStringList names;
    for (QtCharts::QAbstractSeries *series : f.firstChart()->series())
        names << series->name();
    QCOMPARE(names, (QStringList{"A", "B", "C"}));

    // A column deleted upstream drops out without a word.
    Dataset smaller = f.source->dataset();
    // ColumnIndex counts from 0 while the column numbers count from 1, so index 2 is B, column 3.
    // Once it is gone C moves from 4 to 3, which leaves A and C as 2 and 3.
    smaller.removeColumn(ColumnIndex(2));
    f.setTable(smaller);
    QCOMPARE(f.chart->yColumnNumbers(), (QList<int>{2, 3}));
    QCOMPARE(f.run(), NodeStatus::UpToDate);
    QCOMPARE(f.chart->yColumnsText(-1), QString("A / C"));
    QCOMPARE(f.chart->warnings(), QStringList());
    QCOMPARE(f.chart->seriesCount(), 2);
}

void TstChartNode::texts_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("titleOption");
    QTest::addColumn<QString>("custom");
    QTest::addColumn<bool>("dropX");
    QTest::addColumn<QStringList>("titles");

    // These numbers are cast to ChartLayout and AxisTitleMode in texts(), so they have to keep
    // matching the values of those enums.
    const int grouped = 0, faceted = 1;
    const int automatic = 0, custom = 1, hidden = 2;
    QTest::newRow("custom, grouped")
        << grouped << custom << "Sales $(Y) by $(X)" << false << QStringList{"Sales North / South by Month"};
    // Faceted, there is one title for each Y column and $(Y) gives only that column's name.
    // Grouped, the single title joins the names with slashes.
    QTest::newRow("custom, faceted")
        << faceted << custom << "Sales $(Y) by $(X)" << false
        << QStringList{"Sales North by Month", "Sales South by Month"};
    QTest::newRow("automatic") << grouped << automatic << "" << false << QStringList{"Month vs North / South"};
    // An automatic title needs the X column's name; when the column cannot be found the title is
    // empty, not half filled.
    QTest::newRow("automatic without the X column") << grouped << automatic << "" << true << QStringList{""};
    // The custom text is set here as well, to show that a hidden title ignores it.
    QTest::newRow("hidden") << grouped << hidden << "$(X)" << false << QStringList{""};
    QTest::newRow("markup stays text") << grouped << custom << "<i>$(X)</i> & co" << false
                                       << QStringList{"<i>Month</i> & co"};
}

void TstChartNode::texts()
{
    QFETCH(int, layout);
    QFETCH(int, titleOption);
    QFETCH(QString, custom);
    QFETCH(bool, dropX);
    QFETCH(QStringList, titles);

    chart_test::Fixture f(chart_test::table({"Month", "North", "South"}, {{"Jan", "1", "2"}, {"Feb", "3", "4"}}));
    f.choose(ChartType::Line, "Month", {"North", "South"}, ChartLayout(layout));
    f.chart->setTitleOption(AxisTitleMode(titleOption));
    f.chart->setCustomTitle(custom);
    // This id belongs to no column of the table, so the chart has an X column selected that it
    // cannot find.
    if (dropX)
        f.chart->setXColumn(ColumnId(999, 1));
    QCOMPARE(f.run(), NodeStatus::UpToDate);
    const QList<ChartView *> views = f.views();
    // The sizes are compared first because the loop goes by the number of titles, and at() needs
    // an index that exists in the list of views.
    QCOMPARE(views.size(), titles.size());
    for (int i = 0; i < titles.size(); ++i) {
        // Layout 1 is faceted, where view i shows facet i. A grouped chart has a single view, and
        // its title is asked for with -1.
        const int facet = layout == 1 ? i : -1;
        QCOMPARE(f.chart->chartTitle(facet), titles.at(i));
        // The chart draws rich text: what it is given is the title escaped.
        QCOMPARE(views.at(i)->chart()->title(), titles.at(i).toHtmlEscaped());
    }
}

void TstChartNode::xAutomaticLooksAtTheFirstHundredRows()
{
    QList<QStringList> rows;
    // Rows 1 to 100 hold numbers and the text follows as row 101, just past the rows that decide,
    // so X counts as numeric. With one turn fewer the text would be row 100 and inside them.
    for (int i = 0; i < 100; ++i)
        rows.append({QString::number(i), "1"});
    rows.append(QStringList{"text", "1"});
    chart_test::Fixture f(chart_test::table({"X", "Y"}, rows));
    f.choose(ChartType::Scatter, "X", {"Y"});
    QVERIFY(!f.chart->xIsText());
    f.chart->setXAxisAs(XAxisAs::Text);
    QVERIFY(f.chart->xIsText());
    f.chart->setXAxisAs(XAxisAs::Automatic);
    // For vertical bars the automatic choice is text, although the same values counted as numbers
    // for a scatter chart.
    f.chart->setChartType(ChartType::VerticalBar);
    QVERIFY(f.chart->xIsText());

    // Long names are cut in titles: 29 characters and an ellipsis.
    Dataset renamed = f.source->dataset();
    // The name has 31 characters and the shortened one 30, the ellipsis included.
    renamed.setColumnName(ColumnIndex(0), QString(31, QLatin1Char('x')));
    f.setTable(renamed);
    f.chart->setChartType(ChartType::Scatter);
    QCOMPARE(f.run(), NodeStatus::UpToDate);
    QCOMPARE(f.chart->xColumnText(), QString(29, QLatin1Char('x')) + QChar(0x2026));
    f.chart->setXAxisTitleOption(AxisTitleMode::Automatic);
    QCOMPARE(f.chart->xAxisTitle(), QString(29, QLatin1Char('x')) + QChar(0x2026));
    f.chart->setXAxisTitleOption(AxisTitleMode::Custom);
    f.chart->setXAxisCustomTitle("[$(X)] $(Y)");
    // In the X axis title only $(X) is replaced, and by the shortened name; $(Y) stays as typed.
    QCOMPARE(f.chart->xAxisTitle(), "[" + QString(29, QLatin1Char('x')) + QChar(0x2026) + "] $(Y)");
}

void TstChartNode::limits_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("yCount");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("across");
    QTest::addColumn<int>("facets");
    QTest::addColumn<bool>("tooManyPoints");
    QTest::addColumn<bool>("tooManyFacetRows");

    const int scatter = 1, vbar = 5, pie = 7, unknown = 12;
    const int grouped = 0, faceted = 1;
    // All series of a grouped chart count together: 3 x 4000 = 12000 points, over the maximum of
    // 10000. The faceted row below has the same data but only 4000 points in each facet, so it
    // passes.
    QTest::newRow("3 x 4000 grouped scatter") << scatter << grouped << 3 << 4000 << 2 << 1 << true << false;
    QTest::newRow("3 x 4000 faceted scatter") << scatter << faceted << 3 << 4000 << 2 << 3 << false << false;
    // 11 facets at 2 across need 6 rows, one more than the 5 allowed. The 10 facets of the next
    // row fill exactly 5.
    QTest::newRow("11 facets at 2 across") << scatter << faceted << 11 << 1 << 2 << 11 << false << true;
    QTest::newRow("10 facets at 2 across") << scatter << faceted << 10 << 1 << 2 << 10 << false << false;
    // Bars have a much lower limit than scatter points: 1001 of them are already too many.
    QTest::newRow("1001 bars") << vbar << grouped << 1 << 1001 << 2 << 1 << true << false;
    QTest::newRow("100 slices") << pie << grouped << 1 << 100 << 2 << 1 << false << false;
    // A type number outside the known ones falls under the limit of 10000, which 10001 rows pass
    // by one.
    QTest::newRow("unknown type: 10000 points") << unknown << grouped << 1 << 10001 << 2 << 1 << true << false;
    // Facets across that only a document can hold count as 1 to 5.
    QTest::newRow("0 across counts as 1") << scatter << faceted << 6 << 1 << 0 << 6 << false << true;
    // Taken as 5 across, 25 facets fill exactly 5 rows, which is still allowed. In the row above,
    // 6 facets at 1 across need 6.
    QTest::newRow("9 across counts as 5") << scatter << faceted << 25 << 1 << 9 << 25 << false << false;
}

void TstChartNode::limits()
{
    QFETCH(int, type);
    QFETCH(int, layout);
    QFETCH(int, yCount);
    QFETCH(int, rows);
    QFETCH(int, across);
    QFETCH(int, facets);
    QFETCH(bool, tooManyPoints);
    QFETCH(bool, tooManyFacetRows);

    QStringList header{"X"};
    // The rows are all alike because only their number matters to the limits.
    QStringList row{"1"};
    for (int i = 0; i < yCount; ++i) {
        header << QStringLiteral("Y%1").arg(i);
        row << QString::number(i);
    }
    QList<QStringList> data;
    for (int i = 0; i < rows; ++i)
        data << row;
    chart_test::Fixture f(chart_test::table(header, data));
    f.choose(ChartType(type), "X", header.mid(1), ChartLayout(layout));
    f.chart->setFacetsAcross(across);
    // The chart is not run here. The source's table is put straight into the chart's dataset,
    // which is enough for the counts and spares drawing thousands of points.
    f.chart->dataset() = f.source->dataset();
    QCOMPARE(f.chart->facetCount(), facets);
    QCOMPARE(f.chart->tooManyPoints(), tooManyPoints);
    QCOMPARE(f.chart->tooManyFacetRows(), tooManyFacetRows);
    // The option reads back as it was set, 0 and 9 included: the range of 1 to 5 applies when rows
    // are counted, not to the stored value.
    QCOMPARE(f.chart->facetsAcross(), across);
}

void TstChartNode::pointLimitWarning_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("maximum");
    // The maximum in the warning is written with the group separator of the default locale, a
    // comma here and a point in the next row.
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << "10,000";
    QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << "10.000";
}

void TstChartNode::pointLimitWarning()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, maximum);
    const QLocale before;
    // The locale has to be set before the run, since the warning text is made with it.
    QLocale::setDefault(locale);
    QList<QStringList> rows;
    for (int i = 0; i < 4000; ++i)
        rows.append({QString::number(i), "1", "2", "3"});
    chart_test::Fixture f(chart_test::table({"X", "A", "B", "C"}, rows));
    f.choose(ChartType::Scatter, "X", {"A", "B", "C"});
    // Too many points make the run fail, unlike a missing choice, which only warns: nothing is
    // plotted and no series remain.
    QCOMPARE(f.run(), NodeStatus::Error);
    QCOMPARE(f.chart->warnings(),
             QStringList{QStringLiteral("Scatter charts can display a maximum of %1 data points (per facet, if faceted) "
                                        "- you can use a 'Sample', 'Filter' or 'Slice' transforms to reduce the amount "
                                        "of data")
                             .arg(maximum)});
    QCOMPARE(f.chart->statusText(), QString("Error plotting"));
    QCOMPARE(f.views().first()->placeholderText(), QString("Too many data points"));
    QCOMPARE(f.chart->seriesCount(), 0);

    // The same data passes once each column has a facet of its own with 4000 points. pointCount()
    // still adds up all facets, and the size text shows 12000 without a separator in either
    // locale.
    f.chart->setLayout(ChartLayout::Faceted);
    QCOMPARE(f.run(), NodeStatus::UpToDate);
    QCOMPARE(f.chart->seriesCount(), 3);
    QCOMPARE(f.chart->pointCount(), 12000);
    QCOMPARE(f.chart->shortSizeText(), QString("3 series / 12000 points"));
    QLocale::setDefault(before);
}

void TstChartNode::runStates()
{
    // The host holds the auto-run flag that the placeholder texts depend on. Declared before the
    // fixture, it is destroyed after it.
    chart_test::TestHost host;
    chart_test::Fixture f(chart_test::table({"X", "Y"}, {{"1", "2"}, {"2", "3"}}));
    f.choose(ChartType::Line, "X", {"Y"});
    QCOMPARE(f.run(), NodeStatus::UpToDate);
    QCOMPARE(f.chart->seriesCount(), 1);
    QVERIFY(!f.chart->isEmpty());

    // Up to date: not run again.
    QSignalSpy started(f.chart, &Node::processingStart);
    f.chart->process(false, false);
    QCOMPARE(started.count(), 0);

    // Marked for an update, the old chart goes at once and the view says why it is empty.
    f.chart->setStatus(NodeStatus::NeedsUpdating, false);
    QCOMPARE(f.chart->seriesCount(), 0);
    QVERIFY(f.chart->isEmpty());
    QCOMPARE(f.views().first()->placeholderText(), QString("Run to update"));
    // Only the flag changes here: the view's text follows it without another run.
    host.autoRun = true;
    QCOMPARE(f.views().first()->placeholderText(), QString("Awaiting update"));

    // A stop asked of the run leaves it waiting.
    const QMetaObject::Connection stopAtStart =
        QObject::connect(&f.scene, &GraphScene::showLogMessage, &f.scene, [&f] { f.scene.requestStop(); });
    // The stop is asked for from inside the run, when the scene logs a message. That comes before
    // the chart's turn, so the chart never starts.
    f.scene.run(RunChanges, true);
    // Without this, later log messages would ask for a stop again.
    QObject::disconnect(stopAtStart);
    QCOMPARE(f.chart->status(), NodeStatus::NeedsUpdating);
    QCOMPARE(started.count(), 0);
    QCOMPARE(f.chart->seriesCount(), 0);

    // A clone has its own grid and no data.
    f.chart->process(false, false);
    // The chart has just been processed again and holds one series, so a clone with none shows
    // that the plotted data is not copied.
    std::unique_ptr<Node> copy(f.chart->clone());
    auto *clone = static_cast<ChartNode *>(copy.get());
    QVERIFY(clone->chartWidget() != f.chart->chartWidget());
    QCOMPARE(clone->seriesCount(), 0);
    QCOMPARE(f.chart->seriesCount(), 1);
}

void TstChartNode::optionSummary()
{
    chart_test::Fixture f(chart_test::table({"Month", "North"}, {{"Jan", "1"}}));
    f.choose(ChartType::VerticalBar, "Month", {"North"});
    f.chart->setWriteToFile(true);
    // Writing to a file is switched on, so the path points into a directory that is deleted
    // together with this object.
    QTemporaryDir dir;
    f.chart->setPath(dir.filePath("x.png"));
    f.run();
    const SummaryRows rows = f.chart->infoTable(false, true);
    QStringList labels;
    for (const SummaryRow &row : rows)
        labels << row.first;
    QCOMPARE(labels.first(), QString("Connections in"));
    QVERIFY(labels.contains("X axis data"));
    QVERIFY(labels.contains("Image type"));
    // The order is checked only at the ends: the connections come first, and the series count and
    // the point count come last. One row and one Y column make one series with one point.
    QCOMPARE(rows.last(), summaryEntry("Chart data points", "1"));
    QCOMPARE(rows.at(rows.size() - 2), summaryEntry("Chart data series", "1"));
}

// A Q_OBJECT class defined in a .cpp file needs the code moc generates for it in the same file, so
// the include below has to stay after the class.
MIROVANE_TEST_MAIN(TstChartNode)
#include "tst_chartnode.moc"
