/*
 * Checks the xls side of the workbook code from two directions: files written through the Workbook
 * interface are read back, and streams assembled byte by byte are fed to the reader. The helpers
 * stack up: the le functions give bytes, record() wraps them, bof() and cell() build the common
 * bodies, and workbookFile() puts the finished stream into a compound file. The tests then save or
 * load through a path in one shared temporary directory and compare cells, formats, formulas and
 * layout with literal values. One test hands a written file to Python's xlrd, so that a mistake
 * made alike in writer and reader still shows. Formula tokens are also compared directly with
 * expected bytes, without a file between.
 */
#include "io/workbook/Workbook.h"
#include "io/workbook/WorkbookFont.h"
#include "io/workbook/WorkbookFormat.h"
#include "io/workbook/Worksheet.h"
#include "io/workbook/BiffFormula.h"
#include "io/workbook/CompoundFile.h"
#include "io/workbook/XlsWriter.h"

#include "io/workbook/Excel95Book.h"
#include "io/workbook/WorkbookTestUtil.h"
#include "testmain.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstring>

// Qt Test runs the private slots in the order declared, and a slot ending in _data supplies the
// rows for the slot it is named after. The tests use different file names, so none depends on what
// another one left behind.
class TstWorkbookXls : public QObject
{
    Q_OBJECT

private:
    // Removed with its contents when the test object is destroyed. Data rows of one test reuse the
    // same file name and overwrite the file of the row before.
    QTemporaryDir m_dir;
    // MIROVANE_FIXTURES has to be a string literal from the build, since it is joined to
    // "/workbook/" at compile time.
    QString fixture(const QString &name) const { return QStringLiteral(MIROVANE_FIXTURES "/workbook/") + name; }
    QString temp(const QString &name) const { return m_dir.filePath(name); }
    // Kept out of the slots so that Qt Test does not run it as a test. A QVERIFY that fails inside
    // it returns from this helper, not from the test that called it.
    void writeSample(const QString &path);

private slots:
    // Qt Test calls this before the other slots, and a failure here keeps them from running
    // without a directory to write to.
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void readsFixture();
    void writesAndReadsBack();
    void writtenFileIsReadByOthers();
    void longAndManyStrings_data();
    void longAndManyStrings();
    void bigWorkbookUsesExtendedAllocation();
    void keepsToFormatLimits();
    void formulas_data();
    void formulas();
    void referenceClasses_data();
    void referenceClasses();
    void readsXlwtWorkbook();
    void readsRecordsOfOtherWriters();
    void keepsWhatItDoesNotModel();
    void readsEachPlaceOfASheetListOnce();
    void readsExcel95Values();
    void rejectsDamagedFiles_data();
    void rejectsDamagedFiles();
};

namespace {

// The compound file holding one stream named "Workbook", as an xls file holds its workbook.
QByteArray workbookFile(const QByteArray &workbookStream)
{
    CompoundFile file;
    // The stream name matters: this one is for the BIFF8 streams built below, while Excel 5 and 95
    // use "Book".
    file.setStream(QStringLiteral("Workbook"), workbookStream);
    return file.write();
}

// The low 16 bits of the number, low byte first: 0x0809 becomes 09 08. Taking an int lets values
// such as 0xFFF5 and byte array sizes pass without casts, but anything above 65535 loses its upper
// bits.
QByteArray le16(int v)
{
    QByteArray b(2, '\0');
    qToLittleEndian(quint16(v), b.data());
    return b;
}

// Unsigned, so that a packed negative number keeps its bit pattern once the caller has cast it.
QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray le64(double v)
{
    quint64 bits;
    // Copies the bits of the double instead of converting its value: 1.0 has to become 00 00 00 00
    // 00 00 F0 3F, not the integer 1.
    std::memcpy(&bits, &v, sizeof bits);
    QByteArray b(8, '\0');
    qToLittleEndian(bits, b.data());
    return b;
}

// The length counts the body without the four bytes of type and length, so an empty record 0x000A
// is 0A 00 00 00. Tests that work out stream offsets rely on this fixed header of four bytes.
QByteArray record(int type, const QByteArray &body)
{
    return le16(type) + le16(body.size()) + body;
}

// The six bytes that begin a cell record. The last number is the cell's format, counted from 0
// over the 0x00E0 records in the order the globals list them.
QByteArray cell(int row, int column, int xf)
{
    return le16(row) + le16(column) + le16(xf);
}

// Opens a part of the stream: kind 0x0005 for the globals, 0x0010 for a worksheet and 0x0020 for a
// chart. The body is 16 bytes, so the whole record takes 20, a size that
// readsEachPlaceOfASheetListOnce() counts on.
QByteArray bof(int kind)
{
    return record(0x0809, le16(0x0600) + le16(kind) + le16(0x0DBB) + le16(0x07CC) + le32(0) + le32(6));
}

// A constant, so that the test can look for these same 30 bytes in the file saved again. The
// record in the middle only has to come through unchanged.
const QByteArray chartStream = bof(0x0020) + record(0x1001, QByteArray("\xAB\xCD", 2)) + record(0x000A, {});

// A workbook in the records other programs write and this program does not: a 1904 date system,
// a string table running on into a CONTINUE record, LABEL, RK, MULRK, MULBLANK and BOOLERR cells,
// formulas with their last values (a text in a STRING record that continues), a shared formula, a
// link to a file, and a chart sheet.
QByteArray otherWritersWorkbook()
{
    // A format body is 20 bytes: font index, number format id, a word of flags, then 14 zero
    // bytes. This one takes index 0, so the cells below refer to 1 for the general format and 2
    // for the date.
    const QByteArray styleXf = le16(0) + le16(0) + le16(0xFFF5) + QByteArray(14, '\0');
    const QByteArray generalXf = le16(0) + le16(0) + le16(0x0001) + QByteArray(14, '\0');
    // Number format 14 is a built-in date format, so it needs no format record of its own, and a
    // plain number in a cell with this format reads as a date.
    const QByteArray dateXf = le16(0) + le16(14) + le16(0x0001) + QByteArray(14, '\0');
    // "split string" in Latin-1, then "ü東" in two bytes a character after the record boundary.
    const QByteArray sst = le32(2) + le32(2) + le16(5) + QByteArray("\0alpha", 6) + le16(14) + QByteArray("\0split string", 13);
    // A continued string starts again with a flag byte, which may change the width of its
    // characters. Here 1 switches to two bytes each for the last 2 of the 14 characters, after 12
    // stored in one byte each.
    const QByteArray sstContinue = QByteArray("\x01", 1) + le16(0x00FC) + le16(0x6771);
    // A sheet's 0x0085 record holds its offset in the stream, two bytes of which the second is 0
    // for the worksheet and 2 for the chart, then the length of the name, a flag byte and the
    // name. The offsets have a fixed width, so the size of the globals does not depend on their
    // values.
    auto globals = [&](quint32 sheetOffset, quint32 chartOffset) {
        return bof(0x0005) + record(0x0022, le16(1)) + record(0x00E0, styleXf) + record(0x00E0, generalXf) + record(0x00E0, dateXf)
            + record(0x0085, le32(sheetOffset) + QByteArray("\0\0", 2) + QByteArray("\x05\0Cells", 7))
            + record(0x0085, le32(chartOffset) + QByteArray("\0\x02", 2) + QByteArray("\x05\0Chart", 7))
            + record(0x00FC, sst) + record(0x003C, sstContinue) + record(0x000A, {});
    };
    // The link covers rows 0 to 0 and columns 0 to 0. After the second identifier come the number
    // of folders to go up, 1, and the length of the path, 11: ten characters and the closing zero
    // byte. Together they read as "../docs\a.txt".
    const QByteArray fileLink = le16(0) + le16(0) + le16(0) + le16(0)
        + QByteArray::fromHex("d0c9ea79f9bace118c8200aa004ba90b") + le32(2) + le32(0x01)
        + QByteArray::fromHex("0303000000000000c000000000000046") + le16(1) + le32(11) + QByteArray("docs\\a.txt\0", 11)
        + le16(0xFFFF) + le16(0xDEAD) + QByteArray(20, '\0') + le32(0);
    // Rows 0 to 5 hold values and blanks, rows 6 to 8 formulas. Formula tokens come operands
    // first: 1E 28 00, 1E 02 00, 03 is 40, 2, add. A last value that ends in FF FF is no number: a
    // first byte of 0 means text in the STRING record that follows, 1 a boolean, 2 an error. The
    // shared formula, 0x04BC, has to follow the first cell that uses it, and both its cells name
    // that cell, row 7 and column 0, instead of holding tokens of their own.
    const QByteArray sheet = bof(0x0010)
        + record(0x00FD, cell(0, 0, 1) + le32(0)) + record(0x00FD, cell(0, 1, 1) + le32(1))
        + record(0x0204, cell(1, 0, 1) + le16(5) + QByteArray("\0Gr\xFC\xDF" "e", 6))
        + record(0x027E, cell(1, 1, 1) + le32((12345u << 2) | 0x03))
        + record(0x00BD, le16(2) + le16(0) + le16(0) + le32((1u << 2) | 0x02) + le16(0) + le32(0x40040000) + le16(0)
                             + le32(quint32(-3 * 4) | 0x02) + le16(2))
        + record(0x00BE, le16(3) + le16(0) + le16(0) + le16(0) + le16(1))
        + record(0x0205, cell(4, 0, 1) + QByteArray("\x01\0", 2)) + record(0x0205, cell(4, 1, 1) + QByteArray("\x07\x01", 2))
        + record(0x0203, cell(5, 0, 2) + le64(1.0))
        + record(0x0006, cell(6, 0, 1) + le64(42.0) + le16(0) + le32(0) + le16(7) + QByteArray("\x1E\x28\0\x1E\x02\0\x03", 7))
        + record(0x0006, cell(6, 1, 1) + QByteArray("\0\0\0\0\0\0\xFF\xFF", 8) + le16(0) + le32(0) + le16(13)
                             + QByteArray("\x17\x03\0res\x17\x03\0ult\x08", 13))
        + record(0x0207, le16(6) + QByteArray("\0res", 4)) + record(0x003C, QByteArray("\0ult", 4))
        + record(0x0006, cell(6, 2, 1) + QByteArray("\x01\0\x01\0\0\0\xFF\xFF", 8) + le16(0) + le32(0) + le16(2)
                             + QByteArray("\x1D\x01", 2))
        + record(0x0006, cell(6, 3, 1) + QByteArray("\x02\0\x07\0\0\0\xFF\xFF", 8) + le16(0) + le32(0) + le16(7)
                             + QByteArray("\x1E\x01\0\x1E\0\0\x06", 7))
        + record(0x0006, cell(7, 0, 1) + le64(43.0) + le16(0x0008) + le32(0) + le16(5) + QByteArray("\x01\x07\0\0\0", 5))
        + record(0x04BC, le16(7) + le16(8) + QByteArray("\0\0\0\x02", 4) + le16(9)
                             + QByteArray("\x4C\xFF\xFF\0\xC0\x1E\x01\0\x03", 9))
        + record(0x0006, cell(8, 0, 1) + le64(44.0) + le16(0x0008) + le32(0) + le16(5) + QByteArray("\x01\x07\0\0\0", 5))
        + record(0x01B8, fileLink) + record(0x000A, {});
    // A first pass with offsets of 0 measures the globals. The worksheet then starts at
    // draft.size() and the chart at that plus sheet.size(), which stays right because the second
    // pass has the same length.
    const QByteArray draft = globals(0, 0);
    return globals(quint32(draft.size()), quint32(draft.size() + sheet.size())) + sheet + chartStream;
}

} // namespace

void TstWorkbookXls::readsFixture()
{
    auto book = xlCreateBookW();
    QVERIFY2(book->load(fixture(QStringLiteral("simple.xls"))), book->lastErrorText().constData());
    QCOMPARE(book->sheetCount(), 2);
    QCOMPARE(book->sheetName(0), QStringLiteral("Data"));
    QCOMPARE(book->sheetName(1), QStringLiteral("Second"));
    QCOMPARE(book->sheetKind(0), Workbook::WorksheetKind);
    Worksheet *sheet = book->sheetAt(0);
    QVERIFY(sheet);
    // The end is one past the last row used: rows 0 to 2 give 3, and columns 0 to 3 give 4.
    QCOMPARE(sheet->endRow(), 3);
    QCOMPARE(sheet->endColumn(), 4);
    QCOMPARE(sheet->readText(0, 0), QStringLiteral("Name"));
    QCOMPARE(sheet->readText(2, 0), QStringLiteral("Bjørn"));
    QCOMPARE(sheet->readNumber(1, 1), 1234.5);
    // Whether a cell is a date depends on its number format, not its value, so a plain 1234.5 must
    // not count as one.
    QVERIFY(!sheet->isDateCell(1, 1));
    QCOMPARE(sheet->readNumber(2, 1), 42.0);
    QVERIFY(sheet->isDateCell(1, 2));
    // Days in the 1900 date system: 44927 is 1 January 2023, so 44931 is 5 January.
    QCOMPARE(sheet->readNumber(1, 2), 44931.0);
    QVERIFY(sheet->isDateCell(1, 3));
    int y, m, d, h, mi, s, ms;
    QVERIFY(book->unpackDateTime(sheet->readNumber(1, 3), &y, &m, &d, &h, &mi, &s, &ms));
    // The time 8:30:15 is 30615 of 86400 seconds, a fraction that binary cannot hold exactly.
    // Comparing the unpacked fields, with milliseconds at 0, shows that unpacking rounds back to
    // the whole second.
    QCOMPARE(QList<int>({y, m, d, h, mi, s, ms}), QList<int>({2023, 1, 5, 8, 30, 15, 0}));
    QVERIFY(book->warnings().isEmpty());
}

// Rows and columns count from 0, so (1, 1) is B2 in the formulas and in the keys of the Python
// script. The two tests that call this expect these exact positions and values.
void TstWorkbookXls::writeSample(const QString &path)
{
    auto book = xlCreateBookW();
    Worksheet *sheet = book->appendSheet(QStringLiteral("Written"));
    QVERIFY(sheet);
    WorkbookFont *bold = book->createFont();
    bold->setBold(true);
    WorkbookFont *blue = book->createFont();
    blue->setColorIndex(WorkbookFont::BlueColorIndex);
    WorkbookFormat *header = book->createFormat();
    header->setFont(bold);
    header->setNumberFormatId(WorkbookFormat::TextNumberFormat);
    WorkbookFormat *date = book->createFormat();
    date->setNumberFormatId(WorkbookFormat::ShortDateNumberFormat);
    WorkbookFormat *time = book->createFormat();
    time->setNumberFormatId(WorkbookFormat::TimeNumberFormat);
    WorkbookFormat *link = book->createFormat();
    link->setFont(blue);
    link->setNumberFormatId(WorkbookFormat::TextNumberFormat);
    WorkbookFormat *custom = book->createFormat();
    custom->setNumberFormatCode(QStringLiteral("0.000"));
    sheet->writeText(0, 0, QStringLiteral("Name"), header);
    sheet->writeText(0, 1, QStringLiteral("Value"), header);
    sheet->writeText(1, 0, QStringLiteral("Grüße 東京"));
    sheet->writeNumber(1, 1, 0.1 + 0.2);
    sheet->writeBoolean(1, 2, true);
    sheet->writeNumber(2, 1, book->packDateTime(2023, 1, 5, 0, 0, 0, 0), date);
    // With a zero date the number is just the time of day, 30615 / 86400 or about 0.3543.
    sheet->writeNumber(2, 2, book->packDateTime(0, 0, 0, 8, 30, 15, 0), time);
    sheet->writeText(3, 0, QStringLiteral("https://example.com/x"), link);
    sheet->addHyperlink(QStringLiteral("https://example.com/x"), {3, 3, 0, 0});
    sheet->writeNumber(3, 1, 3.14159, custom);
    sheet->writeText(4, 1, QString()); // an empty string in the string table made the file unreadable
    sheet->setRowLayout(4, 30.0, false);
    sheet->setRowLayout(5, -1.0, true);
    sheet->writeText(5, 0, QStringLiteral("hidden row"));
    sheet->setColumnsLayout(0, 0, 25.0, false);
    sheet->setColumnsLayout(3, 3, 10.0, true);
    // First and last row, then first and last column, the last ones included: A7 to B8.
    sheet->addMergedRange({6, 7, 0, 1});
    sheet->writeText(6, 0, QStringLiteral("merged"));
    Worksheet *second = book->appendSheet(QStringLiteral("Second"));
    second->writeNumber(0, 0, 7.0);
    // Comes after "Second" has been appended, because a formula naming a sheet the book does not
    // have is kept as text instead.
    QVERIFY(sheet->writeFormula(8, 0, QStringLiteral("=Second!A1*2")));
    QVERIFY(sheet->writeFormula(8, 1, QStringLiteral("=SUM(B2:B3)")));
    QVERIFY2(book->save(path), book->lastErrorText().constData());
}

void TstWorkbookXls::writesAndReadsBack()
{
    const QString path = temp(QStringLiteral("written.xls"));
    writeSample(path);
    auto book = xlCreateBookW();
    QVERIFY2(book->load(path), book->lastErrorText().constData());
    QCOMPARE(book->sheetCount(), 2);
    QCOMPARE(book->sheetName(1), QStringLiteral("Second"));
    Worksheet *sheet = book->sheetAt(0);
    QCOMPARE(sheet->readText(0, 0), QStringLiteral("Name"));
    QCOMPARE(sheet->readText(1, 0), QStringLiteral("Grüße 東京"));
    // QCOMPARE allows doubles a small relative difference, so this does not demand the same last
    // bit.
    QCOMPARE(sheet->readNumber(1, 1), 0.1 + 0.2);
    QCOMPARE(sheet->readNumber(1, 2), 1.0); // the reader gives booleans as numbers
    QVERIFY(sheet->isDateCell(2, 1));
    QCOMPARE(sheet->readNumber(2, 1), 44931.0);
    QVERIFY(sheet->isDateCell(2, 2));
    int y, m, d, h, mi, s, ms;
    QVERIFY(book->unpackDateTime(sheet->readNumber(2, 2), &y, &m, &d, &h, &mi, &s, &ms));
    // The cell holds less than one day, so the year, month and day that come with it say nothing
    // and are left out.
    QCOMPARE(QList<int>({h, mi, s}), QList<int>({8, 30, 15}));
    QCOMPARE(sheet->readText(5, 0), QStringLiteral("hidden row"));
    QCOMPARE(sheet->readText(6, 0), QStringLiteral("merged"));
    QCOMPARE(sheet->readText(4, 1), QString());
    // The text comes back without the equals sign it was written with.
    QCOMPARE(sheet->readFormula(8, 0), QStringLiteral("Second!A1*2"));
    QCOMPARE(sheet->readFormula(8, 1), QStringLiteral("SUM(B2:B3)"));
    QCOMPARE(book->sheetAt(1)->readNumber(0, 0), 7.0);
}

void TstWorkbookXls::writtenFileIsReadByOthers()
{
    // xlrd shares no code with the writer, so it catches a file that just this program can read.
    // Without it the test is skipped, not failed.
    const QString python = WorkbookTestUtil::pythonWith({QStringLiteral("xlrd")});
    if (python.isEmpty())
        QSKIP("python3-xlrd is not installed");
    const QString path = temp(QStringLiteral("cross.xls"));
    writeSample(path);
    // Prints one JSON object whose keys name cells as a spreadsheet does, so 'fmt_b4' is row 3,
    // column 1. formatting_info=True is needed for the fonts, row heights, column widths and
    // merged cells that the script asks for.
    const QString script = QStringLiteral(
        "import json,sys,xlrd\n"
        "b=xlrd.open_workbook(sys.argv[1],formatting_info=True)\n"
        "s=b.sheet_by_index(0)\n"
        "def fmt(r,c):\n"
        "  xf=b.xf_list[s.cell_xf_index(r,c)]\n"
        "  return b.format_map[xf.format_key].format_str\n"
        "def font(r,c):\n"
        "  return b.font_list[b.xf_list[s.cell_xf_index(r,c)].font_index]\n"
        "print(json.dumps({'names':b.sheet_names(),'a2':s.cell_value(1,0),'b2':s.cell_value(1,1),"
        "'c2':s.cell(1,2).ctype,'b3':s.cell_value(2,1),'fmt_b3':fmt(2,1),'fmt_c3':fmt(2,2),'fmt_b4':fmt(3,1),"
        "'bold_a1':font(0,0).bold,'colour_a4':font(3,0).colour_index,'bold_a2':font(1,0).bold,"
        "'height5':s.rowinfo_map[4].height,'hidden6':s.rowinfo_map[5].hidden,"
        "'width1':s.colinfo_map[0].width,'hiddenD':s.colinfo_map[3].hidden,"
        "'merged':[list(m) for m in s.merged_cells],"
        "'links':[[h.frowx,h.fcolx,h.url_or_path] for h in s.hyperlink_list],"
        "'formula':[s.cell_type(8,0),s.cell_value(8,0)]}))\n");
    QString error;
    const QByteArray out = WorkbookTestUtil::runPython(python, script, {path}, &error);
    // An empty output stands for a script that failed, and the message then carries what
    // runPython() reported.
    QVERIFY2(!out.isEmpty(), qPrintable(error));
    const QJsonObject o = QJsonDocument::fromJson(out).object();
    QCOMPARE(o.value(QLatin1String("names")).toArray().toVariantList(), QVariantList({"Written", "Second"}));
    QCOMPARE(o.value(QLatin1String("a2")).toString(), QStringLiteral("Grüße 東京"));
    QCOMPARE(o.value(QLatin1String("b2")).toDouble(), 0.1 + 0.2);
    QCOMPARE(o.value(QLatin1String("c2")).toInt(), 4); // boolean
    QCOMPARE(o.value(QLatin1String("b3")).toDouble(), 44931.0);
    QCOMPARE(o.value(QLatin1String("fmt_b3")).toString(), QStringLiteral("m/d/yy"));
    QCOMPARE(o.value(QLatin1String("fmt_c3")).toString(), QStringLiteral("h:mm:ss"));
    QCOMPARE(o.value(QLatin1String("fmt_b4")).toString(), QStringLiteral("0.000"));
    QCOMPARE(o.value(QLatin1String("bold_a1")).toInt(), 1);
    QCOMPARE(o.value(QLatin1String("bold_a2")).toInt(), 0);
    QCOMPARE(o.value(QLatin1String("colour_a4")).toInt(), 12);
    // Row heights are stored in twentieths of a point: 30 * 20 = 600.
    QCOMPARE(o.value(QLatin1String("height5")).toInt(), 600);
    QCOMPARE(o.value(QLatin1String("hidden6")).toInt(), 1);
    // Column widths are stored in 256ths of a character, so 25 characters give 6400.
    QCOMPARE(o.value(QLatin1String("width1")).toInt(), 25 * 256);
    QCOMPARE(o.value(QLatin1String("hiddenD")).toInt(), 1);
    // xlrd gives ends that are one past the last row and column, so the range written as 6, 7, 0,
    // 1 comes back as 6, 8, 0, 2.
    QCOMPARE(o.value(QLatin1String("merged")).toArray().first().toArray().toVariantList(), QVariantList({6, 8, 0, 2}));
    const QJsonArray link = o.value(QLatin1String("links")).toArray().first().toArray();
    QCOMPARE(link.at(0).toInt(), 3);
    QCOMPARE(link.at(2).toString(), QStringLiteral("https://example.com/x"));
    // A formula's value is computed when the file is opened; until then it is an empty text.
    QCOMPARE(o.value(QLatin1String("formula")).toArray().toVariantList(), QVariantList({1, QString()}));
}

void TstWorkbookXls::longAndManyStrings_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("wide");
    // A BIFF8 record body holds at most 8224 bytes, so 16000 characters of one byte cannot fit in
    // one record.
    QTest::newRow("string across two records") << 3 << 16000 << false;
    // Two bytes a character make 8200 bytes, just under the limit of one record. The first string
    // nearly fills it, and the next has to break across the boundary, where a two-byte character
    // must not be cut in half.
    QTest::newRow("wide string across two records") << 3 << 4100 << true;
    QTest::newRow("many short strings") << 5000 << 7 << true;
    QTest::newRow("mixed lengths") << 300 << 97 << false;
}

void TstWorkbookXls::longAndManyStrings()
{
    QFETCH(int, count);
    QFETCH(int, length);
    QFETCH(bool, wide);
    const QString path = temp(QStringLiteral("strings.xls"));
    QStringList texts;
    {
        auto book = xlCreateBookW();
        Worksheet *sheet = book->appendSheet(QStringLiteral("S"));
        for (int i = 0; i < count; ++i) {
            QString text;
            // The length varies by i % 5 and the first letter by i % 26, so texts repeat every 130
            // rows and the table meets duplicates as well. For i = 3 a narrow text starts with 'd'
            // and is three characters longer than length. The wide letters start at 0x3040,
            // outside Latin-1, which rules out storing them in one byte.
            for (int k = 0; k < length + i % 5; ++k)
                text.append(QChar((wide ? 0x3040 : 'a') + (i + k) % 26));
            texts.append(text);
            QVERIFY(sheet->writeText(i, 0, text));
        }
        QVERIFY2(book->save(path), book->lastErrorText().constData());
    }
    auto book = xlCreateBookW();
    QVERIFY2(book->load(path), book->lastErrorText().constData());
    Worksheet *sheet = book->sheetAt(0);
    QCOMPARE(sheet->endRow(), count);
    for (int i = 0; i < count; ++i)
        QCOMPARE(sheet->readText(i, 0), texts.at(i));
}

void TstWorkbookXls::bigWorkbookUsesExtendedAllocation()
{
    // Past about 7 MB the compound file's allocation table needs extension sectors.
    const QString path = temp(QStringLiteral("big.xls"));
    // As many rows as the format allows. The header of a compound file lists 109 table sectors,
    // each covering 128 sectors of 512 bytes, which makes 7143424 bytes. The 524288 cells here, at
    // 18 bytes for a plain number record, come to 9437184.
    const int rows = 65536, columns = 8;
    {
        auto book = xlCreateBookW();
        Worksheet *sheet = book->appendSheet(QStringLiteral("Big"));
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c)
                sheet->writeNumber(r, c, r * 10.0 + c + 0.5);
        }
        QVERIFY(book->save(path));
    }
    // Makes sure the file really is past that point. If the writer came to store numbers more
    // tightly, the test would otherwise pass without reaching the extension sectors.
    QVERIFY(QFileInfo(path).size() > 8 * 1024 * 1024);
    auto book = xlCreateBookW();
    QVERIFY2(book->load(path), book->lastErrorText().constData());
    Worksheet *sheet = book->sheetAt(0);
    QCOMPARE(sheet->endRow(), rows);
    QCOMPARE(sheet->endColumn(), columns);
    QCOMPARE(sheet->readNumber(rows - 1, columns - 1), (rows - 1) * 10.0 + columns - 1 + 0.5);
    // Row 12345 and column 3 give 123450 + 3 + 0.5, a value from the middle of the stream, where a
    // sector chained in the wrong order would show.
    QCOMPARE(sheet->readNumber(12345, 3), 123453.5);
}

void TstWorkbookXls::keepsToFormatLimits()
{
    auto book = xlCreateBookW();
    Worksheet *sheet = book->appendSheet(QStringLiteral("L"));
    // The last cell of the format: 65536 rows and 256 columns, counted from 0. The two writes
    // after it go one row and one column too far and have to be refused.
    QVERIFY(sheet->writeText(65535, 255, QStringLiteral("last")));
    QVERIFY(!sheet->writeText(65536, 0, QStringLiteral("beyond")));
    QVERIFY(!sheet->writeText(0, 256, QStringLiteral("beyond")));
    // Sheet names may have at most 31 characters, so a name of 32 gives no sheet.
    QVERIFY(!book->appendSheet(QString(32, QLatin1Char('n'))));
    const QString path = temp(QStringLiteral("limits.xls"));
    // The refused calls must leave the book fit to be saved, with the cell in the corner intact.
    QVERIFY(book->save(path));
    auto reread = xlCreateBookW();
    QVERIFY(reread->load(path));
    QCOMPARE(reread->sheetAt(0)->readText(65535, 255), QStringLiteral("last"));
}

void TstWorkbookXls::formulas_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("read"); // empty: written as the text it was
    QTest::newRow("arithmetic") << "=1+2*3-4/5" << "1+2*3-4/5";
    QTest::newRow("precedence kept by parentheses") << "=(1+2)*3" << "(1+2)*3";
    QTest::newRow("unary minus, power, percent") << "=-A1^2+5%" << "-A1^2+5%";
    QTest::newRow("unary plus") << "=+B2" << "+B2";
    QTest::newRow("comparisons") << "=A1<>B1" << "A1<>B1";
    QTest::newRow("comparison after concatenation") << "=A1&\"x\"<=\"b\"" << "A1&\"x\"<=\"b\"";
    QTest::newRow("strings with quotes") << "=\"say \"\"hi\"\"\"" << "\"say \"\"hi\"\"\"";
    QTest::newRow("wide string") << "=\"東京\"&\"ü\"" << "\"東京\"&\"ü\"";
    QTest::newRow("booleans and errors") << "=IF(TRUE,#N/A,FALSE)" << "IF(TRUE,#N/A,FALSE)";
    // The token for whole numbers has 16 bits, so 70000 does not fit it and has to be stored as a
    // double, like 0.1, 1E+20 and 2.5.
    QTest::newRow("numbers") << "=0.1+1E+20+70000+2.5" << "0.1+1E+20+70000+2.5";
    QTest::newRow("absolute and mixed references") << "=$A$1+A$2+$B3" << "$A$1+A$2+$B3";
    QTest::newRow("areas in functions") << "=SUM(A1:B3,D4)" << "SUM(A1:B3,D4)";
    QTest::newRow("whole columns and rows") << "=SUM(C:C)+SUM($2:$3)" << "SUM(C:C)+SUM($2:$3)";
    QTest::newRow("other sheet") << "=Other!A1*2" << "Other!A1*2";
    QTest::newRow("quoted other sheet") << "='My Sheet'!B2:C3" << "'My Sheet'!B2:C3";
    // The formula refers to the sheet itself and not to the spelling used, so it reads back with
    // the sheet's own name. Function names and cell references likewise come back in capitals, and
    // blanks between tokens are dropped.
    QTest::newRow("sheet name in another case") << "=other!A1" << "Other!A1";
    QTest::newRow("fixed and variable argument counts") << "=ROUND(PI(),2)+MAX(1,2,3)+NOW()" << "ROUND(PI(),2)+MAX(1,2,3)+NOW()";
    QTest::newRow("missing argument") << "=IF(A1,,1)" << "IF(A1,,1)";
    QTest::newRow("lower case names") << "=sum(a1:a2)" << "SUM(A1:A2)";
    QTest::newRow("blanks between tokens") << "= 1 + SUM( A1 , 2 )" << "1+SUM(A1,2)";
    // Column IV is 9 * 26 + 22 = 256, index 255, and row 65536 is index 65535, both the highest
    // the format can hold.
    QTest::newRow("last row and column") << "=IV65536" << "IV65536";
    // From here on the formulas cannot be compiled. The empty second column tells the test to
    // expect a text cell holding the formula as written, equals sign included.
    QTest::newRow("unknown function is text") << "=NOSUCHTHING(1)" << "";
    QTest::newRow("too many arguments is text") << "=ABS(1,2)" << "";
    QTest::newRow("unknown sheet is text") << "=Nowhere!A1" << "";
    QTest::newRow("row beyond the format is text") << "=A65537" << "";
    QTest::newRow("unbalanced is text") << "=(1+2" << "";
    QTest::newRow("named range is text") << "=total*2" << "";
    QTest::newRow("dangling operator is text") << "=1+" << "";
}

// What the compiler writes reads back as the same text; what it cannot write stays text.
void TstWorkbookXls::formulas()
{
    QFETCH(QString, written);
    QFETCH(QString, read);
    const QString path = temp(QStringLiteral("formulas.xls"));
    {
        auto book = xlCreateBookW();
        Worksheet *sheet = book->appendSheet(QStringLiteral("F"));
        // Both sheets have to exist before writeFormula(), which looks up sheet names at once: the
        // check after it already tells formula from text.
        book->appendSheet(QStringLiteral("Other"));
        book->appendSheet(QStringLiteral("My Sheet"));
        // Succeeds for text too, so the return value does not show whether the formula was
        // compiled. The next line does.
        QVERIFY(sheet->writeFormula(0, 0, written));
        QCOMPARE(sheet->isFormulaCell(0, 0), !read.isEmpty());
        QVERIFY2(book->save(path), book->lastErrorText().constData());
    }
    auto book = xlCreateBookW();
    QVERIFY2(book->load(path), book->lastErrorText().constData());
    Worksheet *sheet = book->sheetAt(0);
    if (read.isEmpty()) {
        QVERIFY(!sheet->isFormulaCell(0, 0));
        QCOMPARE(sheet->readText(0, 0), written);
    } else {
        QVERIFY(sheet->isFormulaCell(0, 0));
        QCOMPARE(sheet->readFormula(0, 0), read);
    }
}

void TstWorkbookXls::referenceClasses_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QByteArray>("tokens"); // hex
    // A cell token is followed by its row and column, low byte first. Token 44 asks for the cell's
    // value, 24 for a reference to it. The two top bits of the column, C0 in its second byte, mark
    // row and column as relative.
    QTest::newRow("a cell's value") << "A1" << QByteArray("44 0000 00c0");
    // SUM takes the reference 24. Then 42 calls a function with 1 argument, number 4, and 1e 0100
    // 03 adds the whole number 1 to the result.
    QTest::newRow("a function takes references") << "SUM(A1)+1" << QByteArray("24 0000 00c0 42 01 0400 1e 0100 03");
    // The area goes in as the reference 25, rows 0 to 1 of column 0. B1 and C1 are columns 1 and
    // 2, and being operands of the plus (03) they become values, 44, although they stand inside
    // SUM, which then has 2 arguments.
    QTest::newRow("operands of operators are values")
        << "SUM(A1:A2,B1+C1)" << QByteArray("25 0000 0100 00c0 00c0 44 0000 01c0 44 0000 02c0 03 42 02 0400");
    // The parentheses have a token of their own, 15, right after what they enclose. They do not
    // shield A1 from the multiplication (05), so it is still read as a value.
    QTest::newRow("inside parentheses too") << "SUM((A1)*2)" << QByteArray("44 0000 00c0 15 1e 0200 05 42 01 0400");
    QTest::newRow("percent of a reference") << "SUM(A1%)" << QByteArray("44 0000 00c0 14 42 01 0400");
    // Absolute, so the relative bits are missing: row 2 and column 1 stand as they are.
    QTest::newRow("absolute row and column") << "$B$3" << QByteArray("44 0200 0100");
}

// Functions get references where they take ranges and values where they take values, or a
// spreadsheet program would sum one cell of a range instead of the range.
void TstWorkbookXls::referenceClasses()
{
    QFETCH(QString, expression);
    QFETCH(QByteArray, tokens);
    QByteArray compiled;
    // A default Context is enough because none of the expressions names another sheet. Unlike
    // writeFormula() in the tests above, this takes the expression without an equals sign.
    QVERIFY(BiffFormula::compile(expression, BiffFormula::Context(), &compiled));
    // The blanks in the table are there for the reader and come out before the comparison. toHex()
    // gives small letters, so the table has to use them too.
    QCOMPARE(compiled.toHex(), QByteArray(tokens).replace(' ', ""));
}

// A workbook written by another program (the fixtures' generator): formats, layout, merges,
// links and the formulas it compiled.
void TstWorkbookXls::readsXlwtWorkbook()
{
    auto book = xlCreateBookW();
    QVERIFY2(book->load(fixture(QStringLiteral("keep.xls"))), book->lastErrorText().constData());
    QCOMPARE(WorkbookTestUtil::sheetNames(*book), (QStringList{"Data", "Calc"}));
    Worksheet *data = book->sheetAt(0);
    QCOMPARE(data->readText(1, 0), QStringLiteral("Tea"));
    QCOMPARE(data->readNumber(1, 1), 3.5);
    QCOMPARE(data->cellFormat(1, 1)->numberFormatId(), 4); // "#,##0.00", one of the built-in formats
    QVERIFY(data->cellFormat(1, 1)->font()->bold());
    QVERIFY(!data->isDateCell(1, 1));
    QVERIFY(data->isDateCell(1, 2));
    int y, m, d, h, mi, s, ms;
    QVERIFY(book->unpackDateTime(data->readNumber(1, 2), &y, &m, &d, &h, &mi, &s, &ms));
    QCOMPARE(QList<int>({y, m, d}), QList<int>({2024, 2, 29}));
    QCOMPARE(data->cellKind(5, 0), Worksheet::BooleanCell);
    QVERIFY(data->isRowHidden(2));
    QVERIFY(!data->isRowHidden(1));
    QCOMPARE(data->rowHeight(1), 25.0);
    QVERIFY(data->isColumnHidden(2));
    QCOMPARE(data->columnWidth(0), 30.0);
    QCOMPARE(data->mergedRangeCount(), 1);
    Worksheet::Range range;
    QVERIFY(data->mergedRange(0, &range));
    // The last row and column are part of the range: one row, 6, over columns 0 to 2.
    QCOMPARE(QList<int>({range.firstRow, range.lastRow, range.firstColumn, range.lastColumn}), QList<int>({6, 6, 0, 2}));
    QCOMPARE(data->hyperlinkCount(), 2);
    QString address;
    QVERIFY(data->hyperlink(0, &address, &range));
    QCOMPARE(address, QStringLiteral("https://example.com/tea"));
    QVERIFY(data->hyperlink(1, &address, &range));
    // A link to a place in the workbook itself gives the sheet and cell as its address, not a web
    // address.
    QCOMPARE(address, QStringLiteral("Calc!A1"));
    QCOMPARE(range.firstRow, 2);
    QVERIFY(data->isFormulaCell(3, 1));
    QCOMPARE(data->readFormula(3, 1), QStringLiteral("SUM(B2:B3)"));
    QCOMPARE(data->readFormula(3, 2), QStringLiteral("IF(B4>10,\"many\",\"few\")&\"!\""));
    QCOMPARE(data->readFormula(4, 1), QStringLiteral("-B2^2+Calc!A1*2%"));
    // The generator computes nothing: its formulas hold an empty text as their last value.
    QCOMPARE(data->cellKind(3, 1), Worksheet::TextCell);
    QCOMPARE(data->readText(3, 1), QString());
    Worksheet *calc = book->sheetAt(1);
    QCOMPARE(calc->readFormula(1, 0), QStringLiteral("Data!B2*$A$1"));
    QCOMPARE(calc->readFormula(2, 0), QStringLiteral("ROUND(AVERAGE(Data!B2:B3),1)"));
}

void TstWorkbookXls::readsRecordsOfOtherWriters()
{
    const QString path = temp(QStringLiteral("others.xls"));
    {
        // The inner block closes the file, which writes out what is still buffered, before the
        // book loads it.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(workbookFile(otherWritersWorkbook()));
    }
    auto book = xlCreateBookW();
    QVERIFY2(book->load(path), book->lastErrorText().constData());
    QCOMPARE(book->sheetCount(), 2);
    QCOMPARE(book->sheetKind(1), Workbook::ChartSheetKind);
    // A chart sheet counts in sheetCount() and has a name and a kind, but there is no Worksheet
    // for it, so code that goes through the sheets has to expect null here.
    QVERIFY(!book->sheetAt(1));
    QVERIFY(book->uses1904Dates());
    Worksheet *s = book->sheetAt(0);
    QCOMPARE(s->readText(0, 0), QStringLiteral("alpha"));
    QCOMPARE(s->readText(0, 1), QString::fromUtf8("split stringü東"));
    QCOMPARE(s->readText(1, 0), QString::fromUtf8("Grüße"));
    // Stored as (12345 << 2) | 3. Bit 1 marks a whole number and bit 0 a division by 100, which
    // gives 12345 / 100.
    QCOMPARE(s->readNumber(1, 1), 123.45);
    QCOMPARE(s->readNumber(2, 0), 1.0);
    // With both low bits clear, 0x40040000 is the upper half of a double whose lower half is zero,
    // and that is 2.5.
    QCOMPARE(s->readNumber(2, 1), 2.5);
    // Whole numbers keep their sign: -3 * 4 fills the upper 30 bits, so the reader has to shift as
    // signed to get -3 back.
    QCOMPARE(s->readNumber(2, 2), -3.0);
    QCOMPARE(s->cellKind(3, 1), Worksheet::BlankCell);
    QCOMPARE(s->cellKind(4, 0), Worksheet::BooleanCell);
    QCOMPARE(s->cellKind(4, 1), Worksheet::ErrorCell);
    QVERIFY(s->isDateCell(5, 0));
    int y, m, d, h, mi, sec, ms;
    QVERIFY(book->unpackDateTime(s->readNumber(5, 0), &y, &m, &d, &h, &mi, &sec, &ms));
    // Day 0 of the 1904 system is 1 January 1904, so the value 1.0 is the day after it.
    QCOMPARE(QList<int>({y, m, d}), QList<int>({1904, 1, 2}));
    QCOMPARE(s->readFormula(6, 0), QStringLiteral("40+2"));
    QCOMPARE(s->readNumber(6, 0), 42.0);
    QCOMPARE(s->readFormula(6, 1), QStringLiteral("\"res\"&\"ult\""));
    // The text is split over the STRING record and its continuation, whose own flag byte must not
    // end up between "res" and "ult".
    QCOMPARE(s->readText(6, 1), QStringLiteral("result"));
    QCOMPARE(s->cellKind(6, 2), Worksheet::BooleanCell);
    QCOMPARE(s->readFormula(6, 2), QStringLiteral("TRUE"));
    QCOMPARE(s->cellKind(6, 3), Worksheet::ErrorCell);
    // The shared formula says one row up, same column, plus 1. Seen from row 7 that is A7 and from
    // row 8 it is A8, so one set of tokens gives two texts.
    QCOMPARE(s->readFormula(7, 0), QStringLiteral("A7+1"));
    QCOMPARE(s->readFormula(8, 0), QStringLiteral("A8+1"));
    QCOMPARE(s->readNumber(8, 0), 44.0);
    QString address;
    QVERIFY(s->hyperlink(0, &address, nullptr));
    QCOMPARE(address, QStringLiteral("../docs\\a.txt"));

    // Saved again with a sheet more, everything is still there, the chart sheet byte for byte.
    Worksheet *added = book->appendSheet(QStringLiteral("Added"));
    // The new sheet needs an entry in the sheet list, which moves the older sheets along the
    // stream, so their offsets have to be written anew while their records stay as they were.
    QVERIFY(added->writeFormula(0, 0, QStringLiteral("=Cells!A7*2")));
    const QString again = temp(QStringLiteral("others-again.xls"));
    QVERIFY2(book->save(again), book->lastErrorText().constData());
    QFile written(again);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(written.readAll().contains(chartStream));
    auto reread = xlCreateBookW();
    QVERIFY2(reread->load(again), reread->lastErrorText().constData());
    QCOMPARE(WorkbookTestUtil::sheetNames(*reread), (QStringList{"Cells", "Chart", "Added"}));
    QCOMPARE(reread->sheetKind(1), Workbook::ChartSheetKind);
    QVERIFY(reread->uses1904Dates());
    s = reread->sheetAt(0);
    QCOMPARE(s->readText(6, 1), QStringLiteral("result"));
    // The second cell of the shared formula: it is lost unless the formula and the cell it is tied
    // to both get through the save.
    QCOMPARE(s->readFormula(8, 0), QStringLiteral("A8+1"));
    QCOMPARE(s->readNumber(8, 0), 44.0);
    QCOMPARE(s->readText(0, 1), QString::fromUtf8("split stringü東"));
    QVERIFY(s->hyperlink(0, &address, nullptr));
    QCOMPARE(address, QStringLiteral("../docs\\a.txt"));
    QCOMPARE(reread->sheetAt(2)->readFormula(0, 0), QStringLiteral("Cells!A7*2"));
}

// Loading and saving changes nothing that the book does not model: records it does not read are
// written back byte for byte.
void TstWorkbookXls::keepsWhatItDoesNotModel()
{
    const QString path = temp(QStringLiteral("resaved.xls"));
    auto book = xlCreateBookW();
    QVERIFY(book->load(fixture(QStringLiteral("keep.xls"))));
    QVERIFY2(book->save(path), book->lastErrorText().constData());
    const QString resaved = temp(QStringLiteral("resaved-twice.xls"));
    auto again = xlCreateBookW();
    QVERIFY(again->load(path));
    QVERIFY(again->save(resaved));
    QFile a(path), b(resaved);
    QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    // Compares the second save with the first, not with the fixture, so it shows that loading and
    // saving a file of the program's own making gives the same bytes again.
    QCOMPARE(a.readAll(), b.readAll());
}

// A damaged sheet list that names one place many times, or places inside one sheet, cannot make
// the reader read the same records again and again.
void TstWorkbookXls::readsEachPlaceOfASheetListOnce()
{
    QByteArray cells;
    // Each cell record is 4 + 6 + 8 = 18 bytes, and the places in the sheet list below are worked
    // out from that.
    for (int r = 0; r < 100; ++r)
        cells += record(0x0203, cell(r, 0, 0) + le64(r));
    const QByteArray sheet = bof(0x0010) + cells + record(0x000A, {});
    // An entry takes 13 bytes, so the globals are 20 + 50 * 13 + 4 = 674 bytes whatever offset is
    // passed in, and the sheet starts at 674.
    auto globals = [&](quint32 at) {
        QByteArray g = bof(0x0005);
        // For i = 25 the place is at + 20 + 450, past the opening record and 25 cells, which is
        // where the cell of row 25 begins.
        for (int i = 0; i < 50; ++i) // all at the sheet, then one at each of its cells
            g += record(0x0085, le32(i < 25 ? at : at + 20 + 18 * quint32(i)) + QByteArray("\0\0\x01\0S", 5));
        return g + record(0x000A, {});
    };
    const QByteArray stream = globals(quint32(globals(0).size())) + sheet;
    const QString path = temp(QStringLiteral("repeated.xls"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(workbookFile(stream));
    }
    auto book = xlCreateBookW();
    QVERIFY2(book->load(path), book->lastErrorText().constData());
    // The 25 entries for the same place count as one sheet, and the others point at cell records
    // instead of a sheet's opening record, so they give none.
    QCOMPARE(book->sheetCount(), 1);
    Worksheet *first = book->sheetAt(0);
    QVERIFY(first);
    // The sheet's records end where the next place named begins: at row 25.
    QCOMPARE(first->endRow(), 25);
    QCOMPARE(first->readNumber(24, 0), 24.0);
}

// Workbooks of Excel 5 and 95 keep their "Book" stream and are read whole, with nothing to warn of.
void TstWorkbookXls::readsExcel95Values()
{
    const QString path = temp(QStringLiteral("excel95.xls"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Already a whole file with its own container, so it does not go through workbookFile().
        f.write(excel95Book());
    }
    auto book = xlCreateBookW();
    QVERIFY2(book->load(path), book->lastErrorText().constData());
    QCOMPARE(WorkbookTestUtil::sheetNames(*book), QStringList{"Old"});
    QCOMPARE(book->sheetAt(0)->readText(0, 0), QStringLiteral("older"));
    QCOMPARE(book->sheetAt(0)->readNumber(1, 0), 2.5);
    QVERIFY(book->warnings().isEmpty());
}

void TstWorkbookXls::rejectsDamagedFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text") << QByteArray("Name;Value\nx;1\n");
    // Long enough for a header of 512 bytes, so it cannot be turned down for its size alone: what
    // follows the signature has to be found meaningless.
    QTest::newRow("compound signature only") << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\xff');
    // The container and the records around it are well formed, so it is the 0x002F record, which
    // marks an encrypted workbook, that has to stop the reader.
    QTest::newRow("locked by a password")
        << workbookFile(bof(0x0005) + record(0x002F, le16(1) + QByteArray(52, '\x11')) + record(0x000A, {}));
    // The container opens and has a stream of the right name, but the stream starts with 09 09
    // instead of an opening record.
    QTest::newRow("workbook stream of another kind") << workbookFile(QByteArray(5000, '\x09'));
    // A worksheet of Excel 4.0: its records without a container.
    QTest::newRow("excel 4.0 worksheet") << QByteArray::fromHex("0904060000001000000000000a000000");
}

void TstWorkbookXls::rejectsDamagedFiles()
{
    QFETCH(QByteArray, content);
    const QString path = temp(QStringLiteral("damaged.xls"));
    {
        QFile f(path);
        // Opening for writing empties the file first, so nothing of a longer row before remains at
        // its end.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    auto book = xlCreateBookW();
    // A refused file has to leave a message to show and no sheets, so that a caller does not go on
    // with a book read halfway.
    QVERIFY(!book->load(path));
    QVERIFY(!book->lastErrorText().isEmpty());
    QCOMPARE(book->sheetCount(), 0);
}

// The class is defined in a source file, not a header, so the code that moc generates for it has
// to be included below its definition.
MIROVANE_TEST_GUILESS_MAIN(TstWorkbookXls)
#include "tst_workbook_xls.moc"
