// Times the transform panel, offscreen (median of 5 runs each):
//   bench_panels
// - opening a Rename Cols panel over a 5,000-column x 1,000-row input, and a panel with a Columns and
//   a Column editor on that input;
// - switching between the panels of two transforms below a 1,000,000-row input;
// - 20 characters typed into a text option with 20 items of 100,000 rows below it, Auto Run on:
//   each keystroke's commit and refresh, and the runs after the pause.

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/ProcessStart.h"
#include "BenchSupport.h"
#include "graph/GraphScene.h"
#include "graph/TransformNode.h"
#include "graph/UndoScope.h"
#include "panels/TransformItemWidget.h"
#include "panels/editors/ParameterWidget.h"
#include "panels/editors/ScalarParameterWidgets.h"
#include "settings/AppContext.h"
#include "settings/Settings.h"
#include "transform/Parameter.h"
#include "transforms/AllTransforms.h"
#include "data/TableAccess.h"

namespace {

using bench::median;
using bench::msSince;

// Answers the Auto Run question from a plain field, with everything else inherited from
// AppContext. The field starts false, so a benchmark has to switch it on itself, as typing() does
// before installing the context.
class AutoRunContext : public AppContext
{
public:
    bool isAutoRunOn() const override { return autoRun; }
    bool autoRun = false;
};

// Passes its input on; declares the options a benchmark asks for.
class PassKind : public Transform
{
public:
    // Each entry in kinds becomes one parameter when createParameters() runs; the default empty
    // list gives a transform with no extra options.
    explicit PassKind(QList<ParameterKind> kinds = {}) : m_kinds(std::move(kinds)) {}
    int typeId() const override { return 995; }
    TransformCategory category() const override { return TransformCategory::Other; }
    bool isAdvanced() const override { return false; }
    bool changesValuesInPlace() const override { return false; }
    bool keepsDrilldown() const override { return false; }
    std::unique_ptr<Transform> clone() const override
    {
        // The copy gets the same kinds, then the parameters, but its execution count starts again
        // at 0.
        auto copy = std::make_unique<PassKind>(m_kinds);
        copyParametersTo(*copy);
        return copy;
    }
    QString displayName() const override { return QStringLiteral("Pass"); }
    QString typeName() const override { return QStringLiteral("Pass"); }
    QString description() const override { return QStringLiteral("Passes its input on."); }
    // No input is allowed so that the same class can also stand at the top of a scene, where
    // addNode() gets a null input.
    int minInputs() const override { return 0; }
    int maxInputs() const override { return 1; }
    bool usesDateFormats() const override { return false; }
    // Keys are numbered from 1 in the order of m_kinds: {Columns, Column} gives "p1" and "p2".
    // typing() finds its editor by the key "p1", so the numbering must stay as it is. Column kinds
    // take the first input as their source, or null when there is none, because value(0) does not
    // fail on an empty list. Other kinds start with the text "abc".
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override
    {
        Transform::createParameters(inputs, useSavedDefaults);
        int n = 0;
        for (ParameterKind kind : m_kinds) {
            const QString key = QStringLiteral("p%1").arg(++n);
            if (isColumnParameterKind(kind))
                addParameter(new Parameter(kind, key, key, inputs.value(0)));
            else
                addParameter(new Parameter(kind, key, key, QVariant(QStringLiteral("abc"))));
        }
    }
    Dataset execute(const QList<DataNode *> &inputs) override
    {
        // Counted before the input is looked at, so a call without an input, which returns an
        // empty Dataset, counts too.
        ++executions;
        return inputs.isEmpty() ? Dataset() : inputs.first()->dataset();
    }
    int executions = 0;

private:
    QList<ParameterKind> m_kinds;
};

// Builds an item that looks as if it had already run. The connection is made first, then the
// parameters are created on the input, whose table is already in place because callers add items
// from the top down.
TransformNode *addNode(GraphScene &scene, Transform *kind, Node *input, const Dataset &table, double y)
{
    auto *node = new TransformNode(kind);
    scene.addNode(node);
    node->setPos(0, y);
    if (input) {
        scene.addConnection(input, node);
        kind->createParameters({input}, false);
    } else {
        kind->createParameters({}, false);
    }
    // The table is put in directly and execute() is not called here, so setting up a scene adds
    // nothing to the execution counts.
    node->dataset() = table;
    node->setStatus(NodeStatus::UpToDate, false);
    return node;
}

// Measures from constructing the panel until the events pending after show() have been handled, so
// the first layout and drawing are part of the figure.
double openPanel(TransformNode *node)
{
    QElapsedTimer timer;
    timer.start();
    auto *panel = new TransformItemWidget(nullptr, node);
    panel->resize(600, 900);
    panel->show();
    QApplication::processEvents();
    // Read before the panel is deleted, which keeps its teardown out of the figure.
    const double ms = msSince(timer);
    delete panel;
    // Handles whatever the deletion left queued, so that it does not fall into the next
    // measurement.
    QApplication::processEvents();
    return ms;
}

void wideInput()
{
    GraphScene scene;
    // Rows come first, then columns: 1,000 rows by 5,000 columns.
    const Dataset table = bench::generatedTable(1000, 5000);
    TransformNode *source = addNode(scene, new PassKind, nullptr, table, 0);
    std::unique_ptr<Transform> rename = transformRegistry().create(QStringLiteral("Rename_Cols"));
    // The node takes a raw pointer, so the registry's unique_ptr gives up ownership here.
    TransformNode *renameNode = addNode(scene, rename.release(), source, table, 200);
    TransformNode *choosers =
        addNode(scene, new PassKind({ParameterKind::Columns, ParameterKind::Column}), source, table, 400);
    std::vector<double> renameTimes;
    std::vector<double> chooserTimes;
    // The two panels take turns, giving five samples for each median.
    for (int i = 0; i < 5; ++i) {
        renameTimes.push_back(openPanel(renameNode));
        chooserTimes.push_back(openPanel(choosers));
    }
    std::printf("%-66s %8.1f ms\n", "Rename Cols panel, 5,000 columns x 1,000 rows: open", median(renameTimes));
    std::printf("%-66s %8.1f ms\n", "Columns + Column editors, 5,000 columns: open", median(chooserTimes));
}

void switchPanels()
{
    GraphScene scene;
    const Dataset table = bench::generatedTable(1000000, 9);
    TransformNode *source = addNode(scene, new PassKind, nullptr, table, 0);
    TransformNode *a = addNode(scene, new PassKind({ParameterKind::Text, ParameterKind::Column}), source, table, 200);
    TransformNode *b = addNode(scene, new PassKind({ParameterKind::Columns}), source, table, 400);
    // Noted before any panel exists. The same cell is asked again after the switches, and a
    // different key means that the item's table has moved to other storage.
    const void *rowsBefore = cellView(a->dataset(), RowIndex(0), ColumnIndex(0)).storageKey();
    std::vector<double> times;
    // The first panel is opened untimed, so that even the first timed round replaces an existing
    // panel.
    TransformItemWidget *panel = new TransformItemWidget(nullptr, a);
    panel->show();
    QApplication::processEvents();
    for (int i = 0; i < 10; ++i) {
        QElapsedTimer timer;
        timer.start();
        // Unlike in openPanel(), the deletion is timed here, since closing the old panel is part
        // of a switch.
        delete panel;
        // Round 0 opens b in place of a, round 1 opens a in place of b, and so on: five switches
        // each way over the ten rounds.
        panel = new TransformItemWidget(nullptr, i % 2 ? a : b);
        panel->resize(600, 900);
        panel->show();
        QApplication::processEvents();
        times.push_back(msSince(timer));
    }
    delete panel;
    const bool sameRows = rowsBefore == cellView(a->dataset(), RowIndex(0), ColumnIndex(0)).storageKey();
    std::printf("%-66s %8.1f ms  (table %s)\n", "switch between two panels below 1,000,000 rows", median(times),
                sameRows ? "not copied" : "COPIED");
}

void typing()
{
    AutoRunContext context;
    context.autoRun = true;
    // Installed before the scene and the panel are made. The context is a local held by address,
    // so it has to be taken out again before this function returns.
    AppContext::setCurrent(&context);
    GraphScene scene;
    const Dataset table = bench::generatedTable(100000, 9);
    auto *kind = new PassKind({ParameterKind::Text});
    TransformNode *edited = addNode(scene, kind, nullptr, table, 0);
    Node *above = edited;
    QList<PassKind *> below;
    for (int i = 0; i < 20; ++i) {
        auto *k = new PassKind;
        // Each item hangs below the previous one, so the 20 form a single chain and an edit at the
        // top concerns them all.
        above = addNode(scene, k, above, table, 200.0 * (i + 1));
        below.append(k);
    }
    // Declared after the scene, so it is destroyed first, while the node it shows still exists.
    TransformItemWidget panel(nullptr, edited);
    panel.resize(600, 900);
    panel.show();
    QApplication::processEvents();
    // Auto run's delay (the panel's own scheduler for the scene), shortened.
    Settings::current()->setProcessingDelay(0.3);
    int steps = 0;
    // The first handler counts its calls in a local variable by reference, which is why both
    // handlers are cleared at the end.
    UndoScope::setHandlers([&](const QString &) { ++steps; }, [] {});

    auto *editor = dynamic_cast<QWidget *>(panel.parameterWidget(QStringLiteral("p1")));
    editor->setFocus();
    std::vector<double> times;
    for (int i = 0; i < 20; ++i) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QElapsedTimer timer;
        timer.start();
        // sendEvent() returns only after the editor has handled the key; processEvents() then runs
        // the work this queued. Both belong to the time of the keystroke.
        QApplication::sendEvent(editor, &press);
        QApplication::processEvents();
        times.push_back(msSince(timer));
    }
    const double worst = *std::max_element(times.begin(), times.end());
    QElapsedTimer wait;
    // The event loop has to keep turning for the delayed run to start, so this polls for 1,500 ms
    // instead of sleeping.
    wait.start();
    while (wait.elapsed() < 1500)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    // The last item's count shows how often runs got to the bottom of the chain. It is not reset
    // after the typing, so a run that started between keystrokes is included.
    std::printf("%-66s %8.2f ms  (worst %.2f ms, %d steps, runs after the pause: %d)\n",
                "keystroke commit and refresh, 20 items x 100,000 rows below (median)", median(times), worst, steps,
                below.last()->executions);
    UndoScope::setHandlers(nullptr, nullptr);
    AppContext::setCurrent(nullptr);
}

} // namespace

int main(int argc, char *argv[])
{
    startProcess();
    // Qt reads the platform when the application object is constructed, so this has to come first.
    // A value already set is kept, which allows a run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::useScratchSettings();
    wideInput();
    switchPanels();
    // typing() leaves the shortened processing delay in the settings, so a benchmark added after
    // it would run with that delay.
    typing();
    return 0;
}
