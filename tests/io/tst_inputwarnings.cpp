/*
 * Runs damaged or oddly encoded delimited files through the program and checks that the input
 * reports one matching warning. The helpers at the top build the bytes, and both tests write them
 * to in.csv in a temporary directory. One test adds an input node to a real window, runs it and
 * reads the Warnings tab; the other runs a saved document on the console and searches the printed
 * lines. The two data tables use the same five files, so a change to a warning's wording has to be
 * made in both.
 */
#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/MainActions.h"
#include "app/MainWindow.h"
#include "canvas/ItemPane.h"
#include "graph/GraphScene.h"
#include "graph/UndoScope.h"
#include "io/InputNode.h"
#include "panels/InputItemWidget.h"

#include "ConsoleRuns.h"
#include "testmain.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>


namespace {

// False if the file cannot be opened or the write falls short. No text mode is set, so line ends
// and invalid bytes reach the disk unchanged, and the QFile closes on return, before anything
// reads the path.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file whose quoted value on line 2 never closes, and one of many rows with a stray quote on
// its third line.
QByteArray openQuoteFile()
{
    // The quote opened in the first data row takes in the two lines after it, so the file reads as
    // one row, not three.
    return "a,b\n1,\"open\n2,x\n3,y\n";
}

QByteArray largeStrayQuoteFile()
{
    QByteArray text = "id,name\n1,Ann\n2,\"Bo\n";
    for (int i = 3; i < 300000; ++i)
        text += QByteArray::number(i) + ",name " + QByteArray::number(i) + '\n';
    return text;
}

// A document of one delimited-text input reading in.csv, Encoding Automatic.
QByteArray inputDocument()
{
    // The path is relative: onTheConsole() puts in.csv beside the document and also makes that
    // directory current before the run.
    return "<!DOCTYPE Mirovane>\n"
           "<root>\n"
           "  <meta><version value=\"83\"/><auto_run_on value=\"0\"/></meta>\n"
           "  <inputs><input id=\"1\" medium=\"0\" header=\"1\" path=\"in.csv\" file_type=\"0\" alias=\"in\" "
           "delimiter=\"1\" encoding=\"Automatic\" pos_v12=\"100100\"/></inputs>\n"
           "  <transforms/>\n"
           "  <outputs/>\n"
           "  <charts/>\n"
           "  <notes/>\n"
           "  <connections/>\n"
           "</root>\n";
}

// A UTF-16 file under its mark whose second line holds a high surrogate without its low half,
// and that ends on an odd byte.
QByteArray utf16HalfCharacterFile()
{
    QByteArray bytes("\xff\xfe");
    // Each unit is written by hand, low byte first to agree with the mark, so 0xD800 goes out as
    // 00 D8. The y after it is no low surrogate, which leaves it unpaired.
    for (const QChar c : QStringLiteral("name,note\r\nx") + QChar(0xD800) + QStringLiteral("y,1")) {
        bytes += char(c.unicode() & 0xff);
        bytes += char(c.unicode() >> 8);
    }
    // The lone byte cannot make a unit. With the unpaired surrogate it gives the 2 units that the
    // warning counts.
    return bytes + 'A';
}

} // namespace

// What an input says of a file that its writer did not end as it began: a quoted value still open
// at the end of the file, a file that is not UTF-8, bytes its encoding does not hold. The person
// reads it on the item's Warnings tab in the window, and among the input's lines on the console.
class TstInputWarnings : public QObject
{
    Q_OBJECT

private slots:
    void inTheWindow_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<int>("rows");
        const QString openOnLine = QStringLiteral(
            "the file ends inside a quoted value begun on line %1: the rest of the file is in that value");
        QTest::newRow("open quote") << openQuoteFile() << openOnLine.arg(2) << 1;
        QTest::newRow("stray quote in a large file") << largeStrayQuoteFile() << openOnLine.arg(3) << 2;
        // Without a mark, the bytes e9 and 80 rule out UTF-8 and the whole file is read in the
        // other encoding.
        QTest::newRow("Windows-1252") << QByteArray("name,note\r\ncaf\xe9,\x80\r\n")
                                      << QStringLiteral("read as Windows-1252: the file is not UTF-8") << 1;
        QTest::newRow("UTF-8 mark, bytes not UTF-8")
            << QByteArray("\xEF\xBB\xBFname,note\r\nok,1\r\ncaf\xe9,\x80\r\n")
            << QStringLiteral("2 bytes are not valid UTF-8, from line 3: each is read as U+FFFD") << 2;
        QTest::newRow("UTF-16 mark, half a character and an odd byte")
            << utf16HalfCharacterFile()
            << QStringLiteral("2 units are not valid UTF-16LE, from line 2: each is read as U+FFFD") << 1;
    }

    void inTheWindow()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, warning);
        QFETCH(int, rows);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("in.csv"));
        QVERIFY(writeFile(path, bytes));
        // Declared after dir, so the window is destroyed before the directory is removed.
        MainWindow window;
        // With automatic running off, the run is left to the trigger below.
        window.actions()->autoRunAction()->setChecked(false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        InputNode *input = nullptr;
        {
            // The inner block ends the undo scope before the node is selected and run; input is
            // declared outside it because the rest of the test needs the pointer.
            UndoScope scope(QStringLiteral("add"));
            input = new InputNode(int(FileType::DelimitedText), path, QString(), QString());
            window.scene()->addNode(input);
            input->setPos(0, 0);
        }
        // The item pane is expected to show this input's panel once it is selected, which the cast
        // below relies on.
        input->setSelected(true);
        window.actions()->runChangesAction()->trigger();
        // Compared straight after trigger(), with no wait, so the run has to be finished when the
        // action returns. A warning does not keep the input from being up to date.
        QCOMPARE(input->status(), NodeStatus::UpToDate);
        QCOMPARE(input->dataset().rowCount(), rows);

        auto *panel = qobject_cast<InputItemWidget *>(window.itemPane()->panelWidget());
        QVERIFY(panel);
        QTabWidget *tabs = panel->tabWidget();
        int warningsTab = -1;
        // The tab is found by its title, so the test does not depend on tab order; -1 means there
        // is none.
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->tabText(i) == QLatin1String("Warnings"))
                warningsTab = i;
        }
        QVERIFY(warningsTab >= 0);
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier,
                          tabs->tabBar()->tabRect(warningsTab).center());
        QCOMPARE(tabs->currentIndex(), warningsTab);
        auto *view = tabs->currentWidget()->findChild<QPlainTextEdit *>();
        QVERIFY(view);
        QVERIFY(view->isVisible());
        // Said once.
        QCOMPARE(view->toPlainText().count(warning), 1);
    }

    void onTheConsole_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("warning");
        // These texts carry the two leading spaces and the "Warning: " prefix because the console
        // test compares whole lines, while the window test looks for the text within the tab.
        QTest::newRow("open quote") << openQuoteFile()
                                    << QStringLiteral("  Warning: the file ends inside a quoted value begun on line 2: "
                                                      "the rest of the file is in that value");
        QTest::newRow("stray quote in a large file")
            << largeStrayQuoteFile()
            << QStringLiteral("  Warning: the file ends inside a quoted value begun on line 3: the rest of the file "
                              "is in that value");
        QTest::newRow("Windows-1252") << QByteArray("name,note\r\ncaf\xe9,\x80\r\n")
                                      << QStringLiteral("  Warning: read as Windows-1252: the file is not UTF-8");
        QTest::newRow("UTF-8 mark, bytes not UTF-8")
            << QByteArray("\xEF\xBB\xBFname,note\r\nok,1\r\ncaf\xe9,\x80\r\n")
            << QStringLiteral("  Warning: 2 bytes are not valid UTF-8, from line 3: each is read as U+FFFD");
        QTest::newRow("UTF-16 mark, half a character and an odd byte")
            << utf16HalfCharacterFile()
            << QStringLiteral("  Warning: 2 units are not valid UTF-16LE, from line 2: each is read as U+FFFD");
    }

    void onTheConsole()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, warning);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(writeFile(dir.filePath("in.csv"), bytes));
        const QString document = dir.filePath("read.transform");
        QVERIFY(writeFile(document, inputDocument()));
        // The current directory belongs to the whole process, so it is put back right after the
        // run. The checks come later because a failing QCOMPARE returns at once and would leave
        // the later rows in a directory that is gone.
        const QString before = QDir::currentPath();
        QDir::setCurrent(dir.path());
        CommandLineArgs args;
        args.console = true;
        args.verbose = true;
        args.document = document;
        const ConsoleOutcome run = runOnConsole(args);
        QDir::setCurrent(before);
        // A warning alone does not make the console run fail.
        QCOMPARE(run.exitCode, 0);
        const QString &printed = run.printed;
        const QStringList lines = printed.split(QLatin1Char('\n'));
        // Counts lines equal to the warning, so a repeated line fails as well as an absent one;
        // the full output is shown on failure.
        QVERIFY2(lines.count(warning) == 1, qPrintable(printed));
    }
};

MIROVANE_PROGRAM_TEST_MAIN(TstInputWarnings)
#include "tst_inputwarnings.moc"
