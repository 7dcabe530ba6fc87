// Times the result table on a large table, offscreen in a 1600 x 1000 window:
//   bench_tables <people-N.csv>
// The people table (9 columns, from `python3 gen_data.py N`) is widened to 20 columns by repeating
// its columns; the repeated cells share their texts, as the results of transforms do.
//
// It reports binding and painting the table, a page down with change marking on (1 % of the cells
// changed), a row filter that keeps about 1 % of the rows and clearing it, the statistics of 100,000
// selected cells (and how many statistics a dragged selection asks for), and copying 999 x 1000 cells.

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>

#include <cstdio>

#include "app/ProcessStart.h"
#include "BenchSupport.h"
#include "panels/DataTableModel.h"
#include "panels/DataTableView.h"
#include "data/TableAccess.h"
#include "data/RowBuilder.h"

namespace {

double millisecondsSince(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// The table with its columns repeated up to the given number of columns.
Dataset widened(const Dataset &table, int columns)
{
    Dataset wide;
    wide.setColumnCount(columns);
    RowList rows = RowList::madeFrom(table);
    rows.reserve(table.rowCount());
    RowBuilder row(rows, columns);
    for (int r = 0; r < table.rowCount(); ++r) {
        const RowView cells = rowView(table, RowIndex(r));
        for (int c = 0; c < columns; ++c)
            row.append(cells.at(ColumnIndex(c % cells.size())));
        rows.append(row.finish());
    }
    setRowList(wide, std::move(rows));
    QStringList header;
    for (int c = 0; c < columns; ++c)
        header << QStringLiteral("%1_%2").arg(table.columnName(c % table.columnCount())).arg(c + 1);
    wide.setHeader(header);
    return wide;
}

// Paints the view and its headers now, as the screen would.
void paintNow(DataTableView &view)
{
    view.viewport()->repaint();
    view.horizontalHeader()->viewport()->repaint();
    view.verticalHeader()->viewport()->repaint();
}

void sendKey(QWidget *widget, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

void select(DataTableView &view, int top, int left, int bottom, int right)
{
    DataTableModel *model = view.dataModel();
    view.setCurrentIndex(model->index(top, left));
    view.selectionModel()->select(QItemSelection(model->index(top, left), model->index(bottom, right)),
                                  QItemSelectionModel::ClearAndSelect);
}

// A first name that about 1 % of the rows contain (of the ~90 the generator uses), for the filter.
QString filterTextNearOnePercent(const DataTableModel &model, int rows)
{
    const QStringList candidates{"søren", "zoë", "ólafur", "łukasz", "björn", "amélie", "lucía"};
    QString best;
    double bestGap = 1.0;
    for (const QString &candidate : candidates) {
        const double share = double(model.rowsContaining(candidate).size()) / rows;
        if (qAbs(share - 0.01) < bestGap) {
            bestGap = qAbs(share - 0.01);
            best = candidate;
        }
    }
    return best;
}

} // namespace

int main(int argc, char *argv[])
{
    startProcess();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::useScratchSettings();
    const std::unique_ptr<BenchNode> people = bench::readPeople(argc, argv, "bench_tables");
    if (!people)
        return 1;
    const Dataset table = widened(people->dataset(), 20);
    const int rows = table.rowCount();
    std::printf("table: %d rows x %d columns\n", rows, table.columnCount());

    {
        DataTableView view(nullptr, true);
        view.resize(1600, 1000);
        view.show();
        QApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        view.setDataset(&table, nullptr, nullptr);
        view.refresh();
        paintNow(view);
        const double bound = millisecondsSince(timer);
        const bool shared = view.dataModel()->dataset() == &table;
        std::printf("bind, size columns and paint:            %8.1f ms  (table %s)\n", bound,
                    shared ? "shown in place, not copied" : "COPIED");

        // Page down with change marking on, 1 % of the cells changed.
        Dataset changed = table;
        for (qint64 cell = 0; cell < qint64(rows) * 20; cell += 100) {
            const int r = int(cell / 20);
            const int c = int(cell % 20);
            changed.setCell(r, c, QStringLiteral("changed %1").arg(cell));
        }
        DataTableView marked(nullptr, true);
        marked.resize(1600, 1000);
        marked.setDataset(&changed, nullptr, &table);
        marked.setShowChanges(true);
        marked.show();
        marked.refresh();
        paintNow(marked);
        marked.setCurrentIndex(marked.dataModel()->index(0, 0));
        marked.setFocus();
        QApplication::processEvents();
        double worst = 0;
        double total = 0;
        const int pages = 50;
        for (int i = 0; i < pages; ++i) {
            timer.restart();
            sendKey(&marked, Qt::Key_PageDown);
            paintNow(marked);
            const double ms = millisecondsSince(timer);
            worst = qMax(worst, ms);
            total += ms;
        }
        std::printf("page down, change marking on (%d pages):  %8.2f ms average, %.2f ms worst (row %d)\n", pages,
                    total / pages, worst, marked.currentIndex().row());

        // A row filter that keeps about 1 % of the rows, and clearing it.
        const QString text = filterTextNearOnePercent(*view.dataModel(), rows);
        timer.restart();
        view.dataModel()->rowsContaining(text);
        std::printf("  finding the rows alone:                 %8.1f ms\n", millisecondsSince(timer));
        timer.restart();
        view.applyFilter(text, DataFilterMode::RowData);
        paintNow(view);
        const double filtered = millisecondsSince(timer);
        const int kept = view.dataModel()->rowCount();
        timer.restart();
        view.clearFilter();
        paintNow(view);
        std::printf("row filter '%s' keeping %d rows (%.2f %%): %8.1f ms; clearing it %.1f ms\n", qPrintable(text), kept,
                    100.0 * kept / rows, filtered, millisecondsSince(timer));

        // Statistics of 100,000 cells.
        select(view, 1000, 0, 5999, 19);
        timer.restart();
        const QString summary = view.selectionSummary();
        std::printf("statistics of 100,000 cells:              %8.1f ms  (%s)\n", millisecondsSince(timer),
                    qPrintable(summary));
        timer.restart();
        view.selectionSummary();
        std::printf("statistics asked again, same selection:   %8.3f ms\n", millisecondsSince(timer));

        // A selection dragged out over 200 rows: how many times the statistics are due.
        int asked = 0;
        QObject::connect(&view, &DataTableView::selectedDataCellsChanged, &view, [&view, &asked] {
            view.selectionSummary();
            ++asked;
        });
        view.verticalScrollBar()->setValue(0);
        QWidget *viewport = view.viewport();
        const auto centreOf = [&view](int row) { return view.visualRect(view.dataModel()->index(row, 0)).center(); };
        QMouseEvent press(QEvent::MouseButtonPress, centreOf(0), viewport->mapToGlobal(centreOf(0)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        timer.restart();
        QApplication::sendEvent(viewport, &press);
        const int steps = 40;
        for (int step = 1; step <= steps; ++step) {
            const QPoint at = centreOf(step) + QPoint(step * 30, 0);
            QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
            QApplication::processEvents();
        }
        QMouseEvent release(QEvent::MouseButtonRelease, centreOf(steps), viewport->mapToGlobal(centreOf(steps)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &release);
        std::printf("drag over %d rows: statistics worked out %d times in %.1f ms\n", steps, asked,
                    millisecondsSince(timer));
    }

    {
        // Copying 999 x 1000 cells (no question below a million).
        const Dataset square = widened(people->dataset(), 1000);
        Dataset block;
        block.setColumnCount(1000);
        RowList blockRows = RowList::madeFrom(square);
        for (int r = 0; r < 1000; ++r)
            blockRows.append(sharedRow(square, RowIndex(r)));
        setRowList(block, std::move(blockRows));
        block.setHeader(square.header());
        DataTableView view(nullptr, true);
        view.resize(1600, 1000);
        view.setDataset(&block, nullptr, nullptr);
        view.show();
        view.refresh();
        select(view, 0, 0, 998, 999);
        QElapsedTimer timer;
        timer.start();
        view.copySelectionToClipboard(true, true);
        const QMimeData *data = QApplication::clipboard()->mimeData();
        std::printf("copy 999 x 1000 cells:                    %8.1f ms  (%d characters of text)\n",
                    millisecondsSince(timer), data ? int(data->text().size()) : 0);
    }
    return 0;
}
