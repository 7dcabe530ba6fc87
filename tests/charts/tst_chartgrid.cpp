/*
 * Checks how a chart item turns a table and its options into a grid of Qt Charts views: where
 * facets are placed, what the axes, legend, theme and placeholder texts become, and when the drawn
 * objects die. A test builds a Fixture around a small table, usually picks the type and columns
 * with choose(), sets options on f.chart, and calls f.run() to rebuild. It then reads the status,
 * the warnings and the live Qt objects in f.views(). Options must be set before the run whose
 * result is examined; a few tests leave the run out on purpose to see the state in between. Enum
 * options travel through the data tables as plain integers and are cast back in the test.
 */
#include "charts/ChartTestSupport.h"

#include "testmain.h"

#include <QGridLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QLogValueAxis>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

#include <cmath>
#include <limits>

// Qt 5 keeps the chart classes in the QtCharts namespace, so unqualified names such as QLineSeries
// need this.
QT_CHARTS_USE_NAMESPACE

using namespace chart_test;

namespace {

// A table of an X column 1..rows and the given Y columns, each counting up by its own step.
Dataset numbers(int yCount, int rows, double step = 1)
{
    QStringList header{"X"};
    // Headers are Y1, Y2 and so on, counted from 1. yNames() builds the same names, and the two
    // must stay in step or the tests would choose columns that the table lacks.
    for (int i = 0; i < yCount; ++i)
        header << QStringLiteral("Y%1").arg(i + 1);
    QList<QStringList> data;
    // For example, two Y columns and three rows give 1,1,2 then 2,2,4 then 3,3,6. Y1 thus spans 1
    // to the row count, which the expected ranges in guards() rely on.
    for (int r = 0; r < rows; ++r) {
        QStringList row{QString::number(r + 1)};
        for (int i = 0; i < yCount; ++i)
            row << QString::number((r + 1) * step * (i + 1));
        data << row;
    }
    return table(header, data);
}

QStringList yNames(int count)
{
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QStringLiteral("Y%1").arg(i + 1);
    return names;
}

// Gives axis limits as text so that one expected string serves for linear and logarithmic axes.
// arg() writes a double with at most six significant digits and ignores the locale, so the largest
// double reads 1.79769e+308. A null axis, or one of another kind such as a category axis, gives
// "none" because both casts fail.
QString rangeOf(const QAbstractAxis *axis)
{
    if (const auto *value = qobject_cast<const QValueAxis *>(axis))
        return QStringLiteral("%1..%2").arg(value->min()).arg(value->max());
    // QLogValueAxis does not derive from QValueAxis, so the cast above misses it and it needs its
    // own.
    if (const auto *log = qobject_cast<const QLogValueAxis *>(axis))
        return QStringLiteral("%1..%2").arg(log->min()).arg(log->max());
    return QStringLiteral("none");
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the rows for the slot of
// the same name without that ending, so the two names must match, and the types in addColumn must
// agree with those in QFETCH.
class TstChartGrid : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test and each data row. Fixing the locale keeps numbers that are formatted
    // or parsed through the default QLocale the same on every machine.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void facets_data();
    void facets();
    void laterBuildsKeepTheFirstViews();
    void nothingToDrawYet();
    void commonYRange_data();
    void commonYRange();
    void axisOptions_data();
    void axisOptions();
    void legend_data();
    void legend();
    void themes();
    void placeholders();
    void guards_data();
    void guards();
    void rebuildsDeleteTheOldAxes();
    void imageOfAChartBehindItsInput();
    void standaloneWidgetOutlivesNothing();
};

void TstChartGrid::facets_data()
{
    QTest::addColumn<int>("yCount");
    QTest::addColumn<int>("across");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QStringList>("warnings");

    const QString rowsWarning = "A maximum of 5 rows of facets can be displayed";
    const QString acrossWarning = "Try increasing the number of facets across";
    // Cells are "row,column" in the order of the views, filled along a row first: the fourth facet
    // at 3 across starts row 1.
    QTest::newRow("4 at 3 across") << 4 << 3 << QStringList{"0,0", "0,1", "0,2", "1,0"} << QStringList{};
    QTest::newRow("10 at 2 across: 5 rows")
        << 10 << 2 << QStringList{"0,0", "0,1", "1,0", "1,1", "2,0", "2,1", "3,0", "3,1", "4,0", "4,1"}
        << QStringList{};
    // Twelve facets at 2 across need 6 rows, one over the limit of 5, while 3 across would need
    // only 4, so the hint to widen the grid is expected too.
    QTest::newRow("12 at 2 across") << 12 << 2 << QStringList{"0,0"} << QStringList{rowsWarning, acrossWarning};
    // Thirty facets need 6 rows even at 5 across, so the hint about increasing the number is not
    // expected. The 26 facets below are already at 5 across and also need 6 rows.
    QTest::newRow("30 at 2 across") << 30 << 2 << QStringList{"0,0"} << QStringList{rowsWarning};
    QTest::newRow("26 at 5 across") << 26 << 5 << QStringList{"0,0"} << QStringList{rowsWarning};
}

void TstChartGrid::facets()
{
    QFETCH(int, yCount);
    QFETCH(int, across);
    QFETCH(QStringList, cells);
    QFETCH(QStringList, warnings);

    Fixture f(numbers(yCount, 3));
    f.choose(ChartType::Line, "X", yNames(yCount), ChartLayout::Faceted);
    f.chart->setFacetsAcross(across);
    // The row's warnings also decide the status: too many rows of facets is an error, unlike the
    // incomplete choices in nothingToDrawYet(), which leave the node up to date.
    QCOMPARE(f.run(), warnings.isEmpty() ? NodeStatus::UpToDate : NodeStatus::Error);
    QCOMPARE(f.chart->warnings(), warnings);

    ChartWidget *grid = f.chart->chartWidget();
    auto *layout = qobject_cast<QGridLayout *>(grid->layout());
    QVERIFY(layout);
    QStringList placed;
    // Positions are read back from the layout, not worked out from the index, so the order of
    // views() and the placing are both checked.
    for (ChartView *view : grid->views()) {
        int row, column, rowSpan, columnSpan;
        layout->getItemPosition(layout->indexOf(view), &row, &column, &rowSpan, &columnSpan);
        placed << QStringLiteral("%1,%2").arg(row).arg(column);
    }
    QCOMPARE(placed, cells);
    // When the limit is exceeded the grid shrinks to a single view at 0,0 that carries the
    // message, and there are no facet titles to compare.
    if (!warnings.isEmpty()) {
        QCOMPARE(grid->views().first()->placeholderText(), QString("Too many rows of facets"));
        return;
    }
    // Each view draws its own facet, named in its title.
    for (int i = 0; i < grid->views().size(); ++i)
        QCOMPARE(grid->views().at(i)->chart()->title(), QStringLiteral("X vs Y%1").arg(i + 1));
    // Equal stretch on every column keeps the facets the same width.
    for (int i = 0; i < layout->columnCount(); ++i)
        QCOMPARE(layout->columnStretch(i), 1);
}

void TstChartGrid::laterBuildsKeepTheFirstViews()
{
    Fixture f(numbers(4, 3));
    f.choose(ChartType::Line, "X", yNames(4), ChartLayout::Faceted);
    f.run();
    // Raw pointers are kept to prove identity: later builds must reuse these very objects. Once
    // the chart shrinks, the later entries no longer point to live views, so only the leading part
    // is compared.
    const QList<ChartView *> first = f.views();
    QCOMPARE(first.size(), 4);
    // QPointer turns null when its object is destroyed, which makes it possible to ask after the
    // surplus view without touching freed memory.
    QPointer<ChartView> third = first.at(2);
    f.chart->setYColumns({f.id("Y1"), f.id("Y2")});
    f.run();
    QCOMPARE(f.views(), first.mid(0, 2));
    QVERIFY(third.isNull());
    // Grouped: one view for every Y column.
    f.chart->setLayout(ChartLayout::Grouped);
    f.run();
    QCOMPARE(f.views(), first.mid(0, 1));
    // Both Y columns are still chosen, so the one remaining view holds two series.
    QCOMPARE(f.chart->seriesCount(), 2);
}

void TstChartGrid::nothingToDrawYet()
{
    Fixture f(numbers(2, 3));
    f.choose(ChartType::Line, "X", yNames(2), ChartLayout::Faceted);
    f.run();
    QCOMPARE(f.views().size(), 2);
    // The chart was already drawn with two facets, so this covers going back from a finished chart
    // to an incomplete choice, not just starting with one.
    f.chart->setChartType(ChartType::None);
    QCOMPARE(f.run(), NodeStatus::UpToDate);
    QCOMPARE(f.chart->warnings(), QStringList{"Select a chart type"});
    // The views stay, emptied.
    QCOMPARE(f.views().size(), 2);
    QCOMPARE(f.chart->seriesCount(), 0);
    QCOMPARE(f.views().last()->placeholderText(), QString("Select a chart type"));

    f.chart->setChartType(ChartType::Line);
    // A default ColumnId stands for no column. The warning and the placeholder for this case are
    // worded differently, so each is compared with its own text.
    f.chart->setXColumn(ColumnId());
    QCOMPARE(f.run(), NodeStatus::UpToDate);
    QCOMPARE(f.chart->warnings(), QStringList{"Select a data column for the X axis"});
    QCOMPARE(f.views().first()->placeholderText(), QString("Select a column for the X axis"));
}

void TstChartGrid::commonYRange_data()
{
    QTest::addColumn<int>("minOption");
    QTest::addColumn<int>("maxOption");
    QTest::addColumn<QStringList>("ranges");
    // Column A spans 0 to 10 and B spans 5 to 50, so the shared range is their union, 0 to 50.
    QTest::newRow("automatic") << 0 << 0 << QStringList{"0..50", "0..50"};
    // A custom end replaces just that end of the union; the other stays automatic at 50.
    QTest::newRow("custom minimum") << 1 << 0 << QStringList{"-5..50", "-5..50"};
    QTest::newRow("both custom: untouched") << 1 << 1 << QStringList{"-5..100", "-5..100"};
}

void TstChartGrid::commonYRange()
{
    QFETCH(int, minOption);
    QFETCH(int, maxOption);
    QFETCH(QStringList, ranges);

    Fixture f(table({"X", "A", "B"}, {{"1", "0", "5"}, {"2", "10", "50"}}));
    f.choose(ChartType::Scatter, "X", {"A", "B"}, ChartLayout::Faceted);
    // Nice values would round the limits outwards and hide the exact union that the rows expect.
    f.chart->setYAxisNiceValues(false);
    f.chart->setYAxisSameRangeAllFacets(true);
    f.chart->setYAxisMinOption(AutoCustomChoice(minOption));
    // Both custom values are set in every row, also where the option is automatic. The first row
    // thus proves that a stored value has no effect until its option is custom.
    f.chart->setYAxisMinValue(-5);
    f.chart->setYAxisMaxOption(AutoCustomChoice(maxOption));
    f.chart->setYAxisMaxValue(100);
    QCOMPARE(f.run(), NodeStatus::UpToDate);
    QStringList got;
    for (ChartView *view : f.views())
        got << rangeOf(view->yAxis());
    QCOMPARE(got, ranges);
    // Facets with a common range must also share the tick count, or their grid lines would not
    // line up.
    QCOMPARE(f.views().first()->yTickCount(), f.views().last()->yTickCount());

    // Without the option each facet keeps its own range.
    f.chart->setYAxisSameRangeAllFacets(false);
    f.chart->setYAxisMinOption(AutoCustomChoice::Automatic);
    f.chart->setYAxisMaxOption(AutoCustomChoice::Automatic);
    f.run();
    QCOMPARE(rangeOf(f.views().first()->yAxis()), QString("0..10"));
    QCOMPARE(rangeOf(f.views().last()->yAxis()), QString("5..50"));
}

void TstChartGrid::axisOptions_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("yValues");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<QString>("expected");

    // Cast to ChartType in axisOptions(). Each row's options are a space-separated list of
    // key=value, so a value cannot contain a space.
    const int line = 2, hbar = 6;
    // An empty expected text skips the axis check; such rows test the warnings alone.
    QTest::newRow("custom y min = max") << line << "1 2 3" << "ymin=5 ymax=5"
                                        << QStringList{"Y axis minimum (5) should be < Y axis maximum (5)"} << "";
    QTest::newRow("log x from 0")
        << line << "1 2 3" << "xscale=2 xmin=0"
        << QStringList{"X axis minimum should be > 0 for a logarithmic scale"} << "";
    QTest::newRow("log x: both ends, the wrong way round")
        << line << "1 2 3" << "xscale=2 xmin=5 xmax=2"
        << QStringList{"X axis minimum (5) should < X axis maximum (2)"} << "";
    // One bad pair of limits can raise two warnings, and their order is part of the test: first
    // the end that a logarithmic scale cannot take, then the order of the ends.
    QTest::newRow("log y: both ends, the wrong way round")
        << line << "1 2 3" << "yscale=3 ymin=8 ymax=-1"
        << QStringList{"Y axis maximum should be > 0 for a logarithmic scale",
                       "Y axis minimum (8) should be < Y axis maximum (-1)"}
        << "";
    // Data that is all zero has no extent, so the range is widened by half a unit on either side.
    // The ticks are then fractional and no label format is set.
    QTest::newRow("all zero") << line << "0 0 0" << "nice=0" << QStringList{} << "y -0.5..0.5";
    // Five ticks (Qt's default) over 0 to 5 fall on 1.25 and 3.75; over 0 to 8 on whole steps of 2.
    QTest::newRow("format i on fractional ticks")
        << line << "0 5 5" << "nice=0 yformat=6" << QStringList{"Label format 'i' may truncate Y axis values."}
        << "y 0..5 %.2i";
    QTest::newRow("automatic format on whole ticks") << line << "0 4 8" << "nice=0" << QStringList{}
                                                     << "y 0..8 %.2i";
    // Five ticks over 0 to 1 are 0.25 apart, so the whole-number format is not chosen and the
    // label format stays empty. The trailing space is trimmed before the comparison.
    QTest::newRow("automatic format on fractions") << line << "0 1 1" << "nice=0" << QStringList{} << "y 0..1 ";
    QTest::newRow("format f with precision") << line << "0 1 1" << "nice=0 yformat=3 yprecision=4" << QStringList{}
                                             << "y 0..1 %.4f";
    QTest::newRow("horizontal bars: X options on the category axis")
        << hbar << "1 2 3" << "xtitle=Cats" << QStringList{} << "x vertical categories Cats";
}

void TstChartGrid::axisOptions()
{
    QFETCH(int, type);
    QFETCH(QString, yValues);
    QFETCH(QString, options);
    QFETCH(QStringList, warnings);
    QFETCH(QString, expected);

    QList<QStringList> rows;
    const QStringList ys = yValues.split(' ');
    for (int i = 0; i < ys.size(); ++i)
        rows << QStringList{QString::number(i + 1), ys.at(i)};
    Fixture f(table({"X", "Y"}, rows));
    f.choose(ChartType(type), "X", {"Y"});
    // Giving a limit such as ymin also switches its option to custom, since the value alone would
    // be ignored.
    for (const QString &option : options.split(' ', Qt::SkipEmptyParts)) {
        const QString key = option.section('=', 0, 0);
        const QString value = option.section('=', 1);
        if (key == "ymin") {
            f.chart->setYAxisMinOption(AutoCustomChoice::Custom);
            f.chart->setYAxisMinValue(value.toDouble());
        } else if (key == "ymax") {
            f.chart->setYAxisMaxOption(AutoCustomChoice::Custom);
            f.chart->setYAxisMaxValue(value.toDouble());
        } else if (key == "xmin") {
            f.chart->setXAxisMinOption(AutoCustomChoice::Custom);
            f.chart->setXAxisMinValue(value.toDouble());
        } else if (key == "xmax") {
            f.chart->setXAxisMaxOption(AutoCustomChoice::Custom);
            f.chart->setXAxisMaxValue(value.toDouble());
        } else if (key == "xscale") {
            f.chart->setXAxisScale(AxisScale(value.toInt()));
        } else if (key == "yscale") {
            f.chart->setYAxisScale(AxisScale(value.toInt()));
        } else if (key == "nice") {
            f.chart->setYAxisNiceValues(value == "1");
        } else if (key == "yformat") {
            f.chart->setYAxisLabelFormat(NumberFormatLetter(value.toInt()));
        } else if (key == "yprecision") {
            f.chart->setYAxisLabelPrecision(value.toInt());
        } else if (key == "xtitle") {
            f.chart->setXAxisTitleOption(AxisTitleMode::Custom);
            f.chart->setXAxisCustomTitle(value);
        } else {
            // A mistyped key in the table fails the row instead of passing with the option never
            // applied.
            QFAIL(qPrintable("unknown option " + key));
        }
    }
    // Even the rows with unusable limits end up to date: a bad axis option warns but does not fail
    // the node.
    QCOMPARE(f.run(), NodeStatus::UpToDate);
    QCOMPARE(f.chart->warnings(), warnings);
    ChartView *view = f.views().first();
    if (expected.startsWith("y ")) {
        auto *axis = qobject_cast<QValueAxis *>(view->yAxis());
        QVERIFY(axis);
        QCOMPARE(QStringLiteral("y %1 %2").arg(rangeOf(axis), axis->labelFormat()).trimmed(), expected.trimmed());
    } else if (expected.startsWith("x vertical")) {
        // With horizontal bars the categories run up the side, so the X options follow the
        // category axis to the vertical edge and the Y values take the horizontal one.
        auto *axis = qobject_cast<QBarCategoryAxis *>(view->xAxis());
        QVERIFY(axis);
        QCOMPARE(axis->orientation(), Qt::Vertical);
        QCOMPARE(axis->titleText(), QString("Cats"));
        QVERIFY(axis->isTitleVisible());
        QCOMPARE(view->yAxis()->orientation(), Qt::Horizontal);
    }
}

void TstChartGrid::legend_data()
{
    QTest::addColumn<int>("series");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<int>("alignment");
    // Where the legend is hidden the alignment of 0 is a filler that legend() does not compare.
    QTest::newRow("automatic, one") << 1 << 0 << false << 0;
    QTest::newRow("automatic, two") << 2 << 0 << true << int(Qt::AlignBottom);
    // Five and six series straddle the switch: automatic placement is at the bottom up to five and
    // moves to the left at six.
    QTest::newRow("automatic, five") << 5 << 0 << true << int(Qt::AlignBottom);
    QTest::newRow("automatic, six") << 6 << 0 << true << int(Qt::AlignLeft);
    QTest::newRow("top") << 1 << 3 << true << int(Qt::AlignTop);
    QTest::newRow("right") << 6 << 4 << true << int(Qt::AlignRight);
    QTest::newRow("hidden") << 6 << 5 << false << 0;
}

void TstChartGrid::legend()
{
    QFETCH(int, series);
    QFETCH(int, position);
    QFETCH(bool, visible);
    QFETCH(int, alignment);
    Fixture f(numbers(series, 3));
    f.choose(ChartType::Scatter, "X", yNames(series));
    f.chart->setLegendPosition(ChartLegendPosition(position));
    f.run();
    QLegend *legend = f.firstChart()->legend();
    QCOMPARE(legend->isVisible(), visible);
    QVERIFY(legend->showToolTips());
    if (visible)
        QCOMPARE(int(legend->alignment()), alignment);
}

void TstChartGrid::themes()
{
    Fixture f(numbers(1, 3));
    f.choose(ChartType::Line, "X", {"Y1"});
    // The last case casts a number from outside the named themes; it is expected to fall back to
    // the light theme.
    const QList<QPair<ChartTheme, QChart::ChartTheme>> cases{{ChartTheme::Green, QChart::ChartThemeQt},
                                                             {ChartTheme::DarkBlue, QChart::ChartThemeBlueCerulean},
                                                             {ChartTheme(42), QChart::ChartThemeLight}};
    for (const auto &c : cases) {
        f.chart->setTheme(c.first);
        f.run();
        // QChart::setTheme() overwrites the pens of series already in the chart, which is why the
        // order of styling shows up in the checks below.
        QCOMPARE(f.firstChart()->theme(), c.second);
        // The styling comes after the theme, so the theme does not undo it.
        auto *line = qobject_cast<QLineSeries *>(f.firstChart()->series().first());
        QCOMPARE(line->pen().widthF(), 2.0);
        QCOMPARE(line->pen().capStyle(), Qt::RoundCap);
    }
}

void TstChartGrid::placeholders()
{
    Fixture f(numbers(1, 3));
    // value(0) gives a null pointer for an empty list, where first() would not be allowed.
    ChartView *view = f.chart->chartWidget()->views().value(0);
    QVERIFY(!view); // no views before the first build
    f.run();
    view = f.views().first();
    QCOMPARE(view->placeholderText(), QString("Select a chart type"));
    // From here to "Processing..." there is no run: the same view must move on to the next missing
    // choice as setters and status changes arrive.
    f.chart->setChartType(ChartType::Line);
    f.chart->setStatus(NodeStatus::UpToDate, false);
    QCOMPARE(view->placeholderText(), QString("Select a column for the X axis"));
    f.chart->setXColumn(f.id("X"));
    QCOMPARE(view->placeholderText(), QString("Select one or more columns for the Y axis"));
    f.chart->setStatus(NodeStatus::Updating, false);
    QCOMPARE(view->placeholderText(), QString("Processing..."));
    // A chosen column that the input lost leaves the chart hidden and empty.
    f.chart->setYColumns({ColumnId(77, 7)});
    QCOMPARE(f.run(), NodeStatus::UpToDate);
    QCOMPARE(view->placeholderText(), QString("No data"));
    QVERIFY(!view->chart()->isVisible());
    f.chart->setYColumns({f.id("Y1")});
    QCOMPARE(f.run(), NodeStatus::UpToDate);
    QCOMPARE(view->placeholderText(), QString());
    QVERIFY(view->chart()->isVisible());
}

void TstChartGrid::guards_data()
{
    // Values a document can hold that no panel offers: kept as they are, drawn within reason.
    QTest::addColumn<QString>("option");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("drawn");
    QTest::addColumn<QStringList>("warnings");

    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double largest = std::numeric_limits<double>::max();
    const QString tooWide = "Y axis range -1.79769e+308 to 1.79769e+308 is too wide to be drawn";
    // The three point size rows expect limits of 5 and 100 for numbers beyond them, while NaN,
    // which has no nearest limit, gives 15.
    QTest::newRow("point size huge") << "pointSize" << 1e9 << "100" << QStringList{};
    QTest::newRow("point size negative") << "pointSize" << -3.0 << "5" << QStringList{};
    QTest::newRow("point size nan") << "pointSize" << nan << "15" << QStringList{};
    QTest::newRow("precision huge") << "precision" << 1e9 << "%.10f" << QStringList{};
    QTest::newRow("precision negative") << "precision" << -5.0 << "%.1f" << QStringList{};
    QTest::newRow("label format 9") << "format" << 9.0 << "" << QStringList{};
    QTest::newRow("opacity 250") << "opacity" << 250.0 << "255" << QStringList{};
    QTest::newRow("opacity -20") << "opacity" << -20.0 << "0" << QStringList{};
    // Zero across is drawn as one column, so the three facets stack in three rows. Nine across
    // simply puts all three in one row.
    QTest::newRow("facets across 0") << "across" << 0.0 << "0,0 1,0 2,0" << QStringList{};
    QTest::newRow("facets across 9") << "across" << 9.0 << "0,0 0,1 0,2" << QStringList{};
    // A limit that is infinite or NaN counts as not given, so the automatic range of Y1, 1 to 3,
    // remains and no warning is raised.
    QTest::newRow("custom max inf") << "ymax" << inf << "1..3" << QStringList{};
    QTest::newRow("custom min nan") << "ymin" << nan << "1..3" << QStringList{};
    // Each end is finite, but the width is twice the largest double and overflows to infinity. The
    // custom range is dropped with a warning and the automatic one is used.
    QTest::newRow("custom range of the largest doubles") << "yrange" << largest << "1..3" << QStringList{tooWide};
    QTest::newRow("largest custom minimum alone") << "ymin" << -largest << "-1.79769e+308..3" << QStringList{};
    QTest::newRow("largest custom minimum alone, nice values") << "yminNice" << -largest << "-1.79769e+308..3"
                                                               << QStringList{};
    // The same two ends coming from the data are kept and raise no warning, unlike the custom
    // range above.
    QTest::newRow("data from the lowest to the largest double") << "data" << largest
                                                                << "-1.79769e+308..1.79769e+308" << QStringList{};
    // A quarter of the largest double on each side makes a width of half the largest, which still
    // fits in a double.
    QTest::newRow("custom range just finite") << "yrange" << largest / 4 << "-4.49423e+307..4.49423e+307"
                                              << QStringList{};
}

void TstChartGrid::guards()
{
    QFETCH(QString, option);
    QFETCH(double, value);
    QFETCH(QString, drawn);
    QFETCH(QStringList, warnings);

    Fixture f(numbers(3, 3));
    f.choose(option == "pointSize" ? ChartType::Scatter : ChartType::Line, "X", yNames(3),
             option == "across" ? ChartLayout::Faceted : ChartLayout::Grouped);
    f.chart->setYAxisNiceValues(false);
    if (option == "pointSize") {
        f.chart->setPointSizeOption(AutoCustomChoice::Custom);
        f.chart->setCustomPointSize(value);
    } else if (option == "precision") {
        f.chart->setYAxisLabelFormat(NumberFormatLetter::f);
        // Converting a double outside the range of int is undefined behaviour, so the value is
        // limited before the cast.
        f.chart->setYAxisLabelPrecision(int(std::clamp(value, -1e9, 1e9)));
    } else if (option == "format") {
        f.chart->setYAxisLabelFormat(NumberFormatLetter(int(value)));
    } else if (option == "opacity") {
        f.chart->setOpacity(int(value));
    } else if (option == "across") {
        f.chart->setFacetsAcross(int(value));
    } else if (option == "ymax") {
        f.chart->setYAxisMaxOption(AutoCustomChoice::Custom);
        f.chart->setYAxisMaxValue(value);
    } else if (option == "ymin" || option == "yminNice") {
        f.chart->setYAxisMinOption(AutoCustomChoice::Custom);
        f.chart->setYAxisMinValue(value);
        f.chart->setYAxisNiceValues(option == "yminNice");
    } else if (option == "yrange") {
        f.chart->setYAxisMinOption(AutoCustomChoice::Custom);
        f.chart->setYAxisMinValue(-value);
        f.chart->setYAxisMaxOption(AutoCustomChoice::Custom);
        f.chart->setYAxisMaxValue(value);
    }
    if (option == "data") {
        // Seventeen significant digits let a double survive the trip through text unchanged; with
        // fewer, the table would not hold the true largest value.
        f.setTable(table({"X", "Y1"}, {{"1", QString::number(-value, 'g', 17)}, {"2", QString::number(value, 'g', 17)}}));
        f.chart->setYAxisNiceValues(true);
    }
    // A single Y column for the axis cases, so the automatic range is that of Y1 (1 to 3).
    if (option.startsWith('y') || option == "data")
        f.chart->setYColumns({f.id("Y1")});
    QCOMPARE(f.run(), NodeStatus::UpToDate);
    QCOMPARE(f.chart->warnings(), warnings);

    ChartView *view = f.views().first();
    QString got;
    if (option == "pointSize") {
        got = QString::number(qobject_cast<QScatterSeries *>(view->chart()->series().first())->markerSize());
    } else if (option == "precision" || option == "format") {
        got = qobject_cast<QValueAxis *>(view->yAxis())->labelFormat();
        // An unknown format number must act like the automatic one, which gives either an empty
        // format or "%.2i" depending on the ticks. Both are accepted here, and the text is then
        // emptied to match the row.
        if (option == "format")
            QVERIFY(got.isEmpty() || got == "%.2i");
        got = option == "format" ? QString() : got;
    } else if (option == "opacity") {
        got = QString::number(qobject_cast<QLineSeries *>(view->chart()->series().first())->pen().color().alpha());
    } else if (option == "across") {
        auto *layout = qobject_cast<QGridLayout *>(f.chart->chartWidget()->layout());
        QStringList cells;
        for (ChartView *v : f.views()) {
            int row, column, rowSpan, columnSpan;
            layout->getItemPosition(layout->indexOf(v), &row, &column, &rowSpan, &columnSpan);
            cells << QStringLiteral("%1,%2").arg(row).arg(column);
        }
        got = cells.join(' ');
    } else {
        got = rangeOf(view->yAxis());
    }
    QCOMPARE(got, drawn);
    // And it can be drawn.
    f.chart->setImageSize(QSize(300, 200));
    QVERIFY(!f.chart->renderImage().isNull());
    // Whatever was drawn, the stored option is the document's.
    if (option == "opacity")
        QCOMPARE(f.chart->opacity(), int(value));
    if (option == "across")
        QCOMPARE(f.chart->facetsAcross(), int(value));
}

void TstChartGrid::rebuildsDeleteTheOldAxes()
{
    Fixture f(numbers(2, 5));
    f.choose(ChartType::Line, "X", yNames(2));
    f.run();
    // QChart::removeAxis() hands the axis back to the caller, so a rebuild that only removed axes
    // would leak them. The pointers turning null proves that they were deleted.
    QPointer<QAbstractAxis> x = f.views().first()->xAxis();
    QPointer<QAbstractAxis> y = f.views().first()->yAxis();
    QPointer<QAbstractSeries> series = f.firstChart()->series().first();
    QVERIFY(x && y && series);
    f.run();
    QVERIFY(x.isNull());
    QVERIFY(y.isNull());
    QVERIFY(series.isNull());
    // One X and one Y axis: a rebuild must replace the old pair, not add to it.
    QCOMPARE(f.firstChart()->axes().size(), 2);

    // Area lines are parented apart from the areas; a rebuild deletes them too.
    f.chart->setChartType(ChartType::Area);
    f.chart->setLayout(ChartLayout::Stacked);
    f.run();
    // In a stack the last area rests on the one below it, so it has a lower line. QAreaSeries does
    // not own its boundary lines, so deleting the area alone would leave them behind.
    auto *area = qobject_cast<QAreaSeries *>(f.firstChart()->series().last());
    QVERIFY(area && area->lowerSeries());
    QPointer<QLineSeries> lower = area->lowerSeries();
    f.views().first()->clear();
    QVERIFY(lower.isNull());
    QVERIFY(f.firstChart()->axes().isEmpty());
    QVERIFY(f.views().first()->isEmpty());
}

void TstChartGrid::imageOfAChartBehindItsInput()
{
    // The input gained columns since the chart last ran: its Y column now lies beyond the chart's
    // own copy of the table. An image asked for before the next run draws nothing from there.
    Fixture f(table({"X", "Y"}, {{"1", "2"}, {"2", "3"}}));
    f.choose(ChartType::Line, "X", {"Y"});
    QCOMPARE(f.run(), NodeStatus::UpToDate);
    const QList<ColumnId> ids = f.source->dataset().columnIds();
    Dataset wider = table({"X", "A", "B", "Y"}, {{"1", "a", "b", "2"}, {"2", "a", "b", "3"}});
    // X and Y keep their old IDs around two new columns, so the chart's choice follows Y by ID to
    // its new place.
    wider.setColumnIds({ids.at(0), ColumnId(90, 1), ColumnId(90, 2), ids.at(1)});
    f.source->dataset() = wider;
    // Column numbers count from 1: Y is number 4 in the input, while the chart's copy from the
    // last run has just 2 columns. Using that number on the copy would read past its end.
    QCOMPARE(f.chart->yColumnNumbers(), QList<int>{4});
    QCOMPARE(f.chart->dataset().columnCount(), 2);
    f.chart->setImageSize(QSize(200, 150));
    QVERIFY(!f.chart->renderImage().isNull());
    QCOMPARE(f.run(), NodeStatus::UpToDate);
    QCOMPARE(f.chart->seriesCount(), 1);
}

void TstChartGrid::standaloneWidgetOutlivesNothing()
{
    // Shown in a window of its own, the grid goes with the item that owns it.
    auto window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(window.get());
    {
        Fixture f(numbers(2, 5));
        f.choose(ChartType::Line, "X", yNames(2), ChartLayout::Faceted);
        f.run();
        // Adding the grid to this layout makes the window its parent, so deleting the chart item
        // must take the grid out of a window that lives on.
        layout->addWidget(f.chart->chartWidget());
        window->resize(600, 400);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCOMPARE(window->findChildren<ChartView *>().size(), 2);
        delete f.chart;
        QCOMPARE(window->findChildren<ChartView *>().size(), 0);
        // Lets the event loop deliver what is still queued for the window, so that an event
        // reaching for the deleted views would show up here.
        QTest::qWait(20);
    }

    // A window that deletes the grid leaves the item able to draw again.
    Fixture f(numbers(1, 5));
    f.choose(ChartType::Line, "X", {"Y1"});
    f.run();
    auto *host = new QWidget;
    (new QVBoxLayout(host))->addWidget(f.chart->chartWidget());
    host->show();
    QVERIFY(QTest::qWaitForWindowExposed(host));
    // Destroys the grid as a child of the host while the chart item lives on. seriesCount() must
    // then report 0 instead of reaching into the dead widget, and the next run must create a new
    // grid.
    delete host;
    QCOMPARE(f.chart->seriesCount(), 0);
    QCOMPARE(f.run(), NodeStatus::UpToDate);
    QCOMPARE(f.chart->seriesCount(), 1);
}

// Q_OBJECT is used in a source file here, so the moc output has to be included after the class
// definition.
MIROVANE_TEST_MAIN(TstChartGrid)
#include "tst_chartgrid.moc"
