#include "HeapBytes.h"
#include "data/Dataset.h"
#include "io/ExcelSheetReader.h"
#include "io/ExcelSheetWriter.h"
#include "io/workbook/Excel95Book.h"
#include "io/workbook/Workbook.h"
#include "io/workbook/WorkbookFormat.h"
#include "io/workbook/WorkbookTestUtil.h"
#include "io/workbook/XlsxPackage.h"
#include "io/workbook/Worksheet.h"

#include "TableRows.h"
#include "testmain.h"

#include <QLocale>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>

#include <cstring>
#include <functional>
#include <utility>
#include <vector>

using namespace ExcelSheetReader;

namespace {

const QString xlsxFixture = QStringLiteral(MIROVANE_FIXTURES "/workbook/two_sheets.xlsx");
const QString xlsFixture = QStringLiteral(MIROVANE_FIXTURES "/workbook/simple.xls");
// The xls twin of the xlsx fixture: the same sheets and cells, without the chart sheet.
const QString xlsTwin = QStringLiteral(MIROVANE_FIXTURES "/workbook/two_sheets.xls");

const QList<QPair<int, QString>> fixtures{{ExcelXlsxType, xlsxFixture}, {ExcelXlsType, xlsTwin}};

QTestData &formatRow(const char *name, int type)
{
    return QTest::newRow(qPrintable(QStringLiteral("%1 (%2)").arg(QLatin1String(name),
                                                                   type == ExcelXlsType ? "xls" : "xlsx")));
}

// One row per workbook format for tests that hold for both.
void addFormatRows()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("path");
    QTest::newRow("xlsx") << ExcelXlsxType << xlsxFixture;
    QTest::newRow("xls") << ExcelXlsType << xlsTwin;
}

struct Read
{
    bool ok = false;
    Dataset data;
    Counters counters;
    QString error;
};

Read read(int type, const QString &path, const QString &sheet, int startRow = 0, bool hiddenCols = false,
          bool hiddenRows = false, bool ignoreEmpty = false, bool clean = true)
{
    Read r;
    r.ok = readExcelSheet(type, path, sheet, clean, clean, ignoreEmpty, startRow, hiddenCols, hiddenRows, r.data,
                          r.counters, r.error);
    return r;
}

// A one-sheet xlsx workbook of rows of two cells: the row's number, and second(row) as a text or
// as a number.
void writeRows(const QString &path, int rows, const std::function<QString(int)> &second, bool asText)
{
    std::unique_ptr<Workbook> book = xlCreateXMLBookW();
    Worksheet *sheet = book->appendSheet(QStringLiteral("R"));
    for (int row = 0; row < rows; ++row) {
        sheet->writeNumber(row, 0, row);
        if (asText)
            sheet->writeText(row, 1, second(row));
        else
            sheet->writeNumber(row, 1, second(row).toDouble());
    }
    QVERIFY(book->save(path));
}

// A one-sheet xlsx workbook of rows of one text cell "c<row>", each linked to
// "https://example.org/<row>".
void writeLinkedCells(const QString &path, int rows)
{
    std::unique_ptr<Workbook> book = xlCreateXMLBookW();
    Worksheet *sheet = book->appendSheet(QStringLiteral("L"));
    for (int row = 0; row < rows; ++row) {
        sheet->writeText(row, 0, QStringLiteral("c%1").arg(row));
        sheet->addHyperlink(QStringLiteral("https://example.org/%1").arg(row), {row, row, 0, 0});
    }
    QVERIFY(book->save(path));
}

// Texts of every form a compact row holds, and texts that cleaning changes: empty, whole numbers
// (held in the slot) and texts that only look like numbers or dates, short texts held inline,
// blanks, line breaks, tabs, a no-break space, letters past ASCII, an escaped character.
const QStringList specialTexts{"", "123", "0123", "-0", "1e3", "-536870912", "536870912", "2020-01-01", "ab",
                               "abcd", "abcde", "  pad  ", "two_x000D_\nlines", "tab\there", QString::fromUtf8("\u00fc text"),
                               " ", QString::fromUtf8("a\u00a0b"), "x&amp;y &lt;z&gt;"};

QByteArray utf16(const QByteArray &utf8)
{
    const QString text = QString::fromUtf8(utf8);
    return "\xFF\xFE" + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

// How a generated workbook of shared strings is stored or read.
enum class SharedStringsMade { Plain, SheetInUtf16, SharedStringsInUtf16, RowsOutOfOrder };

// An xlsx workbook whose cells take shared strings of every kind: the texts above, a rich text of
// two runs, a text with a phonetic reading, and 3,000 texts of which a seventh no cell uses while
// others serve several cells; beside them inline texts, formula results, numbers, booleans and a
// shared string index past the table.
void writeSharedStrings(const QString &path, SharedStringsMade made)
{
    QByteArray strings;
    for (const QString &text : specialTexts)
        strings += text.isEmpty() ? QByteArray("<si><t/></si>") : "<si><t xml:space=\"preserve\">" + text.toUtf8() + "</t></si>";
    strings += "<si><r><t>ri</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\">ch text </t></r></si>";
    strings += "<si><t>base</t><rPh sb=\"0\" eb=\"1\"><t>reading</t></rPh><phoneticPr fontId=\"0\"/></si>";
    const int first = specialTexts.size() + 2;
    const int many = 3000;
    for (int i = 0; i < many; ++i)
        strings += "<si><t>text " + QByteArray::number(i) + " of the sheet</t></si>";
    const int count = first + many;
    strings = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"" + QByteArray::number(count)
              + "\" uniqueCount=\"" + QByteArray::number(count) + "\">" + strings + "</sst>";
    const auto cell = [](const char *column, int row, const char *type, const QByteArray &value) {
        const QByteArray ref = column + QByteArray::number(row + 1);
        if (qstrcmp(type, "inlineStr") == 0)
            return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + value + "</t></is></c>";
        return "<c r=\"" + ref + "\"" + (*type ? QByteArray(" t=\"") + type + "\"" : QByteArray()) + "><v>" + value + "</v></c>";
    };
    std::vector<QByteArray> rows;
    for (int r = 0; r < many; ++r) {
        QByteArray cells = cell("A", r, "s", QByteArray::number(r % first));
        if (r % 7 != 3)
            cells += cell("B", r, "s", QByteArray::number(first + r));
        cells += cell("C", r, "s", QByteArray::number(first + r * 13 % many));
        if (r % 3 == 0)
            cells += cell("D", r, "inlineStr", " in " + QByteArray::number(r % 50));
        else if (r % 3 == 1)
            cells += cell("D", r, "str", "f " + QByteArray::number(r));
        else
            cells += cell("D", r, "", QByteArray::number(r * 0.5));
        if (r == 5)
            cells += cell("E", r, "s", QByteArray::number(count + 2));
        else if (r % 11 == 0)
            cells += cell("E", r, "b", "1");
        rows.push_back("<row r=\"" + QByteArray::number(r + 1) + "\">" + cells + "</row>");
    }
    if (made == SharedStringsMade::RowsOutOfOrder)
        std::swap(rows[1500], rows[1501]);
    QByteArray sheet = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    for (const QByteArray &row : rows)
        sheet += row;
    sheet += "</sheetData></worksheet>";
    if (made == SharedStringsMade::SheetInUtf16)
        sheet = utf16(sheet);
    if (made == SharedStringsMade::SharedStringsInUtf16)
        strings = utf16(strings);
    WorkbookTestUtil::writeSheetPackage(path, sheet, QByteArray(), QByteArray(), strings);
}

// An xls workbook of the same texts (cleaned of what the xlsx part escapes), repeated and not.
void writeXlsTexts(const QString &path)
{
    std::unique_ptr<Workbook> book = xlCreateBookW();
    Worksheet *sheet = book->appendSheet(QStringLiteral("T"));
    for (int row = 0; row < 3000; ++row) {
        QString special = specialTexts.at(row % specialTexts.size());
        special.replace(QLatin1String("_x000D_"), QLatin1String("\r")).replace(QLatin1String("&amp;"), QLatin1String("&"));
        if (!special.isEmpty())
            sheet->writeText(row, 0, special);
        if (row % 7 != 3)
            sheet->writeText(row, 1, QStringLiteral("text %1 of the sheet").arg(row));
        sheet->writeText(row, 2, QStringLiteral("text %1 of the sheet").arg(row * 13 % 3000));
        sheet->writeNumber(row, 3, row * 0.5);
    }
    QVERIFY(book->save(path));
}

// The heap in use before an xlsx sheet is read into a table, at the most while its rows are taken
// (the progress is told every 5,000 cells), and after, with the table held.
struct HeapRead
{
    bool ok = false;
    QString error;
    qint64 before = 0;
    qint64 most = 0;
    qint64 after = 0;
};

HeapRead readWatchingHeap(const QString &path, Dataset &data)
{
    Counters counters;
    HeapRead heap;
    heap.before = heapBytesInUse();
    heap.most = heap.before;
    const auto noteHeap = [&heap](double) { heap.most = std::max(heap.most, heapBytesInUse()); };
    heap.ok = readExcelSheet(ExcelXlsxType, path, QString(), false, false, false, 0, false, false, data, counters,
                             heap.error, noteHeap);
    heap.after = heapBytesInUse();
    return heap;
}

// An xlsx sheet read with its parts in pieces of pieceBytes (whole when 0); from row 0, ignoring
// hidden rows, columns and empty rows, when startRow is negative.
Read readPieced(const QString &path, const QString &sheet, int startRow, int pieceBytes)
{
    XlsxPackage::setPartPieces(pieceBytes > 0, pieceBytes);
    const auto restore = qScopeGuard([] { XlsxPackage::setPartPieces(true); });
    return startRow < 0 ? read(ExcelXlsxType, path, sheet, 0, true, true, true) : read(ExcelXlsxType, path, sheet, startRow);
}

// The sheet reads into the same table, with the same counts, in pieces of a few bytes and more.
void comparePieces(const QString &path, const QString &sheet, int startRow, const Read &whole)
{
    for (int pieceBytes : {3, 100, XlsxPackage::DefaultPieceBytes}) {
        const Read pieced = readPieced(path, sheet, startRow, pieceBytes);
        QCOMPARE(pieced.ok, whole.ok);
        QCOMPARE(pieced.error, whole.error);
        QCOMPARE(allRows(pieced.data), allRows(whole.data));
        QCOMPARE(pieced.data.columnCount(), whole.data.columnCount());
        QCOMPARE(pieced.counters.hiddenRowsIgnored, whole.counters.hiddenRowsIgnored);
        QCOMPARE(pieced.counters.hiddenColumnsIgnored, whole.counters.hiddenColumnsIgnored);
        QCOMPARE(pieced.counters.emptyRowsIgnored, whole.counters.emptyRowsIgnored);
    }
}

// The sheet read with its rows taken as they are read holds the table, header and counts it
// gives read whole: with hidden rows and columns and empty rows left out, and with the texts
// cleaned (trimmed and flattened) or as they are.
void compareReads(int type, const QString &path, int startRow, const QString &sheet = QString())
{
    const auto restore = qScopeGuard([] { setRowsTakenAsRead(true); });
    for (int way = 0; way < 3; ++way) {
        const bool leftOut = way == 1;
        const bool clean = way != 2;
        setRowsTakenAsRead(false);
        const Read whole = read(type, path, sheet, startRow, leftOut, leftOut, leftOut, clean);
        setRowsTakenAsRead(true);
        const Read asRead = read(type, path, sheet, startRow, leftOut, leftOut, leftOut, clean);
        QCOMPARE(asRead.ok, whole.ok);
        QCOMPARE(asRead.error, whole.error);
        QCOMPARE(asRead.data.columnCount(), whole.data.columnCount());
        QCOMPARE(asRead.data.header(), whole.data.header());
        QCOMPARE(allRows(asRead.data), allRows(whole.data));
        QCOMPARE(asRead.counters.hiddenRowsIgnored, whole.counters.hiddenRowsIgnored);
        QCOMPARE(asRead.counters.hiddenColumnsIgnored, whole.counters.hiddenColumnsIgnored);
        QCOMPARE(asRead.counters.emptyRowsIgnored, whole.counters.emptyRowsIgnored);
    }
}

// The sheet's table as rows taken once the sheet is read whole (its row count and first rows as
// given, cells joined by "|"), and the same table and counts as rows taken as the sheet is read,
// in pieces or whole, and with hidden rows and columns and empty rows left out.
void compareTakenAsReadAndWhole(const QString &path, int startRow, int rowCount, const QStringList &firstRows)
{
    setRowsTakenAsRead(false);
    const auto restore = qScopeGuard([] { setRowsTakenAsRead(true); });
    const Read whole = readPieced(path, QString(), startRow, 0);
    setRowsTakenAsRead(true);
    QVERIFY2(whole.ok, qPrintable(whole.error));
    QCOMPARE(whole.data.rowCount(), rowCount);
    for (int k = 0; k < firstRows.size(); ++k)
        QCOMPARE(rowTexts(whole.data, RowIndex(k)).join(QLatin1Char('|')), firstRows.at(k));
    QCOMPARE(allRows(readPieced(path, QString(), startRow, 0).data), allRows(whole.data));
    comparePieces(path, QString(), startRow, whole);
    setRowsTakenAsRead(false);
    const Read wholeLeftOut = read(ExcelXlsxType, path, QString(), startRow, true, true, true);
    setRowsTakenAsRead(true);
    const Read leftOut = read(ExcelXlsxType, path, QString(), startRow, true, true, true);
    QCOMPARE(allRows(leftOut.data), allRows(wholeLeftOut.data));
    QCOMPARE(leftOut.counters.hiddenRowsIgnored, wholeLeftOut.counters.hiddenRowsIgnored);
    QCOMPARE(leftOut.counters.emptyRowsIgnored, wholeLeftOut.counters.emptyRowsIgnored);
    compareReads(ExcelXlsxType, path, startRow);
}

// A row for each way a part is read: straight from its bytes, and by the general XML reader.
void addReaderRows()
{
    QTest::addColumn<bool>("plain");
    QTest::newRow("scanned") << true;
    QTest::newRow("xml reader") << false;
}

// Reads parts as the row says until what it gives goes.
auto readerOfRow()
{
    QFETCH(bool, plain);
    XlsxPackage::setPlainScanning(plain);
    return qScopeGuard([] { XlsxPackage::setPlainScanning(true); });
}

// A package of the parts given, each (name, text), stored in that order.
void writePackage(const QString &path, const QList<QPair<QByteArray, QByteArray>> &parts)
{
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    QVERIFY(z);
    for (const auto &part : parts) {
        zip_source_t *source = zip_source_buffer(z, part.second.constData(), zip_uint64_t(part.second.size()), 0);
        QVERIFY(zip_file_add(z, part.first.constData(), source, 0) >= 0);
    }
    QCOMPARE(zip_close(z), 0);
}

// How a package names its parts and its namespaces.
struct PackageForm
{
    bool otherCase = false; // the parts are stored in another case than the package names them
    bool backslashes = false; // the folders of the stored names are separated with backslashes
    bool strict = false; // of the Strict form: its namespaces and relationship types
};

// A book of one sheet "S": shared strings, a date under a style, a link to outside, as the form
// says.
void writeFormedPackage(const QString &path, const PackageForm &form)
{
    const QByteArray main = form.strict ? "http://purl.oclc.org/ooxml/spreadsheetml/main"
                                        : "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray rel = form.strict ? "http://purl.oclc.org/ooxml/officeDocument/relationships"
                                       : "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const QByteArray types =
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
        "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
        "</Types>";
    const auto relationship = [&](const char *id, const char *type, const QByteArray &target, bool external = false) {
        return "<Relationship Id=\"" + QByteArray(id) + "\" Type=\"" + rel + "/" + type + "\" Target=\"" + target + "\""
               + (external ? " TargetMode=\"External\"" : "") + "/>";
    };
    const QByteArray relsRoot = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    const QByteArray rootRels = relsRoot + relationship("rId1", "officeDocument", "xl/workbook.xml") + "</Relationships>";
    const QByteArray workbookRels = relsRoot + relationship("rId1", "worksheet", "worksheets/sheet1.xml")
                                    + relationship("rId2", "styles", "styles.xml")
                                    + relationship("rId3", "sharedStrings", "sharedStrings.xml") + "</Relationships>";
    const QByteArray sheetRels = relsRoot + relationship("rId1", "hyperlink", "https://example.com/home", true) + "</Relationships>";
    const QByteArray workbook = "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel
                                + "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    const QByteArray styles = "<styleSheet xmlns=\"" + main + "\"><fonts count=\"1\"><font><sz val=\"11\"/></font></fonts>"
                              "<cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\"/><xf numFmtId=\"14\" fontId=\"0\"/></cellXfs></styleSheet>";
    const QByteArray strings = "<sst xmlns=\"" + main + "\" count=\"4\" uniqueCount=\"4\"><si><t>Name</t></si><si><t>Link</t></si>"
                               "<si><t>Anna</t></si><si><t>Home</t></si></sst>";
    const QByteArray sheet = "<worksheet xmlns=\"" + main + "\" xmlns:r=\"" + rel + "\"><sheetData>"
                             "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>"
                             "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>2</v></c><c r=\"B2\" t=\"s\"><v>3</v></c>"
                             "<c r=\"C2\" s=\"1\"><v>44931</v></c></row></sheetData>"
                             "<hyperlinks><hyperlink ref=\"B2\" r:id=\"rId1\"/></hyperlinks></worksheet>";
    const auto stored = [&form](QByteArray name, const QByteArray &otherCase) {
        if (form.otherCase)
            name = otherCase;
        if (form.backslashes)
            name.replace('/', '\\');
        return name;
    };
    writePackage(path, {{stored("[Content_Types].xml", "[content_types].XML"), types},
                        {stored("_rels/.rels", "_RELS/.rels"), rootRels},
                        {stored("xl/workbook.xml", "XL/Workbook.xml"), workbook},
                        {stored("xl/_rels/workbook.xml.rels", "xl/_rels/Workbook.xml.rels"), workbookRels},
                        {stored("xl/worksheets/sheet1.xml", "xl/Worksheets/Sheet1.xml"), sheet},
                        {stored("xl/worksheets/_rels/sheet1.xml.rels", "xl/worksheets/_rels/Sheet1.xml.rels"), sheetRels},
                        {stored("xl/styles.xml", "xl/Styles.xml"), styles},
                        {stored("xl/sharedStrings.xml", "xl/SharedStrings.xml"), strings}});
}

// Every row of the table, each as its texts.
QList<QStringList> tableRows(const Dataset &data)
{
    QList<QStringList> rows;
    for (int r = 0; r < data.rowCount(); ++r)
        rows.append(rowTexts(data, RowIndex(r)));
    return rows;
}

// The workbook bytes with the stream of that name (in any case) named anew.
QByteArray withStreamNamed(const QByteArray &bytes, const QString &from, const QString &to)
{
    CompoundFile file;
    QString error;
    if (!file.read(bytes, &error))
        return QByteArray();
    for (CompoundFile::Entry &entry : file.root().children) {
        if (entry.name.compare(from, Qt::CaseInsensitive) == 0)
            entry.name = to;
    }
    return file.write();
}

const QString excel95Fixture = QStringLiteral(MIROVANE_FIXTURES "/workbook/statement95.xls");

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

const QString formulasFixture = QStringLiteral(MIROVANE_FIXTURES "/workbook/formulas.xls");

void putDouble(QByteArray &bytes, int at, double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    qToLittleEndian(bits, bytes.data() + at);
}

// Calls visit(type, offset of the body, body size) for each record of a BIFF stream, in order;
// visit may change the record in place.
void forEachRecord(QByteArray &stream, const std::function<void(quint16 &, int, int)> &visit)
{
    for (int at = 0; at + 4 <= stream.size();) {
        quint16 type = qFromLittleEndian<quint16>(stream.constData() + at);
        const int size = qFromLittleEndian<quint16>(stream.constData() + at + 2);
        visit(type, at + 4, size);
        qToLittleEndian(type, stream.data() + at);
        at += 4 + size;
    }
}

// The compound file of bytes with its workbook stream (of either generation) changed by change.
QByteArray withWorkbookStream(const QByteArray &bytes, const std::function<void(QByteArray &)> &change)
{
    CompoundFile file;
    QString error;
    if (!file.read(bytes, &error))
        return QByteArray();
    CompoundFile::Entry *stream = file.stream(QStringLiteral("Workbook"));
    if (!stream)
        stream = file.stream(QStringLiteral("Book"));
    if (!stream)
        return QByteArray();
    change(stream->data);
    return file.write();
}

} // namespace

class TstReadExcel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void findSheet_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("firstCell");
        for (const auto &format : fixtures) {
            const auto row = [&](const char *name) -> QTestData & { return formatRow(name, format.first); };
            row("exact") << format.first << format.second << "Sales" << "Name";
            row("lower case") << format.first << format.second << "sales" << "Name";
            row("upper case") << format.first << format.second << "SALES" << "Name";
            row("by number") << format.first << format.second << "2" << "start";
            row("empty name takes first") << format.first << format.second << "" << "Name";
        }
    }

    void findSheet()
    {
        QFETCH(int, type);
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(QString, firstCell);
        const Read r = read(type, path, name);
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(r.data.containsText(firstCell, Qt::CaseSensitive));
    }

    void failures_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("error");
        const QString text = QStringLiteral(MIROVANE_FIXTURES "/input/fixed_width.txt");
        for (const auto &format : fixtures) {
            const auto row = [&](const char *name) -> QTestData & { return formatRow(name, format.first); };
            row("missing file fails silently") << format.first << "/nonexistent/x.xlsx" << "" << "";
            row("no such sheet") << format.first << format.second << "Nope" << "Sheet 'Nope' not found.";
            row("not a workbook") << format.first << text << ""
                                  << QStringLiteral("Unable to load Excel workbook '%1' information.\nError: %2")
                                         .arg(text, format.first == ExcelXlsType
                                                        ? "Cannot read the xls workbook: the file is not a compound file"
                                                        : "The file is not an xlsx workbook (Not a zip archive)");
        }
    }

    void failures()
    {
        QFETCH(int, type);
        QFETCH(QString, path);
        QFETCH(QString, sheet);
        QFETCH(QString, error);
        const Read r = read(type, path, sheet);
        QVERIFY(!r.ok);
        QCOMPARE(r.error, error);
        QVERIFY(r.data.hasNoColumns());
    }

    void cells_data() { addFormatRows(); }

    // Values, dates by the timing of their column, hyperlinks and numbers without group separators.
    void cells()
    {
        QFETCH(int, type);
        QFETCH(QString, path);
        const Read r = read(type, path, QStringLiteral("Sales"));
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(rowTexts(r.data, RowIndex(0)).mid(0, 6), (QStringList{"Name", "Amount", "Date", "When", "Link", "Flag"}));
        QCOMPARE(rowTexts(r.data, RowIndex(1)).mid(0, 6),
                 (QStringList{"Anna", "1234.5", "2023-01-05", "2023-01-05T08:30:15", "Home|https://example.com/home",
                              "true"}));
        QCOMPARE(cellCopy(r.data, RowIndex(3), ColumnIndex(0)), QStringLiteral("Cleo"));
    }

    void hiddenAndIgnoredRows_data() { addFormatRows(); }

    void hiddenAndIgnoredRows()
    {
        QFETCH(int, type);
        QFETCH(QString, path);
        const Read all = read(type, path, QStringLiteral("Sales"));
        const Read r = read(type, path, QStringLiteral("Sales"), 0, true, true);
        QVERIFY(r.ok);
        QCOMPARE(r.counters.hiddenRowsIgnored, 1);
        QCOMPARE(r.counters.hiddenColumnsIgnored, 1);
        QCOMPARE(r.data.rowCount(), all.data.rowCount() - 1);
        QCOMPARE(r.data.columnCount(), all.data.columnCount() - 1);
        QCOMPARE(cellCopy(r.data, RowIndex(2), ColumnIndex(0)), QStringLiteral("Cleo"));
        // Ignored rows count from the sheet's row 0, whatever its used range.
        const Read other = read(type, path, QStringLiteral("Other"), 1);
        QVERIFY(other.ok);
        QCOMPARE(cellCopy(other.data, RowIndex(1), ColumnIndex(0)), QStringLiteral("start"));
    }

    void hiddenRowsBelowTheUsedRange_data() { addFormatRows(); }

    void hiddenRowsBelowTheUsedRange()
    {
        QFETCH(int, type);
        QTemporaryDir dir;
        const QString path = dir.filePath(type == ExcelXlsType ? QStringLiteral("h.xls") : QStringLiteral("h.xlsx"));
        {
            std::unique_ptr<Workbook> book = type == ExcelXlsType ? xlCreateBookW() : xlCreateXMLBookW();
            Worksheet *sheet = book->appendSheet(QStringLiteral("H"));
            for (int row = 0; row < 3; ++row)
                sheet->writeText(row, 0, QString::number(row));
            sheet->setRowLayout(1, -1.0, true);
            sheet->setRowLayout(10, -1.0, true);
            QVERIFY(book->save(path));
        }
        const Read r = read(type, path, QString(), 0, false, true);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.counters.hiddenRowsIgnored, 1);
        QCOMPARE(r.data.rowCount(), 2);
    }

    void dateKinds_data() { addFormatRows(); }

    // A date cell whose column shows no date among the rows sampled reads with the full time.
    void dateKinds()
    {
        QFETCH(int, type);
        QTemporaryDir dir;
        const QString path = dir.filePath(type == ExcelXlsType ? QStringLiteral("dates.xls") : QStringLiteral("dates.xlsx"));
        {
            std::unique_ptr<Workbook> book = type == ExcelXlsType ? xlCreateBookW() : xlCreateXMLBookW();
            Worksheet *sheet = book->appendSheet(QStringLiteral("D"));
            WorkbookFormat *date = book->createFormat();
            date->setNumberFormatId(14);
            WorkbookFormat *minutes = book->createFormat();
            minutes->setNumberFormatCode(QStringLiteral("yyyy-mm-dd hh:mm"));
            for (int row = 0; row < 1001; ++row)
                sheet->writeText(row, 0, QStringLiteral("t"));
            sheet->writeNumber(1001, 0, book->packDateTime(2023, 1, 5, 8, 30, 15, 0), date);
            sheet->writeNumber(0, 1, book->packDateTime(2023, 1, 5, 0, 0, 0, 0), date);
            sheet->writeNumber(0, 2, book->packDateTime(2023, 1, 5, 8, 30, 0, 0), minutes);
            QVERIFY(book->save(path));
        }
        const Read r = read(type, path, QString());
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(cellCopy(r.data, RowIndex(1001), ColumnIndex(0)), QStringLiteral("2023-01-05T08:30:15.000"));
        QCOMPARE(cellCopy(r.data, RowIndex(0), ColumnIndex(1)), QStringLiteral("2023-01-05"));
        QCOMPARE(cellCopy(r.data, RowIndex(0), ColumnIndex(2)), QStringLiteral("2023-01-05T08:30"));
    }

    // Numbers read as the default locale writes them in its shortest form, without group
    // separators, whatever its digits, signs and separators.
    void numbersAsTheLocaleWrites_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("C") << QLocale::c();
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany);
        QTest::newRow("French") << QLocale(QLocale::French, QLocale::France);
        QTest::newRow("Swiss German") << QLocale(QLocale::German, QLocale::Switzerland);
        QTest::newRow("Arabic, Egypt") << QLocale(QLocale::Arabic, QLocale::Egypt);
        QTest::newRow("Persian") << QLocale(QLocale::Persian, QLocale::Iran);
        QTest::newRow("Swedish") << QLocale(QLocale::Swedish, QLocale::Sweden);
    }

    void numbersAsTheLocaleWrites()
    {
        QFETCH(QLocale, locale);
        const QList<double> values{0.0,     -0.0,   1.0,     -1.0,     7.0,          999999.0,       1000000.0,
                                   -999999.0, 12345678.0, -12345678901.0, 9007199254740991.0, 9007199254740992.0,
                                   1e20,    -1e20,  1.5,     -2.25,    0.1,          1e-7,           123456.789};
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("numbers.xlsx"));
        {
            std::unique_ptr<Workbook> book = xlCreateXMLBookW();
            Worksheet *sheet = book->appendSheet(QStringLiteral("N"));
            for (int row = 0; row < values.size(); ++row)
                sheet->writeNumber(row, 0, values.at(row));
            QVERIFY(book->save(path));
        }
        const QLocale usual;
        QLocale::setDefault(locale);
        const Read r = read(ExcelXlsxType, path, QString());
        QLocale::setDefault(usual);
        QVERIFY2(r.ok, qPrintable(r.error));
        for (int row = 0; row < values.size(); ++row) {
            QString expected = locale.toString(values.at(row), 'f', QLocale::FloatingPointShortest);
            expected.remove(locale.groupSeparator());
            QCOMPARE(cellCopy(r.data, RowIndex(row), ColumnIndex(0)), expected);
        }
    }

    // A column of values that keep coming new stops being shared; one that repeats shares its
    // texts however long it runs.
    void newAndRepeatedValues()
    {
        const int rows = 20000;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("values.xlsx"));
        {
            std::unique_ptr<Workbook> book = xlCreateXMLBookW();
            Worksheet *sheet = book->appendSheet(QStringLiteral("V"));
            for (int row = 0; row < rows; ++row) {
                sheet->writeText(row, 0, QStringLiteral("id%1").arg(row));
                sheet->writeNumber(row, 1, 5000000.5 + row % 50);
                sheet->writeText(row, 2, QStringLiteral("city%1").arg(row % 50));
            }
            QVERIFY(book->save(path));
        }
        const Read r = read(ExcelXlsxType, path, QString());
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.data.rowCount(), rows);
        for (int row = 0; row < rows; ++row) {
            QCOMPARE(cellCopy(r.data, RowIndex(row), ColumnIndex(0)), QStringLiteral("id%1").arg(row));
            QCOMPARE(cellCopy(r.data, RowIndex(row), ColumnIndex(1)), QString::number(5000000.5 + row % 50, 'f', 1));
            for (int column : {1, 2}) {
                QCOMPARE(cellStorageKey(r.data, RowIndex(row), ColumnIndex(column)),
                         cellStorageKey(r.data, RowIndex(row % 50), ColumnIndex(column)));
            }
        }
    }

    // A wide sheet of new values, where the columns are looked at together: a column of repeated
    // values still shares them.
    void wideSheetOfNewValues()
    {
        const int rows = 150, columns = 600;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("wide.xlsx"));
        {
            std::unique_ptr<Workbook> book = xlCreateXMLBookW();
            Worksheet *sheet = book->appendSheet(QStringLiteral("W"));
            for (int row = 0; row < rows; ++row) {
                sheet->writeText(row, 0, QStringLiteral("kind%1").arg(row % 50));
                for (int column = 1; column < columns; ++column)
                    sheet->writeText(row, column, QStringLiteral("v%1.%2").arg(row).arg(column));
            }
            QVERIFY(book->save(path));
        }
        const Read r = read(ExcelXlsxType, path, QString());
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.data.rowCount(), rows);
        QCOMPARE(r.data.columnCount(), columns);
        for (int row = 0; row < rows; ++row) {
            QCOMPARE(cellCopy(r.data, RowIndex(row), ColumnIndex(0)), QStringLiteral("kind%1").arg(row % 50));
            QCOMPARE(cellStorageKey(r.data, RowIndex(row), ColumnIndex(0)),
                     cellStorageKey(r.data, RowIndex(row % 50), ColumnIndex(0)));
            for (int column : {1, columns / 2, columns - 1})
                QCOMPARE(cellCopy(r.data, RowIndex(row), ColumnIndex(column)), QStringLiteral("v%1.%2").arg(row).arg(column));
        }
    }

    // The cells of one text of the workbook share one storage, also when trimming and flattening
    // change it: each column's pool kept a cleaned copy of its own before.
    void sharedTextOneStorage_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cleaned");
        QTest::newRow("plain") << QStringLiteral("same text") << QStringLiteral("same text");
        QTest::newRow("blanks around") << QStringLiteral("  same text ") << QStringLiteral("same text");
        QTest::newRow("line break") << QStringLiteral("two\nlines") << QStringLiteral("two lines");
        QTest::newRow("tab and blank") << QStringLiteral("a\tb ") << QStringLiteral("a b");
    }

    void sharedTextOneStorage()
    {
        QFETCH(QString, text);
        QFETCH(QString, cleaned);
        const int rows = 200, columns = 3;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("shared.xlsx"));
        {
            std::unique_ptr<Workbook> book = xlCreateXMLBookW();
            Worksheet *sheet = book->appendSheet(QStringLiteral("S"));
            for (int row = 0; row < rows; ++row) {
                for (int column = 0; column < columns; ++column)
                    sheet->writeText(row, column, text);
                sheet->writeText(row, columns, QStringLiteral("other %1").arg(row));
            }
            QVERIFY(book->save(path));
        }
        const Read r = read(ExcelXlsxType, path, QString());
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.data.rowCount(), rows);
        QSet<const void *> storages;
        for (int row = 0; row < rows; ++row) {
            const QStringList texts = rowTexts(r.data, RowIndex(row));
            QCOMPARE(texts.at(columns), QStringLiteral("other %1").arg(row));
            for (int column = 0; column < columns; ++column) {
                QCOMPARE(texts.at(column), cleaned);
                storages.insert(cellStorageKey(r.data, RowIndex(row), ColumnIndex(column)));
            }
        }
        QCOMPARE(storages.size(), 1);
    }

    // A sheet of thousands of columns of new values reads whole, and a column that repeats within
    // its first values still shares them.
    void wideSheetSharesRepeats()
    {
        const int rows = 40, columns = 4096;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("wide.xlsx"));
        const auto value = [](int row, int column) {
            return column == 0 ? 1000000.5 + row % 5 : 2000000.0 + double(row) * columns + column;
        };
        {
            std::unique_ptr<Workbook> book = xlCreateXMLBookW();
            Worksheet *sheet = book->appendSheet(QStringLiteral("W"));
            for (int row = 0; row < rows; ++row) {
                for (int column = 0; column < columns; ++column)
                    sheet->writeNumber(row, column, value(row, column));
            }
            QVERIFY(book->save(path));
        }
        const Read r = read(ExcelXlsxType, path, QString());
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.data.rowCount(), rows);
        QCOMPARE(r.data.columnCount(), columns);
        for (int row = 0; row < rows; ++row) {
            for (int column : {0, 1, columns / 2, columns - 1})
                QCOMPARE(cellCopy(r.data, RowIndex(row), ColumnIndex(column)), QString::number(value(row, column), 'f', column ? 0 : 1));
            QCOMPARE(cellStorageKey(r.data, RowIndex(row), ColumnIndex(0)),
                     cellStorageKey(r.data, RowIndex(row % 5), ColumnIndex(0)));
        }
    }

    // The table's rows are made as the sheet's rows are taken, so that the two are never held in
    // full at once: the heap in use while the table is made, over the whole read, stays near what
    // the larger of the two takes. Numbers under a million share their texts, so a row of two
    // takes 56 bytes in the table and 80 to 110 in the loaded sheet; the table's rows made
    // ahead of the sheet's release took both at once.
    void tableTakesTheRoomOfTheSheet()
    {
        const int rows = 100000;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rows.xlsx"));
        writeRows(path, rows, [](int row) { return QString::number(row % 10); }, false);
        Dataset data;
        const HeapRead heap = readWatchingHeap(path, data);
        QVERIFY2(heap.ok && heap.error.isEmpty(), qPrintable(heap.error));
        QCOMPARE(data.rowCount(), rows);
        for (int row = 0; row < rows; row += 997)
            QCOMPARE(rowTexts(data, RowIndex(row)), (QStringList{QString::number(row), QString::number(row % 10)}));
        const qint64 perRow = (heap.most - heap.before) / rows;
        QVERIFY2(perRow < 140, qPrintable(QStringLiteral("%1 bytes a row").arg(perRow)));
    }

    // An xlsx sheet's rows go into the table as its part is read, so that beside the table the
    // read holds only pieces of the part and the rows not taken yet: the heap in use at the most,
    // sampled as the rows are taken, stands little above what the table holds once read (58 bytes
    // a row here): 10 bytes a row above it, where rows taken once the sheet was read whole stood
    // 62 above.
    void readHoldsLittleBeyondTheTable()
    {
        const int rows = 200000;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rows.xlsx"));
        writeRows(path, rows, [](int row) { return QStringLiteral("t%1").arg(row % 10); }, true);
        Dataset data;
        const HeapRead heap = readWatchingHeap(path, data);
        QVERIFY2(heap.ok && heap.error.isEmpty(), qPrintable(heap.error));
        QCOMPARE(data.rowCount(), rows);
        QCOMPARE(rowTexts(data, RowIndex(rows - 1)), (QStringList{QString::number(rows - 1), QStringLiteral("t9")}));
        const qint64 beyond = (heap.most - heap.after) / rows;
        QVERIFY2(beyond < 30, qPrintable(QStringLiteral("%1 bytes a row beyond the table").arg(beyond)));
    }

    // A compact table's store takes the workbook's shared strings as they are read, and their
    // cells take them from there: each text is held once, in the store, never also as a text of
    // the workbook's own (a QString of 21 to 25 characters: 80 bytes, and 8 in the book's list).
    // A row of a number and a text of its own (52 to 56 bytes in the store, 4 for its slot in the
    // book, 40 for the row) takes about 130 bytes of heap at the most while it is read.
    void sharedStringsHeldOnceInACompactTable()
    {
        const int rows = 60000;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("strings.xlsx"));
        writeRows(path, rows, [](int row) { return QStringLiteral("text %1 of the sheet").arg(row * 17); }, true);
        Dataset data;
        const HeapRead heap = readWatchingHeap(path, data);
        QVERIFY2(heap.ok && heap.error.isEmpty(), qPrintable(heap.error));
        QCOMPARE(data.rowCount(), rows);
        for (int row = 0; row < rows; row += 997)
            QCOMPARE(rowTexts(data, RowIndex(row)),
                     (QStringList{QString::number(row), QStringLiteral("text %1 of the sheet").arg(row * 17)}));
        const qint64 perRow = (heap.most - heap.before) / rows;
        QVERIFY2(perRow < 160, qPrintable(QStringLiteral("%1 bytes a row at the most").arg(perRow)));
    }

    // A link adds "|" and its address to its cell's text, which takes the room of its characters:
    // the table holds nothing else for it (95 bytes a cell beside its characters here, 122 when the
    // text was made with room to grow and filed in the table's pool of the column).
    void linkedCellsHoldTheirTextsOnly()
    {
        const int links = 20000;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("links.xlsx"));
        writeLinkedCells(path, links);
        Dataset data;
        const HeapRead heap = readWatchingHeap(path, data);
        QVERIFY2(heap.ok && heap.error.isEmpty(), qPrintable(heap.error));
        QCOMPARE(data.rowCount(), links);
        qint64 characters = 0;
        for (int row = 0; row < links; ++row) {
            const QString text = cellCopy(data, RowIndex(row), ColumnIndex(0));
            QCOMPARE(text, QStringLiteral("c%1|https://example.org/%1").arg(row));
            characters += text.size();
        }
        // A text's header and characters, a row of one cell and its place in the table.
        const qint64 perCell = (heap.after - heap.before - 2 * characters) / links;
        QVERIFY2(perCell < 108, qPrintable(QStringLiteral("%1 bytes a linked cell beside its characters").arg(perCell)));
    }

    // The targets of a sheet's links are held while its links are read, each as the bytes it adds
    // to the one before it: links of one site take a few bytes each, where their whole bytes and
    // their end took 30, and every cell still ends in its own whole address, however the bytes of
    // the addresses begin (a character cut between two of its bytes, a long one).
    void linkTargetsHeldByWhatTheyAdd_data()
    {
        QTest::addColumn<bool>("oneSite");
        QTest::addColumn<double>("mostShare"); // of the targets' own UTF-8 bytes
        QTest::newRow("one site") << true << 0.25;
        QTest::newRow("starts of every kind") << false << 1.1;
    }

    void linkTargetsHeldByWhatTheyAdd()
    {
        QFETCH(bool, oneSite);
        QFETCH(double, mostShare);
        const int links = 5000;
        const auto address = [oneSite](int row) {
            if (oneSite)
                return QStringLiteral("https://example.org/docs/%1").arg(row);
            switch (row % 5) {
            case 0:
                return QStringLiteral("https://example.org/\u00e4%1").arg(row);
            case 1:
                return QStringLiteral("https://example.org/\u00f6%1").arg(row);
            case 2:
                return QStringLiteral("mailto:someone%1@example.org").arg(row);
            case 3:
                return QStringLiteral("https://example.org/") + QString(300, QLatin1Char('x')) + QString::number(row);
            default:
                return QStringLiteral("https://ex.org/%1").arg(row);
            }
        };
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("links.xlsx"));
        qint64 wholeBytes = 0;
        {
            std::unique_ptr<Workbook> book = xlCreateXMLBookW();
            Worksheet *sheet = book->appendSheet(QStringLiteral("L"));
            for (int row = 0; row < links; ++row) {
                sheet->writeText(row, 0, QStringLiteral("c%1").arg(row));
                sheet->addHyperlink(address(row), {row, row, 0, 0});
                wholeBytes += address(row).toUtf8().size();
            }
            QVERIFY(book->save(path));
        }
        const Read r = read(ExcelXlsxType, path, QString());
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.data.rowCount(), links);
        for (int row = 0; row < links; ++row)
            QCOMPARE(cellCopy(r.data, RowIndex(row), ColumnIndex(0)), QStringLiteral("c%1|").arg(row) + address(row));
        const qint64 held = XlsxPackage::linkTargetBytesHeld();
        QVERIFY2(held <= qint64(mostShare * double(wholeBytes)),
                 qPrintable(QStringLiteral("%1 bytes held for %2 bytes of targets").arg(held).arg(wholeBytes)));
    }

    // A sheet read for a table hands each link on as it is read: while the links are read, the
    // book holds the targets of the relationships as bytes and a piece of the part, no list of
    // links, no copy of the part's rest, and no longer the workbook's texts, which the cells took.
    // The heap then stands 8 bytes a link below where it stood once the book was loaded (46 above
    // while the texts stayed; a list entry alone was 48, a target held as a text about 80).
    void linksHandedOnAsRead()
    {
        const int links = 20000;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("links.xlsx"));
        writeLinkedCells(path, links);
        struct LinkTaker : Worksheet::RowTaker
        {
            void take(const Worksheet &, int, int) override {}
            void restart() override { count = 0; }
            void takeLink(const QString &address, const Worksheet::Range &range) override
            {
                if (count++ % 256 == 0)
                    most = std::max(most, heapBytesInUse());
                if (range.firstRow != count - 1 || address != QStringLiteral("https://example.org/%1").arg(count - 1))
                    wrong = true;
            }
            int count = 0;
            bool wrong = false;
            qint64 most = 0;
        } taker;
        std::unique_ptr<Workbook> book = xlCreateXMLBookW();
        QVERIFY(book->load(path));
        // Pieces small beside the part, which is about 40 bytes a link.
        XlsxPackage::setPartPieces(true, 1 << 14);
        const auto restore = qScopeGuard([] { XlsxPackage::setPartPieces(true); });
        const qint64 before = heapBytesInUse();
        Worksheet *sheet = book->sheetAt(0, &taker);
        QVERIFY(sheet);
        QCOMPARE(sheet->hyperlinkCount(), 0);
        QCOMPARE(taker.count, links);
        QVERIFY(!taker.wrong);
        const qint64 perLink = (taker.most - before) / links;
        QVERIFY2(perLink < 20, qPrintable(QStringLiteral("%1 bytes a link held while links are read").arg(perLink)));
    }

    void sheetNames_data() { addFormatRows(); }

    // Chart sheets and empty sheets are not offered.
    void sheetNames()
    {
        QFETCH(int, type);
        QFETCH(QString, path);
        QCOMPARE(excelSheetNames(type, path), (QStringList{"Sales", "Other"}));
        QVERIFY(excelSheetNames(type, QStringLiteral("/nonexistent.xlsx")).isEmpty());
    }

    // An xlsx sheet reads into the same table, with the same counts, whether its part is read a
    // few bytes at a time or whole.
    void piecesReadAsWhole_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<int>("startRow");
        QTest::newRow("fixture, first sheet") << QString() << QStringLiteral("Sales") << 0;
        QTest::newRow("fixture, hidden rows and columns") << QString() << QStringLiteral("Sales") << -1;
        QTest::newRow("fixture, second sheet from row 2") << QString() << QStringLiteral("Other") << 1;
        for (const char *name : {"merged ranges", "hyperlinks", "shared strings", "dates", "many sheets"})
            QTest::newRow(name) << QString::fromLatin1(name) << QStringLiteral("S7") << 0;
    }

    void piecesReadAsWhole()
    {
        QFETCH(QString, file);
        QFETCH(QString, sheet);
        QFETCH(int, startRow);
        QTemporaryDir dir;
        QString path = xlsxFixture;
        if (!file.isEmpty()) {
            path = dir.filePath(QStringLiteral("shape.xlsx"));
            std::unique_ptr<Workbook> book = xlCreateXMLBookW();
            WorkbookFormat *date = book->createFormat();
            date->setNumberFormatId(22);
            const int sheets = file == QLatin1String("many sheets") ? 30 : 1;
            for (int k = 0; k < sheets; ++k) {
                Worksheet *s = book->appendSheet(sheets > 1 ? QStringLiteral("S%1").arg(k) : QStringLiteral("S7"));
                for (int row = 0; row < 300; ++row) {
                    for (int column = 0; column < 4; ++column) {
                        const int i = row * 4 + column;
                        if (file == QLatin1String("dates"))
                            s->writeNumber(row, column, book->packDateTime(2000 + i % 30, 1 + i % 12, 1 + i % 28, i % 24, i % 60, i % 7, 0), date);
                        else if (file == QLatin1String("shared strings") || column == 0)
                            s->writeText(row, column, QStringLiteral("text %1 of %2").arg(i % 97).arg(k));
                        else
                            s->writeNumber(row, column, i * 0.25 - k);
                        if (file == QLatin1String("merged ranges") && row % 2 == 0 && column % 2 == 0)
                            s->addMergedRange({row, row + 1, column, column + 1});
                        if (file == QLatin1String("hyperlinks") && column < 2)
                            s->addHyperlink(QStringLiteral("https://example.org/%1").arg(i), {row, row, column, column});
                    }
                }
            }
            QVERIFY(book->save(path));
        }
        const Read whole = readPieced(path, sheet, startRow, 0);
        QVERIFY2(whole.ok, qPrintable(whole.error));
        QVERIFY(whole.data.rowCount() > 2);
        comparePieces(path, sheet, startRow, whole);
    }

    // Rows go into the table as the sheet's part is read, in pieces or whole, and make the table
    // that rows taken from the sheet read whole make: rows out of order, cells naming other rows,
    // spans widening either way, rows above the start row, dates judged on the first rows.
    void rowsTakenAsReadAsWhole_data()
    {
        QTest::addColumn<QByteArray>("sheetData"); // its rows
        QTest::addColumn<int>("startRow");
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<QStringList>("firstRows"); // of the table, cells joined by "|"
        const auto num = [](const char *ref, const char *value, const char *style = "0") {
            return QByteArray("<c r=\"") + ref + "\" s=\"" + style + "\"><v>" + value + "</v></c>";
        };
        const auto row = [](int r, const QByteArray &cells, const char *attributes = "") {
            return "<row r=\"" + QByteArray::number(r) + "\"" + attributes + ">" + cells + "</row>";
        };
        QTest::newRow("gaps between rows") << row(2, num("B2", "1")) + row(5, num("C5", "2")) << 0 << 5
                                           << QStringList{"|", "1|", "|", "|", "|2"};
        QTest::newRow("spans widening left and right")
            << row(1, num("C1", "1") + num("D1", "2")) + row(3, num("A3", "3")) + row(4, num("F4", "4")) << 0 << 4
            << QStringList{"||1|2||", "|||||", "3|||||", "|||||4"};
        QTest::newRow("wider rows above the start row")
            << row(1, num("A1", "1") + num("H1", "8")) + row(2, num("C2", "3")) + row(3, num("D3", "4")) << 1 << 2
            << QStringList{"||3|||||", "|||4||||"};
        QTest::newRow("no cell from the start row on") << row(1, num("A1", "1")) + row(3, "", " hidden=\"1\"") << 2
                                                      << 0 << QStringList();
        QTest::newRow("rows out of order") << row(3, num("A3", "3")) + row(1, num("A1", "1")) + row(2, num("B2", "2"))
                                           << 0 << 3 << QStringList{"1|", "|2", "3|"};
        QTest::newRow("a cell naming an earlier row") << row(1, num("A1", "1")) + row(2, num("B2", "2") + num("C1", "5"))
                                                      << 0 << 2 << QStringList{"1||5", "|2|"};
        QTest::newRow("a cell naming a later row") << row(1, num("A1", "1") + num("B3", "7")) + row(2, num("A2", "2"))
                                                   << 0 << 3 << QStringList{"1|", "2|", "|7"};
        QTest::newRow("a row repeated") << row(2, num("A2", "1")) + row(2, num("B2", "2")) + row(3, num("A3", "3"))
                                        << 0 << 3 << QStringList{"|", "1|2", "3|"};
        QTest::newRow("hidden rows below the cells")
            << row(1, num("A1", "1")) + row(2, num("A2", "2"), " hidden=\"1\"") + row(9, "", " hidden=\"1\"") << 0
            << 2 << QStringList{"1", "2"};
        // Style 1 shows dates. The first column's kind is judged on its dates among the first
        // thousand rows from the start row, the second's on its first twenty.
        QByteArray dates;
        for (int r = 1; r <= 1300; ++r) {
            QByteArray cells;
            if (r == 1 || r == 700 || r == 1100)
                cells += num(QByteArray("A" + QByteArray::number(r)).constData(),
                             r == 1 ? "36526" : r == 700 ? "36526.5" : "36526.50001", "1");
            cells += num(QByteArray("B" + QByteArray::number(r)).constData(),
                         QByteArray::number(36526 + r + (r > 20 ? 0.25 : 0.0), 'f', 2).constData(), "1");
            dates += row(r, cells);
        }
        QTest::newRow("dates judged from the first row") << dates << 0 << 1300
                                                         << QStringList{"2000-01-01T00:00|2000-01-02"};
        QTest::newRow("dates judged from a later row") << dates << 600 << 700
                                                       << QStringList{"|2001-08-24T06:00"};
    }

    void rowsTakenAsReadAsWhole()
    {
        QFETCH(QByteArray, sheetData);
        QFETCH(int, startRow);
        QFETCH(int, rowCount);
        QFETCH(QStringList, firstRows);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rows.xlsx"));
        const QByteArray styles = "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                  "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
                                  "<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills>"
                                  "<borders count=\"1\"><border/></borders>"
                                  "<cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\"/><xf numFmtId=\"22\" fontId=\"0\" applyNumberFormat=\"1\"/></cellXfs>"
                                  "</styleSheet>";
        WorkbookTestUtil::writeSheetPackage(
            path,
            "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" + sheetData
                + "</sheetData></worksheet>",
            QByteArray(), styles);
        compareTakenAsReadAndWhole(path, startRow, rowCount, firstRows);
    }

    // Links go into the table as the rest of the sheet's part is read, once every cell is taken,
    // and make the table that links applied after the whole sheet was read make: cells within the
    // table and beyond it, several links on a cell in their order, rows above the start row, dates
    // written once judged, links stored before the cells, and a rest the plain scanner gives up on
    // after links were handed on (the sheet is then read again whole).
    void linksTakenAsReadAsWhole_data()
    {
        QTest::addColumn<QByteArray>("worksheet"); // the children of the worksheet element
        QTest::addColumn<int>("startRow");
        QTest::addColumn<QStringList>("firstRows"); // of the table, cells joined by "|"
        const QByteArray cells = "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a</t></is></c>"
                                 "<c r=\"B1\"><v>1</v></c></row><row r=\"2\"><c r=\"A2\"><v>2</v></c>"
                                 "<c r=\"B2\" s=\"1\"><v>36526</v></c></row><row r=\"3\"><c r=\"B3\"><v>3</v></c></row></sheetData>";
        const auto link = [](const char *ref, const char *attributes) {
            return QByteArray("<hyperlink ref=\"") + ref + "\" " + attributes + "/>";
        };
        const QByteArray links = "<hyperlinks>" + link("A1", "r:id=\"rId1\"") + link("B2:C2", "r:id=\"rId2\"")
                                 + link("A5", "r:id=\"rId3\"") + link("A1", "location=\"S!B1\" tooltip=\"t\"")
                                 + link("A1:B3", "r:id=\"rId9\"") + link("B1", "r:id=\"rId4\" location=\"x\"")
                                 + link("A2:B1", "location=\"up\"") + "</hyperlinks>";
        const QByteArray merges = "<mergeCells count=\"2\"><mergeCell ref=\"A1:B1\"/><mergeCell ref=\"A3:B3\"/></mergeCells>";
        // A1 takes links 1, 4 ("S!B1") and "up" (its range upside down reads as A1:B2); rId9 names
        // no relationship and has no place: no link. C2 and A5 lie beyond the cells. B1's rId4 is
        // given twice among the relationships, and its link names a place in what it leads to.
        const QStringList linked{"a|https://example.org/1|S!B1|up|1|https://example.org/4b#x|up|",
                                 "2|up|2000-01-01|https://example.org/2|up||https://example.org/2", "|3|", "||",
                                 "|https://example.org/3||"};
        QTest::newRow("links within and beyond the table") << cells + merges + links << 0 << linked;
        QTest::newRow("links over rows above the start row") << cells + links << 1 << QStringList(linked.mid(1));
        QTest::newRow("links stored before the cells") << links + cells << 0 << linked;
        QTest::newRow("a rest the plain scanner gives up on")
            << cells + links + "<!-- after the links --><pageMargins left=\"1\"/>" << 0 << linked;
        QTest::newRow("no links, merged ranges") << cells + merges << 0 << QStringList{"a|1", "2|2000-01-01", "|3"};
    }

    void linksTakenAsReadAsWhole()
    {
        QFETCH(QByteArray, worksheet);
        QFETCH(int, startRow);
        QFETCH(QStringList, firstRows);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("links.xlsx"));
        QByteArray rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
        for (int id = 1; id <= 4; ++id)
            rels += "<Relationship Id=\"rId" + QByteArray::number(id)
                    + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink\" "
                      "Target=\"https://example.org/" + QByteArray::number(id) + "\" TargetMode=\"External\"/>";
        // An id not of the numbered form, and a numbered one given again: it names its last.
        rels += "<Relationship Id=\"L9\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink\" "
                "Target=\"https://example.org/L9\" TargetMode=\"External\"/>"
                "<Relationship Id=\"rId4\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink\" "
                "Target=\"https://example.org/4b\" TargetMode=\"External\"/>";
        rels += "</Relationships>";
        const QByteArray styles = "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                  "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
                                  "<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills>"
                                  "<borders count=\"1\"><border/></borders>"
                                  "<cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\"/><xf numFmtId=\"14\" fontId=\"0\" applyNumberFormat=\"1\"/></cellXfs>"
                                  "</styleSheet>";
        WorkbookTestUtil::writeSheetPackage(path,
                                            "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                                            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                                                + worksheet + "</worksheet>",
                                            rels, styles);
        compareTakenAsReadAndWhole(path, startRow, firstRows.size(), firstRows);
    }

    // A table read with its rows taken as read holds what it holds read whole: the fixtures'
    // sheets in both formats, and generated sheets past the rows whose dates are judged (texts repeated, cleaned,
    // emptied by cleaning; numbers; cells linked).
    void takenAsReadAndWholeAlike_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("path"); // empty: generated
        QTest::addColumn<QString>("sheet");
        // 0: texts, 1: numbers, 2: linked cells, 3 to 6: shared strings of every kind (in the
        // order of SharedStringsMade), 7: the texts of an xls book
        QTest::addColumn<int>("made");
        QTest::addColumn<int>("startRow");
        for (const auto &format : fixtures) {
            formatRow("first sheet", format.first) << format.first << format.second << QString() << 0 << 0;
            formatRow("second sheet from row 2", format.first) << format.first << format.second << "2" << 0 << 1;
        }
        QTest::newRow("repeated and cleaned texts") << ExcelXlsxType << QString() << QString() << 0 << 0;
        QTest::newRow("numbers from row 1500") << ExcelXlsxType << QString() << QString() << 1 << 1500;
        QTest::newRow("linked cells") << ExcelXlsxType << QString() << QString() << 2 << 0;
        QTest::newRow("shared strings of every kind") << ExcelXlsxType << QString() << QString() << 3 << 0;
        QTest::newRow("shared strings, the sheet read again whole") << ExcelXlsxType << QString() << QString() << 4 << 0;
        QTest::newRow("shared strings read whole") << ExcelXlsxType << QString() << QString() << 5 << 2;
        QTest::newRow("shared strings, the book loaded again") << ExcelXlsxType << QString() << QString() << 6 << 0;
        QTest::newRow("texts of an xls book") << ExcelXlsType << QString() << QString() << 7 << 0;
    }

    void takenAsReadAndWholeAlike()
    {
        QFETCH(int, type);
        QFETCH(QString, path);
        QFETCH(QString, sheet);
        QFETCH(int, made);
        QFETCH(int, startRow);
        QTemporaryDir dir;
        if (path.isEmpty()) {
            path = dir.filePath(type == ExcelXlsType ? QStringLiteral("made.xls") : QStringLiteral("made.xlsx"));
            if (made >= 3 && made <= 6) {
                writeSharedStrings(path, SharedStringsMade(made - 3));
                // A few cells as they are read (which the two reads are compared against).
                const Read r = read(type, path, sheet, startRow);
                QVERIFY2(r.ok, qPrintable(r.error));
                QCOMPARE(r.data.rowCount(), 3000 - startRow);
                const int rich = specialTexts.size() - startRow;
                QCOMPARE(cellCopy(r.data, RowIndex(rich), ColumnIndex(0)), QStringLiteral("rich text"));
                QCOMPARE(cellCopy(r.data, RowIndex(rich + 1), ColumnIndex(0)), QStringLiteral("base"));
                QCOMPARE(cellCopy(r.data, RowIndex(4 - startRow), ColumnIndex(1)), QStringLiteral("text 4 of the sheet"));
            } else if (made == 7) {
                writeXlsTexts(path);
            } else if (made == 2) {
                writeLinkedCells(path, 3000);
            } else {
                writeRows(
                    path, 4000,
                    [made](int row) {
                        if (made == 1)
                            return QString::number(qint64(row) * 1000003 - 7);
                        return row % 5 == 0 ? QStringLiteral("  ") : QStringLiteral(" t %1\t").arg(row % 37);
                    },
                    made == 0);
            }
        }
        compareReads(type, path, startRow, sheet);
    }

    // Part names compare without regard to case, "\" separates folders as "/" does, and the
    // Strict form differs only in the names of its namespaces and relationship types: every part
    // is found, and every cell reads.
    void packagesReadAsStored_data()
    {
        QTest::addColumn<bool>("otherCase");
        QTest::addColumn<bool>("backslashes");
        QTest::addColumn<bool>("strict");
        QTest::addColumn<bool>("plain");
        for (bool plain : {true, false}) {
            const char *reader = plain ? "scanned" : "xml reader";
            QTest::addRow("as named (%s)", reader) << false << false << false << plain;
            QTest::addRow("parts in another case (%s)", reader) << true << false << false << plain;
            QTest::addRow("backslashes (%s)", reader) << false << true << false << plain;
            QTest::addRow("strict (%s)", reader) << false << false << true << plain;
            QTest::addRow("strict, in another case, with backslashes (%s)", reader) << true << true << true << plain;
        }
    }

    void packagesReadAsStored()
    {
        QFETCH(bool, otherCase);
        QFETCH(bool, backslashes);
        QFETCH(bool, strict);
        QFETCH(bool, plain);
        XlsxPackage::setPlainScanning(plain);
        const auto restore = qScopeGuard([] { XlsxPackage::setPlainScanning(true); });
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("formed.xlsx"));
        PackageForm form;
        form.otherCase = otherCase;
        form.backslashes = backslashes;
        form.strict = strict;
        writeFormedPackage(path, form);
        QCOMPARE(excelSheetNames(ExcelXlsxType, path), QStringList{"S"});
        for (bool asRead : {true, false}) {
            setRowsTakenAsRead(asRead);
            const Read r = read(ExcelXlsxType, path, QString());
            setRowsTakenAsRead(true);
            QVERIFY2(r.ok, qPrintable(r.error));
            QCOMPARE(tableRows(r.data), (QList<QStringList>{{"Name", "Link", ""},
                                                            {"Anna", "Home|https://example.com/home", "2023-01-05"}}));
            QVERIFY2(r.counters.warnings.isEmpty(), qPrintable(r.counters.warnings.join('\n')));
        }
        // A Strict book is read but not written: what the writer adds would mix the two forms.
        std::unique_ptr<Workbook> book = WorkbookTestUtil::load(path);
        QVERIFY(book);
        QCOMPARE(book->save(dir.filePath(QStringLiteral("again.xlsx"))), !strict);
        if (strict) {
            // An output writing into it fails with that reason, and leaves the file as it was.
            const QByteArray before = fileBytes(path);
            WriteOptions options;
            options.sheet = QStringLiteral("New");
            options.keepWorkbook = true;
            Dataset table;
            table.setColumnCount(1);
            table.setRowCount(1);
            table.setCell(RowIndex(0), ColumnIndex(0), QStringLiteral("x"));
            QString error;
            QVERIFY(!writeExcelSheet(FileType::ExcelXlsx, path, table, options, &error));
            QCOMPARE(error, QString("Unable to save to '%1'. If this file is already open, close it and click the write "
                                    "to file button in the 'Data' tab.\nError: The workbook is of the Strict Open XML "
                                    "form, which is read but not written")
                                .arg(path));
            QCOMPARE(fileBytes(path), before);
        }
        if (!strict) {
            const Read again = read(ExcelXlsxType, dir.filePath(QStringLiteral("again.xlsx")), QString());
            QCOMPARE(tableRows(again.data), (QList<QStringList>{{"Name", "Link", ""},
                                                                {"Anna", "Home|https://example.com/home", "2023-01-05"}}));
        }
    }

    // A text cell whose index names no shared string reads empty, with one warning for the read,
    // however many such cells there are.
    void missingSharedStringsWarned_data() { addReaderRows(); }

    void missingSharedStringsWarned()
    {
        const auto restore = readerOfRow();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("missing.xlsx"));
        const QByteArray strings = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                   "<si><t>one</t></si><si><t>two</t></si></sst>";
        const QByteArray sheet = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                                 "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>7</v></c></row>"
                                 "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>2</v></c><c r=\"B2\" t=\"s\"><v>1</v></c></row>"
                                 "</sheetData></worksheet>";
        WorkbookTestUtil::writeSheetPackage(path, sheet, QByteArray(), QByteArray(), strings);
        const Read r = read(ExcelXlsxType, path, QString());
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(tableRows(r.data), (QList<QStringList>{{"one", ""}, {"", "two"}}));
        QCOMPARE(r.counters.warnings, QStringList{"Text cells of the sheet 'S' name shared strings that the workbook "
                                                  "does not hold; they are read empty"});

        // A text cell of no index at all names none: it reads empty, with nothing to warn of.
        const QByteArray noIndex = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                                   "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c><c r=\"B1\" t=\"s\"><v/></c>"
                                   "<c r=\"C1\" t=\"s\"><v> </v></c><c r=\"D1\" t=\"s\"><v>0</v></c></row>"
                                   "</sheetData></worksheet>";
        WorkbookTestUtil::writeSheetPackage(path, noIndex, QByteArray(), QByteArray(), strings);
        const Read none = read(ExcelXlsxType, path, QString());
        QVERIFY2(none.ok, qPrintable(none.error));
        QCOMPARE(tableRows(none.data), (QList<QStringList>{{"two", "", "", "one"}}));
        QVERIFY2(none.counters.warnings.isEmpty(), qPrintable(none.counters.warnings.join('\n')));
    }

    // A number cell whose value no double holds (past the largest, as other programs write the
    // largest double) or that is no number at all reads as the text it holds, never empty; a cell
    // of no value is empty.
    void numbersPastTheRangeReadAsText_data() { addReaderRows(); }

    void numbersPastTheRangeReadAsText()
    {
        const auto restore = readerOfRow();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("range.xlsx"));
        const QByteArray sheet = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                                 "<row r=\"1\"><c r=\"A1\"><v>1.797693134862316e+308</v></c><c r=\"B1\"><v>1.8e308</v></c>"
                                 "<c r=\"C1\"><v> -2e999 </v></c><c r=\"D1\" t=\"n\"><v>twelve</v></c><c r=\"E1\"><v/></c>"
                                 "<c r=\"F1\"><v>2.5</v></c></row></sheetData></worksheet>";
        WorkbookTestUtil::writeSheetPackage(path, sheet);
        const Read r = read(ExcelXlsxType, path, QString());
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(tableRows(r.data),
                 (QList<QStringList>{{"1.797693134862316e+308", "1.8e308", "-2e999", "twelve", "", "2.5"}}));
    }

    // A cell of the ISO date type holds a date, a date and time, or a time alone; any other text
    // reads empty with a warning.
    void isoDateCells_data() { addReaderRows(); }

    void isoDateCells()
    {
        const auto restore = readerOfRow();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("iso.xlsx"));
        const QByteArray styles = "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                  "<numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd h:mm:ss\"/>"
                                  "<numFmt numFmtId=\"165\" formatCode=\"h:mm:ss\"/></numFmts>"
                                  "<fonts count=\"1\"><font><sz val=\"11\"/></font></fonts><cellXfs count=\"3\">"
                                  "<xf numFmtId=\"0\" fontId=\"0\"/><xf numFmtId=\"164\" fontId=\"0\"/><xf numFmtId=\"165\" fontId=\"0\"/>"
                                  "</cellXfs></styleSheet>";
        const QByteArray sheet = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                                 "<row r=\"1\"><c r=\"A1\" s=\"1\" t=\"d\"><v>2023-01-05T08:30:15</v></c>"
                                 "<c r=\"B1\" s=\"2\" t=\"d\"><v>10:10:10</v></c></row>"
                                 "<row r=\"2\"><c r=\"A2\" s=\"1\" t=\"d\"><v>2024-02-29T00:00:01</v></c>"
                                 "<c r=\"B2\" s=\"2\" t=\"d\"><v>23:59:58</v></c><c r=\"C2\" s=\"1\" t=\"d\"><v>soon</v></c></row>"
                                 "</sheetData></worksheet>";
        WorkbookTestUtil::writeSheetPackage(path, sheet, QByteArray(), styles);
        const Read r = read(ExcelXlsxType, path, QString());
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(tableRows(r.data), (QList<QStringList>{{"2023-01-05T08:30:15", "10:10:10", ""},
                                                        {"2024-02-29T00:00:01", "23:59:58", ""}}));
        QVERIFY(r.data.isTimeColumn(ColumnIndex(1)));
        QCOMPARE(r.counters.warnings, QStringList{"Date cells of the sheet 'S' hold texts that are neither a date nor "
                                                  "a time; they are read empty"});
    }

    // A time of day (a number under a format that shows no date) reads as the time alone, as
    // finely as its format shows it, whatever the other cells of its column hold (10:10:10 under
    // hh:mm reads 10:10); an elapsed time reads as its format shows it; dates keep their form.
    // Alike in both formats and both date systems.
    void timesAndDurations_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("date1904");
        for (int type : {ExcelXlsxType, ExcelXlsType}) {
            formatRow("1900 dates", type) << type << false;
            formatRow("1904 dates", type) << type << true;
        }
    }

    void timesAndDurations()
    {
        QFETCH(int, type);
        QFETCH(bool, date1904);
        QTemporaryDir dir;
        const QString path = dir.filePath(type == ExcelXlsType ? QStringLiteral("times.xls") : QStringLiteral("times.xlsx"));
        {
            std::unique_ptr<Workbook> book = type == ExcelXlsType ? xlCreateBookW() : xlCreateXMLBookW();
            book->setUses1904Dates(date1904);
            Worksheet *sheet = book->appendSheet(QStringLiteral("T"));
            const QStringList codes{"hh:mm", "hh:mm", "[h]:mm:ss", "[mm]:ss", "yyyy-mm-dd hh:mm:ss", "h:mm AM/PM"};
            std::vector<WorkbookFormat *> formats;
            for (const QString &code : codes) {
                formats.push_back(book->createFormat());
                formats.back()->setNumberFormatCode(code);
            }
            const auto time = [&](int h, int m, int s) { return book->packDateTime(0, 0, 0, h, m, s, 0); };
            const double rows[2][6] = {
                {time(6, 34, 0), time(6, 34, 0), 10.632060185185, 10.632060185185,
                 book->packDateTime(2023, 1, 5, 8, 30, 15, 0), time(18, 5, 0)},
                {time(10, 10, 10), time(23, 59, 0), 0.5 + 0.0000001, 1.0 / 24 / 60 * 61, 
                 book->packDateTime(1999, 12, 31, 23, 59, 59, 0), time(0, 0, 0)}};
            for (int r = 0; r < 2; ++r) {
                for (int c = 0; c < 6; ++c)
                    QVERIFY(sheet->writeNumber(r, c, rows[r][c], formats[size_t(c)]));
            }
            QVERIFY2(book->save(path), book->lastErrorText().constData());
        }
        if (date1904 && type == ExcelXlsxType)
            WorkbookTestUtil::setDates1904(path);
        for (bool asRead : {true, false}) {
            setRowsTakenAsRead(asRead);
            const Read r = read(type, path, QString());
            setRowsTakenAsRead(true);
            QVERIFY2(r.ok, qPrintable(r.error));
                QCOMPARE(tableRows(r.data),
                     (QList<QStringList>{{"06:34", "06:34", "255:10:10", "15310:10", "2023-01-05T08:30:15", "18:05"},
                                         {"10:10", "23:59", "12:00:00", "61:00", "1999-12-31T23:59:59", "00:00"}}));
            QVERIFY(r.data.isTimeColumn(ColumnIndex(0)));
            QVERIFY(r.data.isTimeColumn(ColumnIndex(1)));
        }
    }

    // Under a format that shows a time alone every value reads as the time of day it shows, a
    // negative one with its sign, whatever its day; a number no date stands for reads as itself.
    // Alike in both formats and both date systems.
    void timesOfDayOfAnyValue_data() { timesAndDurations_data(); }

    void timesOfDayOfAnyValue()
    {
        QFETCH(int, type);
        QFETCH(bool, date1904);
        QTemporaryDir dir;
        const QString path = dir.filePath(type == ExcelXlsType ? QStringLiteral("days.xls") : QStringLiteral("days.xlsx"));
        const QList<QStringList> expected{{"-06:00", "-12:00:00", "-1"},   {"00:00", "00:00:00", ""},
                                          {"06:00", "23:59:59", ""},       {"00:00", "00:00:00", ""},
                                          {"06:00", "00:00:01", ""},       {"-18:00", "-01:02:03", ""},
                                          {"12:00", "10:10:10", ""}};
        {
            std::unique_ptr<Workbook> book = type == ExcelXlsType ? xlCreateBookW() : xlCreateXMLBookW();
            book->setUses1904Dates(date1904);
            Worksheet *sheet = book->appendSheet(QStringLiteral("T"));
            std::vector<WorkbookFormat *> formats;
            for (const char *code : {"hh:mm", "hh:mm:ss", "yyyy-mm-dd"}) {
                formats.push_back(book->createFormat());
                formats.back()->setNumberFormatCode(QString::fromLatin1(code));
            }
            const auto time = [&](int h, int m, int s) { return book->packDateTime(0, 0, 0, h, m, s, 0); };
            const double minutes[] = {-0.25, 0.0, 0.25, 1.0, 1.25, -1.75, 45000.5};
            const double seconds[] = {-0.5, 0.0, time(23, 59, 59), 1.0, 2.0 + time(0, 0, 1), -time(1, 2, 3),
                                      45000.0 + time(10, 10, 10)};
            for (int r = 0; r < 7; ++r) {
                QVERIFY(sheet->writeNumber(r, 0, minutes[r], formats[0]));
                QVERIFY(sheet->writeNumber(r, 1, seconds[r], formats[1]));
            }
            QVERIFY(sheet->writeNumber(0, 2, -1.0, formats[2]));
            QVERIFY2(book->save(path), book->lastErrorText().constData());
        }
        if (date1904 && type == ExcelXlsxType)
            WorkbookTestUtil::setDates1904(path);
        for (bool asRead : {true, false}) {
            setRowsTakenAsRead(asRead);
            const Read r = read(type, path, QString());
            setRowsTakenAsRead(true);
            QVERIFY2(r.ok, qPrintable(r.error));
            QCOMPARE(tableRows(r.data), expected);
        }
    }

    // A time of day reads as finely as its format shows it, whatever value it holds: rounded to
    // the second unless fractions of one are shown, then cut to the finest part shown. A value no
    // date stands for (day 0 of the 1900 system) reads as its number; elapsed times as their
    // format shows them. Each cell alone in its column, in both formats and both date systems.
    void timesAsTheirFormatShows_data()
    {
        QTest::addColumn<QString>("code"); // a custom format code, or "#" and a built-in id
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("in1900");
        QTest::addColumn<QString>("in1904");
        const double second = 1.0 / 86400;
        QTest::newRow("1 under hh:mm") << "hh:mm" << 1.0 << "00:00" << "00:00";
        QTest::newRow("2 under hh:mm") << "hh:mm" << 2.0 << "00:00" << "00:00";
        QTest::newRow("a second past six under hh:mm") << "hh:mm" << 0.2500116 << "06:00" << "06:00";
        QTest::newRow("six under hh:mm:ss") << "hh:mm:ss" << 0.25 << "06:00:00" << "06:00:00";
        QTest::newRow("a second past six under hh:mm:ss") << "hh:mm:ss" << 0.2500116 << "06:00:01" << "06:00:01";
        QTest::newRow("rounded to the second") << "hh:mm:ss" << 0.25 + 0.6 * second << "06:00:01" << "06:00:01";
        QTest::newRow("rounded up to the minute shown") << "hh:mm" << 0.25 - 0.4 * second << "06:00" << "06:00";
        QTest::newRow("seconds below the minute shown") << "hh:mm" << 0.25 + 59.4 * second << "06:00" << "06:00";
        QTest::newRow("rounded up to midnight") << "hh:mm:ss" << 1.0 - 0.3 * second << "00:00:00" << "00:00:00";
        QTest::newRow("a negative moment shown as none") << "hh:mm" << -20 * second << "00:00" << "00:00";
        QTest::newRow("a negative time") << "hh:mm" << -0.25 - 20 * second << "-06:00" << "-06:00";
        QTest::newRow("fractions of a second") << "mm:ss.0" << 0.25 + 1.5 * second << "06:00:01.500" << "06:00:01.500";
        QTest::newRow("minutes and seconds") << "mm:ss" << 0.25 + 61 * second << "06:01:01" << "06:01:01";
        QTest::newRow("half of the day") << "h:mm AM/PM" << 0.75 + 30 * second << "18:00" << "18:00";
        QTest::newRow("built-in h:mm") << "#20" << 0.2500116 << "06:00" << "06:00";
        QTest::newRow("built-in h:mm:ss") << "#21" << 0.2500116 << "06:00:01" << "06:00:01";
        QTest::newRow("serial 0 under a date") << "yyyy-mm-dd" << 0.0 << "0" << "1904-01-01";
        QTest::newRow("day 0 with a time") << "yyyy-mm-dd hh:mm" << 0.5 << "0.5" << "1904-01-01T12:00";
        QTest::newRow("day 1") << "yyyy-mm-dd" << 1.0 << "1900-01-01" << "1904-01-02";
        QTest::newRow("elapsed hours") << "[h]:mm:ss" << 1.5 << "36:00:00" << "36:00:00";
        QTest::newRow("elapsed minutes") << "[mm]:ss" << 0.25 << "360:00" << "360:00";
    }

    void timesAsTheirFormatShows()
    {
        QFETCH(QString, code);
        QFETCH(double, value);
        QFETCH(QString, in1900);
        QFETCH(QString, in1904);
        QTemporaryDir dir;
        for (int type : {ExcelXlsxType, ExcelXlsType}) {
            for (bool date1904 : {false, true}) {
                const QString path = dir.filePath(type == ExcelXlsType ? QStringLiteral("time.xls") : QStringLiteral("time.xlsx"));
                {
                    std::unique_ptr<Workbook> book = type == ExcelXlsType ? xlCreateBookW() : xlCreateXMLBookW();
                    book->setUses1904Dates(date1904);
                    WorkbookFormat *format = book->createFormat();
                    if (code.startsWith(QLatin1Char('#')))
                        format->setNumberFormatId(code.mid(1).toInt());
                    else
                        format->setNumberFormatCode(code);
                    QVERIFY(book->appendSheet(QStringLiteral("T"))->writeNumber(0, 0, value, format));
                    QVERIFY2(book->save(path), book->lastErrorText().constData());
                }
                if (date1904 && type == ExcelXlsxType)
                    WorkbookTestUtil::setDates1904(path);
                const QString where = QStringLiteral("%1, %2 dates").arg(type == ExcelXlsType ? "xls" : "xlsx").arg(date1904 ? 1904 : 1900);
                const Read r = read(type, path, QString());
                QVERIFY2(r.ok, qPrintable(where + ": " + r.error));
                QCOMPARE(tableRows(r.data), (QList<QStringList>{{date1904 ? in1904 : in1900}}));
                std::unique_ptr<Workbook> book = WorkbookTestUtil::load(path, type == ExcelXlsType ? FileType::ExcelXls : FileType::ExcelXlsx);
                QVERIFY(book);
                QCOMPARE(book->uses1904Dates(), date1904);
            }
        }
    }

    // A link to a place in another file reads as the file, "#" and the place, as a spreadsheet
    // program follows it; a link to a place alone or to an address alone as that.
    void linksWithTargetAndPlace_data()
    {
        QTest::addColumn<bool>("asRead");
        QTest::newRow("taken as read") << true;
        QTest::newRow("read whole") << false;
    }

    void linksWithTargetAndPlace()
    {
        QFETCH(bool, asRead);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("links.xlsx"));
        const QByteArray rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink\" "
                                "Target=\"file:///Book2.xlsx\" TargetMode=\"External\"/>"
                                "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink\" "
                                "Target=\"https://example.com/\" TargetMode=\"External\"/></Relationships>";
        const QByteArray sheet = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                                 "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheetData>"
                                 "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>there</t></is></c>"
                                 "<c r=\"B1\" t=\"inlineStr\"><is><t>here</t></is></c>"
                                 "<c r=\"C1\" t=\"inlineStr\"><is><t>site</t></is></c></row></sheetData><hyperlinks>"
                                 "<hyperlink ref=\"A1\" r:id=\"rId1\" location=\"Sheet1!A1\"/>"
                                 "<hyperlink ref=\"B1\" location=\"Sheet2!B3\"/><hyperlink ref=\"C1\" r:id=\"rId2\"/>"
                                 "</hyperlinks></worksheet>";
        WorkbookTestUtil::writeSheetPackage(path, sheet, rels);
        setRowsTakenAsRead(asRead);
        const Read r = read(ExcelXlsxType, path, QString());
        setRowsTakenAsRead(true);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(tableRows(r.data), (QList<QStringList>{{"there|file:///Book2.xlsx#Sheet1!A1", "here|Sheet2!B3",
                                                         "site|https://example.com/"}}));
        // Saved again, the link keeps its target and its place apart.
        std::unique_ptr<Workbook> book = WorkbookTestUtil::load(path);
        QVERIFY(book);
        book->sheetAt(0)->writeText(2, 0, QStringLiteral("changed"));
        QVERIFY(book->save(path));
        QCOMPARE(rowTexts(read(ExcelXlsxType, path, QString()).data, RowIndex(0)),
                 (QStringList{"there|file:///Book2.xlsx#Sheet1!A1", "here|Sheet2!B3", "site|https://example.com/"}));
    }

    // Books of Excel 5.0 and 95 read whole: every cell, the last computed values of formulas
    // (numbers, texts, booleans), dates, hidden rows and columns, and every sheet, also when the
    // file ends within a sector or goes on past its last one, and whatever the case of its
    // stream's name.
    void excel95Books_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray fixture = fileBytes(excel95Fixture);
        QVERIFY(fixture.size() % 512 == 0);
        QTest::newRow("as written") << fixture;
        QTest::newRow("ending within its last sector") << fixture.left(fixture.size() - 88);
        QTest::newRow("going on past its last sector") << fixture + QByteArray(100, '\0');
        QTest::newRow("stream named in capitals") << withStreamNamed(fixture, QStringLiteral("Book"), QStringLiteral("BOOK"));
    }

    void excel95Books()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("statement95.xls"));
        QVERIFY(writeBytes(path, bytes));
        QStringList names{"Statement"};
        for (int i = 2; i <= 11; ++i)
            names << QStringLiteral("Sheet%1").arg(i);
        QCOMPARE(excelSheetNames(ExcelXlsType, path), names);
        const Read r = read(ExcelXlsType, path, QStringLiteral("statement"));
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(tableRows(r.data),
                 (QList<QStringList>{{"Item", "Price", "Qty", "Total", "Label", "Big"},
                                     {"Tea", "12.5", "769", "9612.5", "Tea x769", "true"},
                                     {"Cake", "3.25", "10", "32.5", "Cake x10", "false"},
                                     {QString::fromUtf8("Bjørn"), "-0.5", "0", "0", QString::fromUtf8("BJØRN"), "false"},
                                     {"When", "1995-08-24", "1995-08-24T13:45:30", "42.583333333333336", "", "true"}}));
        QVERIFY2(r.counters.warnings.isEmpty(), qPrintable(r.counters.warnings.join('\n')));
        const Read shown = read(ExcelXlsType, path, QStringLiteral("statement"), 0, true, true);
        QCOMPARE(shown.counters.hiddenRowsIgnored, 1);
        QCOMPARE(shown.counters.hiddenColumnsIgnored, 1);
        QCOMPARE(rowTexts(shown.data, RowIndex(2)),
                 (QStringList{QString::fromUtf8("Bjørn"), "-0.5", "0", QString::fromUtf8("BJØRN"), "false"}));
        QCOMPARE(tableRows(read(ExcelXlsType, path, QStringLiteral("11")).data), (QList<QStringList>{{"sheet 11", "16.5"}}));
    }

    // The stream of an Excel 97 book is found whatever the case of its name.
    void workbookStreamInAnyCase()
    {
        QTemporaryDir dir;
        const QString written = dir.filePath(QStringLiteral("written.xls"));
        {
            std::unique_ptr<Workbook> book = xlCreateBookW();
            Worksheet *sheet = book->appendSheet(QStringLiteral("Data"));
            sheet->writeText(0, 0, QStringLiteral("name"));
            sheet->writeNumber(0, 1, 2.5);
            QVERIFY(book->save(written));
        }
        const QString path = dir.filePath(QStringLiteral("capitals.xls"));
        QVERIFY(writeBytes(path, withStreamNamed(fileBytes(written), QStringLiteral("Workbook"), QStringLiteral("WORKBOOK"))));
        const Read r = read(ExcelXlsType, path, QString());
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(tableRows(r.data), (QList<QStringList>{{"name", "2.5"}}));
    }

    // A book cut short is never read as whole: what the file holds of a sheet reads with a
    // warning naming the sheet that ends early, and a sheet, or a book, the file ends before fails
    // saying that the file is cut short; a cut that takes nothing a sheet holds reads as before.
    // Books of both generations, their allocation table first (a cut takes the stream's end),
    // last (a cut takes the table) or before the directory (a cut takes the directory, then the
    // table), each cut at every sector boundary, within its header and within its directory.
    void booksCutShort_data()
    {
        QTest::addColumn<QByteArray>("whole");
        QTest::addColumn<QStringList>("sheets");
        const QByteArray summary = QByteArray("summary of the book").repeated(300);
        QTemporaryDir dir;
        const QString written = dir.filePath(QStringLiteral("written.xls"));
        QVERIFY(WorkbookTestUtil::writeTwoSheetXls(written));
        const QByteArray excel97 = fileBytes(written);
        const QByteArray excel95 = fileBytes(excel95Fixture);
        QStringList names95{"Statement"};
        for (int i = 2; i <= 11; ++i)
            names95 << QStringLiteral("Sheet%1").arg(i);
        QTest::newRow("excel 97, table first")
            << WorkbookTestUtil::streamFirstFile("Workbook", WorkbookTestUtil::compoundStream(excel97, "Workbook"))
            << QStringList{"Data", "Later"};
        QTest::newRow("excel 97, table last") << excel97 << QStringList{"Data", "Later"};
        CompoundFile manyStreams;
        for (const char *name : {"A", "B", "C", "D"})
            manyStreams.setStream(QString::fromLatin1(name), summary);
        manyStreams.setStream(QStringLiteral("Workbook"), WorkbookTestUtil::compoundStream(excel97, "Workbook"));
        QTest::newRow("excel 97 of a directory of two sectors, table last") << manyStreams.write() << QStringList{"Data", "Later"};
        QTest::newRow("excel 95, table first")
            << WorkbookTestUtil::streamFirstFile("Book", WorkbookTestUtil::compoundStream(excel95, "Book")) << names95;
        QTest::newRow("excel 95, table last") << excel95 << names95;
        QTest::newRow("excel 97, directory last")
            << WorkbookTestUtil::compoundFileOf({{"Workbook", WorkbookTestUtil::compoundStream(excel97, "Workbook")},
                                                 {"\x05SummaryInformation", summary}},
                                                WorkbookTestUtil::CompoundLayout::DirectoryLast)
            << QStringList{"Data", "Later"};
        QTest::newRow("excel 95, directory last")
            << WorkbookTestUtil::compoundFileOf({{"Book", WorkbookTestUtil::compoundStream(excel95, "Book")},
                                                 {"\x05SummaryInformation", summary}},
                                                WorkbookTestUtil::CompoundLayout::DirectoryLast)
            << names95;
        QTest::newRow("excel 97, directory last as another writer lays it out") << fileBytes(xlsFixture)
                                                                                  << QStringList{"Data", "Second"};
        QTest::newRow("excel 95 of one sheet, table last") << excel95Book() << QStringList{"Old"};
        QTest::newRow("excel 95 of one sheet, directory last")
            << WorkbookTestUtil::compoundFileOf({{"Book", WorkbookTestUtil::compoundStream(excel95Book(), "Book")}},
                                                WorkbookTestUtil::CompoundLayout::DirectoryLast)
            << QStringList{"Old"};
    }

    void booksCutShort()
    {
        QFETCH(QByteArray, whole);
        QFETCH(QStringList, sheets);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cut.xls"));
        QVERIFY(writeBytes(path, whole));
        QMap<QString, Read> reference;
        for (const QString &sheet : sheets) {
            reference[sheet] = read(ExcelXlsType, path, sheet);
            QVERIFY2(reference[sheet].ok && reference[sheet].counters.warnings.isEmpty(), qPrintable(sheet));
        }
        reference[QString()] = reference[sheets.first()];
        int warned = 0, failed = 0;
        const int size = whole.size();
        QList<int> lengths{100, 1536 + 300, size / 4, size / 2, size * 4 / 5, size - 600, size - 100, size - 1};
        for (int boundary = 512; boundary < size; boundary += 512)
            lengths << boundary;
        const int directory = 512 + 512 * int(qFromLittleEndian<quint32>(whole.constData() + 0x30));
        QVERIFY(directory < size);
        for (int within : {1, 0x42, 0x43, 127, 129, 200, 255, 257, 300, 383, 385, 511})
            lengths << directory + within;
        for (int length : qAsConst(lengths)) {
            QVERIFY(writeBytes(path, whole.left(length)));
            for (const QString &sheet : sheets + QStringList{QString()}) {
                const QString where = QStringLiteral("cut to %1 of %2 bytes, sheet '%3'").arg(length).arg(size).arg(sheet);
                const Read r = read(ExcelXlsType, path, sheet);
                if (!r.ok) {
                    ++failed;
                    QVERIFY2(r.error.contains(QLatin1String("cut short")), qPrintable(where + ": " + r.error));
                    QVERIFY2(!r.error.contains(QLatin1String("Sheet ''")), qPrintable(where + ": " + r.error));
                    continue;
                }
                const Dataset &full = reference[sheet].data;
                QVERIFY2(r.data.rowCount() <= full.rowCount() && r.data.columnCount() <= full.columnCount(), qPrintable(where));
                for (int row = 0; row < r.data.rowCount(); ++row) {
                    for (int column = 0; column < r.data.columnCount(); ++column) {
                        const QString cell = cellCopy(r.data, RowIndex(row), ColumnIndex(column));
                        QVERIFY2(cell.isEmpty() || cell == cellCopy(full, RowIndex(row), ColumnIndex(column)), qPrintable(where));
                    }
                }
                const bool same = tableRows(r.data) == tableRows(full) && r.data.header() == full.header();
                if (!same || !r.counters.warnings.isEmpty()) {
                    ++warned;
                    QVERIFY2(r.counters.warnings.join('\n').contains(QLatin1String("The file is cut short")),
                             qPrintable(where + ": " + r.counters.warnings.join('\n')));
                }
            }
        }
        QVERIFY(failed > 0);
        if (QByteArray(QTest::currentDataTag()).endsWith("table first"))
            QVERIFY(warned > 0);
    }

    // A workbook the program does not read says why: an xlsx cut short (a zip archive without its
    // end record), a workbook protected by a password (a compound file that holds the encrypted
    // package and how to decrypt it) as either type, and a compound file of neither kind.
    void workbookRefusals_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTemporaryDir dir;
        const QString written = dir.filePath(QStringLiteral("written.xlsx"));
        {
            std::unique_ptr<Workbook> book = xlCreateXMLBookW();
            Worksheet *sheet = book->appendSheet(QStringLiteral("Data"));
            for (int row = 0; row < 200; ++row)
                sheet->writeText(row, 0, QStringLiteral("row %1").arg(row));
            QVERIFY(book->save(written));
        }
        const QByteArray xlsx = fileBytes(written);
        const QString cut = QStringLiteral("The file is cut short or damaged: it begins as a zip archive, but the "
                                           "archive's end record is missing");
        for (int length : {4, 30, xlsx.size() / 3, xlsx.size() / 2, xlsx.size() - 22, xlsx.size() - 1})
            QTest::addRow("xlsx cut to %d of %d bytes", length, int(xlsx.size())) << ExcelXlsxType << xlsx.left(length) << cut;
        QTest::newRow("xlsx of three bytes") << ExcelXlsxType << xlsx.left(3)
                                             << "The file is not an xlsx workbook (Not a zip archive)";
        QByteArray info = QByteArray::fromHex("04000400" "40000000")
                          + "<?xml version=\"1.0\" encoding=\"UTF-8\"?><encryption xmlns=\"http://schemas.microsoft.com/"
                            "office/2006/encryption\"><keyData saltSize=\"16\" blockSize=\"16\"/></encryption>";
        QByteArray package = QByteArray::fromHex("3412000000000000") + QByteArray(5000, '\x5A');
        const QByteArray encrypted = WorkbookTestUtil::compoundFileOf(
            {{"EncryptionInfo", info}, {"EncryptedPackage", package}}, WorkbookTestUtil::CompoundLayout::DirectoryLast);
        QTest::newRow("xlsx protected by a password") << ExcelXlsxType << encrypted
                                                      << "Cannot read the xlsx workbook: it is protected by a password";
        QTest::newRow("protected by a password, taken as xls")
            << ExcelXlsType << encrypted << "Cannot read the xls workbook: it is protected by a password";
        QTest::newRow("encryption information alone")
            << ExcelXlsxType
            << WorkbookTestUtil::compoundFileOf({{"EncryptionInfo", info}}, WorkbookTestUtil::CompoundLayout::TableFirst)
            << "The file is not an xlsx workbook (Not a zip archive)";
        QTest::newRow("xls taken as xlsx") << ExcelXlsxType << fileBytes(xlsFixture)
                                           << "The file is not an xlsx workbook (Not a zip archive)";
    }

    void workbookRefusals()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath(type == ExcelXlsType ? QStringLiteral("book.xls") : QStringLiteral("book.xlsx"));
        QVERIFY(writeBytes(path, bytes));
        const Read r = read(type, path, QString());
        QVERIFY(!r.ok);
        QCOMPARE(r.error, QString("Unable to load Excel workbook '%1' information.\nError: %2").arg(path, reason));
        QVERIFY(r.data.hasNoColumns());
        QCOMPARE(excelSheetNames(type, path), QStringList());
    }

    // A book of no sheets, asked for its first, says so rather than naming a sheet of no name.
    void bookOfNoSheets()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("none.xlsx"));
        WorkbookTestUtil::writeSheetPackage(path, "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                                  "<sheetData/></worksheet>");
        QMap<QString, QByteArray> parts = WorkbookTestUtil::packageParts(path);
        QByteArray &workbook = parts[QStringLiteral("xl/workbook.xml")];
        const int from = workbook.indexOf("<sheets>");
        const int to = workbook.indexOf("</sheets>") + 9;
        QVERIFY(from > 0 && to > from);
        workbook.replace(from, to - from, "<sheets/>");
        QList<QPair<QByteArray, QByteArray>> entries;
        for (auto it = parts.cbegin(); it != parts.cend(); ++it)
            entries.append({it.key().toUtf8(), it.value()});
        writePackage(path, entries);
        const Read r = read(ExcelXlsxType, path, QString());
        QVERIFY(!r.ok);
        QCOMPARE(r.error, QString("The Excel workbook '%1' holds no sheets.").arg(path));
    }

    // What a cut-short book says, word for word.
    void bookCutShortMessages()
    {
        QTemporaryDir dir;
        const QString written = dir.filePath(QStringLiteral("written.xls"));
        QVERIFY(WorkbookTestUtil::writeTwoSheetXls(written));
        const QByteArray whole =
            WorkbookTestUtil::streamFirstFile("Workbook", WorkbookTestUtil::compoundStream(fileBytes(written), "Workbook"));
        const QString path = dir.filePath(QStringLiteral("cut.xls"));
        QVERIFY(writeBytes(path, whole.left(whole.size() / 2)));
        const Read data = read(ExcelXlsType, path, QString());
        QVERIFY2(data.ok, qPrintable(data.error));
        QCOMPARE(data.counters.warnings,
                 QStringList{"The file is cut short: the sheet 'Data' ends early, its later rows may be missing"});
        QVERIFY(data.data.rowCount() > 10 && data.data.rowCount() < 399);
        QCOMPARE(rowTexts(data.data, RowIndex(1)), (QStringList{"1", "row 1", "0.5"}));
        const Read later = read(ExcelXlsType, path, QStringLiteral("later"));
        QVERIFY(!later.ok);
        QCOMPARE(later.error, QString("Sheet 'later' not found.\nError: The file is cut short: it ends before the sheet 'Later'"));
        QCOMPARE(excelSheetNames(ExcelXlsType, path), QStringList{"Data"});

        QVERIFY(writeBytes(path, whole.left(1536 + 200)));
        const Read none = read(ExcelXlsType, path, QString());
        QVERIFY(!none.ok);
        QCOMPARE(none.error, QString("Unable to load Excel workbook '%1' information.\nError: Cannot read the xls "
                                     "workbook: the file is cut short, before the first of its sheets").arg(path));
        QVERIFY(writeBytes(path, fileBytes(written).left(fileBytes(written).size() / 2)));
        const Read noTable = read(ExcelXlsType, path, QString());
        QVERIFY(!noTable.ok);
        QCOMPARE(noTable.error, QString("Unable to load Excel workbook '%1' information.\nError: Cannot read the xls "
                                        "workbook: the file is cut short: it ends before its allocation table").arg(path));
        QVERIFY(writeBytes(path, whole.left(300)));
        QCOMPARE(read(ExcelXlsType, path, QString()).error,
                 QString("Unable to load Excel workbook '%1' information.\nError: Cannot read the xls workbook: the file is "
                         "cut short: it ends within its header").arg(path));

        // The directory last: root, Workbook and a summary entry of 128 bytes each, from 'directory'.
        const QByteArray summary = QByteArray("summary").repeated(700);
        const QByteArray last = WorkbookTestUtil::compoundFileOf(
            {{"Workbook", WorkbookTestUtil::compoundStream(fileBytes(written), "Workbook")}, {"\x05SummaryInformation", summary}},
            WorkbookTestUtil::CompoundLayout::DirectoryLast);
        const int directory = 512 + 512 * int(qFromLittleEndian<quint32>(last.constData() + 0x30));
        QCOMPARE(directory, last.size() - 512);
        QVERIFY(writeBytes(path, last.left(directory)));
        QCOMPARE(read(ExcelXlsType, path, QString()).error,
                 QString("Unable to load Excel workbook '%1' information.\nError: Cannot read the xls workbook: the file is "
                         "cut short: it ends before its directory").arg(path));
        for (int within : {100, 128 + 0x74}) {
            QVERIFY(writeBytes(path, last.left(directory + within)));
            QCOMPARE(read(ExcelXlsType, path, QString()).error,
                     QString("Unable to load Excel workbook '%1' information.\nError: Cannot read the xls workbook: the file "
                             "is cut short: it ends within its directory").arg(path));
        }
        // Cut after the workbook's entry, the book reads whole, but saved it would lose the summary.
        QVERIFY(writeBytes(path, last.left(directory + 256 + 100)));
        const Read all = read(ExcelXlsType, path, QStringLiteral("Later"));
        QVERIFY2(all.ok, qPrintable(all.error));
        QCOMPARE(tableRows(all.data), (QList<QStringList>{{"later 0"}, {"later 1"}, {"later 2"}}));
        std::unique_ptr<Workbook> book = WorkbookTestUtil::load(path, FileType::ExcelXls);
        QVERIFY(book);
        book->sheetAt(1)->writeText(5, 0, QStringLiteral("more"));
        QVERIFY(!book->save(path));
        QCOMPARE(QString::fromUtf8(book->lastErrorText()),
                 QString("The file is cut short, and only what it holds could be read: it is not written over"));
        QCOMPARE(fileBytes(path), last.left(directory + 256 + 100));
    }

    // Bytes of a sheet or of the shared strings that are not UTF-8 read as U+FFFD, and the input
    // says how many, of which sheet or of the shared strings; read whole or in pieces that cut a
    // character of two bytes in two, by either reader.
    void bytesNotUtf8Said_data()
    {
        QTest::addColumn<bool>("plain");
        QTest::addColumn<int>("pieceBytes");
        for (bool plain : {true, false}) {
            for (int pieceBytes : {0, 3, XlsxPackage::DefaultPieceBytes})
                QTest::addRow("%s, pieces of %d", plain ? "scanned" : "xml reader", pieceBytes) << plain << pieceBytes;
        }
    }

    void bytesNotUtf8Said()
    {
        QFETCH(bool, plain);
        QFETCH(int, pieceBytes);
        XlsxPackage::setPlainScanning(plain);
        XlsxPackage::setPartPieces(pieceBytes > 0, pieceBytes);
        const auto restore = qScopeGuard([] {
            XlsxPackage::setPlainScanning(true);
            XlsxPackage::setPartPieces(true);
        });
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bytes.xlsx"));
        const QByteArray strings = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                   "<si><t>ok\xFF</t></si><si><t>K\xC3\xB6ln</t></si></sst>";
        const QByteArray sheet = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                                 "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>"
                                 "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>caf\xE9</t></is></c>"
                                 "<c r=\"B2\" t=\"inlineStr\"><is><t>\xC3(x \xC3\xA9</t></is></c></row>"
                                 "</sheetData></worksheet>";
        WorkbookTestUtil::writeSheetPackage(path, sheet, QByteArray(), QByteArray(), strings);
        const Read r = read(ExcelXlsxType, path, QString());
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(tableRows(r.data), (QList<QStringList>{{QString::fromUtf8("ok\xEF\xBF\xBD"), QString::fromUtf8("K\xC3\xB6ln")},
                                                        {QString::fromUtf8("caf\xEF\xBF\xBD"),
                                                         QString::fromUtf8("\xEF\xBF\xBD(x \xC3\xA9")}}));
        QCOMPARE(r.counters.warnings,
                 (QStringList{"1 byte of the workbook's shared strings is not valid UTF-8: it is read as U+FFFD",
                              "2 bytes of the sheet 'S' are not valid UTF-8: each is read as U+FFFD"}));

        // UTF-8 throughout says nothing.
        WorkbookTestUtil::writeSheetPackage(path, QByteArray(sheet).replace("caf\xE9", "caf\xC3\xA9").replace("\xC3(x", "(x"),
                                            QByteArray(), QByteArray(), QByteArray(strings).replace("ok\xFF", "ok"));
        const Read clean = read(ExcelXlsxType, path, QString());
        QVERIFY2(clean.ok, qPrintable(clean.error));
        QVERIFY2(clean.counters.warnings.isEmpty(), qPrintable(clean.counters.warnings.join('\n')));
    }

    // A part whose bytes do not give the checksum the archive holds for them reads as it stands,
    // with a warning naming the part, whole or in pieces; and the book is not written into.
    void damagedPartSaid_data()
    {
        QTest::addColumn<int>("pieceBytes");
        for (int pieceBytes : {0, 5, XlsxPackage::DefaultPieceBytes})
            QTest::addRow("pieces of %d", pieceBytes) << pieceBytes;
    }

    void damagedPartSaid()
    {
        QFETCH(int, pieceBytes);
        XlsxPackage::setPartPieces(pieceBytes > 0, pieceBytes);
        const auto restore = qScopeGuard([] { XlsxPackage::setPartPieces(true); });
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("damaged.xlsx"));
        WorkbookTestUtil::writeSheetPackage(path, "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                                  "<sheetData><row r=\"1\"><c r=\"A1\"><v>1003</v></c></row></sheetData>"
                                                  "</worksheet>");
        WorkbookTestUtil::writePackageParts(path, WorkbookTestUtil::packageParts(path), true);
        const Read whole = read(ExcelXlsxType, path, QString());
        QVERIFY2(whole.ok && whole.counters.warnings.isEmpty(), qPrintable(whole.error + whole.counters.warnings.join('\n')));
        QCOMPARE(tableRows(whole.data), (QList<QStringList>{{"1003"}}));

        QByteArray bytes = fileBytes(path);
        QCOMPARE(bytes.count("<v>1003</v>"), 1);
        bytes.replace("<v>1003</v>", "<v>9993</v>");
        QVERIFY(writeBytes(path, bytes));
        const Read r = read(ExcelXlsxType, path, QString());
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(tableRows(r.data), (QList<QStringList>{{"9993"}}));
        QCOMPARE(r.counters.warnings,
                 QStringList{"The part 'xl/worksheets/sheet1.xml' is damaged: its checksum does not match"});

        // Written into, the book would be saved with the damaged part read as good.
        Dataset table;
        table.setColumnCount(1);
        table.appendRow(QStringList{"more"});
        WriteOptions options;
        options.sheet = QStringLiteral("S");
        options.keepWorkbook = true;
        options.append = true;
        QString error;
        QVERIFY(!writeExcelSheet(FileType::ExcelXlsx, path, table, options, &error));
        QVERIFY2(error.endsWith(QLatin1String("\nError: The part 'xl/worksheets/sheet1.xml' is damaged: its checksum does "
                                              "not match, and it is not written over")),
                 qPrintable(error));
        QCOMPARE(fileBytes(path), bytes);
    }

    // Formula cells in records of the ids of Excel 3 and 4 (as some writers still give them) read
    // as formula cells with their last values, in books of Excel 97 and of Excel 95 alike; another
    // writer's reader reads the same. A record of a cell that is still not read is counted.
    void olderFormulaRecords()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("older.xls"));
        const QList<double> values{3.0, 2.0, 39815.0}; // 1+2, A1+1, DATE(2009,1,2)
        int changed = 0;
        const QByteArray older = withWorkbookStream(fileBytes(formulasFixture), [&](QByteArray &stream) {
            forEachRecord(stream, [&](quint16 &type, int body, int size) {
                if (type != 0x0006 || size < 22 || changed >= values.size())
                    return;
                type = changed % 2 ? 0x0206 : 0x0406;
                putDouble(stream, body + 6, values.at(changed++));
            });
        });
        QCOMPARE(changed, values.size());
        QVERIFY(writeBytes(path, older));
        const Read r = read(ExcelXlsType, path, QString());
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(tableRows(r.data), (QList<QStringList>{{"1", "text"}, {"3", ""}, {"2", ""}, {"2009-01-02", ""}, {"2.5", ""}}));
        QVERIFY2(r.counters.warnings.isEmpty(), qPrintable(r.counters.warnings.join('\n')));
        std::unique_ptr<Workbook> book = WorkbookTestUtil::load(path, FileType::ExcelXls);
        QVERIFY(book);
        QCOMPARE(book->sheetAt(0)->readFormula(2, 0), QString("A1+1"));

        const QString python = WorkbookTestUtil::pythonWith({QStringLiteral("xlrd")});
        if (!python.isEmpty()) {
            QString error;
            const QByteArray out = WorkbookTestUtil::runPython(
                python,
                QStringLiteral("import sys, xlrd\n"
                               "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                               "print([s.cell_value(r, 0) for r in range(s.nrows)])\n"),
                {path}, &error);
            QCOMPARE(QString::fromUtf8(out).trimmed(), QString("[1.0, 3.0, 2.0, 39815.0, 2.5]"));
        }

        // Numbers in records of Excel 2's form are not read: the input says so.
        QVERIFY(writeBytes(path, withWorkbookStream(older, [](QByteArray &stream) {
            forEachRecord(stream, [](quint16 &type, int, int size) {
                if (type == 0x027E && size == 10)
                    type = 0x0002;
            });
        })));
        const Read skipped = read(ExcelXlsType, path, QString());
        QVERIFY2(skipped.ok, qPrintable(skipped.error));
        QCOMPARE(tableRows(skipped.data), (QList<QStringList>{{"", "text"}, {"3", ""}, {"2", ""}, {"2009-01-02", ""}}));
        QCOMPARE(skipped.counters.warnings,
                 QStringList{"2 cells of the sheet 'Data' are in records that are not read: they are left empty"});

        // Excel 95: the same records, read as their last values.
        QByteArray formula = QByteArray::fromHex("020000000f00") + QByteArray(8, '\0') + QByteArray::fromHex("0000" "00000000" "0300" "1e0700");
        putDouble(formula, 6, 7.5);
        QVERIFY(writeBytes(path, excel95BookWith({{0x0406, formula}})));
        const Read old = read(ExcelXlsType, path, QString());
        QVERIFY2(old.ok, qPrintable(old.error));
        QCOMPARE(tableRows(old.data), (QList<QStringList>{{"older"}, {"2.5"}, {"7.5"}}));
        QVERIFY2(old.counters.warnings.isEmpty(), qPrintable(old.counters.warnings.join('\n')));
    }

    // A text with formatting runs in the record of Excel 95's form, as some writers still give it
    // in books of Excel 97, reads as its text, as another writer's reader reads it.
    void richTextRecordsRead()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rich.xls"));
        // Row 5, column 1, format 15: "rich", one run from the third character in font 1.
        const QByteArray body = QByteArray::fromHex("050001000f00" "0400" "00") + "rich" + QByteArray::fromHex("0100" "02000100");
        QByteArray record = QByteArray::fromHex("d600") + QByteArray(2, '\0') + body;
        qToLittleEndian(quint16(body.size()), record.data() + 2);
        QVERIFY(writeBytes(path, withWorkbookStream(fileBytes(formulasFixture), [&](QByteArray &stream) {
            // Before the sheet's last record (its EOF): nothing after it is placed by an offset.
            const int eof = stream.lastIndexOf(QByteArray::fromHex("0a000000"));
            QVERIFY(eof > 0);
            stream.insert(eof, record);
        })));
        const Read r = read(ExcelXlsType, path, QString());
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY2(r.counters.warnings.isEmpty(), qPrintable(r.counters.warnings.join('\n')));
        QCOMPARE(cellCopy(r.data, RowIndex(5), ColumnIndex(1)), QString("rich"));
        const QString python = WorkbookTestUtil::pythonWith({QStringLiteral("xlrd")});
        if (python.isEmpty())
            QSKIP("python3-xlrd is not installed");
        QString error;
        const QByteArray out = WorkbookTestUtil::runPython(
            python, QStringLiteral("import sys, xlrd\nprint(xlrd.open_workbook(sys.argv[1]).sheet_by_index(0).cell_value(5, 1))\n"),
            {path}, &error);
        QCOMPARE(QString::fromUtf8(out).trimmed(), QString("rich"));
    }

    // What is said of a sheet of an xls book (here a record of a cell that is not read) is said
    // when that sheet is read, not when another is.
    void cellsNotReadSaidOfTheirSheet()
    {
        QTemporaryDir dir;
        const QString written = dir.filePath(QStringLiteral("written.xls"));
        QVERIFY(WorkbookTestUtil::writeTwoSheetXls(written));
        const QString path = dir.filePath(QStringLiteral("later.xls"));
        int sheets = 0;
        bool changed = false;
        QVERIFY(writeBytes(path, withWorkbookStream(fileBytes(written), [&](QByteArray &stream) {
            forEachRecord(stream, [&](quint16 &type, int, int) {
                sheets += type == 0x0809 ? 1 : 0;
                if (sheets == 3 && type == 0x00FD && !changed) {
                    type = 0x0004; // a LABEL of Excel 2 in the second sheet
                    changed = true;
                }
            });
        })));
        QVERIFY(changed);
        const Read data = read(ExcelXlsType, path, QStringLiteral("Data"));
        QVERIFY2(data.ok && data.counters.warnings.isEmpty(), qPrintable(data.error + data.counters.warnings.join('\n')));
        const Read later = read(ExcelXlsType, path, QStringLiteral("Later"));
        QVERIFY2(later.ok, qPrintable(later.error));
        QCOMPARE(tableRows(later.data), (QList<QStringList>{{""}, {"later 1"}, {"later 2"}}));
        QCOMPARE(later.counters.warnings,
                 QStringList{"1 cell of the sheet 'Later' is in a record that is not read: it is left empty"});
    }

    // A book of Excel 95 whose texts hold bytes its code page does not hold reads them as U+FFFD,
    // and the input says how many, of which sheet.
    void bytesNotInTheCodePageSaid()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("greek.xls"));
        const QByteArray label = QByteArray::fromHex("020000000f00") + QByteArray::fromHex("0500") + "\xE1\xE2\xD2\xE3\xFF";
        QVERIFY(writeBytes(path, excel95BookWith({{0x0204, label}}, 1253)));
        const Read r = read(ExcelXlsType, path, QString());
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(cellCopy(r.data, RowIndex(2), ColumnIndex(0)), QString::fromUtf8("\xCE\xB1\xCE\xB2\xEF\xBF\xBD\xCE\xB3\xEF\xBF\xBD"));
        QCOMPARE(r.counters.warnings,
                 QStringList{"2 bytes of the sheet 'Old' are not of the workbook's code page (windows-1253): each is read as U+FFFD"});
        QVERIFY(writeBytes(path, excel95BookWith({{0x0204, QByteArray(label).replace("\xD2", "\xE4").replace("\xFF", "\xE5")}}, 1253)));
        const Read clean = read(ExcelXlsType, path, QString());
        QVERIFY2(clean.ok && clean.counters.warnings.isEmpty(), qPrintable(clean.counters.warnings.join('\n')));
    }

    // A book whose first sheet is a macro sheet, asked for its first sheet, says why it is not
    // read; so does a chart sheet asked for by name.
    void sheetsNotReadSayWhy()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("macro.xlsx"));
        WorkbookTestUtil::writeSheetPackage(path, "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                                  "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData></worksheet>");
        QMap<QString, QByteArray> parts = WorkbookTestUtil::packageParts(path);
        parts[QStringLiteral("xl/workbook.xml")].replace("<sheet name=\"S\"", "<sheet name=\"Macro1\"");
        parts[QStringLiteral("xl/_rels/workbook.xml.rels")].replace(
            "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet",
            "http://schemas.microsoft.com/office/2006/relationships/xlMacrosheet");
        WorkbookTestUtil::writePackageParts(path, parts, true);
        const Read r = read(ExcelXlsxType, path, QString());
        QVERIFY(!r.ok);
        QCOMPARE(r.error, QString("Sheet 'Macro1' not found.\nError: 'Macro1' is a macro sheet, which is not read"));
        QCOMPARE(read(ExcelXlsxType, path, QStringLiteral("macro1")).error,
                 QString("Sheet 'macro1' not found.\nError: 'Macro1' is a macro sheet, which is not read"));
        QCOMPARE(read(ExcelXlsxType, xlsxFixture, QStringLiteral("Chart")).error,
                 QString("Sheet 'Chart' not found.\nError: 'Chart' is a chart sheet, which is not read"));
    }

    // A book whose allocation table is its last sector (as this program writes books), cut at
    // that sector or within it, is refused as cut short.
    void bookCutAtItsAllocationTable()
    {
        QTemporaryDir dir;
        const QString written = dir.filePath(QStringLiteral("written.xls"));
        QVERIFY(WorkbookTestUtil::writeTwoSheetXls(written));
        // Streams enough for a directory of two sectors, and of names that put the workbook's
        // entry in the second: the link to it is in the part of the table a cut takes.
        const QStringList others{"A", "B", "C", "D"};
        CompoundFile file;
        for (const QString &name : others)
            file.setStream(name, QByteArray(5000, 'x'));
        file.setStream(QStringLiteral("Workbook"), WorkbookTestUtil::compoundStream(fileBytes(written), "Workbook"));
        const QByteArray whole = file.write();
        const QString path = dir.filePath(QStringLiteral("cut.xls"));
        QVERIFY(writeBytes(path, whole));
        const Read reference = read(ExcelXlsType, path, QString());
        QVERIFY2(reference.ok, qPrintable(reference.error));
        const int fat = 512 + 512 * int(qFromLittleEndian<quint32>(whole.constData() + 0x4C));
        QCOMPARE(qFromLittleEndian<quint32>(whole.constData() + 0x2C), 1u);
        QCOMPARE(fat, whole.size() - 512);
        // A cut that takes nothing of the sheets reads them as before; no cut is written into.
        for (int length : {fat, fat + 4, fat + 100, fat + 256, fat + 511}) {
            const QString where = QString::number(length);
            QVERIFY(writeBytes(path, whole.left(length)));
            const Read r = read(ExcelXlsType, path, QString());
            if (!r.ok) {
                QVERIFY2(r.error.contains(QLatin1String("cut short")), qPrintable(where + ": " + r.error));
                continue;
            }
            if (r.counters.warnings.isEmpty())
                QVERIFY2(tableRows(r.data) == tableRows(reference.data), qPrintable(where));
            else
                QVERIFY2(r.counters.warnings.join('\n').contains(QLatin1String("cut short")), qPrintable(where));
            std::unique_ptr<Workbook> book = WorkbookTestUtil::load(path, FileType::ExcelXls);
            QVERIFY2(book, qPrintable(where));
            book->sheetAt(0)->writeText(500, 0, QStringLiteral("more"));
            if (!book->save(path)) {
                QVERIFY2(book->lastErrorText().contains("cut short"), qPrintable(where + ": " + book->lastErrorText()));
                continue;
            }
            // Saved, only where the cut took nothing but the unused end of the table.
            for (const QString &name : others)
                QVERIFY2(WorkbookTestUtil::compoundStream(fileBytes(path), name) == QByteArray(5000, 'x'),
                         qPrintable(where + ": " + name));
        }
        const QString cut = QStringLiteral("Unable to load Excel workbook '%1' information.\nError: Cannot read the xls "
                                           "workbook: the file is cut short: it ends %2");
        QVERIFY(writeBytes(path, whole.left(fat)));
        QCOMPARE(read(ExcelXlsType, path, QString()).error, cut.arg(path, "before its allocation table"));
        for (int within : {4, 100, 256}) {
            QVERIFY(writeBytes(path, whole.left(fat + within)));
            QCOMPARE(read(ExcelXlsType, path, QString()).error, cut.arg(path, "within its directory"));
        }
    }

    void olderXlsFixture()
    {
        QCOMPARE(excelSheetNames(ExcelXlsType, xlsFixture), (QStringList{"Data", "Second"}));
        const Read r = read(ExcelXlsType, xlsFixture, QStringLiteral("data"));
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(rowTexts(r.data, RowIndex(1)), (QStringList{"Anna", "1234.5", "2023-01-05", "2023-01-05T08:30:15"}));
        QCOMPARE(cellCopy(r.data, RowIndex(2), ColumnIndex(0)), QString::fromUtf8("Bjørn"));
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstReadExcel)
#include "tst_readexcel.moc"
