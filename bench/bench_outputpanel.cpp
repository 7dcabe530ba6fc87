// Times the output panel, offscreen (median of 5 runs each):
//   bench_outputpanel [people.csv]
// - a 1,000,000-row input -> Sort -> Output in the main window: alternating the selection between the
//   Sort and the Output builds and shows each panel with its Data tab current; the process's private
//   memory before and after 100 switches;
// - below a 5,000-column input: the output panel's refresh (the Files column refilled) and the Excel
//   formats dialog opening with 5,000 rows.

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/ProcessStart.h"
#include "BenchSupport.h"
#include "BenchTableSource.h"
#include "app/MainActions.h"
#include "app/MainWindow.h"
#include "canvas/ItemPane.h"
#include "data/ProcessMemory.h"
#include "graph/GraphScene.h"
#include "graph/TransformNode.h"
#include "io/InputNode.h"
#include "io/OutputNode.h"
#include "panels/ExcelColumnFormats.h"
#include "panels/ItemWidget.h"
#include "panels/OutputItemWidget.h"
#include "transform/Parameter.h"
#include "transform/SortColumn.h"
#include "transforms/AllTransforms.h"

namespace {

using bench::median;
using bench::msSince;

// Selecting a node adds it to the selection, so the old one is cleared first to leave this node as
// the only one.
void select(GraphScene *scene, Node *node)
{
    scene->clearSelection();
    node->setSelected(true);
}

// Alternates the selection and checks the pane shows the selected item's panel on its Data tab.
double switchTo(MainWindow &window, Node *node)
{
    QElapsedTimer timer;
    timer.start();
    select(window.scene(), node);
    // Runs inside the timed span, so that work the selection leaves in the event queue, such as
    // layout and painting, is counted.
    QApplication::processEvents();
    const double ms = msSince(timer);
    // The check comes after the time is taken and so costs nothing in the result. The cast gives
    // null for a missing panel or one of another class; a failed check prints a line but the time
    // is still returned.
    auto *panel = qobject_cast<ItemWidget *>(window.itemPane()->panelWidget());
    if (!panel || panel->node() != node || panel->currentTabText() != QLatin1String("Data"))
        std::printf("  the pane did not show the selected item's Data tab\n");
    return ms;
}

void sortThenOutput(const QString &peoplePath)
{
    QTemporaryDir dir;
    // Declared after the folder, so it is destroyed first: the window and its scene are gone
    // before the folder that the Output writes to is deleted.
    MainWindow window;
    window.resize(1400, 900);
    window.show();
    QApplication::processEvents();
    // Switched off before the graph is built; the runs that are timed are the two explicit ones
    // below.
    window.actions()->autoRunAction()->setChecked(false);
    GraphScene *scene = window.scene();

    QElapsedTimer load;
    load.start();
    scene->addInputFiles({peoplePath}, QPointF(0, 0));
    if (InputNode::inScene(scene).size() != 1) {
        std::printf("cannot read %s\n", qPrintable(peoplePath));
        return;
    }
    InputNode *input = InputNode::inScene(scene).first();
    // Unlike the Output further down, the Sort is never connected by hand here: addTransform works
    // from this selection, so the input must be selected first.
    select(scene, input);
    scene->addTransform(transformRegistry().find(QStringLiteral("Sort")));
    // value(0) gives null for an empty list, and the cast passes null on, so one test covers both
    // a missing node and one of the wrong class.
    auto *sort = qobject_cast<TransformNode *>(scene->nodesOfType(Node::TransformType).value(0));
    if (!sort) {
        std::printf("cannot add the Sort\n");
        return;
    }
    // Runs before the sort column is chosen, as columnIdForNumber below needs the Sort's input
    // columns to find an id. The Output isn't in the scene yet.
    scene->run(RunEverything, true);
    auto *output = new OutputNode(FileType::DelimitedText, dir.filePath(QStringLiteral("sorted.csv")), QString(),
                                  QStringLiteral("out"));
    scene->addNode(output);
    output->setPos(0, 400);
    scene->addConnection(sort, output);
    Parameter *columns = sort->transform()->parameter(QStringLiteral("Columns"));
    if (columns)
        columns->setValue(sortColumnsToVariant({SortColumn(columns->columnIdForNumber(2), true)}));
    // Marks the Sort as out of date after its parameter has changed, so that the second run sorts
    // again and feeds the new Output.
    sort->setStatus(NodeStatus::NeedsUpdating, true);
    scene->run(RunEverything, true);
    // The time spans adding the file and both runs. The size in the label is fixed text; the row
    // counts in brackets are the real ones.
    std::printf("%-66s %8.1f s   (%d -> %d -> %d rows)\n", "load, sort and write 1,000,000 rows",
                load.nsecsElapsed() / 1e9, input->dataset().rowCount(), sort->dataset().rowCount(),
                output->dataset().rowCount());

    // One untimed switch to each panel keeps first-use costs out of the samples.
    switchTo(window, sort);
    switchTo(window, output);
    std::vector<double> toSort;
    std::vector<double> toOutput;
    // Going back and forth means each switch leaves the other item's panel, so a pass never
    // selects the item already shown.
    for (int i = 0; i < 5; ++i) {
        toSort.push_back(switchTo(window, sort));
        toOutput.push_back(switchTo(window, output));
    }
    std::printf("%-66s %8.1f ms\n", "select Sort: build and show its panel", median(toSort));
    std::printf("%-66s %8.1f ms\n", "select Output: build and show its panel", median(toOutput));

    const double before = processMemoryGiB();
    // Two switches a pass, so 50 passes make the 100 in the label. Memory that panels fail to give
    // back would show as growth between the two readings.
    for (int i = 0; i < 50; ++i) {
        switchTo(window, sort);
        switchTo(window, output);
    }
    const double after = processMemoryGiB();
    std::printf("%-66s %8.3f GiB -> %.3f GiB\n", "private memory over 100 switches", before, after);
    // Empties the selection and lets the events run while the window still exists, before the
    // locals are destroyed.
    window.scene()->clearSelection();
    QApplication::processEvents();
}

void wideInput()
{
    GraphScene scene;
    auto *source = new BenchTableSource(bench::generatedTable(1000, 5000), QStringLiteral("wide"), true);
    scene.addNode(source);
    QTemporaryDir dir;
    auto *output = new OutputNode(FileType::ExcelXlsx, dir.filePath(QStringLiteral("wide.xlsx")), QString(),
                                  QStringLiteral("out"));
    scene.addNode(output);
    scene.addConnection(source, output);

    // The panel stands alone, without a main window or item pane, so the times below are those of
    // the panel itself.
    OutputItemWidget panel(nullptr, output);
    panel.resize(700, 900);
    panel.show();
    QApplication::processEvents();
    std::vector<double> refill;
    std::vector<double> refresh;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        // Timed without running events, so this is the cost of filling the combo alone; the
        // refresh below has its own restarted timer and includes the events.
        panel.fillFilesColumnCombo();
        refill.push_back(msSince(timer));
        timer.restart();
        panel.refresh();
        QApplication::processEvents();
        refresh.push_back(msSince(timer));
    }
    // The combo's entries are not counted: 5001, one more than the columns, is printed whenever
    // the combo exists, and 0 when it doesn't. It must change along with the table's width above.
    std::printf("%-66s %8.1f ms  (%d entries)\n", "Files column refill, 5,000 columns", median(refill),
                panel.filesColumnCombo() ? 5001 : 0);
    std::printf("%-66s %8.1f ms\n", "output panel refresh, 5,000 columns", median(refresh));

    // Fetched once, outside the timed loop, so each of the five dialogs opens on the same data and
    // the lookup isn't measured.
    const QStringList names = source->columnNames();
    const QList<ExcelCellFormat> formats = output->excelColumnFormats();
    std::vector<double> opens;
    std::vector<double> openCpu;
    std::vector<double> builds;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = bench::cpuSeconds();
        ExcelColumnFormatsDialog dialog(&panel, names, formats);
        // Both wall times start at the same moment, so the build time is a part of the opening
        // time and not an addition to it. The dialog is destroyed at the end of the pass, after
        // the times are taken.
        builds.push_back(msSince(timer));
        dialog.show();
        QApplication::processEvents();
        opens.push_back(msSince(timer));
        openCpu.push_back((bench::cpuSeconds() - cpuStart) * 1000);
        // The dialog must hand back one format per column, here 5,000.
        if (dialog.formats().size() != names.size())
            std::printf("  the dialog lost rows\n");
    }
    std::printf("%-66s %8.1f ms  (cpu %.1f ms; built in %.1f ms)\n", "Excel formats dialog open, 5,000 rows",
                median(opens), median(openCpu), median(builds));
}

} // namespace

int main(int argc, char *argv[])
{
    startProcess();
    // Qt picks its platform plugin while QApplication is being constructed, so the variable must
    // be set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::useScratchSettings();
    // Read after QApplication, which removes the options Qt itself understands from argc and argv,
    // so the first entry left is the path.
    const QString people = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                    : QStringLiteral("/work/bench-data/people-1000000.csv");
    // Needs no file, so its results are printed even when the people table can't be read.
    wideInput();
    sortThenOutput(people);
    return 0;
}
