/*
 * Checks how the locale of a document takes effect: when it is changed on an open document, when a
 * document saved with another one is opened, and when it is chosen in the locale dialog. A change
 * has to reach the default QLocale, the window and the status bar together, and rerun the graph so
 * that written files follow it. The default QLocale is shared by the whole process, so it is put
 * back to en_US around each test, and tests that alter the settings restore them.
 */
#include "app/DocumentCommands.h"
#include "app/LocaleDialog.h"
#include "app/MainActions.h"
#include "app/MainWindow.h"
#include "app/StatusBar.h"
#include "document/DocumentSession.h"
#include "graph/GraphScene.h"
#include "graph/Node.h"
#include "settings/Settings.h"
#include "widgets/LocaleWidget.h"

#include "BoxCatcher.h"
#include "document/DocumentTestSupport.h"
#include "testmain.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

// The document locale decides how every item reads numbers: changing it runs the graph again.
class TstDocumentLocale : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // A file that cannot be opened gives an empty string, so a test can call this repeatedly while
    // it waits for an output to appear.
    static QString readFile(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromUtf8(file.readAll());
    }

    // With an empty locale the document carries none of its own, which is the "no locale saved"
    // case below.
    QString writeSortDocument(bool autoRun, const QString &locale = QString())
    {
        return writeDecimalCommaSortDocument(QDir(m_dir.path()), autoRun, locale);
    }

    // Returns the first node of the type in scene order, or null if there is none.
    static Node *nodeOfType(MainWindow &window, int type)
    {
        for (Node *node : window.scene()->nodes()) {
            if (node->type() == type)
                return node;
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        Settings::setCurrent(new Settings(path(QStringLiteral("settings.ini"))));
        // Leaves auto run as the document has it, so the document saved with auto run on runs once
        // it is opened. The rerun test waits for the output of that first run.
        Settings::current()->setOpenAutoRun(AutoRunOnOpen::LeaveAutoRunEnabled);
        // The window starts on the preferred locale.
        Settings::current()->setLocale(QLocale(QStringLiteral("en_US")));
    }

    void init()
    {
        // Windows and documents start from the default locale, and a test may have changed it for
        // the whole process.
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    }

    void cleanup()
    {
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    }

    // en_US -> de_DE: the transform and the output below it run again, so the written file now
    // follows the German reading of "1,5" as one and a half.
    void changeRerunsTransformsAndRewritesOutputs()
    {
        BoxCatcher boxes(QMessageBox::No);
        MainWindow window;
        window.setLocale(QLocale());
        QVERIFY(window.documents()->openDocument(writeSortDocument(true)));
        const QString out = path(QStringLiteral("out.csv"));
        // The output appears only while events are processed, so the check is repeated until the
        // file has content or the time limit of QTRY_VERIFY is reached.
        QTRY_VERIFY(!readFile(out).isEmpty());
        const QString english = readFile(out);
        // Makes sure that the English result differs from the German one. If it were already
        // sorted as decimal commas, the check after the change would pass without any rerun.
        QVERIFY2(!sortedAsDecimalCommas(english), qPrintable(english));
        Node *input = nodeOfType(window, Node::InputType);
        QVERIFY(input);
        QCOMPARE(input->status(), NodeStatus::UpToDate);

        // Cleared so that the flag checked below can only come from the change of locale.
        window.setWindowModified(false);
        QVERIFY(window.session()->applyLocale(QLocale(QStringLiteral("de_DE"))));
        QCOMPARE(QLocale().name(), QStringLiteral("de_DE"));
        QCOMPARE(window.locale().name(), QStringLiteral("de_DE"));
        QVERIFY(window.isWindowModified());
        // Searches all labels of the status bar, as it matters only that one of them shows the new
        // locale.
        bool labelShown = false;
        for (QLabel *label : window.statusBarWidget()->findChildren<QLabel *>())
            labelShown = labelShown || label->text() == QLatin1String("German/Germany");
        QVERIFY(labelShown);
        // The rerun also needs the event loop. Once the file has the new order, no node may be
        // left in any state but up to date.
        QTRY_VERIFY2(sortedAsDecimalCommas(readFile(out)), qPrintable(readFile(out)));
        for (Node *node : window.scene()->nodes())
            QCOMPARE(node->status(), NodeStatus::UpToDate);
        // The catcher would have answered any box; an empty list shows that the change asked and
        // reported nothing.
        QVERIFY(boxes.texts.isEmpty());
    }

    void openingTellsOfAnotherLocale_data()
    {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<bool>("warn");
        QTest::addColumn<QStringList>("notices");
        QTest::addColumn<QString>("label");
        const QStringList german{
            QStringLiteral("The locale has changed to German/Germany.\nYou can turn off this warning in 'Preferences'.")};
        QTest::newRow("another locale") << "de_DE" << true << german << "German/Germany";
        // Turning the notice off silences only the message: the locale and the label still change
        // to German.
        QTest::newRow("another locale, notice turned off") << "de_DE" << false << QStringList() << "German/Germany";
        QTest::newRow("the same locale") << "en_US" << true << QStringList() << "English/United States";
        QTest::newRow("no locale saved") << "" << true << QStringList() << "English/United States";
    }

    // The window, the status bar and the user all learn of a document's other locale as it opens.
    void openingTellsOfAnotherLocale()
    {
        QFETCH(QString, saved);
        QFETCH(bool, warn);
        QFETCH(QStringList, notices);
        QFETCH(QString, label);
        Settings::current()->setWarnOnLocaleChange(warn);
        MainWindow window;
        // Saved with auto run off, since this test is about the notice and the locale, not about
        // results.
        const QString document = writeSortDocument(false, saved);
        BoxCatcher boxes(QMessageBox::Ok);
        QVERIFY(window.documents()->openDocument(document));
        // Put back before the comparisons, so that one that fails does not leave the notice turned
        // off for later rows.
        Settings::current()->setWarnOnLocaleChange(true);
        QCOMPARE(boxes.texts, notices);
        // A document without a locale keeps the en_US that init() has set.
        QCOMPARE(QLocale().name(), saved.isEmpty() ? QStringLiteral("en_US") : saved);
        QCOMPARE(window.locale().name(), QLocale().name());
        QCOMPARE(window.statusBarWidget()->localeLabel()->text(), label);
    }



    // Through the menu: the dialog starts on the locale in force, marks itself changed, and OK
    // makes the choice the document's; Cancel leaves everything as it was.
    void menuCommandRunsTheDialog_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }

    void menuCommandRunsTheDialog()
    {
        QFETCH(bool, accept);
        MainWindow window;
        window.setWindowModified(false);
        QString shownAtStart;
        QString titleAfterEdit;
        // Queued before the menu action, which blocks until the dialog closes. If no locale dialog
        // is active the two strings stay empty, and the comparisons after the action fail.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<LocaleDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            shownAtStart = dialog->locale().name();
            dialog->localeWidget()->languageCombo()->setCurrentText(QStringLiteral("German"));
            // The raw title is "Locale[*]". The placeholder becomes a star only if the dialog is
            // marked as modified, so the result "Locale*" proves the mark as well as the title.
            titleAfterEdit = dialog->isWindowModified() ? dialog->windowTitle().replace(QStringLiteral("[*]"), QStringLiteral("*"))
                                                        : dialog->windowTitle();
            QDialogButtonBox *buttons = dialog->buttonBox();
            buttons->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
        window.actions()->localeAction()->trigger();
        QCOMPARE(shownAtStart, QStringLiteral("en_US"));
        QCOMPARE(titleAfterEdit, QStringLiteral("Locale*"));
        // Choosing only the language German is expected to give de_DE, so the country follows the
        // language. Cancel leaves both the default locale and the modified flag alone.
        QCOMPARE(QLocale().name(), accept ? QStringLiteral("de_DE") : QStringLiteral("en_US"));
        QCOMPARE(window.isWindowModified(), accept);
    }


    // The document dialog's Default is the preferred locale, not the system's.
    void dialogDefaultIsThePreferredLocale()
    {
        // it_IT differs from the en_US the dialog starts with, so the button has to fetch the
        // preferred locale to pass.
        Settings::current()->setLocale(QLocale(QStringLiteral("it_IT")));
        LocaleDialog dialog(nullptr, QLocale(QStringLiteral("en_US")));
        QTest::mouseClick(dialog.localeWidget()->defaultButton(), Qt::LeftButton);
        QCOMPARE(dialog.locale().name(), QStringLiteral("it_IT"));
        // Later windows start on the preferred locale, so it goes back to the value from
        // initTestCase.
        Settings::current()->setLocale(QLocale(QStringLiteral("en_US")));
    }
};

MIROVANE_TEST_MAIN(TstDocumentLocale)
#include "tst_documentlocale.moc"
