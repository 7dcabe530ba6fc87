/*
 * Runs batch processing through the real dialog on small documents and CSV files built in a
 * temporary folder. A typical test writes a document, opens it in a MainWindow, gives the dialog
 * that window's scene and the session's batch settings, fills path cells and clicks Process. The
 * click returns when the batch is over, so the result lines, written files and log can be checked
 * straight after it. The tests share the folder and the input files made in initTestCase, which is
 * why each document has a file name of its own.
 */
#include "app/BatchPathCell.h"
#include "app/BatchProcessDialog.h"
#include "app/DocumentCommands.h"
#include "app/MainActions.h"
#include "app/MainWindow.h"
#include "document/BatchRun.h"
#include "document/DocumentSession.h"
#include "e2e/CliRun.h"
#include "graph/GraphScene.h"
#include "io/InputNode.h"
#include "settings/CommandLinePrompter.h"
#include "settings/Prompter.h"
#include "settings/Settings.h"
#include "widgets/TableWidget.h"

#include "testmain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <memory>

namespace {

// Splits text into trimmed lines and drops the empty ones, so CR LF and LF files compare equal:
// "name\r\nc1\r\n" gives "name" and "c1". Blank lines are therefore invisible to a comparison made
// with it.
QStringList lines(const QByteArray &text)
{
    QStringList result = QString::fromUtf8(text).split(QLatin1Char('\n'));
    for (QString &line : result)
        line = line.trimmed();
    result.removeAll(QString());
    return result;
}

} // namespace

class TstBatch : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Registered by address as the current prompter, so it is a member and lives as long as the
    // test object.
    CommandLinePrompter m_prompter;

    // Native separators, because the results are compared with paths and messages that the dialog
    // shows as text.
    QString path(const QString &name) const { return QDir::toNativeSeparators(m_dir.filePath(name)); }

    // Each input alias feeds a Sort and an Overwrite output "<alias>_out" writing "out/<alias>.csv".
    QString writeDocument(const QString &name, const QStringList &inputAliases, const QString &outputName = QString())
    {
        DocumentBuilder doc;
        for (int i = 0; i < inputAliases.size(); ++i) {
            const QString alias = inputAliases.at(i);
            const int in = doc.input(alias, path(QStringLiteral("data/%1.csv").arg(alias)), 0);
            const int sort = doc.transform(QStringLiteral("Sort"), {{QStringLiteral("Columns"), QStringLiteral("1")}}, 1);
            // A single input gets the plain output alias "out", which mainCase expects in the
            // table header; with inputs "a" and "b" the outputs are "a_out" and "b_out", since
            // output aliases must differ.
            const QString outAlias = inputAliases.size() == 1 ? QStringLiteral("out") : alias + QStringLiteral("_out");
            // A given outputName replaces the alias in the file name, so it suits documents with
            // one input; with several, the outputs would share one file.
            const QString file = outputName.isEmpty() ? alias : outputName;
            const int out = doc.output(outAlias, path(QStringLiteral("out/%1.csv").arg(file)), 1, 2);
            doc.chain({in, sort, out});
        }
        QByteArray text = doc.text();
        // Auto run is switched off so that opening the document does not process it; mainCase
        // later expects its items to be still waiting for an update. The text must match exactly,
        // as replace() does nothing otherwise.
        text.replace("<auto_run_on value=\"1\"/>", "<auto_run_on value=\"0\"/>");
        writeFile(path(name), text);
        return path(name);
    }

    void setInputCell(BatchProcessDialog &dialog, const QString &alias, const QString &text, int row = 0)
    {
        // The position in columnAliases() is also the column of the path cell. An unknown alias
        // gives -1, which must not reach pathCell().
        const int column = dialog.columnAliases().indexOf(alias);
        QVERIFY(column >= 0);
        dialog.pathCell(row, column)->setPath(text);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // A settings file in the temporary folder keeps the tests apart from the settings of
        // whoever runs them.
        Settings::setCurrent(new Settings(m_dir.filePath(QStringLiteral("settings.ini"))));
        Prompter::setCurrent(&m_prompter);
        // The folders come first, because the files below are written into them.
        QDir(m_dir.path()).mkpath(QStringLiteral("data"));
        QDir(m_dir.path()).mkpath(QStringLiteral("out"));
        QDir(m_dir.path()).mkpath(QStringLiteral("months"));
        // The rows are in descending order, so a sort has something to change.
        for (const char *name : {"in", "a", "b"})
            QVERIFY(writeFile(path(QStringLiteral("data/%1.csv").arg(QLatin1String(name))), "name\nz\ny\n"));
        // Listed out of order on purpose: runs go in name order.
        QVERIFY(writeFile(path(QStringLiteral("months/mar.csv")), "name\nm3\nc3\n"));
        QVERIFY(writeFile(path(QStringLiteral("months/jan.csv")), "name\nm1\nc1\n"));
        QVERIFY(writeFile(path(QStringLiteral("months/feb.csv")), "name\nm2\nc2\n"));
        // Lies in the same folder but does not match "*.csv"; mainCase checks that it never turns
        // up in the results.
        QVERIFY(writeFile(path(QStringLiteral("months/notes.txt")), "not a table\n"));
    }

    // A folder of three monthly files sorted one by one; the document itself stays as it was.
    void mainCase()
    {
        const QString doc = writeDocument(QStringLiteral("sort_month.transform"), {QStringLiteral("in")}, QStringLiteral("sorted"));
        MainWindow window;
        QVERIFY(window.documents()->openDocument(doc));
        // A copy taken before the batch, against which the scene is compared at the end.
        const std::unique_ptr<GraphScene> before(window.scene()->clone());

        BatchProcessDialog dialog(&window, window.scene(), &window.session()->batchSettings(), doc);
        QCOMPARE(dialog.table()->horizontalHeaderItem(0)->text(), QStringLiteral("Input alias=in"));
        QCOMPARE(dialog.table()->horizontalHeaderItem(1)->text(), QStringLiteral("Output alias='out' (Overwrite)"));
        // The dialog proposes an output path by putting the input alias in braces before the
        // extension: "out/sorted.csv" becomes "out/sorted_{in}.csv". The braces are filled per
        // run, so that jan.csv is written to sorted_jan.csv.
        QCOMPARE(dialog.pathCell(0, 1)->rawPath(), path(QStringLiteral("out/sorted_{in}.csv")));
        // The log name is proposed from the document's own: sort_month.transform gives
        // "sort_month_log_" and a time placeholder.
        QCOMPARE(dialog.logLineEdit()->text(), path(QStringLiteral("sort_month_log_{datetime}.txt")));

        setInputCell(dialog, QStringLiteral("in"), path(QStringLiteral("months/*.csv")));
        dialog.logCheckBox()->setChecked(true);
        QList<int> progress;
        dialog.setProgressObserver([&progress](int, int percent) { progress.append(percent); });
        QTest::mouseClick(dialog.processButton(), Qt::LeftButton);

        // One report per run, as a whole percentage rounded down: 1 of 3 is 33, 2 of 3 is 66, 3 of
        // 3 is 100.
        QCOMPARE(progress, (QList<int>{33, 66, 100}));
        for (const char *month : {"jan", "feb", "mar"}) {
            const QString written = path(QStringLiteral("out/sorted_%1.csv").arg(QLatin1String(month)));
            // Finds the digit used in the month's data from its place in the string: "feb" is at
            // 3, and 3 / 3 + 1 is 2, the digit in "m2" and "c2".
            const QString digit = QString::number(QByteArray("janfebmar").indexOf(month) / 3 + 1);
            // The header stays on top and the two rows change places: feb.csv holds m2 before c2,
            // the output c2 before m2.
            QCOMPARE(lines(readFile(written)), (QStringList{QStringLiteral("name"), QStringLiteral("c") + digit,
                                                            QStringLiteral("m") + digit}));
        }
        const QStringList results = dialog.resultLines();
        for (const QString &line : {QStringLiteral("3 runs of the .transform file"), QStringLiteral("3 file Inputs read"),
                                    QStringLiteral("-Alias='in', 3 reads"), QStringLiteral("3 single file Outputs written"),
                                    QStringLiteral("-Alias='out', 3 writes"), QStringLiteral("0 multi file Outputs written"),
                                    QStringLiteral("0 Chart files written"),
                                    QStringLiteral("0 Input/Transform/Output/Chart errors")})
            QVERIFY2(results.contains(line), qPrintable(line + QStringLiteral(" in\n") + results.join(QLatin1Char('\n'))));
        // The files run in name order.
        const QString all = results.join(QLatin1Char('\n'));
        // By name feb comes before jan and jan before mar, which is neither calendar order nor the
        // order in which the files were created.
        QVERIFY(all.indexOf(QStringLiteral("feb.csv")) < all.indexOf(QStringLiteral("jan.csv")));
        QVERIFY(all.indexOf(QStringLiteral("jan.csv")) < all.indexOf(QStringLiteral("mar.csv")));
        QVERIFY(!all.contains(QStringLiteral("notes.txt")));

        // The log: every line of the pane, CR LF ends.
        const QStringList logs = QDir(m_dir.path()).entryList({QStringLiteral("sort_month_log_*.txt")});
        QCOMPARE(logs.size(), 1);
        const QByteArray log = readFile(m_dir.filePath(logs.first()));
        QVERIFY(log.startsWith("Started batch run at: "));
        // Equal counts mean that no line feed stands without its carriage return.
        QCOMPARE(log.count("\r\n"), log.count("\n"));
        QVERIFY(log.contains("\r\n0 Input/Transform/Output/Chart errors\r\n"));
        // Asterisks mark error lines in the log, as overwritingOnePathIsReported shows, so a clean
        // run has none.
        QVERIFY(!log.contains("**"));

        // MIROVANE_SHOTS=<folder> keeps a picture of the dialog after the run, to look at.
        if (!qEnvironmentVariableIsEmpty("MIROVANE_SHOTS")) {
            dialog.resize(1100, 700);
            dialog.show();
            QTest::qWait(300);
            dialog.grab().save(qEnvironmentVariable("MIROVANE_SHOTS") + QStringLiteral("/batch_dialog.png"));
        }
        // The runs must leave no trace in the open document: same content as the copy, and no item
        // brought up to date.
        QVERIFY(window.scene()->isSameAs(before.get()));
        for (Node *node : window.scene()->nodes())
            QCOMPARE(int(node->status()), int(NodeStatus::NeedsUpdating));
        QFile::remove(m_dir.filePath(logs.first()));
    }

    // Entries of two aliases: the first varies slowest.
    void combinationsOfTwoAliases()
    {
        // Two files for "a" and three for "b" give 2 x 3 = 6 runs. The map is ordered by key, so
        // "a" is the outer loop and a1 meets b1, b2 and b3 before a2 has its turn.
        const QMap<QString, QStringList> files{{QStringLiteral("a"), {QStringLiteral("a1"), QStringLiteral("a2")}},
                                               {QStringLiteral("b"), {QStringLiteral("b1"), QStringLiteral("b2"), QStringLiteral("b3")}}};
        const QList<QStringList> runs = BatchRun::combinations(files);
        QCOMPARE(runs, (QList<QStringList>{{"a1", "b1"}, {"a1", "b2"}, {"a1", "b3"}, {"a2", "b1"}, {"a2", "b2"}, {"a2", "b3"}}));
        // No aliases means no runs at all, not one run with nothing in it.
        QVERIFY(BatchRun::combinations({}).isEmpty());

        const QString doc = writeDocument(QStringLiteral("two.transform"), {QStringLiteral("a"), QStringLiteral("b")});
        MainWindow window;
        QVERIFY(window.documents()->openDocument(doc));
        BatchProcessDialog dialog(&window, window.scene(), &window.session()->batchSettings(), doc);
        QDir(m_dir.path()).mkpath(QStringLiteral("pairs"));
        for (const char *name : {"a1", "a2", "b1", "b2", "b3"})
            QVERIFY(writeFile(path(QStringLiteral("pairs/%1.csv").arg(QLatin1String(name))), "name\nz\ny\n"));
        setInputCell(dialog, QStringLiteral("a"), path(QStringLiteral("pairs/a*.csv")));
        setInputCell(dialog, QStringLiteral("b"), path(QStringLiteral("pairs/b*.csv")));
        dialog.processButton()->click();
        const QStringList results = dialog.resultLines();
        // The same 2 x 3 files through the dialog, with "Processing..." written once per run.
        QVERIFY2(results.count(QStringLiteral("Processing...")) == 6, qPrintable(results.join(QLatin1Char(10))));
        QVERIFY(results.contains(QStringLiteral("6 runs of the .transform file")));
        // Reads are counted per run, not per file: "a" has two files, each read three times.
        QVERIFY(results.contains(QStringLiteral("-Alias='a', 6 reads")));
        QVERIFY(results.contains(QStringLiteral("-Alias='b', 6 reads")));
    }

    // "[*]" takes every sheet with data; chart and empty sheets are left out.
    void everySheetOfAWorkbook()
    {
        const QString doc = writeDocument(QStringLiteral("book.transform"), {QStringLiteral("in")}, QStringLiteral("sheet"));
        MainWindow window;
        QVERIFY(window.documents()->openDocument(doc));
        // The document was written with a CSV input, so the type is changed before a workbook is
        // given to it.
        InputNode::inScene(window.scene()).first()->setFileType(int(FileType::ExcelXlsx));
        BatchProcessDialog dialog(&window, window.scene(), &window.session()->batchSettings(), doc);
        setInputCell(dialog, QStringLiteral("in"), QStringLiteral(MIROVANE_FIXTURES "/workbook/two_sheets.xlsx[*]"));
        dialog.processButton()->click();
        const QString all = dialog.resultLines().join(QLatin1Char('\n'));
        QVERIFY2(all.contains(QStringLiteral("2 runs of the .transform file")), qPrintable(all));
        QVERIFY(all.contains(QStringLiteral("-Alias='in', 2 reads")));
    }

    void stopEndsAfterTheRunInProgress()
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("five"));
        for (int i = 1; i <= 5; ++i)
            QVERIFY(writeFile(path(QStringLiteral("five/f%1.csv").arg(i)), "name\nb\na\n"));
        const QString doc = writeDocument(QStringLiteral("stop.transform"), {QStringLiteral("in")});
        MainWindow window;
        QVERIFY(window.documents()->openDocument(doc));
        BatchProcessDialog dialog(&window, window.scene(), &window.session()->batchSettings(), doc);
        setInputCell(dialog, QStringLiteral("in"), path(QStringLiteral("five/*.csv")));
        // Stop is clicked from inside the batch, since processButton's click does not return until
        // the batch is over.
        dialog.setRunObserver([&dialog](int run) {
            if (run == 2)
                dialog.stopButton()->click();
        });
        dialog.processButton()->click();
        const QStringList results = dialog.resultLines();
        QVERIFY(results.contains(QStringLiteral("Stopped by user")));
        // Run 2 still counts although Stop was clicked during its callback; the remaining three of
        // the five files are not run.
        QVERIFY(results.contains(QStringLiteral("2 runs of the .transform file")));
        // The buttons must be back in their idle state, ready for another batch.
        QVERIFY(dialog.processButton()->isEnabled());
        QVERIFY(!dialog.stopButton()->isEnabled());
    }

    // Three runs writing one path: told in the end, as an error.
    void overwritingOnePathIsReported()
    {
        const QString doc = writeDocument(QStringLiteral("same.transform"), {QStringLiteral("in")}, QStringLiteral("same"));
        MainWindow window;
        QVERIFY(window.documents()->openDocument(doc));
        BatchProcessDialog dialog(&window, window.scene(), &window.session()->batchSettings(), doc);
        setInputCell(dialog, QStringLiteral("in"), path(QStringLiteral("months/*.csv")));
        // Replaces the proposed path by one without "{in}", so the file name no longer changes
        // from run to run and three months land in the same file.
        dialog.pathCell(0, 1)->setPath(path(QStringLiteral("out/same.csv")));
        dialog.logCheckBox()->setChecked(true);
        dialog.logLineEdit()->setText(path(QStringLiteral("same_log.txt")));
        dialog.processButton()->click();
        const QString line = QStringLiteral("Overwrote '%1' 3 times.").arg(path(QStringLiteral("out/same.csv")));
        QVERIFY(dialog.resultLines().contains(line));
        // The same message appears twice over: between asterisks in the log, and in red in the
        // results pane.
        QVERIFY(readFile(path(QStringLiteral("same_log.txt"))).contains(("** " + line + " **\r\n").toUtf8()));
        QVERIFY(dialog.resultsPane()->document()->toHtml().contains(QStringLiteral("color:#ff0000")));
    }

    // A row whose input alias has no files is not run with the document's own input.
    void rowWithoutInputFilesIsSkipped()
    {
        const QString doc = writeDocument(QStringLiteral("skip.transform"), {QStringLiteral("a"), QStringLiteral("b")});
        MainWindow window;
        QVERIFY(window.documents()->openDocument(doc));
        BatchProcessDialog dialog(&window, window.scene(), &window.session()->batchSettings(), doc);
        setInputCell(dialog, QStringLiteral("a"), path(QStringLiteral("months/*.csv")));
        // The folder holds .csv and .txt files, so this pattern matches nothing.
        setInputCell(dialog, QStringLiteral("b"), path(QStringLiteral("months/*.none")));
        dialog.processButton()->click();
        const QStringList results = dialog.resultLines();
        QVERIFY(results.contains(QStringLiteral("No files match wildcard '%1'.").arg(path(QStringLiteral("months/*.none")))));
        QVERIFY(results.contains(QStringLiteral("No input files for alias 'b', row 1 skipped.")));
        // Alias "a" has three files, yet nothing runs: a row needs files for each of its input
        // aliases.
        QVERIFY(results.contains(QStringLiteral("0 runs of the .transform file")));
        // One skipped row is one error, and the message then uses the singular.
        QVERIFY(results.contains(QStringLiteral("1 Input/Transform/Output/Chart error")));
    }

    // An input that fails leaves its output unwritten: neither counts.
    void onlyUpToDateItemsCount()
    {
        const QString doc = writeDocument(QStringLiteral("fail.transform"), {QStringLiteral("in")});
        MainWindow window;
        QVERIFY(window.documents()->openDocument(doc));
        // The input is told to expect a workbook but is given a plain CSV file, which makes the
        // read fail.
        InputNode::inScene(window.scene()).first()->setFileType(int(FileType::ExcelXlsx));
        BatchProcessDialog dialog(&window, window.scene(), &window.session()->batchSettings(), doc);
        setInputCell(dialog, QStringLiteral("in"), path(QStringLiteral("months/jan.csv")));
        // A path no other test writes, so the file could exist only through this run.
        dialog.pathCell(0, 1)->setPath(path(QStringLiteral("out/never.csv")));
        dialog.processButton()->click();
        const QStringList results = dialog.resultLines();
        // The run itself is counted even though its input failed; the read and the write are not.
        QVERIFY(results.contains(QStringLiteral("1 run of the .transform file")));
        QVERIFY(results.contains(QStringLiteral("0 file Inputs read")));
        QVERIFY(results.contains(QStringLiteral("0 single file Outputs written")));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("out/never.csv"))));
    }

    // The first check the document fails is told; a fit document opens the dialog.
    void documentMustFitBatchRuns_data()
    {
        QTest::addColumn<QString>("inputAlias");
        QTest::addColumn<QStringList>("outputAliases");
        QTest::addColumn<int>("writeMode");
        QTest::addColumn<QString>("message");
        // Columns are the input alias, the output aliases, the outputs' write mode and the message
        // expected. An empty alias here is cleared again after the document is opened.
        QTest::newRow("input without alias") << "" << QStringList{"out"} << 1
                                             << "All Input items must have an alias for batch processing.";
        QTest::newRow("output without alias") << "in" << QStringList{""} << 1
                                              << "All Output items must have an alias for batch processing.";
        QTest::newRow("two outputs, one alias") << "in" << QStringList{"out", "out"} << 1
                                                << "Cannot have more than 1 Output item with the same alias ('out').";
        QTest::newRow("nothing writes") << "in" << QStringList{"out"} << 0
                                        << "There must be at least 1 Output/Chart item that is writing to a file.";
        QTest::newRow("input and output share an alias")
            << "x" << QStringList{"x"} << 1 << "Input and Output items cannot have the same alias for batch processing ('x').";
        // An empty message stands for success: the dialog's title is expected instead of a message
        // box.
        QTest::newRow("fit") << "in" << QStringList{"out"} << 1 << "";
    }

    void documentMustFitBatchRuns()
    {
        QFETCH(QString, inputAlias);
        QFETCH(QStringList, outputAliases);
        QFETCH(int, writeMode);
        QFETCH(QString, message);
        DocumentBuilder doc;
        const int in = doc.input(inputAlias, path(QStringLiteral("data/in.csv")), 0);
        // Each output hangs directly on the input and has its own file, o0.csv, o1.csv and so on,
        // so two outputs can clash by alias but not by path.
        for (int i = 0; i < outputAliases.size(); ++i)
            doc.connect(in, doc.output(outputAliases.at(i), path(QStringLiteral("out/o%1.csv").arg(i)), writeMode, 1));
        QByteArray text = doc.text();
        text.replace("<auto_run_on value=\"1\"/>", "<auto_run_on value=\"0\"/>");
        QVERIFY(writeFile(path(QStringLiteral("fit.transform")), text));
        MainWindow window;
        QVERIFY(window.documents()->openDocument(path(QStringLiteral("fit.transform"))));
        // Reading gives every item an alias; the user may clear it.
        if (inputAlias.isEmpty())
            InputNode::inScene(window.scene()).first()->setAlias(QString());
        if (outputAliases.first().isEmpty())
            window.scene()->nodesOfType(Node::OutputType).first()->setAlias(QString());

        QStringList shown;
        QTimer closer;
        // The triggered action blocks in a modal window's event loop, so a timer that fires inside
        // that loop has to read the window and close it. Either kind of window is noted in the
        // same list.
        connect(&closer, &QTimer::timeout, this, [&shown] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                shown << box->text();
                box->button(QMessageBox::Ok)->click();
            } else if (auto *dialog = qobject_cast<BatchProcessDialog *>(modal)) {
                shown << dialog->windowTitle();
                dialog->reject();
            }
        });
        // Must be running before the trigger, which does not return while a modal window is open.
        closer.start(10);
        window.actions()->batchProcessAction()->trigger();
        // The whole list is compared, so a second box after the first would fail too. "[*]" is
        // Qt's placeholder for the modified mark, and windowTitle() returns it unreplaced.
        QCOMPARE(shown, QStringList{message.isEmpty() ? QStringLiteral("Batch Process[*]") : message});
    }

    // The table goes back into the document's batch settings; a new dialog shows it again.
    void tableIsKeptWithTheDocument()
    {
        const QString doc = writeDocument(QStringLiteral("keep.transform"), {QStringLiteral("in")});
        MainWindow window;
        QVERIFY(window.documents()->openDocument(doc));
        {
            // The dialog lives in its own block and is gone before the session's settings are read
            // below.
            BatchProcessDialog dialog(&window, window.scene(), &window.session()->batchSettings(), doc);
            setInputCell(dialog, QStringLiteral("in"), path(QStringLiteral("months/*.csv")));
            // The added row takes over the paths of the row before it, as the check of row 1 below
            // shows.
            QTest::mouseClick(dialog.addButton(), Qt::LeftButton);
            QVERIFY(dialog.isWindowModified());
        }
        QCOMPARE(window.session()->batchSettings().rowCount(), 2);
        // Values are keyed by row and alias, with rows counted from 0.
        QCOMPARE(window.session()->batchSettings().value(qMakePair(1, QStringLiteral("in"))), path(QStringLiteral("months/*.csv")));
        BatchProcessDialog again(&window, window.scene(), &window.session()->batchSettings(), doc);
        QCOMPARE(again.table()->rowCount(), 2);
        QCOMPARE(again.pathCell(1, 0)->rawPath(), path(QStringLiteral("months/*.csv")));
        // Filling the table from kept settings is not an edit, so the new dialog starts
        // unmodified.
        QVERIFY(!again.isWindowModified());
    }
};

MIROVANE_TEST_MAIN(TstBatch)
#include "tst_batch.moc"
