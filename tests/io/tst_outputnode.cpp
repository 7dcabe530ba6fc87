/*
 * Checks a single output item: its defaults and names, its write modes, its failures, the
 * placeholders in its path, and the options it keeps per column. Most tests let OutputFixture join
 * a source table to an output, change a setting or two, run it, and compare the file's bytes, the
 * messages and the status. The tests of failing disks put the failure in a small scope around the
 * run, so that it has ended before the results are read. The later tests follow column options
 * from their stored texts to the columns they are bound to, and through changes of the table and
 * cloning.
 */
#include "io/OutputNode.h"
#include "outputtestnodes.h"
#include "outputtestutil.h"
#include "settings/Settings.h"
#include "testmain.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>

using outputtest::FailingSyncs;
using outputtest::fileBytes;
using outputtest::OutputFixture;
using outputtest::SourceNode;
using outputtest::table;

namespace {

// The UTF-8 byte order mark, which the expected contents put in front wherever the output should
// write it.
const QByteArray Bom("\xEF\xBB\xBF");

Dataset people()
{
    return table({"id", "name"}, {{"1", "Ann"}, {"2", "Bo"}});
}

// WriteOnly empties a file that exists, so the bytes become its whole content. They are written
// out when the QFile is destroyed on return, before the test goes on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

// Gives a path the form many of the output's messages use: absolute, with the platform's
// separators. Messages that repeat the path as entered are compared with the plain path instead.
QString native(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// While it lives, no file of this process may grow beyond a few kilobytes: writes past that fail
// as they do on a full disk.
class DiskAlmostFull
{
public:
    DiskAlmostFull()
    {
        // A write beyond RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. With the
        // signal ignored, the write fails with EFBIG instead, and the code under test sees an
        // ordinary error. The old handler is kept for the destructor.
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        m_ok = getrlimit(RLIMIT_FSIZE, &m_old) == 0;
        // Starting from a copy leaves the hard limit as it was. Only the soft limit goes down, and
        // a process may raise that again up to the hard limit without privileges, which the
        // destructor relies on.
        rlimit small = m_old;
        small.rlim_cur = 4096;
        m_ok = m_ok && setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~DiskAlmostFull()
    {
        // If either call in the constructor failed, the limit was not changed and m_old may not
        // hold a real one, so there is nothing to put back. The signal handler was replaced in any
        // case and is restored in any case.
        if (m_ok)
            setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_signal);
    }
    // False when the limit could not be set. A test must then skip, as its writes would succeed.
    bool active() const { return m_ok; }

private:
    rlimit m_old{};
    bool m_ok = false;
    void (*m_signal)(int) = nullptr;
};

} // namespace

// Slots ending in _data fill the table for the test of the same name, which Qt Test then runs once
// per row.
class TstOutputNode : public QObject
{
    Q_OBJECT

private slots:
    void newOutputDefaults_data();
    void newOutputDefaults();
    void names_data();
    void names();
    void appendCreatesThenAppends();
    void appendHeaderChoices_data();
    void appendHeaderChoices();
    void newModeKeepsExistingFile();
    void failedWritesEndInError_data();
    void failedWritesEndInError();
    void fullDiskKeepsTheOldFile_data();
    void fullDiskKeepsTheOldFile();
    void failedSyncKeepsTheOldFile();
    void noInput();
    void disabled();
    void blockedExtension_data();
    void blockedExtension();
    void extensionOfAnotherType();
    void jsonTypes();
    void xmlTagNames();
    void placeholders_data();
    void placeholders();
    void placeholderValuesCannotAddFolders();
    void batchOutputPath();
    void columnOptionsBind();
    void columnOptionsWaitForColumns();
    void resolvedTypes();
    void propertiesCompare();
    void cloneKeepsPendingTexts();
};

void TstOutputNode::newOutputDefaults_data()
{
    // The output is constructed but not run, so the paths need not exist. They matter for their
    // suffix: with the same file type, .csv gives commas and quotes as needed, while .txt and .tsv
    // give tabs and no quotes. The last path is in capitals because the suffix counts in any case.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("bom");
    QTest::addColumn<int>("delimiter");
    QTest::addColumn<int>("quoting");
    QTest::newRow("json") << int(FileType::Json) << "/x/out.json" << false << int(Delimiter::Comma)
                          << int(OutputQuoting::AsNeeded);
    QTest::newRow("csv") << int(FileType::DelimitedText) << "/x/out.csv" << true << int(Delimiter::Comma)
                         << int(OutputQuoting::AsNeeded);
    QTest::newRow("txt") << int(FileType::DelimitedText) << "/x/out.txt" << true << int(Delimiter::Tab)
                         << int(OutputQuoting::Never);
    QTest::newRow("tsv") << int(FileType::DelimitedText) << "/x/out.TSV" << true << int(Delimiter::Tab)
                         << int(OutputQuoting::Never);
}

void TstOutputNode::newOutputDefaults()
{
    QFETCH(int, type);
    QFETCH(QString, path);
    QFETCH(bool, bom);
    QFETCH(int, delimiter);
    QFETCH(int, quoting);
    OutputNode output(FileType(type), path, QString(), "a");
    QCOMPARE(output.bom(), bom);
    QCOMPARE(output.delimiter(), delimiter);
    QCOMPARE(int(output.quoting()), quoting);
    QCOMPARE(output.encoding(), QString("UTF-8"));
    QCOMPARE(output.writeMode(), WriteMode::Overwrite);
    QCOMPARE(output.fileComment(), QString(" File created by Mirovane {version} at {date} {time} "));
}

void TstOutputNode::names_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<bool>("multi");
    QTest::addColumn<int>("writeMode");
    QTest::addColumn<QString>("defaultName");
    QTest::addColumn<QString>("statusText");
    QTest::newRow("xlsx with sheet") << int(FileType::ExcelXlsx) << "/data/out.xlsx" << "Mirovane" << false
                                     << int(WriteMode::Overwrite) << "out.xlsx[Mirovane]" << "Written";
    QTest::newRow("xlsx without sheet") << int(FileType::ExcelXlsx) << "/data/out.xlsx" << "" << false
                                        << int(WriteMode::Overwrite) << "out.xlsx" << "Written";
    QTest::newRow("multiple files without column") << int(FileType::DelimitedText) << "/data/out.csv" << "" << true
                                                   << int(WriteMode::Append) << "Multiple files" << "Not written";
    // Two precedences show in this row. Multiple files decide the name before the empty path does,
    // and the disabled mode decides the status text before the unset file column does.
    QTest::newRow("no path, disabled") << int(FileType::DelimitedText) << "" << "" << true
                                       << int(WriteMode::Disabled) << "Multiple files" << "Disabled";
    QTest::newRow("no path") << int(FileType::DelimitedText) << "" << "" << false << int(WriteMode::New)
                             << "<no file name>" << "Written";
}

void TstOutputNode::names()
{
    QFETCH(int, type);
    QFETCH(QString, path);
    QFETCH(QString, sheet);
    QFETCH(bool, multi);
    QFETCH(int, writeMode);
    QFETCH(QString, defaultName);
    QFETCH(QString, statusText);
    OutputNode output(FileType(type), path, sheet, "a");
    output.setSingleOrMulti(multi ? OutputFilesMode::MultipleFiles : OutputFilesMode::SingleFile);
    output.setWriteMode(WriteMode(writeMode));
    // Neither text needs a run: both follow from the settings and the state of a fresh item.
    QCOMPARE(output.defaultName(), defaultName);
    QCOMPARE(output.statusText(), statusText);
}

void TstOutputNode::appendCreatesThenAppends()
{
    OutputFixture f(people());
    f.output->setWriteMode(WriteMode::Append);
    const QString file = f.path("out.csv");
    f.run();
    QCOMPARE(f.output->status(), NodeStatus::UpToDate);
    // There was no file, so the first append creates it with the mark and the header. CRLF comes
    // from the automatic line endings, as the message checked below says.
    QCOMPARE(fileBytes(file), Bom + "id,name\r\n1,Ann\r\n2,Bo\r\n");
    QVERIFY(f.output->infoMessages().contains(QString("Created file '%1'").arg(native(file))));
    QVERIFY(f.output->infoMessages().contains(
        "Line endings=Automatic sets line endings as Windows (CRLF), set 'Line endings' option to change"));
    QCOMPARE(f.output->dataset().rowCount(), 2);

    f.run();
    // The second run adds the two data rows alone. A second mark or header in the middle of the
    // file would be read as data.
    QCOMPARE(fileBytes(file), Bom + "id,name\r\n1,Ann\r\n2,Bo\r\n1,Ann\r\n2,Bo\r\n");
    QVERIFY(f.output->infoMessages().contains(QString("Appended file '%1'").arg(native(file))));
    QCOMPARE(f.output->writtenPath(), native(file));
}

void TstOutputNode::appendHeaderChoices_data()
{
    QTest::addColumn<QByteArray>("existing");
    QTest::addColumn<bool>("firstAppendOnly");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QByteArray>("expected");
    // The file is exactly as long as a UTF-8 mark but holds other bytes. The header is written
    // even though it is asked for on the first append only, and no mark is put after the existing
    // text.
    QTest::newRow("three bytes get the header but no mark")
        << QByteArray("abc") << true << "UTF-8" << QByteArray("abcid,name\r\n1,Ann\r\n2,Bo\r\n");
    // With firstAppendOnly off, the header comes again although the file already has content.
    QTest::newRow("header every time") << QByteArray("x\r\n") << false << "UTF-8"
                                       << QByteArray("x\r\nid,name\r\n1,Ann\r\n2,Bo\r\n");
    QTest::newRow("only a mark counts as empty") << Bom << true << "UTF-8"
                                                 << Bom + "id,name\r\n1,Ann\r\n2,Bo\r\n";
    // The empty array stands for no file at all, so this append creates one. The mark belongs to
    // Unicode encodings and is left out even at the start of a new file.
    QTest::newRow("latin-1 never gets a mark") << QByteArray() << true << "ISO-8859-1"
                                               << QByteArray("id,name\r\n1,Ann\r\n2,Bo\r\n");
}

void TstOutputNode::appendHeaderChoices()
{
    QFETCH(QByteArray, existing);
    QFETCH(bool, firstAppendOnly);
    QFETCH(QString, encoding);
    QFETCH(QByteArray, expected);
    OutputFixture f(people());
    const QString file = f.path("out.csv");
    // An empty array leaves the file uncreated instead of creating one of no bytes, so such a row
    // starts from a missing file.
    if (!existing.isEmpty())
        writeBytes(file, existing);
    f.output->setWriteMode(WriteMode::Append);
    f.output->setWriteHeader(true, firstAppendOnly);
    f.output->setEncoding(encoding);
    f.run();
    QCOMPARE(fileBytes(file), expected);
}

void TstOutputNode::newModeKeepsExistingFile()
{
    OutputFixture f(people());
    const QString file = f.path("out.csv");
    writeBytes(file, "old");
    f.output->setWriteMode(WriteMode::New);
    f.run();
    // Finding the file already there is a warning and not an error in this mode. A file that
    // cannot be created is an error, as the "new" row of failedWritesEndInError shows.
    QCOMPARE(f.output->status(), NodeStatus::UpToDate);
    QCOMPARE(fileBytes(file), QByteArray("old"));
    QVERIFY(f.output->warnings().contains(QString("Write mode='New' and '%1' already exists").arg(native(file))));
}

void TstOutputNode::failedWritesEndInError_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("message");
    // A path below a regular file can never be opened.
    QTest::newRow("overwrite") << int(WriteMode::Overwrite) << "plain/out.csv" << "Unable to write '%1'";
    QTest::newRow("append") << int(WriteMode::Append) << "plain/out.csv" << "Unable to append to '%1'";
    // %1 stands for the absolute native path and %2 for the path as it was set. This message uses
    // the second form.
    QTest::newRow("new") << int(WriteMode::New) << "plain/out.csv" << "Unable to create '%2'";
    QTest::newRow("json overwrite") << int(WriteMode::Overwrite) << "plain/out.json" << "Unable to write '%1'";
    // Opens fine, but every write fails as on a full disk.
    QTest::newRow("append to a full device") << int(WriteMode::Append) << "/dev/full" << "Unable to append to '%1'";
}

void TstOutputNode::failedWritesEndInError()
{
    QFETCH(int, mode);
    QFETCH(QString, fileName);
    QFETCH(QString, message);
    if (fileName.startsWith("/dev/") && !QFileInfo::exists(fileName))
        QSKIP("no full device here");
    OutputFixture f(people());
    // A regular file named "plain" makes "plain/out.csv" impossible to open, whoever runs the
    // test. A folder without write permission would not stop root.
    writeBytes(f.path("plain"), "x");
    // A name with a leading slash, such as /dev/full, is taken as it is. Others are placed in the
    // fixture's folder.
    const QString file = fileName.startsWith('/') ? fileName : f.path(fileName);
    f.output->setPathAndSheet(file, QString());
    f.output->setWriteMode(WriteMode(mode));
    f.run();
    QCOMPARE(f.output->status(), NodeStatus::Error);
    QCOMPARE(f.output->statusText(), QString("Error writing"));
    // arg() would not do here: it fills the lowest marker present, so a message that holds only %2
    // would receive the first value.
    message.replace("%1", native(file)).replace("%2", file);
    QVERIFY2(f.output->warnings().contains(message), qPrintable(f.output->warningsText(false, "")));
    // A failed write must not be reported as a success beside its error, so none of the three
    // success messages may appear.
    for (const QString &info : f.output->infoMessages())
        QVERIFY(!info.startsWith("Created") && !info.startsWith("Overwrote") && !info.startsWith("Appended"));
    QCOMPARE(f.output->writtenPath(), QDir::toNativeSeparators(file));
}

void TstOutputNode::fullDiskKeepsTheOldFile_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("message");
    QTest::newRow("csv") << int(FileType::DelimitedText) << "out.csv" << int(WriteMode::Overwrite)
                         << "Unable to write '%1'";
    // This row alone starts with a file in place, since an append needs old content to add to.
    QTest::newRow("csv append") << int(FileType::DelimitedText) << "out.csv" << int(WriteMode::Append)
                                << "Unable to append to '%1'";
    QTest::newRow("xml") << int(FileType::Xml) << "out.xml" << int(WriteMode::Overwrite) << "Unable to write '%1'";
    // A workbook's message has the writer's reason beside it.
    QTest::newRow("xlsx") << int(FileType::ExcelXlsx) << "out.xlsx" << int(WriteMode::Overwrite)
                          << "Unable to save to '%2'. If this file is already open, close it and click the write "
                             "to file button in the 'Data' tab.\nError: Cannot write '%2': Write error: File too large";
    // The reason at the end is the system's text for EFBIG, the error that a write beyond the size
    // limit returns.
    QTest::newRow("xls") << int(FileType::ExcelXls) << "out.xls" << int(WriteMode::Overwrite)
                         << "Unable to save to '%2'. If this file is already open, close it and click the write "
                            "to file button in the 'Data' tab.\nError: Cannot write '%2': File too large";
}

void TstOutputNode::fullDiskKeepsTheOldFile()
{
    QFETCH(int, type);
    QFETCH(QString, fileName);
    QFETCH(int, mode);
    QFETCH(QString, message);
    // Far more text than the space left; random enough that a workbook cannot pack it small.
    QList<QStringList> rows;
    // A fixed seed gives the same text in each run of the test, so a failure can be repeated.
    quint32 seed = 7;
    for (int i = 0; i < 3000; ++i) {
        // Unsigned arithmetic wraps at 2^32, which is well defined. From 7 the product plus 12345
        // is 7724619060, and less 4294967296 that leaves 3429651764 as the first value.
        seed = seed * 1103515245u + 12345u;
        rows << QStringList{QString::number(i), QString::number(seed, 36) + QString::number(seed * 31u, 16)};
    }
    OutputFixture f(table({"id", "text"}, rows), FileType(type), fileName, "S");
    const QString file = f.path(fileName);
    f.output->setWriteMode(WriteMode(mode));
    // Has to be written before the limit is set. It is far below 4096 bytes, so the append starts
    // with room and runs out part way.
    if (mode == int(WriteMode::Append))
        writeBytes(file, "id,text\r\n");
    const QByteArray before = fileBytes(file);
    {
        // The limit holds for all files of the process, so the scope covers the run and nothing
        // more. QSKIP returns from the function, and the destructor puts the limit back on that
        // path too.
        DiskAlmostFull full;
        if (!full.active())
            QSKIP("cannot limit the file size here");
        f.run();
    }
    QCOMPARE(f.output->status(), NodeStatus::Error);
    message.replace("%1", native(file)).replace("%2", file);
    QVERIFY2(f.output->warnings().contains(message), qPrintable(f.output->warningsText(false, "")));
    for (const QString &info : f.output->infoMessages())
        QVERIFY(!info.startsWith("Created") && !info.startsWith("Overwrote") && !info.startsWith("Appended"));
    // Replacing writes leave no trace; an append may leave what fitted, after the old content.
    if (mode == int(WriteMode::Append))
        QVERIFY(fileBytes(file).startsWith(before));
    else
        QCOMPARE(fileBytes(file), before);
    // No half-written file is left beside it.
    QStringList left = QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden);
    // Hidden files are listed as well, because a temporary file may have a name that starts with a
    // dot. settings.ini belongs to the fixture and is left out.
    left.removeAll("settings.ini");
    // Without old content the folder must hold no output at all, not even an empty file. After an
    // append it holds just the file that was there.
    QCOMPARE(left, before.isEmpty() ? QStringList() : QStringList{fileName});
}

// A file the disk could not keep is not put in place of the old one; the output says which file
// and why, in the system's words.
void TstOutputNode::failedSyncKeepsTheOldFile()
{
    OutputFixture f(people());
    const QString file = f.path("out.csv");
    writeBytes(file, "old");
    {
        // Makes syncing to the disk fail with ENOSPC while the object lives. The writes themselves
        // succeed, so the error shows only at the step before the new file takes the old one's
        // place.
        const FailingSyncs failing(ENOSPC);
        f.run();
    }
    QCOMPARE(f.output->status(), NodeStatus::Error);
    const QStringList warnings = f.output->warnings();
    QVERIFY2(warnings.contains(QString("Unable to write '%1'").arg(native(file))),
             qPrintable(warnings.join('\n')));
    // Two warnings are expected: the general one above and this one, which ends in the system's
    // text for ENOSPC.
    QVERIFY2(warnings.contains(
                 QString("Could not write '%1' to the disk: No space left on device").arg(native(file))),
             qPrintable(warnings.join('\n')));
    QCOMPARE(fileBytes(file), QByteArray("old"));
    QStringList left = QDir(f.dir.path()).entryList(QDir::Files | QDir::Hidden);
    left.removeAll("settings.ini");
    QCOMPARE(left, QStringList{"out.csv"});

    // The disk keeping the data again, the same output replaces the file.
    f.run();
    QCOMPARE(f.output->status(), NodeStatus::UpToDate);
    QCOMPARE(fileBytes(file), Bom + "id,name\r\n1,Ann\r\n2,Bo\r\n");
}

void TstOutputNode::noInput()
{
    OutputFixture f(people());
    // Takes the connected output away, so the rest of the test works with its own unconnected item
    // and calls process() on it directly.
    f.output->disconnectAndDelete();
    OutputNode *lone = new OutputNode(FileType::DelimitedText, f.path("lone.csv"), QString(), "x");
    f.scene.addNode(lone);
    lone->process(false, false);
    // Having no input is a warning and not an error. The table stays without columns, and no file
    // is created.
    QCOMPARE(lone->status(), NodeStatus::UpToDate);
    QCOMPARE(lone->warnings(), QStringList{"No transforms or inputs connected"});
    QCOMPARE(lone->dataset().columnCount(), 0);
    QVERIFY(!QFileInfo::exists(f.path("lone.csv")));
}

void TstOutputNode::disabled()
{
    OutputFixture f(people());
    f.output->setWriteMode(WriteMode::Disabled);
    f.run();
    QCOMPARE(f.output->status(), NodeStatus::UpToDate);
    QVERIFY(f.output->warnings().contains("Write mode='Disabled'"));
    QVERIFY(!QFileInfo::exists(f.path("out.csv")));
    // Disabling stops the writing, not the data: the item still takes over the two rows of its
    // input.
    QCOMPARE(f.output->dataset().rowCount(), 2);
}

void TstOutputNode::blockedExtension_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("inputPath");
    QTest::addColumn<QString>("blockedPath");
    // %1 and %2 are only tags here, which choose the path the message should show. The suffix is
    // blocked before any placeholder is filled in, so {date} appears as entered.
    QTest::newRow("suffix as entered") << "out_{date}.exe" << "in.csv" << "%1";
    // What a placeholder puts in counts too: the final path is checked before it is opened.
    QTest::newRow("suffix from a placeholder") << "out.{in.ext}" << "in.exe" << "%2";
}

void TstOutputNode::blockedExtension()
{
    QFETCH(QString, fileName);
    QFETCH(QString, inputPath);
    QFETCH(QString, blockedPath);
    OutputFixture f(people());
    Settings::current()->setBlockedOutputExtensions("exe, bat");
    // The source's suffix is what {in.ext} yields. With in.exe, "out.{in.ext}" becomes "out.exe",
    // and the message shows that expanded path.
    f.source->setPathAndSheet(f.path(inputPath), QString());
    f.output->setPathAndSheet(f.path(fileName), QString());
    f.run();
    QCOMPARE(f.output->status(), NodeStatus::Error);
    const QString expanded = f.path("out.exe");
    QVERIFY2(f.output->warnings().contains(
                 QString("The extension for this file is blocked in 'Preferences>Output Extensions':\n%1")
                     .arg(blockedPath == "%1" ? f.path(fileName) : expanded)),
             qPrintable(f.output->warningsText(false, "")));
    // The pattern catches a file under either name, with the placeholder filled in or left as it
    // was.
    QVERIFY(QDir(f.dir.path()).entryList({"out*"}).isEmpty());
}

void TstOutputNode::extensionOfAnotherType()
{
    OutputFixture f(people(), FileType::Json, "out.csv");
    f.run();
    QCOMPARE(f.output->status(), NodeStatus::UpToDate);
    // A suffix that does not fit the type is worth a warning, yet the file is written under the
    // name the user gave, with JSON in it.
    QVERIFY(f.output->warnings().contains(QString("'%1' extension is 'csv' but file type is JSON").arg(f.path("out.csv"))));
    QVERIFY(fileBytes(f.path("out.csv")).startsWith("[\r\n"));
}

void TstOutputNode::jsonTypes()
{
    QList<QStringList> rows;
    // Two rows hold "true" and five hold "maybe", so a boolean reading fits the start of the flag
    // column but not the whole of it.
    for (int i = 0; i < 7; ++i)
        rows << QStringList{QString::number(i), i < 2 ? "true" : "maybe", "x"};
    OutputFixture f(table({"n", "flag", "s"}, rows), FileType::Json, "out.json");
    f.run();
    // Automatic looks at the first 100 rows: flag holds "maybe", so it is a string.
    QCOMPARE(f.output->infoMessages().join('|'),
             (QStringList{"Line endings=Automatic sets line endings as Windows (CRLF), set 'Line endings' option to change",
                          "Value types=Automatic sets JSON column types as:", "n: Number", "flag: String", "s: String",
                          "Set 'Value types' option to change", QString("Created file '%1'").arg(native(f.path("out.json")))})
                 .join('|'));
    QVERIFY(!fileBytes(f.path("out.json")).startsWith(Bom));

    f.output->setJsonTypes(JsonTypesMode::Manual);
    // One type per column, in column order: n is left automatic, flag is forced to Boolean and s
    // to Number.
    f.output->setJsonColumnTypes({JsonValueType::Automatic, JsonValueType::Boolean, JsonValueType::Number});
    f.run();
    // Issues come row by row, and within a row by column. The first two rows give one each for
    // 'x', and later rows give 'maybe' and then 'x'. That is 7 for s and 5 for flag, 12 in all:
    // five are spelled out and seven are counted.
    QStringList expected{"'x' not of type Number in column 3.", "'x' not of type Number in column 3.",
                         "'maybe' not of type Boolean in column 2.", "'x' not of type Number in column 3.",
                         "'maybe' not of type Boolean in column 2.", "+ 7 other JSON type issues", ""};
    QCOMPARE(f.output->warnings().join('|'), expected.join('|'));
}

void TstOutputNode::xmlTagNames()
{
    // "_id" and "ok.x-1" are valid names and so are absent from the warning. The others break one
    // rule each or mix two: a bad first character, the reserved "xml" in any case, a leading
    // digit, a space, and an ampersand. A space becomes "-" and the ampersand "_".
    OutputFixture f(table({"_id", "!attr", "XmlData", "2nd", "a b&c", "a b", "ok.x-1"}, {{"1", "2", "3", "4", "5", "6", "7"}}),
                    FileType::Xml, "out.xml");
    f.run();
    QCOMPARE(f.output->status(), NodeStatus::UpToDate);
    // The names that are no XML names are made ones, and said once.
    QCOMPARE(f.output->warnings(),
             QStringList{"XML names start with a letter or '_', hold only letters, digits, '_', '-' and '.', and do "
                         "not start with 'xml': names written otherwise: column '!attr': element '!attr' written as "
                         "'attr'; column 'XmlData': element 'XmlData' written as '_XmlData'; column '2nd': element "
                         "'2nd' written as '_2nd'; column 'a b&c': element 'a b&c' written as 'a-b_c'; column 'a b': "
                         "element 'a b' written as 'a-b'."});
    const QByteArray xml = fileBytes(f.path("out.xml"));
    QVERIFY(xml.startsWith(Bom + "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- File created by Mirovane v"));
}

void TstOutputNode::placeholders_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // An alias alone stands for the file name without its suffix, joined by "_" to the sheet when
    // there is one: may.xlsx with sheet Q2 gives "may_Q2".
    QTest::newRow("alias with sheet") << "{sales}" << "may_Q2";
    QTest::newRow("file name") << "{sales.fname}" << "may";
    QTest::newRow("suffix") << "{sales.ext}" << "xlsx";
    QTest::newRow("sheet") << "{sales.sheet}" << "Q2";
    QTest::newRow("folder") << "{sales.folder}" << "/in";
    QTest::newRow("case-sensitive") << "{Date}{SALES}" << "{Date}{SALES}";
    // What cannot be resolved stays in the text as it was written, and does not turn into nothing.
    QTest::newRow("unknown alias") << "{nobody.fname}" << "{nobody.fname}";
    QTest::newRow("document") << "{transformfname}" << "plan";
}

void TstOutputNode::placeholders()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    OutputFixture f(people());
    // Neither this document nor the sales workbook exists. Expansion works on the text of the
    // paths alone.
    f.documentPath = "/work/plan.transform";
    auto *sales = new SourceNode(people(), "sales", "/in/may.xlsx", "Q2", int(FileType::ExcelXlsx));
    f.scene.addNode(sales);
    QString path = text;
    QString sheet = text;
    // Both arguments are changed in place, so each starts as its own copy of the text and is
    // checked by itself.
    f.output->expandPathVariables(path, sheet);
    QCOMPARE(path, expected);
    QCOMPARE(sheet, expected);
}

void TstOutputNode::placeholderValuesCannotAddFolders()
{
    OutputFixture f(people());
    // The dots, slashes and colon would each mean something in a path. The six characters of
    // "../../" become six underscores and the colon one more.
    auto *odd = new SourceNode(people(), "odd", f.path("x.csv"), "../../up:here", int(FileType::ExcelXlsx));
    f.scene.addNode(odd);
    QString path = f.path("out_{odd.sheet}.csv");
    QString sheet = "{odd}";
    f.output->expandPathVariables(path, sheet);
    // The seven underscores after "out" are the one in the pattern and the six from the sheet
    // name. The fixture's own folder separators are untouched, as only values put in by
    // placeholders are cleaned.
    QCOMPARE(path, f.path("out_______up_here.csv"));
    QCOMPARE(sheet, QString("x_______up_here"));

    QString stamp = "{date}_{version}";
    // expandPathVariables() changes both arguments by reference, so even an unused sheet needs a
    // variable.
    QString none;
    f.output->expandPathVariables(stamp, none);
    // Dots in the version become "_", so a version 1.2.3 would read "v1_2_3".
    QCOMPARE(stamp, QDate::currentDate().toString("yyyy_MM_dd") + "_v" + QString(MIROVANE_VERSION).replace('.', '_'));
}

void TstOutputNode::batchOutputPath()
{
    OutputFixture f(people());
    f.output->setPathAndSheet("/out/result.csv", QString());
    // With the second argument true, "_{in}" goes in front of the suffix, which keeps the results
    // of several inputs apart. A path that already has a placeholder is left alone, and so is one
    // without a suffix.
    QCOMPARE(f.output->batchOutputPath(false, true), QString("/out/result_{in}.csv"));
    QCOMPARE(f.output->batchOutputPath(false, false), QString("/out/result.csv"));
    f.output->setPathAndSheet("/out/result_{date}.csv", QString());
    QCOMPARE(f.output->batchOutputPath(false, true), QString("/out/result_{date}.csv"));
    f.output->setPathAndSheet("/out/result", QString());
    QCOMPARE(f.output->batchOutputPath(false, true), QString("/out/result"));
}

void TstOutputNode::columnOptionsBind()
{
    OutputOptions options;
    // Stored options come as plain texts, because the columns they refer to are not known until an
    // input is connected.
    options.columnOptionsPending = true;
    options.multiFileColumnText = "3";
    // Five entries, one per column. 2 means Date and 4 Number, while the unknown 9 and the
    // non-number x both fall back to Automatic, as the expected list below shows.
    options.excelFormatsText = QStringList{"0", "2", "9", "x", "4"}.join(QChar(0x1F));
    options.jsonTypesText = "0^4";
    OutputFixture f(table({"a", "b", "c", "d", "e"}, {{"1", "2", "3", "4", "5"}}));
    auto *loaded = new OutputNode(7, QString(), "o", FileType::ExcelXlsx, f.path("o.xlsx"), "S", Delimiter::Comma,
                                  QChar('*'), "UTF-8", options);
    f.scene.addNode(loaded);
    loaded->setPos(300, 200);
    f.scene.addConnection(f.source, loaded);
    // Adding the connection does not bind the options by itself. Until inputsChanged() they stay
    // pending and can be read back as the texts they came as.
    QVERIFY(loaded->columnOptionsPending());
    QCOMPARE(loaded->excelFormatsText(), options.excelFormatsText);

    // Binds the texts to the columns of the source and clears them, so that an option does not
    // live in two forms.
    loaded->inputsChanged();
    QVERIFY(!loaded->columnOptionsPending());
    QVERIFY(loaded->excelFormatsText().isEmpty());
    // This number counts from 1, so the stored "3" comes back as 3. The per-column getters below
    // count from 0.
    QCOMPARE(loaded->multiFileColumnNumber(), 3);
    loaded->setExcelOutput(ExcelFormatsMode::Manual);
    loaded->setJsonTypes(JsonTypesMode::Manual);
    QCOMPARE(excelCellFormatsToInts(loaded->excelColumnFormats()),
             (QList<int>{int(ExcelCellFormat::Automatic), int(ExcelCellFormat::Date), int(ExcelCellFormat::Automatic),
                         int(ExcelCellFormat::Automatic), int(ExcelCellFormat::Number)}));
    QCOMPARE(loaded->jsonTypeForColumn(1), JsonValueType::RawData);

    // A column inserted upstream moves the others; the options follow their columns.
    Dataset wider = f.source->dataset();
    // The new column goes in front, so each old one moves up by one: the file column from number 3
    // to 4, Date from index 1 to 2 and Number from index 4 to 5.
    wider.prependColumn();
    wider.setColumnName(0, "new");
    f.source->setTable(wider);
    QCOMPARE(loaded->multiFileColumnNumber(), 4);
    QCOMPARE(loaded->excelFormatForColumn(2), ExcelCellFormat::Date);
    QCOMPARE(loaded->excelFormatForColumn(5), ExcelCellFormat::Number);

    // Branch duplication renumbers the producing item.
    const ColumnId old = loaded->multiFileColumn();
    // The map leads from the old item id to the new one. The serial part of a ColumnId stays, so a
    // reference still means the same column of the renumbered item.
    loaded->updateColumnReferences({{old.id(), 99}});
    QCOMPARE(loaded->multiFileColumn(), ColumnId(99, old.serial()));
    // Only the two columns with a format of their own have entries, with the serials 2 and 5 of
    // the second and fifth columns. Automatic ones are not stored.
    QCOMPARE(loaded->excelFormatTable().keys(), (QList<ColumnId>{ColumnId(99, 2), ColumnId(99, 5)}));
}

void TstOutputNode::columnOptionsWaitForColumns()
{
    OutputOptions options;
    options.columnOptionsPending = true;
    options.multiFileColumnText = "2";
    // The braces matter: with round brackets the line would declare a function that takes a
    // function, not an object.
    OutputFixture f{Dataset()};
    auto *loaded = new OutputNode(8, QString(), "o", FileType::DelimitedText, f.path("o.csv"), QString(),
                                  Delimiter::Comma, QChar('*'), "UTF-8", options);
    f.scene.addNode(loaded);
    f.scene.addConnection(f.source, loaded);
    // An input that has no table yet (one that failed) must not swallow the stored options.
    loaded->inputsChanged();
    QVERIFY(loaded->columnOptionsPending());
    QCOMPARE(loaded->multiFileColumnText(), QString("2"));
    // Once the table has columns, the next inputsChanged() can bind the stored number. The pending
    // flag is what lets the item try again.
    f.source->setTable(people());
    loaded->inputsChanged();
    QVERIFY(!loaded->columnOptionsPending());
    QCOMPARE(loaded->multiFileColumnNumber(), 2);
}

void TstOutputNode::resolvedTypes()
{
    // Blank cells do not count against a type: n stays a number and b a boolean, in any letter
    // case. s mixes "1" with "yes", and "007" would lose its zeros as a number, so both become
    // strings. JSON has no date type, so d is a string too.
    OutputFixture f(table({"n", "b", "s", "z", "d"}, {{"1", "true", "1", "007", "2024-01-05"},
                                                      {"2.5", "FALSE", "yes", "", "2024-02-06"},
                                                      {"", "", "", "", ""}}));
    // The fixture is not run here, so the source is marked as up to date by hand.
    f.source->setStatus(NodeStatus::UpToDate, false);
    const JsonTypeMap json = f.output->resolvedJsonTypes();
    QCOMPARE(json.values(), (QList<JsonValueType>{JsonValueType::Number, JsonValueType::Boolean, JsonValueType::String,
                                                  JsonValueType::String, JsonValueType::String}));
    // Set before the Excel formats are resolved, which is when the formats for dates are looked
    // for.
    Settings::current()->setValue("date_formats", "yyyy-MM-dd");
    DateFormatMap dates;
    const ExcelFormatMap excel = f.output->resolvedExcelFormats(&dates);
    QCOMPARE(excel.value(0), ExcelCellFormat::Number);
    QCOMPARE(excel.value(1), ExcelCellFormat::Boolean);
    QCOMPARE(excel.value(2), ExcelCellFormat::Text);
    f.output->setExcelOutput(ExcelFormatsMode::General);
    // Cleared so that the last check shows what the General setting alone adds to the map, which
    // is nothing.
    dates.clear();
    QCOMPARE(f.output->resolvedExcelFormats(&dates).values(), QVector<ExcelCellFormat>(5, ExcelCellFormat::General).toList());
    QVERIFY(dates.isEmpty());
}

void TstOutputNode::propertiesCompare()
{
    OutputFixture f(people());
    // A clone is not added to the scene, so the test owns it and deletes it at the end.
    OutputNode *copy = static_cast<OutputNode *>(f.output->clone());
    // Past the item's own part (id, connections, status), which a detached copy cannot share.
    QCOMPARE(copy->properties().mid(5), f.output->properties().mid(5));
    f.run();
    // The written path is no part of what an undo step compares.
    QCOMPARE(copy->properties().mid(5), f.output->properties().mid(5));
    // Shows that the comparison can fail: a different file column must make the lists differ, or
    // an undo step would miss the change.
    copy->setMultiFileColumn(f.source->dataset().columnId(1));
    QVERIFY(copy->properties().mid(5) != f.output->properties().mid(5));
    delete copy;
}

void TstOutputNode::cloneKeepsPendingTexts()
{
    OutputOptions options;
    options.columnOptionsPending = true;
    options.multiFileColumnText = "2";
    options.excelFormatsText = "1^2";
    options.jsonTypesText = "3";
    // The item has no input, so its options cannot be bound and are still texts when it is cloned.
    // A clone that copied only bound options would lose them.
    OutputNode loaded(9, "c", "o", FileType::ExcelXlsx, "/x/o.xlsx", "S", Delimiter::Comma, QChar('*'), "UTF-8",
                      options);
    // clone() returns the base type, hence the cast, and the pointer owns the copy because no
    // scene does.
    std::unique_ptr<OutputNode> copy(static_cast<OutputNode *>(loaded.clone()));
    QVERIFY(copy->columnOptionsPending());
    QCOMPARE(copy->multiFileColumnText(), QString("2"));
    QCOMPARE(copy->excelFormatsText(), QString("1^2"));
    QCOMPARE(copy->jsonTypesText(), QString("3"));
    QCOMPARE(copy->id(), 9);
}

// The .moc file is included after the class because Q_OBJECT is used in a source file here, and
// the generated code needs the full class definition.
MIROVANE_TEST_MAIN(TstOutputNode)
#include "tst_outputnode.moc"
