/*
 * Checks the command line that the main window offers for a document: its text, its warnings, the
 * dialog that shows both, and whether a shell and the program really accept it. Most tests fill
 * the scene of a Document, set a document path and compare the text built by window.commandLine()
 * with a literal. Others hand text to /bin/sh to see which arguments come out of the quoting. One
 * test goes the whole way: it opens an example, reads the dialog through the menu, edits the
 * copied command and runs the program with it.
 */
#include "app/CommandLineCommands.h"
#include "app/CommandLineDialog.h"
#include "app/MainWindow.h"
#include "charts/ChartNode.h"
#include "document/DocumentSession.h"
#include "graph/GraphScene.h"
#include "io/InputNode.h"
#include "io/OutputNode.h"
#include "settings/Settings.h"

#include "ExampleWindow.h"
#include "e2e/CliRun.h"
#include "panels/ModalDriver.h"
#include "testmain.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// A scene of file inputs and outputs for one window, connected as told.
struct Document
{
    // Every Document has its own window and therefore its own scene, so a test can use two of them
    // side by side.
    MainWindow window;

    InputNode *input(const QString &alias, const QString &path, const QPointF &position = QPointF())
    {
        // The four-argument form takes a file path as its second argument. The two-argument form
        // used in warnings() takes pasted text there and leaves the input without a file.
        auto *node = new InputNode(int(FileType::DelimitedText), path, QString(), alias);
        window.scene()->addNode(node);
        node->setPos(position);
        return node;
    }
    OutputNode *output(const QString &alias, const QString &path, Node *from)
    {
        auto *node = new OutputNode(FileType::DelimitedText, path, QString(), alias);
        window.scene()->addNode(node);
        // The new node is already counted, so an output added after a single input lands at y =
        // 200 and each later item lies lower than the ones before.
        node->setPos(400, 100 * window.scene()->nodes().size());
        // Passing null leaves the output unconnected, which the warning tests need.
        if (from)
            window.scene()->addConnection(from, node);
        return node;
    }
    // Charts stand to the right of the outputs, at x = 800. A chart with writes set to false keeps
    // its path but takes no part in the command.
    ChartNode *chart(const QString &alias, const QString &path, Node *from, bool writes = true)
    {
        auto *node = new ChartNode(alias);
        window.scene()->addNode(node);
        node->setPos(800, 100 * window.scene()->nodes().size());
        node->setPath(path);
        node->setWriteToFile(writes);
        if (from)
            window.scene()->addConnection(from, node);
        return node;
    }
    QString command()
    {
        QString text;
        // Either pointer may be null when that half is not wanted. The text is built anew on each
        // call, so it follows later changes to the scene.
        window.commandLine()->buildCommandLine(&text, nullptr);
        return text;
    }
    QString warnings()
    {
        QString text;
        window.commandLine()->buildCommandLine(nullptr, &text);
        return text;
    }
};

QString q(const QString &text)
{
    // Uses the program's own quoting, so a comparison through q() cannot show a mistake in it.
    // basicCommandLine() with its literal quotes and quotingSurvivesTheShell() cover that part.
    return CommandLineCommands::shellQuoted(text);
}

QString prefix(const Document &doc)
{
    // The command is built inside this process, so the program it names is the test binary itself.
    // Tests that run the command drop this first word.
    return q(QCoreApplication::arguments().first()) + QLatin1Char(' ') + q(doc.window.session()->path());
}

// What File > Command Line shows: the command and the warnings as the dialog's boxes hold them, the
// warnings empty when their box is hidden.
struct ShownCommandLine
{
    // Number of dialogs the driver met; it stays 0 when the menu entry is missing or disabled, and
    // both texts are then empty as well.
    int dialogs = 0;
    QString command;
    QString warnings;
};

// Compares the texts exactly, with the "&" of the keyboard shortcut. Returns null if the menu or
// the entry is not found.
QAction *fileMenuAction(MainWindow &window, const QString &text)
{
    for (QAction *menu : window.menuBar()->actions()) {
        if (menu->text() != QLatin1String("&File") || !menu->menu())
            continue;
        for (QAction *action : menu->menu()->actions()) {
            if (action->text() == text)
                return action;
        }
    }
    return nullptr;
}

ShownCommandLine chooseFileCommandLine(MainWindow &window)
{
    ShownCommandLine shown;
    // The driver has to be in place before trigger(), which opens the dialog. Its handler reads
    // the boxes while the dialog is on screen and then closes it.
    ModalDriver<CommandLineDialog> driver([&shown](CommandLineDialog *dialog) {
        shown.command = dialog->commandEdit()->toPlainText();
        // isVisible() is true only while the dialog itself is shown, so this has to be asked
        // before Close is clicked.
        if (dialog->warningsEdit()->isVisible())
            shown.warnings = dialog->warningsEdit()->toPlainText();
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Close)->click();
    });
    QAction *action = fileMenuAction(window, QStringLiteral("&Command Line..."));
    if (action && action->isEnabled())
        action->trigger();
    shown.dialogs = driver.count;
    return shown;
}

// The arguments a POSIX shell makes of the command line, as a user pasting it would run it.
QStringList shellArguments(const QString &commandLine)
{
    QProcess shell;
    // "set --" turns the words of the command into the shell's own parameters without running
    // them, and the loop prints each one followed by a zero byte. No argument can contain that
    // byte, so blanks and newlines survive: 'prog' 'a b' -cli gives prog, a b and -cli.
    // QString::arg() replaces %1 and leaves the %s for printf.
    shell.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"),
                 QStringLiteral("set -- %1; for a in \"$@\"; do printf '%s\\0' \"$a\"; done").arg(commandLine)});
    // After ten seconds the list is empty, which the comparison in the caller then reports.
    if (!shell.waitForFinished(10000))
        return {};
    QList<QByteArray> parts = shell.readAllStandardOutput().split('\0');
    // The last argument is also followed by a zero byte, so the split ends with an empty part that
    // is not an argument. With no output at all that part is the only one, and the list becomes
    // empty.
    parts.removeLast();
    QStringList arguments;
    for (const QByteArray &part : parts)
        arguments << QString::fromUtf8(part);
    return arguments;
}

} // namespace

// The class has no fields: each test builds its own windows or dialogs. Qt Test calls a slot
// ending in _data first and then the test of the same name once for each row.
class TstCommandLineDialog : public QObject
{
    Q_OBJECT

private slots:
    void basicCommandLine();
    void quotingSurvivesTheShell_data();
    void quotingSurvivesTheShell();
    void warnings();
    void chartsTakePart_data();
    void chartsTakePart();
    void exampleChartRunsFromTheShownCommandLine();
    void dialogShowsCommandAndWarnings();
};

void TstCommandLineDialog::basicCommandLine()
{
    Document doc;
    // No file is created under /d; only the text of the paths counts here.
    doc.window.session()->setPath(QStringLiteral("/d/doc.transform"));
    InputNode *in = doc.input(QStringLiteral("in"), QStringLiteral("/d/a.csv"));
    doc.output(QStringLiteral("out"), QStringLiteral("/d/b.csv"), in);
    // The quotes are written out on purpose, unlike in prefix(): alias and path are quoted
    // together as one word. Inputs come before outputs, and the two options close the line.
    QCOMPARE(doc.command(), prefix(doc) + QStringLiteral(" -file 'in=/d/a.csv' -file 'out=/d/b.csv' -cli -verbose"));
    QCOMPARE(doc.warnings(), QString());
}

void TstCommandLineDialog::quotingSurvivesTheShell_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << "in=/d/a.csv";
    QTest::newRow("blank") << "in=/d/my file.csv";
    // If the shell expanded this, the printed text would lose the $(...) part and no longer match.
    // The backtick row does the same for the older notation.
    QTest::newRow("command substitution") << "in=/d/$(touch pwned).csv";
    QTest::newRow("backtick") << "in=/d/`id`.csv";
    // Inside single quotes a POSIX shell has no way to escape a single quote, so plain wrapping is
    // not enough for this text.
    QTest::newRow("single quote") << "in=/d/it's.csv";
    QTest::newRow("double quote") << "a\"b=/d/x.csv";
    QTest::newRow("equals") << "in=/d/a=b.csv";
}

void TstCommandLineDialog::quotingSurvivesTheShell()
{
    QFETCH(QString, text);
    // The shell hands the argument over unchanged and runs nothing.
    QProcess shell;
    // printf %s adds no newline, so the output is the argument itself. If a blank split it,
    // "in=/d/my" and "file.csv" would be printed without a gap and the comparison would fail.
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("printf %s ") + q(text)});
    QVERIFY(shell.waitForFinished(10000));
    QCOMPARE(QString::fromUtf8(shell.readAllStandardOutput()), text);
}

void TstCommandLineDialog::warnings()
{
    Document doc;
    doc.window.session()->setPath(QStringLiteral("/d/doc.transform"));
    // Two inputs share an alias, and each feeds a different output. The command below keeps the
    // path of the first, /d/1.csv.
    InputNode *a1 = doc.input(QStringLiteral("a"), QStringLiteral("/d/1.csv"), QPointF(0, 0));
    InputNode *a2 = doc.input(QStringLiteral("a"), QStringLiteral("/d/2.csv"), QPointF(0, 200));
    InputNode *lonely = doc.input(QStringLiteral("lonely"), QStringLiteral("/d/3.csv"), QPointF(0, 400));
    InputNode *empty = doc.input(QString(), QStringLiteral("/d/4.csv"), QPointF(0, 600));
    Q_UNUSED(lonely)
    doc.output(QStringLiteral("out"), QStringLiteral("/d/o1.csv"), a1);
    doc.output(QStringLiteral("a"), QStringLiteral("/d/o2.csv"), a2);       // same alias as an input
    doc.output(QStringLiteral("out"), QStringLiteral("/d/o3.csv"), empty);  // repeated output alias
    OutputNode *disabled = doc.output(QStringLiteral("off"), QStringLiteral("/d/o4.csv"), nullptr);
    doc.output(QStringLiteral("free"), QStringLiteral("/d/o5.csv"), nullptr);
    // This output is both disabled and unconnected, and the missing connection is what gets
    // reported. The message about the write mode needs a connected output, as in the second
    // document below.
    disabled->setWriteMode(WriteMode::Disabled);
    // A pasted input with neither alias nor connection. It must add no line of its own, which the
    // count of seven confirms.
    auto *clip = new InputNode(int(FileType::DelimitedText), QStringLiteral("a,b\n1,2\n"));
    doc.window.scene()->addNode(clip);

    const QStringList lines = doc.warnings().split(QLatin1Char('\n'));
    QVERIFY2(lines.contains(QStringLiteral("Input alias 'a' occurs more than once.")), qPrintable(doc.warnings()));
    QVERIFY(lines.contains(QStringLiteral("Input with alias 'lonely' is not connected to an output and will be ignored.")));
    QVERIFY(lines.contains(QStringLiteral("Empty input alias.")));
    QVERIFY(lines.contains(QStringLiteral("Alias 'a' occurs for both input and output.")));
    QVERIFY(lines.contains(QStringLiteral("Output alias 'out' occurs more than once.")));
    QVERIFY(lines.contains(QStringLiteral("Output with alias 'off' is not connected to an input and will be ignored.")));
    QVERIFY(lines.contains(QStringLiteral("Output with alias 'free' is not connected to an input and will be ignored.")));
    // With the count, the seven lines found above are the whole list, so each repeated alias is
    // reported once.
    QCOMPARE(lines.size(), 7);
    // One input and one output are left. The second "a", the second "out", the output named like
    // an input, the empty alias and the unconnected items are all dropped.
    QCOMPARE(doc.command(), prefix(doc) + QStringLiteral(" -file 'a=/d/1.csv' -file 'out=/d/o1.csv' -cli -verbose"));

    // Only a clipboard input, only a disabled output.
    Document alone;
    alone.window.session()->setPath(QStringLiteral("/d/doc.transform"));
    auto *pasted = new InputNode(int(FileType::DelimitedText), QStringLiteral("a,b\n1,2\n"));
    alone.window.scene()->addNode(pasted);
    // The connection is there, so the disabled write mode is the reason for the warning. The
    // pasted input has no file that an argument could replace, hence no usable input alias.
    OutputNode *off = alone.output(QStringLiteral("o"), QStringLiteral("/d/o.csv"), pasted);
    off->setWriteMode(WriteMode::Disabled);
    QCOMPARE(alone.warnings(), QStringLiteral("No input aliases that can be used.\n"
                                              "Output with alias 'o' has 'Write mode'='Disabled' and will be ignored.\n"
                                              "No Output/Chart items are written to."));
}

void TstCommandLineDialog::chartsTakePart_data()
{
    QTest::addColumn<QString>("layout");
    // This column and the next hold only what the charts and the output add. chartsTakePart() puts
    // the input's own argument and warnings in front.
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QString>("warnings");
    // Layouts: "<chart alias>:<connected>:<writes>" for each chart after one input "in" (/d/a.csv);
    // "+out" adds an output "c" (/d/o.csv) fed by the input.
    QTest::newRow("only a chart writes") << "c:1:1" << " -file 'c=/d/c1.png'" << "";
    QTest::newRow("not connected") << "c:0:1"
                                   << ""
                                   << "Chart with alias 'c' is not connected to an Input item and will be ignored.\n"
                                      "No Output/Chart items are written to.";
    // The chart is dropped because its alias belongs to the input; the output keeps the command
    // useful, so there is no line about missing outputs.
    QTest::newRow("alias of the input") << "in:1:1 +out" << " -file 'c=/d/o.csv'"
                                        << "Alias 'in' occurs for both Input and Chart items.";
    QTest::newRow("empty alias") << ":1:1" << "" << "Empty chart alias\nNo Output/Chart items are written to.";
    QTest::newRow("repeated alias") << "c:1:1 c:1:1" << " -file 'c=/d/c1.png'" << "Chart alias 'c' occurs more than once.";
    // A chart that does not write a file gets no warning of its own, only the closing line that
    // nothing is written.
    QTest::newRow("not writing a file") << "c:1:0" << "" << "No Output/Chart items are written to.";
    // An output and a chart may share an alias without a warning. Both arguments appear, the
    // output first, although the layout adds the chart first.
    QTest::newRow("same alias as an output") << "c:1:1 +out" << " -file 'c=/d/o.csv' -file 'c=/d/c1.png'" << "";
}

void TstCommandLineDialog::chartsTakePart()
{
    QFETCH(QString, layout);
    QFETCH(QString, arguments);
    QFETCH(QString, warnings);
    Document doc;
    doc.window.session()->setPath(QStringLiteral("/d/doc.transform"));
    InputNode *in = doc.input(QStringLiteral("in"), QStringLiteral("/d/a.csv"));
    int number = 0;
    // "c:1:1 +out" becomes two parts, handled in that order. A layout needs single blanks, since
    // an empty part would have no fields to read.
    for (const QString &part : layout.split(QLatin1Char(' '))) {
        if (part == QLatin1String("+out")) {
            doc.output(QStringLiteral("c"), QStringLiteral("/d/o.csv"), in);
            continue;
        }
        // Empty fields are kept, so ":1:1" gives an empty alias followed by "1" and "1".
        const QStringList fields = part.split(QLatin1Char(':'));
        // The number counts charts only: in "c:1:1 c:1:1" they get /d/c1.png and /d/c2.png, and
        // the expected command names the first.
        doc.chart(fields.at(0), QStringLiteral("/d/c%1.png").arg(++number), fields.at(1) == QLatin1String("1") ? in : nullptr,
                  fields.at(2) == QLatin1String("1"));
    }
    // The input takes part only when an output reads it; a chart alone does not make it usable.
    const bool inputUsed = layout.contains(QLatin1String("+out"));
    const QString inputArgument = inputUsed ? QStringLiteral(" -file 'in=/d/a.csv'") : QString();
    QString expectedWarnings = inputUsed ? QString()
                                         : QStringLiteral("Input with alias 'in' is not connected to an output and will "
                                                          "be ignored.\nNo input aliases that can be used.");
    // The line break goes in only between two non-empty texts. For "c:1:0" the result has three
    // lines: two about the input, then the one that nothing is written.
    if (!warnings.isEmpty())
        expectedWarnings += (expectedWarnings.isEmpty() ? QString() : QStringLiteral("\n")) + warnings;
    QCOMPARE(doc.warnings(), expectedWarnings);
    QCOMPARE(doc.command(), prefix(doc) + inputArgument + arguments + QStringLiteral(" -cli -verbose"));
}

// The example's chart gets its own "-file" argument in File > Command Line, and the console run
// honours it: with the chart's location changed in the copied text, as the dialog tells the user to
// do, the chart is written there and not to the document's own location.
void TstCommandLineDialog::exampleChartRunsFromTheShownCommandLine()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The setting belongs to the whole process and has to be in place before the example is opened
    // on the next lines.
    Settings::current()->setOpenAutoRun(AutoRunOnOpen::LeaveAutoRunEnabled);
    MainWindow window;
    QVERIFY(showExampleDocument(window, dir.path(), QStringLiteral("sales_by_region.transform")));
    // The document's own location for the chart, beside the document in the temporary folder; the
    // argument expected below carries this path.
    const QString chartPath = dir.filePath(QStringLiteral("sales_by_region.png"));
    const ShownCommandLine shown = chooseFileCommandLine(window);
    QCOMPARE(shown.dialogs, 1);
    // Its input feeds the chart alone, so only the chart can be pointed elsewhere.
    QCOMPARE(shown.warnings, QStringLiteral("Input with alias 'sales' is not connected to an output and will be "
                                            "ignored.\nNo input aliases that can be used."));
    const QStringList arguments = shellArguments(shown.command);
    // The first word is this test binary, so the comparison starts after it.
    QCOMPARE(arguments.mid(1), (QStringList{dir.filePath(QStringLiteral("sales_by_region.transform")),
                                            QStringLiteral("-file"), QStringLiteral("chart=") + chartPath,
                                            QStringLiteral("-cli"), QStringLiteral("-verbose")}));

    // The folder has to exist before the run, because the program is given a path inside it.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("elsewhere")));
    const QString movedPath = dir.filePath(QStringLiteral("elsewhere/regions.png"));
    QString edited = shown.command;
    // Works on the quoted text, where the path stands unbroken as long as it contains no single
    // quote. The document's path ends in .transform and is therefore not touched.
    edited.replace(chartPath, movedPath);
    // The open window may already have written the chart. It must be gone before the run, or the
    // last check would say nothing about the console run; remove() returns false for a missing
    // file, hence the second condition.
    QVERIFY(QFile::remove(chartPath) || !QFileInfo::exists(chartPath));
    const CliResult result = runMirovane(shellArguments(edited).mid(1), dir.path(), dir.filePath(QStringLiteral("config")));
    QCOMPARE(result.exitCode, 0);
    QVERIFY2(result.err.contains(QStringLiteral("Chart file: '%1' (Id=2), OK\n").arg(movedPath).toUtf8()),
             result.err.constData());
    // A missing or unreadable file gives a null QImage of size 0 x 0, so this also proves that a
    // real picture was written.
    QCOMPARE(QImage(movedPath).size(), QSize(1024, 768));
    QVERIFY(!QFileInfo::exists(chartPath));
}

void TstCommandLineDialog::dialogShowsCommandAndWarnings()
{
    {
        CommandLineDialog dialog(nullptr, QStringLiteral("'prog' 'doc' -cli -verbose"), QString());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Command Line"));
        QCOMPARE(dialog.label()->text(),
                 QStringLiteral("Copy the following text and paste it into a Linux Command prompt or batch file.\n"
                                "Change the location of input and output files, as required."));
        QCOMPARE(dialog.commandEdit()->toPlainText(), QStringLiteral("'prog' 'doc' -cli -verbose"));
        QVERIFY(dialog.commandEdit()->isReadOnly());
        // Before show() every child counts as not visible, and the two checks below would pass
        // without proving anything.
        dialog.show();
        QVERIFY(!dialog.warningsLabel()->isVisible());
        QVERIFY(!dialog.warningsEdit()->isVisible());
        dialog.copyButton()->click();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("'prog' 'doc' -cli -verbose"));
    }
    // The block above has ended, so its dialog is destroyed before this one, with warnings, is
    // shown.
    CommandLineDialog dialog(nullptr, QStringLiteral("x"), QStringLiteral("Empty input alias.\nNo input aliases that can be used."));
    dialog.show();
    QVERIFY(dialog.warningsEdit()->isVisible());
    QCOMPARE(dialog.warningsEdit()->toPlainText(), QStringLiteral("Empty input alias.\nNo input aliases that can be used."));
    // The warnings are written in dark red, read from the colour group of an active window.
    QCOMPARE(dialog.warningsEdit()->palette().color(QPalette::Active, QPalette::Text), QColor(0xAA, 0, 0));
}

// Windows, dialogs and the clipboard need a GUI application, unlike the tests that only start
// child processes.
MIROVANE_TEST_MAIN(TstCommandLineDialog)
#include "tst_commandlinedialog.moc"
