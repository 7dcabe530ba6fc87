#include "graph/Connection.h"
#include "graph/GraphScene.h"
#include "graph/NoteNode.h"
#include "graph/UndoScope.h"
#include "io/InputNode.h"

#include "testmain.h"

#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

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
    void cloneCopiesItemsFresh();
    void sameAs_data();
    void sameAs();
    void removeAllItemsIsSilent();

private:
    QStringList m_calls;
};

void TstUndo::cleanup()
{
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
            UndoScope inner("disconnect");
            QVERIFY(UndoScope::isOpen());
        }
        // The inner close already ended the step.
        QVERIFY(!UndoScope::isOpen());
    }
    QCOMPARE(m_calls, (QStringList{"prepare delete", "finish", "finish"}));
}

void TstUndo::startAndFinishAcrossEvents()
{
    UndoScope::setHandlers([this](const QString &hint) { m_calls << "prepare " + hint; },
                           [this] { m_calls << "finish"; });
    UndoScope::start("move item(s)");
    UndoScope::start("move item(s)");
    QVERIFY(UndoScope::isOpen());
    UndoScope::finish();
    QVERIFY(!UndoScope::isOpen());
    UndoScope::finish();
    QCOMPARE(m_calls, (QStringList{"prepare move item(s)", "finish", "finish"}));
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
    QCOMPARE(copy->sceneRect(), copy->nodesBoundingRect().adjusted(-45, -45, 45, 45));
    // Watching starts again only when the copy is made live.
    copy->setFileWatching(true);
    QVERIFY(inputCopy->isWatchActive());
    copy->setFileWatching(false);
    QVERIFY(!inputCopy->isWatchActive());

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
    QTest::newRow("tiny move within tolerance") << "tiny" << true;
    QTest::newRow("moved") << "move" << false;
    QTest::newRow("comment") << "comment" << false;
    QTest::newRow("extra item") << "add" << false;
    QTest::newRow("removed item") << "remove" << false;
    QTest::newRow("snapshot of an up-to-date item") << "uptodate" << false;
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
    if (change == "uptodate") {
        auto *input = watchingInput(3, "/nonexistent/in.csv");
        scene.addNode(input);
        input->setStatus(NodeStatus::UpToDate, false);
    }
    std::unique_ptr<GraphScene> snapshot(scene.clone());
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
    QSignalSpy deleted(&scene, &GraphScene::nodesDeleted);
    scene.removeAllItems();
    QVERIFY(scene.items().isEmpty());
    QCOMPARE(deleted.count(), 0);
}

MIROVANE_TEST_MAIN(TstUndo)
#include "tst_undo.moc"
