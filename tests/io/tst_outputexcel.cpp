/*
 * Drives the Excel output node end to end and judges it by its status, its messages and what it
 * leaves on disk. A test builds a fixture around a small dataset, prepares any workbook or
 * template that must be there beforehand, sets the node's options, runs it, and then loads the
 * file again to compare sheets, cells and formats. Where a write has to be refused, the file's
 * bytes are taken before the run and compared after it. Two readers check the results: the
 * program's own sheet reader and, where Python packages are installed, an independent one. The
 * slots that fill test data hand their rows to the test of the same name, with enums carried as
 * plain integers.
 */
#include "io/ExcelSheetReader.h"
#include "io/ExcelSheetWriter.h"
#include "io/OutputNode.h"
#include "io/workbook/Workbook.h"
#include "io/workbook/WorkbookFont.h"
#include "io/workbook/WorkbookFormat.h"
#include "io/workbook/WorkbookTestUtil.h"
#include "io/workbook/Worksheet.h"
#include "outputtestnodes.h"
#include "outputtestutil.h"
#include "TableRows.h"
#include "testmain.h"

#include <QFile>
#include <QFileInfo>

using outputtest::fileBytes;
using outputtest::OutputFixture;
using outputtest::table;

namespace {

// One column and one row, so a sheet written with a header reads back as "n", "new", while rows
// appended below an existing header add just "new".
Dataset fresh()
{
    return table({"n"}, {{"new"}});
}

// Opening for writing alone truncates the file, so the new bytes replace the former content
// entirely. The file is closed when f leaves scope, before the caller runs the node.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

using WorkbookTestUtil::load;
using WorkbookTestUtil::sheetNamed;
using WorkbookTestUtil::sheetNames;

// A column of a sheet read back the way an input item reads it.
QStringList readColumn(FileType type, const QString &path, const QString &sheet, int column)
{
    // The sheet's header row comes back as the first value, which is why the expected lists in the
    // tests start with the column name.
    Dataset d;
    ExcelSheetReader::Counters counters;
    QString error;
    // A sheet that can't be read gives a one-entry list holding the reason, so the comparison in
    // the calling test fails and prints that reason instead of a bare size mismatch.
    if (!ExcelSheetReader::readExcelSheet(int(type), path, sheet, false, false, false, 0, false, false, d, counters, error))
        return {QStringLiteral("unreadable: ") + error};
    QStringList values;
    for (int r = 0; r < d.rowCount(); ++r)
        values << rowTexts(d, RowIndex(r)).value(column);
    return values;
}

// A workbook with the sheet A (a header, two rows, a link) and the sheet B.
void writeTwoSheets(const QString &path)
{
    // The order of the two writes matters: the first creates the file with A, the second adds B to
    // it, and writeModes expects the names in that order. Column 0 of A is given the Hyperlink
    // format, so its cells have links that an overwrite must remove and an append must keep. A
    // failed check returns from this helper, not from the test that called it.
    QString error;
    QVERIFY2(writeExcelSheet(FileType::ExcelXlsx, path, table({"h"}, {{"old1"}, {"old2"}}),
                             outputtest::sheetOptions("A", true, false, {{0, ExcelCellFormat::Hyperlink}}), &error),
             qPrintable(error));
    QVERIFY2(writeExcelSheet(FileType::ExcelXlsx, path, table({"b"}, {{"keep"}}), outputtest::sheetOptions("B", true),
                             &error),
             qPrintable(error));
}

// Wraps the template writer in a check, so a template that could not be made is reported here and
// not as missing styling later on.
void writeTemplate(const QString &path, FileType type = FileType::ExcelXlsx)
{
    QVERIFY(WorkbookTestUtil::writeStyleTemplate(path, type));
}

// Returns the first worksheet part in name order that has cell data, as raw XML. Other parts under
// the same folder, such as relationship files, are passed over by the search for the sheetData
// element. An empty result means that none was found, so callers must check for it before they
// count anything in it.
QByteArray sheetXml(const QString &path)
{
    const QMap<QString, QByteArray> parts = WorkbookTestUtil::packageParts(path);
    for (auto it = parts.constBegin(); it != parts.constEnd(); ++it)
        if (it.key().startsWith("xl/worksheets/") && it.value().contains("<sheetData"))
            return it.value();
    return QByteArray();
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot whose name ends in
// _data is not a test itself: it is called before the slot it is named after and supplies the rows
// that QFETCH reads there, so the two names must be changed together.
class TstOutputExcel : public QObject
{
    Q_OBJECT

private slots:
    void writeModes_data();
    void writeModes();
    void newModeOnExistingWorkbook();
    void sheetNameRefused_data();
    void sheetNameRefused();
    void unreadableWorkbookIsNeverOverwritten_data();
    void unreadableWorkbookIsNeverOverwritten();
    void failedSaveEndsInError_data();
    void failedSaveEndsInError();
    void automaticFormatsListed();
    void automaticNumbersKeepTheirText_data();
    void automaticNumbersKeepTheirText();
    // Qt Test finds the data by the name of the test, so sharing the two rows, xlsx and xls, takes
    // a forwarding slot. Both tests must therefore fetch the same columns, type and fileName.
    void longTextsCutToACell_data() { automaticNumbersKeepTheirText_data(); }
    void longTextsCutToACell();
    void xlsOutputReadsBack();
    void styleTemplate_data();
    void styleTemplate();
    void styleTemplateKeepsDefaultSizes();
    void rewritingASheetAddsNoStyles_data();
    void rewritingASheetAddsNoStyles();
};

void TstOutputExcel::writeModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("overwriteSheet");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("sheet");
    // The names of the sheets expected after the run, in workbook order.
    QTest::addColumn<QStringList>("sheets");
    QTest::addColumn<QStringList>("column"); // the written sheet's first column, header row included
    // Here %1 stands for the path of the written file, which is known once the fixture exists.
    QTest::addColumn<QString>("report");
    const int overwrite = int(WriteMode::Overwrite);
    const int append = int(WriteMode::Append);
    const int file = int(ExcelOverwrite::File);
    const int sheet = int(ExcelOverwrite::Sheet);
    QTest::newRow("overwrite one sheet keeps the others")
        << overwrite << sheet << true << "A" << QStringList{"A", "B"} << QStringList{"n", "new"}
        << "Overwrote sheet '%1[A]'";
    QTest::newRow("overwrite the file") << overwrite << file << true << "A" << QStringList{"A"}
                                        << QStringList{"n", "new"} << "Overwrote file '%1'";
    // The dataset's column is named n and the sheet's is h. The old header stays, n is not
    // written, and "new" lands below the old rows. A linked cell reads back as two parts joined by
    // a bar, here the same text twice.
    QTest::newRow("append below the sheet's rows without a header")
        << append << sheet << true << "A" << QStringList{"A", "B"}
        << QStringList{"h", "old1|old1", "old2|old2", "new"} // the old links stay
        << "Appended sheet '%1[A]'";
    // Sheet C has no rows to append to, so the header goes in as on a first write, though the
    // message still says "Appended".
    QTest::newRow("append to a new sheet writes its header")
        << append << sheet << true << "C" << QStringList{"A", "B", "C"} << QStringList{"n", "new"}
        << "Appended sheet '%1[C]'";
    // With no workbook on disk, Append reports a created file and writes the header.
    QTest::newRow("append to a missing workbook") << append << sheet << false << "A" << QStringList{"A"}
                                                  << QStringList{"n", "new"} << "Created file '%1'";
    // Without a sheet name the data goes to a sheet called Mirovane, and the reported path has no
    // sheet in brackets.
    QTest::newRow("no sheet name") << overwrite << sheet << false << "" << QStringList{"Mirovane"}
                                   << QStringList{"n", "new"} << "Created file '%1'";
}

void TstOutputExcel::writeModes()
{
    QFETCH(int, mode);
    QFETCH(int, overwriteSheet);
    QFETCH(bool, existing);
    QFETCH(QString, sheet);
    QFETCH(QStringList, sheets);
    QFETCH(QStringList, column);
    QFETCH(QString, report);
    OutputFixture f(fresh(), FileType::ExcelXlsx, "out.xlsx", sheet);
    const QString path = f.path("out.xlsx");
    // The workbook must be in place before the run, since the node's choice between creating,
    // appending and overwriting depends on what is on disk.
    if (existing)
        writeTwoSheets(path);
    f.output->setWriteMode(WriteMode(mode));
    f.output->setOverwriteSheet(overwriteSheet);
    f.run();
    QCOMPARE(f.output->status(), NodeStatus::UpToDate);
    // The list must hold the message as a whole entry. For sheet A the pattern "Overwrote sheet
    // '%1[A]'" becomes the full path followed directly by [A].
    QVERIFY2(f.output->infoMessages().contains(report.arg(path)), qPrintable(f.output->infoMessages().join('\n')));
    // Excel outputs have no line endings to tell about.
    for (const QString &line : f.output->infoMessages())
        QVERIFY(!line.startsWith("Line endings"));

    // An empty text means that no problem was found in the package. This is checked apart from
    // loading, as our own reader might accept a package that breaks the format's rules.
    QCOMPARE(WorkbookTestUtil::packageProblem(path), QString());
    auto book = load(path);
    QVERIFY(book);
    QCOMPARE(sheetNames(*book), sheets);
    const QString written = sheet.isEmpty() ? QString("Mirovane") : sheet;
    QCOMPARE(readColumn(FileType::ExcelXlsx, path, written, 0), column);
    // B is there when an existing workbook was kept, and its content must then be untouched. The
    // row that overwrites the whole file expects no B and skips this.
    if (sheets.contains("B"))
        QCOMPARE(readColumn(FileType::ExcelXlsx, path, "B", 0), (QStringList{"b", "keep"}));
    // Replacing a sheet takes its old links with it.
    if (written == "A" && column.size() == 2)
        QCOMPARE(sheetNamed(*book, "A")->hyperlinkCount(), 0);
    // The written path names the sheet in brackets when one was set, and is the bare file path
    // otherwise, even though the data went to the Mirovane sheet.
    QCOMPARE(f.output->writtenPath(true), sheet.isEmpty() ? path : QString("%1[%2]").arg(path, sheet));
}

void TstOutputExcel::newModeOnExistingWorkbook()
{
    OutputFixture f(fresh(), FileType::ExcelXlsx, "out.xlsx", "A");
    const QString path = f.path("out.xlsx");
    writeTwoSheets(path);
    // Bytes are compared instead of cells, so that even rewriting the file with equal content
    // would count as touching it.
    const QByteArray before = fileBytes(path);
    f.output->setWriteMode(WriteMode::New);
    f.run();
    QCOMPARE(f.output->status(), NodeStatus::Error);
    QVERIFY(f.output->infoMessages().contains(QString("Write mode='New' and '%1' already exists").arg(path)));
    QCOMPARE(fileBytes(path), before);

    // A workbook that is not there yet is created.
    f.output->setPathAndSheet(f.path("new.xlsx"), "A");
    // The write mode is still New from the first run. Only the path has changed, so this shows
    // that the refusal depends on the file being there and that the node recovers from its error.
    f.run();
    QCOMPARE(f.output->status(), NodeStatus::UpToDate);
    QVERIFY(f.output->infoMessages().contains(QString("Created file '%1'").arg(f.path("new.xlsx"))));
    QCOMPARE(readColumn(FileType::ExcelXlsx, f.path("new.xlsx"), "A", 0), (QStringList{"n", "new"}));
}

void TstOutputExcel::sheetNameRefused_data()
{
    QTest::addColumn<QString>("sheet");
    // The reasons begin with a line break because they are appended directly to the first line of
    // the warning.
    QTest::addColumn<QString>("reasons");
    // The name has two forbidden characters, '/' and ':'. The warning is compared as a whole
    // entry, so a second reason for ':' would make the test fail.
    QTest::newRow("first forbidden character only") << "a/b:c" << "\n'/' is not allowed in Excel sheet names.";
    QTest::newRow("too long") << QString(40, 'x')
                              << "\nSheet name length is 40 characters. Excel maximum sheet name length is 31 characters.";
    QTest::newRow("reserved in another case") << "History" << "\n'History' is a reserved Excel sheet name.";
    QTest::newRow("apostrophe at the end")
        << "sales'" << "\nApostrophes (') are not allowed at the start or end of Excel sheet names.";
}

void TstOutputExcel::sheetNameRefused()
{
    QFETCH(QString, sheet);
    QFETCH(QString, reasons);
    // Into an existing workbook, whose other sheets must survive the refusal.
    OutputFixture f(fresh(), FileType::ExcelXlsx, "out.xlsx", sheet);
    const QString path = f.path("out.xlsx");
    writeTwoSheets(path);
    // Taken after both sheets are written and before the run, so any write to the file shows up as
    // a difference.
    const QByteArray before = fileBytes(path);
    f.run();
    QCOMPARE(f.output->status(), NodeStatus::Error);
    QVERIFY2(f.output->warnings().contains(QString("Unable to add sheet to '%1'.").arg(path) + reasons),
             qPrintable(f.output->warnings().join('\n')));
    QCOMPARE(fileBytes(path), before);
}

void TstOutputExcel::unreadableWorkbookIsNeverOverwritten_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("overwriteSheet");
    // Both cases have to read the old workbook to keep its other content, so a file that can't be
    // read must stop the write instead of being taken for an empty one.
    QTest::newRow("overwrite one sheet") << int(WriteMode::Overwrite) << int(ExcelOverwrite::Sheet);
    QTest::newRow("append") << int(WriteMode::Append) << int(ExcelOverwrite::Sheet);
}

void TstOutputExcel::unreadableWorkbookIsNeverOverwritten()
{
    QFETCH(int, mode);
    QFETCH(int, overwriteSheet);
    OutputFixture f(fresh(), FileType::ExcelXlsx, "out.xlsx", "A");
    const QString path = f.path("out.xlsx");
    // A truncated package: the start of a real workbook.
    writeTwoSheets(path);
    // A zip package has its directory at the end of the file. The first 200 bytes still look like
    // the start of a package, but the directory is gone and the workbook can't be loaded.
    const QByteArray damaged = fileBytes(path).left(200);
    writeBytes(path, damaged);
    f.output->setWriteMode(WriteMode(mode));
    f.output->setOverwriteSheet(overwriteSheet);
    f.run();
    QCOMPARE(f.output->status(), NodeStatus::Error);
    QVERIFY2(f.output->warningsText(false, "").contains(QString("Unable to load Excel workbook '%1' information.").arg(path)),
             qPrintable(f.output->warningsText(false, "")));
    QCOMPARE(fileBytes(path), damaged);
}

void TstOutputExcel::failedSaveEndsInError_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("fileName");
    // The parent "plain" is a regular file, so no file can be created below it. Unlike a folder
    // without write permission, this also fails for a user with full rights, and the system gives
    // the reason "Not a directory" that the test looks for.
    QTest::newRow("xlsx below a regular file") << int(FileType::ExcelXlsx) << "plain/out.xlsx";
    QTest::newRow("xls below a regular file") << int(FileType::ExcelXls) << "plain/out.xls";
}

void TstOutputExcel::failedSaveEndsInError()
{
    QFETCH(int, type);
    QFETCH(QString, fileName);
    OutputFixture f(fresh(), FileType(type), fileName, "S");
    // This blocks the path and must come before the run. With no file named plain, the write would
    // not fail for the reason expected here.
    writeBytes(f.path("plain"), "x");
    f.run();
    QCOMPARE(f.output->status(), NodeStatus::Error);
    QCOMPARE(f.output->statusText(), QString("Error writing"));
    // The message, and the writer's reason beside it.
    QVERIFY2(f.output->warningsText(false, "").contains(QString("Unable to save to '%1'. If this file is already open, close it "
                                                                "and click the write to file button in the 'Data' tab.\nError: ")
                                                            .arg(f.path(fileName)))
                 && f.output->warningsText(false, "").contains("Not a directory"),
             qPrintable(f.output->warnings().join('\n')));
    // A failed save must not also report success, so no message may start like those of a finished
    // write.
    for (const QString &info : f.output->infoMessages())
        QVERIFY(!info.startsWith("Created") && !info.startsWith("Overwrote"));
    // The file in the way must be left as it was, neither replaced by a folder nor written to.
    QCOMPARE(fileBytes(f.path("plain")), QByteArray("x"));
}

void TstOutputExcel::automaticFormatsListed()
{
    // One column for each type that is detected. The flags differ in letter case and still count
    // as Boolean, while name holds "Ann" and "7", and the single text makes the whole column Text.
    const Dataset d = table({"num", "flag", "when", "clock", "name"},
                            {{"1.5", "true", "2024-03-05", "08:30:15", "Ann"}, {"-2", "FALSE", "2024-12-31", "17:05:00", "7"}});
    OutputFixture f(d, FileType::ExcelXlsx, "out.xlsx", "S");
    f.run();
    QCOMPARE(f.output->status(), NodeStatus::UpToDate);
    const QStringList listed{"Formatting=Automatic sets Excel column formats as:", "num: Number", "flag: Boolean",
                             "when: Date", "clock: Time", "name: Text", "Set 'Formatting' option to change"};
    // Joining the messages before searching checks that the lines follow each other directly and
    // in this order. A lookup of each line by itself would not notice a line out of place.
    QString joined = f.output->infoMessages().join('|');
    QVERIFY2(joined.contains(listed.join('|')), qPrintable(joined));

    QCOMPARE(WorkbookTestUtil::packageProblem(f.path("out.xlsx")), QString());
    auto book = load(f.path("out.xlsx"));
    QVERIFY(book);
    // Row 0 of the sheet is the header, so dataset row r is found in sheet row r + 1: the "-2" of
    // the second data row is cell (2, 0).
    Worksheet *s = book->sheetAt(0);
    QCOMPARE(s->cellKind(1, 0), Worksheet::NumberCell);
    QCOMPARE(s->readNumber(2, 0), -2.0);
    QCOMPARE(s->cellKind(2, 1), Worksheet::BooleanCell);
    QVERIFY(s->isDateCell(1, 2));
    // A time of day counts as a date cell too, so this check alone does not tell Time from Date.
    QVERIFY(s->isDateCell(1, 3));
    // The "7" stays text, as the cell follows the type of its column and not its own look.
    QCOMPARE(s->cellKind(2, 4), Worksheet::TextCell);
    QCOMPARE(readColumn(FileType::ExcelXlsx, f.path("out.xlsx"), "S", 2),
             (QStringList{"when", "2024-03-05", "2024-12-31"}));

    // The list comes also when the write fails.
    writeBytes(f.path("plain"), "x");
    // The same node now gets a path below a regular file, so the formats must be listed even
    // though nothing can be saved.
    f.output->setPathAndSheet(f.path("plain/out.xlsx"), "S");
    f.run();
    QCOMPARE(f.output->status(), NodeStatus::Error);
    joined = f.output->infoMessages().join('|');
    QVERIFY2(joined.contains(listed.join('|')), qPrintable(joined));
}

void TstOutputExcel::automaticNumbersKeepTheirText_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("xlsx") << int(FileType::ExcelXlsx) << "ids.xlsx";
    QTest::newRow("xls") << int(FileType::ExcelXls) << "ids.xls";
}

// Formatting Automatic types a column of numbers Number, and writes a value of it as a number only
// where the number gives its text back: a zero leading another digit (a postcode), more than 15
// significant digits (a card number) or a signed zero stay text cells, as other programs read
// them back.
void TstOutputExcel::automaticNumbersKeepTheirText()
{
    QFETCH(int, type);
    QFETCH(QString, fileName);
    // The values sit on both sides of each limit. 123456789012345 has 15 digits and becomes a
    // number, 1234567890123456 has 16 and stays text. 100000000000000000000 is longer still but
    // has one significant digit, so it becomes a number as well. 1e5 is also written as a number
    // and reads back as 100000.
    const QStringList values{"007", "0.5", "010.5", "123456789012345", "1234567890123456", "-0", "1e5",
                             "12345678901234567890", "0", "-12.25", "100000000000000000000"};
    QList<QStringList> rows;
    for (const QString &value : values)
        rows << QStringList{value};
    OutputFixture f(table({"v"}, rows), FileType(type), fileName, "Ids");
    f.run();
    QCOMPARE(f.output->status(), NodeStatus::UpToDate);
    // The column is still reported as Number although some of its cells are written as text: the
    // choice is made for each value.
    QVERIFY2(f.output->infoMessages().contains("v: Number"), qPrintable(f.output->infoMessages().join('\n')));
    const QString path = f.path(fileName);
    // Read back by the program's own input: the texts that stayed text are the values as written.
    QCOMPARE(readColumn(FileType(type), path, "Ids", 0),
             (QStringList{"v", "007", "0.5", "010.5", "123456789012345", "1234567890123456", "-0", "100000",
                          "12345678901234567890", "0", "-12.25", "100000000000000000000"}));
    // A file per value of a column before them: the columns after it keep their rule.
    const QString part = f.path("part" + fileName.mid(fileName.indexOf('.')));
    // Both rows name the same file, so one file with two rows results. The file column is not
    // written to it, which moves zip from dataset column 2 to sheet column 1. A rule looked up by
    // the wrong one of these positions would turn "007" into 7.
    OutputFixture multi(table({"n", "file", "zip"}, {{"5", part, "007"}, {"6", part, "010"}}), FileType(type),
                        fileName, "Ids");
    multi.output->setSingleOrMulti(OutputFilesMode::MultipleFiles);
    multi.output->setMultiFileColumn(multi.source->dataset().columnId(1));
    multi.run();
    QCOMPARE(multi.output->status(), NodeStatus::UpToDate);
    QVERIFY2(multi.output->warnings().isEmpty(), qPrintable(multi.output->warnings().join(QLatin1Char('\n'))));
    QCOMPARE(readColumn(FileType(type), part, QString(), 1), (QStringList{"zip", "007", "010"}));
    auto book = load(part, FileType(type));
    QVERIFY(book);
    QCOMPARE(book->sheetAt(0)->cellKind(1, 0), Worksheet::NumberCell);
    QCOMPARE(book->sheetAt(0)->cellKind(1, 1), Worksheet::TextCell);

    // QSKIP leaves the test function, so this part stands last. Checks added after it would not
    // run where the Python package is missing.
    const QString python = WorkbookTestUtil::pythonWith({FileType(type) == FileType::ExcelXls ? "xlrd" : "openpyxl"});
    if (python.isEmpty())
        QSKIP("python3-xlrd or python3-openpyxl is not installed");
    // The script skips the header and prints a line per cell, "n:" for a number and "s:" for a
    // text. In xlrd a ctype of 2 is a number. The conversion to float makes both readers print
    // alike, as openpyxl returns whole numbers as integers: 0 is printed as n:0.0 in either case.
    const QString script = FileType(type) == FileType::ExcelXls
        ? QStringLiteral("import sys,xlrd\ns=xlrd.open_workbook(sys.argv[1]).sheet_by_name('Ids')\n"
                         "for r in range(1,s.nrows):\n c=s.cell(r,0)\n"
                         " print(('n:%r' % float(c.value)) if c.ctype==2 else ('s:'+c.value))\n")
        : QStringLiteral("import sys,openpyxl\ns=openpyxl.load_workbook(sys.argv[1])['Ids']\n"
                         "for (c,) in s.iter_rows(min_row=2):\n"
                         " print(('s:'+c.value) if isinstance(c.value,str) else ('n:%r' % float(c.value)))\n");
    QString error;
    const QByteArray out = WorkbookTestUtil::runPython(python, script, {path}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts),
             (QStringList{"s:007", "n:0.5", "s:010.5", "n:123456789012345.0", "s:1234567890123456", "s:-0",
                          "n:100000.0", "s:12345678901234567890", "n:0.0", "n:-12.25", "n:1e+20"}));
}

// A text longer than a cell holds is cut to 32,767 characters, never within a character of two
// units, in both formats; the write says once how many cells were cut.
void TstOutputExcel::longTextsCutToACell()
{
    QFETCH(int, type);
    QFETCH(QString, fileName);
    // One character outside the basic plane, which a QString stores as two units.
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    // The character takes units 32767 and 32768, so a plain cut at 32767 would leave half of it.
    // It is dropped whole, and 32766 units remain.
    const QString split = QString(32766, 'c') + smile + "more";
    OutputFixture f(table({"t"}, {{QString(40000, 'a')}, {QString(32767, 'b')}, {split}, {"short"}}), FileType(type),
                    fileName, "Long");
    f.run();
    QCOMPARE(f.output->status(), NodeStatus::UpToDate);
    // The text of 40000 and the split one are cut. The text of exactly 32767 fits and must not be
    // counted, which gives 2. Comparing the whole list also rules out a further warning.
    QCOMPARE(f.output->warnings(),
             QStringList{"2 cell(s) hold more than the 32767 characters an Excel cell holds: their text is cut to 32767"});
    const QString path = f.path(fileName);
    QCOMPARE(readColumn(FileType(type), path, "Long", 0),
             (QStringList{"t", QString(32767, 'a'), QString(32767, 'b'), QString(32766, 'c'), "short"}));
    const QString python = WorkbookTestUtil::pythonWith({FileType(type) == FileType::ExcelXls ? "xlrd" : "openpyxl"});
    if (python.isEmpty())
        QSKIP("python3-xlrd or python3-openpyxl is not installed");
    // Python counts characters and not units, but no character of two units is left after the cut,
    // so the lengths agree with those in QString.
    const QString script = FileType(type) == FileType::ExcelXls
        ? QStringLiteral("import sys,xlrd\ns=xlrd.open_workbook(sys.argv[1]).sheet_by_name('Long')\n"
                         "print(' '.join(str(len(s.cell(r,0).value)) for r in range(1,s.nrows)))\n")
        : QStringLiteral("import sys,openpyxl\ns=openpyxl.load_workbook(sys.argv[1])['Long']\n"
                         "print(' '.join(str(len(c.value)) for (c,) in s.iter_rows(min_row=2)))\n");
    QString error;
    const QByteArray out = WorkbookTestUtil::runPython(python, script, {path}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(out.trimmed(), QByteArray("32767 32767 32766 5"));
}

void TstOutputExcel::xlsOutputReadsBack()
{
    QList<QStringList> rows;
    // With the header this makes 70001 rows, 4465 more than the 65536 that an xls sheet holds.
    for (int i = 0; i < 70000; ++i)
        rows << QStringList{QString::number(i), i % 2 ? "odd" : "even"};
    OutputFixture f(table({"i", "kind"}, rows), FileType::ExcelXls, "out.xls", "Data");
    f.run();
    const QString path = f.path("out.xls");
    // Too many rows for the format: said, and written all the same as far as it goes.
    QCOMPARE(f.output->status(), NodeStatus::UpToDate);
    QVERIFY(f.output->warnings().contains("The output dataset exceeds the maximum size for an Excel .xls file of "
                                          "65536 rows x 256 columns, it may be truncated by Excel (the Excel .xlsx "
                                          "format supports larger files)"));
    QVERIFY(f.output->infoMessages().contains(QString("Created file '%1'").arg(path)));
    // An OLE compound file, as the xls format is.
    QVERIFY(fileBytes(path).startsWith(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)));

    auto book = load(path, FileType::ExcelXls);
    QVERIFY(book);
    QCOMPARE(sheetNames(*book), QStringList{"Data"});
    Worksheet *s = book->sheetAt(0);
    QCOMPARE(s->readText(0, 1), QString("kind"));
    QCOMPARE(s->cellKind(1, 0), Worksheet::NumberCell);
    // The last sheet row has index 65535. The header takes row 0, so this row holds the data row
    // with i = 65534, an even number.
    QCOMPARE(s->readNumber(65535, 0), 65534.0);
    QCOMPARE(s->readText(65535, 1), QString("even"));
    // The end row is one past the last used row, so a full sheet gives 65536.
    QCOMPARE(s->endRow(), 65536);

    // A second run in Append mode into a new sheet of the same workbook keeps the first.
    OutputFixture g(table({"x"}, {{"1"}}), FileType::ExcelXls, "two.xls", "First");
    g.run();
    // The first run has created the workbook with the sheet First. Path, sheet and mode are
    // changed on the same node, as when a user edits the settings between two writes.
    g.output->setPathAndSheet(g.path("two.xls"), "Second");
    g.output->setWriteMode(WriteMode::Append);
    g.run();
    QCOMPARE(g.output->status(), NodeStatus::UpToDate);
    auto two = load(g.path("two.xls"), FileType::ExcelXls);
    QVERIFY(two);
    QCOMPARE(sheetNames(*two), (QStringList{"First", "Second"}));
    // The sheet is named Second and asked for as "second": the reader finds it whatever the case
    // of the letters.
    QCOMPARE(readColumn(FileType::ExcelXls, g.path("two.xls"), "second", 0), (QStringList{"x", "1"}));
}

void TstOutputExcel::styleTemplate_data()
{
    QTest::addColumn<QString>("templateText");
    QTest::addColumn<bool>("documentSaved");
    QTest::addColumn<QString>("message"); // %1 the folder of the test
    QTest::addColumn<bool>("styled");
    // The template's sheet is named Look. It is found in another case, and the message repeats the
    // name as it was typed.
    QTest::newRow("absolute path") << "%1/tpl.xlsx[look]" << false << "Copied styling from '%1/tpl.xlsx[look]'" << true;
    // The spaces around the path and inside the brackets are dropped, and the message shows the
    // resolved absolute path.
    QTest::newRow("relative to the saved document")
        << " tpl.xlsx[ Look ] " << true << "Copied styling from '%1/tpl.xlsx[Look]'" << true;
    QTest::newRow("relative without a saved document")
        << "tpl.xlsx[Look]" << false
        << "Relative file path for 'tpl.xlsx[Look]', but .transform not saved for it to be relative to" << false;
    // The sheet being written is Out, so "out" must be recognised as the same sheet in spite of
    // its case.
    QTest::newRow("the sheet being written")
        << "%1/out.xlsx[out]" << false
        << "Unable to copy styling from '%1/out.xlsx[out]: Cannot use a sheet as it's own style template." << false;
    QTest::newRow("missing template sheet")
        << "%1/tpl.xlsx[Gone]" << false
        << "Unable to copy styling from '%1/tpl.xlsx[Gone]: Unable to read sheet 'Gone' from '%1/tpl.xlsx'." << false;
    QTest::newRow("xls suffix in any case is read as xls")
        << "%1/tpl.XLS[Look]" << false << "Copied styling from '%1/tpl.XLS[Look]'" << true;
}

void TstOutputExcel::styleTemplate()
{
    QFETCH(QString, templateText);
    QFETCH(bool, documentSaved);
    QFETCH(QString, message);
    QFETCH(bool, styled);
    OutputFixture f(table({"a", "b"}, {{"1", "0.5"}, {"2", "0.25"}}), FileType::ExcelXlsx, "out.xlsx", "Out");
    const QString folder = f.dir.path();
    writeTemplate(f.path("tpl.xlsx"));
    writeTemplate(f.path("tpl.XLS"), FileType::ExcelXls);
    // The folder of the saved document is what a relative template path is resolved against. No
    // file needs to exist at this path for the test.
    if (documentSaved)
        f.documentPath = f.path("plan.transform");
    f.output->setExcelUseStyleTemplate(true);
    f.output->setExcelStyleTemplatePath(templateText.replace("%1", folder));
    f.run();
    // The template never decides the outcome: the data is written either way.
    QCOMPARE(f.output->status(), NodeStatus::UpToDate);
    message.replace("%1", folder);
    // A successful copy and a failed one may be reported in different lists, so the message is
    // accepted from either.
    QVERIFY2(f.output->infoMessages().contains(message) || f.output->warnings().contains(message),
             qPrintable(f.output->infoMessages().join('\n') + '\n' + f.output->warnings().join('\n')));

    const QString path = f.path("out.xlsx");
    QCOMPARE(WorkbookTestUtil::packageProblem(path), QString());
    auto book = load(path);
    QVERIFY(book);
    Worksheet *s = book->sheetAt(0);
    QCOMPARE(s->readText(0, 0), QString("a"));
    // Header and number come from the dataset, which shows that the template passes on its look
    // and not its cell values.
    QCOMPARE(s->readNumber(1, 0), 1.0);
    // Comparing the outcome with styled tests both directions in one line: without styling the
    // width must differ from the template's 30.
    QCOMPARE(s->columnWidth(0) == 30.0, styled);
    // The template is wider and taller than the output: its extra columns and rows count too.
    QCOMPARE(s->isColumnHidden(3), styled);
    QCOMPARE(s->isRowHidden(2), styled);
    QCOMPARE(s->rowHeight(2) == 40.0, styled);
    QCOMPARE(s->mergedRangeCount(), styled ? 1 : 0);
    QCOMPARE(s->cellFormat(1, 1)->numberFormatId() == 10, styled);
}

void TstOutputExcel::styleTemplateKeepsDefaultSizes()
{
    OutputFixture f(table({"a", "b", "c"}, {{"1", "2", "3"}, {"4", "5", "6"}}), FileType::ExcelXlsx, "out.xlsx",
                    "Out");
    writeTemplate(f.path("tpl.xlsx"));
    f.output->setExcelUseStyleTemplate(true);
    f.output->setExcelStyleTemplatePath(f.path("tpl.xlsx") + "[Look]");
    f.run();
    QVERIFY(f.output->infoMessages().contains(QString("Copied styling from '%1[Look]'").arg(f.path("tpl.xlsx"))));
    // Only the sized rows and columns of the template become custom sizes; the others keep
    // following the sheet's default.
    const QByteArray xml = sheetXml(f.path("out.xlsx"));
    QVERIFY(!xml.isEmpty());
    // The attributes are counted in the raw XML because a loaded sheet can report the same size
    // whether a row has its own or follows the default. One row and two columns are expected to
    // have their own.
    QCOMPARE(xml.count("customHeight=\"1\""), 1);
    QCOMPARE(xml.count("customWidth=\"1\""), 2);
    auto book = load(f.path("out.xlsx"));
    Worksheet *s = book->sheetAt(0);
    // Row 1 and column 1 have no size of their own in the template, so they must report the
    // sheet's defaults.
    QCOMPARE(s->rowHeight(1), s->defaultRowHeight());
    QCOMPARE(s->columnWidth(1), s->defaultColumnWidth());
    QCOMPARE(s->columnWidth(0), 30.0);
}

void TstOutputExcel::rewritingASheetAddsNoStyles_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("fixture"); // another program's workbook written into; none for a new one
    QTest::addColumn<QStringList>("others"); // its sheets
    QTest::addColumn<bool>("styleTemplate");
    const int xlsx = int(FileType::ExcelXlsx);
    const int xls = int(FileType::ExcelXls);
    QTest::newRow("xlsx, new workbook") << xlsx << QString() << QStringList() << false;
    QTest::newRow("xls, new workbook") << xls << QString() << QStringList() << false;
    QTest::newRow("xlsx, another program's workbook")
        << xlsx << "two_sheets.xlsx" << QStringList{"Sales", "Other"} << false;
    QTest::newRow("xls, another program's workbook") << xls << "keep.xls" << QStringList{"Data", "Calc"} << false;
    QTest::newRow("xlsx, style template") << xlsx << "two_sheets.xlsx" << QStringList{"Sales", "Other"} << true;
    QTest::newRow("xls, style template") << xls << "keep.xls" << QStringList{"Data", "Calc"} << true;
}

// A sheet written again and again into the workbook it is kept in (write mode Overwrite, the sheet
// alone) leaves the workbook with the fonts and cell formats of the first write: no copy of them
// is added at each write, the cells look and read the same, and the other sheets keep the looks
// the program that made them gave them.
void TstOutputExcel::rewritingASheetAddsNoStyles()
{
    QFETCH(int, type);
    QFETCH(QString, fixture);
    QFETCH(QStringList, others);
    QFETCH(bool, styleTemplate);
    const FileType fileType = FileType(type);
    const QString name = fileType == FileType::ExcelXls ? "out.xls" : "out.xlsx";
    const Dataset d = table({"name", "amount", "day", "clock", "site", "flag", "note"},
                            {{"Ann", "1.5", "2024-03-05", "08:30:15", "https://example.com/a", "true", "x"},
                             {"Ben", "-2", "2024-12-31", "17:05:00", "https://example.com/b", "FALSE", "7"}});
    OutputFixture f(d, fileType, name, "Mine");
    const QString path = f.path(name);
    const QString original = QStringLiteral(MIROVANE_FIXTURES "/workbook/") + fixture;
    if (!fixture.isEmpty()) {
        QVERIFY(QFile::copy(original, path));
        // QFile::copy passes on the permissions of the source. A read-only fixture would give a
        // read-only copy, and the node could not write into it.
        QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
    }
    f.output->setWriteMode(WriteMode::Overwrite);
    f.output->setOverwriteSheet(int(ExcelOverwrite::Sheet));
    f.output->setExcelOutput(ExcelFormatsMode::Manual);
    // One format per dataset column, in column order: site gets Hyperlink and note gets General.
    // Adding a column to the dataset means extending this list as well.
    f.output->setExcelColumnFormats({ExcelCellFormat::Text, ExcelCellFormat::Number, ExcelCellFormat::Date,
                                     ExcelCellFormat::Time, ExcelCellFormat::Hyperlink, ExcelCellFormat::Boolean,
                                     ExcelCellFormat::General});
    if (styleTemplate) {
        QVERIFY(WorkbookTestUtil::writeStyleTemplate(f.path("tpl" + name), fileType));
        f.output->setExcelUseStyleTemplate(true);
        f.output->setExcelStyleTemplatePath(f.path("tpl" + name) + "[Look]");
    }
    // Made from a copy, so that others keeps just the sheets that came with the fixture.
    const QStringList sheets = QStringList(others) << "Mine";

    f.run();
    QCOMPARE(f.output->status(), NodeStatus::UpToDate);
    const WorkbookTestUtil::SavedStyles first = WorkbookTestUtil::savedStyles(path, fileType);
    // Without this, a failed read that gives empty lists both times would pass the comparisons
    // below.
    QVERIFY(!first.fonts.isEmpty() && !first.formats.isEmpty());
    const QStringList firstLooks = WorkbookTestUtil::cellLooks(path, fileType, sheets);
    // Nine more writes follow the first. Even a single font or format added per write would leave
    // nine extra entries in the workbook.
    for (int write = 2; write <= 10; ++write)
        f.run();
    QCOMPARE(f.output->status(), NodeStatus::UpToDate);
    if (styleTemplate)
        QVERIFY(f.output->infoMessages().contains(QString("Copied styling from '%1[Look]'").arg(f.path("tpl" + name))));
    const WorkbookTestUtil::SavedStyles tenth = WorkbookTestUtil::savedStyles(path, fileType);
    QCOMPARE(tenth.fonts, first.fonts);
    QCOMPARE(tenth.formats, first.formats);
    QCOMPARE(WorkbookTestUtil::cellLooks(path, fileType, sheets), firstLooks);
    // Compared with the untouched fixture and not just with the first write, since the first write
    // could itself have changed the looks of the other sheets.
    if (!fixture.isEmpty())
        QCOMPARE(WorkbookTestUtil::cellLooks(path, fileType, others), WorkbookTestUtil::cellLooks(original, fileType, others));

    // Each cell has the look of its column's format, a shared one as much as one of its own.
    auto book = load(path, fileType);
    QVERIFY(book);
    Worksheet *mine = sheetNamed(*book, "Mine");
    // Row 0 is the header. It is bold and has the Text format even above the column of numbers.
    QVERIFY(mine->cellFormat(0, 1)->font()->bold());
    QCOMPARE(mine->cellFormat(0, 1)->numberFormatId(), int(WorkbookFormat::TextNumberFormat));
    QVERIFY(!mine->cellFormat(1, 0)->font()->bold());
    QCOMPARE(mine->cellFormat(1, 0)->numberFormatId(), int(WorkbookFormat::TextNumberFormat));
    // The template's percent cell.
    QCOMPARE(mine->cellFormat(1, 1)->numberFormatId(), styleTemplate ? 10 : int(WorkbookFormat::GeneralNumberFormat));
    QCOMPARE(mine->readNumber(2, 1), -2.0);
    // The template's percent format applies to the cell one row up. This one keeps the General
    // format that the Number choice gives, with or without a template.
    QCOMPARE(mine->cellFormat(2, 1)->numberFormatId(), int(WorkbookFormat::GeneralNumberFormat));
    QVERIFY(mine->isDateCell(1, 2));
    // The expected value is packed by the workbook, with the time at midnight, so that the test
    // needs no date serial written out by hand.
    QCOMPARE(mine->readNumber(1, 2), book->packDateTime(2024, 3, 5, 0, 0, 0, 0));
    QCOMPARE(mine->cellFormat(1, 3)->numberFormatId(), int(WorkbookFormat::TimeNumberFormat));
    QCOMPARE(mine->cellFormat(1, 4)->font()->colorIndex(), WorkbookFont::BlueColorIndex);
    // One link for each of the two data rows; the header cell of the column has none.
    QCOMPARE(mine->hyperlinkCount(), 2);
    QCOMPARE(mine->cellKind(2, 5), Worksheet::BooleanCell);
    QCOMPARE(readColumn(fileType, path, "Mine", 6), (QStringList{"note", "x", "7"}));
    QCOMPARE(readColumn(fileType, path, "Mine", 2), (QStringList{"day", "2024-03-05", "2024-12-31"}));

    // The program that made the other sheets reads them as it wrote them.
    if (fixture.isEmpty())
        return;
    // The independent reader first prints the looks of the fixture's own sheets, then those of the
    // same sheets in the workbook written ten times, and the two outputs must be identical.
    const QString python = WorkbookTestUtil::pythonWith({fileType == FileType::ExcelXls ? "xlrd" : "openpyxl"});
    if (python.isEmpty())
        QSKIP("python3-xlrd or python3-openpyxl is not installed");
    const QString script = WorkbookTestUtil::otherReaderLooksScript(fileType);
    QString error;
    const QByteArray was = WorkbookTestUtil::runPython(python, script, QStringList{original} + others, &error);
    // An empty output would mean that the script failed. It is ruled out for the original, so a
    // failure on the written workbook shows up as a difference below.
    QVERIFY2(!was.isEmpty(), qPrintable(error));
    QCOMPARE(WorkbookTestUtil::runPython(python, script, QStringList{path} + others, &error), was);
}

// The class is defined in a source file and not in a header, so the code that moc generates for it
// has to be included here, after the class, or Q_OBJECT would not link.
MIROVANE_TEST_MAIN(TstOutputExcel)
#include "tst_outputexcel.moc"
