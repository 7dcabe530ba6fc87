// Speed of the exploration dialogs' computations on generated data, single-threaded:
//   python3 ../shared/bench/gen_data.py 1000000 --out bench-data
//   build/bench_explore bench-data/people-1000000.csv
// Column values (sampled and whole), character classes, the column values window stepped through
// on all rows, duplicate search (exact, fuzzy, Stop) and the key comparison of two halves, with the
// heap they take above the table.
#include "app/ProcessStart.h"
#include "BenchSupport.h"

#include "data/CharacterClassCounts.h"
#include "data/ColumnSummary.h"
#include "explore/ColFrequenciesDialog.h"
#include "explore/ColumnValues.h"
#include "explore/DatasetComparison.h"
#include "explore/DrilldownDialog.h"
#include "explore/DiffsOverview.h"
#include "explore/ExploreKeysDialog.h"
#include "explore/SamplingComboBox.h"
#include "graph/GraphScene.h"
#include "graph/TransformNode.h"
#include "panels/DataTableModel.h"
#include "settings/Settings.h"
#include "transforms/AllTransforms.h"
#include "transforms/row/DedupeProgress.h"
#include "transforms/row/TransformDedupe.h"
#include "data/TableAccess.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <malloc.h>

namespace {

// Bytes the process has allocated at this moment: uordblks counts blocks in use inside malloc's
// arenas, hblkhd adds the blocks malloc mapped on their own. Large buffers take the second route,
// so leaving that term out would hide most of a big table.
size_t heapInUse()
{
    malloc_trim(0);
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// A stopwatch for one measured step. Construct it right before the work and call print() while the
// results are still in scope: the MB figure is the net change since construction, so it shows what
// the step still holds, not its peak. Setup that should not count belongs above the declaration.
struct Timed
{
    QElapsedTimer timer;
    double cpu = bench::cpuSeconds();
    size_t heap = heapInUse();
    // The member initialisers have already read the processor time and the heap when this body
    // runs, so the wall clock starts last and leaves the first heap walk out of the wall time.
    Timed() { timer.start(); }
    void print(const char *label, const QString &extra = QString())
    {
        // Both sizes become double before the subtraction. As unsigned numbers a heap that shrank
        // would wrap to a huge value; this way it prints as a negative figure.
        const double mb = (double(heapInUse()) - double(heap)) / 1e6;
        std::printf("%-58s %8.3f s (cpu %.3f s) %+9.1f MB  %s\n", label, timer.nsecsElapsed() / 1e9,
                    bench::cpuSeconds() - cpu, mb, qPrintable(extra));
    }
};

// Copies up to count rows starting at from, with the header, into a new table. The range is
// clipped at the end of the source, so a short input gives fewer rows, and a start past the end
// gives a table with a header and no rows.
Dataset firstRows(const Dataset &table, int from, int count)
{
    Dataset part;
    part.setColumnCount(table.columnCount());
    part.setHeader(table.header());
    for (int row = from; row < from + count && row < table.rowCount(); ++row)
        part.appendRow(rowView(table, RowIndex(row)).toList());
    return part;
}

// The table with 1 % of its cells (never the first column's) reading "changed".
Dataset withChangedCells(const Dataset &table)
{
    // Works on its own copy and leaves the argument as it was. Column 0 is left alone because the
    // comparison by id pairs rows on it; changing ids there would turn differing cells into
    // unmatched rows.
    Dataset changed = table;
    for (int row = 0; row < changed.rowCount(); ++row) {
        for (int column = 1; column < changed.columnCount(); ++column) {
            // Spreads the changes evenly and repeatably. Within 100 consecutive rows each column
            // is hit exactly once, on a different row per column: row 3, column 1 gives 93 + 7 =
            // 100 and is changed. With nine columns that makes 8 rows in 100 differ, so about
            // 16,000 of 200,000.
            if ((row * 31 + column * 7) % 100 == 0)
                changed.setCell(RowIndex(row), ColumnIndex(column), QStringLiteral("changed"));
        }
    }
    return changed;
}

// Aligning two tables by rows, comparing them and marking both views' models, as the dialog does.
void compareByRows(const char *label, const Dataset &left, const Dataset &right)
{
    // The models are given the addresses of result.left and result.right, so result is declared
    // before them and destroyed after them. Printing comes before that clean-up, which puts the
    // aligned tables and the models' marks into the heap figure.
    Timed t;
    DatasetComparison result = DatasetComparison::byRowNumbers(left, right);
    DataTableModel leftModel(nullptr, &result.left, nullptr, nullptr);
    DataTableModel rightModel(nullptr, &result.right, nullptr, nullptr);
    result.mark(&leftModel, &rightModel);
    t.print(label, QStringLiteral("%1 rows differ").arg(result.rowDifferences));
}

} // namespace

int main(int argc, char *argv[])
{
    startProcess();
    QApplication app(argc, argv);
    bench::useScratchSettings();
    std::unique_ptr<BenchNode> people = bench::readPeople(argc, argv, "bench_explore");
    if (!people)
        return 1;
    // A reference into the node's table, not a separate copy, so people has to stay alive until
    // main returns.
    const Dataset &table = people->dataset();
    const QStringList dateFormats{QStringLiteral("yyyy-MM-dd")};
    // An optional second argument runs only the parts whose name holds it: values, characters,
    // dialog, duplicates, compare, keys or tree.
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    // Substring match, case-sensitive: "dup" runs the three duplicates blocks, while "a" runs
    // every part but keys and tree. No argument runs everything.
    auto want = [&only](const char *part) { return only.isEmpty() || QString::fromLatin1(part).contains(only); };
    // Zero-based positions, and -1 if the header lacks the name. The parts below use them
    // unchecked, so the input needs the generator's column names.
    const int income = table.header().indexOf(QStringLiteral("income"));
    const int joined = table.header().indexOf(QStringLiteral("joined"));

    if (want("values")) {
        // The row sample is drawn before the stopwatch starts, so only the summary and its
        // formatting are timed.
        const QList<RowIndex> rows = SamplingComboBox::sampleRows(table.rowCount(), 10000);
        Timed t;
        ColumnSummary summary;
        ColumnSummaryOptions options;
        options.topCount = 20;
        options.dateFormats = dateFormats;
        options.maxRowsPerMetric = -1;
        table.columnSummary(summary, ColumnIndex(income), rows, options);
        // The formatted lines are thrown away. Both calls are here for their cost, since the
        // window has to turn the summary into text as well.
        ColumnValues::frequencyLines(summary, rows.size(), true);
        ColumnValues::metricLines(summary, table, ColumnIndex(income), rows.size(), false, false);
        t.print("column values, income, 10,000-row sample");
    }
    // The same work on a numeric and a date column, now over all rows and with date checks and
    // statistics switched on, which the sampled run above leaves out.
    for (int column : {income, joined}) {
        if (!want("values"))
            break;
        // Asking for as many rows as the table has makes the sample the whole table.
        const QList<RowIndex> rows = SamplingComboBox::sampleRows(table.rowCount(), table.rowCount());
        Timed t;
        ColumnSummary summary;
        ColumnSummaryOptions options;
        options.topCount = 20;
        options.checkDates = true;
        options.dateFormats = dateFormats;
        options.computeStatistics = true;
        options.maxRowsPerMetric = -1;
        table.columnSummary(summary, ColumnIndex(column), rows, options);
        ColumnValues::frequencyLines(summary, rows.size(), true);
        ColumnValues::metricLines(summary, table, ColumnIndex(column), rows.size(), true, true);
        t.print(column == income ? "column values, income, all rows, dates+stats"
                                 : "column values, joined, all rows, dates+stats");
    }
    if (want("characters")) {
        Dataset wide;
        const int columns = 50;
        wide.setColumnCount(columns);
        // Builds the 50-column table before timing begins. It reads source rows 0 to 99,999
        // without a bounds check, so the input must have at least 100,000 rows.
        for (int row = 0; row < 100000; ++row) {
            const RowView source = rowView(table, RowIndex(row));
            QStringList texts;
            texts.reserve(columns);
            // Source columns repeat in order to fill the width: with nine of them, column 9 takes
            // source column 0 again and column 49 takes column 4.
            for (int c = 0; c < columns; ++c)
                texts << source.text(ColumnIndex(c % source.size()));
            wide.appendRow(texts);
        }
        Timed t;
        const CharacterClassCounts counts = wide.characterClassCounts(SamplingComboBox::sampleRows(100000, 100000));
        t.print("characters, 100,000 rows x 50 columns", QString::number(counts.total(CharacterClassAll)));
    }
    if (want("characters")) {
        // The Characters view with "All rows" chosen.
        Timed t;
        const CharacterClassCounts counts =
            table.characterClassCounts(SamplingComboBox::sampleRows(table.rowCount(), table.rowCount()));
        // The "9 columns" in the label is fixed text that fits the generated table; it is not
        // derived from the input.
        t.print("characters, all rows x 9 columns", QString::number(counts.total(CharacterClassAll)));
    }
    if (want("dialog")) {
        // The column values window on all rows, as a user steps through it: open it on a column,
        // tick "%" off and on, add the statistics, step to the next column.
        Settings::current()->setSampleComboIndex(100);
        // Settings are written before the dialog is built. setChecked() signals only a real
        // change, so the '%' step below costs two updates only if the box starts ticked.
        Settings::current()->setShowPercentagesInColFrequencies(true);
        const int first = table.header().indexOf(QStringLiteral("first"));
        Timed open;
        ColFrequenciesDialog dialog(nullptr, table, first);
        dialog.show();
        // show() leaves layout and painting to the event loop. Running the pending events inside
        // the timed span, here and after each later step, charges that work to the step that
        // caused it.
        QCoreApplication::processEvents();
        open.print("column values window, first, all rows: open", dialog.samplingCombo()->currentText());
        // The widgets are looked up by object name and used without a null check, so renaming one
        // in the dialog means changing the string here too.
        auto *percent = dialog.findChild<QCheckBox *>(QStringLiteral("m_frequenciesPercentageCheckBox"));
        auto *statistics = dialog.findChild<QCheckBox *>(QStringLiteral("m_includeStatsCheckBox"));
        auto *next = dialog.findChild<QToolButton *>(QStringLiteral("m_nextToolButton"));
        {
            // Each step has its own scope and stopwatch, so its heap figure is relative to what
            // the open dialog already held.
            Timed t;
            percent->setChecked(false);
            percent->setChecked(true);
            QCoreApplication::processEvents();
            t.print("column values window: '%' off and on again");
        }
        {
            Timed t;
            statistics->setChecked(true);
            QCoreApplication::processEvents();
            t.print("column values window: statistics ticked");
        }
        {
            Timed t;
            next->click();
            QCoreApplication::processEvents();
            t.print("column values window: next column (last), with statistics");
        }
        {
            const int from = dialog.shownColumn();
            Timed t;
            // The counter only limits the number of clicks; the dialog moves itself. Starting from
            // column 2 of 9, it clicks for 2 to 7, six times, which matches the 9 - 1 - 2 printed
            // below.
            for (int column = from; column + 1 < table.columnCount(); ++column) {
                next->click();
                QCoreApplication::processEvents();
            }
            t.print("column values window: on through the other columns",
                    QStringLiteral("%1 columns").arg(table.columnCount() - 1 - from));
        }
        statistics->setChecked(false);
    }
    if (want("duplicates")) {
        QList<int> all;
        // findDuplicates() takes column numbers counted from 1, unlike the zero-based indexes used
        // elsewhere here.
        for (int c = 1; c <= table.columnCount(); ++c)
            all << c;
        DedupeProgress progress;
        int nonDupes = 0, dupes = 0;
        Timed t;
        // The returned table is kept until print(), so its memory is part of the figure. The fuzzy
        // run below drops its result at once and shows only what remains after that.
        Dataset result =
            TransformDedupe::findDuplicates(&progress, table, all, true, false, false, 100, 2, false, &nonDupes, &dupes);
        t.print("duplicates, exact on all columns", QStringLiteral("%1 / %2").arg(nonDupes).arg(dupes));
    }
    if (want("duplicates")) {
        const Dataset part = firstRows(table, 0, 5000);
        // The + 1 turns indexOf()'s zero-based position into the one-based number the search
        // expects.
        const int first = part.header().indexOf(QStringLiteral("first")) + 1;
        const int last = part.header().indexOf(QStringLiteral("last")) + 1;
        DedupeProgress progress;
        int nonDupes = 0, dupes = 0;
        Timed t;
        TransformDedupe::findDuplicates(&progress, part, {first, last}, false, false, false, 80, 2, false, &nonDupes,
                                        &dupes);
        t.print("duplicates, 5,000 rows fuzzy first+last at 80%", QStringLiteral("%1 / %2").arg(nonDupes).arg(dupes));
    }
    if (want("duplicates")) {
        // Stop asked for 0.3 s into a long fuzzy search: how long until it returns.
        const Dataset part = firstRows(table, 0, 50000);
        DedupeProgress progress;
        QElapsedTimer timer;
        qint64 askedAt = -1;
        // Without a receiver object the lambda runs directly inside the emitting call, so the stop
        // is requested from within the search. askedAt stays -1 until the first progress report at
        // or after 300 ms, which keeps the request to a single one.
        QObject::connect(&progress, QOverload<double, int, int>::of(&DedupeProgress::processed), [&] {
            if (askedAt < 0 && timer.elapsed() >= 300) {
                askedAt = timer.elapsed();
                progress.requestStop();
            }
        });
        int nonDupes = 0, dupes = 0;
        timer.start();
        TransformDedupe::findDuplicates(&progress, part, {2, 3}, false, false, false, 80, 2, false, &nonDupes, &dupes);
        // Time from the request to the return: asked at 312 ms and back at 340 ms prints 0.028 s.
        // The figure has meaning only if the search lasts beyond 0.3 s, because askedAt is
        // otherwise still -1.
        std::printf("%-58s %8.3f s\n", "duplicates, Stop answered after", (timer.elapsed() - askedAt) / 1e3);
    }
    if (want("compare")) {
        const Dataset first = firstRows(table, 0, 200000);
        const Dataset changed = withChangedCells(first);
        // Aligning, comparing and marking both views' models, as the dialog does.
        compareByRows("compare 200,000 rows, 1% cells differ, by rows", first, changed);
        {
            Timed t;
            DatasetComparison result =
                DatasetComparison::byKeys(first, true, 0, changed, true, 0, true, false, QString());
            DataTableModel left(nullptr, &result.left, nullptr, nullptr);
            DataTableModel right(nullptr, &result.right, nullptr, nullptr);
            result.mark(&left, &right);
            t.print("compare 200,000 rows, 1% cells differ, by id",
                    QStringLiteral("%1 rows differ").arg(result.rowDifferences));
        }
        // The changed copy is built as an argument, before compareByRows() starts its stopwatch,
        // and lives until the call has returned.
        compareByRows("compare all rows, 1% cells differ, by rows", table, withChangedCells(table));
        // Pairs row 0 with row 200,000 and so on, so nearly every row differs, in contrast to the
        // 1 % cases. The strip below is then painted from this densely marked model.
        const Dataset next = firstRows(table, 200000, 200000);
        Timed t;
        DatasetComparison result = DatasetComparison::byRowNumbers(first, next);
        DataTableModel model(nullptr, &result.left, nullptr, nullptr);
        DataTableModel right(nullptr, &result.right, nullptr, nullptr);
        result.mark(&model, &right);
        t.print("compare 200,000 rows against the next 200,000, by rows",
                QStringLiteral("%1 rows differ").arg(result.rowDifferences));
        QTableView view;
        // The view does not own the model. Model, view and strip are declared in this order so
        // that each is destroyed before the one it points to.
        view.setModel(&model);
        view.resize(600, 800);
        DiffsOverview strip;
        strip.resize(30, 800);
        strip.setView(&view);
        strip.setColor(QColor(0x4d, 0x8a, 0xff));
        QImage image(30, 800, QImage::Format_ARGB32);
        QElapsedTimer timer;
        timer.start();
        // render() paints straight into the image, which has the strip's size, without a visible
        // window. The total over 100 repaints is divided back: 250 ms in all prints as 2.5 ms.
        for (int i = 0; i < 100; ++i)
            strip.render(&image);
        std::printf("%-58s %8.3f ms\n", "differences strip repaint", timer.nsecsElapsed() / 1e6 / 100);
    }
    if (want("keys")) {
        const Dataset top = firstRows(table, 0, 500000);
        const Dataset bottom = firstRows(table, 500000, 500000);
        const int email = table.header().indexOf(QStringLiteral("email"));
        Timed t;
        const KeyComparison keys = KeyComparison::compute(top, email, bottom, email, false, 0);
        KeysTableModel model;
        model.setKeys(keys.shown, QStringLiteral("email"), QStringLiteral("email"));
        t.print("keys, first vs last 500,000 rows on email",
                QStringLiteral("%1 keys, %2 in both").arg(keys.shown.size()).arg(keys.inBoth));

        // The window itself over two items holding the halves: opened on email, then the show
        // choice stepped through its three entries.
        GraphScene scene;
        // Puts a finished item into the scene without running anything: the Sort transform is only
        // a carrier, the table is assigned directly and the status is set to up to date. release()
        // passes the transform to the node as a raw pointer.
        const auto holding = [&scene](const Dataset &part) {
            auto *node = new TransformNode(transformRegistry().create(QStringLiteral("Sort")).release());
            scene.addNode(node);
            node->dataset() = part;
            node->setStatus(NodeStatus::UpToDate, false);
            return node;
        };
        TransformNode *topNode = holding(top);
        TransformNode *bottomNode = holding(bottom);
        Settings::current()->setExploreKeysWindowIndex(0);
        Settings::current()->setExploreKeysShowDuplicates(false);
        Timed open;
        // The dialog takes one-based columns, hence email + 1, whereas KeyComparison::compute()
        // above takes the zero-based index.
        ExploreKeysDialog dialog(nullptr, topNode, email + 1, bottomNode, email + 1, true);
        dialog.show();
        QCoreApplication::processEvents();
        open.print("keys window, email on both halves: open",
                   QStringLiteral("%1 keys shown").arg(dialog.keysModel()->rowCount()));
        Timed shows;
        // Index 0 comes last because a combo box signals only when its index changes; from a start
        // at 0, each of the three calls is then a real switch.
        for (int show : {1, 2, 0}) {
            dialog.showCombo()->setCurrentIndex(show);
            QCoreApplication::processEvents();
        }
        shows.print("keys window: show choice stepped through 3 entries",
                    QStringLiteral("%1 keys shown").arg(dialog.keysModel()->rowCount()));
    }
    if (want("tree")) {
        // The drill-down tree of a column's duplicated values: 100,000 values of two rows each.
        QMap<QString, QList<RowIndex>> duplicates;
        // Value 42 becomes "value 000042" with rows 84 and 85. Padding to six digits makes the
        // map's text order the numeric order. Row numbers reach 199,999, so the input should have
        // 200,000 rows or more.
        for (int i = 0; i < 100000; ++i)
            duplicates.insert(QStringLiteral("value %1").arg(i, 6, 10, QLatin1Char('0')),
                              {RowIndex(2 * i), RowIndex(2 * i + 1)});
        Timed t;
        DrilldownDuplicatesDialog dialog(nullptr, table, duplicates);
        dialog.show();
        QCoreApplication::processEvents();
        t.print("duplicates tree of 100,000 values opened", QString::number(dialog.treeWidget()->topLevelItemCount()));
    }
    return 0;
}
