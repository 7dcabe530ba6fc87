/*
 * Exercises the File commands of the main window: New, New Window, the recent documents menu and
 * the Open Recent dialog. Message boxes are answered by a BoxCatcher and save paths by a
 * SavePrompter shared by the tests, so no command waits for a user. Settings live in a file of the
 * temporary directory, and the recent lists in them are emptied before each test, since these
 * lists would otherwise carry over from one window to the next.
 */
#include "app/AddCommands.h"
#include "app/DocumentCommands.h"
#include "app/FileCommands.h"
#include "app/MainActions.h"
#include "app/MainWindow.h"
#include "app/OpenRecentDialog.h"
#include "data/FileLocations.h"
#include "data/PathUtils.h"
#include "document/AutoRecovery.h"
#include "document/DocumentSession.h"
#include "e2e/CliRun.h"
#include "graph/GraphScene.h"
#include "settings/CommandLinePrompter.h"
#include "settings/Prompter.h"
#include "settings/Settings.h"

#include "BoxCatcher.h"
#include "testmain.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Answers the Save As question with a path set beforehand; an empty path stands for a cancelled
// dialog. Other questions are left to the command line prompter it derives from.
class SavePrompter : public CommandLinePrompter
{
public:
    QString askSavePath(QWidget *, const QString &, const QString &, const QString &) override { return savePath; }
    QString savePath;
};

// A separator becomes "|", so that a whole menu can be compared as one list, including where the
// separator stands.
QStringList menuTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("|") : action->text());
    return texts;
}

// How a document path is kept in the recent lists: relative to the program in portable mode.
QString stored(const QString &path)
{
    // The recent lists are compared in this stored form, but the menu shows absolute paths. The
    // tests therefore keep both forms where they check both.
    const QString native = QDir::toNativeSeparators(path);
    return Settings::current()->storage() == SettingsStorage::PortableIni ? makeRelativePath(native, programFolder())
                                                                         : native;
}

// The filter counts calendar days between dates: a time early on the day `days` ago stays on that
// day whenever the test runs, also in the first minute after midnight.
void setAgeInDays(const QString &path, int days)
{
    // QFile can set a file time only while the file is open. ReadWrite keeps the content, whereas
    // WriteOnly alone would empty the file.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime(QDate::currentDate().addDays(-days), QTime(0, 1)),
                             QFileDevice::FileModificationTime));
}

} // namespace

class TstDocumentCommands : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Set as the current prompter for the whole class, so it is a member that lives as long as the
    // tests run.
    SavePrompter m_prompter;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Writes a small document, an input followed by a Sort, and returns its path with native
    // separators, the form in which the menu texts are compared.
    QString writeDocument(const QString &name)
    {
        DocumentBuilder doc;
        const int in = doc.input(QStringLiteral("in"), path(QStringLiteral("in.csv")), 0);
        const int sort = doc.transform(QStringLiteral("Sort"), {{QStringLiteral("Columns"), QStringLiteral("1")}}, 1);
        doc.chain({in, sort});
        QByteArray text = doc.text();
        // Auto run is switched off in the text, so that opening the document does not run it. The
        // replacement needs exactly this spelling; if the builder wrote it differently, nothing
        // would be replaced and auto run would stay on.
        text.replace("<auto_run_on value=\"1\"/>", "<auto_run_on value=\"0\"/>");
        writeFile(path(name), text);
        return QDir::toNativeSeparators(path(name));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        Settings::setCurrent(new Settings(path(QStringLiteral("settings.ini"))));
        Prompter::setCurrent(&m_prompter);
        QVERIFY(writeFile(path(QStringLiteral("in.csv")), "name\nb\na\n"));
    }

    // Runs before every test and every data row. The two lists are stored under separate keys and
    // have to be emptied separately.
    void init()
    {
        Settings::current()->setValue(QStringLiteral("recent_docs"), QStringList());
        Settings::current()->setValue(QStringLiteral("recent_docs_window"), QStringList());
        m_prompter.savePath.clear();
    }

    // "Save changes?" comes only for a modified document; Cancel, or a save that does not happen,
    // stops the command.
    void saveChangesDecides_data()
    {
        QTest::addColumn<int>("press");
        QTest::addColumn<QString>("savePath");
        QTest::addColumn<bool>("goesOn");
        QTest::addColumn<bool>("written");
        // "goesOn" tells whether New cleared the scene, "written" whether the file exists
        // afterwards. Only a completed save gives both; a save cancelled in Save As stops the
        // command just as Cancel does.
        QTest::newRow("save") << int(QMessageBox::Save) << "saved.transform" << true << true;
        QTest::newRow("save cancelled in Save As") << int(QMessageBox::Save) << "" << false << false;
        QTest::newRow("discard") << int(QMessageBox::Discard) << "" << true << false;
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << "" << false << false;
    }

    void saveChangesDecides()
    {
        QFETCH(int, press);
        QFETCH(QString, savePath);
        QFETCH(bool, goesOn);
        QFETCH(bool, written);
        // An empty name must stay empty. Passed through path() it would become the directory with
        // a slash, and the prompter would then hand back a path where a cancelled dialog is meant.
        const QString target = savePath.isEmpty() ? QString() : path(savePath);
        // Removes a file left by an earlier run of the row, so that its existence later proves a
        // save made here.
        QFile::remove(target);
        m_prompter.savePath = target;

        MainWindow window;
        // The note gives the scene something to lose, so an empty scene afterwards shows that New
        // went on.
        window.add()->addNote(NoteArrowType::None);
        window.setWindowModified(true);
        {
            // The braces are needed: with parentheses this line would declare a function with a
            // parameter named press. The block ends this catcher before the second one below is
            // created.
            BoxCatcher catcher{QMessageBox::StandardButton(press)};
            window.actions()->newAction()->trigger();
            QCOMPARE(catcher.texts, QStringList{QStringLiteral("Save changes?")});
            QCOMPARE(catcher.buttons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        }
        QCOMPARE(window.scene()->nodes().isEmpty(), goesOn);
        QCOMPARE(!target.isEmpty() && QFileInfo::exists(target), written);

        // Unmodified: no question.
        window.setWindowModified(false);
        // Cancel would make askSaveChanges return false, so a question asked by mistake would fail
        // the test twice, by the result and by the caught text.
        BoxCatcher none(QMessageBox::Cancel);
        QVERIFY(window.file()->askSaveChanges());
        QVERIFY(none.texts.isEmpty());
    }

    void newStartsAnEmptyUntitledDocument()
    {
        const QString doc = writeDocument(QStringLiteral("orders_by_team.transform"));
        MainWindow window;
        QVERIFY(window.documents()->openDocument(doc));
        // windowTitle() returns the raw title, in which [*] is Qt's placeholder for the mark of a
        // modified window.
        QCOMPARE(window.windowTitle(), QStringLiteral("orders_by_team.transform - Mirovane v0.1.0[*]"));
        // Fills in the things New has to reset: notes, batch settings, the modified flag and the
        // recovery copy. The existence of that copy is checked first, as its absence later would
        // otherwise prove nothing.
        window.session()->setNotes(QStringLiteral("old notes"));
        window.session()->batchSettings().setValue(qMakePair(0, QStringLiteral("in")), QStringLiteral("x.csv"));
        window.setWindowModified(true);
        window.session()->saveRecoveryCopy();
        QVERIFY(QFileInfo::exists(autoRecoveryPath()));

        // Discard lets the command go on without saving, so the changes above are simply dropped.
        BoxCatcher discard(QMessageBox::Discard);
        window.actions()->newAction()->trigger();
        QVERIFY(window.scene()->nodes().isEmpty());
        QVERIFY(window.session()->notes().isEmpty());
        QVERIFY(window.session()->batchSettings().isEmpty());
        QVERIFY(window.session()->path().isEmpty());
        QVERIFY(!window.isWindowModified());
        QVERIFY(!QFileInfo::exists(autoRecoveryPath()));
        QCOMPARE(window.windowTitle(), QStringLiteral("Mirovane v0.1.0[*]"));
        window.setWindowModified(true);
        QVERIFY(window.isWindowModified());
    }

    void newWindowStartsTheProgramAgain()
    {
        QString program;
        QStringList arguments;
        // Replaces the real start of a process, so the test only records what would be started.
        // Returning true reports success.
        FileCommands::setProcessStarter([&](const QString &p, const QStringList &a) {
            program = p;
            arguments = a;
            return true;
        });
        MainWindow window;
        window.actions()->newWindowAction()->trigger();
        QCOMPARE(program, QCoreApplication::applicationFilePath());
        QCOMPARE(arguments, QStringList{QStringLiteral("-new_window")});
        // The starter refers to local variables of this test and must not stay in place after it
        // returns.
        FileCommands::setProcessStarter(nullptr);
    }

    // The menu keeps 7 documents, the Open Recent list 15, newest first; the open document is never
    // offered; Clear Menu empties only the menu.
    void recentListsKeepTheNewest()
    {
        MainWindow window;
        QStringList docs;
        QStringList absolute;
        // Sixteen documents are one more than the longer list holds. Newest first, the menu keeps
        // doc16 to doc10 and the window list doc16 to doc2, so doc1 drops out of both.
        for (int i = 1; i <= 16; ++i) {
            const QString doc = path(QStringLiteral("doc%1.transform").arg(i));
            QVERIFY(writeFile(doc, "x"));
            docs.prepend(stored(doc));
            absolute.prepend(QDir::toNativeSeparators(doc));
            window.file()->addRecentDocument(doc);
        }
        QCOMPARE(window.file()->recentDocuments(), docs.mid(0, 7));
        QCOMPARE(window.file()->recentDocumentsWindow(), docs.mid(0, 15));
        QCOMPARE(Settings::current()->value(QStringLiteral("recent_docs")).toStringList(), docs.mid(0, 7));
        // Opened again: once, at the head.
        window.file()->addRecentDocument(absolute.at(3));
        // Index 3 is doc13. Opening it again moves it to the head and must not leave a second
        // entry at its old place.
        QCOMPARE(window.file()->recentDocuments().first(), docs.at(3));
        QCOMPARE(window.file()->recentDocuments().count(docs.at(3)), 1);

        // The menu shows whole paths, newest first.
        QStringList expected{absolute.at(3), absolute.at(0), absolute.at(1), absolute.at(2), absolute.at(4),
                             absolute.at(5), absolute.at(6)};
        expected << QStringLiteral("|") << QStringLiteral("&Clear Menu");
        // The order is now doc13, doc16, doc15, doc14, doc12, doc11, doc10, followed by the
        // separator and the Clear Menu entry.
        QCOMPARE(menuTexts(window.actions()->recentDocumentsMenu()), expected);

        // The open document is not offered.
        const QString open = writeDocument(QStringLiteral("open.transform"));
        QVERIFY(window.documents()->openDocument(open));
        // The open document does head the stored list; only the menu leaves it out, so the first
        // entry there is still doc13.
        QCOMPARE(window.file()->recentDocuments().first(), stored(open));
        QVERIFY(!menuTexts(window.actions()->recentDocumentsMenu()).contains(open));
        QCOMPARE(menuTexts(window.actions()->recentDocumentsMenu()).first(), absolute.at(3));

        // The last action is Clear Menu. It empties the short list and disables the menu, while
        // the window list keeps its 15 entries and Open Recent stays available.
        window.actions()->recentDocumentsMenu()->actions().constLast()->trigger();
        QVERIFY(window.file()->recentDocuments().isEmpty());
        QVERIFY(!window.actions()->recentDocumentsMenu()->isEnabled());
        QCOMPARE(window.file()->recentDocumentsWindow().size(), 15);
        QVERIFY(window.actions()->openRecentAction()->isEnabled());
    }

    void vanishedRecentDocumentIsReported()
    {
        MainWindow window;
        const QString doc = path(QStringLiteral("gone.transform"));
        QVERIFY(writeFile(doc, "x"));
        window.file()->addRecentDocument(doc);
        // The entry is taken while the file still exists, so that the file vanishes between
        // showing the menu and choosing from it.
        QAction *entry = window.actions()->recentDocumentsMenu()->actions().first();
        QFile::remove(doc);
        BoxCatcher catcher(QMessageBox::Ok);
        entry->trigger();
        QCOMPARE(catcher.texts, QStringList{QStringLiteral("'%1' not found.").arg(QDir::toNativeSeparators(doc))});
        // The missing document is reported but not removed from the list.
        QCOMPARE(window.file()->recentDocuments().first(), stored(doc));
    }

    void openRecentFilterCountsWholeDays_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QStringList>("listed");
        // The filter numbers are 0 for all, 1 for 30 days and 2 for 7 days. The limit is
        // inclusive: a file aged 7 days passes the 7 day filter and one aged 8 does not, while one
        // aged 31 fails the 30 day filter.
        QTest::newRow("all") << 0 << QStringList{"today.transform", "week.transform", "eightdays.transform", "old.transform"};
        QTest::newRow("30 days") << 1 << QStringList{"today.transform", "week.transform", "eightdays.transform"};
        QTest::newRow("7 days") << 2 << QStringList{"today.transform", "week.transform"};
    }

    void openRecentFilterCountsWholeDays()
    {
        QFETCH(int, filter);
        QFETCH(QStringList, listed);
        const QList<QPair<QString, int>> files{{"today.transform", 0}, {"week.transform", 7}, {"eightdays.transform", 8},
                                              {"old.transform", 31}};
        QStringList paths;
        for (const auto &file : files) {
            QVERIFY(writeFile(path(file.first), "x"));
            setAgeInDays(path(file.first), file.second);
            paths << QDir::toNativeSeparators(path(file.first));
        }
        // Listed once however it is spelt; the current document never.
        paths << paths.first().toUpper() << QDir::toNativeSeparators(path(QStringLiteral("current.transform")));
        // The current document is a real and new file, so it can only be missing from the list
        // because it is the current one, not because of its age or absence.
        QVERIFY(writeFile(path(QStringLiteral("current.transform")), "x"));
        Settings::current()->setOpenRecentFilter(OpenRecentFilter(filter));
        OpenRecentDialog dialog(nullptr, paths, QDir::toNativeSeparators(path(QStringLiteral("current.transform"))));
        QStringList names;
        for (int i = 0; i < dialog.listView()->topLevelItemCount(); ++i)
            names << dialog.listView()->topLevelItem(i)->text(0);
        QCOMPARE(names, listed);
        // The dialog opens with its first entry already selected.
        QCOMPARE(dialog.selectedPath(), paths.first());
    }
};

MIROVANE_TEST_MAIN(TstDocumentCommands)
#include "tst_documentcommands.moc"
