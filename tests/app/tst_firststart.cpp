#include "app/Application.h"
#include "app/MainActions.h"
#include "app/MainWindow.h"
#include "app/UpdateCheck.h"
#include "canvas/ActionPane.h"
#include "data/FileLocations.h"
#include "data/SystemInfo.h"
#include "graph/GraphScene.h"
#include "graph/Node.h"
#include "settings/CommandLinePrompter.h"
#include "settings/Prompter.h"
#include "settings/Settings.h"
#include "widgets/HoverButton.h"

#include "UrlCatcher.h"
#include "e2e/CliRun.h"
#include "testmain.h"

#include <QAction>
#include <QDir>
#include <QTemporaryDir>

namespace {

// Records the folders and names the file questions start with, and answers as told.
class FolderPrompter : public CommandLinePrompter
{
public:
    QStringList askOpenFilePaths(QWidget *, const QString &, const QString &folder, const QString &) override
    {
        openedIn.append(folder);
        return openPaths;
    }
    QString askSavePath(QWidget *, const QString &caption, const QString &proposedPath, const QString &) override
    {
        proposed.insert(caption, proposedPath);
        return savePaths.value(caption);
    }

    QStringList openedIn;
    QMap<QString, QString> proposed;
    QStringList openPaths;
    QMap<QString, QString> savePaths;
};

} // namespace

// The program's window at its first start and at the next one: what it opens once, and the
// folders its file questions start in.
class TstFirstStart : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    FolderPrompter m_prompter;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // A settings store of its own, as after a fresh installation, for a window that starts quietly.
    void freshSettings(const QString &name)
    {
        QFile::remove(path(name));
        Settings::setCurrent(new Settings(path(name)));
        Settings *settings = Settings::current();
        settings->setValue(QStringLiteral("show_getting_started"), false);
        settings->setOpenPreviousAtStart(StartupAction::Nothing);
        settings->setValue(QStringLiteral("auto_update_interval"), 3);
    }

    // From File in the left pane, answered with the given file: the folder the question started in.
    QString fromFile(MainWindow &window, const QString &file)
    {
        m_prompter.openPaths = QStringList{file};
        QTest::mouseClick(window.actionPane()->widgets()->fromFileButton()->mainButton(), Qt::LeftButton);
        return m_prompter.openedIn.value(m_prompter.openedIn.size() - 1);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        for (const QString &folder : {QStringLiteral("data"), QStringLiteral("out")})
            QVERIFY(QDir(m_dir.path()).mkpath(folder));
        QVERIFY(writeFile(path(QStringLiteral("data/in.csv")), "name\nb\na\n"));
        Prompter::setCurrent(&m_prompter);
    }

    void cleanupTestCase() { Prompter::setCurrent(nullptr); }

    void installPageOpensOnce_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<bool>("opened");
        QTest::newRow("the maker's update service") << QString() << true;
        // Only a page on the update service's own domain goes to the browser.
        QTest::newRow("a service elsewhere") << QStringLiteral("https://updates.elsewhere.example/check") << false;
    }

    // The first window of a newly installed version opens the maker's page about it as it closes;
    // the next one does not.
    void installPageOpensOnce()
    {
        QFETCH(QString, service);
        QFETCH(bool, opened);
        freshSettings(QStringLiteral("install_%1.ini").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')));
        if (!service.isEmpty())
            Settings::current()->setValue(QLatin1String(UpdateCheck::addressKey), service);
        UrlCatcher browser;
        delete new MainWindow;
        const QList<QUrl> expected =
            opened ? QList<QUrl>{webPageUrl(UpdateCheck::installPageAddress())} : QList<QUrl>();
        QCOMPARE(browser.urls, expected);
        QVERIFY(!opened || browser.urls.first().toString().startsWith(QStringLiteral("https://")));

        delete new MainWindow;
        QCOMPARE(browser.urls, expected);
    }

    // At the first start the file questions begin in the user's folder (not the root, nor the folder
    // the program was started from); the folders chosen are where they begin at the next start.
    void foldersAreKeptBetweenStarts()
    {
        freshSettings(QStringLiteral("folders.ini"));
        const auto folderOf = [](const QString &file) { return QFileInfo(file).absolutePath() + QLatin1Char('/'); };
        UrlCatcher browser;
        const QString input = path(QStringLiteral("data/in.csv"));
        const QString output = path(QStringLiteral("out/sorted.csv"));
        const QString document = path(QStringLiteral("first.transform"));
        {
            MainWindow first;
            QCOMPARE(fromFile(first, input), userFolder());
            QCOMPARE(first.scene()->nodes().size(), 1);
            first.scene()->nodes().first()->setSelected(true);
            m_prompter.savePaths.insert(QStringLiteral("Output"), output);
            QTest::mouseClick(first.actionPane()->widgets()->toFileButton()->mainButton(), Qt::LeftButton);
            QCOMPARE(folderOf(m_prompter.proposed.value(QStringLiteral("Output"))), userFolder());
            m_prompter.savePaths.insert(QStringLiteral("Save"), document);
            first.actions()->saveAction()->trigger();
            QCOMPARE(m_prompter.proposed.value(QStringLiteral("Save")), userFolder() + QStringLiteral("MyTransform.transform"));
            QVERIFY(QFile::exists(document));
        }
        QCOMPARE(Settings::current()->value(QStringLiteral("last_data_dir")).toString(), folderOf(input));
        QCOMPARE(Settings::current()->value(QStringLiteral("last_output_data_dir")).toString(), folderOf(output));
        QCOMPARE(Settings::current()->value(QStringLiteral("last_doc_dir")).toString(), folderOf(document));

        // The next start: a new process knows the folders from the settings alone.
        for (void (*forget)(const QString &) : {&setLastDataDir, &setLastOutputDir, &setLastDocDir})
            forget(QStringLiteral("/elsewhere"));
        MainWindow next;
        QCOMPARE(fromFile(next, input), folderOf(input));
        next.scene()->nodes().first()->setSelected(true);
        m_prompter.savePaths.clear();
        QTest::mouseClick(next.actionPane()->widgets()->toFileButton()->mainButton(), Qt::LeftButton);
        QCOMPARE(folderOf(m_prompter.proposed.value(QStringLiteral("Output"))), folderOf(output));
        next.actions()->saveAction()->trigger();
        QCOMPARE(m_prompter.proposed.value(QStringLiteral("Save")), folderOf(document) + QStringLiteral("MyTransform.transform"));
    }
};

MIROVANE_PROGRAM_TEST_MAIN(TstFirstStart)
#include "tst_firststart.moc"
