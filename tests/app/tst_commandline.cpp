/*
 * Runs the built program against small CSV files and .transform documents in one shared temporary
 * folder, then compares its exit code, its error text and the files it wrote. initTestCase()
 * creates the common input files and doc.transform once, and Qt Test calls init() before each test
 * and each data row, so an out.csv found after a run comes from that run. Other files stay in the
 * folder from test to test, so a test that reuses such a name has to remove or rewrite the file
 * itself. Most expected texts are compared in full, which means one extra line on the error stream
 * is a failure.
 */
#include "e2e/CliRun.h"

#include "testmain.h"

#include <QRegularExpression>

// The command line of the built program, run as a child process: argument errors, the console run
// with its report, "-file" and "-log", and the exit codes.
class TstCommandLine : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // The name has to be relative: QTemporaryDir::filePath() returns an empty string for an
    // absolute one. The program reports many files by their full path, so the expected messages
    // are built with this too.
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Settings folder handed to the child process. No test here puts a settings file into it;
    // memoryLimitEndsWithOneWithoutAsking() passes a folder of its own, so its limit does not
    // reach the other tests.
    QString config() const { return m_dir.filePath(QStringLiteral("config")); }

    // Relative names in the arguments, such as "doc.transform", are found because the child works
    // in the temporary folder. Tests that need other settings or an error file call runMirovane()
    // directly.
    CliResult run(const QStringList &arguments) const { return runMirovane(arguments, m_dir.path(), config()); }

    // in.csv -> Sort (second column, descending) -> out.csv
    void writeSortDocument(const QString &name, const QString &inputPath = QStringLiteral("in.csv"),
                           const QString &outputPath = QStringLiteral("out.csv"))
    {
        // The reports number the items in the order they are added here: input Id=1, Sort Id=2,
        // output Id=3. Changing the order breaks the report lines expected further down.
        DocumentBuilder doc;
        const int in = doc.input(QStringLiteral("in"), inputPath);
        // With in.csv the scores 7, 12, 9 come out as 12, 9, 7. Sorted as text, descending, they
        // would be 9, 7, 12, so the expected files also prove a numeric comparison.
        const int sort = doc.transform(QStringLiteral("Sort"), {{QStringLiteral("Columns"), QStringLiteral("-2")}});
        const int out = doc.output(QStringLiteral("out"), outputPath);
        doc.chain({in, sort, out});
        // On failure QVERIFY returns from this helper only. The test is marked as failed, but its
        // remaining lines still run.
        QVERIFY(doc.save(path(name)));
    }

private slots:
    // Qt Test runs this once before the tests and skips them all if it fails, so they can take
    // these files for granted.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(QFileInfo::exists(mirovaneProgram()), qPrintable(mirovaneProgram()));
        QVERIFY(writeFile(path(QStringLiteral("in.csv")), "name,score\nada,7\nbob,12\ncy,9\n"));
        QVERIFY(writeFile(path(QStringLiteral("other.csv")), "name,score\nzed,1\nyan,2\n"));
        // A real file with a suffix the program does not take, so the "wrong suffix" row is about
        // the suffix and not about a missing file.
        QVERIFY(writeFile(path(QStringLiteral("a.csv")), "x\n1\n"));
        writeSortDocument(QStringLiteral("doc.transform"));
    }

    void init()
    {
        // The result is ignored because the file is often not there. Without this step a run that
        // wrote nothing could pass on the output of an earlier test.
        QFile::remove(path(QStringLiteral("out.csv")));
    }

    void argumentErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");

        QTest::newRow("log without value") << QStringList{"-log"} << "No value following -log argument";
        // Options match in any case, yet the message repeats the argument as it was typed.
        QTest::newRow("file without value, as typed") << QStringList{"-cli", "-FILE"} << "No value following -FILE argument";
        QTest::newRow("unknown option") << QStringList{"-frob"} << "Unrecognized argument: -frob";
        QTest::newRow("unknown after a document") << QStringList{"doc.transform", "--frob"} << "Unrecognized argument: --frob";
        QTest::newRow("missing document") << QStringList{"x.transform"} << "'x.transform' not found";
        QTest::newRow("wrong suffix") << QStringList{"a.csv"} << "Unrecognized file suffix 'csv' in 'a.csv'";
        QTest::newRow("cli without document") << QStringList{"-cli"} << "No .transform file specified.";
        // All three spellings are accepted as options, so the one complaint left is the missing
        // document.
        QTest::newRow("options ignore case and double dashes")
            << QStringList{"--VERBOSE", "-Cli", "--new_window"} << "No .transform file specified.";
    }

    void argumentErrors()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const CliResult result = run(arguments);
        QVERIFY(result.finished);
        // In this class 255 goes with a run given up over its arguments or its document, 4 with an
        // item in Error, 1 with the memory limit and 0 with the rest.
        QCOMPARE(result.exitCode, 255);
        // Exactly two lines are allowed: the reason, then the abort. Nothing may reach standard
        // output.
        QCOMPARE(result.err, errorLine(message) + errorLine(QStringLiteral("Aborted processing")));
        QVERIFY(result.out.isEmpty());
    }

    void versionIsPrintedBeforeTheOtherChecks()
    {
        const CliResult result = run({QStringLiteral("-cli"), QStringLiteral("-VERSION")});
        QCOMPARE(result.exitCode, 255);
        // Version and build are free to change, so only the start of the text is fixed. The
        // missing document is still reported afterwards and still decides the exit code.
        QVERIFY(result.err.startsWith("Mirovane v"));
        QVERIFY(result.err.contains(errorLine(QStringLiteral("No .transform file specified."))));
    }

    void onlyTheFirstDocumentCounts()
    {
        // never.transform does not exist, and as the first document it would end the run like
        // x.transform in argumentErrors_data(). Exit code 0 shows that the second name is not even
        // looked up.
        const CliResult result = run({QStringLiteral("-cli"), QStringLiteral("doc.transform"),
                                      QStringLiteral("never.transform"), QStringLiteral("-build")});
        QCOMPARE(result.exitCode, 0);
        // The build line: the compiler's date and time.
        QVERIFY2(QRegularExpression(QStringLiteral("^[A-Z][a-z]{2} [ 0-9]\\d \\d{4} \\d\\d:\\d\\d:\\d\\d\n$"))
                     .match(QString::fromLocal8Bit(result.err))
                     .hasMatch(),
                 result.err.constData());
        QCOMPARE(readFile(path(QStringLiteral("out.csv"))), QByteArray("name,score\nbob,12\ncy,9\nada,7\n"));
    }

    void verboseRunReportsEveryItem()
    {
        const CliResult result = run({QStringLiteral("-cli"), QStringLiteral("-verbose"), QStringLiteral("doc.transform")});
        QCOMPARE(result.exitCode, 0);
        const QString doc = QDir::toNativeSeparators(path(QStringLiteral("doc.transform")));
        // The text ends with a newline, so a plain split would give a sixth, empty part. The five
        // lines are the start, one for each of the three items, and the finish.
        const QStringList lines = QString::fromLocal8Bit(result.err).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 5);
        // Whatever follows " on " differs from run to run, so the first and last lines are
        // compared by their beginning.
        QVERIFY2(lines.at(0).startsWith(QStringLiteral("Start processing '%1' on ").arg(doc)), qPrintable(lines.at(0)));
        QCOMPARE(lines.at(1), QStringLiteral("Input file: '%1' (Id=1), OK").arg(path(QStringLiteral("in.csv"))));
        QCOMPARE(lines.at(2), QStringLiteral("Transform: 'Sort' (Id=2), OK"));
        QCOMPARE(lines.at(3),
                 QStringLiteral("Output file: '%1' [Overwrite] (Id=3), OK").arg(path(QStringLiteral("out.csv"))));
        QVERIFY(lines.at(4).startsWith(QStringLiteral("Finished processing '%1' on ").arg(doc)));
        QCOMPARE(readFile(path(QStringLiteral("out.csv"))), QByteArray("name,score\nbob,12\ncy,9\nada,7\n"));
    }

    void quietRunPrintsNothing()
    {
        const CliResult result = run({QStringLiteral("-cli"), QStringLiteral("doc.transform")});
        QCOMPARE(result.exitCode, 0);
        QVERIFY2(result.err.isEmpty(), result.err.constData());
        QVERIFY(result.out.isEmpty());
        // Silence alone could also mean that nothing was done; the sorted file shows that the
        // document ran.
        QCOMPARE(readFile(path(QStringLiteral("out.csv"))), QByteArray("name,score\nbob,12\ncy,9\nada,7\n"));
    }

    // Exit code 4 tells a script that the run went through but an item ended in Error; the report
    // names it.
    void itemInErrorEndsWithFour_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QStringList>("fileArguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("errorLine");

        // An empty errorLine column means that no item may report Error.
        QTest::newRow("clean run") << "doc.transform" << QStringList() << 0 << QString();
        // No test creates nofolder, so the output cannot be written. The "-file" value is
        // relative, while the report names the full path.
        QTest::newRow("output into a missing folder")
            << "doc.transform" << QStringList{"out=nofolder/x.csv"} << 4
            << QStringLiteral("Output file: '%1' [Overwrite] (Id=3), Error").arg(path(QStringLiteral("nofolder/x.csv")));
        QTest::newRow("input gone") << "gone.transform" << QStringList() << 4
                                    << QStringLiteral("Input file: '%1' (Id=1), Error").arg(path(QStringLiteral("gone.csv")));
        QTest::newRow("input that is a folder")
            << "doc.transform" << QStringList{"in=folder"} << 4
            << QStringLiteral("Input file: '%1' (Id=1), Error").arg(path(QStringLiteral("folder")));
        // The two verify rows use the same rule on the same table and differ only in its level:
        // Error ends with 4, Warning leaves the exit code at 0.
        QTest::newRow("verify rule of level Error") << "verify-error.transform" << QStringList() << 4
                                                   << QStringLiteral("Transform: 'Verify' (Id=2), Error");
        QTest::newRow("verify rule of level Warning") << "verify-warning.transform" << QStringList() << 0 << QString();
    }

    void itemInErrorEndsWithFour()
    {
        QFETCH(QString, document);
        QFETCH(QStringList, fileArguments);
        QFETCH(int, exitCode);
        // This local variable hides the errorLine() helper that the other tests call, so the
        // helper cannot be reached by its plain name in this function.
        QFETCH(QString, errorLine);
        // The documents and the folder are made again for each row, so a row also works when it is
        // run alone.
        writeSortDocument(QStringLiteral("gone.transform"), QStringLiteral("gone.csv"));
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("folder")));
        // in.csv holds three rows: at least ten is a rule the table fails.
        for (const int severity : {1, 2}) {
            // The fifth element carries the level: 2 goes into verify-error.transform and 1 into
            // verify-warning.transform. The other elements stay the same.
            const QStringList elements{"1", "4", "3", "10", QString::number(severity), "1"};
            QStringList encoded;
            for (const QString &element : elements)
                encoded << ParameterText::encode(element);
            DocumentBuilder doc;
            const int in = doc.input(QStringLiteral("in"), QStringLiteral("in.csv"));
            // Each element is encoded on its own first, and storedList() then turns the encoded
            // elements into the single parameter value.
            const int verify = doc.transform(QStringLiteral("Verify"), {{QStringLiteral("Rules"), storedList(encoded)}});
            const int out = doc.output(QStringLiteral("out"), QStringLiteral("verified.csv"));
            doc.chain({in, verify, out});
            QVERIFY(doc.save(path(severity == 2 ? QStringLiteral("verify-error.transform")
                                                : QStringLiteral("verify-warning.transform"))));
        }
        QStringList arguments{QStringLiteral("-cli"), QStringLiteral("-verbose")};
        for (const QString &value : fileArguments)
            arguments << QStringLiteral("-file") << value;
        const CliResult result = run(arguments << document);
        QVERIFY(result.finished);
        QCOMPARE(result.exitCode, exitCode);
        const QStringList lines = QString::fromLocal8Bit(result.err).split(QLatin1Char('\n'));
        // Empty parts are kept here, so a text ending in a newline has an empty last part and the
        // finish line just before it. A run with an item in Error must reach that line too.
        QVERIFY2(lines.last().isEmpty() && lines.at(lines.size() - 2).startsWith(QStringLiteral("Finished processing")),
                 result.err.constData());
        // The list is searched for a whole line, so colour codes or extra words on the item's line
        // would fail the test.
        if (errorLine.isEmpty())
            QVERIFY2(!result.err.contains(", Error"), result.err.constData());
        else
            QVERIFY2(lines.contains(errorLine), result.err.constData());
    }

    // Colour is for a terminal: error lines written into a file are plain.
    void errorLinesInAFileCarryNoColour()
    {
        writeSortDocument(QStringLiteral("gone.transform"), QStringLiteral("gone.csv"));
        const QString errors = path(QStringLiteral("errors.txt"));
        // The last argument names the file that receives the child's error stream, so the text is
        // read from there and not from result.err.
        const CliResult result =
            runMirovane({QStringLiteral("-cli"), QStringLiteral("-verbose"), QStringLiteral("gone.transform")},
                        m_dir.path(), config(), errors);
        QCOMPARE(result.exitCode, 4);
        const QByteArray text = readFile(errors);
        // The newline in front ties the match to the beginning of a line; the start line of the
        // report comes before it.
        QVERIFY2(text.contains("\n" + errorLine(QStringLiteral("Input file: '%1' (Id=1), Error").arg(path(QStringLiteral("gone.csv"))))),
                 text.constData());
        // 0x1b is the escape character that begins a terminal colour sequence.
        QVERIFY(!text.contains('\x1b'));
    }

    void unreadableDocumentAborts()
    {
        QVERIFY(writeFile(path(QStringLiteral("empty.transform")), QByteArray()));
        const CliResult result = run({QStringLiteral("-cli"), QStringLiteral("empty.transform")});
        QCOMPARE(result.exitCode, 255);
        const QString doc = path(QStringLiteral("empty.transform"));
        // QString::arg() fills both %1 places with the same path. It is the full path, although
        // the argument was relative.
        QCOMPARE(result.err, errorLine(QStringLiteral("Unable to open '%1': File '%1' is empty (size=0).").arg(doc))
                                 + errorLine(QStringLiteral("Aborted processing")));
    }

    void fileArguments_data()
    {
        QTest::addColumn<QStringList>("fileArguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("outputFile");
        QTest::addColumn<QByteArray>("written");

        // In the rows that fail, the empty last column means that out.csv, removed by init(), must
        // have no content after the run.
        QTest::newRow("unknown alias") << QStringList{"input=x.csv"} << 255 << "Alias 'input' not recognized"
                                       << "out.csv" << QByteArray();
        QTest::newRow("two equals signs") << QStringList{"a=b=c"} << 255 << "Expected <alias>=<value> for a=b=c argument"
                                          << "out.csv" << QByteArray();
        QTest::newRow("missing input file") << QStringList{"in=missing.csv"} << 255 << "File 'missing.csv' does not exist"
                                            << "out.csv" << QByteArray();
        // other.csv holds the scores 1 and 2, so the descending sort swaps its rows. That tells
        // the replaced input apart from in.csv.
        QTest::newRow("input replaced") << QStringList{"in=other.csv"} << 0 << QString() << "out.csv"
                                        << QByteArray("name,score\nyan,2\nzed,1\n");
        QTest::newRow("output replaced, blanks around the alias")
            << QStringList{" out =elsewhere.csv"} << 0 << QString() << "elsewhere.csv"
            << QByteArray("name,score\nbob,12\ncy,9\nada,7\n");
    }

    void fileArguments()
    {
        QFETCH(QStringList, fileArguments);
        QFETCH(int, exitCode);
        QFETCH(QString, error);
        QFETCH(QString, outputFile);
        QFETCH(QByteArray, written);
        // init() removes out.csv alone; this also clears elsewhere.csv, which could be left from
        // an earlier run of that row.
        QFile::remove(path(outputFile));
        QStringList arguments{QStringLiteral("-cli")};
        for (const QString &value : fileArguments)
            arguments << QStringLiteral("-file") << value;
        arguments << QStringLiteral("doc.transform");
        const CliResult result = run(arguments);
        QCOMPARE(result.exitCode, exitCode);
        if (!error.isEmpty())
            QCOMPARE(result.err, errorLine(error) + errorLine(QStringLiteral("Aborted processing")));
        else
            QVERIFY2(result.err.isEmpty(), result.err.constData());
        QCOMPARE(readFile(path(outputFile)), written);
    }

    void logFileHoldsPlainLinesWithCrLf()
    {
        const QString log = path(QStringLiteral("run.log"));
        QFile::remove(log);
        // This line must still be there afterwards: the program appends to an existing log.
        QVERIFY(writeFile(log, "earlier\r\n"));
        const CliResult result = run({QStringLiteral("-cli"), QStringLiteral("-log"), QStringLiteral("run.log"),
                                      QStringLiteral("-verbose"), QStringLiteral("-file"), QStringLiteral("in=gone.csv"),
                                      QStringLiteral("doc.transform")});
        QCOMPARE(result.exitCode, 255);
        // The abort comes before any processing, so there is no start line in spite of "-verbose".
        // The bytes are compared raw, which pins the CR LF endings.
        QCOMPARE(readFile(log), QByteArray("earlier\r\nFile 'gone.csv' does not exist\r\nAborted processing\r\n"));

        QFile::remove(log);
        const CliResult verbose = run({QStringLiteral("-cli"), QStringLiteral("-verbose"), QStringLiteral("-log"),
                                       QStringLiteral("run.log"), QStringLiteral("doc.transform")});
        QCOMPARE(verbose.exitCode, 0);
        const QByteArray text = readFile(log);
        QVERIFY(!text.contains('\x1b'));
        // Equal counts mean that no line ends in a bare newline. Five is the line count of
        // verboseRunReportsEveryItem().
        QCOMPARE(text.count("\r\n"), 5);
        QCOMPARE(text.count('\n'), 5);
        QVERIFY(text.contains("\r\nTransform: 'Sort' (Id=2), OK\r\n"));
    }

    void logBeforeCliSkipsEarlierErrors()
    {
        const QString log = path(QStringLiteral("early.log"));
        QFile::remove(log);
        // "-frob" stands before "-cli", and its error does not reach the log. In
        // logFileHoldsPlainLinesWithCrLf() "-cli" comes first and the errors are logged.
        const CliResult result = run({QStringLiteral("-log"), QStringLiteral("early.log"), QStringLiteral("-frob"),
                                      QStringLiteral("-cli")});
        QCOMPARE(result.exitCode, 255);
        // Checked separately so that the empty content below means a log that was created and left
        // empty, not one that was never made.
        QVERIFY(QFileInfo::exists(log));
        QCOMPARE(readFile(log), QByteArray());
    }

    void unopenableLogIsReportedAndTheRunGoesOn()
    {
        // A folder under a regular file cannot exist, whoever runs the test.
        const QString log = path(QStringLiteral("in.csv/run.log"));
        const CliResult result = run({QStringLiteral("-cli"), QStringLiteral("-log"), log, QStringLiteral("doc.transform")});
        QCOMPARE(result.exitCode, 0);
        // The full comparison shows that no abort line follows; a log that cannot be opened does
        // not stop the run.
        QCOMPARE(result.err, errorLine(QStringLiteral("Could not open log file at '%1'").arg(log)));
        QCOMPARE(readFile(path(QStringLiteral("out.csv"))), QByteArray("name,score\nbob,12\ncy,9\nada,7\n"));
    }

    void memoryLimitEndsWithOneWithoutAsking()
    {
        // A limit far below any process's size: the first progress report meets it.
        QTemporaryDir limited;
        // The folder and file names have to be the ones under which the program looks for its
        // settings, otherwise the limit is not applied.
        QDir(limited.path()).mkpath(QStringLiteral("Kestrow"));
        QVERIFY(writeFile(limited.filePath(QStringLiteral("Kestrow/Mirovane.conf")),
                          "[General]\nmax_memory_usage=0.0001\n"));
        DocumentBuilder doc;
        const int in = doc.input(QStringLiteral("in"), QStringLiteral("in.csv"));
        const int filter = doc.transform(QStringLiteral("Filter"), {});
        const int out = doc.output(QStringLiteral("out"), QStringLiteral("out.csv"));
        doc.chain({in, filter, out});
        QVERIFY(doc.save(path(QStringLiteral("filter.transform"))));
        const CliResult result = runMirovane({QStringLiteral("-cli"), QStringLiteral("filter.transform")}, m_dir.path(),
                                             limited.path());
        QVERIFY(result.finished);
        QCOMPARE(result.exitCode, 1);
        // The abort line is the same as for an argument error; the exit code 1 tells the two
        // apart.
        QCOMPARE(result.err, errorLine(QStringLiteral("Maximum memory exceeded")) + errorLine(QStringLiteral("Aborted processing")));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("out.csv"))));
    }

    void relativeDocumentIsTakenFromTheWorkingFolder()
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("sub"));
        // The folder must exist before the document is saved into it. From sub, "../in.csv" leads
        // to the shared in.csv; taken from the working folder it would point outside the temporary
        // folder.
        writeSortDocument(QStringLiteral("sub/rel.transform"), QStringLiteral("../in.csv"), QStringLiteral("rel-out.csv"));
        const CliResult result = run({QStringLiteral("-cli"), QStringLiteral("sub/rel.transform")});
        QCOMPARE(result.exitCode, 0);
        // Paths inside a document are relative to the document's folder.
        QCOMPARE(readFile(path(QStringLiteral("sub/rel-out.csv"))), QByteArray("name,score\nbob,12\ncy,9\nada,7\n"));
    }
};

// All the work happens in child processes, so this test needs no GUI application. The .moc include
// below is required because the Q_OBJECT class is declared in a .cpp file.
MIROVANE_TEST_GUILESS_MAIN(TstCommandLine)
#include "tst_commandline.moc"
