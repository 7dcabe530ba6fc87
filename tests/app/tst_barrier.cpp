/*
 * Checks that an exception escaping an event handler ends the application in order, with its own
 * exit code and message. The test binary plays both parts: the parent starts its own executable
 * with an environment variable naming the exception, and a static initializer in the child sees
 * that variable and runs a real application before the test's main is reached. The child reports
 * on standard output, and the parent compares those lines and the exit code with the data row.
 */
#include "app/Application.h"
#include "app/MainWindow.h"
#include "graph/FakeNode.h"
#include "graph/GraphScene.h"
#include "graph/MaxMemoryException.h"

#include "testmain.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

const char *const childVariable = "MIROVANE_BARRIER_CHILD";

// An object whose event handler throws what it is told to.
class Thrower : public QObject
{
public:
    explicit Thrower(const QByteArray &kind) : m_kind(kind) {}

    bool event(QEvent *event) override
    {
        // Other events must go on to QObject, or the object would throw for events the test did
        // not post.
        if (event->type() != QEvent::User)
            return QObject::event(event);
        if (m_kind == "memory")
            throw MaxMemoryException();
        if (m_kind == "standard")
            throw std::runtime_error("disk on fire");
        // An int is not derived from std::exception, so it takes neither of the two paths above
        // and has an exit code of its own, 3.
        throw 42;
    }

private:
    QByteArray m_kind;
};

// The child: a real application with a main window holding an item with data, and an event handler
// that throws. It prints what the fatal-error handler saw and ends with the event loop's code.
int runChild(const QByteArray &kind)
{
    // Qt keeps references to argc and argv for as long as the application lives, so they are
    // static.
    static int argc = 1;
    static char name[] = "tst_barrier";
    static char *argv[] = {name, nullptr};
    Application application(argc, argv);
    auto *window = new MainWindow;
    auto *node = new FakeNode(QStringLiteral("item"));
    window->scene()->addNode(node);
    node->process(false, false);
    std::printf("rows before: %d\n", node->dataset().rowCount());
    Application::setFatalErrorHandler([node](const QString &message) {
        std::printf("rows at the end: %d, status %d\n", node->dataset().rowCount(), int(node->status()));
        std::printf("message: %s\n", qPrintable(message));
        std::fflush(stdout);
    });
    Thrower thrower(kind);
    // Posted, not sent: the event is delivered once exec() runs, so the exception is thrown inside
    // the event loop.
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    const int code = application.exec();
    std::printf("exit %d\n", code);
    std::fflush(stdout);
    // _Exit skips static destructors and the flushing of stdio, hence the fflush above, and keeps
    // the child from going on to the test's main.
    std::_Exit(code);
}

// Runs before the test's own main when the test starts itself as the child.
const int childStarted = [] {
    const QByteArray kind = qgetenv(childVariable);
    // In an ordinary run the variable is unset, so initialization goes on to the test itself.
    if (!kind.isEmpty())
        runChild(kind);
    return 0;
}();

} // namespace

class TstBarrier : public QObject
{
    Q_OBJECT

private slots:
    void exceptionsEndTheProgramInOrder_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");

        QTest::newRow("memory limit") << QByteArray("memory") << 1
                                      << "Mirovane has exceeded the memory allocation set in 'Preferences' and will close.";
        QTest::newRow("standard exception") << QByteArray("standard") << 2
                                            << "Mirovane has to close due to an exception. Please contact support at ";
        QTest::newRow("anything else") << QByteArray("int") << 3 << "Mirovane has to close. Please contact support at ";
    }

    void exceptionsEndTheProgramInOrder()
    {
        QFETCH(QByteArray, kind);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        Q_UNUSED(childStarted)

        QTemporaryDir config;
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(childVariable), QString::fromLatin1(kind));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), config.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForFinished(60000));
        const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
        // An exit code means something only after a normal exit, so a crash is ruled out first.
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), exitCode);
        QVERIFY2(out.contains(QStringLiteral("rows before: 3\n")), qPrintable(out));
        // The data was gone (and the item back to "Needs updating") before the user was told.
        QVERIFY2(out.contains(QStringLiteral("rows at the end: 0, status 0\n")), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("message: ") + message), qPrintable(out));
        QVERIFY(out.contains(QStringLiteral("exit %1\n").arg(exitCode)));
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstBarrier)
#include "tst_barrier.moc"
