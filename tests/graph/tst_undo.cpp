/*
 * Checks undo on two levels: the steps that UndoScope opens and closes around edits, and the scene
 * copies that stand for the state before a step. The step tests install handlers that record what
 * they are told; these handlers are static, so they outlive a test unless cleanup() drops them.
 * The scene tests compare a GraphScene with its clone() and look at what the copy carries over.
 * The last test joins both halves of an undo: it clones a scene that has run, edits and runs the
 * live one, then has the clone take over the results that are still valid.
 */
#include "graph/Connection.h"
#include "graph/GraphScene.h"
#include "graph/NoteNode.h"
#include "graph/UndoScope.h"
#include "io/InputNode.h"
#include "settings/Settings.h"

#include "graph/FakeNode.h"
#include "testmain.h"

#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// A test item whose copy keeps its id, place, alias and comment, as the program's kinds do.
class CopiedFake : public FakeNode
{
public:
    using FakeNode::FakeNode;
    // Hands over only what the constructor and the three setters carry. The table, the status and
    // rowsToMake stay behind, so rows found in a copy later must have been taken from a live item.
    Node *clone() const override
    {
        auto *copy = new CopiedFake(alias(), type(), maxInputs());
        copy->setId(id());
        copy->setPos(pos());
        copy->setComment(comment());
        return copy;
    }
};

// The names of the scene's items that are up to date, in the order of their names.
QString upToDate(GraphScene &scene)
{
    QStringList names;
    for (Node *node : scene.nodes()) {
        if (node->status() == NodeStatus::UpToDate)
            names << node->alias();
    }
    // Sorting makes the result independent of the order in which the scene lists its items, so
    // expected texts must be alphabetical. With nothing up to date the result is empty.
    names.sort();
    return names.join(QLatin1Char(' '));
}

// Only the id and the path vary between tests. The item belongs to no scene yet; the caller passes
// it to addNode().
InputNode *watchingInput(int id, const QString &path)
{
    return new InputNode(0, id, 0, "c", "a", path, QString(), 1, QChar('*'), "Automatic", QString(), true, false, 0,
                         1, {}, false, false, true, 0, false, false, false, 0, QString(), "Meta Info", InputSchema(), 1,
                         true);
}

} // namespace

class TstUndo : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void nestedScopes();
    void startAndFinishAcrossEvents();
    void typingRuns_data();
    void typingRuns();
    void cloneCopiesItemsFresh();
    void sameAs_data();
    void sameAs();
    void removeAllItemsIsSilent();
    void swappedInItemsKeepWhatTheStepLeft_data();
    void swappedInItemsKeepWhatTheStepLeft();

private:
    // What the handlers were told, in order. The handlers capture this object, and cleanup()
    // empties the list so that no calls leak into the next test.
    QStringList m_calls;
};

void TstUndo::cleanup()
{
    // The handlers go first: a failed check can leave a step open, and finishing it with the
    // handlers still set would call a lambda such as the one in typingRuns(), whose captured local
    // list no longer exists.
    UndoScope::setHandlers(nullptr, nullptr);
    if (UndoScope::isOpen())
        UndoScope::finish();
    m_calls.clear();
}

void TstUndo::nestedScopes()
{
    UndoScope::setHandlers([this](const QString &hint) { m_calls << "prepare " + hint; },
                           [this] { m_calls << "finish"; });
    {
        UndoScope outer("delete");
        QVERIFY(UndoScope::isOpen());
        {
            // A step is already open, so this scope prepares nothing and its hint is dropped; only
            // its closing has an effect.
            UndoScope inner("disconnect");
            QVERIFY(UndoScope::isOpen());
        }
        // The inner close already ended the step.
        QVERIFY(!UndoScope::isOpen());
    }
    // One prepare but two finishes: each scope's end reaches the finish handler, even the outer
    // one's, which finds the step already closed. A finish handler must therefore cope with being
    // called when no step is open.
    QCOMPARE(m_calls, (QStringList{"prepare delete", "finish", "finish"}));
}

void TstUndo::startAndFinishAcrossEvents()
{
    UndoScope::setHandlers([this](const QString &hint) { m_calls << "prepare " + hint; },
                           [this] { m_calls << "finish"; });
    UndoScope::start("move item(s)");
    // A second start while the step is open is ignored, so a series of events may each call
    // start() and still give one snapshot.
    UndoScope::start("move item(s)");
    QVERIFY(UndoScope::isOpen());
    UndoScope::finish();
    QVERIFY(!UndoScope::isOpen());
    UndoScope::finish();
    QCOMPARE(m_calls, (QStringList{"prepare move item(s)", "finish", "finish"}));
}

void TstUndo::typingRuns_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QString>("runs");

    // Each letter is a keystroke in that field that opens a step; the runs name the steps' runs of
    // typing in order of appearance, "-" for a step that is no typing.
    QTest::newRow("one field") << QStringList{"a", "a", "a"} << "111";
    // Coming back to the first field starts a third run and does not resume the first, hence "123"
    // and not "121".
    QTest::newRow("another field") << QStringList{"a", "b", "a"} << "123";
    QTest::newRow("the field left") << QStringList{"a", "leave a", "a"} << "12";
    // Leaving a field ends only that field's own run, so the typing in the other one goes on.
    QTest::newRow("another field left") << QStringList{"a", "leave b", "a"} << "11";
    // The edit is a step of its own without a run, and it also breaks the typing around it.
    QTest::newRow("another edit") << QStringList{"a", "edit", "a"} << "1-2";
    QTest::newRow("a pause past the processing delay") << QStringList{"a", "pause", "a"} << "12";
    // The keystroke in b happens while one in a is being handled, so its step counts as typing in
    // a and all three steps share a run.
    QTest::newRow("a keystroke handled inside another") << QStringList{"a", "b inside a", "a"} << "111";
}

// The numbers of the runs of typing the steps belong to, as the snapshot taker sees them.
void TstUndo::typingRuns()
{
    QFETCH(QStringList, script);
    QFETCH(QString, runs);
    // Short enough for the 250 ms wait of a "pause" to outlast it, while keystrokes that follow
    // directly stay within it.
    Settings::current()->setProcessingDelay(0.1);
    QList<quint64> seen;
    // The run has to be read here, while the step is being prepared: the Typing object that
    // defines it is gone once the keystroke ends. The list gets one entry for each step opened.
    UndoScope::setHandlers([&seen](const QString &) { seen << UndoScope::typingRun(); }, [] {});
    QObject a;
    QObject b;
    const auto keystroke = [](QObject *field) {
        // Must be constructed before the scope, because opening the scope calls the prepare
        // handler, which asks for the run. Destruction in reverse order closes the step while the
        // typing still holds.
        const UndoScope::Typing typing(field);
        const UndoScope scope(QStringLiteral("'Value' change"));
    };
    for (const QString &step : script) {
        if (step == QLatin1String("a"))
            keystroke(&a);
        else if (step == QLatin1String("b"))
            keystroke(&b);
        else if (step == QLatin1String("leave a"))
            UndoScope::endTyping(&a);
        else if (step == QLatin1String("leave b"))
            UndoScope::endTyping(&b);
        else if (step == QLatin1String("edit"))
            UndoScope(QStringLiteral("delete"));
        else if (step == QLatin1String("pause"))
            QTest::qWait(250);
        else if (step == QLatin1String("b inside a")) {
            const UndoScope::Typing outer(&a);
            keystroke(&b);
        }
    }
    QString named;
    QList<quint64> order;
    // Run numbers are replaced by their order of first appearance, since only which steps share a
    // run matters. For example, 7, 0, 9 becomes "1-2". The digits are not separated, so a script
    // can show at most nine runs unambiguously.
    for (const quint64 run : seen) {
        if (run == 0) {
            named += QLatin1Char('-');
            continue;
        }
        if (!order.contains(run))
            order << run;
        named += QString::number(order.indexOf(run) + 1);
    }
    QCOMPARE(named, runs);
    // Outside a keystroke a step is no typing.
    seen.clear();
    {
        const UndoScope scope(QStringLiteral("add note"));
    }
    QCOMPARE(seen, QList<quint64>{0});
}

void TstUndo::cloneCopiesItemsFresh()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("in.csv");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("a\n1\n");
    file.close();
    GraphScene scene;
    auto *input = watchingInput(4, path);
    auto *note = new NoteNode(9, "n", 1, Qt::yellow);
    auto *second = watchingInput(5, path);
    scene.addNode(input);
    scene.addNode(note);
    scene.addNode(second);
    // Set before cloning to tell the two sorts of state apart: the position must reach the copy,
    // the active watch and the selection must not.
    input->setPos(100, 50);
    input->setWatchActive(true);
    input->setSelected(true);

    std::unique_ptr<GraphScene> copy(scene.clone());
    QCOMPARE(copy->nodes().size(), 3);
    QVERIFY(copy->isSameAs(&scene));
    auto *inputCopy = qgraphicsitem_cast<InputNode *>(copy->nodeById(4));
    QVERIFY(inputCopy && inputCopy != input);
    QCOMPARE(inputCopy->pos(), QPointF(100, 50));
    QVERIFY(inputCopy->watching());
    QVERIFY(!inputCopy->isWatchActive());
    QCOMPARE(inputCopy->status(), NodeStatus::NeedsUpdating);
    QVERIFY(!inputCopy->isSelected());
    QVERIFY(copy->undoHint().isEmpty());
    // The copy's scene rectangle is fitted to its items with a margin of 45 on each side.
    QCOMPARE(copy->sceneRect(), copy->nodesBoundingRect().adjusted(-45, -45, 45, 45));
    // Watching starts again only when the copy is made live.
    copy->setFileWatching(true);
    QVERIFY(inputCopy->isWatchActive());
    copy->setFileWatching(false);
    QVERIFY(!inputCopy->isWatchActive());

    // A scene without items must clone to an empty scene that compares as the same.
    GraphScene empty;
    std::unique_ptr<GraphScene> emptyCopy(empty.clone());
    QVERIFY(emptyCopy->nodes().isEmpty());
    QVERIFY(emptyCopy->isSameAs(&empty));
}

void TstUndo::sameAs_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("same");
    QTest::newRow("nothing") << "" << true;
    QTest::newRow("selection only") << "select" << true;
    // 200 + 1e-11 is a different double from 200, so this row passes only if positions are
    // compared with a tolerance; the 0.001 of the next row lies outside it.
    QTest::newRow("tiny move within tolerance") << "tiny" << true;
    QTest::newRow("moved") << "move" << false;
    QTest::newRow("comment") << "comment" << false;
    QTest::newRow("extra item") << "add" << false;
    QTest::newRow("removed item") << "remove" << false;
    // A snapshot needs a run whatever its item had come to: the status is no setting.
    QTest::newRow("snapshot of an up-to-date item") << "uptodate" << true;
}

void TstUndo::sameAs()
{
    QFETCH(QString, change);
    QFETCH(bool, same);
    GraphScene scene;
    auto *a = new NoteNode(1, "a", 0, Qt::white);
    auto *b = new NoteNode(2, "b", 0, Qt::white);
    scene.addNode(a);
    scene.addNode(b);
    a->setPos(0, 10);
    b->setPos(200, 10);
    // Has to come before the clone: the live input is then up to date while its copy needs a run,
    // and the two scenes must still compare as the same.
    if (change == "uptodate") {
        auto *input = watchingInput(3, "/nonexistent/in.csv");
        scene.addNode(input);
        input->setStatus(NodeStatus::UpToDate, false);
    }
    std::unique_ptr<GraphScene> snapshot(scene.clone());
    // The other changes touch only the live scene, after the snapshot. After "remove", b is
    // deleted and must not be used again.
    if (change == "select")
        a->setSelected(true);
    else if (change == "tiny")
        b->setPos(200 + 1e-11, 10);
    else if (change == "move")
        a->setPos(0, 10.001);
    else if (change == "comment")
        b->setComment("changed");
    else if (change == "add")
        scene.addNode(new NoteNode(3, "c", 0, Qt::white));
    else if (change == "remove")
        b->disconnectAndDelete();
    // Compared from both sides, because an item added or removed exists in one scene only, and a
    // comparison walking just its own items could miss it.
    QCOMPARE(scene.isSameAs(snapshot.get()), same);
    QCOMPARE(snapshot->isSameAs(&scene), same);
}

void TstUndo::removeAllItemsIsSilent()
{
    GraphScene scene;
    auto *a = new NoteNode(1, "a", 0, Qt::white);
    auto *b = watchingInput(2, "/nonexistent.csv");
    scene.addNode(a);
    scene.addNode(b);
    // Attached after the items were added and before they go, so it would catch a signal for
    // either of them.
    QSignalSpy deleted(&scene, &GraphScene::nodesDeleted);
    scene.removeAllItems();
    QVERIFY(scene.items().isEmpty());
    QCOMPARE(deleted.count(), 0);
}

void TstUndo::swappedInItemsKeepWhatTheStepLeft_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("kept");
    QTest::newRow("an item moved") << "move" << "A B C D E M";
    QTest::newRow("a comment changed") << "comment" << "A B C D E M";
    QTest::newRow("an output added below an item") << "add output" << "A B C D E M";
    // Names are those of the snapshot, where B is still called B. Its changed setting invalidates
    // B and, below it, C and M; A, D and E do not depend on it.
    QTest::newRow("a setting changed: the item and all below it run") << "setting" << "A D E";
    QTest::newRow("the first item's setting changed") << "source setting" << "";
    // D has lost its input in the live scene, so its result there does not fit the snapshot, nor
    // do those of E and M below it.
    QTest::newRow("an input disconnected") << "disconnect" << "A B C";
    // Only M reads both B and D, so only M is affected by their changed order.
    QTest::newRow("two inputs swapped places") << "swap inputs" << "A B C D E";
    // E has no live counterpart left to take a table from, so it alone waits.
    QTest::newRow("an item deleted") << "delete" << "A B C D M";
    QTest::newRow("an item waiting for a run") << "waiting" << "A B D E M";
}

// A -> B -> C, A -> D -> E, and M reading B and D: the edit is made after the snapshot and the
// changed scene run; then the snapshot takes the live scene's place, as Undo puts it. The items
// the edit left as they were keep their tables and status, the others and all below them wait for a
// run, and the live scene is left holding nothing.
void TstUndo::swappedInItemsKeepWhatTheStepLeft()
{
    QFETCH(QString, edit);
    QFETCH(QString, kept);
    GraphScene live;
    const auto add = [&live](const QString &name, int kind, int inputs, QPointF at) {
        auto *node = new CopiedFake(name, kind, inputs);
        live.addNode(node);
        node->setPos(at);
        return node;
    };
    // B stands above D, which makes B the first input of M; "swap inputs" reverses this just by
    // moving D.
    CopiedFake *a = add("A", Node::InputType, 0, {0, 0});
    CopiedFake *b = add("B", Node::OutputType, 1, {250, 0});
    CopiedFake *c = add("C", Node::OutputType, 1, {500, 0});
    CopiedFake *d = add("D", Node::OutputType, 1, {250, 200});
    CopiedFake *e = add("E", Node::OutputType, 1, {500, 200});
    CopiedFake *m = add("M", Node::OutputType, 2, {500, 400});
    live.addConnection(a, b);
    live.addConnection(b, c);
    Connection *toD = live.addConnection(a, d);
    live.addConnection(d, e);
    live.addConnection(b, m);
    live.addConnection(d, m);
    // Set on the source alone; the rows pass down the graph, so a table that is held has 5 rows in
    // each item.
    a->rowsToMake = 5;
    live.run(RunEverything, true);
    QCOMPARE(upToDate(live), QStringLiteral("A B C D E M"));
    std::unique_ptr<GraphScene> snapshot(live.clone());

    if (edit == "move") {
        b->setPos(260, 40);
    } else if (edit == "comment") {
        b->setComment("changed");
    } else if (edit == "add output") {
        live.addConnection(b, add("F", Node::OutputType, 1, {500, -200}));
    } else if (edit == "setting") {
        // For these items the alias plays the part of a setting that affects the result, unlike
        // the position or the comment.
        b->setAlias("B2");
    } else if (edit == "source setting") {
        a->setAlias("A2");
    } else if (edit == "disconnect") {
        toD->removeAndDelete();
    } else if (edit == "swap inputs") {
        d->setPos(250, -200);
    } else if (edit == "delete") {
        e->disconnectAndDelete();
    }
    // Marks every item as waiting, so that the second run makes all tables anew and not only those
    // the edit touched.
    for (Node *node : live.nodes())
        node->setStatus(NodeStatus::NeedsUpdating, false);
    live.run(RunEverything, true);
    // Comes after the run, which would otherwise bring C up to date again. C keeps its table but
    // not its status.
    if (edit == "waiting")
        c->setStatus(NodeStatus::NeedsUpdating, false);

    snapshot->takeResultsOf(live);
    QCOMPARE(upToDate(*snapshot), kept);
    for (Node *node : snapshot->nodes()) {
        // A kept table is the live item's, rows and all; the others hold none. An item that was
        // waiting for a run still waits, with the table it showed.
        const bool waiting = edit == "waiting" && node->alias() == "C";
        const bool holds = node->status() == NodeStatus::UpToDate || waiting;
        // The waiting C is the one case where status and table differ: it needs updating but still
        // has its 5 rows.
        QCOMPARE(node->status(), holds && !waiting ? NodeStatus::UpToDate : NodeStatus::NeedsUpdating);
        QCOMPARE(node->rowCount(), holds ? 5 : 0);
        QCOMPARE(node->processingTime(), holds ? qint64(1) : qint64(0));
    }
    // Covers items whose results were not taken as well, such as the added F: the live scene must
    // give up their tables too.
    for (Node *node : live.nodes()) {
        QCOMPARE(node->status(), NodeStatus::NeedsUpdating);
        QCOMPARE(node->rowCount(), 0);
    }
}

MIROVANE_TEST_MAIN(TstUndo)
#include "tst_undo.moc"
