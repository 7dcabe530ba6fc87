#include "graph/GraphScene.h"
#include "graph/RunMode.h"
#include "graph/RunPipeline.h"
#include "graph/RunPlan.h"
#include "graph/TransformNode.h"
#include "io/InputNode.h"
#include "io/OutputNode.h"
#include "settings/FileType.h"
#include "settings/Settings.h"
#include "transform/Transform.h"
#include "transform/TransformRegistry.h"
#include "transforms/AllTransforms.h"

#include "FakeNode.h"
#include "WrittenAheadRuns.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// The plan a run makes as it starts says, for each input, how its rows go on: written to the one
// output reading them, made by a chain of kinds, grouped by a kind, or joined to a table read
// before, and which other table the input reads first. The inputs carry it out, and the kinds it
// names may still decline as the input reads (a sort makes no row of one row).

namespace {

// Enough rows for a read in several blocks (see BlockSize), and for the kinds of a chain to see
// their first rows before they make any.
constexpr int kPeopleRows = 600;

QByteArray peopleTable()
{
    static const char *const names[] = {"Ann", "Bob", "ann", "Eve"};
    static const char *const cities[] = {"Oslo", "Rome", "Lima"};
    QByteArray table = "id,name,amount,city\n";
    for (int i = 0; i < kPeopleRows; ++i)
        table += QByteArray::number(i + 1) + ',' + names[i % 4] + ',' + QByteArray::number(i * 7 % 13) + ','
                 + cities[i % 3] + '\n';
    return table;
}

const QByteArray kKeys = "name,country\n"
                         "Ann,NO\n"
                         "Bob,IT\n";

// The graphs under test; people is the input read, keys a second table, out the output.
enum Shape
{
    OutputAlone,    // people -> out
    TwoReaders,     // people -> out, people -> Case
    Chain,          // people -> Calculate -> Concat -> out
    ChainIntoCount, // people -> Calculate -> Count
    Grouped,        // people -> Count
    ReadersOfAStep, // people -> Calculate -> out, Calculate -> Case
    SortBetween,    // people -> Calculate -> Sort -> Concat -> out
    LookupNext,     // people -> Lookup <- keys -> out, keys walked right after people
    LookupLeft,     // the same, keys left of people (walked first)
    JoinNext,       // people -> Join <- keys -> out, keys walked right after people
    StackIntoCount, // people, more (below it) -> Stack -> Calculate -> Count
    StackOutOfTurn, // the same, more left of people (walked first)
    StackToOutput,  // people, more -> Stack -> out
};

using Options = QList<QPair<QString, QString>>;

Options option(const char *key, const char *value)
{
    return {qMakePair(QString::fromLatin1(key), QString::fromLatin1(value))};
}

// How a test names an item: its alias, else its kind.
QString nameOf(const Node *node)
{
    if (!node)
        return QStringLiteral("-");
    if (node->type() == Node::TransformType)
        return static_cast<const TransformNode *>(node)->transform()->typeName();
    return node->alias();
}

// The plan of one input in a line: its stream, the items it goes through, the others read.
QString describe(const ReadPlan &plan)
{
    static const char *const streams[] = {"none", "written", "grouped", "chained", "joined", "selected", "stacked"};
    QString text = QString::fromLatin1(streams[int(plan.stream())]);
    QStringList steps;
    for (const TransformNode *step : plan.steps())
        steps << nameOf(step);
    if (!steps.isEmpty())
        text += QLatin1Char(' ') + steps.join(QLatin1Char('|'));
    if (plan.output())
        text += QStringLiteral(" to ") + nameOf(plan.output());
    if (plan.grouping())
        text += QStringLiteral(" into ") + nameOf(plan.grouping());
    QStringList others;
    for (const Node *other : plan.others())
        others << nameOf(other);
    if (!others.isEmpty())
        text += QStringLiteral(", reads ") + others.join(QLatin1Char('|'));
    if (plan.readFirst())
        text += QStringLiteral(", ") + nameOf(plan.readFirst()) + QStringLiteral(" first");
    if (plan.stackAhead())
        text += QStringLiteral(", input %1 of the stack").arg(plan.stackedAt() + 1);
    return text;
}

// An output that could write its file while its input reads and records which rows the pipeline
// asks it to write, opening nothing.
class RecordingOutput : public FakeNode, public WritesAhead
{
public:
    RecordingOutput() : FakeNode(QStringLiteral("out"), Node::OutputType, 1) {}

    bool canWriteAhead() const override { return writes; }
    std::unique_ptr<FileWrittenAhead> startWriteAhead(HeaderRule, std::unique_ptr<RowChain> chain,
                                                      std::unique_ptr<JoinedRows> join) override
    {
        asked.append(chain ? QStringLiteral("made rows") : join ? QStringLiteral("joined rows") : QStringLiteral("rows read"));
        return nullptr;
    }
    void setWrittenAhead(FileWrittenAhead *) override {}

    bool writes = true;
    QStringList asked;
};

// Whether the rows read went on as the plan has them: the item that made them last counts more
// rows than its table holds (the input, its header kept; the output, its file written ahead; the
// last step, its rows made ahead).
bool wentOnAsRead(const ReadPlan &plan, const Node &input)
{
    const Node *last = &input;
    if (plan.stream() == ReadPlan::Stream::Written)
        last = plan.output();
    else if (!plan.steps().isEmpty())
        last = plan.steps().last();
    return last->dataset().rowCount() < last->rowCount();
}

} // namespace

class TestRunPlan : public QObject
{
    Q_OBJECT

private:
    TransformRegistry m_registry;
    QTemporaryDir m_dir;
    QString m_people;
    QString m_keys;
    // While set, the graphs built end at a RecordingOutput (the last one built).
    bool m_recordOutputs = false;
    RecordingOutput *m_recorded = nullptr;

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }

    InputNode *addInput(GraphScene &scene, const QString &path, const QString &alias, QPointF position)
    {
        auto *input = new InputNode(int(FileType::DelimitedText), path, QString(), alias);
        input->setHeader(true);
        scene.addNode(input);
        input->setPos(position);
        return input;
    }

    TransformNode *addKind(GraphScene &scene, const char *typeName, const Options &options, QPointF position,
                           const QList<Node *> &inputs)
    {
        return addKindAsRead(scene, m_registry, QString::fromLatin1(typeName), inputs, options, position);
    }

    Node *addOutput(GraphScene &scene, Node *above, QPointF position)
    {
        if (m_recordOutputs) {
            m_recorded = new RecordingOutput;
            scene.addNode(m_recorded);
            m_recorded->setPos(position);
            scene.addConnection(above, m_recorded);
            return m_recorded;
        }
        auto *output = new OutputNode(FileType::DelimitedText, m_dir.filePath(QStringLiteral("out.csv")), QString(),
                                      QStringLiteral("out"));
        scene.addNode(output);
        output->setPos(position);
        scene.addConnection(above, output);
        return output;
    }

    // Builds the shape; returns the input whose plan is looked at.
    InputNode *build(GraphScene &scene, Shape shape)
    {
        const Options divide = option("Operation", "%2F%20Divide") + option("Column1", "3") + option("Column2", "1");
        const Options concat = option("Columns", "2^4") + option("Delimiter", "%20");
        const Options count = option("Column", "4");
        const Options byName = option("Top_Lookup_Column", "2") + option("Bottom_Lookup_Column", "1")
                               + option("Bottom_Value_Column", "2");
        const Options joined = option("By", "Key") + option("Column_1", "2") + option("Column_2", "1")
                               + option("Include_Non_Matching_1", "0") + option("Include_Non_Matching_2", "0")
                               + option("Case_Sensitive", "1") + option("Detailed_Report", "0");
        InputNode *people = addInput(scene, m_people, QStringLiteral("people"), {0, 0});
        switch (shape) {
        case OutputAlone:
            addOutput(scene, people, {200, 0});
            break;
        case TwoReaders:
            addOutput(scene, people, {200, 0});
            addKind(scene, "Case", option("Columns", "2"), {200, 200}, {people});
            break;
        case Chain: {
            TransformNode *first = addKind(scene, "Calculate", divide, {200, 0}, {people});
            addOutput(scene, addKind(scene, "Concat", concat, {400, 0}, {first}), {600, 0});
            break;
        }
        case ChainIntoCount:
            addKind(scene, "Count", count, {400, 0}, {addKind(scene, "Calculate", divide, {200, 0}, {people})});
            break;
        case Grouped:
            addKind(scene, "Count", count, {200, 0}, {people});
            break;
        case ReadersOfAStep: {
            TransformNode *step = addKind(scene, "Calculate", divide, {200, 0}, {people});
            addOutput(scene, step, {400, 0});
            addKind(scene, "Case", option("Columns", "2"), {400, 200}, {step});
            break;
        }
        case SortBetween: {
            TransformNode *first = addKind(scene, "Calculate", divide, {200, 0}, {people});
            TransformNode *sort = addKind(scene, "Sort", option("Columns", "-2"), {400, 0}, {first});
            addOutput(scene, addKind(scene, "Concat", concat, {600, 0}, {sort}), {800, 0});
            break;
        }
        case LookupNext:
        case LookupLeft:
        case JoinNext: {
            InputNode *keys =
                addInput(scene, m_keys, QStringLiteral("keys"), shape == LookupLeft ? QPointF(-100, 100) : QPointF(0, 100));
            TransformNode *kind = shape == JoinNext ? addKind(scene, "Join", joined, {200, 50}, {people, keys})
                                                    : addKind(scene, "Lookup", byName, {200, 50}, {people, keys});
            addOutput(scene, kind, {400, 50});
            break;
        }
        case StackIntoCount:
        case StackOutOfTurn:
        case StackToOutput: {
            InputNode *more = addInput(scene, m_people, QStringLiteral("more"),
                                       shape == StackOutOfTurn ? QPointF(-100, 100) : QPointF(0, 100));
            TransformNode *stack = addKind(scene, "Stack", {}, {200, 50}, {people, more});
            if (shape == StackToOutput)
                addOutput(scene, stack, {400, 50});
            else
                addKind(scene, "Count", count, {600, 50}, {addKind(scene, "Calculate", divide, {400, 50}, {stack})});
            break;
        }
        }
        return people;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        Settings::setCurrent(new Settings(m_dir.filePath(QStringLiteral("runplan.ini"))));
        m_registry = allTransformKinds();
        m_people = writeFile(QStringLiteral("people.csv"), peopleTable());
        m_keys = writeFile(QStringLiteral("keys.csv"), kKeys);
        QVERIFY(!m_people.isEmpty() && !m_keys.isEmpty());
    }

    // What the planner decides for the input of each shape of graph, in each kind of run, and
    // whether the input's rows then went on as they were read (a batch run lets the tables go,
    // and is not looked at).
    void planOfTheInput_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<int>("run");
        QTest::addColumn<QString>("plan");
        QTest::addColumn<int>("wentOn");

        auto row = [](const char *name, Shape shape, Run run, const char *plan, int wentOn) {
            QTest::newRow(name) << int(shape) << int(run) << QString::fromLatin1(plan) << wentOn;
        };
        row("an output alone", OutputAlone, Console, "written to out", 1);
        row("an output alone, in a batch run", OutputAlone, Batch, "written to out", -1);
        row("an output alone, the tables shown", OutputAlone, Shown, "none", 0);
        row("an output and a kind reading the table", TwoReaders, Console, "none", 0);
        row("a chain to the output", Chain, Console, "chained Calculate|Concat to out", 1);
        row("a chain into a grouping", ChainIntoCount, Console, "chained Calculate into Count", 1);
        row("a grouping", Grouped, Console, "grouped into Count", 1);
        row("a step read by two", ReadersOfAStep, Console, "none", 0);
        // The plan names the sort; it makes no row of one row, so nothing goes on as read.
        row("a sort in the chain", SortBetween, Console, "chained Calculate|Sort|Concat to out", 0);
        row("a lookup, its table walked next", LookupNext, Console, "chained Lookup to out, reads keys, keys first",
            1);
        row("a lookup, its table walked next, in a batch run", LookupNext, Batch, "chained Lookup to out, reads keys",
            -1);
        row("a lookup, its table walked before", LookupLeft, Console, "chained Lookup to out, reads keys", 1);
        row("a join, its bottom walked next", JoinNext, Console, "joined Join to out, reads keys, keys first", 1);
        row("a join, the tables shown", JoinNext, Shown, "none", 0);
        row("a stack into a grouping", StackIntoCount, Console, "stacked Stack|Calculate into Count, input 1 of the stack",
            1);
        row("a stack into a grouping, in a batch run", StackIntoCount, Batch,
            "stacked Stack|Calculate into Count, input 1 of the stack", -1);
        row("a stack into a grouping, the tables shown", StackIntoCount, Shown, "none", 0);
        row("a stack whose inputs are walked out of its order", StackOutOfTurn, Console, "none", 0);
        row("a stack to the output", StackToOutput, Console, "none", 0);
    }

    void planOfTheInput()
    {
        QFETCH(int, shape);
        QFETCH(int, run);
        QFETCH(QString, plan);
        QFETCH(int, wentOn);

        GraphScene scene;
        InputNode *people = build(scene, Shape(shape));
        const bool unseen = run != Shown;
        const std::unique_ptr<RunPlan> made = RunPlan::make(scene, unseen, run != Batch);
        QCOMPARE(describe(made->forInput(people)), plan);
        QCOMPARE(made->forInput(people).unseenAfterRun(), unseen);
        // An input read outside a planned run is planned alike; a stack's inputs take part in its
        // grouping only together.
        QCOMPARE(describe(RunPlan::planRead(*people, &scene, unseen, run != Batch)),
                 plan.startsWith(QLatin1String("stacked")) ? QStringLiteral("none") : plan);

        const BlockSize blocks(1024);
        scene.setTablesUnseenAfterRun(run == Console);
        scene.run(run == Batch ? RunBatch : RunEverything, true);
        QVERIFY(!scene.runPlan());
        QCOMPARE(people->status(), NodeStatus::UpToDate);
        if (wentOn >= 0)
            QCOMPARE(wentOnAsRead(made->forInput(people), *people), wentOn == 1);
        QFile::remove(m_dir.filePath(QStringLiteral("out.csv")));
    }

    // The pipeline of the input's read asks every kind on the stream's way for its part before
    // the output opens a file: a chain through a sort, which makes no row of one row, has no file
    // opened for it, and an output that will not write ahead has no other table read early.
    void pipelineAsksTheKindsFirst_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<bool>("writes");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("keysRead");

        auto row = [](const char *name, Shape shape, bool writes, const char *asked, bool keysRead) {
            QTest::newRow(name) << int(shape) << writes << QString::fromLatin1(asked) << keysRead;
        };
        row("an output alone", OutputAlone, true, "rows read", false);
        // (A Calculate may want more of a column's first cells than the first rows hold: the rows
        // are gone over first, and the file opened only after that.)
        row("a chain", Chain, true, "", false);
        row("a sort in the chain", SortBetween, true, "", false);
        row("a lookup", LookupNext, true, "made rows", true);
        row("a lookup, written as usual", LookupNext, false, "", false);
        row("a join", JoinNext, true, "joined rows", true);
        row("a join, written as usual", JoinNext, false, "", false);
    }

    void pipelineAsksTheKindsFirst()
    {
        QFETCH(int, shape);
        QFETCH(bool, writes);
        QFETCH(QString, asked);
        QFETCH(bool, keysRead);

        GraphScene scene;
        m_recordOutputs = true;
        InputNode *people = build(scene, Shape(shape));
        m_recordOutputs = false;
        QVERIFY(m_recorded);
        m_recorded->writes = writes;
        const std::unique_ptr<RunPlan> plan = RunPlan::make(scene, true, true);
        RunPipeline pipeline(plan->forInput(people), *people);
        RunPipeline::InputRules rules;
        rules.inputId = people->id();
        rules.rowsAsRead = true;
        rules.canStream = true;
        rules.isHeader = [](const QStringList &) { return true; };
        pipeline.prepare(rules);
        QCOMPARE(m_recorded->asked.join(QLatin1Char('|')), asked);
        // The output opened nothing: the rows stay with the read.
        QVERIFY(!pipeline.sink());
        const QList<InputNode *> keys = InputNode::withAlias(&scene, QStringLiteral("keys"));
        QCOMPARE(!keys.isEmpty() && keys.first()->status() == NodeStatus::UpToDate, keysRead);
    }

    // Every transform item reading the input's table is told how many rows a test left out, and
    // only a line of sole readers may take the table over and grow its rows.
    void readersOfTheTable()
    {
        GraphScene scene;
        InputNode *people = build(scene, TwoReaders);
        const std::unique_ptr<RunPlan> made = RunPlan::make(scene, true, true);
        const ReadPlan &plan = made->forInput(people);
        QCOMPARE(plan.readers().size(), 1);
        QCOMPARE(nameOf(plan.readers().first()), QStringLiteral("Case"));
        QCOMPARE(plan.cellsAddedBelow(), 0);
        QVERIFY(!plan.rowTest(people->id()));
        // An item the plan does not know gets an empty plan.
        QCOMPARE(made->forInput(plan.readers().first()).input(), nullptr);
        QCOMPARE(made->forInput(plan.readers().first()).stream(), ReadPlan::Stream::None);
    }
};

MIROVANE_TEST_MAIN(TestRunPlan)
#include "tst_runplan.moc"
