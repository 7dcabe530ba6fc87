/*
 * Runs six charts of different types, layouts and themes, puts their grids into one window and
 * checks that each gets enough room and paints something. Two small tables feed the fixtures, one
 * with month names for X and one with numbers only. Each fixture is run before its grid joins the
 * layout, and the window has to be exposed before sizes and pixels are read.
 */
#include "charts/ChartTestSupport.h"

#include "testmain.h"

#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QtCharts/QLegend>

#include <cmath>

using namespace chart_test;

// Chart grids shown in a real window, side by side, as a panel would embed them: each lays its
// views out, paints its chart and its hint. With MIROVANE_HOLD_MS set the window stays up that
// long, so that a screenshot can be taken of it.
class TstChartWindow : public QObject
{
    Q_OBJECT

private slots:
    void chartsInAWindow();
};

namespace {

// One column name contains markup characters, so a name that could be read as rich text also
// passes through the drawing code.
Dataset months()
{
    const QStringList names{"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug"};
    QList<QStringList> rows;
    for (int i = 0; i < names.size(); ++i)
        rows.append({names.at(i), QString::number(10 + 5 * std::sin(i)), QString::number(8 + i),
                     QString::number(20 - 2 * i), QString::number(3 + i % 3)});
    return table({"Month", "North <b>", "South", "East", "West"}, rows);
}

// The points come from fixed formulas and not from random numbers, so every run plots the same
// picture.
Dataset cloud()
{
    QList<QStringList> rows;
    for (int i = 0; i < 300; ++i)
        rows.append({QString::number(std::sin(i * 0.37) * 50 + i / 6.0), QString::number(std::cos(i * 0.21) * 30 + i / 10.0),
                     QString::number(std::sin(i * 0.11) * 40)});
    return table({"X", "Y", "Z"}, rows);
}

} // namespace

void TstChartWindow::chartsInAWindow()
{
    // Declared before the fixtures, the window is destroyed after them.
    QWidget window;
    window.setWindowTitle("Charts");
    auto *layout = new QGridLayout(&window);

    Fixture scatter(cloud());
    scatter.choose(ChartType::Scatter, "X", {"Y", "Z"});
    scatter.chart->setPointSizeOption(AutoCustomChoice::Custom);
    scatter.chart->setCustomPointSize(8);
    Fixture area(months());
    area.choose(ChartType::Area, "Month", {"North <b>", "South", "East"}, ChartLayout::Stacked);
    area.chart->setTheme(ChartTheme::Brown);
    Fixture bars(months());
    bars.choose(ChartType::VerticalBar, "Month", {"South", "West"});
    bars.chart->setTitleOption(AxisTitleMode::Custom);
    bars.chart->setCustomTitle("$(Y) <i>by</i> $(X)");
    Fixture donut(months());
    donut.choose(ChartType::Donut, "Month", {"South", "West"});
    donut.chart->setTheme(ChartTheme::Dark);
    Fixture facets(months());
    facets.choose(ChartType::Line, "Month", {"North <b>", "South", "East", "West"}, ChartLayout::Faceted);
    facets.chart->setShowLineDataPoints(true);
    facets.chart->setYAxisSameRangeAllFacets(true);
    // No type or columns are chosen for this one, so its grid shows the hint; its run still counts
    // as up to date.
    Fixture waiting(months());

    const QList<Fixture *> fixtures{&scatter, &area, &bars, &donut, &facets, &waiting};
    for (int i = 0; i < fixtures.size(); ++i) {
        Fixture *f = fixtures.at(i);
        QCOMPARE(f->run(), NodeStatus::UpToDate);
        // Three grids go in a row: facets, at index 4, lands in row 1, column 1.
        layout->addWidget(f->chart->chartWidget(), i / 3, i % 3);
    }
    window.resize(1500, 900);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Every grid has its room and its views fill it.
    for (Fixture *f : fixtures) {
        ChartWidget *grid = f->chart->chartWidget();
        QVERIFY(grid->isVisible());
        QVERIFY(grid->width() > 300 && grid->height() > 300);
        for (ChartView *view : grid->views())
            QVERIFY(view->width() > 100 && view->height() > 100);
    }
    // A faceted chart has one view for each of its four Y columns.
    QCOMPARE(facets.views().size(), 4);
    QCOMPARE(scatter.firstChart()->legend()->isVisible(), true);
    QCOMPARE(waiting.views().first()->placeholderText(), QString("Select a chart type"));

    // Each grid paints something of its own on white.
    for (Fixture *f : fixtures) {
        const QImage image = f->chart->chartWidget()->grab().toImage();
        QSet<QRgb> colours;
        // Looking at every seventh pixel in both directions is enough to find the colours and
        // reads about one pixel in 49.
        for (int y = 0; y < image.height(); y += 7)
            for (int x = 0; x < image.width(); x += 7)
                colours.insert(image.pixel(x, y));
        QVERIFY2(colours.size() > 3, qPrintable(f->chart->defaultName()));
    }

    // An unset variable reads as 0, so the test normally ends without waiting.
    const int hold = qEnvironmentVariableIntValue("MIROVANE_HOLD_MS");
    if (hold > 0)
        QTest::qWait(hold);
}

MIROVANE_TEST_MAIN(TstChartWindow)
#include "tst_chartwindow.moc"
