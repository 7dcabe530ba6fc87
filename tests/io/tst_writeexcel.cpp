#include "io/ExcelSheetWriter.h"
#include "io/workbook/Workbook.h"
#include "io/workbook/WorkbookFormat.h"
#include "io/workbook/WorkbookTestUtil.h"
#include "io/workbook/Worksheet.h"
#include "outputtestutil.h"
#include "testmain.h"

#include <QTemporaryDir>

using outputtest::fileBytes;
using outputtest::table;

namespace {

using WorkbookTestUtil::load;
using WorkbookTestUtil::sheetNamed;
using WorkbookTestUtil::sheetNames;

bool write(const QString &path, const QString &sheet, const Dataset &d, bool keep, bool append,
           const ExcelFormatMap &formats = {}, bool header = true, QString *error = nullptr,
           const DateFormatMap &dates = {}, FileType type = FileType::ExcelXlsx)
{
    QString e;
    const bool ok = writeExcelSheet(type, path, sheet, keep, append, d, formats, dates, header, error ? error : &e,
                                    nullptr);
    return ok;
}

} // namespace

class TstWriteExcel : public QObject
{
    Q_OBJECT

private slots:
    void typedCells();
    void typedCellsXls();
    void sheetNameRefused_data();
    void sheetNameRefused();
    void overwriteSheetKeepsOthers();
    void newWorkbookReplacesFile();
    void appendBelowUsedRows();
    void unreadableWorkbookIsKept();
    void styleTemplate();
    void styleTemplateRefusals();
    void sheetHasColumns();

private:
    QTemporaryDir m_dir;
};

void TstWriteExcel::typedCells()
{
    const QString path = m_dir.filePath("typed.xlsx");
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
    QVERIFY(write(path, "Data", d, false, false, formats, true, &error, {{1, "yyyy-MM-dd"}}));
    QCOMPARE(WorkbookTestUtil::packageProblem(path), QString());

    auto book = load(path);
    QVERIFY(book);
    QCOMPARE(sheetNames(*book), QStringList{"Data"});
    Worksheet *s = book->sheetAt(0);
    // Header row in bold text.
    QCOMPARE(s->readText(0, 0), QString("bool"));
    QCOMPARE(s->cellFormat(0, 0)->numberFormatId(), 49);
    // Row 1: every value of its kind.
    QCOMPARE(s->cellKind(1, 0), Worksheet::BooleanCell);
    QCOMPARE(s->readBoolean(1, 0), true);
    QCOMPARE(s->cellKind(1, 1), Worksheet::NumberCell);
    QVERIFY(s->isDateCell(1, 1));
    int y, m, dd, h, mi, sec, ms;
    QVERIFY(book->unpackDateTime(s->readNumber(1, 1), &y, &m, &dd, &h, &mi, &sec, &ms));
    QCOMPARE(QList<int>({y, m, dd}), QList<int>({2024, 3, 5}));
    QCOMPARE(s->cellKind(1, 2), Worksheet::TextCell);
    QCOMPARE(s->readText(1, 2), QString("007"));
    QCOMPARE(s->cellKind(1, 3), Worksheet::NumberCell);
    QCOMPARE(s->readNumber(1, 3), 1234.5);
    QCOMPARE(s->cellFormat(1, 3)->numberFormatId(), 0);
    QCOMPARE(s->cellKind(1, 4), Worksheet::TextCell);
    QCOMPARE(s->cellFormat(1, 4)->numberFormatId(), 49);
    QVERIFY(s->isFormulaCell(1, 5));
    QCOMPARE(s->cellKind(1, 6), Worksheet::NumberCell);
    QCOMPARE(s->cellFormat(1, 6)->numberFormatId(), 21);
    QVERIFY(book->unpackDateTime(s->readNumber(1, 6), &y, &m, &dd, &h, &mi, &sec, &ms));
    QCOMPARE(QList<int>({h, mi, sec}), QList<int>({8, 30, 15}));
    QCOMPARE(s->readText(1, 7), QString("https://x.test/a"));
    QCOMPARE(s->hyperlinkCount(), 2);
    QString address;
    Worksheet::Range range;
    QVERIFY(s->hyperlink(0, &address, &range));
    QCOMPARE(address, QString("https://x.test/a"));
    QCOMPARE(QList<int>({range.firstRow, range.lastRow, range.firstColumn, range.lastColumn}), QList<int>({1, 1, 7, 7}));
    QCOMPARE(s->cellKind(1, 8), Worksheet::TextCell);
    // Row 2: values that do not parse as their kind are text; empty cells are not written.
    for (int c : {0, 1, 3, 6}) {
        QCOMPARE(s->cellKind(2, c), Worksheet::TextCell);
        QCOMPARE(s->cellFormat(2, c)->numberFormatId(), 49);
    }
    QCOMPARE(s->readText(2, 3), QString("12x"));
    QCOMPARE(s->cellKind(2, 4), Worksheet::EmptyCell);
    QVERIFY(!s->isFormulaCell(2, 5));
    QCOMPARE(s->readText(2, 5), QString(" A1+1"));
    // Row 3: a number is a truth value; a formula keeps its leading blank.
    QCOMPARE(s->readBoolean(3, 0), false);
    QVERIFY(s->isFormulaCell(3, 5));
    QCOMPARE(s->readNumber(3, 3), -3.0);
}

void TstWriteExcel::typedCellsXls()
{
    const QString path = m_dir.filePath("typed.xls");
    const Dataset d = table({"n", "t"}, {{"1.5", "a"}, {"x", "b"}});
    QString error;
    const bool written =
        write(path, "S", d, false, false, {{0, ExcelCellFormat::Number}}, true, &error, {}, FileType::ExcelXls);
    if (!written && xlCreateBookW()->save(m_dir.filePath("probe.xls")) == false)
        QSKIP("this build cannot write xls workbooks yet");
    QVERIFY2(written, qPrintable(error));
    auto book = load(path, FileType::ExcelXls);
    QVERIFY(book);
    Worksheet *s = book->sheetAt(0);
    QCOMPARE(s->readText(0, 1), QString("t"));
    QCOMPARE(s->readNumber(1, 0), 1.5);
    QCOMPARE(s->readText(2, 0), QString("x"));
}

void TstWriteExcel::sheetNameRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reasons");
    QTest::newRow("empty") << "" << "\nSheet name cannot be empty.";
    QTest::newRow("one character line") << "a/b:c" << "\n'/' is not allowed in Excel sheet names.";
    QTest::newRow("too long") << QString(40, 'x')
                              << "\nSheet name length is 40 characters. Excel maximum sheet name length is 31 characters.";
    QTest::newRow("apostrophe") << "'quoted" << "\nApostrophes (') are not allowed at the start or end of Excel sheet names.";
    QTest::newRow("reserved") << "HISTORY" << "\n'History' is a reserved Excel sheet name.";
    QTest::newRow("two reasons") << QString(32, '?')
                                 << "\nSheet name length is 32 characters. Excel maximum sheet name length is 31 characters."
                                    "\n'?' is not allowed in Excel sheet names.";
}

void TstWriteExcel::sheetNameRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, reasons);
    const QString path = m_dir.filePath("refused.xlsx");
    QString error;
    QVERIFY(!write(path, name, table({"a"}, {{"1"}}), false, false, {}, true, &error));
    QCOMPARE(error, QString("Unable to add sheet to '%1'.").arg(path) + reasons);
    QVERIFY(!QFileInfo::exists(path));
}

void TstWriteExcel::overwriteSheetKeepsOthers()
{
    const QString path = m_dir.filePath("ab.xlsx");
    QVERIFY(write(path, "A", table({"a"}, {{"old"}, {"old2"}}), true, false, {{0, ExcelCellFormat::Hyperlink}}));
    QVERIFY(write(path, "B", table({"b"}, {{"keep"}}), true, false));
    QVERIFY(write(path, "A", table({"n"}, {{"new"}}), true, false));
    QCOMPARE(WorkbookTestUtil::packageProblem(path), QString());
    auto book = load(path);
    QCOMPARE(sheetNames(*book), (QStringList{"A", "B"}));
    Worksheet *a = sheetNamed(*book, "A");
    QCOMPARE(a->readText(1, 0), QString("new"));
    QCOMPARE(a->cellKind(2, 0), Worksheet::EmptyCell);
    QCOMPARE(a->hyperlinkCount(), 0);
    QCOMPARE(sheetNamed(*book, "B")->readText(1, 0), QString("keep"));
}

void TstWriteExcel::newWorkbookReplacesFile()
{
    const QString path = m_dir.filePath("replace.xlsx");
    QVERIFY(write(path, "A", table({"a"}, {{"1"}}), true, false));
    QVERIFY(write(path, "B", table({"b"}, {{"2"}}), true, false));
    QVERIFY(write(path, "A", table({"a"}, {{"3"}}), false, false));
    auto book = load(path);
    QCOMPARE(sheetNames(*book), QStringList{"A"});
}

void TstWriteExcel::appendBelowUsedRows()
{
    const QString path = m_dir.filePath("append.xlsx");
    QList<QStringList> ten;
    for (int i = 0; i < 9; ++i)
        ten << QStringList{QString::number(i)};
    QVERIFY(write(path, "S", table({"h"}, ten), true, true));
    QVERIFY(write(path, "S", table({"h"}, {{"next"}}), true, true, {}, false));
    QVERIFY(write(path, "Other", table({"h"}, {{"x"}}), true, true));
    auto book = load(path);
    Worksheet *s = sheetNamed(*book, "S");
    QCOMPARE(s->endRow(), 11);
    QCOMPARE(s->readText(10, 0), QString("next"));
    QCOMPARE(sheetNamed(*book, "Other")->readText(0, 0), QString("h"));
}

void TstWriteExcel::unreadableWorkbookIsKept()
{
    const QString path = m_dir.filePath("broken.xlsx");
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("not a workbook");
    }
    QString error;
    QVERIFY(!write(path, "S", table({"a"}, {{"1"}}), true, true, {}, true, &error));
    QVERIFY2(error.startsWith(QString("Unable to load Excel workbook '%1' information.").arg(path)), qPrintable(error));
    QCOMPARE(fileBytes(path), QByteArray("not a workbook"));
    // Without keeping the workbook, a new one replaces the file as asked.
    QVERIFY(write(path, "S", table({"a"}, {{"1"}}), false, false));
    QVERIFY(load(path));
}

void TstWriteExcel::styleTemplate()
{
    const QString templatePath = m_dir.filePath("template.xlsx");
    QVERIFY(WorkbookTestUtil::writeStyleTemplate(templatePath));
    const QString path = m_dir.filePath("styled.xlsx");
    QVERIFY(write(path, "Out", table({"a", "b"}, {{"1", "0.5"}, {"2", "0.25"}}), false, false,
                  {{1, ExcelCellFormat::Number}}));
    QString error;
    QVERIFY2(applyStyleTemplate(FileType::ExcelXlsx, templatePath, "look", FileType::ExcelXlsx, path, "OUT", &error),
             qPrintable(error));
    QCOMPARE(WorkbookTestUtil::packageProblem(path), QString());
    auto book = load(path);
    Worksheet *s = book->sheetAt(0);
    QCOMPARE(s->columnWidth(0), 30.0);
    // The template is wider than the output: its extra columns count too.
    QVERIFY(s->isColumnHidden(3));
    QVERIFY(s->isRowHidden(2));
    QCOMPARE(s->rowHeight(2), 40.0);
    QCOMPARE(s->mergedRangeCount(), 1);
    QCOMPARE(s->cellFormat(1, 1)->numberFormatId(), 10);
    // Values stay.
    QCOMPARE(s->readNumber(1, 1), 0.5);
    QCOMPARE(s->readText(0, 0), QString("a"));
}

void TstWriteExcel::styleTemplateRefusals()
{
    const QString path = m_dir.filePath("self.xlsx");
    QVERIFY(write(path, "Sheet", table({"a"}, {{"1"}}), false, false));
    const QByteArray before = fileBytes(path);
    QString error;
    QVERIFY(!applyStyleTemplate(FileType::ExcelXlsx, path, "SHEET", FileType::ExcelXlsx, path, "sheet", &error));
    QCOMPARE(error, QString("Cannot use a sheet as it's own style template."));
    QVERIFY(!applyStyleTemplate(FileType::ExcelXlsx, m_dir.filePath("none.xlsx"), "S", FileType::ExcelXlsx, path,
                                "Sheet", &error));
    QCOMPARE(error, QString("Unable to read '%1'.").arg(m_dir.filePath("none.xlsx")));
    QVERIFY(!applyStyleTemplate(FileType::ExcelXlsx, path, "Missing", FileType::ExcelXlsx, path, "Sheet", &error));
    QCOMPARE(error, QString("Unable to read sheet 'Missing' from '%1'.").arg(path));
    QCOMPARE(fileBytes(path), before);
}

void TstWriteExcel::sheetHasColumns()
{
    const QString path = m_dir.filePath("columns.xlsx");
    QVERIFY(write(path, "Full", table({"a"}, {{"1"}}), true, false));
    QVERIFY(write(path, "Empty", Dataset(), true, false, {}, false));
    QVERIFY(excelSheetHasColumns(FileType::ExcelXlsx, path, "full"));
    QVERIFY(excelSheetHasColumns(FileType::ExcelXlsx, path, "1"));
    QVERIFY(!excelSheetHasColumns(FileType::ExcelXlsx, path, "Empty"));
    QVERIFY(!excelSheetHasColumns(FileType::ExcelXlsx, path, "Missing"));
    QVERIFY(!excelSheetHasColumns(FileType::ExcelXlsx, m_dir.filePath("none.xlsx"), "Full"));
}

MIROVANE_TEST_GUILESS_MAIN(TstWriteExcel)
#include "tst_writeexcel.moc"
