/*
 * Tests how an edited document survives a kill, a fault or a refused close, and when the copy kept
 * for that is offered, replaced or deleted. Where a real process has to die, the test starts its
 * own executable again with an environment variable set; a static initializer sees it and turns
 * that process into a child before main runs. The child reports through standard output, and the
 * parent then inspects the recovery file that both reach through the same inherited environment.
 * Tests inside one process build a window, save a copy, and build a second window to see what it
 * offers.
 */
#include "app/AddCommands.h"
#include "app/Application.h"
#include "app/DocumentCommands.h"
#include "app/FileCommands.h"
#include "app/MainWindow.h"
#include "data/FileLocations.h"
#include "document/AutoRecovery.h"
#include "document/DocumentSession.h"
#include "document/DocumentWriter.h"
#include "graph/BatchSettings.h"
#include "graph/DocumentHandle.h"
#include "graph/GraphScene.h"
#include "settings/StateFolder.h"

#include "BoxCatcher.h"
#include "testmain.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Selects the role of a started copy of this executable: "barrier" runs the fault case, any other
// non-empty value is the folder the child saves into, and unset or empty means an ordinary test
// run.
const char *const childVariable = "MIROVANE_RECOVERY_CHILD";

// The child: the program's window, two edits, then it waits to be killed. After the first edit it
// saves the document as it then stands beside the recovery copy, for the parent to compare.
int runChild(const QString &folder)
{
    // The Qt application constructor takes argc by reference and argv as writable strings, so
    // these are real variables and not literals.
    static int argc = 1;
    static char name[] = "tst_recovery";
    static char *argv[] = {name, nullptr};
    Application application(argc, argv);
    auto *window = new MainWindow;
    window->session()->setNotes(QStringLiteral("notes of the child"));
    window->session()->batchSettings().setValue(qMakePair(0, QStringLiteral("in")), QStringLiteral("/data/*.csv"));
    window->add()->addNote(NoteArrowType::None);
    window->setWindowModified(true);
    // Has to stay between the two edits: this file and the recovery copy then both hold one note,
    // while the child's live document goes on to hold two. No call here saves the recovery copy;
    // the parent's checks rely on the editing itself having produced it.
    DocumentWriter::writeDocument(nullptr, *window->scene(), window->session()->notes(), window->session()->batchSettings(),
                                  folder + QStringLiteral("/after_first_edit.transform"), window->isAutoRun(), nullptr);
    window->add()->addNote(NoteArrowType::Up);
    std::printf("edited\n");
    // Standard output is a pipe here and so is buffered in blocks. Without the flush the parent
    // would wait for the word until its timeout, because the process does not end by itself.
    std::fflush(stdout);
    for (;;)
        QThread::sleep(1);
}

// Throws from an event handler, as a fault in the program would.
class Thrower : public QObject
{
public:
    bool event(QEvent *event) override
    {
        // Other event types must still reach QObject; only the posted User event raises the
        // exception, so it surfaces while the event loop is delivering.
        if (event->type() != QEvent::User)
            return QObject::event(event);
        throw std::runtime_error("fault");
    }
};

// A child whose edited document meets a fault: the barrier saves the copy before telling the user.
int runBarrierChild()
{
    static int argc = 1;
    static char name[] = "tst_recovery";
    static char *argv[] = {name, nullptr};
    Application application(argc, argv);
    auto *window = new MainWindow;
    window->add()->addNote(NoteArrowType::None);
    window->setWindowModified(true);
    // The flag of the live window, to set against the one in the copy: the parent expects 1 here
    // and 0 in the file, so the copy must be written with auto run off even though the window has
    // it on.
    std::printf("auto run %d\n", int(window->isAutoRun()));
    // Stands where the user would be told. Reading the file inside the handler is what proves the
    // order: a copy written only afterwards would fail to open and print 0 for both values.
    Application::setFatalErrorHandler([](const QString &) {
        QFile copy(autoRecoveryPath());
        const bool opened = copy.open(QIODevice::ReadOnly);
        std::printf("copy at the box: %d, auto run off: %d\n", int(opened),
                    int(copy.readAll().contains("<auto_run_on value=\"0\"/>")));
        // Also pushes out the earlier "auto run" line. It cannot be left to the end of the
        // process, since _Exit does not flush stdio buffers.
        std::fflush(stdout);
    });
    Thrower thrower;
    // The event queue takes ownership of the event, so it must come from the heap. It is delivered
    // only once exec runs, by which time the handler is installed.
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    // Ends the process with the loop's result, which the parent expects to be 2, without running
    // destructors or returning into the static initialization that called this function.
    std::_Exit(application.exec());
}

// Initialized before main, so a child gets neither a TestHome nor the test run. Neither child
// function returns; only a process without the variable reaches the return and carries on to main.
const int childStarted = [] {
    const QByteArray folder = qgetenv(childVariable);
    if (folder == "barrier")
        runBarrierChild();
    else if (!folder.isEmpty())
        runChild(QString::fromLocal8Bit(folder));
    return 0;
}();

// Moves the modification time back so that the age in the offer is known: 90 seconds gives "2
// minute(s)". The file has to be open for setFileTime to work. A failed check returns from this
// helper only, not from the calling test.
void setAge(const QString &path, int seconds)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-seconds), QFileDevice::FileModificationTime));
}

// lstat looks at the entry itself and does not follow a link. The mask drops the file type bits
// and keeps the permissions; a failed call gives 0, which cannot pass for 0700.
mode_t modeOf(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// A window holding one note, marked modified.
void addEditedNote(MainWindow &window)
{
    window.add()->addNote(NoteArrowType::None);
    window.setWindowModified(true);
}

} // namespace

class TstRecovery : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and every data row. A copy left by the
    // previous one would otherwise be offered to the next window, and a fixed count of one keeps
    // other running processes from suppressing the offer.
    void init()
    {
        removeAutoRecoveryFile();
        setRunningInstanceCounter([] { return 1; });
    }

    void durationTexts_data()
    {
        // The rows sit around the rounding and the changes of unit: 90 s is 1.5 minutes and gives
        // 2, 3599 s is 59.98 minutes and gives 60 without turning into an hour, and 5400 s is 1.5
        // hours and gives 2.
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("under a minute") << qint64(59) << "59 second(s)";
        QTest::newRow("minutes round") << qint64(90) << "2 minute(s)";
        QTest::newRow("just under an hour") << qint64(3599) << "60 minute(s)";
        QTest::newRow("hours") << qint64(5400) << "2 hour(s)";
        QTest::newRow("days") << qint64(3 * 86400) << "3 day(s)";
    }

    void durationTexts()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(durationText(seconds), text);
    }

    // The state folder is used only when it is the user's own real directory with mode 0700.
    void stateFolderIsChecked_data()
    {
        QTest::addColumn<QString>("plant");
        QTest::addColumn<bool>("usable");
        QTest::newRow("missing: made private") << "" << true;
        QTest::newRow("own, 0700") << "dir0700" << true;
        QTest::newRow("open to others") << "dir0755" << false;
        QTest::newRow("a link to elsewhere") << "link" << false;
    }

    void stateFolderIsChecked()
    {
        QFETCH(QString, plant);
        QFETCH(bool, usable);
        QTemporaryDir home;
        const QByteArray saved = qgetenv("XDG_STATE_HOME");
        // Points the state folder into the temporary home, so each row starts with nothing but
        // what it plants. The windows made further down use this location too, which is why the
        // old value is put back only at the end.
        qputenv("XDG_STATE_HOME", QFile::encodeName(home.path()));
        const QString folder = home.filePath(QStringLiteral("mirovane"));
        if (plant == QLatin1String("dir0700") || plant == QLatin1String("dir0755")) {
            // The mode is set by a separate chmod because the one mkdir gives depends on the
            // umask.
            QVERIFY(QDir().mkdir(folder));
            ::chmod(QFile::encodeName(folder).constData(), plant == QLatin1String("dir0700") ? 0700 : 0755);
        } else if (plant == QLatin1String("link")) {
            // The target is itself a private directory of the same user, so the link is the only
            // reason left for refusing it.
            QVERIFY(QDir().mkdir(home.filePath(QStringLiteral("elsewhere"))));
            ::chmod(QFile::encodeName(home.filePath(QStringLiteral("elsewhere"))).constData(), 0700);
            QVERIFY(QFile::link(home.filePath(QStringLiteral("elsewhere")), folder));
        }
        const QString found = userStateFolder();
        QCOMPARE(!found.isEmpty(), usable);
        if (usable)
            QCOMPARE(modeOf(found), mode_t(0700));
        else
            QVERIFY(autoRecoveryPath().isEmpty());

        // Nothing is written where the folder fails the checks.
        MainWindow window;
        // With an unusable folder this save must quietly write nothing. Both places are checked
        // because a save that followed the link would show up in "elsewhere".
        addEditedNote(window);
        window.session()->saveRecoveryCopy();
        QCOMPARE(QFileInfo::exists(home.filePath(QStringLiteral("elsewhere/MRVAutoRecovery.transform"))), false);
        QCOMPARE(QFileInfo::exists(folder + QStringLiteral("/MRVAutoRecovery.transform")), usable);
        qputenv("XDG_STATE_HOME", saved);
    }

    // A planted folder of the expected name is passed over for a fresh private one.
    void privateTempFolderIsChecked()
    {
        QTemporaryDir runtime;
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        const QString planted = runtime.filePath(QStringLiteral("mirovane-%1").arg(::geteuid()));
        QVERIFY(QDir().mkdir(runtime.filePath(QStringLiteral("target"))));
        QVERIFY(QFile::link(runtime.filePath(QStringLiteral("target")), planted));
        const QString folder = privateTempFolder();
        QVERIFY(!folder.isEmpty());
        // absoluteFilePath does not resolve links, so this compares the names; isPrivateFolder
        // then judges the folder that was chosen instead.
        QVERIFY(QFileInfo(folder).absoluteFilePath() != QFileInfo(planted).absoluteFilePath());
        QVERIFY(isPrivateFolder(folder));
        // The added slash limits the match to files inside the planted folder. Without it, a fresh
        // sibling whose name merely begins with the planted name would match as well.
        QVERIFY(!newTempFilePath(QStringLiteral("csv")).startsWith(planted + QLatin1Char('/')));
        qputenv("XDG_RUNTIME_DIR", saved);
    }


    void offeredOnlyWhenNoOtherInstanceRuns_data()
    {
        QTest::addColumn<int>("instances");
        QTest::addColumn<bool>("offered");
        QTest::newRow("alone") << 1 << true;
        QTest::newRow("another window runs") << 2 << false;
    }

    void offeredOnlyWhenNoOtherInstanceRuns()
    {
        QFETCH(int, instances);
        QFETCH(bool, offered);
        {
            // The inner scope destroys this window before the next one is built. It is never
            // closed, so the copy stays on disk for the second window to find.
            MainWindow source;
            addEditedNote(source);
            source.session()->saveRecoveryCopy();
        }
        setAge(autoRecoveryPath(), 90);
        setRunningInstanceCounter([instances] { return instances; });
        // The catcher has to exist before the window, because the offer is made while the window
        // is being constructed.
        BoxCatcher catcher(QMessageBox::Cancel);
        MainWindow window;
        if (offered)
            QCOMPARE(catcher.texts, QStringList{QStringLiteral(
                                        "An automatic recovery file was created 2 minute(s) ago. Do you wish to open it?")});
        else
            QVERIFY(catcher.texts.isEmpty());
        QVERIFY(window.scene()->nodes().isEmpty());
        // Cancel keeps the copy for the next start.
        QVERIFY(QFileInfo::exists(autoRecoveryPath()));
    }

    void instancesAreCountedFromTheProcessTable()
    {
        // Drops the fixed count set by init, so that the processes really running are counted.
        setRunningInstanceCounter(nullptr);
        QCOMPARE(runningInstanceCount(), 1);
        QProcess other;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Any non-empty value except "barrier" makes the child open its window and wait. This test
        // needs only a living second process, not the file the child would save, so the folder
        // need not exist.
        environment.insert(QString::fromLatin1(childVariable), QDir::tempPath() + QStringLiteral("/no-such-folder"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        other.setProcessEnvironment(environment);
        other.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(other.waitForStarted());
        QTRY_COMPARE(runningInstanceCount(), 2);
        other.kill();
        // The killed child must be reaped before the last count, or its entry could still be in
        // the process table.
        other.waitForFinished();
        QCOMPARE(runningInstanceCount(), 1);
    }

    // The program killed after two edits: the next start offers the copy, which holds the document
    // as it was after the first edit, untitled, modified and not locked.
    void killedProgramIsRecovered()
    {
        QTemporaryDir folder;
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(childVariable), folder.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForStarted());
        QByteArray out;
        // Each read empties the pipe, so the pieces are added up: the marker may arrive split over
        // two reads. It is printed after the second edit, so the kill cannot come too early.
        QTRY_VERIFY2_WITH_TIMEOUT((out += child.readAllStandardOutput()).contains("edited\n"),
                                  (out + child.readAllStandardError()).constData(), 60000);
        child.kill(); // SIGKILL: nothing of the program's own ending runs.
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        BoxCatcher catcher(QMessageBox::Ok);
        MainWindow window;
        // Counted before the reference window is built, so the number concerns the recovering
        // window alone.
        QCOMPARE(catcher.texts.size(), 1);
        QVERIFY(catcher.texts.first().startsWith(QStringLiteral("An automatic recovery file was created ")));
        QVERIFY(catcher.texts.first().endsWith(QStringLiteral(" ago. Do you wish to open it?")));

        // Opening the child's own saved file gives a scene to compare with, so the check covers
        // the whole content of the note and not only the number of nodes.
        MainWindow reference;
        QVERIFY(reference.documents()->openDocument(folder.filePath(QStringLiteral("after_first_edit.transform"))));
        QCOMPARE(window.scene()->nodes().size(), 1);
        QVERIFY(window.scene()->isSameAs(reference.scene()));
        QCOMPARE(window.session()->notes(), QStringLiteral("notes of the child"));
        QCOMPARE(window.session()->batchSettings().rowCount(), 1);
        QCOMPARE(window.session()->batchSettings().value(qMakePair(0, QStringLiteral("in"))), QStringLiteral("/data/*.csv"));
        QVERIFY(window.session()->path().isEmpty());
        QVERIFY(window.isWindowModified());
        QVERIFY(!window.windowTitle().contains(QStringLiteral("MRVAutoRecovery")));
        QVERIFY(!DocumentHandle::isLockedElsewhere(autoRecoveryPath()));
        QVERIFY(!window.file()->recentDocuments().contains(QDir::toNativeSeparators(autoRecoveryPath())));
    }

    void faultSavesTheCopyBeforeTheBox()
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(childVariable), QStringLiteral("barrier"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        // This child ends by itself once the fault has been handled, so the parent waits instead
        // of killing it.
        QVERIFY(child.waitForFinished(60000));
        const QByteArray out = child.readAllStandardOutput();
        QCOMPARE(child.exitCode(), 2);
        QVERIFY2(out.contains("auto run 1\n"), out.constData());
        QVERIFY2(out.contains("copy at the box: 1, auto run off: 1\n"), out.constData());
        QVERIFY(QFileInfo::exists(autoRecoveryPath()));
    }

    // Closing deletes the copy only when the close goes ahead.
    void closeDeletesTheCopyWhenItGoesAhead()
    {
        auto *window = new MainWindow;
        // With this attribute set, close would schedule the deletion itself; cleared, the window
        // stays valid for the checks after it and is deleted once, by hand.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        addEditedNote(*window);
        window->session()->saveRecoveryCopy();
        QVERIFY(QFileInfo::exists(autoRecoveryPath()));
        {
            BoxCatcher cancel(QMessageBox::Cancel);
            QVERIFY(!window->close());
            QCOMPARE(cancel.texts, QStringList{QStringLiteral("Save changes?")});
        }
        QVERIFY(QFileInfo::exists(autoRecoveryPath()));
        {
            BoxCatcher discard(QMessageBox::Discard);
            QVERIFY(window->close());
        }
        QVERIFY(!QFileInfo::exists(autoRecoveryPath()));
        delete window;
    }

    // A copy that belongs to someone else is neither offered nor replaced.
    void copyOfAnotherUserIsLeftAlone()
    {
        if (::geteuid() != 0)
            QSKIP("needs root to give the file to another user");
        {
            MainWindow source;
            addEditedNote(source);
            source.session()->saveRecoveryCopy();
        }
        const QString path = autoRecoveryPath();
        // Giving the file away comes before setting its age and reading it, so the saved bytes are
        // those of the foreign file. With one instance and an age of 120 seconds, the owner is the
        // only thing that can hold back the offer.
        QVERIFY(::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0);
        setAge(path, 120);
        const QByteArray before = readFile(path);
        BoxCatcher catcher(QMessageBox::Ok);
        MainWindow window;
        QVERIFY(catcher.texts.isEmpty());
        addEditedNote(window);
        window.session()->saveRecoveryCopy();
        // saveRecoveryCopyNow reports its refusal, so the result is checked as well as the
        // unchanged bytes.
        QVERIFY(!window.session()->saveRecoveryCopyNow());
        QCOMPARE(readFile(path), before);
        QVERIFY(::unlink(QFile::encodeName(path).constData()) == 0);
    }

private:
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

int main(int argc, char *argv[])
{
    // Reached only in a process that is not a child. The fixed seed gives hash containers a
    // repeatable order in this process; a child does not get it, which is one reason to compare
    // scenes and not file bytes. TestHome is built before the application and, as locals go in
    // reverse order, outlives it.
    Q_UNUSED(childStarted)
    qSetGlobalQHashSeed(0);
    TestHome home;
    Application app(argc, argv);
    TstRecovery tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_recovery.moc"
