/*
 * Runs whole batches against real files in a temporary folder and checks what they leave behind:
 * counts, told lines, log files and written outputs. Each test writes a three-item document
 * (input, transform, output), reads it into a session and hands the session's scene to a BatchRun.
 * Rows then map the aliases "in" and "out" to paths. Signals are connected before run() so that
 * lines told during the batch can be compared afterwards. The tests share one folder and the small
 * files under months, whose values carry the month's number, so that an output shows which input
 * it came from.
 */
#include "document/BatchRun.h"
#include "document/DocumentSession.h"
#include "e2e/CliRun.h"
#include "graph/GraphScene.h"
#include "graph/Node.h"
#include "io/InputNode.h"
#include "io/OutputNode.h"
#include "settings/CommandLinePrompter.h"
#include "settings/Prompter.h"
#include "settings/Settings.h"
#include "transforms/AllTransforms.h"

#include "testmain.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace {

// Trimming makes LF and CR LF files compare alike, so "name\r\nc1\r\n" becomes {"name", "c1"}.
// Empty lines are dropped wherever they stand, so this cannot be used to check for blank rows.
QStringList lines(const QByteArray &text)
{
    QStringList result = QString::fromUtf8(text).split(QLatin1Char('\n'));
    for (QString &line : result)
        line = line.trimmed();
    // A null QString compares equal to an empty one, so this also removes the piece split() leaves
    // after the last newline.
    result.removeAll(QString());
    return result;
}

} // namespace

// A batch run without a window: the runs over a table's rows, what they tell and count, the log
// file and a stop between runs.
class TstBatchRun : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Installed by address as the current prompter in initTestCase, so it has to live as long as
    // the tests run; as a member it does.
    CommandLinePrompter m_prompter;

    // The same spelling goes into rows, into the lines expected to be told and into the key looked
    // up in the overwrites tally, so these can be compared as plain text.
    QString path(const QString &name) const { return QDir::toNativeSeparators(m_dir.filePath(name)); }

    // The input "in" sorted into the output "out" (written to out/<outputName>.csv in the write
    // mode given), read into the session.
    void openSortDocument(DocumentSession &session, const QString &outputName, int writeMode = 1)
    {
        openDocument(session, outputName, QStringLiteral("Sort"),
                     {{QStringLiteral("Columns"), QStringLiteral("1")}}, writeMode);
    }

    // The same with the kind of typeName between them.
    void openDocument(DocumentSession &session, const QString &outputName, const QString &typeName,
                      const QList<QPair<QString, QString>> &parameters, int writeMode = 1)
    {
        // The builder's calls return ids, and chain() connects them in the order listed: input to
        // transform to output.
        DocumentBuilder doc;
        const int in = doc.input(QStringLiteral("in"), path(QStringLiteral("data/in.csv")), 0);
        const int sort = doc.transform(typeName, parameters, 1);
        const QString written = path(QStringLiteral("out/%1.csv").arg(outputName));
        const int out = doc.output(QStringLiteral("out"), written, writeMode, 2);
        doc.chain({in, sort, out});
        QByteArray text = doc.text();
        // Switched off in the text before the session reads it, so that the items wait to be
        // processed. everyFileOfARowRuns relies on this when it expects each of them still at
        // NeedsUpdating after a batch.
        text.replace("<auto_run_on value=\"1\"/>", "<auto_run_on value=\"0\"/>");
        const QString document = path(outputName + QStringLiteral(".transform"));
        QVERIFY(writeFile(document, text));
        // These are the real transforms, not test kinds, and the settings are those installed by
        // initTestCase, which therefore has to run before a document is opened.
        DocumentReader::Services services;
        services.registry = &transformRegistry();
        services.settings = Settings::current();
        DocumentReader::Result result;
        QVERIFY(session.read(document, services, &result));
    }

    // The keys are the aliases given to the items in openDocument. If an alias changes there, it
    // has to change here too, or the row no longer names the document's items.
    static BatchRun::Row row(const QString &input, const QString &output)
    {
        return {{QStringLiteral("in"), input}, {QStringLiteral("out"), output}};
    }

private slots:
    // Settings and prompter are put in place before a session exists, because openDocument passes
    // Settings::current() on. The settings file lies in the temporary folder, so a run leaves the
    // user's own settings alone.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        Settings::setCurrent(new Settings(m_dir.filePath(QStringLiteral("settings.ini"))));
        Prompter::setCurrent(&m_prompter);
        for (const char *folder : {"data", "out", "months"})
            QDir(m_dir.path()).mkpath(QLatin1String(folder));
        // The month files are written in the order mar, jan, feb, so that a batch that followed
        // the order of creation rather than the names would be noticed. In each file "m" stands
        // before "c", so an output with "c" first proves the sort ran.
        QVERIFY(writeFile(path(QStringLiteral("data/in.csv")), "name\nz\ny\n"));
        QVERIFY(writeFile(path(QStringLiteral("months/mar.csv")), "name\nm3\nc3\n"));
        QVERIFY(writeFile(path(QStringLiteral("months/jan.csv")), "name\nm1\nc1\n"));
        QVERIFY(writeFile(path(QStringLiteral("months/feb.csv")), "name\nm2\nc2\n"));
    }

    // Every file a row's wildcard matches runs once, in name order; the counts, the row's progress
    // and the log file follow the runs, and the document stays as it was.
    void everyFileOfARowRuns()
    {
        DocumentSession session;
        openSortDocument(session, QStringLiteral("sorted"));
        // A copy taken before the batch, so that the comparison at the end of the test has the
        // untouched document to hold the scene against.
        const std::unique_ptr<GraphScene> before(session.scene()->clone());
        BatchRun batch(session.scene(), path(QStringLiteral("sorted.transform")));
        QCOMPARE(batch.inputAliases(), QStringList{QStringLiteral("in")});
        QCOMPARE(batch.outputAliases(), QStringList{QStringLiteral("out")});

        QStringList told;
        QList<int> progress;
        connect(&batch, &BatchRun::lineLogged, this, [&told](const QString &line, bool) { told << line; });
        connect(&batch, &BatchRun::rowProgressed, this, [&progress](int row, int percent) {
            QCOMPARE(row, 0);
            progress << percent;
        });
        BatchRun::Options options;
        // The name the log gets depends on the day, so the test finds the file by the pattern
        // batch_*.txt instead of by its full name.
        options.logPath = path(QStringLiteral("batch_{date}.txt"));
        const BatchRun::Tallies &tallies = batch.run(
            {row(path(QStringLiteral("months/*.csv")), path(QStringLiteral("out/sorted_{in}.csv")))}, options,
            CancelToken::none());

        QCOMPARE(tallies.runs, 3);
        QCOMPARE(tallies.reads, 3);
        QCOMPARE(tallies.singleWrites, 3);
        QCOMPARE(tallies.errors, 0);
        QCOMPARE(tallies.readsByAlias, (QMap<QString, int>{{QStringLiteral("in"), 3}}));
        // One report after each run, in whole percent rounded down: 100/3 gives 33, 200/3 gives
        // 66, and the last run gives 100.
        QCOMPARE(progress, (QList<int>{33, 66, 100}));
        for (const char *month : {"jan", "feb", "mar"}) {
            // Turns a month into the digit its file holds: "feb" is found at 3 in "janfebmar", and
            // 3 / 3 + 1 is 2, so its sorted output is name, c2, m2.
            const QString digit = QString::number(QByteArray("janfebmar").indexOf(month) / 3 + 1);
            QCOMPARE(lines(readFile(path(QStringLiteral("out/sorted_%1.csv").arg(QLatin1String(month))))),
                     (QStringList{QStringLiteral("name"), QStringLiteral("c") + digit, QStringLiteral("m") + digit}));
        }
        const QString all = told.join(QLatin1Char('\n'));
        // Name order is alphabetical, not by calendar: feb, jan, mar.
        QVERIFY(all.indexOf(QStringLiteral("feb.csv")) < all.indexOf(QStringLiteral("jan.csv")));
        QVERIFY(all.indexOf(QStringLiteral("jan.csv")) < all.indexOf(QStringLiteral("mar.csv")));
        QCOMPARE(told.count(QStringLiteral("Processing...")), 3);
        QVERIFY(told.contains(QStringLiteral("0 Input/Transform/Output/Chart errors")));

        // The log holds every line told after it opened, with CR LF ends.
        const QStringList logs = QDir(m_dir.path()).entryList({QStringLiteral("batch_*.txt")});
        // The count has to be exact, which is why the log is removed again at the end of the
        // check.
        QCOMPARE(logs.size(), 1);
        const QByteArray log = readFile(m_dir.filePath(logs.first()));
        QVERIFY(told.first().startsWith(QStringLiteral("Writing to log file '%1").arg(m_dir.path())));
        // The first told line announces the log and is not in it, so it is skipped with mid(1).
        // Splitting at CR LF also leaves an empty piece after the last line end, which mid(0,
        // told.size() - 1) cuts off.
        QCOMPARE(QString::fromUtf8(log).split(QStringLiteral("\r\n")).mid(0, told.size() - 1), told.mid(1));
        QFile::remove(m_dir.filePath(logs.first()));

        // Content and state are checked apart: the scene equals its earlier copy, and its items
        // were not marked as processed by the runs.
        QVERIFY(session.scene()->isSameAs(before.get()));
        for (Node *node : session.scene()->nodes())
            QCOMPARE(int(node->status()), int(NodeStatus::NeedsUpdating));
    }

    // A log path and a row's output path still relative once their variables are expanded count from
    // the document's folder, wherever the program runs.
    void relativePathsCountFromTheDocument()
    {
        DocumentSession session;
        openSortDocument(session, QStringLiteral("relative"));
        const QString document = path(QStringLiteral("relative.transform"));
        BatchRun batch(session.scene(), document);
        // The program's context knows the document open, as the window's does.
        OutputNode::setDocumentPathSource([document]() { return document; });
        // An empty folder becomes the working directory, so a path wrongly taken relative to it
        // would leave a file there for the later check to find.
        QTemporaryDir elsewhere;
        const QString current = QDir::currentPath();
        QVERIFY(QDir::setCurrent(elsewhere.path()));
        BatchRun::Options options;
        options.logPath = QStringLiteral("relative_{date}.log");
        const BatchRun::Tallies &tallies =
            batch.run({row(path(QStringLiteral("months/jan.csv")), QStringLiteral("out/relative_{in}.csv"))}, options,
                      CancelToken::none());
        // The working directory and the path source are global to the program. Both are put back
        // before the comparisons, because a failed QCOMPARE returns at once and would leave them
        // set for the tests that follow.
        QDir::setCurrent(current);
        OutputNode::setDocumentPathSource(nullptr);
        QCOMPARE(tallies.errors, 0);
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
        // The placeholder {in} stands for the input file's name without folder and suffix, so
        // months/jan.csv is written to relative_jan.csv.
        QCOMPARE(lines(readFile(path(QStringLiteral("out/relative_jan.csv")))), (QStringList{"name", "c1", "m1"}));
        const QStringList logs = QDir(m_dir.path()).entryList({QStringLiteral("relative_*.log")});
        QCOMPARE(logs.size(), 1);
        QVERIFY(readFile(m_dir.filePath(logs.first())).contains("Started batch run at"));
        QFile::remove(m_dir.filePath(logs.first()));
    }

    // A stop asked for during a run ends the batch before the next run.
    void stopEndsTheBatchBetweenRuns()
    {
        DocumentSession session;
        openSortDocument(session, QStringLiteral("stop"));
        // No document path is needed here: the rows hold full paths and no log is asked for.
        BatchRun batch(session.scene(), QString());
        CancelToken stop;
        // Two rows of three files make six possible runs. The stop arrives as run 2 starts; that
        // run still finishes and counts, so runs is 2.
        connect(&batch, &BatchRun::runStarting, this, [&stop](int run) {
            if (run == 2)
                stop.cancel();
        });
        QStringList told;
        connect(&batch, &BatchRun::lineLogged, this, [&told](const QString &line, bool) { told << line; });
        const BatchRun::Tallies &tallies =
            batch.run({row(path(QStringLiteral("months/*.csv")), path(QStringLiteral("out/stop_{in}.csv"))),
                       row(path(QStringLiteral("months/*.csv")), path(QStringLiteral("out/stop_{in}.csv")))},
                      BatchRun::Options(), stop);
        QCOMPARE(tallies.runs, 2);
        QVERIFY(tallies.stopped);
        QVERIFY(told.contains(QStringLiteral("Stopped by user")));
        QVERIFY(!told.contains(QStringLiteral("Processing batch row=2")));
        // In name order mar would have been the third run, so its file shows whether the batch
        // went on.
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("out/stop_mar.csv"))));
    }

    // A run that meets a value larger than a text can hold ends the batch there, with the reason.
    void memoryEndsTheBatch()
    {
        DocumentSession session;
        // Each month's "m" becomes 100,000 "a", each of which would become as many again.
        const QString many(100000, QLatin1Char('a'));
        // The list holds two groups of three: a "0", the text to find and its replacement. After
        // the first, the value holds 100,000 "a"; the second would make 100,000 times 100,000, ten
        // thousand million characters.
        openDocument(session, QStringLiteral("grown"), QStringLiteral("Replace_Multi"),
                     {{QStringLiteral("Columns"), QStringLiteral("1")},
                      {QStringLiteral("Replace"), storedList({"0", "m", many, "0", "a", many})}});
        BatchRun batch(session.scene(), QString());
        QStringList told;
        connect(&batch, &BatchRun::lineLogged, this, [&told](const QString &line, bool) { told << line; });
        const BatchRun::Tallies &tallies =
            batch.run({row(path(QStringLiteral("months/*.csv")), path(QStringLiteral("out/grown_{in}.csv")))},
                      BatchRun::Options(), CancelToken::none());
        // The failing run itself is counted, with one error, and the other two files are not
        // started. No grown_ file may be left, not even a partly written one.
        QCOMPARE(tallies.runs, 1);
        QCOMPARE(tallies.errors, 1);
        QVERIFY(tallies.stopped);
        QVERIFY(told.contains(QStringLiteral("Maximum memory exceeded")));
        QCOMPARE(told.count(QStringLiteral("Processing...")), 1);
        QVERIFY(QDir(path(QStringLiteral("out"))).entryList({QStringLiteral("grown_*")}).isEmpty());
    }

    // What a row that cannot run, or runs and fails, counts.
    void rowsThatFail_data()
    {
        // The texts in the last column are whole told lines. A "%1" in them is replaced by the
        // input's full path in the test, which adds the temporary folder.
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("readsWorkbooks");
        QTest::addColumn<int>("runs");
        QTest::addColumn<int>("errors");
        QTest::addColumn<QString>("told");
        QTest::newRow("no file matches") << "months/*.none" << false << 0 << 1
                                         << "No input files for alias 'in', row 1 skipped.";
        QTest::newRow("file missing") << "months/apr.csv" << false << 0 << 2 << "Input file '%1' not found.";
        // The input fails to read: the kind and the output below it fail with it, unwritten.
        QTest::newRow("input fails") << "months/jan.csv" << true << 1 << 3 << "3 errors";
    }

    void rowsThatFail()
    {
        QFETCH(QString, input);
        QFETCH(bool, readsWorkbooks);
        QFETCH(int, runs);
        QFETCH(int, errors);
        QFETCH(QString, told);
        DocumentSession session;
        openSortDocument(session, QStringLiteral("fails"));
        // The file exists but holds plain text, so reading it as a workbook fails after the run
        // has started. That is why this case counts a run and the missing file does not.
        if (readsWorkbooks)
            InputNode::inScene(session.scene()).first()->setFileType(int(FileType::ExcelXlsx));
        BatchRun batch(session.scene(), QString());
        // This local list hides the helper function lines() for the rest of the method.
        QStringList lines;
        connect(&batch, &BatchRun::lineLogged, this, [&lines](const QString &line, bool) { lines << line; });
        // The data rows share this output name, so it is cleared first; otherwise the last check
        // could find a file that this row did not write.
        QFile::remove(path(QStringLiteral("out/never.csv")));
        const BatchRun::Tallies &tallies =
            batch.run({row(path(input), path(QStringLiteral("out/never.csv")))}, BatchRun::Options(),
                      CancelToken::none());
        QCOMPARE(tallies.runs, runs);
        QCOMPARE(tallies.errors, errors);
        QCOMPARE(tallies.reads, 0);
        QCOMPARE(tallies.singleWrites, 0);
        const QString line = told.contains(QStringLiteral("%1")) ? told.arg(path(input)) : told;
        QVERIFY2(lines.contains(line), qPrintable(lines.join(QLatin1Char('\n'))));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("out/never.csv"))));
    }

    // A transform's own messages are logged under its line as the item's are: each warning as
    // an error line, each information line with verbose.
    void transformMessagesLogged()
    {
        DocumentSession session;
        // The only column of data/in.csv has a value in both rows, so there is nothing to fill in
        // and the transform gives a warning.
        openDocument(session, QStringLiteral("imputed"), QStringLiteral("Impute"),
                     {{QStringLiteral("Columns"), QStringLiteral("1")}});
        BatchRun batch(session.scene(), QString());
        QList<QPair<QString, bool>> lines;
        connect(&batch, &BatchRun::lineLogged, this,
                [&lines](const QString &line, bool isError) { lines.append({line, isError}); });
        BatchRun::Options options;
        options.verbose = true;
        const BatchRun::Tallies &tallies =
            batch.run({row(path(QStringLiteral("data/in.csv")), path(QStringLiteral("out/imputed.csv")))}, options,
                      CancelToken::none());
        // The warning's line is flagged as an error, as checked below, yet it does not raise the
        // error count.
        QCOMPARE(tallies.errors, 0);
        int at = -1;
        // Finds the first line that reports the transform as processed. The index stays -1 when
        // there is none, and the check after the loop also makes sure that a next line exists
        // before it is read.
        for (int i = 0; i < lines.size() && at < 0; ++i) {
            if (lines.at(i).first.contains(QLatin1String("Processed")) && lines.at(i).first.contains(QLatin1String("'Impute'")))
                at = i;
        }
        QVERIFY2(at >= 0 && at + 1 < lines.size(), qPrintable(QString::number(at)));
        QCOMPARE(lines.at(at + 1), (QPair<QString, bool>{QStringLiteral("    Column 'name' has no empty values to impute"), true}));
    }

    // An append output's file is cleared once, before the batch's first append, when asked; the
    // runs then append to it. Several runs overwriting one file are told as an error.
    void appendAndOverwriteOneFile_data()
    {
        QTest::addColumn<int>("writeMode");
        QTest::addColumn<bool>("clearAppend");
        QTest::addColumn<QStringList>("written");
        QTest::addColumn<int>("overwrites");
        // Appending to a file that exists adds the rows alone.
        const QStringList rows{"c2", "m2", "c1", "m1", "c3", "m3"};
        // Runs go feb, jan, mar and each sorts "c" before "m", which gives the order of rows
        // above. A cleared file gets the heading "name" once, from the first run; a kept one
        // starts with "old" and gets no heading. Overwriting leaves just the last run's rows,
        // those of mar.
        QTest::newRow("append, cleared") << 2 << true << QStringList{"name"} + rows << 0;
        QTest::newRow("append, kept") << 2 << false << QStringList{"old"} + rows << 0;
        QTest::newRow("overwrite") << 1 << true << QStringList{"name", "c3", "m3"} << 3;
    }

    void appendAndOverwriteOneFile()
    {
        QFETCH(int, writeMode);
        QFETCH(bool, clearAppend);
        QFETCH(QStringList, written);
        QFETCH(int, overwrites);
        DocumentSession session;
        openSortDocument(session, QStringLiteral("one"), writeMode);
        const QString target = path(QStringLiteral("out/one.csv"));
        // The target exists before the batch, so that clearing, keeping and overwriting can be
        // told apart by what becomes of "old".
        QVERIFY(writeFile(target, "old\n"));
        BatchRun batch(session.scene(), QString());
        QCOMPARE(batch.hasAppendOutput(), writeMode == 2);
        QStringList errors;
        connect(&batch, &BatchRun::lineLogged, this, [&errors](const QString &line, bool isError) {
            if (isError)
                errors << line;
        });
        BatchRun::Options options;
        options.clearAppend = clearAppend;
        // The output path has no {in} in it, so all three runs write to the same file.
        const BatchRun::Tallies &tallies =
            batch.run({row(path(QStringLiteral("months/*.csv")), target)}, options, CancelToken::none());
        QCOMPARE(tallies.runs, 3);
        QCOMPARE(lines(readFile(target)), written);
        // value() answers 0 for a path without an entry, which is what the append cases expect.
        QCOMPARE(tallies.overwrites.value(target), overwrites);
        const QStringList told{QStringLiteral("Overwrote '%1' 3 times.").arg(target)};
        QCOMPARE(errors, overwrites > 1 ? told : QStringList());
    }
};

// The class is declared in a .cpp file, so the moc output included below is needed to link its
// signals and slots. It has to come after the class.
MIROVANE_TEST_MAIN(TstBatchRun)
#include "tst_batchrun.moc"
