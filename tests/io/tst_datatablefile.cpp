/*
 * Exports one small table through writeDatasetToFile to text formats and Excel workbooks and
 * checks what ends up on disk. Text formats are data-driven: each row gives a file name, a type
 * and the whole expected text, which is compared once the varying comment has been neutralised.
 * Workbooks are loaded again, first cell by cell and then through ExcelSheetReader. A last test
 * covers exports that must be refused. The tests share one temporary directory, so files written
 * by one data row are still there for the next.
 */
#include "io/DataTableFile.h"
#include "io/ExcelSheetReader.h"
#include "io/ExcelSheetWriter.h"
#include "io/workbook/Workbook.h"
#include "io/workbook/WorkbookFormat.h"
#include "io/workbook/WorkbookTestUtil.h"
#include "io/workbook/Worksheet.h"
#include "outputtestutil.h"
#include "TableRows.h"
#include "testmain.h"

#include <QFile>
#include <QRegularExpression>

using outputtest::fileBytes;
using outputtest::table;

namespace {

// Being a QByteArray, it lets Bom + "..." join bytes; two plain literals could not be added.
const QByteArray Bom("\xEF\xBB\xBF");

Dataset people()
{
    // The second name holds both a comma and quotes, so each format has to show its quoting or
    // escaping. The third name is empty: JSON and XML leave the field out, while YAML and vCard
    // write it without a value.
    return table({"id", "name"}, {{"1", "Ann"}, {"2", "B, \"C\""}, {"3", ""}});
}

// The comment names the program version and the time of writing; the rest is fixed.
QByteArray withoutComment(QByteArray bytes)
{
    QString text = QString::fromUtf8(bytes);
    // Only this exact wording and date layout is replaced. A comment of any other shape stays as
    // it is, and the comparison with COMMENT then fails.
    text.replace(QRegularExpression("File created by Mirovane \\S+ at \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\."),
                 "COMMENT");
    return text.toUtf8();
}

} // namespace

class TstDataTableFile : public QObject
{
    Q_OBJECT

private slots:
    void textExports_data();
    void textExports();
    void excelExports_data();
    void excelExports();
    void failures();

private:
    QTemporaryDir m_dir;
};

void TstDataTableFile::textExports_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<bool>("warned");
    // B, "C" contains the delimiter and quotes, so the cell is enclosed and each inner quote
    // doubled, giving "B, ""C""".
    QTest::newRow("comma-separated, quoted as needed") << "out.csv" << int(FileType::DelimitedText)
                                                        << Bom + "id,name\r\n1,Ann\r\n2,\"B, \"\"C\"\"\"\r\n3,\r\n"
                                                        << false;
    // The type is the same as in the row before; only the file name differs. With a tab as
    // delimiter the comma needs no protection, and the quotes stay as they are.
    QTest::newRow("suffix starting with t is tab-separated, unquoted")
        << "out.tsv" << int(FileType::DelimitedText) << Bom + "id\tname\r\n1\tAnn\r\n2\tB, \"C\"\r\n3\t\r\n" << false;
    QTest::newRow("plain text is written as delimited text")
        << "out.txt" << int(FileType::PlainText) << Bom + "id\tname\r\n1\tAnn\r\n2\tB, \"C\"\r\n3\t\r\n" << false;
    QTest::newRow("json: no mark, strings, empty cells left out")
        << "out.json" << int(FileType::Json)
        << QByteArray("[\r\n  {\r\n    \"id\": \"1\",\r\n    \"name\": \"Ann\"\r\n  },\r\n  {\r\n    \"id\": \"2\",\r\n"
                      "    \"name\": \"B, \\\"C\\\"\"\r\n  },\r\n  {\r\n    \"id\": \"3\"\r\n  }\r\n]\r\n")
        << false;
    QTest::newRow("xml: declaration, comment, root and records")
        << "out.xml" << int(FileType::Xml)
        << Bom + "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!--COMMENT-->\r\n<root>\r\n  <record>\r\n"
                 "    <id>1</id>\r\n    <name>Ann</name>\r\n  </record>\r\n  <record>\r\n    <id>2</id>\r\n"
                 "    <name>B, &quot;C&quot;</name>\r\n  </record>\r\n  <record>\r\n    <id>3</id>\r\n"
                 "  </record>\r\n</root>\r\n"
        << false;
    // Cells are padded to the column's width: name is 6 wide because of B, "C", so Ann gets three
    // more spaces. The id column is 3 wide although its longest text has 2 characters.
    QTest::newRow("markdown") << "out.md" << int(FileType::Markdown)
                              << Bom + "<!--COMMENT-->\r\n\r\n| id  | name   |\r\n|-----|--------|\r\n"
                                       "| 1   | Ann    |\r\n| 2   | B, \"C\" |\r\n| 3   |        |\r\n"
                              << false;
    QTest::newRow("yaml") << "out.yaml" << int(FileType::Yaml)
                          << Bom + "#COMMENT\r\n---\r\n-\r\n  id: 1\r\n  name: Ann\r\n-\r\n  id: 2\r\n"
                                   "  name: B, \"C\"\r\n-\r\n  id: 3\r\n  name: \r\n"
                          << false;
    // The comma in a value is escaped with a backslash, while the quotes are left alone.
    QTest::newRow("vcard") << "out.vcf" << int(FileType::VCard)
                           << Bom + "BEGIN:VCARD\r\nVERSION:3.0\r\nid:1\r\nname:Ann\r\nEND:VCARD\r\nBEGIN:VCARD\r\n"
                                    "VERSION:3.0\r\nid:2\r\nname:B\\, \"C\"\r\nEND:VCARD\r\nBEGIN:VCARD\r\nVERSION:3.0\r\n"
                                    "id:3\r\nname:\r\nEND:VCARD\r\n"
                           << false;
}

void TstDataTableFile::textExports()
{
    QFETCH(QString, fileName);
    QFETCH(int, type);
    QFETCH(QByteArray, expected);
    QFETCH(bool, warned);
    const QString path = m_dir.filePath(fileName);
    // Without this, a file left by an earlier write could be mistaken for the result of this one.
    QFile::remove(path);
    const WriteResult result = writeDatasetToFile(people(), path, FileType(type));
    QVERIFY(result);
    QCOMPARE(QString::fromUtf8(withoutComment(fileBytes(path))), QString::fromUtf8(expected));
    // Every row expects false at present, so any warning from these exports fails the test.
    QCOMPARE(!result.warnings.isEmpty(), warned);
}

void TstDataTableFile::excelExports_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("xlsx") << int(FileType::ExcelXlsx) << "out.xlsx";
    QTest::newRow("xls") << int(FileType::ExcelXls) << "out.xls";
}

void TstDataTableFile::excelExports()
{
    QFETCH(int, type);
    QFETCH(QString, fileName);
    const QString path = m_dir.filePath(fileName);
    // Whatever workbook was there is replaced by one holding the export alone.
    QString error;
    // Puts a workbook with a differently named sheet in place first. Without it, the sheet count
    // of 1 below would hold even if the export kept existing sheets.
    QVERIFY2(writeExcelSheet(FileType(type), path, table({"x"}, {{"y"}}), outputtest::sheetOptions("Other", false),
                             &error),
             qPrintable(error));
    QVERIFY(writeDatasetToFile(people(), path, FileType(type)));
    if (type == int(FileType::ExcelXlsx))
        QCOMPARE(WorkbookTestUtil::packageProblem(path), QString());

    // The workbook object has to match the file format before load is called, hence the choice by
    // type.
    std::unique_ptr<Workbook> book = type == int(FileType::ExcelXls) ? xlCreateBookW() : xlCreateXMLBookW();
    QVERIFY(book->load(path));
    QCOMPARE(book->sheetCount(), 1);
    QCOMPARE(book->sheetName(0), QString("Mirovane"));
    Worksheet *s = book->sheetAt(0);
    QCOMPARE(s->readText(0, 1), QString("name"));
    // Every column is text, numbers too.
    QCOMPARE(s->cellKind(1, 0), Worksheet::TextCell);
    // Row 0 holds the header, so the first person is in row 1, and (2, 1) below is the second
    // person's name.
    QCOMPARE(s->readText(1, 0), QString("1"));
    QCOMPARE(s->readText(2, 1), QString("B, \"C\""));
    if (type == int(FileType::ExcelXlsx))
        QCOMPARE(s->cellFormat(1, 0)->numberFormatId(), 49);

    Dataset back;
    ExcelSheetReader::Counters counters;
    QVERIFY(ExcelSheetReader::readExcelSheet(type, path, "Mirovane", false, false, false, 0, false, false, back,
                                             counters, error));
    // The header comes back as an ordinary row: one header and three people make 4, and index 3 is
    // the last person, whose empty name must survive the round trip.
    QCOMPARE(back.rowCount(), 4);
    QCOMPARE(rowTexts(back, RowIndex(3)), (QStringList{"3", ""}));
}

void TstDataTableFile::failures()
{
    // An ordinary file that the paths below use as if it were a directory, so nothing can be
    // created beneath it.
    QFile plain(m_dir.filePath("plain"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    QVERIFY(!writeDatasetToFile(people(), QString(), FileType::DelimitedText));
    QVERIFY(!writeDatasetToFile(people(), m_dir.filePath("none.csv"), FileType::NoType));
    // A refused type must not leave an empty file behind either.
    QVERIFY(!QFileInfo::exists(m_dir.filePath("none.csv")));
    for (const char *name : {"plain/out.csv", "plain/out.json", "plain/out.xlsx", "plain/out.xls"}) {
        const QString path = m_dir.filePath(name);
        const QString suffix = QFileInfo(path).suffix();
        // The type follows from the suffix, so the list covers two text writers and both workbook
        // formats; the path also serves as the failure message.
        const FileType type = suffix == "csv" ? FileType::DelimitedText
                              : suffix == "json" ? FileType::Json
                              : suffix == "xlsx" ? FileType::ExcelXlsx
                                                 : FileType::ExcelXls;
        const WriteResult result = writeDatasetToFile(people(), path, type);
        QVERIFY2(!result, name);
        // The reason comes along, for the panel to show.
        QVERIFY2(!result.error.isEmpty(), name);
    }
}

MIROVANE_TEST_MAIN(TstDataTableFile)
#include "tst_datatablefile.moc"
