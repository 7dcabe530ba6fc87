// Times the shared option widgets on wide tables, offscreen:
//   bench_widgets
// - a 20,000-column chooser: filling it and filtering its names;
// - the single-column editor over 5,000 columns: building it;
// - copying 100,000 cells of a values table;
// - one keystroke in a text option of a document of 20 items of 100,000 rows each, committed as an
//   undo step the way the main window takes it (a copy of the scene, compared when the step ends).
// The items hold a generated table of 100,000 rows and 9 columns.

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>

#include <cstdio>

#include "app/ProcessStart.h"
#include "BenchSupport.h"
#include "graph/GraphScene.h"
#include "graph/TransformNode.h"
#include "graph/UndoScope.h"
#include "panels/editors/ScalarParameterWidgets.h"
#include "panels/editors/SingleColumnFilteredParameterWidget.h"
#include "transform/Parameter.h"
#include "widgets/DelayedFilterEdit.h"
#include "widgets/MultipleColumnsWidget.h"
#include "widgets/ValuesTableWidget.h"

namespace {

using bench::msSince;

// A kind with one text option that passes its input on.
class TextKind : public Transform
{
public:
    // This is the only parameter the kind adds, so parameters().first() finds it both in clone()
    // and in keystroke().
    TextKind() { addParameter(new Parameter(ParameterKind::Text, QStringLiteral("Text"), QStringLiteral("Text"),
                                            QVariant(QStringLiteral("abc")))); }
    int typeId() const override { return 996; }
    TransformCategory category() const override { return TransformCategory::Other; }
    bool isAdvanced() const override { return false; }
    bool changesValuesInPlace() const override { return false; }
    bool keepsDrilldown() const override { return false; }
    // The new TextKind has already added its own parameter holding "abc", so only the value has to
    // be carried over. Without that line a cloned scene would differ from its source as soon as
    // the text had been edited, and the comparison at the end of an undo step would no longer mean
    // anything.
    std::unique_ptr<Transform> clone() const override
    {
        auto copy = std::make_unique<TextKind>();
        copy->parameters().first()->setValue(parameters().first()->value());
        return copy;
    }
    QString displayName() const override { return QStringLiteral("Text"); }
    QString typeName() const override { return QStringLiteral("Text"); }
    QString description() const override { return QString(); }
    int minInputs() const override { return 0; }
    int maxInputs() const override { return 1; }
    bool usesDateFormats() const override { return false; }
    // minInputs() is 0, so a run without an input is allowed and gives an empty table.
    Dataset execute(const QList<DataNode *> &inputs) override
    {
        return inputs.isEmpty() ? Dataset() : inputs.first()->dataset();
    }
};

void chooser()
{
    QStringList names;
    QStringList samples;
    // Names count from 1 and indexes from 0, so index 19999, the last one handed to setColumns(),
    // is "column_20000".
    for (int c = 0; c < 20000; ++c) {
        names.append(QStringLiteral("column_%1").arg(c + 1));
        samples.append(QStringLiteral("( %1, %2, … )").arg(c).arg(c * 7));
    }
    MultipleColumnsWidget widget;
    widget.resize(400, 600);
    widget.show();
    QElapsedTimer timer;
    timer.start();
    widget.setColumns(names, samples, {0, 5, 19999});
    // Painting waits in the event queue after setColumns(), so the queue is emptied before the
    // clock is read; otherwise only the filling would be timed.
    QApplication::processEvents();
    std::printf("%-60s %8.1f ms\n", "20,000-column chooser: fill and paint", msSince(timer));
    // Each name has a single underscore, directly before its number, so "_19" occurs in the names
    // whose number starts with 19: 1 + 10 + 100 + 1000 = 1111 of the 20,000. The text is set
    // before the timer restarts, which keeps the edit's own work out of the figure.
    widget.filterEdit()->setText(QStringLiteral("_19"));
    timer.restart();
    // The slot is called by name, at once and in this thread, so the figure does not depend on
    // when the edit would have reported the change itself. Renaming the slot still compiles, but
    // the call then fails at run time and nothing is filtered.
    QMetaObject::invokeMethod(&widget, "onFilterChanged");
    QApplication::processEvents();
    std::printf("%-60s %8.1f ms\n", "20,000-column chooser: filter and paint", msSince(timer));
    widget.filterEdit()->setText(QString());
    timer.restart();
    QMetaObject::invokeMethod(&widget, "onFilterChanged");
    QApplication::processEvents();
    std::printf("%-60s %8.1f ms\n", "20,000-column chooser: clear the filter and paint", msSince(timer));
}

// Twenty rows are enough because the width of the table is what is measured. The parameter holds a
// pointer to the node and the editor one to the parameter, so they are declared in that order and
// destroyed in reverse.
void singleColumn()
{
    BenchNode node(bench::generatedTable(20, 5000));
    Parameter parameter(ParameterKind::Column, QStringLiteral("Column"), QStringLiteral("Column"), &node);
    parameter.setValue(parameter.columnVariantForNumber(2500));
    QElapsedTimer timer;
    timer.start();
    SingleColumnFilteredParameterWidget editor(nullptr, &parameter);
    editor.show();
    QApplication::processEvents();
    std::printf("%-60s %8.1f ms\n", "single-column editor over 5,000 columns: build and show", msSince(timer));
}

void valuesCopy()
{
    ValuesTableWidget table;
    table.setColumnCount(10);
    table.setRowCount(10000);
    // Column 3 holds commas and quotes, which make up the harder cells for a copy as delimited
    // text: row 2 has a,"b" 2 there, while its column 5 has 2 * 10 + 5 = 25. The table takes
    // ownership of the items.
    for (int r = 0; r < 10000; ++r) {
        for (int c = 0; c < 10; ++c)
            table.setItem(r, c, new QTableWidgetItem(c == 3 ? QStringLiteral("a,\"b\" %1").arg(r)
                                                            : QString::number(r * 10 + c)));
    }
    // Both corners are inclusive, so this selects 10,000 x 10 cells.
    table.setRangeSelected(QTableWidgetSelectionRange(0, 0, 9999, 9), true);
    QElapsedTimer timer;
    timer.start();
    table.onCopySelectedWithHeader();
    std::printf("%-60s %8.1f ms  (%d characters)\n", "values table: copy 100,000 cells", msSince(timer),
                int(QApplication::clipboard()->text().size()));
}

// Builds the scene by hand, installs handlers that keep undo snapshots in a local list, and then
// sends key presses to one editor. Each press is timed on its own, so the worst one can be shown
// beside the mean.
void keystroke(const Dataset &table)
{
    GraphScene scene;
    QList<TransformNode *> nodes;
    for (int i = 0; i < 20; ++i) {
        auto *node = new TransformNode(new TextKind);
        scene.addNode(node);
        node->setPos(240.0 * i, 0);
        // The table is put straight into the node and the node marked up to date, so the scene
        // looks as if it had been run without running anything.
        node->dataset() = table;
        node->setStatus(NodeStatus::UpToDate, false);
        nodes.append(node);
    }
    QList<GraphScene *> snapshots;
    // The first handler copies the scene before a change and puts the copy at the front of the
    // list. The second drops that copy again if the scene still equals it, so a step that changed
    // nothing leaves no snapshot. Both capture locals by reference.
    UndoScope::setHandlers(
        [&](const QString &hint) {
            GraphScene *copy = scene.clone();
            copy->setUndoHint(hint);
            snapshots.prepend(copy);
        },
        [&] {
            if (!snapshots.isEmpty() && scene.isSameAs(snapshots.first()))
                delete snapshots.takeFirst();
        });
    Parameter *parameter = nodes.at(10)->transform()->parameters().first();
    TextParameterWidget editor(nullptr, parameter);
    editor.show();
    editor.setFocus();
    // The cursor goes to the end with nothing selected, so a typed x is added after "abc" rather
    // than replacing it.
    editor.end(false);
    double worst = 0;
    double total = 0;
    const int keys = 10;
    for (int i = 0; i < keys; ++i) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QElapsedTimer timer;
        timer.start();
        // sendEvent() returns only after the editor has handled the key, so the time includes
        // whatever the editor does directly in response, the scene copy and comparison among it.
        QApplication::sendEvent(&editor, &press);
        const double ms = msSince(timer);
        worst = std::max(worst, ms);
        total += ms;
    }
    std::printf("%-60s %8.2f ms  (worst %.2f ms, value '%s', %d undo steps)\n",
                "keystroke commit, 20 items x 100,000 rows (mean)", total / keys, worst,
                qPrintable(parameter->stringValue()), int(snapshots.size()));
    // The handlers refer to scene and snapshots, which end with this function, so they must be
    // removed before it returns. The remaining copies belong to the list and are deleted after
    // that.
    UndoScope::setHandlers(nullptr, nullptr);
    qDeleteAll(snapshots);
}

} // namespace

int main(int argc, char *argv[])
{
    startProcess();
    // Qt reads the platform when QApplication is constructed, so this has to come first. A
    // platform already set in the environment is kept, which lets the widgets be watched on a real
    // screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::useScratchSettings();
    const Dataset table = bench::generatedTable(100000, 9);
    chooser();
    singleColumn();
    valuesCopy();
    keystroke(table);
    return 0;
}
