// Runs graphs of chains and diamonds of a cheap transform over one table and reports the run
// engine's own time per item (the run's time less the time spent inside the transforms).
//   python3 gen_data.py 100000 --out DIR
//   bench_graph DIR/people-100000.csv
// Without a file, a table of 100,000 generated rows is used. The overhead per item should stay
// flat as the graph grows: 50 to 800 items are measured.
#include "app/ProcessStart.h"
#include "BenchTableSource.h"

#include "app/Application.h"
#include "data/ProcessMemory.h"
#include "graph/GraphScene.h"
#include "graph/TransformNode.h"
#include "settings/Settings.h"
#include "transform/Transform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

qint64 s_transformNanoseconds = 0;

// Passes its first input on; the table is shared, not copied, so the transform itself costs
// next to nothing and what remains is the engine's work.
class PassKind : public Transform
{
public:
    int typeId() const override { return 997; }
    TransformCategory category() const override { return TransformCategory::Other; }
    bool isAdvanced() const override { return false; }
    bool changesValuesInPlace() const override { return false; }
    bool keepsDrilldown() const override { return false; }
    std::unique_ptr<Transform> clone() const override { return std::make_unique<PassKind>(); }
    QString displayName() const override { return QStringLiteral("Pass"); }
    QString typeName() const override { return QStringLiteral("Pass"); }
    QString description() const override { return QStringLiteral("Passes its input on."); }
    int minInputs() const override { return 1; }
    int maxInputs() const override { return 2; }
    bool usesDateFormats() const override { return false; }
    Dataset execute(const QList<DataNode *> &inputs) override
    {
        QElapsedTimer timer;
        timer.start();
        Dataset result = inputs.isEmpty() ? Dataset() : inputs.first()->dataset();
        const int rows = result.rowCount();
        for (int row = 0; row < rows; row += 1000)
            emit processed(double(row) / rows);
        s_transformNanoseconds += timer.nsecsElapsed();
        return result;
    }
};

Dataset loadTable(const QString &path)
{
    Dataset table;
    QFile file(path);
    if (!path.isEmpty() && file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&file);
        in.setCodec("UTF-8");
        const QStringList header = in.readLine().split(QLatin1Char(','));
        table.setColumnCount(header.size());
        table.setHeader(header);
        while (!in.atEnd())
            table.appendRow(in.readLine().split(QLatin1Char(',')), true);
        return table;
    }
    table.setColumnCount(5);
    table.setHeader({QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("city"), QStringLiteral("age"),
                     QStringLiteral("income")});
    for (int row = 0; row < 100000; ++row)
        table.appendRow({QString::number(row), QStringLiteral("name%1").arg(row % 977),
                         QStringLiteral("city%1").arg(row % 2000), QString::number(18 + row % 70),
                         QString::number(1000 + row * 7 % 90000)},
                        true);
    return table;
}

// Items after the source: alternately a chain of three and a diamond (two branches and a join),
// each part fed by the last item of the one before.
void buildGraph(GraphScene &scene, const Dataset &table, int items)
{
    auto *source = new BenchTableSource(table, QStringLiteral("people"), false);
    scene.addNode(source);
    source->setPos(0, 0);
    Node *last = source;
    int made = 1;
    int column = 1;
    auto add = [&](QPointF position, const QList<Node *> &inputs) {
        auto *node = new TransformNode(new PassKind);
        scene.addNode(node);
        node->setPos(position);
        for (Node *input : inputs)
            scene.addConnection(input, node);
        ++made;
        return node;
    };
    bool diamond = false;
    while (made < items) {
        const double x = 240.0 * column;
        if (diamond && made + 3 <= items) {
            Node *upper = add(QPointF(x, -120), {last});
            Node *lower = add(QPointF(x, 120), {last});
            last = add(QPointF(x + 240, 0), {upper, lower});
            column += 2;
        } else {
            last = add(QPointF(x, 0), {last});
            column += 1;
        }
        diamond = !diamond;
    }
}

void measure(const Dataset &table, int items)
{
    GraphScene scene;
    buildGraph(scene, table, items);
    const int count = scene.nodes().size();
    struct Pass {
        const char *name;
        RunMode mode;
    };
    for (const Pass &pass : {Pass{"everything", RunEverything}, Pass{"changes (all current)", RunChanges},
                             Pass{"everything again", RunEverything}, Pass{"batch", RunBatch}}) {
        s_transformNanoseconds = 0;
        QElapsedTimer timer;
        timer.start();
        scene.run(pass.mode, true);
        const qint64 total = timer.nsecsElapsed();
        // The run's one settings write is synced to disk later by the event loop; do it here,
        // outside the timing, so that the next run does not pay for it.
        Settings::current()->sync();
        const double overheadUs = double(total - s_transformNanoseconds) / 1000.0 / count;
        std::printf("%4d items, %-22s total %8.2f ms, transforms %7.2f ms, engine %7.1f us per item\n", count,
                    pass.name, total / 1e6, s_transformNanoseconds / 1e6, overheadUs);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    startProcess();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    Settings::setCurrent(new Settings(dir.filePath(QStringLiteral("bench.ini"))));
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    QElapsedTimer load;
    load.start();
    const Dataset table = loadTable(path);
    std::printf("table: %d rows x %d columns (%lld ms to load)\n", table.rowCount(), table.columnCount(),
                load.elapsed());
    for (int items : {50, 100, 200, 400, 800})
        measure(table, items);
    return 0;
}
