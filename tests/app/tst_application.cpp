/*
 * Checks what the application object sets up at start, then how the two prompters answer. The
 * command-line prompter is called directly, while the GUI prompter opens modal dialogs that block
 * the test. Each of those calls is therefore preceded by a zero timer whose callback finds the
 * active modal widget, and accepts or closes it from inside the dialog's own event loop. A static
 * object redirects the settings folder before main() runs.
 */
#include <QDir>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QStyle>
#include <QTimer>
#include <QTemporaryDir>
#include <QtTest>

#include "app/Application.h"
#include "app/GuiPrompter.h"
#include "panels/ExcelWorksheetDialog.h"
#include "panels/ExcelWorksheetsDialog.h"
#include "panels/FileExtensionTypeDialog.h"
#include "settings/Colors.h"
#include "settings/CommandLinePrompter.h"
#include "settings/Fonts.h"
#include "settings/Settings.h"
#include "testmain.h"

// The least application object: what it sets up, and the answers a command-line run gives.
class TstApplication : public QObject
{
    Q_OBJECT

private slots:
    void setsUpSettingsColoursAndPrompter();
    void portableIniPathIsBesideTheProgram();
    void fonts();
    void commandLineAnswersAreNonDestructive();
    void fileTypeDialog();
    void worksheetChoice();
};

void TstApplication::setsUpSettingsColoursAndPrompter()
{
    Application *app = Application::instance();
    QVERIFY(app);
    QCOMPARE(Settings::current()->storage(), SettingsStorage::Native);
    QVERIFY(app->colors());
    // The cast checks the concrete type behind the current prompter, not merely that one is
    // installed.
    QVERIFY(dynamic_cast<GuiPrompter *>(Prompter::current()));
    QCOMPARE(app->style()->objectName().toLower(), QStringLiteral("fusion"));
}

void TstApplication::portableIniPathIsBesideTheProgram()
{
    QCOMPARE(Application::portableIniPath(),
             QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + QStringLiteral("/mirovane.ini")));
}

void TstApplication::fonts()
{
    const QFont font = defaultInterfaceFont();
    // pointSizeF() is -1 for a font sized in pixels, so such a font passes; one sized in points
    // must have at least 10.
    QVERIFY(font.pointSizeF() <= 0 || font.pointSizeF() >= 10);
    const QFont mono = defaultMonospaceFont();
    QCOMPARE(mono.pointSizeF(), font.pointSizeF());
    QCOMPARE(Settings::current()->uiFont(), font);
    QCOMPARE(Settings::current()->dataFont().family(), mono.family());
}

// A refusal also leaves the caller's variable as it was: the limit stays 4.0 though 5.0 is asked
// for, and the type stays NoType.
void TstApplication::commandLineAnswersAreNonDestructive()
{
    CommandLinePrompter prompter;
    double limit = 4.0;
    QVERIFY(!prompter.askRaiseMemoryLimit(nullptr, 5.0, 4.0, &limit));
    QCOMPARE(limit, 4.0);
    QVERIFY(!prompter.confirmMultipleFiles(nullptr, QStringLiteral("3 file(s) will be written")));
    FileType type = FileType::NoType;
    QVERIFY(!prompter.askFileType(nullptr, QStringLiteral("dat"), inputFileTypes(), &type));
    QCOMPARE(type, FileType::NoType);
    QVERIFY(prompter.chooseWorksheets(nullptr, {QStringLiteral("A"), QStringLiteral("B")}, QString(), true, 0)
                .isEmpty());
}

void TstApplication::fileTypeDialog()
{
    GuiPrompter prompter;
    QString label;
    // Queued before askFileType(), which returns only when the dialog ends; label is captured by
    // reference and outlives the callback, which runs during that call.
    QTimer::singleShot(0, [&label] {
        auto *dialog = qobject_cast<FileExtensionTypeDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        label = dialog->findChild<QLabel *>()->text();
        auto *combo = dialog->findChild<QComboBox *>();
        QCOMPARE(combo->count(), 8);
        // Index 4 has to be JSON for the result below, so reordering the input file types changes
        // what this picks.
        combo->setCurrentIndex(4);
        dialog->accept();
    });
    FileType type = FileType::NoType;
    QVERIFY(prompter.askFileType(nullptr, QStringLiteral("dat"), inputFileTypes(), &type));
    QCOMPARE(type, FileType::Json);
    QCOMPARE(label, QStringLiteral("Select a default file type for extension 'dat'."));

    // Closing the dialog without accepting counts as no answer, so the call returns false.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    QVERIFY(!prompter.askFileType(nullptr, QStringLiteral("dat"), inputFileTypes(), &type));
}

void TstApplication::worksheetChoice()
{
    GuiPrompter prompter;
    // Several sheets: every sheet starts ticked.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<ExcelWorksheetsDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        auto *list = dialog->findChild<QListWidget *>(QStringLiteral("m_listWidget"));
        QVERIFY(list);
        // Unticking item 1 drops B, which leaves A and C in their sheet order.
        list->item(1)->setCheckState(Qt::Unchecked);
        dialog->accept();
    });
    QCOMPARE(prompter.chooseWorksheets(nullptr, {"A", "B", "C"}, QString(), false, -1), (QStringList{"A", "C"}));

    // One sheet, the old one preselected.
    QString label;
    QTimer::singleShot(0, [&label] {
        auto *dialog = qobject_cast<ExcelWorksheetDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        label = dialog->findChild<QLabel *>(QStringLiteral("m_label"))->text();
        // The last argument, 1, preselects B; accepting without touching the list returns that
        // sheet.
        QCOMPARE(dialog->selectedSheet(), QStringLiteral("B"));
        dialog->accept();
    });
    QCOMPARE(prompter.chooseWorksheets(nullptr, {"A", "B", "C"}, QStringLiteral(" (previously 'Data')"), true, 1),
             QStringList{"B"});
    QCOMPARE(label, QStringLiteral("Select Excel sheet to input (previously 'Data')"));

    // Closing gives an empty list even though sheet 0 was preselected.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    QVERIFY(prompter.chooseWorksheets(nullptr, {"A", "B"}, QString(), true, 0).isEmpty());
}

namespace {

// The native store of this run lives in a folder of its own, set before the application opens it.
struct PrivateConfigFolder
{
    // The member dir is initialised before this body runs, so its path is ready. The environment
    // variable serves code that looks up the configuration folder, and setPath() serves QSettings
    // itself.
    PrivateConfigFolder()
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    }
    // Deletes the folder with its contents when the static object is destroyed at exit.
    QTemporaryDir dir;
};

// Constructed during static initialisation, which is what puts the redirect ahead of the
// application object.
PrivateConfigFolder privateConfigFolder;

} // namespace

MIROVANE_TEST_MAIN_IMPL(Application, TstApplication)
#include "tst_application.moc"
