#include "app/Application.h"
#include "app/ApplicationContext.h"
#include "app/MainActions.h"
#include "app/MainWindow.h"
#include "data/FileLocations.h"
#include "document/DocumentSession.h"
#include "settings/AppContext.h"
#include "transform/Transform.h"
#include "transform/TransformRegistry.h"
#include "widgets/InterfaceHelpers.h"

#include "testmain.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

// The process-wide services of the application object that work without a running application:
// the registry, temporary file paths and the remembered folders.
class TstAppServices : public QObject
{
    Q_OBJECT

private slots:
    void registryFindsKindsByExactTypeName()
    {
        QVERIFY(Application::transformPrototype(QStringLiteral("Sort")));
        QCOMPARE(Application::transformPrototype(QStringLiteral("Sort"))->displayName(), QStringLiteral("Sort"));
        QVERIFY(!Application::transformPrototype(QStringLiteral("sort")));
        QVERIFY(!Application::transformPrototype(QString()));

        // Sorted by display name, ignoring case.
        const auto &prototypes = Application::transformRegistry().prototypes();
        QVERIFY(prototypes.size() > 20);
        for (size_t i = 1; i < prototypes.size(); ++i)
            QVERIFY2(prototypes.at(i - 1)->displayName().toLower() <= prototypes.at(i)->displayName().toLower(),
                     qPrintable(prototypes.at(i)->displayName()));
    }

    // The lower layers see the main window, its document and auto run through the installed context.
    void contextFindsTheMainWindow()
    {
        ApplicationContext::install();
        QVERIFY(!AppContext::current()->mainWindow());
        QVERIFY(!AppContext::current()->isAutoRunOn());
        QWidget other;
        MainWindow window;
        QCOMPARE(AppContext::current()->mainWindow(), &window);
        QCOMPARE(mainWindow(), &window);
        window.actions()->autoRunAction()->setChecked(true);
        window.session()->setPath(QStringLiteral("/work/doc.transform"));
        QVERIFY(AppContext::current()->isAutoRunOn());
        QCOMPARE(AppContext::current()->documentPath(), QStringLiteral("/work/doc.transform"));
        QVERIFY(!AppContext::current()->isCommandLineMode());
    }

    void temporaryPathsAreNewAndPrivate()
    {
        // A suffix of this run only, so that other programs' files do not count.
        const QString suffix = QStringLiteral("t%1").arg(QCoreApplication::applicationPid());
        const QString first = newTempFilePath(suffix);
        QVERIFY2(first.endsWith(QStringLiteral("/mirovane_1.") + suffix), qPrintable(first));
        const QFileInfo folder(QFileInfo(first).absolutePath());
        QCOMPARE(folder.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
                 QFileDevice::Permissions());

        // A file left at _1 (by this or an earlier run) is skipped.
        QFile leftover(first);
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.close();
        const QString second = newTempFilePath(suffix);
        QVERIFY(second.endsWith(QStringLiteral("/mirovane_2.") + suffix));
        QFile made(second);
        QVERIFY(made.open(QIODevice::WriteOnly));
        made.close();
        QVERIFY(newTempFilePath(suffix).endsWith(QStringLiteral("/mirovane_3.") + suffix));
        QFile::remove(first);
        QFile::remove(second);
    }

    void rememberedFolders()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("doc.transform"));
        setLastDocDir(file);
        QCOMPARE(lastDocDir(), QDir::toNativeSeparators(dir.path()) + QLatin1Char('/'));

        // A folder that no longer exists gives the Documents folder, or the home folder when there is
        // no Documents folder.
        setLastDataDir(dir.filePath(QStringLiteral("gone/in.csv")));
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString user = QFileInfo(documents).isDir() ? documents : QDir::homePath();
        QCOMPARE(lastDataDir(), QDir::toNativeSeparators(user) + QLatin1Char('/'));
        QCOMPARE(userFolder(), lastDataDir());

        QVERIFY(programFolder().endsWith(QLatin1Char('/')));
        QVERIFY(QFileInfo(programFolder()).isAbsolute());
    }
};

MIROVANE_TEST_MAIN(TstAppServices)
#include "tst_appservices.moc"
