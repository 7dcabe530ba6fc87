/*
 * Adds items to a GraphScene by its different routes and checks what the user would see: which
 * items appear, where they stand, what they are called, what is selected and what feeds what.
 * FakeNodes stand in for inputs, outputs and charts where the source's content does not matter,
 * while dropped files, clipboard text and a workbook go through real inputs. Signal spies count
 * the scene's announcements and warnings, and UndoRecorder collects the undo steps. The settings
 * and the prompter are process-wide and installed once, so a setting changed by one test is still
 * there for the next, while the prompter's record starts empty each time. Centres are compared as
 * exact distances, mostly multiples of 239.4 or its half, 119.7.
 */
#include "document/DocumentItemFactory.h"
#include "graph/Connection.h"
#include "graph/GraphScene.h"
#include "graph/NodeLinks.h"
#include "graph/NoteNode.h"
#include "graph/TransformNode.h"
#include "graph/UndoScope.h"
#include "io/InputNode.h"
#include "io/OutputNode.h"
#include "settings/AppContext.h"
#include "settings/CommandLinePrompter.h"
#include "settings/Prompter.h"
#include "settings/Settings.h"
#include "transform/Transform.h"
#include "transforms/AllTransforms.h"

#include "FakeNode.h"
#include "testmain.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGraphicsView>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <climits>

namespace {

// Picks every worksheet offered and records the extensions it was asked about.
class PickAllPrompter : public CommandLinePrompter
{
public:
    // Answers that no type was chosen and leaves the FileType pointer unwritten. A file whose
    // extension needs this question therefore gives no input, and the recorded extension is the
    // proof that the question was asked.
    bool askFileType(QWidget *, const QString &extension, const QList<FileType> &, FileType *) override
    {
        askedTypes.append(extension);
        return false;
    }
    // Handing the offered list back unchanged chooses every sheet, which is why a workbook with
    // two sheets yields two inputs without a dialog.
    QStringList chooseWorksheets(QWidget *, const QStringList &entries, const QString &, bool, int) override
    {
        return entries;
    }
    QStringList askedTypes;
};

// Records the hints of the undo steps opened while it lives.
class UndoRecorder
{
public:
    // The handlers belong to UndoScope as a whole, not to a scene, so one recorder hears the steps
    // of whatever scene is in use. Keep one alive at a time: a second would replace the first's
    // handlers, and whichever is destroyed first clears them for both.
    UndoRecorder()
    {
        UndoScope::setHandlers([this](const QString &hint) { hints.append(hint); }, [this] { ++finished; });
    }
    // Both lambdas hold this recorder's address, so they have to be taken out before it goes; a
    // later undo step would otherwise write into a destroyed object.
    ~UndoRecorder() { UndoScope::setHandlers(nullptr, nullptr); }
    QStringList hints;
    int finished = 0;
};

// The name has to be one that allTransformKinds registers, spelled as its type name.
// selectionTests checks the result for null; the other callers pass it straight on to the scene.
const Transform *prototype(const QString &typeName)
{
    return transformRegistry().find(typeName);
}

// The node joins the scene first and is placed by its centre afterwards, the same point the tests
// compare. The default of no inputs suits a source; outputs and charts need maxInputs of 1 to
// accept a connection.
FakeNode *addFake(GraphScene &scene, const QString &name, int kind, QPointF center, int maxInputs = 0)
{
    auto *node = new FakeNode(name, kind, maxInputs);
    scene.addNode(node);
    node->setCenter(center);
    return node;
}

// Creates or truncates the file and is true only if every byte was accepted. The QFile closes as
// it leaves scope, so the content is flushed before a test reads the path. The folder has to exist
// already, since opening a file does not make one.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// Sorted, so that a comparison does not depend on the order in which the scene lists its items.
QStringList aliases(const QList<InputNode *> &inputs)
{
    QStringList result;
    for (InputNode *input : inputs)
        result << input->alias();
    result.sort();
    return result;
}

// The spy is attached just before the call, so warnings from earlier steps of the same test are
// not picked up. An empty result means that no warning was emitted, and otherwise it is the text
// of the first one.
QString refusalOf(GraphScene &scene, const Transform *kind)
{
    QSignalSpy warnings(&scene, &GraphScene::showWarningMessage);
    scene.addTransform(kind);
    return warnings.isEmpty() ? QString() : warnings.first().first().toString();
}

} // namespace

// Qt Test runs the private slots in the order declared, with initTestCase before them all and init
// before each test and each data row. Moving a test can change which settings it inherits from
// those above it.
class TstSceneAdd : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // A member rather than a local, because Prompter keeps its address from initTestCase onwards
    // and the tests read askedTypes from it directly.
    PickAllPrompter m_prompter;

    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The settings file lies in the temporary folder, so the flags, blocked extensions and
        // type mappings set here stay out of the user's own settings.
        Settings::setCurrent(new Settings(path(QStringLiteral("add.ini"))));
        Prompter::setCurrent(&m_prompter);
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("a")));
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("b")));
        QVERIFY(writeFile(path(QStringLiteral("a/sales.csv")), "x,y\n1,2\n"));
        // The name has two dots on purpose: the alias ends at the first one, giving "sales" again,
        // the same as a/sales.csv. That clash is what makes the drop test expect "sales1".
        QVERIFY(writeFile(path(QStringLiteral("b/sales.2020.csv")), "x,y\n3,4\n"));
        QVERIFY(writeFile(path(QStringLiteral("a/other.csv")), "x\n5\n"));
        QVERIFY(writeFile(path(QStringLiteral("a/page.html")), "<p>x</p>"));
        QVERIFY(writeFile(path(QStringLiteral("a/tool.exe")), "MZ"));
        // An extension with no type mapped to it, so that the scene has to turn to the prompter.
        QVERIFY(writeFile(path(QStringLiteral("a/data.zzq")), "?"));
    }

    // Assigning a fresh value empties askedTypes and keeps the object where it is, so the pointer
    // given to Prompter::setCurrent stays good and need not be set again.
    void init() { m_prompter = PickAllPrompter(); }

    void droppedFilesStackDownwardsWithUniqueAliases()
    {
        GraphScene scene;
        DocumentItemFactory::installOn(&scene);
        // With snapping on, a centre could be moved to the grid, and the sums of 239.4 below would
        // no longer match the point of the drop.
        scene.setSnapToGrid(false);
        QSignalSpy added(&scene, &GraphScene::nodesAdded);
        const QPointF drop(100, 50);
        scene.addInputFiles({path(QStringLiteral("a/sales.csv")), path(QStringLiteral("b/sales.2020.csv")),
                             path(QStringLiteral("a/other.csv"))},
                            drop);

        QList<InputNode *> inputs = InputNode::inScene(&scene);
        QCOMPARE(inputs.size(), 3);
        // One signal for the whole drop, not one per file: three inputs, one emission.
        QCOMPARE(added.size(), 1);
        QHash<QString, QPointF> centres;
        for (InputNode *input : inputs) {
            centres.insert(input->alias(), input->center());
            QVERIFY(input->isSelected());
        }
        QCOMPARE(centres.value(QStringLiteral("sales")), drop);
        // Files stack in the order given, each 239.4 below the one before, with x unchanged. From
        // the drop at (100, 50) the second lands at y = 289.4 and the third at y = 528.8.
        QCOMPARE(centres.value(QStringLiteral("sales1")), drop + QPointF(0, 239.4));
        QCOMPARE(centres.value(QStringLiteral("other")), drop + QPointF(0, 478.8));
        QVERIFY(Settings::current()->flag(QStringLiteral("tip_input_button")));

        // A second drop without a point goes below everything, and the selection is the new input.
        scene.addInputFiles({path(QStringLiteral("a/other.csv"))}, QPointF());
        // The second argument limits the list to selected inputs. Getting one back shows that the
        // three from the first drop were deselected.
        const QList<InputNode *> selected = InputNode::inScene(&scene, true);
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first()->alias(), QStringLiteral("other1"));
        // The lowest input stands 478.8 below the drop, so the new one goes one step further: 50 +
        // 478.8 + 239.4 = 768.2, in the same column.
        QCOMPARE(selected.first()->center(), drop + QPointF(0, 478.8 + 239.4));
    }

    void filesThatGiveNoInput_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QStringList>("asked");
        // Html is a known type but cannot be read as an input, so the file is passed over
        // silently: no warning, and no question to the prompter either.
        QTest::newRow("mapped to an output-only type") << "a/page.html" << QString() << QStringList();
        // The %1 stays in the expected text here and is filled with the file's full path in the
        // test, as the temporary folder is not known when the row is written.
        QTest::newRow("blocked extension")
            << "a/tool.exe"
            << QStringLiteral("The files extensions of the following are blocked in 'Preferences>Input Extensions':\n%1")
            << QStringList();
        QTest::newRow("unknown extension, no type given") << "a/data.zzq" << QString() << QStringList{"zzq"};
    }

    void filesThatGiveNoInput()
    {
        QFETCH(QString, file);
        QFETCH(QString, warning);
        QFETCH(QStringList, asked);
        Settings *settings = Settings::current();
        // These changes go into the shared settings and are not undone, so "exe" stays blocked and
        // "html" stays mapped for the tests below.
        settings->setBlockedInputExtensions(QStringLiteral("exe"));
        // The map is fetched, extended by one entry and set back whole, which keeps the mappings
        // of the other extensions; setting a map with html alone would lose them.
        FileTypeMap map = settings->inputFileExtensions();
        map.insert(QStringLiteral("html"), FileType::Html);
        settings->setInputFileExtensions(map);
        GraphScene scene;
        DocumentItemFactory::installOn(&scene);
        QSignalSpy warnings(&scene, &GraphScene::showWarningMessage);
        QSignalSpy added(&scene, &GraphScene::nodesAdded);
        scene.addInputFiles({path(file)}, QPointF(10, 10));
        QVERIFY(scene.nodes().isEmpty());
        QCOMPARE(added.size(), 0);
        // Checked in every row, so a mapped or blocked file is also shown not to lead to a
        // question.
        QCOMPARE(m_prompter.askedTypes, asked);
        if (warning.isEmpty()) {
            QCOMPARE(warnings.size(), 0);
        } else {
            QCOMPARE(warnings.size(), 1);
            QCOMPARE(warnings.first().first().toString(), warning.arg(path(file)));
        }
    }

    // A blocked file does not stop the others: the csv between the two is still added. The warning
    // is gathered over the whole drop and lists paths as given, so the file named twice appears on
    // two lines of a single message.
    void blockedFilesAreReportedOnceBesideTheAddedOnes()
    {
        Settings::current()->setBlockedInputExtensions(QStringLiteral("exe"));
        GraphScene scene;
        DocumentItemFactory::installOn(&scene);
        QSignalSpy warnings(&scene, &GraphScene::showWarningMessage);
        scene.addInputFiles({path(QStringLiteral("a/tool.exe")), path(QStringLiteral("a/sales.csv")),
                             path(QStringLiteral("a/tool.exe"))},
                            QPointF(0, 0));
        QCOMPARE(InputNode::inScene(&scene).size(), 1);
        QCOMPARE(warnings.size(), 1);
        QVERIFY(warnings.first().first().toString().endsWith(path(QStringLiteral("a/tool.exe")) + QLatin1Char('\n')
                                                             + path(QStringLiteral("a/tool.exe"))));
    }

    void workbookGivesOneInputPerChosenSheet()
    {
        // MIROVANE_FIXTURES has to be a string literal supplied by the build, since it is joined
        // to the rest of the path as the code is compiled.
        const QString book = QStringLiteral(MIROVANE_FIXTURES "/workbook/two_sheets.xlsx");
        GraphScene scene;
        DocumentItemFactory::installOn(&scene);
        scene.addInputFiles({book}, QPointF(0, 0));
        const QList<InputNode *> inputs = InputNode::inScene(&scene);
        QCOMPARE(inputs.size(), 2);
        QSet<QString> sheets;
        for (InputNode *input : inputs) {
            QCOMPARE(QFileInfo(input->displayPath(false)).fileName(), QStringLiteral("two_sheets.xlsx"));
            sheets.insert(input->worksheet());
        }
        // A set drops repeats, so a size of 2 proves that the inputs hold different sheets and not
        // the same one twice. Their aliases come from the file's name, not the sheet's, hence the
        // number on the second.
        QCOMPARE(sheets.size(), 2);
        QCOMPARE(aliases(inputs), (QStringList{"two_sheets", "two_sheets1"}));
    }

    void clipboardInputGoesBelowEverything()
    {
        GraphScene scene;
        DocumentItemFactory::installOn(&scene);
        scene.setSnapToGrid(false);
        addFake(scene, QStringLiteral("A"), Node::InputType, QPointF(100, 50));
        addFake(scene, QStringLiteral("B"), Node::InputType, QPointF(300, 170))->setSelected(true);
        QSignalSpy added(&scene, &GraphScene::nodesAdded);
        scene.addClipboardInput(QStringLiteral("a,b\n1,2\n"), QPointF());
        const QList<InputNode *> inputs = InputNode::inScene(&scene, true);
        QCOMPARE(inputs.size(), 1);
        QCOMPARE(scene.nodes(true).size(), 1);
        // A null point asks for the default place. Its y is one step under the lowest item, 170 +
        // 239.4 = 409.4, and its x is that of the leftmost item, 100, not the 300 of the lowest.
        QCOMPARE(inputs.first()->center(), QPointF(100, 409.4));
        QCOMPARE(added.size(), 1);
    }

    void selectionTests_data()
    {
        QTest::addColumn<QString>("kind");
        // Inputs and transforms add up as sources: 1 + 1 fits Join, and 5 + 4 = 9 fits Stack,
        // which has no upper limit. A connection stands for one source when selected alone, and so
        // can serve a kind with one input but not Join, which needs two.
        QTest::addColumn<QList<int>>("counts"); // inputs, transforms, outputs, charts, notes, connections
        QTest::addColumn<bool>("fits");
        QTest::newRow("one input, one-input kind") << "Sort" << QList<int>{1, 0, 0, 0, 0, 0} << true;
        QTest::newRow("lone connection, one-input kind") << "Sort" << QList<int>{0, 0, 0, 0, 0, 1} << true;
        QTest::newRow("lone connection, two-input kind") << "Join" << QList<int>{0, 0, 0, 0, 0, 1} << false;
        QTest::newRow("two connections") << "Sort" << QList<int>{0, 0, 0, 0, 0, 2} << false;
        QTest::newRow("connection beside an input is ignored") << "Sort" << QList<int>{1, 0, 0, 0, 0, 1} << true;
        QTest::newRow("two inputs for join") << "Join" << QList<int>{1, 1, 0, 0, 0, 0} << true;
        QTest::newRow("three inputs for join") << "Join" << QList<int>{3, 0, 0, 0, 0, 0} << false;
        QTest::newRow("a note spoils it") << "Sort" << QList<int>{1, 0, 0, 0, 1, 0} << false;
        QTest::newRow("an output spoils it") << "Stack" << QList<int>{2, 0, 1, 0, 0, 0} << false;
        QTest::newRow("a chart spoils it") << "Sort" << QList<int>{1, 0, 0, 1, 0, 0} << false;
        QTest::newRow("many for an open kind") << "Stack" << QList<int>{5, 4, 0, 0, 0, 0} << true;
        QTest::newRow("nothing") << "Stack" << QList<int>{0, 0, 0, 0, 0, 0} << false;
    }

    void selectionTests()
    {
        QFETCH(QString, kind);
        QFETCH(QList<int>, counts);
        QFETCH(bool, fits);
        const Transform *proto = prototype(kind);
        QVERIFY(proto);
        QCOMPARE(GraphScene::canAddTransform(proto, counts[0], counts[1], counts[2], counts[3], counts[4], counts[5]),
                 fits);
        // The single-source rule of outputs and charts over the same counts.
        QCOMPARE(GraphScene::isSingleSourceSelection(counts[0], counts[1], counts[2], counts[3]),
                 counts[0] + counts[1] == 1 && counts[2] + counts[3] == 0);
    }

    void refusalTexts_data()
    {
        QTest::addColumn<QString>("kind");
        // The fourth count is the connections here, whereas in selectionTests it is the charts.
        // Charts and notes have no place in the refusal, so a selection of them alone reads as "No
        // items selected."
        QTest::addColumn<QList<int>>("counts"); // inputs, transforms, outputs, connections
        QTest::addColumn<bool>("sceneHasTransforms");
        QTest::addColumn<QString>("text");
        // The kind's name and the wanted items are filled by one arg call with two strings, which
        // replaces both places in a single pass.
        const QString tail = QStringLiteral("\nTo add a '%1' transform you need to first select %2 in the Center pane.");
        QTest::newRow("join, one input, transforms in scene")
            << "Join" << QList<int>{1, 0, 0, 0} << true
            << "Selected: 1 Input.\nTo add a 'Join' transform you need to first select just 2 Input or Transform "
               "items in the Center pane.";
        QTest::newRow("join, one input, no transforms")
            << "Join" << QList<int>{1, 0, 0, 0} << false
            << "Selected: 1 Input.\nTo add a 'Join' transform you need to first select just 2 Input items in the "
               "Center pane.";
        QTest::newRow("nothing counted")
            << "Sort" << QList<int>{0, 0, 0, 0} << true
            << "No items selected." + tail.arg("Sort", "just 1 Input, Transform or Connection item");
        // The text names connections first although they are the last count: {2, 1, 3, 2} reads 2
        // Connections, 2 Inputs, 1 Transform, 3 Outputs. With no transform in the scene the advice
        // shrinks to Input, since there is no Transform or Connection to suggest.
        QTest::newRow("every noun, plural and singular")
            << "Sort" << QList<int>{2, 1, 3, 2} << false
            << "Selected: 2 Connections, 2 Inputs, 1 Transform, 3 Outputs." + tail.arg("Sort", "just 1 Input item");
        QTest::newRow("open maximum from one")
            << "Stack" << QList<int>{0, 0, 1, 0} << true
            << "Selected: 1 Output." + tail.arg("Stack", "at least 1 Input or Transform item");
        QTest::newRow("open maximum from two")
            << "Cross" << QList<int>{0, 0, 0, 1} << false
            << "Selected: 1 Connection." + tail.arg("Cross", "at least 2 Input items");
    }

    void refusalTexts()
    {
        QFETCH(QString, kind);
        QFETCH(QList<int>, counts);
        QFETCH(bool, sceneHasTransforms);
        QFETCH(QString, text);
        QCOMPARE(GraphScene::addTransformRefusal(prototype(kind), counts[0], counts[1], counts[2], counts[3],
                                                 sceneHasTransforms),
                 text);
    }

    void refusalsOfTheScene()
    {
        GraphScene scene;
        DocumentItemFactory::installOn(&scene);
        scene.setSnapToGrid(false);
        FakeNode *input = addFake(scene, QStringLiteral("in"), Node::InputType, QPointF(0, 0));
        FakeNode *chart = addFake(scene, QStringLiteral("chart"), Node::ChartType, QPointF(0, 300), 1);
        UndoRecorder undo;

        // A chart alone counts as nothing.
        chart->setSelected(true);
        // Only the first line is compared, as the second, the advice, depends on what the scene
        // holds and is covered by refusalTexts.
        QCOMPARE(refusalOf(scene, prototype(QStringLiteral("Sort"))).section(QLatin1Char('\n'), 0, 0),
                 QStringLiteral("No items selected."));

        // Join with one input, once the scene holds a transform.
        chart->setSelected(false);
        input->setSelected(true);
        // This add succeeds on purpose. It gives the scene the transform that widens the next
        // refusal's advice, and the connection that the last refusal selects.
        scene.addTransform(prototype(QStringLiteral("Sort")));
        QCOMPARE(scene.transformNodes().size(), 1);
        // A new transform becomes the selection. Left selected, Sort would count beside the input
        // as a second source, and Join would be accepted instead of refused.
        scene.clearSelection();
        input->setSelected(true);
        QCOMPARE(refusalOf(scene, prototype(QStringLiteral("Join"))),
                 QStringLiteral("Selected: 1 Input.\nTo add a 'Join' transform you need to first select just 2 Input "
                                "or Transform items in the Center pane."));

        // Join on a lone connection.
        scene.clearSelection();
        scene.connections().first()->setSelected(true);
        QCOMPARE(refusalOf(scene, prototype(QStringLiteral("Join"))),
                 QStringLiteral("Selected: 1 Connection.\nTo add a 'Join' transform you need to first select just 2 "
                                "Input or Transform items in the Center pane."));
        QCOMPARE(scene.transformNodes().size(), 1);
        QCOMPARE(scene.connections().size(), 1);
        // Refusals open no undo step.
        QCOMPARE(undo.hints, QStringList{"add 'Sort'"});
    }

    void transformFedBySelectionInOrder()
    {
        GraphScene scene;
        DocumentItemFactory::installOn(&scene);
        scene.setSnapToGrid(false);
        // The lower input is both created and selected first, so neither order can explain the
        // result checked below.
        FakeNode *lower = addFake(scene, QStringLiteral("lower"), Node::InputType, QPointF(0, 239.4));
        FakeNode *upper = addFake(scene, QStringLiteral("upper"), Node::InputType, QPointF(0, 0));
        lower->setSelected(true);
        upper->setSelected(true);
        QSignalSpy byUser(&scene, &GraphScene::transformNodeAddedByUser);
        UndoRecorder undo;
        scene.addTransform(prototype(QStringLiteral("Join")));

        QCOMPARE(scene.transformNodes().size(), 1);
        TransformNode *join = scene.transformNodes().first();
        // Inputs are fed from top to bottom by their place in the scene. For Join the order
        // matters, as its options tell the first table from the second.
        QCOMPARE(inputsOf(join, false), (QList<Node *>{upper, lower}));
        // One step to the right of the sources and halfway between them: (0 + 239.4) / 2 = 119.7.
        QCOMPARE(join->center(), QPointF(239.4, 119.7));
        QCOMPARE(scene.nodes(true), QList<Node *>{join});
        QCOMPARE(byUser.size(), 1);
        QCOMPARE(byUser.first().first().toString(), QStringLiteral("Join"));
        QCOMPARE(undo.hints, QStringList{"add 'Join'"});
        QCOMPARE(undo.finished, 1);
    }

    void transformInsertedIntoConnection_data()
    {
        QTest::addColumn<bool>("placeTaken");
        QTest::newRow("downstream item in the way moves right") << true;
        QTest::newRow("free place") << false;
    }

    void transformInsertedIntoConnection()
    {
        QFETCH(bool, placeTaken);
        GraphScene scene;
        DocumentItemFactory::installOn(&scene);
        scene.setSnapToGrid(false);
        FakeNode *a = addFake(scene, QStringLiteral("A"), Node::InputType, QPointF(0, 0));
        // The new item wants the spot at x = 239.4, one step right of A. In the first row B
        // already stands there with C one step on; in the second B starts at 718.2 and leaves it
        // free.
        FakeNode *b = addFake(scene, QStringLiteral("B"), Node::OutputType, QPointF(placeTaken ? 239.4 : 718.2, 0), 1);
        FakeNode *c = addFake(scene, QStringLiteral("C"), Node::OutputType, QPointF(placeTaken ? 478.8 : 957.6, 0), 1);
        QVERIFY(scene.addConnection(a, b));
        QVERIFY(scene.addConnection(b, c));
        // Brings B up to date first; without this, finding it in need of an update after the
        // insertion would prove nothing.
        scene.run(RunEverything, true);
        QCOMPARE(b->status(), NodeStatus::UpToDate);
        const QPointF bBefore = b->center();
        const QPointF cBefore = c->center();

        Connection *ab = a->connections(Node::Outgoing).first();
        ab->setSelected(true);
        scene.addTransform(prototype(QStringLiteral("Sort")));

        QCOMPARE(scene.transformNodes().size(), 1);
        TransformNode *sort = scene.transformNodes().first();
        QCOMPARE(outputsOf(a, false), QList<Node *>{sort});
        QCOMPARE(outputsOf(sort, false), QList<Node *>{b});
        QCOMPARE(inputsOf(b, false), QList<Node *>{sort});
        // A to Sort, Sort to B and B to C: the selected connection was replaced by two, not kept
        // beside them.
        QCOMPARE(scene.connections().size(), 3);
        QCOMPARE(sort->center(), QPointF(239.4, 0));
        QCOMPARE(b->status(), NodeStatus::NeedsUpdating);
        QCOMPARE(c->status(), NodeStatus::NeedsUpdating);
        // C has to move as far as B, although it is not itself in the way, so that the spacing
        // downstream is kept: B goes from 239.4 to 478.8 and C from 478.8 to 718.2.
        const QPointF shift = placeTaken ? QPointF(239.4, 0) : QPointF();
        QCOMPARE(b->center(), bBefore + shift);
        QCOMPARE(c->center(), cBefore + shift);
        QVERIFY(!scene.overlapsOtherNode(sort));
    }

    void keyboardTipAfterSixTransforms()
    {
        // The scene asks the program for the tip; the program decides whether it shows.
        struct TipRecorder : AppContext
        {
            QStringList titles;
            bool showTipOnce(QWidget *, const QString &tipKey, const QString &title, const QString &,
                             int) override
            {
                titles.append(tipKey + QLatin1Char(':') + title);
                // Reports the tip as shown.
                return true;
            }
        } recorder;
        AppContext::setCurrent(&recorder);
        GraphScene scene;
        DocumentItemFactory::installOn(&scene);
        // The request for a tip carries a widget, and a view on the screen is what ties the scene
        // to one.
        QGraphicsView view(&scene);
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        addFake(scene, QStringLiteral("in"), Node::InputType, QPointF(0, 0))->setSelected(true);
        // Each new transform is selected, so the next one chains after it.
        for (int i = 1; i <= 6; ++i) {
            scene.addTransform(prototype(QStringLiteral("Sort")));
            QCOMPARE(scene.transformNodes().size(), i);
            // Checked on every turn, so a tip asked for too early fails at the transform that
            // caused it, not after the loop.
            QCOMPARE(recorder.titles.size(), i == 6 ? 1 : 0);
        }
        QCOMPARE(recorder.titles.first(), QStringLiteral("tip_transform_shortcut:Keyboard shortcut"));
        // The recorder is a local object, so the program-wide pointer to it is cleared before it
        // goes out of scope.
        AppContext::setCurrent(nullptr);
    }

    void outputAfterTheSelectedNode()
    {
        GraphScene scene;
        DocumentItemFactory::installOn(&scene);
        scene.setSnapToGrid(false);
        FakeNode *source = addFake(scene, QStringLiteral("src"), Node::InputType, QPointF(0, 0));
        // A second, unselected input: the output must take its source and its row from the
        // selection, not from whatever else the scene holds.
        addFake(scene, QStringLiteral("other"), Node::InputType, QPointF(0, 239.4));
        UndoRecorder undo;
        QSignalSpy added(&scene, &GraphScene::nodesAdded);

        // Without exactly one selected node nothing happens.
        scene.addOutput(path(QStringLiteral("out.xlsx")), FileType::ExcelXlsx);
        QCOMPARE(added.size(), 0);

        source->setSelected(true);
        scene.addOutput(path(QStringLiteral("out.xlsx")), FileType::ExcelXlsx);
        QCOMPARE(added.size(), 1);
        const QList<Node *> outputs = scene.nodesOfType(Node::OutputType);
        QCOMPARE(outputs.size(), 1);
        auto *output = static_cast<OutputNode *>(outputs.first());
        QCOMPARE(output->alias(), QStringLiteral("out"));
        QCOMPARE(output->worksheet(), QStringLiteral("Mirovane"));
        QCOMPARE(inputsOf(output, false), QList<Node *>{source});
        QCOMPARE(output->center(), QPointF(239.4, 0));
        QCOMPARE(scene.nodes(true), QList<Node *>{output});
        // A single hint for two calls shows that the one made without a selection opened no undo
        // step.
        QCOMPARE(undo.hints, QStringList{"add output"});
        QVERIFY(Settings::current()->flag(QStringLiteral("tip_output_button")));
    }

    void chartsAfterTheSelectedNode()
    {
        GraphScene scene;
        DocumentItemFactory::installOn(&scene);
        scene.setSnapToGrid(false);
        FakeNode *source = addFake(scene, QStringLiteral("src"), Node::InputType, QPointF(0, 0));
        UndoRecorder undo;
        // With nothing selected there is no source, so no chart is made and, as the hints at the
        // end show, no undo step is opened.
        scene.addChart();
        QVERIFY(scene.nodesOfType(Node::ChartType).isEmpty());

        source->setSelected(true);
        scene.addChart();
        // A note selected beside the source does not count.
        scene.addNote(QPointF(0, 600), NoteArrowType::None);
        // The first chart must be out of the selection by now, since a selected chart breaks the
        // single-source rule; the note may stay, as that rule does not count notes.
        source->setSelected(true);
        scene.addChart();
        const QList<Node *> charts = scene.nodesOfType(Node::ChartType);
        QCOMPARE(charts.size(), 2);
        QStringList names;
        for (Node *chart : charts) {
            names << chart->alias();
            QCOMPARE(inputsOf(chart, false), QList<Node *>{source});
            // Both charts hang on the same source and would want the same spot, so the second has
            // to be moved clear of the first.
            QVERIFY(!scene.overlapsOtherNode(chart));
        }
        names.sort();
        QCOMPARE(names, (QStringList{"chart", "chart1"}));
        QCOMPARE(scene.nodes(true).size(), 1);
        QCOMPARE(undo.hints, (QStringList{"add chart", "add note", "add chart"}));
    }

    void outputSizeWarnings_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<qint64>("rows");
        QTest::addColumn<qint64>("columns");
        QTest::addColumn<bool>("warned");
        // The limits are inclusive: a sheet of exactly 65536 x 256 or 1048576 x 16384 gives no
        // warning, and one row or column more does. Either dimension alone is enough, as the row
        // with 1 x 257 shows.
        QTest::newRow("xls 257 columns") << int(FileType::ExcelXls) << qint64(1) << qint64(257) << true;
        QTest::newRow("xls 256 columns") << int(FileType::ExcelXls) << qint64(65536) << qint64(256) << false;
        QTest::newRow("xls 65537 rows") << int(FileType::ExcelXls) << qint64(65537) << qint64(1) << true;
        QTest::newRow("xlsx 16385 columns") << int(FileType::ExcelXlsx) << qint64(1) << qint64(16385) << true;
        QTest::newRow("xlsx at its limits") << int(FileType::ExcelXlsx) << qint64(1048576) << qint64(16384) << false;
        QTest::newRow("csv is never limited") << int(FileType::DelimitedText) << qint64(5000000) << qint64(99999) << false;
    }

    void outputSizeWarnings()
    {
        QFETCH(int, type);
        QFETCH(qint64, rows);
        QFETCH(qint64, columns);
        QFETCH(bool, warned);
        const QString text = GraphScene::outputSizeWarning(FileType(type), rows, columns);
        QCOMPARE(!text.isEmpty(), warned);
        // The wording differs by type: the .xls text points to .xlsx as the way out, while the
        // .xlsx text has no larger format to offer.
        if (type == int(FileType::ExcelXls) && warned)
            QCOMPARE(text, QStringLiteral("The output dataset exceeds the maximum size for an Excel .xls file of 65536 "
                                          "rows x 256 columns. It may be truncated by Excel. The Excel .xlsx format "
                                          "supports larger files."));
        if (type == int(FileType::ExcelXlsx) && warned)
            QCOMPARE(text, QStringLiteral("The output dataset exceeds the maximum size for an Excel .xlsx file of "
                                          "1048576 rows x 16384 columns. It may be truncated by Excel."));
    }

    void noteOffsetFromThePoint_data()
    {
        QTest::addColumn<int>("arrow");
        QTest::addColumn<QPointF>("centre");
        // The arrow is to touch the point, so the note stands on the side opposite to where it
        // points. From (478.8, 239.4) an up arrow puts the centre at (478.8, 359.1), and a right
        // arrow puts it at (239.4, 239.4). Sideways the distance is a full step, up and down half
        // of one.
        const QPointF p(478.8, 239.4);
        QTest::newRow("none") << int(NoteArrowType::None) << p;
        QTest::newRow("up: below the point") << int(NoteArrowType::Up) << p + QPointF(0, 119.7);
        QTest::newRow("right: left of the point") << int(NoteArrowType::Right) << p - QPointF(239.4, 0);
        QTest::newRow("down: above the point") << int(NoteArrowType::Down) << p - QPointF(0, 119.7);
        QTest::newRow("left: right of the point") << int(NoteArrowType::Left) << p + QPointF(239.4, 0);
    }

    void noteOffsetFromThePoint()
    {
        QFETCH(int, arrow);
        QFETCH(QPointF, centre);
        GraphScene scene;
        DocumentItemFactory::installOn(&scene);
        scene.setSnapToGrid(false);
        UndoRecorder undo;
        QSignalSpy added(&scene, &GraphScene::nodesAdded);
        scene.addNote(QPointF(478.8, 239.4), NoteArrowType(arrow));
        const QList<NoteNode *> notes = scene.noteNodes(true);
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.first()->center(), centre);
        QCOMPARE(notes.first()->arrow(), arrow);
        QCOMPARE(added.size(), 1);
        QCOMPARE(undo.hints, QStringList{"add note"});
    }

    void autoNoteMovesOffTheItemItCovers()
    {
        GraphScene scene;
        DocumentItemFactory::installOn(&scene);
        FakeNode *input = addFake(scene, QStringLiteral("in"), Node::InputType, QPointF(478.8, 239.4));
        // The same call without an arrow leaves the note on the point in an empty scene, but here
        // an input already covers it. The scene then picks both a free side and an arrow towards
        // the item.
        scene.addNote(input->center(), NoteArrowType::None);
        NoteNode *note = scene.noteNodes().first();
        // Beside an input the first free side is its left, pointing right at it.
        QCOMPARE(note->center(), input->center() - QPointF(239.4, 0));
        QCOMPARE(note->arrow(), int(NoteArrowType::Right));
        QVERIFY(!scene.overlapsOtherNode(note));
    }

    void rightClickEntriesCarryThePrototype()
    {
        GraphScene scene;
        DocumentItemFactory::installOn(&scene);
        // The selected input would suit Sort, so the first trigger can fail to add a transform
        // only because its action carries no prototype.
        addFake(scene, QStringLiteral("in"), Node::InputType, QPointF(0, 0))->setSelected(true);
        QAction empty;
        connect(&empty, &QAction::triggered, &scene, [&] { scene.addTransformOfEntry(&empty); });
        empty.trigger();
        QCOMPARE(scene.transformNodes().size(), 0);

        QAction entry;
        // The pointer travels as a plain void pointer, which keeps no type. It has to be a
        // Transform pointer when it goes in, because the reader can only cast it back to the very
        // type it was stored from; const is dropped since QVariant holds a non-const pointer here.
        entry.setData(QVariant::fromValue(static_cast<void *>(const_cast<Transform *>(prototype("Sort")))));
        connect(&entry, &QAction::triggered, &scene, [&] { scene.addTransformOfEntry(&entry); });
        entry.trigger();
        QCOMPARE(scene.transformNodes().size(), 1);
        QCOMPARE(scene.transformNodes().first()->transform()->typeName(), QStringLiteral("Sort"));
    }

    void folderListing()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("sub/deeper")));
        // "b.csv" is written before "a.csv" so that the expected order must come from sorting. The
        // hidden file appears in none of the expected lists.
        for (const char *name : {"b.csv", "a.csv", "sub/c.csv", "sub/deeper/d.csv", ".hidden.csv"})
            QVERIFY(writeFile(dir.filePath(QLatin1String(name)), "x\n"));
        // A link back up the tree must not make the search go round.
        QVERIFY(QFile::link(dir.path(), dir.filePath(QStringLiteral("sub/loop"))));

        // The flag is read as well as written: it has to be false going in for anything to be
        // listed, and is set when there are more files than the maximum.
        bool limit = false;
        const QStringList all = listFilesInFolder(dir.path(), 1000, &limit, true);
        QVERIFY(!limit);
        // A folder's own files come before those of its subfolders, each group by name, with full
        // paths.
        QCOMPARE(all, (QStringList{dir.filePath("a.csv"), dir.filePath("b.csv"), dir.filePath("sub/c.csv"),
                                   dir.filePath("sub/deeper/d.csv")}));
        QCOMPARE(listFilesInFolder(dir.path(), 1000, &limit, false),
                 (QStringList{dir.filePath("a.csv"), dir.filePath("b.csv")}));

        // More than the maximum sets the flag; a set flag lists nothing.
        QStringList cut = listFilesInFolder(dir.path(), 3, &limit, true);
        QVERIFY(limit);
        // With a maximum of 3 the list still holds 4 names: the one past the maximum is what
        // reveals the excess, so callers must go by the flag and not by the size.
        QCOMPARE(cut.size(), 4);
        QVERIFY(listFilesInFolder(dir.path(), 1000, &limit, true).isEmpty());
        // The flag is not cleared by the call, so it is reset by hand. Exactly 4 files against a
        // maximum of 4 then count as within the limit.
        limit = false;
        QCOMPARE(listFilesInFolder(dir.path(), 4, &limit, true).size(), 4);
        QVERIFY(!limit);
    }
};

// The class is declared in a .cpp file, so the code moc generates for its slots is included below,
// where the full class is already known.
MIROVANE_TEST_MAIN(TstSceneAdd)
#include "tst_sceneadd.moc"
