/*
 * Checks how datasets are written into Excel workbooks, xlsx and xls: which cells, sheets and
 * error texts come out, and that a failed write leaves the old file as it was. A test calls
 * writeExcelSheet or applyStyleTemplate, often through the local write() helper, then loads the
 * saved file with the project's own reader and compares what it finds. Some tests go on to read
 * the same file with a Python library and skip that last step when it is not installed. The tests
 * share one temporary directory, and several write to one path more than once, so the order of
 * their calls and the keep and append flags decide what should survive.
 */
#include "io/ExcelSheetWriter.h"
#include "io/workbook/Workbook.h"
#include "io/workbook/WorkbookFormat.h"
#include "io/workbook/WorkbookTestUtil.h"
#include "io/workbook/Worksheet.h"
#include "outputtestutil.h"
#include "testmain.h"

#include <QDir>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

// QtTest stores the values of a data row as QVariant, so the enum must be a metatype before
// addColumn<FileType> and QFETCH(FileType, ...) can use it. The macro has to stand outside the
// namespace below.
Q_DECLARE_METATYPE(FileType)

using outputtest::fileBytes;
using outputtest::table;

namespace {

using WorkbookTestUtil::load;
using WorkbookTestUtil::sheetNamed;
using WorkbookTestUtil::sheetNames;

// With keep the sheet goes into the workbook already at the path, without it a new workbook
// replaces the file; append adds rows below those the sheet has instead of overwriting it. The
// maps are keyed by column index from 0. Warnings are not passed on, so tests that check them call
// writeExcelSheet themselves.
bool write(const QString &path, const QString &sheet, const Dataset &d, bool keep, bool append,
           const ExcelFormatMap &formats = {}, bool header = true, QString *error = nullptr,
           const DateFormatMap &dates = {}, FileType type = FileType::ExcelXlsx)
{
    WriteOptions options = outputtest::sheetOptions(sheet, keep, append, formats);
    options.writeHeader = header;
    options.dateFormats = dates;
    QString e;
    // A caller that gives no error string still gets the write done: the message then lands in the
    // local e and is dropped.
    return writeExcelSheet(type, path, d, options, error ? error : &e);
}

// Everything but ExcelXls gets the xlsx suffix, so a further file type passed in here would
// silently be named as xlsx.
QString suffix(FileType type)
{
    return type == FileType::ExcelXls ? QStringLiteral(".xls") : QStringLiteral(".xlsx");
}

// One row per workbook format, for what holds for both.
void addFormatRows()
{
    // The column name must stay "type", as the tests fed by these rows fetch it under that name
    // with QFETCH.
    QTest::addColumn<FileType>("type");
    QTest::newRow("xlsx") << FileType::ExcelXlsx;
    QTest::newRow("xls") << FileType::ExcelXls;
}

// The written file is a valid package (xlsx) or opens in our reader (xls).
QString fileProblem(const QString &path, FileType type)
{
    // An empty string means no problem, which is why callers compare the result with QString(). A
    // failure then shows the problem's text in the test log.
    if (type == FileType::ExcelXlsx)
        return WorkbookTestUtil::packageProblem(path);
    return load(path, type) ? QString() : QStringLiteral("does not load");
}

} // namespace

// QtTest runs the private slots in the order they are declared and calls a slot once for each row
// of the slot with the same name and the suffix _data. One object serves the whole run, so files
// left in m_dir by one row are still there for the next. A new test needs its own file stem, or
// must remove or replace what it finds.
class TstWriteExcel : public QObject
{
    Q_OBJECT

private slots:
    void typedCells_data() { addFormatRows(); }
    void typedCells();
    void sheetNameRefused_data();
    void sheetNameRefused();
    void overwriteSheetKeepsOthers_data() { addFormatRows(); }
    void overwriteSheetKeepsOthers();
    void newWorkbookReplacesFile_data() { addFormatRows(); }
    void newWorkbookReplacesFile();
    void appendBelowUsedRows_data() { addFormatRows(); }
    void appendBelowUsedRows();
    void unreadableWorkbookIsKept_data() { addFormatRows(); }
    void unreadableWorkbookIsKept();
    void styleTemplate_data();
    void styleTemplate();
    void styleTemplateRefusals_data() { addFormatRows(); }
    void styleTemplateRefusals();
    void sheetHasColumns_data() { addFormatRows(); }
    void sheetHasColumns();
    void failedSyncKeepsTheOldWorkbook_data();
    void failedSyncKeepsTheOldWorkbook();
    void loneSurrogates_data() { addFormatRows(); }
    void loneSurrogates();
    void sheetNamedInAnotherCase_data();
    void sheetNamedInAnotherCase();
    void otherProgramsWorkbookSurvivesWriteToAnotherSheet_data();
    void otherProgramsWorkbookSurvivesWriteToAnotherSheet();
    void cutShortWorkbookIsKept();
    void datesBeforeTheFirstDay_data();
    void datesBeforeTheFirstDay();
    void loneSurrogateInSheetName_data() { addFormatRows(); }
    void loneSurrogateInSheetName();

private:
    // The same stem and type give the same path each time, which lets a test write twice into one
    // file. Many tests name a local variable path as well, and it hides this method: hence the
    // this->path calls.
    QString path(const char *stem, FileType type) const { return m_dir.filePath(QLatin1String(stem) + suffix(type)); }

    // Removes the directory with its files when the test object is destroyed, not between tests.
    QTemporaryDir m_dir;
};

void TstWriteExcel::typedCells()
{
    QFETCH(FileType, type);
    const QString path = this->path("typed", type);
    // Nine columns, one for each cell format in the map below. The first row holds values that
    // suit their column, the second mostly values that do not parse, and the third edge cases such
    // as a blank before a formula's equals sign.
    const Dataset d = table({"bool", "date", "general", "number", "text", "formula", "time", "link", "auto"},
                            {{"TRUE", "2024-03-05", "007", "1234.5", "12", "=A1+1", "08:30:15", "https://x.test/a", "5"},
                             {"yes", "5/3/2024", "g", "12x", "", " A1+1", "25:99", "b", ""},
                             {"0", "", "", "-3", "t", " =B1", "", "", ""}});
    const ExcelFormatMap formats{{0, ExcelCellFormat::Boolean}, {1, ExcelCellFormat::Date},
                                 {2, ExcelCellFormat::General}, {3, ExcelCellFormat::Number},
                                 {4, ExcelCellFormat::Text},    {5, ExcelCellFormat::Formula},
                                 {6, ExcelCellFormat::Time},    {7, ExcelCellFormat::Hyperlink},
                                 {8, ExcelCellFormat::Automatic}};
    QString error;
    // The date format applies to column 1 only. By it "2024-03-05" is a date, while "5/3/2024"
    // does not match and has to come out as text in row 2.
    QVERIFY(write(path, "Data", d, false, false, formats, true, &error, {{1, "yyyy-MM-dd"}}, type));
    QCOMPARE(fileProblem(path, type), QString());

    auto book = load(path, type);
    QVERIFY(book);
    QCOMPARE(sheetNames(*book), QStringList{"Data"});
    Worksheet *s = book->sheetAt(0);
    // Header row in bold text.
    QCOMPARE(s->readText(0, 0), QString("bool"));
    // Id 49 is the number format that cells of the Text format carry too, as checked for column 4
    // below, so a header is marked as text whatever the format of its column.
    QCOMPARE(s->cellFormat(0, 0)->numberFormatId(), 49);
    // Row 1: every value of its kind.
    QCOMPARE(s->cellKind(1, 0), Worksheet::BooleanCell);
    QCOMPARE(s->readBoolean(1, 0), true);
    QCOMPARE(s->cellKind(1, 1), Worksheet::NumberCell);
    QVERIFY(s->isDateCell(1, 1));
    // unpackDateTime fills all seven parts. Only the date parts are compared for the date cell;
    // the same variables take the time parts of column 6 further down.
    int y, m, dd, h, mi, sec, ms;
    QVERIFY(book->unpackDateTime(s->readNumber(1, 1), &y, &m, &dd, &h, &mi, &sec, &ms));
    QCOMPARE(QList<int>({y, m, dd}), QList<int>({2024, 3, 5}));
    QCOMPARE(s->cellKind(1, 2), Worksheet::TextCell);
    // A General column keeps the characters as they are: turned into a number, "007" would lose
    // its zeros.
    QCOMPARE(s->readText(1, 2), QString("007"));
    QCOMPARE(s->cellKind(1, 3), Worksheet::NumberCell);
    QCOMPARE(s->readNumber(1, 3), 1234.5);
    QCOMPARE(s->cellFormat(1, 3)->numberFormatId(), 0);
    QCOMPARE(s->cellKind(1, 4), Worksheet::TextCell);
    QCOMPARE(s->cellFormat(1, 4)->numberFormatId(), 49);
    QVERIFY(s->isFormulaCell(1, 5));
    // The formula is read back without its equals sign: "=A1+1" in the data gives "A1+1".
    QCOMPARE(s->readFormula(1, 5), QString("A1+1"));
    QCOMPARE(s->cellKind(1, 6), Worksheet::NumberCell);
    QCOMPARE(s->cellFormat(1, 6)->numberFormatId(), 21);
    // A time is stored as a fraction of a day: 08:30:15 is 30615 of 86400 seconds, about 0.3543.
    // Unpacking it must give whole seconds back with no rounding loss.
    QVERIFY(book->unpackDateTime(s->readNumber(1, 6), &y, &m, &dd, &h, &mi, &sec, &ms));
    QCOMPARE(QList<int>({h, mi, sec}), QList<int>({8, 30, 15}));
    QCOMPARE(s->readText(1, 7), QString("https://x.test/a"));
    QCOMPARE(s->hyperlinkCount(), 2);
    QString address;
    Worksheet::Range range;
    QVERIFY(s->hyperlink(0, &address, &range));
    QCOMPARE(address, QString("https://x.test/a"));
    // The order is first row, last row, first column, last column: the link covers just the cell
    // in row 1, column 7.
    QCOMPARE(QList<int>({range.firstRow, range.lastRow, range.firstColumn, range.lastColumn}), QList<int>({1, 1, 7, 7}));
    // The Automatic column does not turn "5" into a number here; it stays a text cell.
    QCOMPARE(s->cellKind(1, 8), Worksheet::TextCell);
    // Row 2: values that do not parse as their kind are text; empty cells are not written.
    for (int c : {0, 1, 3, 6}) {
        // The four values are "yes", "5/3/2024", "12x" and "25:99". None is dropped or forced into
        // its column's kind: the characters are kept and the cell gets the text format, so the
        // reader of the book sees what the data held.
        QCOMPARE(s->cellKind(2, c), Worksheet::TextCell);
        QCOMPARE(s->cellFormat(2, c)->numberFormatId(), 49);
    }
    QCOMPARE(s->readText(2, 3), QString("12x"));
    QCOMPARE(s->cellKind(2, 4), Worksheet::EmptyCell);
    // " A1+1" has a leading blank but no equals sign, so it is plain text, blank included. Its
    // counterpart " =B1" in the next row does become a formula.
    QVERIFY(!s->isFormulaCell(2, 5));
    QCOMPARE(s->readText(2, 5), QString(" A1+1"));
    // Row 3: a number is a truth value; a formula keeps its leading blank.
    QCOMPARE(s->readBoolean(3, 0), false);
    QVERIFY(s->isFormulaCell(3, 5));
    QCOMPARE(s->readFormula(3, 5), QString("B1"));
    QCOMPARE(s->readNumber(3, 3), -3.0);
}

void TstWriteExcel::sheetNameRefused_data()
{
    // The table crosses each name with both formats. The reasons column holds only what follows
    // the first line of the message, and so each value starts with a line break.
    QTest::addColumn<FileType>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reasons");
    for (const FileType type : {FileType::ExcelXlsx, FileType::ExcelXls}) {
        // The lambda has already streamed the type when it returns the row, so the calls below add
        // just the two remaining columns, in the order name, reasons. The suffix in the row's name
        // keeps the xlsx and xls rows apart.
        const auto row = [type](const char *name) -> QTestData & {
            return QTest::newRow(qPrintable(QLatin1String(name) + suffix(type))) << type;
        };
        row("empty") << "" << "\nSheet name cannot be empty.";
        // The name holds two characters that are not allowed, '/' and ':', but the message names
        // only the first.
        row("one character line") << "a/b:c" << "\n'/' is not allowed in Excel sheet names.";
        row("too long") << QString(40, 'x')
                        << "\nSheet name length is 40 characters. Excel maximum sheet name length is 31 characters.";
        row("apostrophe") << "'quoted" << "\nApostrophes (') are not allowed at the start or end of Excel sheet names.";
        // The reserved name is matched whatever its case: "HISTORY" is refused, and the message
        // spells it "History".
        row("reserved") << "HISTORY" << "\n'History' is a reserved Excel sheet name.";
        // No rule of names tells why: the book's own reason does.
        row("control character") << "a\tb" << "\nError: 'a\tb' is not a valid sheet name";
        // 32 characters are one over the limit of 31, so this row also pins the boundary. Both
        // reasons are listed, the length first, and '?' is named once although it occurs 32 times.
        row("two reasons") << QString(32, '?')
                           << "\nSheet name length is 32 characters. Excel maximum sheet name length is 31 characters."
                              "\n'?' is not allowed in Excel sheet names.";
    }
}

void TstWriteExcel::sheetNameRefused()
{
    QFETCH(FileType, type);
    QFETCH(QString, name);
    QFETCH(QString, reasons);
    const QString path = this->path("refused", type);
    QString error;
    QVERIFY(!write(path, name, table({"a"}, {{"1"}}), false, false, {}, true, &error, {}, type));
    // The whole message is compared, so the order and the line breaks of the reasons count as
    // well.
    QCOMPARE(error, QString("Unable to add sheet to '%1'.").arg(path) + reasons);
    // A refused name must not leave a file behind. The rows of one format share this path, so a
    // file made by one row would also fail the rows after it.
    QVERIFY(!QFileInfo::exists(path));
}

void TstWriteExcel::overwriteSheetKeepsOthers()
{
    QFETCH(FileType, type);
    const QString path = this->path("ab", type);
    // The file does not exist yet, although keep is set: the write then starts a new workbook.
    // Both data rows become links, so that the later overwrite has rows and links to clear.
    QVERIFY(write(path, "A", table({"a"}, {{"old"}, {"old2"}}), true, false, {{0, ExcelCellFormat::Hyperlink}}, true,
                  nullptr, {}, type));
    QVERIFY(write(path, "B", table({"b"}, {{"keep"}}), true, false, {{0, ExcelCellFormat::Hyperlink}}, true, nullptr,
                  {}, type));
    QVERIFY(write(path, "A", table({"n"}, {{"new"}}), true, false, {}, true, nullptr, {}, type));
    QCOMPARE(fileProblem(path, type), QString());
    auto book = load(path, type);
    QCOMPARE(sheetNames(*book), (QStringList{"A", "B"}));
    Worksheet *a = sheetNamed(*book, "A");
    QCOMPARE(a->readText(1, 0), QString("new"));
    // The old sheet had a row 2 ("old2") and the new data end at row 1. An empty cell here shows
    // that the sheet was cleared first and not just written over; the link count of 0 shows the
    // same for links.
    QCOMPARE(a->cellKind(2, 0), Worksheet::EmptyCell);
    QCOMPARE(a->hyperlinkCount(), 0);
    Worksheet *b = sheetNamed(*book, "B");
    QCOMPARE(b->readText(1, 0), QString("keep"));
    QCOMPARE(b->hyperlinkCount(), 1);
}

void TstWriteExcel::newWorkbookReplacesFile()
{
    QFETCH(FileType, type);
    const QString path = this->path("replace", type);
    QVERIFY(write(path, "A", table({"a"}, {{"1"}}), true, false, {}, true, nullptr, {}, type));
    QVERIFY(write(path, "B", table({"b"}, {{"2"}}), true, false, {}, true, nullptr, {}, type));
    // This third write has keep off, so sheet B goes along with the rest of the old workbook, even
    // though only A is being written.
    QVERIFY(write(path, "A", table({"a"}, {{"3"}}), false, false, {}, true, nullptr, {}, type));
    auto book = load(path, type);
    QCOMPARE(sheetNames(*book), QStringList{"A"});
}

void TstWriteExcel::appendBelowUsedRows()
{
    QFETCH(FileType, type);
    const QString path = this->path("append", type);
    QList<QStringList> ten;
    // The loop gives nine data rows, 0 to 8. With the header they fill ten rows of the sheet,
    // indexes 0 to 9.
    for (int i = 0; i < 9; ++i)
        ten << QStringList{QString::number(i)};
    QVERIFY(write(path, "S", table({"h"}, ten), true, true, {}, true, nullptr, {}, type));
    // The header is turned off for the appended part; with it on, "h" would be written a second
    // time between the old rows and the new one.
    QVERIFY(write(path, "S", table({"h"}, {{"next"}}), true, true, {}, false, nullptr, {}, type));
    // Appending to a sheet the book does not have adds that sheet and starts at row 0 with the
    // header.
    QVERIFY(write(path, "Other", table({"h"}, {{"x"}}), true, true, {}, true, nullptr, {}, type));
    auto book = load(path, type);
    Worksheet *s = sheetNamed(*book, "S");
    // endRow is one past the last used row: ten rows from the first write and one appended make
    // 11, with "next" at index 10.
    QCOMPARE(s->endRow(), 11);
    QCOMPARE(s->readText(10, 0), QString("next"));
    QCOMPARE(sheetNamed(*book, "Other")->readText(0, 0), QString("h"));
}

void TstWriteExcel::unreadableWorkbookIsKept()
{
    QFETCH(FileType, type);
    const QString path = this->path("broken", type);
    {
        // The block ends the file object's life, which flushes and closes the file before the
        // writer opens it.
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("not a workbook");
    }
    QString error;
    QVERIFY(!write(path, "S", table({"a"}, {{"1"}}), true, true, {}, true, &error, {}, type));
    // Only the start is compared, as the loader's own reason may follow it.
    QVERIFY2(error.startsWith(QString("Unable to load Excel workbook '%1' information.").arg(path)), qPrintable(error));
    QCOMPARE(fileBytes(path), QByteArray("not a workbook"));
    // Without keeping the workbook, a new one replaces the file as asked.
    QVERIFY(write(path, "S", table({"a"}, {{"1"}}), false, false, {}, true, nullptr, {}, type));
    QVERIFY(load(path, type));
}

// A workbook of which the file holds only a part is not written into: saved, it would look whole
// and keep only what was read. The write fails with the reason and leaves the file as it was.
void TstWriteExcel::cutShortWorkbookIsKept()
{
    const QString written = this->path("whole", FileType::ExcelXls);
    QVERIFY(WorkbookTestUtil::writeTwoSheetXls(written));
    // The bytes to cut are not those of the saved file: they are built anew from its "Workbook"
    // stream, and the first half of them becomes the broken file below.
    const QByteArray whole =
        WorkbookTestUtil::streamFirstFile("Workbook", WorkbookTestUtil::compoundStream(fileBytes(written), "Workbook"));
    const QString path = this->path("cut", FileType::ExcelXls);
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(whole.left(whole.size() / 2));
    }
    const QByteArray before = fileBytes(path);
    QString error;
    // "New" is not in the book, so nothing has to be read for it and the write gets as far as
    // saving, where it is refused.
    QVERIFY(!write(path, "New", table({"a"}, {{"1"}}), true, false, {}, true, &error, {}, FileType::ExcelXls));
    QCOMPARE(error, QString("Unable to save to '%1'. If this file is already open, close it and click the write to file "
                            "button in the 'Data' tab.\nError: The file is cut short, and only what it holds could be "
                            "read: it is not written over")
                        .arg(path));
    // This sheet is known by name but its content lies past the cut, so the write already fails on
    // reading it and gives another message than the one above.
    QVERIFY(!write(path, "Later", table({"a"}, {{"1"}}), true, false, {}, true, &error, {}, FileType::ExcelXls));
    QCOMPARE(error, QString("Unable to read sheet 'Later' from '%1'.\nError: The file is cut short: it ends before the "
                            "sheet 'Later'")
                        .arg(path));
    // Checked after both attempts, so neither of them may have touched the file.
    QCOMPARE(fileBytes(path), before);
}

// A workbook that does not reach the disk never takes the old one's place: the disk's own
// errors fail the write with the file's name and the system's reason, and leave the old file and
// nothing beside it; a file that cannot be synced at all (not on a disk) is written as before.
void TstWriteExcel::failedSyncKeepsTheOldWorkbook_data()
{
    QTest::addColumn<FileType>("type");
    // The error is an errno value that the syncs are made to fail with. ENOSPC, EIO and EDQUOT
    // must fail the write; EINVAL stands for a file that cannot be synced, and the write must then
    // succeed.
    QTest::addColumn<int>("error");
    QTest::newRow("xlsx, disk full") << FileType::ExcelXlsx << ENOSPC;
    QTest::newRow("xlsx, input/output error") << FileType::ExcelXlsx << EIO;
    QTest::newRow("xlsx, not a disk") << FileType::ExcelXlsx << EINVAL;
    QTest::newRow("xls, quota") << FileType::ExcelXls << EDQUOT;
    QTest::newRow("xls, not a disk") << FileType::ExcelXls << EINVAL;
}

void TstWriteExcel::failedSyncKeepsTheOldWorkbook()
{
    QFETCH(FileType, type);
    QFETCH(int, error);
    // Named apart from every other row's, its temporary files' names included.
    const QString name = QStringLiteral("synced-%1-%2").arg(error).arg(suffix(type).mid(1)) + suffix(type);
    const QString path = m_dir.filePath(name);
    QVERIFY(write(path, "A", table({"a"}, {{"old"}}), false, false, {}, true, nullptr, {}, type));
    const QByteArray old = fileBytes(path);

    // The book's own account of the failure, then the output's.
    std::unique_ptr<Workbook> book = type == FileType::ExcelXls ? xlCreateBookW() : xlCreateXMLBookW();
    // This book is built in memory and saved directly, to see the error text of the workbook
    // itself; the write() call after it goes through the sheet writer and its own message.
    QVERIFY(book->appendSheet(QStringLiteral("A"))->writeText(0, 0, QStringLiteral("new")));
    QString message;
    bool saved, written;
    {
        // The syncs fail only while this object lives, so the block holds just the two saves. The
        // results are kept in variables and judged afterwards, since the right outcome depends on
        // the error.
        const outputtest::FailingSyncs failing(error);
        saved = book->save(path);
        written = write(path, "A", table({"a"}, {{"new"}}), false, false, {}, true, &message, {}, type);
    }
    // Hidden and system files are listed too, because a temporary file left behind might have a
    // name starting with a dot. The pattern finds any file whose name contains the workbook's
    // name.
    const QStringList beside = QDir(m_dir.path()).entryList(QStringList{QStringLiteral("*%1*").arg(name)},
                                                            QDir::Files | QDir::Hidden | QDir::System);
    QVERIFY2(beside == QStringList{name}, qPrintable(beside.join(QLatin1Char(' '))));
    if (error == EINVAL) {
        QVERIFY2(saved && written, qPrintable(message));
        auto loaded = load(path, type);
        QVERIFY(loaded);
        // The book saved directly has "new" in row 0, while write() puts the header there and the
        // value in row 1. Reading row 1 thus shows that the second save took effect as well.
        QCOMPARE(sheetNamed(*loaded, "A")->readText(1, 0), QString("new"));
        return;
    }
    QVERIFY(!saved);
    // The path is shown with the platform's separators, and the system's text for the errno value
    // is taken in the local encoding, so the expected reason has to be put together the same way.
    const QString reason = QStringLiteral("Could not write '%1' to the disk: %2")
                               .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(error)));
    // The reason may stand anywhere in the book's error text, so this looks for it inside instead
    // of comparing the whole.
    QVERIFY2(QString::fromUtf8(book->lastErrorText()).contains(reason), book->lastErrorText().constData());
    QVERIFY(!written);
    QVERIFY2(message.startsWith(QStringLiteral("Unable to save to '%1'.").arg(path)), qPrintable(message));
    QCOMPARE(fileBytes(path), old);
}

void TstWriteExcel::styleTemplate_data()
{
    // The template's type comes first in the columns, while the row names put the output first:
    // "xlsx from xls" has an xls template and an xlsx output.
    QTest::addColumn<FileType>("templateType");
    QTest::addColumn<FileType>("type");
    QTest::newRow("xlsx from xlsx") << FileType::ExcelXlsx << FileType::ExcelXlsx;
    QTest::newRow("xls from xls") << FileType::ExcelXls << FileType::ExcelXls;
    QTest::newRow("xlsx from xls") << FileType::ExcelXls << FileType::ExcelXlsx;
    QTest::newRow("xls from xlsx") << FileType::ExcelXlsx << FileType::ExcelXls;
}

void TstWriteExcel::styleTemplate()
{
    QFETCH(FileType, templateType);
    QFETCH(FileType, type);
    // Here the method can be called without this->, as the local variable path is declared only
    // two lines further down.
    const QString templatePath = path("template", templateType);
    QVERIFY(WorkbookTestUtil::writeStyleTemplate(templatePath, templateType));
    const QString path = this->path("styled", type);
    QVERIFY(write(path, "Out", table({"a", "b"}, {{"1", "0.5"}, {"2", "0.25"}}), false, false,
                  {{1, ExcelCellFormat::Number}}, true, nullptr, {}, type));
    QString error;
    // The output sheet was written as "Out" and is asked for as "OUT": its name is found whatever
    // the case.
    QVERIFY2(applyStyleTemplate(templateType, templatePath, "look", type, path, "OUT", &error), qPrintable(error));
    QCOMPARE(fileProblem(path, type), QString());
    auto book = load(path, type);
    Worksheet *s = book->sheetAt(0);
    QCOMPARE(s->columnWidth(0), 30.0);
    // The template is wider than the output: its extra columns count too.
    QVERIFY(s->isColumnHidden(3));
    QVERIFY(s->isRowHidden(2));
    QCOMPARE(s->rowHeight(2), 40.0);
    QCOMPARE(s->mergedRangeCount(), 1);
    // The column was written as Number, whose cells have format id 0 in typedCells. Id 10
    // therefore comes from the template, which takes the place of the cell's own format while the
    // value below stays.
    QCOMPARE(s->cellFormat(1, 1)->numberFormatId(), 10);
    // Values stay.
    QCOMPARE(s->readNumber(1, 1), 0.5);
    QCOMPARE(s->readText(0, 0), QString("a"));
}

void TstWriteExcel::styleTemplateRefusals()
{
    QFETCH(FileType, type);
    const QString path = this->path("self", type);
    QVERIFY(write(path, "Sheet", table({"a"}, {{"1"}}), false, false, {}, true, nullptr, {}, type));
    const QByteArray before = fileBytes(path);
    QString error;
    // File and sheet are the same on both sides, and only the case of the names differs. The check
    // must ignore case, or a sheet could be made its own template by spelling it another way.
    QVERIFY(!applyStyleTemplate(type, path, "SHEET", type, path, "sheet", &error));
    QCOMPARE(error, QString("Cannot use a sheet as it's own style template."));
    const QString none = this->path("none", type);
    // No test creates a file with the stem "none", so the path names a missing file.
    QVERIFY(!applyStyleTemplate(type, none, "S", type, path, "Sheet", &error));
    QCOMPARE(error, QString("Unable to read '%1'.\nError: The file '%1' does not exist").arg(none));
    // Template and output may be in the same file as long as the sheets differ: the message here
    // is about the missing sheet, not about a sheet used on itself.
    QVERIFY(!applyStyleTemplate(type, path, "Missing", type, path, "Sheet", &error));
    QCOMPARE(error, QString("Unable to read sheet 'Missing' from '%1'.").arg(path));
    // None of the three refusals may have saved the output file again, not even with equal content
    // in other bytes.
    QCOMPARE(fileBytes(path), before);
}

void TstWriteExcel::sheetHasColumns()
{
    QFETCH(FileType, type);
    const QString path = this->path("columns", type);
    QVERIFY(write(path, "Full", table({"a"}, {{"1"}}), true, false, {}, true, nullptr, {}, type));
    // An empty dataset without a header still adds the sheet, one that has no cells and therefore
    // no columns.
    QVERIFY(write(path, "Empty", Dataset(), true, false, {}, false, nullptr, {}, type));
    QVERIFY(excelSheetHasColumns(type, path, "full"));
    // No sheet is called "1", so the text is taken as a position counted from 1. That gives
    // "Full", the sheet written first; counted from 0 it would be "Empty", and the answer would be
    // false.
    QVERIFY(excelSheetHasColumns(type, path, "1"));
    QVERIFY(!excelSheetHasColumns(type, path, "Empty"));
    QVERIFY(!excelSheetHasColumns(type, path, "Missing"));
    // A missing file gives a plain false, like a missing sheet: the function has no error text to
    // tell them apart.
    QVERIFY(!excelSheetHasColumns(type, this->path("none", type), "Full"));
}


// Half a surrogate pair alone, in a name or a value of any cell format that writes text, is
// written as U+FFFD and counted: the format's standard reader opens the book. (xlrd misreads a
// link holding a character beyond the first plane, which the pair stays out of.)
void TstWriteExcel::loneSurrogates()
{
    QFETCH(FileType, type);
    const QString path = this->path("lone", type);
    const QString high(QChar(0xD800));
    const QString low(QChar(0xDC00));
    // One whole character made of two UTF-16 units. Its halves belong together, so they must be
    // neither replaced nor counted.
    const QString pair = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString fffd(QChar(0xFFFD));
    // Column 0 has no entry and takes the default format, so the three columns together cover the
    // default, General and Hyperlink.
    WriteOptions options = outputtest::sheetOptions("S", false, false,
                                                    {{1, ExcelCellFormat::General}, {2, ExcelCellFormat::Hyperlink}});
    QString error;
    QStringList warnings;
    QVERIFY2(writeExcelSheet(type, path, table({"n" + high, "g", "h"}, {{"a" + high + "b", pair + low, "x" + low}}),
                             options, &error, &warnings),
             qPrintable(error));
    // The four are the high half in the header, the one inside "a...b", the low half after the
    // pair and the one after "x". One warning sums up header and values.
    QCOMPARE(warnings, QStringList{"4 lone surrogate(s) (half of a character of two UTF-16 units, which no encoding "
                                   "holds) were written as U+FFFD."});
    auto book = load(path, type);
    QVERIFY(book);
    Worksheet *s = sheetNamed(*book, "S");
    QCOMPARE(s->readText(0, 0), "n" + fffd);
    QCOMPARE(s->readText(1, 0), "a" + fffd + "b");
    // The text is a pair followed by a second low half. Only that last unit may change, so a low
    // half has to be judged by whether the unit before it is a high half still waiting for its
    // partner.
    QCOMPARE(s->readText(1, 1), pair + fffd);
    QCOMPARE(s->readText(1, 2), "x" + fffd);

    const bool xls = type == FileType::ExcelXls;
    // The reader check comes last, since QSKIP leaves the function: by then the checks with the
    // project's own reader have run, whether Python is there or not.
    const QString python = WorkbookTestUtil::pythonWith({xls ? QStringLiteral("xlrd") : QStringLiteral("openpyxl")});
    if (python.isEmpty())
        QSKIP("the format's Python reader is not installed");
    // The script joins all cells row by row with '|' and writes UTF-8 bytes to the raw output, so
    // that the console's encoding cannot alter the characters being tested.
    const QString script = xls ? QStringLiteral("import sys,xlrd\n"
                                                "s=xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                                                "sys.stdout.buffer.write('|'.join(str(s.cell_value(r,c)) for r in "
                                                "range(s.nrows) for c in range(s.ncols)).encode('utf-8'))\n")
                               : QStringLiteral("import sys,openpyxl\n"
                                                "s=openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                                                "sys.stdout.buffer.write('|'.join(str(c.value or '') for r in "
                                                "s.iter_rows() for c in r).encode('utf-8'))\n");
    const QByteArray read = WorkbookTestUtil::runPython(python, script, {path}, &error);
    QVERIFY2(!read.isEmpty(), qPrintable(error));
    QCOMPARE(QString::fromUtf8(read), QStringList({"n" + fffd, "g", "h", "a" + fffd + "b", pair + fffd, "x" + fffd})
                                          .join(QLatin1Char('|')));
}

void TstWriteExcel::sheetNamedInAnotherCase_data()
{
    QTest::addColumn<FileType>("type");
    QTest::addColumn<bool>("append");
    QTest::addColumn<QString>("sheet");
    // The fixture's sheet is "Sales"; each row spells it in a case of its own.
    QTest::newRow("xlsx, overwrite") << FileType::ExcelXlsx << false << "sales";
    QTest::newRow("xlsx, append") << FileType::ExcelXlsx << true << "SALES";
    QTest::newRow("xls, overwrite") << FileType::ExcelXls << false << "SaLeS";
    QTest::newRow("xls, append") << FileType::ExcelXls << true << "sales";
}

// A sheet named in another case than the book holds it (books written by other programs) is that
// sheet: it is overwritten or appended to under its own name, and no sheet is added.
void TstWriteExcel::sheetNamedInAnotherCase()
{
    QFETCH(FileType, type);
    QFETCH(bool, append);
    QFETCH(QString, sheet);
    const QString original = QStringLiteral(MIROVANE_FIXTURES "/workbook/two_sheets") + suffix(type);
    const QString path = this->path(append ? "case-append" : "case-overwrite", type);
    // QFile::copy does not overwrite, so a file already there would make it fail. It also takes
    // over the permissions of the original, and a read-only fixture would give a copy that cannot
    // be written; hence the owner's rights set below.
    QFile::remove(path);
    QVERIFY(QFile::copy(original, path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    QString error;
    // Header and append exclude each other: an overwrite writes "Name" and "new", an append only
    // "new".
    QVERIFY2(write(path, sheet, table({"Name"}, {{"new"}}), true, append, {}, !append, &error, {}, type),
             qPrintable(error));
    QCOMPARE(fileProblem(path, type), QString());

    auto before = load(original, type);
    auto after = load(path, type);
    QVERIFY(before && after);
    QCOMPARE(sheetNames(*after), sheetNames(*before));
    Worksheet *was = sheetNamed(*before, "Sales");
    Worksheet *is = sheetNamed(*after, "Sales");
    QVERIFY(was && is);
    if (append) {
        // Below the cells merged at A7:C8 too.
        QCOMPARE(is->endRow(), 9);
        // The merged cells A7:C8 end at index 7, so the new row goes to index 8 and endRow is 9.
        // Counting only rows with text would put it into the merged area.
        QCOMPARE(is->readText(8, 0), QString("new"));
        QCOMPARE(is->readText(1, 0), QString("Anna"));
    } else {
        QCOMPARE(is->readText(0, 0), QString("Name"));
        QCOMPARE(is->readText(1, 0), QString("new"));
        QCOMPARE(is->cellKind(2, 0), Worksheet::EmptyCell);
        QCOMPARE(is->endRow(), 2);
    }
    for (const QString &name : sheetNames(*before)) {
        if (name == "Sales")
            continue;
        Worksheet *a = sheetNamed(*before, name);
        Worksheet *b = sheetNamed(*after, name);
        // sheetNames lists chart sheets as well, but sheetNamed gives null for them, as there are
        // no cells to compare.
        if (!a)
            continue; // a chart sheet
        QVERIFY(b);
        QCOMPARE(b->endRow(), a->endRow());
        for (int r = 0; r < a->endRow(); ++r) {
            for (int c = 0; c < a->endColumn(); ++c)
                QCOMPARE(b->readText(r, c), a->readText(r, c));
        }
    }

    // The format's standard reader sees the same sheets, and the sheet's first column as written.
    const bool xls = type == FileType::ExcelXls;
    const QString python = WorkbookTestUtil::pythonWith({xls ? QStringLiteral("xlrd") : QStringLiteral("openpyxl")});
    if (python.isEmpty())
        QSKIP("the format's Python reader is not installed");
    const QString script = xls ? QStringLiteral("import sys,xlrd\n"
                                                "b=xlrd.open_workbook(sys.argv[1])\n"
                                                "print('|'.join(b.sheet_names()))\n"
                                                "s=b.sheet_by_name('Sales')\n"
                                                "print('|'.join(str(s.cell_value(r,0)) for r in range(s.nrows)))\n")
                               : QStringLiteral("import sys,openpyxl\n"
                                                "b=openpyxl.load_workbook(sys.argv[1])\n"
                                                "print('|'.join(b.sheetnames))\n"
                                                "s=b['Sales']\n"
                                                "print('|'.join(str(r[0].value or '') for r in s.iter_rows()))\n");
    const QStringList lines = QString::fromUtf8(WorkbookTestUtil::runPython(python, script, {path}, &error))
                                  .split(QLatin1Char('\n'));
    // The script prints two lines, the sheet names and the first column. If it fails and prints
    // nothing, split still gives one empty entry, and the test stops here with the error text
    // before it reaches for the second line.
    QVERIFY2(lines.size() >= 2, qPrintable(error));
    QCOMPARE(lines.at(0), sheetNames(*before).join(QLatin1Char('|')));
    // The rows of the merged cells, kept, read as empty.
    QString first = lines.at(1);
    while (first.endsWith(QLatin1Char('|')))
        first.chop(1);
    // After an append, entry 6 is "merged" (A7), entry 7 the empty A8 and entry 8 the new row, the
    // same places the project's reader gave. Empty rows inside the list keep their separators;
    // only those at the end were cut off.
    QCOMPARE(first, append ? QString("Name|Anna|Ben|Cleo  |||merged||new") : QString("Name|new"));
}

void TstWriteExcel::otherProgramsWorkbookSurvivesWriteToAnotherSheet_data()
{
    QTest::addColumn<bool>("append");
    QTest::newRow("new sheet") << false;
    QTest::newRow("rows appended to a sheet") << true;
}

// A workbook made by another program keeps its sheets as they were when this program writes a
// sheet into it: values, formats, merges, hidden rows and columns, sizes, links and formulas.
void TstWriteExcel::otherProgramsWorkbookSurvivesWriteToAnotherSheet()
{
    QFETCH(bool, append);
    const QString original = QStringLiteral(MIROVANE_FIXTURES "/workbook/keep.xls");
    const QString path = m_dir.filePath(append ? "kept-append.xls" : "kept.xls");
    QFile::remove(path);
    QVERIFY(QFile::copy(original, path));
    QString error;
    // "Calc" is already in the fixture and gets rows appended; "Mine" is new and is added after
    // the sheets that are there.
    const QString sheet = append ? "Calc" : "Mine";
    // The formula points to another sheet, so writing it also needs the reference to "Data" to be
    // resolved within the kept workbook.
    QVERIFY2(write(path, sheet, table({"n", "f"}, {{"1", "=Data!B2+1"}}), true, append,
                   {{0, ExcelCellFormat::Number}, {1, ExcelCellFormat::Formula}}, !append, &error, {},
                   FileType::ExcelXls),
             qPrintable(error));

    auto before = load(original, FileType::ExcelXls);
    auto after = load(path, FileType::ExcelXls);
    QVERIFY(before && after);
    QCOMPARE(sheetNames(*after), append ? (QStringList{"Data", "Calc"}) : (QStringList{"Data", "Calc", "Mine"}));
    Worksheet *mine = sheetNamed(*after, sheet);
    // Appended without a header, the row follows the three rows that Calc has, at index 3. In the
    // new sheet it follows the header, at index 1.
    const int row = append ? 3 : 1;
    QCOMPARE(mine->readNumber(row, 0), 1.0);
    QCOMPARE(mine->readFormula(row, 1), QString("Data!B2+1"));
    for (const QString &name : {QStringLiteral("Data"), QStringLiteral("Calc")}) {
        Worksheet *a = sheetNamed(*before, name);
        Worksheet *b = sheetNamed(*after, name);
        // The larger of the two ends is used, so that a row added or lost on either side is
        // noticed. Calc after an append is the exception: its new row has to differ, and only the
        // original rows are compared.
        const int endRow = append && name == "Calc" ? a->endRow() : qMax(a->endRow(), b->endRow());
        for (int r = 0; r < endRow; ++r) {
            QCOMPARE(b->isRowHidden(r), a->isRowHidden(r));
            QCOMPARE(b->rowHeight(r), a->rowHeight(r));
            for (int c = 0; c < qMax(a->endColumn(), b->endColumn()); ++c) {
                QCOMPARE(b->cellKind(r, c), a->cellKind(r, c));
                QCOMPARE(b->readText(r, c), a->readText(r, c));
                QCOMPARE(b->readNumber(r, c), a->readNumber(r, c));
                QCOMPARE(b->readFormula(r, c), a->readFormula(r, c));
                QCOMPARE(b->isDateCell(r, c), a->isDateCell(r, c));
            }
        }
        for (int c = 0; c < 4; ++c) {
            QCOMPARE(b->isColumnHidden(c), a->isColumnHidden(c));
            QCOMPARE(b->columnWidth(c), a->columnWidth(c));
        }
        QCOMPARE(b->mergedRangeCount(), a->mergedRangeCount());
        QCOMPARE(b->hyperlinkCount(), a->hyperlinkCount());
    }

    // Another reader sees the same sheets, looks included.
    const QString python = WorkbookTestUtil::pythonWith({QStringLiteral("xlrd")});
    if (python.isEmpty())
        QSKIP("python3-xlrd is not installed");
    const QString script = WorkbookTestUtil::otherReaderLooksScript(FileType::ExcelXls);
    // The sheet that was appended to is left out, as its output must differ from the original's.
    const QStringList sheets = append ? QStringList{"Data"} : QStringList{"Data", "Calc"};
    const QByteArray was = WorkbookTestUtil::runPython(python, script, QStringList{original} + sheets, &error);
    QVERIFY2(!was.isEmpty(), qPrintable(error));
    // The same script runs on the original and on the written file, and the two outputs must match
    // byte for byte. Both are checked for being empty first, or two failed runs would count as
    // equal.
    const QByteArray is = WorkbookTestUtil::runPython(python, script, QStringList{path} + sheets, &error);
    QVERIFY2(!is.isEmpty(), qPrintable(error));
    QCOMPARE(is, was);
}

void TstWriteExcel::datesBeforeTheFirstDay_data()
{
    QTest::addColumn<FileType>("type");
    QTest::addColumn<bool>("dates1904");
    QTest::newRow("xlsx, 1900") << FileType::ExcelXlsx << false;
    QTest::newRow("xls, 1900") << FileType::ExcelXls << false;
    QTest::newRow("xlsx, 1904") << FileType::ExcelXlsx << true;
    QTest::newRow("xls, 1904") << FileType::ExcelXls << true;
}

// A date before the first day of the book's date system (1 January 1900, or 1904 in a book of
// that system written into) is no date cell of the book: it is written as a text cell, as a day
// the calendar does not have is, and every reader reads it as written; later dates are dates.
void TstWriteExcel::datesBeforeTheFirstDay()
{
    QFETCH(FileType, type);
    QFETCH(bool, dates1904);
    const QString path = this->path(dates1904 ? "dates1904" : "dates1900", type);
    QFile::remove(path);
    if (dates1904) {
        // A book of the 1904 system has to be there before the write, which then goes into it with
        // keep set. In the 1900 case keep is off and the writer makes a new book.
        std::unique_ptr<Workbook> book = type == FileType::ExcelXls ? xlCreateBookW() : xlCreateXMLBookW();
        book->setUses1904Dates(true);
        book->appendSheet(QStringLiteral("Data"))->writeText(0, 0, QStringLiteral("old"));
        QVERIFY(book->save(path));
        // For xlsx the flag is put into the saved file in a further step; the load below confirms
        // for both formats that the book really uses the 1904 system before anything is tested on
        // it.
        if (type == FileType::ExcelXlsx)
            WorkbookTestUtil::setDates1904(path);
        QVERIFY(load(path, type)->uses1904Dates());
    }
    // 1900-02-29 is the day the calendar does not have, as 1900 was no leap year. In the 1900
    // system the last four days become dates and the first five text; in the 1904 system only the
    // last two are dates.
    const QStringList days{"1899-12-31", "1899-12-30", "1000-06-15", "0001-01-01", "1900-02-29",
                           "1900-01-01", "1903-12-31", "1904-01-01", "2024-03-05"};
    QList<QStringList> rows;
    for (const QString &day : days)
        rows << QStringList{day};
    QString error;
    QVERIFY2(write(path, "Data", table({"day"}, rows), dates1904, false, {{0, ExcelCellFormat::Date}}, true, &error,
                   {{0, "yyyy-MM-dd"}}, type),
             qPrintable(error));
    QCOMPARE(fileProblem(path, type), QString());
    const QDate first = dates1904 ? QDate(1904, 1, 1) : QDate(1900, 1, 1);
    auto book = load(path, type);
    QVERIFY(book);
    QCOMPARE(book->uses1904Dates(), dates1904);
    Worksheet *s = sheetNamed(*book, "Data");
    QVERIFY(s);
    QStringList expected;
    for (int i = 0; i < days.size(); ++i) {
        const QDate day = QDate::fromString(days.at(i), Qt::ISODate);
        // An invalid day is tested for on its own, as it has no place before or after the first
        // day. The first day itself counts as a date.
        const bool isDate = day.isValid() && day >= first;
        // Row 0 is the header, so entry i of the list is in row i + 1.
        QCOMPARE(s->cellKind(i + 1, 0), isDate ? Worksheet::NumberCell : Worksheet::TextCell);
        if (isDate) {
            int y, m, d, h, mi, sec, ms;
            QVERIFY(book->unpackDateTime(s->readNumber(i + 1, 0), &y, &m, &d, &h, &mi, &sec, &ms));
            QCOMPARE(QDate(y, m, d), day);
        } else {
            QCOMPARE(s->readText(i + 1, 0), days.at(i));
        }
        // Collects the lines the Python script should print, for instance "date 2024-03-05" or
        // "text 1900-02-29", so both readers are held to the same list.
        expected << (isDate ? QStringLiteral("date ") : QStringLiteral("text ")) + days.at(i);
    }

    // The format's standard reader reads each as written: a date, or the text.
    const bool xls = type == FileType::ExcelXls;
    const QString python = WorkbookTestUtil::pythonWith({xls ? QStringLiteral("xlrd") : QStringLiteral("openpyxl")});
    if (python.isEmpty())
        QSKIP("the format's Python reader is not installed");
    // Both scripts leave out the header and print one line for each data row, with the kind first.
    // A cell that is neither date nor text shows up as "other" and so cannot pass unnoticed. xlrd
    // is handed the book's date mode, without which 1904 serials would turn into wrong days.
    const QString script =
        xls ? QStringLiteral("import sys,xlrd,datetime\n"
                             "b=xlrd.open_workbook(sys.argv[1])\n"
                             "s=b.sheet_by_name('Data')\n"
                             "for r in range(1,s.nrows):\n"
                             "  c=s.cell(r,0)\n"
                             "  if c.ctype==xlrd.XL_CELL_DATE:\n"
                             "    print('date '+xlrd.xldate.xldate_as_datetime(c.value,b.datemode).date().isoformat())\n"
                             "  else:\n"
                             "    print(('text ' if c.ctype==xlrd.XL_CELL_TEXT else 'other ')+str(c.value))\n")
            : QStringLiteral("import sys,openpyxl,datetime\n"
                             "s=openpyxl.load_workbook(sys.argv[1])['Data']\n"
                             "for r in s.iter_rows(min_row=2):\n"
                             "  v=r[0].value\n"
                             "  if isinstance(v,datetime.datetime):\n"
                             "    print('date '+v.date().isoformat())\n"
                             "  else:\n"
                             "    print(('text ' if isinstance(v,str) else 'other ')+str(v))\n");
    // openpyxl takes a serial below 1 for a time of day in either system, so it reads the first day
    // of the 1904 system, day 0, as midnight.
    if (!xls && dates1904)
        expected.replace(days.indexOf("1904-01-01"), QStringLiteral("other 00:00:00"));
    const QByteArray out = WorkbookTestUtil::runPython(python, script, {path}, &error);
    QVERIFY2(!out.isEmpty(), qPrintable(error));
    // The output ends with a line break; untrimmed, the split would give one entry more than
    // expected.
    QCOMPARE(QString::fromUtf8(out).trimmed().split(QLatin1Char('\n')), expected);
}

// Half a surrogate pair alone in a sheet name (from the data, in a multi-file output) is written
// as U+FFFD and counted, as in cells; the book's standard reader opens it.
void TstWriteExcel::loneSurrogateInSheetName()
{
    QFETCH(FileType, type);
    const QString path = this->path("lone-sheet", type);
    QFile::remove(path);
    const QString fffd(QChar(0xFFFD));
    // The name is a plain "S" and a high half with nothing after it. The options are kept in a
    // variable because the second write below reuses them with other flags.
    WriteOptions options = outputtest::sheetOptions(QStringLiteral("S") + QChar(0xD800), false, false);
    QString error;
    QStringList warnings;
    QVERIFY2(writeExcelSheet(type, path, table({"a"}, {{"1"}}), options, &error, &warnings), qPrintable(error));
    QCOMPARE(warnings, QStringList{"1 lone surrogate(s) (half of a character of two UTF-16 units, which no encoding "
                                   "holds) were written as U+FFFD."});
    auto book = load(path, type);
    QVERIFY(book);
    QCOMPARE(sheetNames(*book), QStringList{"S" + fffd});

    // Written into again under the same name, it is that sheet.
    options.keepWorkbook = true;
    options.append = true;
    options.writeHeader = false;
    // The second write asks for a lower-case "s" with the half still unreplaced, while the book
    // now holds "S" and U+FFFD. The sheet is found only if the name is replaced first and then
    // compared without regard to case; otherwise a second sheet would be added.
    options.sheet = QStringLiteral("s") + QChar(0xD800);
    QVERIFY2(writeExcelSheet(type, path, table({"a"}, {{"2"}}), options, &error, &warnings), qPrintable(error));
    book = load(path, type);
    QCOMPARE(sheetNames(*book), QStringList{"S" + fffd});
    // Three rows: the header and "1" from the first write, and "2" appended without a header.
    QCOMPARE(sheetNamed(*book, "S" + fffd)->endRow(), 3);

    const bool xls = type == FileType::ExcelXls;
    const QString python = WorkbookTestUtil::pythonWith({xls ? QStringLiteral("xlrd") : QStringLiteral("openpyxl")});
    if (python.isEmpty())
        QSKIP("the format's Python reader is not installed");
    const QString script = xls ? QStringLiteral("import sys,xlrd\n"
                                                "sys.stdout.buffer.write('|'.join(xlrd.open_workbook(sys.argv[1]).sheet_names()).encode('utf-8'))\n")
                               : QStringLiteral("import sys,openpyxl\n"
                                                "sys.stdout.buffer.write('|'.join(openpyxl.load_workbook(sys.argv[1]).sheetnames).encode('utf-8'))\n");
    const QByteArray out = WorkbookTestUtil::runPython(python, script, {path}, &error);
    QVERIFY2(!out.isEmpty(), qPrintable(error));
    // The script writes the joined names without a line break, so the output is compared whole. A
    // second sheet would show up as a '|' and another name.
    QCOMPARE(QString::fromUtf8(out), "S" + fffd);
}

// The class with Q_OBJECT is defined in this .cpp and not in a header, so the code moc generates
// for it has to be included here, after the class, or the program would not link.
MIROVANE_TEST_GUILESS_MAIN(TstWriteExcel)
#include "tst_writeexcel.moc"
