// Times the input panel and its editors, offscreen (median of 5 runs each):
//   bench_inputpanel [people.csv]
// - the schema dialog over a 5,000-column input: import of the input's names, sort, paste of 5,000
//   names;
// - the fixed-width dialog with 1,000 widths: open, merge all, split one;
// - an input of a 1,000,000-row file (default /work/bench-data/people-1000000.csv): building and
//   showing its panel with the Data tab current, and whether the table was copied.

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QTabWidget>
#include <QTableWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "app/ProcessStart.h"
#include "BenchSupport.h"
#include "data/ProcessMemory.h"
#include "graph/GraphScene.h"
#include "graph/RunMode.h"
#include "io/InputNode.h"
#include "panels/FixedWidthEditors.h"
#include "panels/InputItemWidget.h"
#include "panels/SchemaEditors.h"
#include "widgets/TableWidget.h"
#include "data/TableAccess.h"

namespace {

using bench::median;
using bench::msSince;

// Runs prepare (untimed) and then step (timed) five times; the median in milliseconds.
double timeFive(const std::function<void()> &prepare, const std::function<void()> &step)
{
    std::vector<double> times;
    // Five runs give the median a true middle value, so one slow run does not shift the result.
    for (int i = 0; i < 5; ++i) {
        // An empty std::function throws when called, and fixedWidths() passes nullptr where there
        // is nothing to prepare.
        if (prepare)
            prepare();
        QElapsedTimer timer;
        timer.start();
        step();
        // Handling the queued events before the clock is read counts the layout and painting a
        // step causes, not just its own code.
        QApplication::processEvents();
        times.push_back(msSince(timer));
    }
    return median(times);
}

void report(const char *label, double ms, const char *note = "")
{
    std::printf("%-62s %8.1f ms %s\n", label, ms, note);
}

void schemaDialog()
{
    QStringList names;
    // 7919 shares no factor with 5000, so the numbers 1 to 5000 each come up once, in scrambled
    // order: i = 0, 1, 2 give 1, 2920, 839. That leaves the sort real work to do.
    for (int i = 0; i < 5000; ++i)
        names.append(QStringLiteral("column_%1").arg((i * 7919) % 5000 + 1));
    InputSchema used;
    used.inUse = true;
    used.columnNames = QStringList{QStringLiteral("x")};
    SchemaDialog dialog(nullptr, used, names);
    dialog.show();
    // The first showing is finished here, so that the first timed import does not pay for it.
    QApplication::processEvents();
    report("schema: import 5,000 names", timeFive([&] { dialog.onClearClicked(); }, [&] { dialog.onImportClicked(); }));
    // Importing again before each run brings back the scrambled order; otherwise later runs would
    // sort names already in order.
    report("schema: sort 5,000 names ascending",
           timeFive([&] { dialog.onImportClicked(); }, [&] { dialog.onSortAscendingClicked(); }));
    // The names go on the clipboard as a single row of 5,000 cells, set once and used by both
    // paste timings.
    Dataset line;
    line.setColumnCount(names.size());
    line.appendRow(names, true);
    QApplication::clipboard()->setText(line.toText(0));
    report("schema: paste 5,000 names into an empty table",
           timeFive([&] { dialog.onClearClicked(); }, [&] { dialog.onPasteClicked(); }));
    report("schema: paste 5,000 names below the first of 5,000 rows",
           timeFive(
               [&] {
                   dialog.onImportClicked();
                   dialog.table()->selectRow(0);
               },
               [&] { dialog.onPasteClicked(); }));
}

void fixedWidths()
{
    QList<int> widths;
    // The widths cycle through 1 to 9. 111 full cycles of 45 plus a last width of 1 make a total
    // of 4,996, and each sample line has exactly that length.
    for (int i = 0; i < 1000; ++i)
        widths.append(1 + i % 9);
    int total = 0;
    for (int w : widths)
        total += w;
    QStringList lines;
    for (int i = 0; i < 50; ++i)
        lines.append(QString(total, QLatin1Char('a' + i % 26)));
    // The dialog lives inside the step, so its destruction is timed too, and it must handle its
    // events itself before it goes.
    report("fixed widths: open the dialog with 1,000 widths", timeFive(nullptr, [&] {
               FixedWidthManualDialog dialog(nullptr, widths, lines);
               dialog.show();
               QApplication::processEvents();
           }));
    FixedWidthManualDialog dialog(nullptr, widths, lines);
    dialog.show();
    QApplication::processEvents();
    report("fixed widths: merge 1,000 columns", timeFive(
                                                    [&] {
                                                        // Each run changes the columns, so the full set is
                                                        // put back first; the selection comes after, to
                                                        // cover the restored rows.
                                                        dialog.setWidths(widths);
                                                        dialog.table()->selectAll();
                                                    },
                                                    [&] { dialog.onMergeClicked(); }));
    report("fixed widths: split one of 1,000 columns", timeFive(
                                                           [&] {
                                                               dialog.setWidths(widths);
                                                               dialog.selectColumns({500});
                                                           },
                                                           [&] { dialog.onSplitClicked(); }));
}

void bigInput(const QString &path)
{
    GraphScene scene;
    auto *input = new InputNode(int(FileType::DelimitedText), path, QString(), QString());
    scene.addNode(input);
    QElapsedTimer read;
    read.start();
    scene.run(RunEverything, true);
    std::printf("%-62s %8.1f ms (%d rows)\n", "read the 1,000,000-row input (setup, untimed below)", msSince(read),
                input->dataset().rowCount());
    // With no rows there is no cell (0, 0) to look at below, so the panel is not measured.
    if (input->dataset().rowCount() == 0)
        return;
    // The address behind the first cell stands for the whole table: if it differs after the panels
    // are built, the rows were copied.
    const void *cellBefore = cellView(input->dataset(), RowIndex(0), ColumnIndex(0)).storageKey();
    std::vector<double> times;
    std::vector<double> memory;
    InputItemWidget *panel = nullptr;
    bool dataTab = true;
    for (int i = 0; i < 100; ++i) {
        QElapsedTimer timer;
        timer.start();
        // Replacing the old panel is part of the timed switch; in the first round the pointer is
        // null and the delete does nothing.
        delete panel;
        panel = new InputItemWidget(nullptr, input);
        panel->resize(700, 900);
        panel->show();
        QApplication::processEvents();
        times.push_back(msSince(timer));
        // One round with another tab current makes this false for good.
        dataTab = dataTab && panel->tabWidget()->currentIndex() == 0;
        // Sampled after the clock is read, so it adds nothing to the time. The first sample
        // already includes one built panel.
        memory.push_back(processMemoryGiB() * 1024);
    }
    // The last panel goes while the scene and its input still exist.
    delete panel;
    const bool sameRows = cellBefore == cellView(input->dataset(), RowIndex(0), ColumnIndex(0)).storageKey();
    char note[160];
    std::snprintf(note, sizeof note, "(table %s, Data tab %s, memory %.0f -> %.0f MB over 100 switches)",
                  sameRows ? "not copied" : "COPIED", dataTab ? "current" : "NOT current", memory.front(),
                  memory.back());
    report("input panel of 1,000,000 rows: build and show (median of 100)", median(times), note);
}

} // namespace

int main(int argc, char *argv[])
{
    startProcess();
    // Qt picks its platform plugin when QApplication is constructed, so this must come first. A
    // platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::useScratchSettings();
    schemaDialog();
    fixedWidths();
    bigInput(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/work/bench-data/people-1000000.csv"));
    return 0;
}
