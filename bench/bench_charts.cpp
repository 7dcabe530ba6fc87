// Chart builds, images and PDF pages at the sizes the chart item caps them to, and the memory of
// repeated rebuilds.
//   python3 gen_data.py 1000000 --out DIR
//   bench_charts DIR/people-1000000.csv
// Without a file only the generated-table cases run. With it, a chart straight over the whole
// table is refused (its run reads no cell), and the chart of an even sample of 10,000 rows is run
// with its 1024 x 1024 PNG written, as a console run with a Sample in between would do.
#include "app/ProcessStart.h"
#include "BenchSupport.h"
#include "BenchTableSource.h"

#include "data/ProcessMemory.h"
#include "charts/ChartNode.h"
#include "charts/ChartWidget.h"
#include "graph/GraphScene.h"
#include "graph/RunMode.h"
#include "data/TableAccess.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

namespace {

// X 1..rows and columns Y1.. of a wavy, noisy series each.
Dataset waves(int columns, int rows)
{
    Dataset table;
    // X takes position 0, so series Yc sits at position c and the numbers given to choose() match
    // the names.
    table.setColumnCount(columns + 1);
    QStringList header{QStringLiteral("X")};
    for (int c = 1; c <= columns; ++c)
        header << QStringLiteral("Y%1").arg(c);
    table.setHeader(header);
    for (int r = 0; r < rows; ++r) {
        QStringList row{QString::number(r + 1)};
        // The wave has a height of 100 and gets longer with c, and the remainder adds repeatable
        // noise from 0 to 10. For r = 1 and c = 1 this is 2.000 + 41 / 10, written as 6.100.
        for (int c = 1; c <= columns; ++c)
            row << QString::number(std::sin(r / (50.0 * c)) * 100 + (r * 7919 % 101) / 10.0, 'f', 3);
        table.appendRow(row);
    }
    return table;
}

// Category texts "c1".."cN" with a value each.
Dataset categories(int count)
{
    Dataset table;
    table.setColumnCount(2);
    table.setHeader({QStringLiteral("Name"), QStringLiteral("Value")});
    // Values run from 1 to 91 and are never zero or negative, so each slice or bar has a size. The
    // first ones are 1, 38 and 75; since 37 and 91 share no factor, 91 rows pass before they
    // repeat.
    for (int i = 0; i < count; ++i)
        table.appendRow({QStringLiteral("c%1").arg(i + 1), QString::number(1 + (i * 37) % 91)});
    return table;
}

// One source feeding one chart, ready to be set up with choose() and then timed with run(). Each
// case makes its own, so no setting carries over to the next.
struct Scene
{
    explicit Scene(const Dataset &table)
    {
        source = new BenchTableSource(table, QStringLiteral("data"), true);
        chart = new ChartNode(QStringLiteral("chart"));
        graph.addNode(source);
        graph.addNode(chart);
        graph.addConnection(source, chart);
    }
    ColumnId column(int index) const { return source->dataset().columnId(index); }
    // Takes column positions in the source table and turns them into the ids the chart works with,
    // so it has to be called on a table that has those positions.
    void choose(ChartType type, int x, const QList<int> &ys, ChartLayout layout = ChartLayout::Grouped)
    {
        chart->setChartType(type);
        chart->setXColumn(column(x));
        QList<ColumnId> ids;
        for (int y : ys)
            ids << column(y);
        chart->setYColumns(ids);
        chart->setLayout(layout);
    }
    // The item's whole run: build, and the file when it writes one.
    double run()
    {
        // Marks the chart as out of date, so that a repeated run starts from the same state as the
        // first.
        chart->setStatus(NodeStatus::NeedsUpdating, false);
        QElapsedTimer timer;
        timer.start();
        chart->process(false, false);
        return timer.nsecsElapsed() / 1e9;
    }

    GraphScene graph;
    BenchTableSource *source;
    ChartNode *chart;
};

// Both ends are included: range(1, 5) gives 1, 2, 3, 4, 5. An end below the start gives an empty
// list.
QList<int> range(int from, int to)
{
    QList<int> list;
    for (int i = from; i <= to; ++i)
        list << i;
    return list;
}

void report(const char *label, double seconds, const ChartNode *chart)
{
    // Any status other than up to date is printed as Error, which is also how the refused chart
    // shows.
    std::printf("%-58s %8.3f s  %s, %lld series, %lld points\n", label, seconds,
                chart->status() == NodeStatus::UpToDate ? "OK" : "Error", chart->seriesCount(),
                chart->pointCount());
}

double timeImage(ChartNode *chart, const QSize &size)
{
    chart->setImageSize(size);
    QElapsedTimer timer;
    timer.start();
    // The image is held in a variable until the time is taken, so freeing its pixels is not part
    // of the measurement.
    const QImage image = chart->renderImage();
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (image.size() != size)
        std::printf("  (image of %dx%d, not %dx%d)\n", image.width(), image.height(), size.width(), size.height());
    return seconds;
}

void buildAndDraw(const char *label, Scene &scene)
{
    // The chart is built first, because the image is drawn from what the run leaves in it; this
    // also keeps the two times apart.
    const double build = scene.run();
    const double image = timeImage(scene.chart, QSize(1024, 1024));
    std::printf("%-58s build %6.3f s, 1024x1024 image %6.3f s, %lld series, %lld points\n", label, build, image,
                scene.chart->seriesCount(), scene.chart->pointCount());
}

} // namespace

int main(int argc, char *argv[])
{
    startProcess();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A fixed seed gives QHash the same order from one process to the next, which keeps runs
    // comparable. It is set before any table or chart exists.
    qSetGlobalQHashSeed(0);
    QApplication app(argc, argv);
    bench::useScratchSettings();
    // The folder and the files written to it are deleted when main returns.
    QTemporaryDir folder;

    {
        Scene scene(waves(1, 10000));
        scene.choose(ChartType::Scatter, 0, {1});
        buildAndDraw("Scatter, 10,000 points", scene);
    }
    {
        Scene scene(waves(1, 10000));
        scene.choose(ChartType::Line, 0, {1});
        buildAndDraw("Line, 10,000 points", scene);
    }
    {
        Scene scene(waves(5, 2000));
        // Five series of 2,000 rows make 10,000 points, as many as the single line above, so the
        // two cases differ in layout and not in size.
        scene.choose(ChartType::Line, 0, range(1, 5), ChartLayout::Stacked);
        buildAndDraw("Stacked Line, 5 x 2,000 points", scene);
    }
    {
        Scene scene(categories(1000));
        scene.choose(ChartType::VerticalBar, 0, {1});
        buildAndDraw("Vertical Bar, 1,000 bars", scene);
    }
    {
        Scene scene(categories(100));
        scene.choose(ChartType::Pie, 0, {1});
        buildAndDraw("Pie, 100 slices", scene);
    }
    {
        Scene scene(waves(25, 10000));
        scene.choose(ChartType::Line, 0, range(1, 25), ChartLayout::Faceted);
        // Five across puts the 25 facets in a 5 x 5 grid, with 250,000 points in all.
        scene.chart->setFacetsAcross(5);
        const double build = scene.run();
        report("Line, 25 facets x 10,000 points: build", build, scene.chart);
        scene.chart->setImageSize(QSize(4096, 4096));
        scene.chart->setWriteToFile(true);
        scene.chart->setPath(folder.filePath(QStringLiteral("facets.png")));
        // The same chart is run again with only the file output added, so the difference from the
        // build time above is the cost of drawing and writing the PNG.
        const double run = scene.run();
        report("  the same run with its 4096x4096 PNG written", run, scene.chart);
    }
    {
        Scene scene(waves(2, 5000));
        scene.choose(ChartType::Line, 0, {1, 2});
        scene.chart->setImageType(ImageType::Pdf);
        scene.chart->setPdfPageSize(PageSize::A4);
        scene.chart->setPdfResolution(150);
        scene.chart->setWriteToFile(true);
        scene.chart->setPath(folder.filePath(QStringLiteral("page.pdf")));
        const double seconds = scene.run();
        report("Line, 2 x 5,000 points, A4 PDF at 150 DPI, run", seconds, scene.chart);
        // QFileInfo gives 0 for a file that does not exist, so a size of 0 here means that no PDF
        // was written.
        std::printf("  PDF of %lld bytes\n", QFileInfo(folder.filePath(QStringLiteral("page.pdf"))).size());
    }
    {
        Scene scene(waves(3, 3000));
        scene.choose(ChartType::Area, 0, {1, 2, 3}, ChartLayout::Stacked);
        // One run before the first reading, so that memory taken once by the first build is not
        // counted as growth over the rebuilds.
        scene.run();
        // The reading is in GiB; times 1024 it is in MiB, as printed.
        const double before = processMemoryGiB() * 1024;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < 100; ++i)
            scene.run();
        const double seconds = timer.nsecsElapsed() / 1e9;
        const double after = processMemoryGiB() * 1024;
        std::printf("%-58s %8.3f s  memory %.1f MiB -> %.1f MiB\n", "Stacked Area 3 x 3,000, 100 rebuilds", seconds,
                    before, after);
    }

    if (argc < 2)
        return 0;
    Dataset people;
    QElapsedTimer timer;
    timer.start();
    if (!bench::readTable(argv[1], people)) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    std::printf("read %d rows in %.3f s\n", people.rowCount(), timer.nsecsElapsed() / 1e9);
    // Both names must be in the file's header: indexOf gives -1 for a missing name, and the
    // positions are used below as they are.
    const int age = people.columnNames().indexOf(QStringLiteral("age"));
    const int income = people.columnNames().indexOf(QStringLiteral("income"));
    {
        Scene scene(people);
        scene.choose(ChartType::Scatter, age, {income});
        const double seconds = scene.run();
        report("Scatter straight over the whole table: refused", seconds, scene.chart);
        // value(0) gives an empty text when the list of warnings is empty, where indexing the list
        // would not be allowed.
        std::printf("  %s\n", qPrintable(scene.chart->warnings().value(0)));
    }
    {
        // What Sample's even spread keeps: 10,000 rows spaced evenly through the table.
        Dataset sample;
        // The sample keeps the columns in the order of the full table, so the positions found for
        // age and income hold for it too.
        sample.setColumnCount(people.columnCount());
        sample.setHeader(people.header());
        // A million rows give a step of 100, which takes rows 0, 100 and so on up to 999,900. The
        // lower bound of 1 keeps the loop moving for a table under 10,000 rows. The division
        // rounds down, so the loop also tests the count: 25,000 rows give a step of 2, which would
        // otherwise keep 12,500.
        const int step = std::max(1, people.rowCount() / 10000);
        for (int r = 0; r < people.rowCount() && sample.rowCount() < 10000; r += step)
            sample.appendRow(rowView(people, RowIndex(r)).toList());
        Scene scene(sample);
        scene.choose(ChartType::Scatter, age, {income});
        scene.chart->setWriteToFile(true);
        scene.chart->setPath(folder.filePath(QStringLiteral("sample.png")));
        const double seconds = scene.run();
        report("Scatter of a 10,000-row sample, 1024x1024 PNG, run", seconds, scene.chart);
    }
    return 0;
}
