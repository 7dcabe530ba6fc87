#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/ProgramSeams.h"
#include "graph/BusyIndicator.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include "testmain.h"

namespace {

QSet<QString> listedNames()
{
    QSet<QString> names;
    for (const ProgramSeams::Seam &seam : ProgramSeams::seams())
        names.insert(seam.name);
    return names;
}

// The interfaces in src/ that are filled in through a static setCurrent: each header declaring
// one names its class after the file.
QStringList interfacesWithSetCurrent()
{
    const QString source = QStringLiteral(MIROVANE_FIXTURES "/../../src");
    const QRegularExpression declaration(QStringLiteral("static\\s+void\\s+setCurrent\\s*\\("));
    QStringList found;
    QDirIterator it(source, {QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && QString::fromUtf8(file.readAll()).contains(declaration))
            found.append(QFileInfo(file.fileName()).completeBaseName());
    }
    found.sort();
    return found;
}

} // namespace

// The program started as main starts it: every interface that a lower layer leaves for the running
// program to fill in holds the program's own implementation, not the default that does nothing.
class TstProgramSeams : public QObject
{
    Q_OBJECT

private slots:
    void everySeamIsTheProgramsOwn()
    {
        MainWindow window(QStringList{});
        const QVector<ProgramSeams::Seam> seams = ProgramSeams::seams();
        QVERIFY(!seams.isEmpty());
        QStringList defaults;
        for (const ProgramSeams::Seam &seam : seams) {
            if (!seam.isProgramOwn())
                defaults.append(seam.name);
        }
        QVERIFY2(defaults.isEmpty(), qPrintable(QStringLiteral("left at the default: ") + defaults.join(", ")));
    }

    // Long work in a layer below the windows shows the wait cursor for as long as its outermost
    // scope lasts, and leaves no cursor behind.
    void busyWorkShowsTheWaitCursor()
    {
        QVERIFY(!QGuiApplication::overrideCursor());
        {
            BusyIndicator::Scope outer;
            QVERIFY(QGuiApplication::overrideCursor());
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
            {
                BusyIndicator::Scope inner;
            }
            QVERIFY(QGuiApplication::overrideCursor());
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // A seam added to a lower layer but not to the program's list would never be checked above.
    void everySeamIsListed()
    {
        const QStringList interfaces = interfacesWithSetCurrent();
        QVERIFY(interfaces.contains(QStringLiteral("TableWindows")));
        const QSet<QString> listed = listedNames();
        QStringList missing;
        for (const QString &name : interfaces) {
            if (!listed.contains(name))
                missing.append(name);
        }
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not in ProgramSeams: ") + missing.join(", ")));
    }
};

MIROVANE_PROGRAM_TEST_MAIN(TstProgramSeams)
#include "tst_programseams.moc"
