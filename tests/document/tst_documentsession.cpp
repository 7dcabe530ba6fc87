/*
 * Checks a document session against real files in a temporary folder: edits go in through the
 * session's scene, and the results are read back from its undo list, its signals, the files on
 * disk and their locks. Each test builds its own session, but the default locale, the application
 * context, the settings and the recovery copy belong to the whole process. They are set up once or
 * put back before every test, so the tests do not depend on their order. Tests that look at undo
 * steps call receiveUndoSteps() before their first edit. File times are set back by hand, so no
 * test has to wait a minute.
 */
#include "document/AutoRecovery.h"
#include "document/DocumentSession.h"
#include "graph/DocumentHandle.h"
#include "graph/GraphScene.h"
#include "graph/Node.h"
#include "graph/NoteNode.h"
#include "graph/RunMode.h"
#include "graph/UndoScope.h"
#include "settings/AppContext.h"
#include "settings/Settings.h"
#include "transforms/AllTransforms.h"

#include "document/DocumentTestSupport.h"
#include "testmain.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// Auto run as a test sets it.
class AutoRunContext : public AppContext
{
public:
    bool isAutoRunOn() const override { return autoRun; }
    // Changed directly by the tests. The session tests share one context object, so init() turns
    // this off again before each of them.
    bool autoRun = false;
};

// Replaces what the file held. A short write counts as a failure too, since the number of bytes
// written must equal the size of the content.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// A file that cannot be opened reads as an empty string, the same as an empty file. The tests that
// wait for an output rely on this: they poll until the text is no longer empty.
QString readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Tells a file that was replaced from one rewritten in place: a new file renamed over the old one
// has another inode, while writing into the old one keeps it. Gives 0 when the file cannot be
// examined.
ino_t inodeOf(const QString &path)
{
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

mode_t modeOf(const QString &path)
{
    struct stat info = {};
    // st_mode also holds the file type; the mask leaves the permission bits with setuid, setgid
    // and sticky, so the result can be compared with 0600 or 0700. A failed stat gives 0, which
    // matches neither.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// Moves the modification time back by this many seconds from now, so that a copy looks old without
// waiting. A failing QVERIFY leaves only this helper: the test is marked as failed, but the
// calling function goes on.
void setAge(const QString &path, int seconds)
{
    // setFileTime() works on an open file only. ReadWrite opens it without truncating, so the
    // content stays as it was.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(
        file.setFileTime(QDateTime::currentDateTime().addSecs(-seconds), QFileDevice::FileModificationTime));
}

// What Undo and Redo would take back, "-" for nothing.
QStringList hints(const DocumentSession &session)
{
    return {session.canUndo() ? session.undoHint() : QStringLiteral("-"),
            session.canRedo() ? session.redoHint() : QStringLiteral("-")};
}

// The first item of the type, or null when there is none. The callers use the result unchecked, so
// they may ask only for types their document contains.
Node *nodeOfType(const DocumentSession &session, int type)
{
    const QList<Node *> found = session.scene()->nodesOfType(type);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

// One open document without a window: its undo steps, locale, file, lock and recovery copy.
class TstDocumentSession : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    AutoRunContext m_context;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // The settings are looked up at each call, so this must not be called before initTestCase()
    // has put the test's own settings in place.
    DocumentReader::Services services() const
    {
        DocumentReader::Services services;
        services.registry = &transformRegistry();
        services.settings = Settings::current();
        return services;
    }

    QString writeSortDocument(bool autoRun) { return writeDecimalCommaSortDocument(QDir(m_dir.path()), autoRun); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Settings in the temporary folder keep the tests away from those of the user who runs
        // them.
        Settings::setCurrent(new Settings(path(QStringLiteral("settings.ini"))));
        AppContext::setCurrent(&m_context);
    }

    // Qt Test calls this before every test function and every data row, so a locale changed by one
    // row is not seen by the next.
    void init()
    {
        m_context.autoRun = false;
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        // The recovery tests start from the state without a copy, in which the age of the copy is
        // reported as -1.
        removeAutoRecoveryFile();
        // One running instance is reported, whatever else is running on the machine.
        setRunningInstanceCounter([] { return 1; });
    }

    void cleanupTestCase()
    {
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        // The context is a member of this object, so the global pointer to it is cleared before
        // the object goes away.
        AppContext::setCurrent(nullptr);
    }

    // ---- Undo ----

    void undoAndRedoSwapScenes()
    {
        DocumentSession session;
        session.receiveUndoSteps();
        QCOMPARE(hints(session), (QStringList{"-", "-"}));
        addNoteStep(session.scene(), "a", {0, 0});
        QCOMPARE(hints(session), (QStringList{"add note", "-"}));
        {
            UndoScope undo(QStringLiteral("comment changed"));
            session.scene()->nodes().first()->setComment(QStringLiteral("b"));
        }
        QCOMPARE(hints(session), (QStringList{"comment changed", "-"}));
        GraphScene *edited = session.scene();
        // The leaving scene is deleted after the signal: only its address is kept.
        QList<QPair<const void *, const void *>> replaced;
        connect(&session, &DocumentSession::sceneReplaced, this,
                [&replaced](GraphScene *leaving, GraphScene *arriving) {
                    replaced.append(qMakePair<const void *, const void *>(leaving, arriving));
                });

        // Undo puts another scene object in place instead of changing the live one. Pointers to
        // the scene or its items taken before this call must not be used afterwards, which is why
        // session.scene() is asked for again each time.
        QVERIFY(session.undo());
        QVERIFY(session.scene() != edited);
        QCOMPARE(replaced.size(), 1);
        QCOMPARE(replaced.first().first, static_cast<const void *>(edited));
        QCOMPARE(replaced.first().second, static_cast<const void *>(session.scene()));
        QCOMPARE(notePlaces(session.scene()), QStringList{"a@0,0"});
        QCOMPARE(hints(session), (QStringList{"add note", "comment changed"}));

        QVERIFY(session.undo());
        QCOMPARE(notePlaces(session.scene()), QStringList{});
        // Each hint names the edit that would be crossed next. With the document empty again, Redo
        // offers the first edit, not the comment change that was undone first.
        QCOMPARE(hints(session), (QStringList{"-", "add note"}));
        // Nothing left to undo: the live scene stays.
        QVERIFY(!session.undo());

        QVERIFY(session.redo());
        QCOMPARE(notePlaces(session.scene()), QStringList{"a@0,0"});
        QVERIFY(session.redo());
        QCOMPARE(notePlaces(session.scene()), QStringList{"b@0,0"});
        QCOMPARE(hints(session), (QStringList{"comment changed", "-"}));
        QVERIFY(!session.redo());
    }

    void editThatChangesNothingLeavesNoStep()
    {
        DocumentSession session;
        session.receiveUndoSteps();
        addNoteStep(session.scene(), "a", {0, 0});
        const int steps = session.undoScenes().size();
        {
            UndoScope undo(QStringLiteral("comment changed"));
        }
        // The scope closed without an edit in it, so neither the number of snapshots nor the name
        // of the last step may change.
        QCOMPARE(session.undoScenes().size(), steps);
        QCOMPARE(session.undoHint(), QStringLiteral("add note"));
        // Nested scopes: one snapshot, the step named after the outer one.
        {
            // The inner scope is destroyed first, being declared last. The step must still carry
            // the outer name, because the whole edit is one "delete" to the user.
            UndoScope outer(QStringLiteral("delete"));
            UndoScope inner(QStringLiteral("disconnect"));
            session.scene()->nodes().first()->setComment("b");
        }
        QCOMPARE(session.undoScenes().size(), steps + 1);
        QCOMPARE(session.undoHint(), QStringLiteral("delete"));
    }

    // Twelve notes added one by one: the steps of the last ten are kept.
    void atMostTenSnapshots()
    {
        DocumentSession session;
        session.receiveUndoSteps();
        for (int i = 1; i <= 12; ++i)
            addNoteStep(session.scene(), QString::number(i), {0, 150.0 * i});
        QCOMPARE(session.undoScenes().size(), 10);
        // An index of -1 means that the live state is not among the snapshots, as after any new
        // edit.
        QCOMPARE(session.undoIndex(), -1);
        // The first undo keeps the present state and drops the oldest snapshot.
        session.undo();
        QCOMPARE(session.undoScenes().size(), 10);
        // Snapshots are taken before each edit, so the ten kept hold 2 to 11 notes. The first undo
        // puts the present 12 at the front and drops the one with 2, leaving 12 down to 3. Index 1
        // is therefore the scene with 11 notes.
        QCOMPARE(session.undoIndex(), 1);
        QCOMPARE(session.scene()->nodes().size(), 11);
        // More undos than there are snapshots: the surplus calls must do nothing. The index stops
        // at 9, the last of ten, where the scene has 3 notes.
        for (int i = 0; i < 20; ++i)
            session.undo();
        QCOMPARE(session.undoIndex(), 9);
        QCOMPARE(session.scene()->nodes().size(), 3);
        QVERIFY(!session.canUndo());
    }

    void newEditAfterUndoDropsRedo()
    {
        DocumentSession session;
        session.receiveUndoSteps();
        addNoteStep(session.scene(), "a", {0, 0});
        addNoteStep(session.scene(), "b", {0, 150});
        session.undo();
        QVERIFY(session.canRedo());
        addNoteStep(session.scene(), "c", {0, 300});
        QCOMPARE(session.undoIndex(), -1);
        QCOMPARE(hints(session), (QStringList{"add note", "-"}));
        QVERIFY(!session.canRedo());
        // Goes back to the state the new edit started from, which has "a" alone. The undone "b"
        // must not turn up again.
        session.undo();
        QCOMPARE(notePlaces(session.scene()), QStringList{"a@0,0"});
    }

    // ---- Locale ----

    // en_US -> de_DE: the transform and the output below it run again, so the written file now
    // follows the German reading of "1,5" as one and a half.
    void localeChangeRerunsTransformsAndRewritesOutputs()
    {
        m_context.autoRun = true;
        DocumentSession session;
        DocumentReader::Result result;
        QVERIFY(session.read(writeSortDocument(true), services(), &result));
        session.scene()->run(RunChanges, true);
        const QString out = path(QStringLiteral("out.csv"));
        // The output may appear only after run() has returned, so the file is polled until it has
        // content.
        QTRY_VERIFY(!readFile(out).isEmpty());
        QVERIFY2(!sortedAsDecimalCommas(readFile(out)), qPrintable(readFile(out)));
        QCOMPARE(nodeOfType(session, Node::InputType)->status(), NodeStatus::UpToDate);

        // Cleared so that the check after applyLocale() shows that the locale change itself marked
        // the document as modified.
        session.setModified(false);
        QSignalSpy changed(&session, &DocumentSession::localeChanged);
        QVERIFY(session.applyLocale(QLocale(QStringLiteral("de_DE"))));
        QCOMPARE(QLocale().name(), QStringLiteral("de_DE"));
        QCOMPARE(changed.size(), 1);
        QVERIFY(session.isModified());
        QTRY_VERIFY2(sortedAsDecimalCommas(readFile(out)), qPrintable(readFile(out)));
        for (Node *node : session.scene()->nodes())
            QCOMPARE(node->status(), NodeStatus::UpToDate);

        // The locale in force again changes nothing.
        session.setModified(false);
        QVERIFY(!session.applyLocale(QLocale(QStringLiteral("de_DE"))));
        QVERIFY(!session.isModified());
        QCOMPARE(changed.size(), 1);
    }

    // Without auto run, the items built from the data wait for the user; the input keeps its table.
    void localeChangeWithoutAutoRunLeavesItemsWaiting()
    {
        DocumentSession session;
        DocumentReader::Result result;
        QVERIFY(session.read(writeSortDocument(false), services(), &result));
        session.scene()->run(RunChanges, true);
        QTRY_VERIFY(!readFile(path(QStringLiteral("out.csv"))).isEmpty());
        QVERIFY(session.applyLocale(QLocale(QStringLiteral("de_DE"))));
        // The input's table does not depend on the locale here, so only the items below it go out
        // of date.
        QCOMPARE(nodeOfType(session, Node::InputType)->status(), NodeStatus::UpToDate);
        QCOMPARE(nodeOfType(session, Node::TransformType)->status(), NodeStatus::NeedsUpdating);
        QCOMPARE(nodeOfType(session, Node::OutputType)->status(), NodeStatus::NeedsUpdating);
    }

    // The locale is no edit of the graph: Undo takes back the edit before it and leaves the locale.
    void undoKeepsTheLocale()
    {
        DocumentSession session;
        session.receiveUndoSteps();
        session.scene()->addNote(QPointF(0, 0), NoteArrowType::None);
        QVERIFY(session.applyLocale(QLocale(QStringLiteral("de_DE"))));
        session.undo();
        QCOMPARE(session.scene()->nodes().size(), 0);
        QCOMPARE(QLocale().name(), QStringLiteral("de_DE"));
    }

    void documentLocaleIsAdoptedByName_data()
    {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<bool>("adopted");
        QTest::newRow("another locale") << "de_DE" << true;
        QTest::newRow("the same locale") << "en_US" << false;
        QTest::newRow("no locale saved") << "" << false;
    }

    void documentLocaleIsAdoptedByName()
    {
        QFETCH(QString, saved);
        QFETCH(bool, adopted);
        DocumentSession session;
        QSignalSpy changed(&session, &DocumentSession::localeChanged);
        // The return value and the signal must agree: both report a change only when the saved
        // name differs from the locale in force. An empty name leaves en_US in place.
        QCOMPARE(session.adoptLocaleName(saved), adopted);
        QCOMPARE(changed.size(), adopted ? 1 : 0);
        QCOMPARE(QLocale().name(), saved.isEmpty() ? QStringLiteral("en_US") : saved);
        // Taking over the locale a document was saved with is no change to that document, unlike
        // applyLocale(), which marks it as modified.
        QVERIFY(!session.isModified());
    }

    // ---- The file and its lock ----

    void writeIsAtomicAndKeepsTheLock()
    {
        const QString doc = writeSortDocument(false);
        DocumentSession session;
        QString error;
        QVERIFY(session.lock(doc, &error));
        DocumentReader::Result result;
        QVERIFY(session.read(doc, services(), &result));
        QVERIFY(DocumentHandle::isLockedElsewhere(doc));
        session.setNotes(QStringLiteral("kept with the document"));
        session.batchSettings().setValue(qMakePair(0, QStringLiteral("in")), QStringLiteral("/data/*.csv"));
        session.setModified(true);
        QSignalSpy pathChanged(&session, &DocumentSession::pathChanged);

        // Taken before the write, as the comparison below needs the inode of the file that is
        // about to be replaced.
        const ino_t before = inodeOf(doc);
        QVERIFY(session.write(doc, false, &error));
        QVERIFY(!session.isModified());
        QCOMPARE(session.path(), doc);
        QCOMPARE(pathChanged.size(), 1);
        // Replaced by a new file, which is locked at once.
        QVERIFY(inodeOf(doc) != before);
        QVERIFY(DocumentHandle::isLockedElsewhere(doc));

        // A second session cannot take the lock, yet reads the same document.
        DocumentSession other;
        QVERIFY(!other.lock(doc, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(other.read(doc, services(), &result));
        QCOMPARE(other.scene()->nodes().size(), 3);
        QCOMPARE(other.notes(), QStringLiteral("kept with the document"));
        QCOMPARE(other.batchSettings().value(qMakePair(0, QStringLiteral("in"))),
                 QStringLiteral("/data/*.csv"));

        // The second session never got the lock, so giving up this one must leave the document
        // free.
        session.unlock();
        QVERIFY(!DocumentHandle::isLockedElsewhere(doc));
    }

    void failedWriteKeepsTheDocumentModified()
    {
        writeFile(path(QStringLiteral("plain")), "a file, not a folder");
        DocumentSession session;
        session.setModified(true);
        QString error;
        // A path below a regular file cannot be created by any user, so the write fails even when
        // the tests run as root, where a folder without write permission would not stop it.
        QVERIFY(!session.write(path(QStringLiteral("plain/doc.transform")), false, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(session.isModified());
        QVERIFY(session.path().isEmpty());
    }

    // The recovery copy is read like any document but never becomes the document's path.
    void recoveryCopyIsNeverThePath()
    {
        DocumentSession session;
        session.setPath(autoRecoveryPath());
        QVERIFY(session.path().isEmpty());
        session.setPath(path(QStringLiteral("doc.transform")));
        QCOMPARE(session.path(), path(QStringLiteral("doc.transform")));
    }

    // ---- The recovery copy ----

    void recoveryCopySavedBeforeEditsAtMostOnceAMinute()
    {
        m_context.autoRun = true;
        DocumentSession session;
        session.receiveUndoSteps();
        // Nothing to keep: no items.
        session.setModified(true);
        session.saveRecoveryCopy();
        QCOMPARE(secondsSinceAutoRecoverySave(), qint64(-1));

        // The session is modified here, but the scene is still empty when this edit begins, so the
        // save made before an edit has nothing to keep. The age of -1 checked below covers this as
        // well.
        session.scene()->addNote(QPointF(0, 0), NoteArrowType::None);
        // Not modified: nothing to lose.
        session.setModified(false);
        session.saveRecoveryCopy();
        QCOMPARE(secondsSinceAutoRecoverySave(), qint64(-1));

        session.setModified(true);
        session.saveRecoveryCopy();
        const QString copy = autoRecoveryPath();
        QVERIFY(QFileInfo::exists(copy));
        // The copy holds the user's document, so only its owner may read the file or enter its
        // folder.
        QCOMPARE(modeOf(copy), mode_t(0600));
        QCOMPARE(modeOf(QFileInfo(copy).absolutePath()), mode_t(0700));

        // 30 seconds later an edit leaves the copy; 61 seconds later it is written again.
        setAge(copy, 30);
        session.scene()->addNote(QPointF(0, 200), NoteArrowType::Up);
        // One second of slack, since ages are counted in whole seconds. Had the edit written the
        // copy again, the age would be near 0.
        QVERIFY(secondsSinceAutoRecoverySave() >= 29);
        setAge(copy, 61);
        session.scene()->addNote(QPointF(0, 400), NoteArrowType::Down);
        QVERIFY(secondsSinceAutoRecoverySave() <= 1);
        QVERIFY(readFile(copy).contains("<auto_run_on value=\"1\"/>"));

        // The copy written when the program has to end runs nothing by itself.
        setAge(copy, 5);
        // An age of 5 seconds would hold back the ordinary save, which waits a minute, but not
        // this one. Auto run is still on in the context, so the 0 below comes from the way this
        // copy is written.
        QVERIFY(session.saveRecoveryCopyNow());
        QVERIFY(readFile(copy).contains("<auto_run_on value=\"0\"/>"));
        // Within the same second it is kept. The age counts whole seconds, so a clock that ticks over
        // between the copy's time and the call makes another try, never a pass.
        bool kept = false;
        for (int attempt = 0; attempt < 3 && !kept; ++attempt) {
            setAge(copy, 0);
            const qint64 second = QDateTime::currentSecsSinceEpoch();
            kept = !session.saveRecoveryCopyNow();
            // The copy was written although the second did not change, so the clock is no excuse:
            // the loop ends with kept still false and the check below fails. If the second did
            // change, the next attempt sets the age to 0 again.
            if (!kept && QDateTime::currentSecsSinceEpoch() == second)
                break;
        }
        QVERIFY(kept);
    }
};

// The test class is declared in this source file and not in a header, so its moc output has to be
// included after it.
MIROVANE_TEST_MAIN(TstDocumentSession)
#include "tst_documentsession.moc"
