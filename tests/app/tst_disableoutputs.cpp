/*
 * Checks the list of files that a document's output and chart items would write, the dialog that
 * shows this list, and what each answer does to the items. The tests describe items as Writer
 * rows, which addWriters turns into nodes in a main window's scene; the list is then asked from
 * the window's document commands. Where the dialog runs modally, the steps that answer it must be
 * queued with onNextDialog beforehand, because the call that opens it does not return until it is
 * closed.
 */
#include "app/DocumentCommands.h"
#include "app/GuiPrompter.h"
#include "app/MainWindow.h"
#include "charts/ChartNode.h"
#include "graph/GraphScene.h"
#include "io/OutputNode.h"
#include "panels/DisableOutputsDlg.h"
#include "settings/Settings.h"

#include "testmain.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QLabel>
#include <QTimer>

#include <functional>

namespace {

// One writing item of a scene, described in a test row.
struct Writer
{
    QString kind; // "csv", "xlsx", "multi", "chart"
    QString path;
    // The numbers follow the expected texts in fileLines_data: 0 is disabled, 1 Overwrite, 2
    // Append and 3 New. A chart only knows on and off, so for it anything but 0 means that it
    // writes.
    int writeMode = 1;
};

// Nodes are added in the order of the rows, so a test can give them unsorted and see what order
// the list puts them in. A kind other than the named ones becomes a delimited text output with a
// single file.
void addWriters(GraphScene *scene, const QList<Writer> &writers)
{
    for (const Writer &writer : writers) {
        if (writer.kind == QLatin1String("chart")) {
            auto *chart = new ChartNode;
            chart->setPath(writer.path);
            chart->setWriteToFile(writer.writeMode != 0);
            scene->addNode(chart);
            continue;
        }
        const bool excel = writer.kind == QLatin1String("xlsx");
        auto *output = new OutputNode(excel ? FileType::ExcelXlsx : FileType::DelimitedText, writer.path,
                                      excel ? QStringLiteral("Sales") : QString(), QString());
        output->setWriteMode(writeModeFromInt(writer.writeMode));
        if (writer.kind == QLatin1String("multi"))
            output->setSingleOrMulti(OutputFilesMode::MultipleFiles);
        scene->addNode(output);
    }
}

// Runs steps on the next modal dialog once it is shown.
void onNextDialog(std::function<void(QDialog *)> steps)
{
    // A timer of zero fires as soon as an event loop runs, here the one of the modal dialog. The
    // steps are copied into the lambda because this function has returned by then; whatever they
    // capture by reference must live until the dialog closes.
    QTimer::singleShot(0, [steps] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        steps(dialog);
    });
}

// Compares the whole text, and returns null when no button has it. The dialog must contain a
// QDialogButtonBox, whose buttons are the ones searched.
QAbstractButton *buttonWithText(QDialog *dialog, const QString &text)
{
    const auto buttons = dialog->findChild<QDialogButtonBox *>()->buttons();
    for (QAbstractButton *button : buttons) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

} // namespace

// Lets the list of writers be a column of test data. The macro specialises a Qt template and so
// has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<Writer>)

// The question asked before a document with auto run on writes files while it opens, and the list of
// files it names.
class TstDisableOutputs : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Keeps the settings of these tests in a file of the temporary directory.
        Settings::setCurrent(new Settings(m_dir.filePath(QStringLiteral("disable.ini"))));
    }

    void fileLines_data()
    {
        QTest::addColumn<QList<Writer>>("writers");
        QTest::addColumn<QStringList>("lines");
        // The writers are given as b, a, c and are expected as a, b, c, so the list is sorted by
        // path. Mode 0 has no line at all.
        QTest::newRow("write modes named, disabled left out")
            << QList<Writer>{{"csv", "/out/b.csv", 2}, {"csv", "/out/a.csv", 1}, {"csv", "/out/c.csv", 3},
                             {"csv", "/out/off.csv", 0}}
            << QStringList{"/out/a.csv (Overwrite)", "/out/b.csv (Append)", "/out/c.csv (New)"};
        // The sheet name Sales comes from addWriters. An output with multiple files shows a fixed
        // text in place of its path, so unused.csv must not appear.
        QTest::newRow("excel with its sheet, multiple files")
            << QList<Writer>{{"xlsx", "/out/book.xlsx", 1}, {"multi", "/out/unused.csv", 1}}
            << QStringList{"/out/book.xlsx[Sales] (Overwrite)", "Multiple files (paths calculated from data)"};
        // The chart is added first and a.png would sort before z.csv, yet it is expected last:
        // outputs and charts are not sorted together.
        QTest::newRow("charts after the outputs")
            << QList<Writer>{{"chart", "/out/a.png", 1}, {"csv", "/out/z.csv", 2}, {"chart", "/out/off.png", 0}}
            << QStringList{"/out/z.csv (Append)", "/out/a.png (Overwrite)"};
        QList<Writer> many;
        QStringList first20;
        for (int i = 0; i < 25; ++i) {
            // Padding to two digits, as in f07.csv, makes the order by text the same as the order
            // by number; without it f10 would come before f2.
            const QString path = QStringLiteral("/out/f%1.csv").arg(i, 2, 10, QLatin1Char('0'));
            many.append({"csv", path, 1});
            if (i < 20)
                first20.append(path + QStringLiteral(" (Overwrite)"));
        }
        // With the limit of 20 that fileLines passes, 25 writers give 20 file lines and one
        // closing line for the other 5, so 21 in all.
        QTest::newRow("twenty five writers") << many << first20 + QStringList{"...+5 more"};
    }

    void fileLines()
    {
        QFETCH(QList<Writer>, writers);
        QFETCH(QStringList, lines);
        MainWindow window;
        addWriters(window.scene(), writers);
        QCOMPARE(window.documents()->writtenFileList(20), lines);
    }

    void dialogShowsTheLinesAndOffersBothAnswers()
    {
        const QStringList lines{"/out/<b>a</b>.csv (Overwrite)", "...+5 more"};
        DisableOutputsDlg dialog(nullptr, "/docs/sales.transform", lines);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Disable outputs"));
        QCOMPARE(dialog.messageText(),
                 QStringLiteral("Output/Chart items in '/docs/sales.transform' write to these file(s):\n\n/out/<b>a</b>.csv "
                                "(Overwrite)\n...+5 more\n\nDo you wish to disable all Output items (you can re-enable "
                                "them at any time)?\n\nYou can disable this check in 'Preferences'."));
        // The path in this test contains <b> tags. As plain text they are shown as they are,
        // whereas a label that detects rich text could take them for markup and show a different
        // file name.
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("m_messageLabel"))->textFormat(), Qt::PlainText);
        QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
        const auto buttons = dialog.buttonBox()->buttons();
        QCOMPARE(buttons.size(), 2);
        // Disabling is the accepting answer and writing the rejecting one. Closing a dialog
        // rejects it, so the window's close button counts as "Write to output(s)", as the last row
        // of answers_data expects.
        QCOMPARE(dialog.buttonBox()->buttonRole(buttonWithText(&dialog, "Disable output(s)")),
                 QDialogButtonBox::AcceptRole);
        QCOMPARE(dialog.buttonBox()->buttonRole(buttonWithText(&dialog, "Write to output(s)")),
                 QDialogButtonBox::RejectRole);
    }

    void answers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("disabled");
        QTest::newRow("disable") << "Disable output(s)" << true;
        QTest::newRow("write") << "Write to output(s)" << false;
        QTest::newRow("window closed") << "close" << false;
    }

    // Through the main window as a document's opening does it: Disable also stops the charts.
    void answers()
    {
        QFETCH(QString, answer);
        QFETCH(bool, disabled);
        GuiPrompter prompter;
        // The question goes through the current prompter, so the one that shows real dialogs has
        // to be set before the question is asked.
        Prompter::setCurrent(&prompter);
        MainWindow window;
        addWriters(window.scene(), {{"csv", "/out/a.csv", 1}, {"chart", "/out/c.png", 1}});
        QString shown;
        // Queued before the call below, which blocks inside the dialog. The message text is copied
        // out here because the dialog is only reached while it is open.
        onNextDialog([&](QDialog *dialog) {
            QVERIFY(qobject_cast<DisableOutputsDlg *>(dialog));
            shown = qobject_cast<DisableOutputsDlg *>(dialog)->messageText();
            if (answer == QLatin1String("close"))
                dialog->close();
            else
                buttonWithText(dialog, answer)->click();
        });
        QCOMPARE(window.documents()->disableFileWritingOutputs(true, "/docs/d.transform"), disabled);
        // The prompter is a local object, so it is taken out of use before the function ends and
        // destroys it.
        Prompter::setCurrent(nullptr);
        QVERIFY(shown.contains("/out/a.csv (Overwrite)\n/out/c.png (Overwrite)"));
        auto *output = qobject_cast<OutputNode *>(window.scene()->nodesOfType(Node::OutputType).first());
        auto *chart = qobject_cast<ChartNode *>(window.scene()->nodesOfType(Node::ChartType).first());
        // All three checks must agree with the answer. Disabling sets the output's mode to
        // Disabled, stops the chart's file and so empties the list; writing leaves both items as
        // they were added.
        QCOMPARE(output->writeMode() == WriteMode::Disabled, disabled);
        QCOMPARE(chart->isWritingToFile(), !disabled);
        QCOMPARE(window.documents()->writtenFileList(20).isEmpty(), disabled);
    }
};

MIROVANE_TEST_MAIN(TstDisableOutputs)
#include "tst_disableoutputs.moc"
