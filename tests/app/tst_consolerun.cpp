/*
 * Runs saved documents through ConsoleRun without a main window and checks what is printed, what
 * is logged and what state is left behind. The document tests fill a CommandLineArgs, point a
 * ConsoleReport at a temporary stream, execute the run inside a block of its own, and read the
 * stream back after the run object is gone. The first of them also compares the current context
 * and prompter with those from before the run. The last test uses ConsoleReport alone, once on a
 * pseudo-terminal and once on a file, because its error format depends on the stream.
 */
#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/ConsoleReport.h"
#include "app/ConsoleRun.h"
#include "settings/AppContext.h"
#include "settings/Prompter.h"

#include "ConsoleRuns.h"
#include "ExampleDocuments.h"
#include "e2e/CliRun.h"
#include "testmain.h"

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

// A console run inside the program's own process: it reads, runs and reports a document without a
// window, and gives the program its context back when it ends.
class TstConsoleRun : public QObject
{
    Q_OBJECT

private slots:
    void runsADocumentWithoutAWindow_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("fileArgument");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QStringList>("itemLines");
        QTest::addColumn<bool>("noWidgetAtAll");

        // The expected lines are not in id order: Sort with id 4 comes before Dedupe with id 2.
        // The whole list is compared, so the order counts. The %1 is filled in by the test, since
        // the temporary directory does not exist yet when the rows are built.
        QTest::newRow("input, sort, output") << "large_orders.transform" << "large_orders=moved.csv" << "moved.csv"
                                             << QStringList{"Input file: '%1/sales.csv' (Id=1), OK",
                                                            "Transform: 'Sort' (Id=4), OK",
                                                            "Transform: 'Filter' (Id=3), OK",
                                                            "Transform: 'Dedupe' (Id=2), OK",
                                                            "Output file: '%1/moved.csv' [Overwrite] (Id=5), OK"}
                                             << true;
        // The chart draws its file on a hidden drawing surface of its own.
        QTest::newRow("chart") << "sales_by_region.transform" << "chart=drawn.png" << "drawn.png"
                               << QStringList{"Input file: '%1/sales.csv' (Id=1), OK",
                                              "Chart file: '%1/drawn.png' (Id=2), OK"}
                               << false;
    }

    void runsADocumentWithoutAWindow()
    {
        QFETCH(QString, document);
        QFETCH(QString, fileArgument);
        QFETCH(QString, written);
        QFETCH(QStringList, itemLines);
        QFETCH(bool, noWidgetAtAll);
        QTemporaryDir dir;
        QVERIFY(copyExamples(dir.path()));
        // Remembered before the run exists, so that the comparison after the block can show that
        // the very same objects are current again.
        AppContext *programContext = AppContext::current();
        Prompter *programPrompter = Prompter::current();

        CommandLineArgs args;
        args.console = true;
        args.verbose = true;
        args.document = dir.filePath(document);
        args.fileArguments.append(fileArgument);
        ConsoleReport report;
        std::FILE *stream = std::tmpfile();
        QVERIFY(stream);
        report.setStream(stream);
        // The file argument holds a bare name such as moved.csv, while the expected item line
        // places it in the temporary directory. That only works if this directory is the current
        // one before the run starts.
        QDir::setCurrent(dir.path());
        {
            // The block ends the run before the context is compared. The report is declared
            // outside it and therefore outlives the run that prints to it.
            ConsoleRun run(args, report);
            QVERIFY(AppContext::current()->isCommandLineMode());
            QVERIFY(AppContext::current()->isAutoRunOn());
            QCOMPARE(run.exec(), 0);
            QCOMPARE(AppContext::current()->documentPath(), args.document);
            const QWidgetList widgets = QApplication::allWidgets();
            // The chart row may leave hidden widgets behind, so it gets only the weaker check
            // below: nothing visible and no main window.
            if (noWidgetAtAll)
                QVERIFY(widgets.isEmpty());
            for (const QWidget *widget : widgets)
                QVERIFY(!widget->isVisible() && !qobject_cast<const QMainWindow *>(widget));
        }
        QCOMPARE(AppContext::current(), programContext);
        QCOMPARE(Prompter::current(), programPrompter);

        QVERIFY(QFile(dir.filePath(written)).size() > 0);
        // The printed text ends in a newline, which would give an empty last element; skipping
        // empty parts keeps the count exact.
        QStringList lines = readConsoleStream(stream).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        std::fclose(stream);
        // Two lines more than there are items, one for the start and one for the finish: five
        // items give seven lines. Both are taken off the list below, which leaves the item lines
        // to compare. Their ends after "on" are not checked.
        QCOMPARE(lines.size(), itemLines.size() + 2);
        QVERIFY(lines.takeFirst().startsWith(QStringLiteral("Start processing '%1' on ").arg(args.document)));
        QVERIFY(lines.takeLast().startsWith(QStringLiteral("Finished processing '%1' on ").arg(args.document)));
        // Lines without a %1, such as those of the transforms, come back from arg() unchanged; Qt
        // only logs a warning for them.
        for (QString &line : itemLines)
            line = line.arg(dir.path());
        QCOMPARE(lines, itemLines);
    }

    // A warning of several lines (a workbook's refusal with its reason, Impute's tied values)
    // stands on the console with its later lines under its first, so that none reads as a line of
    // the report; the log file holds the warnings as they are.
    void laterLinesOfAWarningStandUnderItsFirst()
    {
        QTemporaryDir dir;
        const QString broken = dir.filePath(QStringLiteral("broken.xlsx"));
        QVERIFY(writeFile(broken, "name,value\nnot,a workbook\n"));
        // Column x holds b, an empty cell and a. Both values occur once, so the mode is tied and
        // Impute has to warn about its choice, which gives a message of three lines.
        QVERIFY(writeFile(dir.filePath(QStringLiteral("ties.csv")), "x,y\nb,1\n,2\na,3\n"));
        DocumentBuilder doc;
        doc.workbookInput(QStringLiteral("book"), broken, 1);
        const int ties = doc.input(QStringLiteral("ties"), dir.filePath(QStringLiteral("ties.csv")), 0);
        doc.connect(ties, doc.transform(QStringLiteral("Impute"), {{QStringLiteral("Columns"), QStringLiteral("1")}}, 1));
        const QString document = dir.filePath(QStringLiteral("messages.transform"));
        QVERIFY(doc.save(document));

        CommandLineArgs args;
        args.console = true;
        args.verbose = true;
        args.document = document;
        ConsoleReport report;
        report.setCommandLineMode(true);
        const QString logPath = dir.filePath(QStringLiteral("run.log"));
        QVERIFY(report.openLogFile(logPath));
        std::FILE *stream = std::tmpfile();
        QVERIFY(stream);
        report.setStream(stream);
        {
            // The result of exec() is not compared, because this test is about the wording only.
            // The run ends with the block, before the log is closed and the stream is read.
            ConsoleRun run(args, report);
            run.exec();
        }
        report.closeLogFile();
        const QString printed = readConsoleStream(stream);
        std::fclose(stream);

        // The later line is indented by eleven spaces, the width of "  Warning: ", so its text
        // starts right below the text of the first line.
        const QString reason = QStringLiteral("  Warning: Unable to load Excel workbook '%1' information.\n"
                                              "           Error: The file is not an xlsx workbook (Not a zip archive)\n")
                                   .arg(broken);
        QVERIFY2(printed.contains(reason), qPrintable(printed));
        const QString tied = QStringLiteral("  Warning: 2 values occur 1 time(s) in column 'x' and could be used as the mode value:\n"
                                            "           a,b\n"
                                            "           Just 'a' was used as the mode value\n");
        QVERIFY2(printed.contains(tied), qPrintable(printed));
        // Guards the general rule apart from the exact texts above: a later line of either warning
        // must not begin in the first column.
        for (const QString &line : printed.split(QLatin1Char('\n')))
            QVERIFY2(!line.startsWith(QLatin1String("Error")) && !line.startsWith(QLatin1String("a,b")), qPrintable(line));

        // In the log the same messages have CRLF line ends and their later lines are not indented.
        const QString log = QString::fromLocal8Bit(readFile(logPath));
        QVERIFY2(log.contains(QStringLiteral("  Warning: Unable to load Excel workbook '%1' information.\r\n"
                                             "Error: The file is not an xlsx workbook (Not a zip archive)\r\n")
                                  .arg(broken)),
                 qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("  Warning: 2 values occur 1 time(s) in column 'x' and could be used as the mode "
                                             "value:\r\na,b\r\nJust 'a' was used as the mode value\r\n")),
                 qPrintable(log));
        // Console and log must hold the same number of lines, so neither may drop or add one,
        // whatever their line ends are.
        QCOMPARE(log.count(QStringLiteral("\r\n")), printed.count(QLatin1Char('\n')));
    }

    // Error lines are red on a terminal and plain in a file.
    void errorLinesAreRedOnlyOnATerminal()
    {
        // A pseudo-terminal gives the report a stream that counts as a terminal even when the test
        // itself has none. O_NOCTTY keeps it from becoming the controlling terminal of the test
        // process.
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        QVERIFY(master >= 0);
        QVERIFY(grantpt(master) == 0 && unlockpt(master) == 0);
        std::FILE *terminal = std::fopen(ptsname(master), "w");
        QVERIFY(terminal);
        std::FILE *file = std::tmpfile();
        QVERIFY(file);
        ConsoleReport report;
        report.setStream(terminal);
        report.error(QStringLiteral("Input file: 'a.csv' (Id=1), Error"));
        report.info(QStringLiteral("Finished"));
        // Without the flush the text could stay in the stdio buffer and never reach the master
        // side read below.
        std::fflush(terminal);
        QByteArray shown;
        pollfd ready{master, POLLIN, 0};
        // The text may arrive in several pieces, so reading goes on until "Finished" is seen. That
        // line was written after the error, so the error has then arrived completely. Each wait is
        // limited to five seconds, which ends the loop if nothing comes.
        while (!shown.contains("Finished") && poll(&ready, 1, 5000) > 0) {
            char buffer[256];
            const ssize_t read = ::read(master, buffer, sizeof buffer);
            if (read <= 0)
                break;
            shown.append(buffer, int(read));
        }
        // Only the start is compared, since the line end and the next line follow. On the terminal
        // the text also has a space on each side inside the colour codes, which the plain form
        // lacks.
        QVERIFY2(shown.startsWith("\x1b[31m Input file: 'a.csv' (Id=1), Error \x1b[0m"), shown.constData());

        // The same report object moves on to a file, so colouring has to follow the stream now set
        // and not the one it had first.
        report.setStream(file);
        report.error(QStringLiteral("Input file: 'a.csv' (Id=1), Error"));
        QCOMPARE(readConsoleStream(file), QStringLiteral("Input file: 'a.csv' (Id=1), Error\n"));
        // An error of several lines stands as one: its later lines indented, its empty ones empty.
        report.error(QStringLiteral("The following files are written to more than once:\n\n'a.csv' (2 times)"));
        // The stream is read from its beginning again, so the first error is part of the expected
        // text. Later lines of an error are indented by two spaces, not by the eleven of a
        // warning.
        QCOMPARE(readConsoleStream(file), QStringLiteral("Input file: 'a.csv' (Id=1), Error\nThe following files are written "
                                                         "to more than once:\n\n  'a.csv' (2 times)\n"));
        std::fclose(file);
        std::fclose(terminal);
        ::close(master);
    }
};

MIROVANE_PROGRAM_TEST_MAIN(TstConsoleRun)
#include "tst_consolerun.moc"
