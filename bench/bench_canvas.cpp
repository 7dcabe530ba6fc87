// The canvas at work on a large graph, offscreen at 1600 x 1000:
//   - a full repaint of 500 items (fitted, then at scale 1);
//   - moves of the magnifying lens, each repainting only the areas around the old and new pointer;
//   - opening the context menu and the typed menu of transforms;
//   - Find in data over 50 items of 100,000 rows x 9 columns with a term no cell holds.
//   python3 gen_data.py 1000000 --out DIR
//   bench_canvas DIR/people-1000000.csv        (the first 100,000 rows are used)
// Without a file, a generated table of 100,000 rows x 9 columns is used.
#include "app/ProcessStart.h"
#include "BenchSupport.h"

#include "canvas/FindItemsDialog.h"
#include "canvas/GraphPane.h"
#include "graph/GraphScene.h"
#include "graph/IONode.h"
#include "graph/TransformNode.h"
#include "transforms/AllTransforms.h"
#include "widgets/TypeableMenu.h"

#include <QApplication>
#include <QCursor>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPushButton>

#include <algorithm>
#include <vector>

namespace {

// A file with fewer rows than this is passed over for the generated table, and a longer one is cut
// to it, so the later steps work on the same number of rows either way.
constexpr int Rows = 100000;

// An input that already holds its table.
class TableSource : public IONode
{
public:
    explicit TableSource(const Dataset &table)
        : IONode(0, -1, 0, QString(), QStringLiteral("people"), QStringLiteral("people.csv"), QString(), 1,
                 QLatin1Char(','), QStringLiteral("UTF-8"))
    {
        // The table goes in before the status says the item is up to date, so nothing has to be
        // run to fill it.
        dataset() = table;
        setStatus(NodeStatus::UpToDate, false);
    }

    int type() const override { return InputType; }
    // The copy is built through the constructor, so it comes out holding the same table and
    // already marked up to date.
    Node *clone() const override { return new TableSource(dataset()); }
    QString defaultName() const override { return QStringLiteral("people.csv"); }
    QColor borderColor(bool raw) const override { return sceneColor(ColorRole::InputBorder, raw); }
    QColor boxColor(bool raw) const override { return sceneColor(ColorRole::InputBox, raw); }
    QColor textColor(bool raw) const override { return sceneColor(ColorRole::InputText, raw); }
    bool isReady() const override { return true; }
    int maxInputs() const override { return 0; }
    // The largest 32-bit int, in effect no limit on how many items may be fed from this one.
    int maxOutputs() const override { return 2147483647; }
    QString description() const override { return QString(); }
    QString helpTopic() const override { return QString(); }
    void inputsChanged() override {}
    void updateColumnReferences(const QHash<int, int> &) override {}
    SummaryRows infoTable(bool, bool) const override { return {}; }
    SummaryRows optionList() const override { return {}; }
    QString statusText() const override { return QString(); }
    // There is nothing to load or compute here, so a run goes straight on to the outputs.
    void process(bool recursive, bool releaseInputs) override { processOutputs(recursive, releaseInputs); }
};

Dataset tableFrom(const char *path)
{
    Dataset table;
    // A null path, a failed read and a file that is too short all drop through to the generated
    // table without a message.
    if (path && bench::readTable(path, table) && table.rowCount() >= Rows) {
        table.setRowCount(Rows);
        return table;
    }
    // The table may still hold what a short file left in it. Resizing fixes the shape, and the
    // loops below then overwrite each cell.
    table.resize(Rows, 9);
    table.setHeader({"id", "first", "last", "city", "country", "age", "income", "joined", "email"});
    for (int row = 0; row < Rows; ++row) {
        // The remainders make columns with few or many distinct texts, the same on each run. Row
        // 20000 gets id 20001, City0, age 18 + 50 = 68 and income 1000 + 140000 % 90000 = 51000.
        // The email holds the row number itself, so it never repeats.
        const QStringList cells = {QString::number(row + 1), QStringLiteral("First%1").arg(row % 97),
                                   QStringLiteral("Last%1").arg(row % 331), QStringLiteral("City%1").arg(row % 2000),
                                   QStringLiteral("Country%1").arg(row % 190), QString::number(18 + row % 70),
                                   QString::number(1000 + row * 7 % 90000), QStringLiteral("2019-03-14"),
                                   QStringLiteral("person%1@example.test").arg(row)};
        for (int column = 0; column < 9; ++column)
            table.setCell(row, column, cells[column]);
    }
    return table;
}

// 500 items in rows of chains: a source and nine transforms, each fed by the one before.
void buildCanvas(GraphScene &scene, const Dataset &small)
{
    const auto &prototypes = transformRegistry().prototypes();
    int made = 0;
    // Ten items to a chain make 50 chains for 500 items. The inner loop tests the count too, so
    // the total would stop at 500 even if the chain length did not divide it.
    for (int chain = 0; made < 500; ++chain) {
        Node *last = new TableSource(small);
        scene.addNode(last);
        last->setPos(0, chain * GraphScene::GridHeight * 1.5);
        ++made;
        for (int step = 1; step < 10 && made < 500; ++step, ++made) {
            // Walks on through the registry from chain to chain: chain 0 asks for positions 1 to 9
            // and chain 1 for 10 to 18, until the remainder wraps them round to the start.
            const Transform *prototype = prototypes.at(size_t((chain * 9 + step) % int(prototypes.size()))).get();
            // A chain feeds each transform from exactly one item, so kinds that need more inputs,
            // or take none, are replaced by Sort.
            if (prototype->minInputs() > 1 || prototype->maxInputs() < 1)
                prototype = transformRegistry().find(QStringLiteral("Sort"));
            // The registry keeps its prototype. The node gets a clone of its own, and release()
            // hands it over as a raw pointer that no unique_ptr will delete.
            auto *node = new TransformNode(prototype->clone().release());
            scene.addNode(node);
            node->setPos(step * GraphScene::GridWidth, chain * GraphScene::GridHeight * 1.5);
            scene.addConnection(last, node);
            // Result and status are planted by hand, so no transform has to run to fill the
            // canvas. Transforms in chains 0, 3, 6 and so on need updating and the others are up
            // to date, which puts both states in the picture.
            node->dataset() = small;
            node->setStatus(chain % 3 == 0 ? NodeStatus::NeedsUpdating : NodeStatus::UpToDate, false);
            last = node;
        }
    }
    scene.updateSceneRect();
}

// Collects the regions the viewport paints.
class PaintWatcher : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            regions.append(static_cast<QPaintEvent *>(event)->region());
        // Returning false lets the event go on to the viewport, so watching does not stop the
        // painting.
        return false;
    }
    // Grows by one entry per paint event; the user of the watcher clears it between measurements.
    QList<QRegion> regions;
};

struct Times {
    std::vector<double> ms;
    void add(double value) { ms.push_back(value); }
    double median()
    {
        // Sorts the stored times in place. With an even count the upper of the two middle values
        // is taken: for 10 times that is index 5, the sixth smallest.
        std::sort(ms.begin(), ms.end());
        return ms.empty() ? 0 : ms[ms.size() / 2];
    }
    double worst() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

void fullRepaints(GraphPane &pane, const char *label)
{
    Times times;
    // One repaint outside the clock, so that work done only on the first paint of a view does not
    // count in the times.
    pane.viewport()->repaint();
    for (int i = 0; i < 10; ++i) {
        QElapsedTimer timer;
        timer.start();
        // repaint() paints before it returns, unlike update(), so the timer covers the whole paint
        // without running the event loop.
        pane.viewport()->repaint();
        times.add(timer.nsecsElapsed() / 1e6);
    }
    std::printf("%-44s median %7.2f ms, worst %7.2f ms\n", label, times.median(), times.worst());
}

void lensMoves(GraphPane &pane)
{
    pane.setTransform(QTransform());
    pane.centerOn(4 * GraphScene::GridWidth, 5 * GraphScene::GridHeight);
    pane.onMagnifyUnderCursor(true);
    // Paints still waiting from the new view and from switching the lens on are done here, before
    // the watcher starts to listen.
    QApplication::processEvents();
    PaintWatcher watcher;
    pane.viewport()->installEventFilter(&watcher);
    Times times;
    bool onlyLensAreas = true;
    // The lens starts where the pointer last was.
    QPoint previous = pane.mapFromGlobal(QCursor::pos());
    {
        // An untimed move takes the lens from wherever the real pointer was to a known place, one
        // 12-pixel step left of the first timed position. The first timed move can then be checked
        // against a known old area.
        QMouseEvent first(QEvent::MouseMove, QPoint(488, 400), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(pane.viewport(), &first);
        QApplication::processEvents();
        previous = QPoint(488, 400);
    }
    for (int i = 0; i < 40; ++i) {
        // Moves right by 12 pixels a step, from x 500 to 968, while y runs from 400 to 430 and
        // starts again every seven steps. Step 6 is at (572, 430) and step 7 at (584, 400).
        const QPoint at(500 + 12 * i, 400 + 5 * (i % 7));
        watcher.regions.clear();
        QElapsedTimer timer;
        timer.start();
        QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(pane.viewport(), &move);
        // sendEvent delivers the move at once, but repaints asked for with update() wait for the
        // event loop, so it has to run inside the timed span.
        QApplication::processEvents();
        times.add(timer.nsecsElapsed() / 1e6);
        const QRegion allowed = QRegion(GraphPane::lensArea(previous)).united(GraphPane::lensArea(at));
        for (const QRegion &region : qAsConst(watcher.regions)) {
            // Nothing left after taking away the old and new lens areas means that the painted
            // region lies wholly within them.
            const bool lensOnly = region.subtracted(allowed).isEmpty();
            if (!lensOnly && qEnvironmentVariableIsSet("BENCH_VERBOSE")) {
                const QRect bounds = region.boundingRect();
                std::printf("  painted %d,%d %dx%d\n", bounds.x(), bounds.y(), bounds.width(), bounds.height());
            }
            // One region outside the lens areas turns the flag false for the rest of the run.
            onlyLensAreas = onlyLensAreas && lensOnly;
        }
        previous = at;
    }
    pane.viewport()->removeEventFilter(&watcher);
    pane.onMagnifyUnderCursor(false);
    std::printf("%-44s median %7.2f ms, worst %7.2f ms (%s)\n", "lens move, 500 items at scale 1", times.median(),
                times.worst(), onlyLensAreas ? "only the two lens areas painted" : "LARGER AREAS PAINTED");
}

void menus(GraphPane &pane, GraphScene &scene)
{
    Times context;
    Times typed;
    Node *source = scene.nodes().last();
    {
        // The first menu a process shows loads fonts and style data once; that cost belongs to no
        // particular menu, so it is measured apart.
        QElapsedTimer timer;
        timer.start();
        QMenu plain;
        for (int i = 0; i < 20; ++i)
            plain.addAction(QStringLiteral("Entry %1").arg(i));
        plain.popup(QPoint(400, 300));
        QApplication::processEvents();
        plain.close();
        std::printf("%-44s %7.2f ms\n", "first plain menu of the process", timer.nsecsElapsed() / 1e6);
    }
    for (int i = 0; i < 10; ++i) {
        // Each round starts with the same single item selected, so the context menu is built for
        // the same state every time.
        scene.clearSelection();
        source->setSelected(true);
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<QMenu> menu(pane.createContextMenu(pane.mapFromScene(source->center())));
        if (i == 0 && qEnvironmentVariableIsSet("BENCH_VERBOSE"))
            std::printf("  first context menu built in %.2f ms\n", timer.nsecsElapsed() / 1e6);
        // popup() returns at once, where exec() would wait for a choice. The time covers building
        // the menu, showing it and handling the events that follow.
        menu->popup(QPoint(400, 300));
        QApplication::processEvents();
        context.add(timer.nsecsElapsed() / 1e6);
        menu->close();

        // Restarted after the first menu is closed, so that closing is not charged to the typed
        // menu.
        timer.restart();
        std::unique_ptr<TypeableMenu> typedMenu(pane.createTypedTransformMenu(QStringLiteral("S"), QPoint(400, 300)));
        typedMenu->popup(QPoint(400, 300));
        QApplication::processEvents();
        typed.add(timer.nsecsElapsed() / 1e6);
        typedMenu->close();
    }
    std::printf("%-44s median %7.2f ms, worst %7.2f ms\n", "context menu opens", context.median(), context.worst());
    std::printf("%-44s median %7.2f ms, worst %7.2f ms\n", "typed menu opens", typed.median(), typed.worst());
}

void findInData(const Dataset &table)
{
    GraphScene scene;
    for (int i = 0; i < 50; ++i) {
        // Fifty items with the full table make 5,000,000 rows, or 45 million cells, to go through
        // in each search.
        auto *node = new TableSource(table);
        scene.addNode(node);
        node->setPos(0, i * GraphScene::GridHeight);
    }
    FindItemsDialog dialog(nullptr, &scene);
    // The dialog's fields are reached by object name, so these strings must match the names given
    // in the dialog. With a term that is absent, no item can be settled early by a hit.
    dialog.findChild<QLineEdit *>(QStringLiteral("m_findLineEdit"))->setText(QStringLiteral("zzqx"));
    dialog.findChild<QCheckBox *>(QStringLiteral("m_inDataCheckBox"))->setChecked(true);
    for (bool caseSensitive : {false, true}) {
        dialog.findChild<QCheckBox *>(QStringLiteral("m_caseSensitiveCheckBox"))->setChecked(caseSensitive);
        QElapsedTimer timer;
        timer.start();
        const double cpu = bench::cpuSeconds();
        dialog.onSelectAll();
        std::printf("find in data, 50 x %d x 9, absent, %-17s %7.3f s (cpu %.3f s), %d found\n", Rows,
                    caseSensitive ? "case sensitive" : "ignoring case", timer.nsecsElapsed() / 1e9,
                    bench::cpuSeconds() - cpu, scene.nodes(true).size());
    }
}

} // namespace

int main(int argc, char *argv[])
{
    startProcess();
    // A platform chosen in the environment is respected. The variable must be set before
    // QApplication is constructed, since that is when the platform plugin is loaded.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::useScratchSettings();

    QElapsedTimer load;
    load.start();
    const Dataset table = tableFrom(argc > 1 ? argv[1] : nullptr);
    std::printf("table of %d rows x %d columns in %.2f s\n", table.rowCount(), table.columnCount(),
                load.nsecsElapsed() / 1e9);

    // The canvas items carry only 20 rows each, while the full table is kept for the search at the
    // end.
    Dataset small = table;
    small.setRowCount(20);
    GraphScene scene;
    buildCanvas(scene, small);
    // Declared after the scene, so the pane is destroyed first and does not outlive what it shows.
    GraphPane pane;
    pane.setScene(&scene);
    pane.resize(1600, 1000);
    pane.show();
    // Lets the show and resize events be handled first, so that the fit is worked out for the
    // pane's real size.
    QApplication::processEvents();
    pane.onZoomToFit();
    QApplication::processEvents();
    std::printf("%d items, %d connections\n", scene.nodes().size(), scene.connections().size());
    fullRepaints(pane, "full repaint, 500 items fitted");
    pane.setTransform(QTransform());
    pane.centerOn(4 * GraphScene::GridWidth, 5 * GraphScene::GridHeight);
    fullRepaints(pane, "full repaint, 500 items at scale 1");
    lensMoves(pane);
    menus(pane, scene);
    findInData(table);
    return 0;
}
