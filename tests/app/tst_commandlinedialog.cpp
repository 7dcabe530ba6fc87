#include "app/CommandLineCommands.h"
#include "app/CommandLineDialog.h"
#include "app/MainWindow.h"
#include "document/DocumentSession.h"
#include "graph/GraphScene.h"
#include "io/InputNode.h"
#include "io/OutputNode.h"

#include "testmain.h"

#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// A scene of file inputs and outputs for one window, connected as told.
struct Document
{
    MainWindow window;

    InputNode *input(const QString &alias, const QString &path, const QPointF &position = QPointF())
    {
        auto *node = new InputNode(int(FileType::DelimitedText), path, QString(), alias);
        window.scene()->addNode(node);
        node->setPos(position);
        return node;
    }
    OutputNode *output(const QString &alias, const QString &path, Node *from)
    {
        auto *node = new OutputNode(FileType::DelimitedText, path, QString(), alias);
        window.scene()->addNode(node);
        node->setPos(400, 100 * window.scene()->nodes().size());
        if (from)
            window.scene()->addConnection(from, node);
        return node;
    }
    QString command()
    {
        QString text;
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
    return CommandLineCommands::shellQuoted(text);
}

QString prefix(const Document &doc)
{
    return q(QCoreApplication::arguments().first()) + QLatin1Char(' ') + q(doc.window.session()->path());
}

} // namespace

class TstCommandLineDialog : public QObject
{
    Q_OBJECT

private slots:
    void basicCommandLine();
    void quotingSurvivesTheShell_data();
    void quotingSurvivesTheShell();
    void warnings();
    void dialogShowsCommandAndWarnings();
};

void TstCommandLineDialog::basicCommandLine()
{
    Document doc;
    doc.window.session()->setPath(QStringLiteral("/d/doc.transform"));
    InputNode *in = doc.input(QStringLiteral("in"), QStringLiteral("/d/a.csv"));
    doc.output(QStringLiteral("out"), QStringLiteral("/d/b.csv"), in);
    QCOMPARE(doc.command(), prefix(doc) + QStringLiteral(" -file 'in=/d/a.csv' -file 'out=/d/b.csv' -cli -verbose"));
    QCOMPARE(doc.warnings(), QString());
}

void TstCommandLineDialog::quotingSurvivesTheShell_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << "in=/d/a.csv";
    QTest::newRow("blank") << "in=/d/my file.csv";
    QTest::newRow("command substitution") << "in=/d/$(touch pwned).csv";
    QTest::newRow("backtick") << "in=/d/`id`.csv";
    QTest::newRow("single quote") << "in=/d/it's.csv";
    QTest::newRow("double quote") << "a\"b=/d/x.csv";
    QTest::newRow("equals") << "in=/d/a=b.csv";
}

void TstCommandLineDialog::quotingSurvivesTheShell()
{
    QFETCH(QString, text);
    // The shell hands the argument over unchanged and runs nothing.
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("printf %s ") + q(text)});
    QVERIFY(shell.waitForFinished(10000));
    QCOMPARE(QString::fromUtf8(shell.readAllStandardOutput()), text);
}

void TstCommandLineDialog::warnings()
{
    Document doc;
    doc.window.session()->setPath(QStringLiteral("/d/doc.transform"));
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
    disabled->setWriteMode(WriteMode::Disabled);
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
    QCOMPARE(lines.size(), 7);
    QCOMPARE(doc.command(), prefix(doc) + QStringLiteral(" -file 'a=/d/1.csv' -file 'out=/d/o1.csv' -cli -verbose"));

    // Only a clipboard input, only a disabled output.
    Document alone;
    alone.window.session()->setPath(QStringLiteral("/d/doc.transform"));
    auto *pasted = new InputNode(int(FileType::DelimitedText), QStringLiteral("a,b\n1,2\n"));
    alone.window.scene()->addNode(pasted);
    OutputNode *off = alone.output(QStringLiteral("o"), QStringLiteral("/d/o.csv"), pasted);
    off->setWriteMode(WriteMode::Disabled);
    QCOMPARE(alone.warnings(), QStringLiteral("No input aliases that can be used.\n"
                                              "Output with alias 'o' has 'Write mode'='Disabled' and will be ignored.\n"
                                              "No Output/Chart items are written to."));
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
        dialog.show();
        QVERIFY(!dialog.warningsLabel()->isVisible());
        QVERIFY(!dialog.warningsEdit()->isVisible());
        dialog.copyButton()->click();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("'prog' 'doc' -cli -verbose"));
    }
    CommandLineDialog dialog(nullptr, QStringLiteral("x"), QStringLiteral("Empty input alias.\nNo input aliases that can be used."));
    dialog.show();
    QVERIFY(dialog.warningsEdit()->isVisible());
    QCOMPARE(dialog.warningsEdit()->toPlainText(), QStringLiteral("Empty input alias.\nNo input aliases that can be used."));
    QCOMPARE(dialog.warningsEdit()->palette().color(QPalette::Active, QPalette::Text), QColor(0xAA, 0, 0));
}

MIROVANE_TEST_MAIN(TstCommandLineDialog)
#include "tst_commandlinedialog.moc"
