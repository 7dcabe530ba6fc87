/*
 * Exercises the xlsx reader and writer behind xlCreateXMLBookW. A typical test loads a fixture or
 * builds a small book, saves it to a temporary directory and loads the result into a second book,
 * so the compared values come from the file and not from the writer's memory. Saved packages are
 * also inspected from outside, as zip parts through packageProblem and packageParts, and in places
 * by Python's openpyxl. Other inputs are packages put together by hand, for XML in unusual or
 * damaged forms. Row and column indexes start at 0, so A1 is (0, 0), and end values are one past
 * the last used index.
 */
#include "io/workbook/Workbook.h"
#include "io/workbook/WorkbookFont.h"
#include "io/workbook/WorkbookFormat.h"
#include "io/workbook/Worksheet.h"

#include "io/workbook/WorkbookTestUtil.h"
#include "testmain.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>

#include <zip.h>

#include <cmath>

using WorkbookTestUtil::packageParts;
using WorkbookTestUtil::packageProblem;

// Qt Test runs the private slots in the order of their declaration. A slot whose name ends in
// _data fills a table, and the slot of the same name then runs once per row of it. The helpers are
// in the plain private section because a slot without arguments would be run as a test.
class TstWorkbookXlsx : public QObject
{
    Q_OBJECT

private:
    // Holds what the tests write and is deleted with the test object. Rows of one data-driven test
    // may reuse a file name here, so a test has to replace or remove what an earlier row left.
    QTemporaryDir m_dir;
    // MIROVANE_FIXTURES must expand to a string literal, because it is joined with the next
    // literal at compile time. Fixtures are only read: a test that saves in place works on a copy
    // in the temporary directory.
    QString fixture(const QString &name) const { return QStringLiteral(MIROVANE_FIXTURES "/workbook/") + name; }
    QString temp(const QString &name) const { return m_dir.filePath(name); }
    static void writeZip(const QString &path, const QList<QPair<QString, QByteArray>> &entries);

private slots:
    // Qt Test calls this before the other slots and skips them all when it fails, so no test has
    // to check the directory again.
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void readsFixture();
    void readsCellValues_data();
    void readsCellValues();
    void roundTripsValues_data();
    void roundTripsValues();
    void writtenFileIsReadByOthers();
    void formatsAndFontsRoundTrip();
    void layoutMergesAndLinksRoundTrip();
    void modifyingKeepsOtherPartsUnchanged();
    void appendingSheetKeepsOthers();
    void copiesFormatFromAnotherBook();
    void clearAndRemoveLinks();
    void releasedRowsKeepLayout();
    void removedLinksStayRemoved();
    void refusesBadSheetNames_data();
    void refusesBadSheetNames();
    void rejectsHostileFiles_data();
    void rejectsHostileFiles();
    void readsCellTableForms_data();
    void readsCellTableForms();
    void keepsUnknownSheetPartsVerbatim();
    void failedSaveKeepsFile();
    void savingTwiceFromOneBook();
    void partNamesTakenInAnyCase_data();
    void partNamesTakenInAnyCase();
};

// Builds a package entry by entry with libzip, so a test controls the exact part names and bytes.
// It returns void because QVERIFY and QCOMPARE leave a function with a bare return when they fail.
void TstWorkbookXlsx::writeZip(const QString &path, const QList<QPair<QString, QByteArray>> &entries)
{
    int error = 0;
    // ZIP_TRUNCATE drops the content of an existing archive. Without it the entries of an earlier
    // data row that used the same path would stay in the package.
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    QVERIFY(z);
    // libzip reads the buffers only in zip_close, so the bytes must live until then. The list
    // holds a reference to each array's shared data, and the pointers stay valid when the list
    // itself grows.
    QList<QByteArray> keep;
    for (const auto &e : entries) {
        keep.append(e.second);
        // The last argument 0 tells libzip not to free the buffer, which belongs to the
        // QByteArray.
        zip_source_t *s = zip_source_buffer(z, keep.last().constData(), zip_uint64_t(keep.last().size()), 0);
        // The overwrite flag replaces an entry of exactly the same name. Names that differ in case
        // remain separate entries, which the test of part names in any case relies on.
        QVERIFY(zip_file_add(z, e.first.toUtf8().constData(), s, ZIP_FL_OVERWRITE) >= 0);
    }
    QCOMPARE(zip_close(z), 0);
}

// Pins what loading the fixture yields for each of its four sheets: structure, used area, layout,
// merges, links, formats and formulas. Other tests build on these numbers, so a change to the
// fixture file shows up here first.
void TstWorkbookXlsx::readsFixture()
{
    auto book = xlCreateXMLBookW();
    QVERIFY2(book->load(fixture(QStringLiteral("two_sheets.xlsx"))), book->lastErrorText().constData());
    QCOMPARE(book->sheetCount(), 4);
    QCOMPARE(book->sheetName(0), QStringLiteral("Sales"));
    QCOMPARE(book->sheetName(2), QStringLiteral("Chart"));
    QCOMPARE(book->sheetKind(0), Workbook::WorksheetKind);
    // A chart sheet takes an index and has a name and a kind, but it has no cell grid. Callers
    // that walk the sheets by index must therefore expect null from sheetAt for an index below
    // sheetCount.
    QCOMPARE(book->sheetKind(2), Workbook::ChartSheetKind);
    QVERIFY(!book->sheetAt(2));
    // With four sheets the valid indexes are 0 to 3. Both 4 and -1 have to give null and not reach
    // outside the list.
    QVERIFY(!book->sheetAt(4));
    QVERIFY(!book->sheetAt(-1));

    Worksheet *sales = book->sheetAt(0);
    QVERIFY(sales);
    // First and end values form half-open ranges: rows 0 up to 7 and columns 0 up to 6 describe
    // the area A1:F7.
    QCOMPARE(sales->firstUsedRow(), 0);
    QCOMPARE(sales->endRow(), 7); // the merged range A7:C8 stores only its first cell
    QCOMPARE(sales->firstUsedColumn(), 0);
    QCOMPARE(sales->endColumn(), 6);
    // Hidden flags use the same 0-based indexes as cells, so these are row 3 and column D. The
    // neighbours are checked too, to catch an index that is off by one.
    QVERIFY(sales->isRowHidden(2));
    QVERIFY(!sales->isRowHidden(1));
    QVERIFY(sales->isColumnHidden(3));
    QVERIFY(!sales->isColumnHidden(2));
    QCOMPARE(sales->columnWidth(0), 20.0);
    QCOMPARE(sales->rowHeight(0), 30.0);
    QCOMPARE(sales->mergedRangeCount(), 1);
    Worksheet::Range merged;
    QVERIFY(sales->mergedRange(0, &merged));
    // A Range includes both ends, unlike endRow and endColumn: rows 6 to 7 and columns 0 to 2 are
    // A7:C8. The range reaches one row past the used area.
    QCOMPARE(merged.firstRow, 6);
    QCOMPARE(merged.lastRow, 7);
    QCOMPARE(merged.firstColumn, 0);
    QCOMPARE(merged.lastColumn, 2);

    QCOMPARE(sales->hyperlinkCount(), 2);
    QString address;
    Worksheet::Range link;
    // Both results come back through the pointers. The link sits on (1, 4), which is cell E2.
    QVERIFY(sales->hyperlink(0, &address, &link));
    QCOMPARE(address, QStringLiteral("https://example.com/home"));
    QCOMPARE(link.firstRow, 1);
    QCOMPARE(link.firstColumn, 4);

    WorkbookFormat *header = sales->cellFormat(0, 0);
    QVERIFY(header && header->font());
    QVERIFY(header->font()->bold());
    // A cell without special formatting still has a format and a font here, which is why the call
    // chain has no null check.
    QVERIFY(!sales->cellFormat(1, 0)->font()->bold());
    // Formula text comes back without the leading equals sign. Cell (4, 5) is F5, in the last used
    // column.
    QCOMPARE(sales->readFormula(4, 5), QStringLiteral("B2*2"));

    Worksheet *other = book->sheetAt(1);
    QVERIFY(other);
    // The used area need not start at A1: rows 2 up to 5 and columns 1 up to 3 are B3:C5.
    QCOMPARE(other->firstUsedRow(), 2);
    QCOMPARE(other->firstUsedColumn(), 1);
    QCOMPARE(other->endRow(), 5);
    QCOMPARE(other->endColumn(), 3);
    // A line break inside a cell has to arrive as a plain newline.
    QCOMPARE(other->readText(4, 2), QStringLiteral("x\ny"));

    Worksheet *empty = book->sheetAt(3);
    QVERIFY(empty);
    // A sheet without cells ends at 0 in both directions, so a loop up to endRow or endColumn does
    // nothing.
    QCOMPARE(empty->endRow(), 0);
    QCOMPARE(empty->endColumn(), 0);
}

// Each row names a cell of the first fixture sheet and what all the readers must say about it. The
// number column doubles as the boolean value, with 1.0 for true and 0.0 for false.
void TstWorkbookXlsx::readsCellValues_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number");
    QTest::addColumn<bool>("isDate");

    QTest::newRow("inline text") << 1 << 0 << int(Worksheet::TextCell) << "Anna" << 0.0 << false;
    // Two blanks follow the name. Trimming the text on the way in would lose them.
    QTest::newRow("trailing blanks kept") << 3 << 0 << int(Worksheet::TextCell) << "Cleo  " << 0.0 << false;
    QTest::newRow("number with custom format") << 1 << 1 << int(Worksheet::NumberCell) << "" << 1234.5 << false;
    QTest::newRow("negative integer") << 2 << 1 << int(Worksheet::NumberCell) << "" << -7.0 << false;
    // Dates are numbers counted in days: 44931 is 5 January 2023. Only the number format of the
    // cell makes it a date, so the kind is still NumberCell.
    QTest::newRow("date") << 1 << 2 << int(Worksheet::NumberCell) << "" << 44931.0 << true;
    // The 1900 date system counts a 29 February 1900 that never existed as day 60, so 61 is 1
    // March 1900. Serials from here on are one higher than a true count of days.
    QTest::newRow("date after the leap quirk") << 3 << 2 << int(Worksheet::NumberCell) << "" << 61.0 << true;
    QTest::newRow("boolean true") << 1 << 5 << int(Worksheet::BooleanCell) << "" << 1.0 << false;
    QTest::newRow("boolean false") << 2 << 5 << int(Worksheet::BooleanCell) << "" << 0.0 << false;
    QTest::newRow("empty") << 3 << 5 << int(Worksheet::EmptyCell) << "" << 0.0 << false;
    // Cell (5000, 300) lies far beyond the used area. Reading there has to behave like reading an
    // empty cell.
    QTest::newRow("outside the sheet") << 5000 << 300 << int(Worksheet::EmptyCell) << "" << 0.0 << false;
}

// Asks each cell for its text whatever its kind, and for its number unless it is a boolean. This
// fixes the answers for a mismatch as well: a text cell reads as 0.0, and a number or boolean cell
// reads as empty text.
void TstWorkbookXlsx::readsCellValues()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(double, number);
    QFETCH(bool, isDate);
    auto book = xlCreateXMLBookW();
    QVERIFY(book->load(fixture(QStringLiteral("two_sheets.xlsx"))));
    Worksheet *sheet = book->sheetAt(0);
    QVERIFY(sheet);
    QCOMPARE(int(sheet->cellKind(row, column)), kind);
    QCOMPARE(sheet->readText(row, column), text);
    // A boolean is read through its own accessor, and the expected value is taken from the number
    // column.
    if (kind == Worksheet::BooleanCell)
        QCOMPARE(sheet->readBoolean(row, column), number != 0.0);
    else
        QCOMPARE(sheet->readNumber(row, column), number);
    QCOMPARE(sheet->isDateCell(row, column), isDate);
}

// Texts that need care in XML. A writer that puts them in the part as they are would produce a
// broken part or get a different text back.
void TstWorkbookXlsx::roundTripsValues_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << QStringLiteral("hello");
    QTest::newRow("markup characters") << QStringLiteral("a<b>&\"c'");
    QTest::newRow("leading and trailing blanks") << QStringLiteral("  padded  ");
    // An XML parser turns a raw carriage return and line feed into one line feed, so the carriage
    // return survives only if the writer escapes it.
    QTest::newRow("line breaks and tab") << QStringLiteral("one\r\ntwo\tthree\nfour");
    // XML 1.0 does not allow these characters, not even as numeric references. SpreadsheetML
    // writes them in the form _x0007_ instead.
    QTest::newRow("control characters") << QStringLiteral("bell\x07 and \x1f unit");
    // This text looks like the escape for the letter A. The writer has to escape its first
    // underscore, or it would be read back as "A stays".
    QTest::newRow("literal escape lookalike") << QStringLiteral("_x0041_ stays");
    // Covers two, three and four byte UTF-8 sequences. The last character also takes two units in
    // a QString.
    QTest::newRow("non latin") << QStringLiteral("Grüße 東京 \U0001F600");
    QTest::newRow("empty") << QString();
}

// Writes the row's text next to a fixed set of numbers, a boolean, a formula and cells at the edge
// of the grid, then loads the file into a new book and compares.
void TstWorkbookXlsx::roundTripsValues()
{
    QFETCH(QString, text);
    const QString path = temp(QStringLiteral("values.xlsx"));
    {
        auto book = xlCreateXMLBookW();
        Worksheet *sheet = book->appendSheet(QStringLiteral("Values"));
        QVERIFY(sheet);
        QVERIFY(sheet->writeText(0, 0, text));
        // The sum 0.1 + 0.2 needs 17 significant digits to be written in full, -1e300 needs an
        // exponent, and 123456789012 does not fit in 32 bits.
        QVERIFY(sheet->writeNumber(0, 1, 0.1 + 0.2));
        QVERIFY(sheet->writeNumber(0, 2, -1e300));
        QVERIFY(sheet->writeNumber(0, 3, 123456789012.0));
        QVERIFY(sheet->writeBoolean(0, 4, true));
        // The formula is given with a blank and an equals sign in front and is read back below as
        // A1&"<". Both are dropped, while the ampersand and the angle bracket have to survive as
        // markup characters.
        QVERIFY(sheet->writeFormula(0, 5, QStringLiteral(" =A1&\"<\"")));
        // The grid has 16384 columns and 1048576 rows, so 16383 is the last valid column index.
        // The next column and the row index 1048576 must be refused, and the save must still
        // succeed afterwards.
        QVERIFY(sheet->writeText(2, 16383, QStringLiteral("far")));
        QVERIFY(!sheet->writeText(0, 16384, QStringLiteral("too far")));
        QVERIFY(!sheet->writeText(1048576, 0, QStringLiteral("too far")));
        QVERIFY2(book->save(path), book->lastErrorText().constData());
    }
    QCOMPARE(packageProblem(path), QString());
    auto book = xlCreateXMLBookW();
    QVERIFY2(book->load(path), book->lastErrorText().constData());
    QCOMPARE(book->sheetCount(), 1);
    Worksheet *sheet = book->sheetAt(0);
    QVERIFY(sheet);
    QCOMPARE(sheet->readText(0, 0), text);
    QCOMPARE(sheet->readNumber(0, 1), 0.1 + 0.2);
    QCOMPARE(sheet->readNumber(0, 2), -1e300);
    QCOMPARE(sheet->readNumber(0, 3), 123456789012.0);
    QCOMPARE(sheet->cellKind(0, 4), Worksheet::BooleanCell);
    QVERIFY(sheet->readBoolean(0, 4));
    QCOMPARE(sheet->readFormula(0, 5), QStringLiteral("A1&\"<\""));
    QCOMPARE(sheet->readText(2, 16383), QStringLiteral("far"));
    // One cell in the last column sets the end to 16383 + 1, and its row index 2 gives an end row
    // of 3. The refused writes must not have widened the area.
    QCOMPARE(sheet->endColumn(), 16384);
    QCOMPARE(sheet->endRow(), 3);
}

// Lets another library read the file, since a mistake made alike in writing and reading would
// cancel out in the other tests. The script prints the values as JSON and the test compares them
// one by one.
void TstWorkbookXlsx::writtenFileIsReadByOthers()
{
    const QString python = WorkbookTestUtil::pythonWith({QStringLiteral("openpyxl")});
    // Without openpyxl the test is reported as skipped, not as passed.
    if (python.isEmpty())
        QSKIP("python3-openpyxl is not installed");
    const QString path = temp(QStringLiteral("cross.xlsx"));
    {
        auto book = xlCreateXMLBookW();
        Worksheet *sheet = book->appendSheet(QStringLiteral("Cross"));
        WorkbookFormat *date = book->createFormat();
        date->setNumberFormatId(WorkbookFormat::ShortDateNumberFormat);
        sheet->writeText(0, 0, QStringLiteral("a<&>\""));
        sheet->writeNumber(0, 1, 2.5);
        sheet->writeBoolean(0, 2, false);
        // The date format is what makes openpyxl hand back a date and time for A2. With a bare
        // number the comparison with 2023-01-05 would fail.
        sheet->writeNumber(1, 0, book->packDateTime(2023, 1, 5, 0, 0, 0, 0), date);
        // The range is given as first row, last row, first column, last column, so {1, 1, 1, 1} is
        // B2. The ampersand in the address has to be escaped in the written XML. The text for the
        // cell comes after the link and must not remove it.
        sheet->addHyperlink(QStringLiteral("https://example.com/?a=1&b=2"), {1, 1, 1, 1});
        sheet->writeText(1, 1, QStringLiteral("link"));
        // Row index 3 is row 4 in the script, and the columns 2 to 3 are C and D. The layout
        // applies to a row and to columns that hold no cells.
        sheet->setRowLayout(3, 40.0, true);
        sheet->setColumnsLayout(2, 3, 25.0, true);
        sheet->addMergedRange({4, 5, 0, 1});
        QVERIFY2(book->save(path), book->lastErrorText().constData());
    }
    // The script takes the path as an argument, so the path needs no quoting. A2 goes through str
    // because json cannot write a date. openpyxl keeps the settings of a column span under its
    // first letter, hence the lookup of C alone.
    const QString script = QStringLiteral(
        "import json,sys,openpyxl\n"
        "wb=openpyxl.load_workbook(sys.argv[1])\n"
        "ws=wb['Cross']\n"
        "print(json.dumps({'a1':ws['A1'].value,'b1':ws['B1'].value,'c1':ws['C1'].value,"
        "'a2':str(ws['A2'].value),'link':ws['B2'].hyperlink.target,"
        "'hiddenRow':bool(ws.row_dimensions[4].hidden),'height':ws.row_dimensions[4].height,"
        "'hiddenCol':bool(ws.column_dimensions['C'].hidden),'merged':[str(r) for r in ws.merged_cells.ranges]}))\n");
    QString error;
    const QByteArray out = WorkbookTestUtil::runPython(python, script, {path}, &error);
    // Empty output means that the script did not get as far as printing. The error text is then
    // shown as the reason.
    QVERIFY2(!out.isEmpty(), qPrintable(error));
    const QJsonObject o = QJsonDocument::fromJson(out).object();
    QCOMPARE(o.value(QLatin1String("a1")).toString(), QStringLiteral("a<&>\""));
    QCOMPARE(o.value(QLatin1String("b1")).toDouble(), 2.5);
    QCOMPARE(o.value(QLatin1String("c1")).toBool(), false);
    // The type is checked as well, because toBool also gives false when the value is missing or is
    // not a boolean.
    QVERIFY(o.value(QLatin1String("c1")).isBool());
    QCOMPARE(o.value(QLatin1String("a2")).toString(), QStringLiteral("2023-01-05 00:00:00"));
    QCOMPARE(o.value(QLatin1String("link")).toString(), QStringLiteral("https://example.com/?a=1&b=2"));
    QCOMPARE(o.value(QLatin1String("hiddenRow")).toBool(), true);
    QCOMPARE(o.value(QLatin1String("height")).toDouble(), 40.0);
    QCOMPARE(o.value(QLatin1String("hiddenCol")).toBool(), true);
    // Rows 4 to 5 and columns 0 to 1 become A5:B6.
    QCOMPARE(o.value(QLatin1String("merged")).toArray().first().toString(), QStringLiteral("A5:B6"));
}

// Gives cells formats that differ in number format, font or both, and checks that each cell gets
// its own back. A wrong index into the written tables of formats or fonts would mix them up.
void TstWorkbookXlsx::formatsAndFontsRoundTrip()
{
    const QString path = temp(QStringLiteral("formats.xlsx"));
    {
        auto book = xlCreateXMLBookW();
        Worksheet *sheet = book->appendSheet(QStringLiteral("F"));
        WorkbookFont *blue = book->createFont();
        blue->setColorIndex(WorkbookFont::BlueColorIndex);
        WorkbookFont *bold = book->createFont();
        bold->setBold(true);
        WorkbookFormat *text = book->createFormat();
        text->setNumberFormatId(WorkbookFormat::TextNumberFormat);
        WorkbookFormat *date = book->createFormat();
        date->setNumberFormatId(WorkbookFormat::ShortDateNumberFormat);
        WorkbookFormat *time = book->createFormat();
        time->setNumberFormatId(WorkbookFormat::TimeNumberFormat);
        WorkbookFormat *link = book->createFormat();
        // This format shares its number format with the plain text and header formats and differs
        // from them only in its font. Formats that were merged by number format alone would lose
        // the blue.
        link->setNumberFormatId(WorkbookFormat::TextNumberFormat);
        link->setFont(blue);
        WorkbookFormat *header = book->createFormat();
        header->setNumberFormatId(WorkbookFormat::TextNumberFormat);
        header->setFont(bold);
        WorkbookFormat *custom = book->createFormat();
        // A custom code has no built-in id, so it has to be stored as text and is compared as text
        // below.
        custom->setNumberFormatCode(QStringLiteral("dd.mm.yyyy hh:mm"));
        sheet->writeText(0, 0, QStringLiteral("head"), header);
        sheet->writeText(1, 0, QStringLiteral("text"), text);
        sheet->writeNumber(1, 1, book->packDateTime(2023, 1, 5, 0, 0, 0, 0), date);
        sheet->writeNumber(1, 2, book->packDateTime(0, 0, 0, 8, 30, 15, 0), time);
        sheet->writeText(1, 3, QStringLiteral("http://x"), link);
        sheet->writeNumber(1, 4, 45000.25, custom);
        QVERIFY2(book->save(path), book->lastErrorText().constData());
    }
    QCOMPARE(packageProblem(path), QString());
    auto book = xlCreateXMLBookW();
    QVERIFY(book->load(path));
    Worksheet *sheet = book->sheetAt(0);
    QVERIFY(sheet->cellFormat(0, 0)->font()->bold());
    // The constants stand for the built-in ids of SpreadsheetML: 49 is text, 14 the short date and
    // 21 the time with seconds.
    QCOMPARE(sheet->cellFormat(0, 0)->numberFormatId(), 49);
    QCOMPARE(sheet->cellFormat(1, 0)->numberFormatId(), 49);
    QVERIFY(!sheet->isDateCell(1, 0));
    QCOMPARE(sheet->cellFormat(1, 1)->numberFormatId(), 14);
    QVERIFY(sheet->isDateCell(1, 1));
    QCOMPARE(sheet->cellFormat(1, 2)->numberFormatId(), 21);
    // A time without a date counts as a date cell too, and so does the custom code below, which
    // has to be recognised from its letters.
    QVERIFY(sheet->isDateCell(1, 2));
    // Index 12 is blue in the standard palette. The link font must not have picked up the bold of
    // the header font either.
    QCOMPARE(sheet->cellFormat(1, 3)->font()->colorIndex(), 12);
    QVERIFY(!sheet->cellFormat(1, 3)->font()->bold());
    QCOMPARE(sheet->cellFormat(1, 4)->numberFormatCode(), QStringLiteral("dd.mm.yyyy hh:mm"));
    QVERIFY(sheet->isDateCell(1, 4));
}

// Covers what belongs to the sheet and not to its cells: row and column layout, merged ranges and
// links. The sheet has a single cell, so most of this lies outside the used area.
void TstWorkbookXlsx::layoutMergesAndLinksRoundTrip()
{
    const QString path = temp(QStringLiteral("layout.xlsx"));
    {
        auto book = xlCreateXMLBookW();
        Worksheet *sheet = book->appendSheet(QStringLiteral("L"));
        sheet->writeText(0, 0, QStringLiteral("a"));
        QVERIFY(sheet->setRowLayout(2, 33.5, false));
        // A negative height is accepted here together with the hidden flag, and row 5 must be
        // hidden after loading.
        QVERIFY(sheet->setRowLayout(5, -1.0, true));
        QVERIFY(sheet->setColumnsLayout(1, 4, 12.0, false));
        // Columns 1 to 4 were set in one call. Afterwards 1, 2 and 4 must still have width 12 and
        // be visible, and only 3 has width 30 and is hidden.
        QVERIFY(sheet->setColumnsLayout(3, 3, 30.0, true)); // splits the span before
        QVERIFY(sheet->addMergedRange({0, 1, 0, 2}));
        // The first row 3 lies after the last row 1. Such a range is refused and not turned round,
        // which is why one merged range is counted after loading.
        QVERIFY(!sheet->addMergedRange({3, 1, 0, 2}));
        QVERIFY(sheet->addHyperlink(QStringLiteral("https://example.com/a"), {0, 0, 0, 0}));
        // An address that starts with # points to a place in the workbook. It must come back with
        // the # and with the quotes round the sheet name.
        QVERIFY(sheet->addHyperlink(QStringLiteral("#'L'!B2"), {3, 4, 1, 1}));
        QVERIFY(!sheet->addHyperlink(QString(), {0, 0, 0, 0}));
        QVERIFY(book->save(path));
    }
    QCOMPARE(packageProblem(path), QString());
    auto book = xlCreateXMLBookW();
    QVERIFY(book->load(path));
    Worksheet *sheet = book->sheetAt(0);
    QCOMPARE(sheet->rowHeight(2), 33.5);
    QVERIFY(sheet->isRowHidden(5));
    QVERIFY(!sheet->isRowHidden(2));
    QCOMPARE(sheet->columnWidth(1), 12.0);
    QCOMPARE(sheet->columnWidth(3), 30.0);
    QVERIFY(sheet->isColumnHidden(3));
    QVERIFY(!sheet->isColumnHidden(4));
    QCOMPARE(sheet->columnWidth(4), 12.0);
    QCOMPARE(sheet->mergedRangeCount(), 1);
    QCOMPARE(sheet->hyperlinkCount(), 2);
    QString address;
    Worksheet::Range range;
    QVERIFY(sheet->hyperlink(0, &address, &range));
    QCOMPARE(address, QStringLiteral("https://example.com/a"));
    QVERIFY(sheet->hyperlink(1, &address, &range));
    QCOMPARE(address, QStringLiteral("#'L'!B2"));
    QCOMPARE(range.firstRow, 3);
    QCOMPARE(range.lastRow, 4);
}

// Changes one cell on one sheet and compares the package before and after, part by part. Whatever
// the change does not concern must keep its bytes, including parts the library has no model for.
void TstWorkbookXlsx::modifyingKeepsOtherPartsUnchanged()
{
    const QString source = fixture(QStringLiteral("two_sheets.xlsx"));
    const QString path = temp(QStringLiteral("modified.xlsx"));
    {
        auto book = xlCreateXMLBookW();
        QVERIFY(book->load(source));
        Worksheet *other = book->sheetAt(1);
        // Row index 10 lies well below the used area, which ends at 5, so the sheet grows and its
        // old cells must stay where they are.
        QVERIFY(other->writeText(10, 0, QStringLiteral("added")));
        QVERIFY2(book->save(path), book->lastErrorText().constData());
    }
    QCOMPARE(packageProblem(path), QString());
    const QMap<QString, QByteArray> before = packageParts(source);
    const QMap<QString, QByteArray> after = packageParts(path);
    // These parts may differ after the save, but only the sheet part is required to. The styles
    // part is not among them: adding text without a format must not rewrite it.
    const QStringList rewritten = {QStringLiteral("xl/worksheets/sheet2.xml"), QStringLiteral("xl/sharedStrings.xml"),
                                   QStringLiteral("xl/workbook.xml"), QStringLiteral("xl/_rels/workbook.xml.rels"),
                                   QStringLiteral("[Content_Types].xml")};
    // Runs over the old parts, so a part that was lost fails by name. A part that was added is not
    // looked at here.
    for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
        QVERIFY2(after.contains(it.key()), qPrintable(it.key()));
        if (!rewritten.contains(it.key()))
            QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key() + QStringLiteral(" changed")));
    }
    QVERIFY(after.value(QStringLiteral("xl/worksheets/sheet2.xml")) != before.value(QStringLiteral("xl/worksheets/sheet2.xml")));

    auto book = xlCreateXMLBookW();
    QVERIFY(book->load(path));
    QCOMPARE(book->sheetCount(), 4);
    QCOMPARE(book->sheetKind(2), Workbook::ChartSheetKind);
    Worksheet *other = book->sheetAt(1);
    QCOMPARE(other->readText(10, 0), QStringLiteral("added"));
    // The old cells of the rewritten sheet are read again, because the whole part was written anew
    // and not only the new row.
    QCOMPARE(other->readText(2, 1), QStringLiteral("start"));
    QCOMPARE(other->readNumber(3, 2), 42.0);
    // The first sheet's part is carried over as it was. Anything it refers to elsewhere in the
    // package, such as link targets, must still fit.
    Worksheet *sales = book->sheetAt(0);
    QCOMPARE(sales->readText(1, 0), QStringLiteral("Anna"));
    QCOMPARE(sales->hyperlinkCount(), 2);
}

// Adds a sheet and saves over the very file the book was loaded from, so the old parts have to be
// taken over before that file is replaced.
void TstWorkbookXlsx::appendingSheetKeepsOthers()
{
    const QString path = temp(QStringLiteral("appended.xlsx"));
    // QFile::copy does not overwrite and would fail if the target were already there.
    QFile::remove(path);
    QVERIFY(QFile::copy(fixture(QStringLiteral("two_sheets.xlsx")), path));
    // The copy takes over the permissions of the fixture, which may be read-only in a source tree.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    {
        auto book = xlCreateXMLBookW();
        QVERIFY(book->load(path));
        QVERIFY(!book->appendSheet(QStringLiteral("sales"))); // names are unique ignoring case
        Worksheet *sheet = book->appendSheet(QStringLiteral("New one"));
        QVERIFY(sheet);
        sheet->writeText(0, 0, QStringLiteral("fresh"));
        sheet->addHyperlink(QStringLiteral("https://example.com/new"), {0, 0, 0, 0});
        QVERIFY2(book->save(path), book->lastErrorText().constData());
    }
    QCOMPARE(packageProblem(path), QString());
    auto book = xlCreateXMLBookW();
    QVERIFY(book->load(path));
    // Four sheets and one new one. The refused name must not have left an entry, and the chart
    // sheet counts too, so the new sheet gets index 4.
    QCOMPARE(book->sheetCount(), 5);
    QCOMPARE(book->sheetName(4), QStringLiteral("New one"));
    QCOMPARE(book->sheetAt(4)->readText(0, 0), QStringLiteral("fresh"));
    QCOMPARE(book->sheetAt(4)->hyperlinkCount(), 1);
    QCOMPARE(book->sheetAt(0)->readText(1, 0), QStringLiteral("Anna"));
    QCOMPARE(book->sheetAt(0)->hyperlinkCount(), 2);
}

// A format belongs to the book that made it. To use it elsewhere it has to be copied with
// createFormat, which brings its font, fill and alignment along.
void TstWorkbookXlsx::copiesFormatFromAnotherBook()
{
    auto source = xlCreateXMLBookW();
    QVERIFY(source->load(fixture(QStringLiteral("two_sheets.xlsx"))));
    Worksheet *sales = source->sheetAt(0);
    WorkbookFormat *bold = sales->cellFormat(0, 0);
    WorkbookFormat *filled = sales->cellFormat(0, 1);
    QVERIFY(bold && filled);
    QVERIFY(!filled->fillXml().isEmpty());

    const QString path = temp(QStringLiteral("copied.xlsx"));
    {
        auto target = xlCreateXMLBookW();
        Worksheet *sheet = target->appendSheet(QStringLiteral("T"));
        sheet->writeText(0, 0, QStringLiteral("x"));
        WorkbookFormat *copy = target->createFormat(bold);
        QVERIFY(copy != bold);
        // The index -1 says that the target does not know the source's format, while the copy's
        // font must be one of the target's own fonts.
        QCOMPARE(target->formatIndex(bold), -1);
        QVERIFY(target->fontIndex(copy->font()) >= 0);
        QVERIFY(!sheet->setCellFormat(0, 0, bold)); // a format of another book is refused
        QVERIFY(sheet->setCellFormat(0, 0, copy));
        // Cell (0, 1) has no value. Setting a format on it creates a cell that holds only the
        // format, which is read back as BlankCell and not as EmptyCell.
        QVERIFY(sheet->setCellFormat(0, 1, target->createFormat(filled)));
        QCOMPARE(sheet->readText(0, 0), QStringLiteral("x")); // the value stays
        QVERIFY(target->save(path));
    }
    QCOMPARE(packageProblem(path), QString());
    auto book = xlCreateXMLBookW();
    QVERIFY(book->load(path));
    Worksheet *sheet = book->sheetAt(0);
    QVERIFY(sheet->cellFormat(0, 0)->font()->bold());
    // Alignment and fill are carried as XML text, so the test looks for the value inside them and
    // not for an exact string.
    QVERIFY(sheet->cellFormat(0, 0)->alignmentXml().contains(QLatin1String("center")));
    QVERIFY(sheet->cellFormat(0, 1)->fillXml().contains(QLatin1String("FFFF00")));
    QCOMPARE(sheet->cellKind(0, 1), Worksheet::BlankCell);
}

// Clears the whole grid and removes the links, then checks the sheet in memory, the written
// package and the book loaded from it.
void TstWorkbookXlsx::clearAndRemoveLinks()
{
    auto book = xlCreateXMLBookW();
    QVERIFY(book->load(fixture(QStringLiteral("two_sheets.xlsx"))));
    Worksheet *sheet = book->sheetAt(0);
    // The constants are counts and the range includes its ends, hence the minus 1 for the last row
    // and column.
    sheet->clearCells({0, Worksheet::MaxXlsxRows - 1, 0, Worksheet::MaxXlsxColumns - 1});
    QCOMPARE(sheet->endRow(), 0);
    QCOMPARE(sheet->cellKind(1, 0), Worksheet::EmptyCell);
    QVERIFY(sheet->readFormula(4, 5).isEmpty());
    // Goes from the last link to the first, because removing one moves those behind it down by an
    // index. Going upwards would skip links.
    for (int i = sheet->hyperlinkCount() - 1; i >= 0; --i)
        QVERIFY(sheet->removeHyperlink(i));
    // With no link left, index 0 is out of range and has to be refused.
    QVERIFY(!sheet->removeHyperlink(0));
    sheet->writeText(0, 0, QStringLiteral("only"));
    const QString path = temp(QStringLiteral("cleared.xlsx"));
    QVERIFY(book->save(path));
    QCOMPARE(packageProblem(path), QString());
    const QMap<QString, QByteArray> parts = packageParts(path);
    // Link targets are kept in the relationships part of the sheet. That part may be gone or may
    // stay for other uses, but it must not name a hyperlink any more.
    QVERIFY(!parts.contains(QStringLiteral("xl/worksheets/_rels/sheet1.xml.rels"))
            || !parts.value(QStringLiteral("xl/worksheets/_rels/sheet1.xml.rels")).contains("hyperlink"));
    auto reread = xlCreateXMLBookW();
    QVERIFY(reread->load(path));
    QCOMPARE(reread->sheetAt(0)->hyperlinkCount(), 0);
    QCOMPARE(reread->sheetAt(0)->endRow(), 1);
    QCOMPARE(reread->sheetAt(0)->mergedRangeCount(), 1); // clearing cells keeps merges
}

// A reader lets each row's cells go once it has them: the rest of the sheet stays as it was.
void TstWorkbookXlsx::releasedRowsKeepLayout()
{
    auto book = xlCreateXMLBookW();
    QVERIFY(book->load(fixture(QStringLiteral("two_sheets.xlsx"))));
    Worksheet *sheet = book->sheetAt(0);
    // Makes sure there is a formula to lose, so the check for an empty one further down means
    // something.
    QVERIFY(!sheet->readFormula(4, 5).isEmpty());
    // Both ends are taken before the release, since letting the last row go moves the end of the
    // sheet.
    const int rows = sheet->endRow();
    const int columns = sheet->endColumn();
    QVector<bool> hidden;
    QVector<double> heights;
    // Runs up to and including endRow, so the row just past the last cell is compared as well. In
    // this fixture that is the second row of the merged range.
    for (int row = 0; row <= rows; ++row) {
        hidden.append(sheet->isRowHidden(row));
        heights.append(sheet->rowHeight(row));
    }
    // Row 3 lies next to a released row and serves as the witness. Kind and text are joined into
    // one string per cell, which also tells an empty cell from an empty text.
    QStringList kept;
    for (int column = 0; column < columns; ++column)
        kept.append(QString::number(sheet->cellKind(3, column)) + sheet->readText(3, column));
    // One row in the middle, the last one with cells, and one past the end. The last call has
    // nothing to release and must do no harm.
    sheet->releaseRowCells(4);
    sheet->releaseRowCells(rows - 1);
    sheet->releaseRowCells(rows + 5);
    for (int column = 0; column < columns; ++column) {
        QCOMPARE(sheet->cellKind(4, column), Worksheet::EmptyCell);
        QCOMPARE(sheet->cellKind(rows - 1, column), Worksheet::EmptyCell);
        QCOMPARE(QString::number(sheet->cellKind(3, column)) + sheet->readText(3, column), kept.at(column));
    }
    QVERIFY(sheet->readFormula(4, 5).isEmpty());
    // Only a smaller end is asked for, not an exact one, because the end depends on which of the
    // remaining rows hold cells.
    QVERIFY(sheet->endRow() < rows);
    for (int row = 0; row <= rows; ++row) {
        QCOMPARE(sheet->isRowHidden(row), hidden.at(row));
        QCOMPARE(sheet->rowHeight(row), heights.at(row));
    }
}

// Defined further down.
using WorkbookTestUtil::writeSheetPackage;

void TstWorkbookXlsx::removedLinksStayRemoved()
{
    // A link to a place in the workbook needs no relationship: once removed, it must not come
    // back from the sheet as it was loaded.
    const QString source = temp(QStringLiteral("links_in.xlsx"));
    // The merged range stands right before the links in the part. It has to survive when the links
    // next to it are rewritten or dropped.
    writeSheetPackage(source, "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                              "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a</t></is></c></row></sheetData>"
                              "<mergeCells count=\"1\"><mergeCell ref=\"A2:B2\"/></mergeCells>"
                              "<hyperlinks><hyperlink ref=\"A1\" location=\"S!B2\"/><hyperlink ref=\"A3\" location=\"S!C3\"/></hyperlinks></worksheet>");
    auto book = xlCreateXMLBookW();
    QVERIFY(book->load(source));
    Worksheet *sheet = book->sheetAt(0);
    QCOMPARE(sheet->hyperlinkCount(), 2);
    // Removing the second link first leaves the other at index 0. The book is saved in between, so
    // the second save starts from a book that has already been written once.
    QVERIFY(sheet->removeHyperlink(1));
    const QString one = temp(QStringLiteral("links_one.xlsx"));
    QVERIFY(book->save(one));
    QVERIFY(sheet->removeHyperlink(0));
    const QString none = temp(QStringLiteral("links_none.xlsx"));
    QVERIFY(book->save(none));
    // Pairs each saved file with the number of links it must still have.
    for (const auto &saved : {qMakePair(one, 1), qMakePair(none, 0)}) {
        QCOMPARE(packageProblem(saved.first), QString());
        const QByteArray part = packageParts(saved.first).value(QStringLiteral("xl/worksheets/sheet1.xml"));
        // The blank after the name keeps the enclosing hyperlinks element from being counted, so 0
        // means that no single link is left.
        QCOMPARE(part.count("<hyperlink "), saved.second);
        auto reread = xlCreateXMLBookW();
        QVERIFY(reread->load(saved.first));
        QCOMPARE(reread->sheetAt(0)->hyperlinkCount(), saved.second);
        QCOMPARE(reread->sheetAt(0)->mergedRangeCount(), 1);
    }
}

// Sheet names may have 1 to 31 characters, so 31 and 32 test both sides of the limit. An
// apostrophe is refused at the start but allowed inside.
void TstWorkbookXlsx::refusesBadSheetNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "Data 1" << true;
    QTest::newRow("31 characters") << QString(31, QLatin1Char('x')) << true;
    QTest::newRow("32 characters") << QString(32, QLatin1Char('x')) << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("colon") << "a:b" << false;
    QTest::newRow("bracket") << "a[b]" << false;
    QTest::newRow("star") << "a*" << false;
    QTest::newRow("question") << "a?" << false;
    QTest::newRow("backslash") << "a\\b" << false;
    QTest::newRow("leading apostrophe") << "'a" << false;
    QTest::newRow("inner apostrophe") << "a'b" << true;
    // Excel keeps the name History for itself, in any case.
    QTest::newRow("reserved") << "HISTORY" << false;
}

void TstWorkbookXlsx::refusesBadSheetNames()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    auto book = xlCreateXMLBookW();
    QCOMPARE(book->appendSheet(name) != nullptr, valid);
    // A refused name must not leave a half-made sheet behind, so the count stays at 0.
    QCOMPARE(book->sheetCount(), valid ? 1 : 0);
}

// Each name picks a branch that builds one damaged or oversized package. Some must fail when the
// book is loaded, others only when the sheet is asked for.
void TstWorkbookXlsx::rejectsHostileFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("empty file") << "empty";
    QTest::newRow("not a zip") << "garbage";
    QTest::newRow("truncated") << "truncated";
    QTest::newRow("zip without workbook") << "noworkbook";
    QTest::newRow("zip bomb") << "bomb";
    QTest::newRow("entity expansion") << "entities";
    QTest::newRow("entity repeated many times") << "quadratic";
    QTest::newRow("external entity") << "external";
    QTest::newRow("entities in the workbook part") << "bookentities";
    QTest::newRow("malformed sheet") << "badsheet";
    QTest::newRow("row beyond limit") << "farrow";
}

// The sheet part is read when sheetAt asks for it, and not by load. Damage in the container or in
// the workbook part therefore fails load, while damage inside a sheet lets load succeed and makes
// sheetAt return null. Both ways must leave an error text.
void TstWorkbookXlsx::rejectsHostileFiles()
{
    QFETCH(QString, kind);
    const QString path = temp(QStringLiteral("hostile_%1.xlsx").arg(kind));
    const QByteArray types = "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                             "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                             "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>";
    const QByteArray rootRels = "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
    const QByteArray workbook = "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                                "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                                "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    const QByteArray wbRels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                              "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>";
    // Wraps a sheet in a package that is otherwise valid, so a failure can only come from the
    // sheet part itself.
    auto withSheet = [&](const QByteArray &sheet) {
        writeZip(path, {{QStringLiteral("[Content_Types].xml"), types}, {QStringLiteral("_rels/.rels"), rootRels},
                        {QStringLiteral("xl/workbook.xml"), workbook}, {QStringLiteral("xl/_rels/workbook.xml.rels"), wbRels},
                        {QStringLiteral("xl/worksheets/sheet1.xml"), sheet}});
    };
    // Branches whose damage lies in the sheet's XML set this to false. The oversized sheet keeps
    // true, since load itself has to refuse it.
    bool loadFails = true;
    if (kind == QLatin1String("empty")) {
        // Opening the file for writing is enough to create it with no bytes. The files in these
        // branches close at the end of their block, before the book is loaded.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else if (kind == QLatin1String("garbage")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(5000, '\x7f'));
    } else if (kind == QLatin1String("truncated")) {
        QFile in(fixture(QStringLiteral("two_sheets.xlsx")));
        QVERIFY(in.open(QIODevice::ReadOnly));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A zip archive has its directory at the end, so the first half of the file has entries
        // but no list of them.
        f.write(in.read(in.size() / 2));
    } else if (kind == QLatin1String("noworkbook")) {
        writeZip(path, {{QStringLiteral("[Content_Types].xml"), types}, {QStringLiteral("_rels/.rels"), rootRels}});
    } else if (kind == QLatin1String("bomb")) {
        // 200 MiB of blanks shrink to a small entry. The XML is well formed, so only the unpacked
        // size can be the ground for refusing it.
        const QByteArray sheet = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
            + QByteArray(200 * 1024 * 1024, ' ') + "</sheetData></worksheet>";
        withSheet(sheet);
    } else if (kind == QLatin1String("entities")) {
        // Each level repeats the one before ten times: a gives 10 characters, b 100, c 1000 and d
        // 10000. The cell would hold 30000 characters, yet the sheet must be refused.
        withSheet("<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                  "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
                  "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData><row r=\"1\">"
                  "<c r=\"A1\" t=\"inlineStr\"><is><t>&d;&d;&d;</t></is></c></row></sheetData></worksheet>");
        loadFails = false; // the book loads; the sheet does not
    } else if (kind == QLatin1String("quadratic")) {
        // Each use stays below the stream reader's limit for one entity; together they would
        // make hundreds of megabytes of text out of a small part.
        withSheet("<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY e \"" + QByteArray(4000, 'x') + "\">]>"
                  "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData><row r=\"1\">"
                  "<c r=\"A1\" t=\"inlineStr\"><is><t>" + QByteArray("&e;").repeated(50000) + "</t></is></c></row></sheetData></worksheet>");
        loadFails = false;
    } else if (kind == QLatin1String("external")) {
        // The entity names a file on the local disk. The sheet has to be refused, so nothing of
        // such a file can end up in a cell.
        withSheet("<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                  "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData><row r=\"1\">"
                  "<c r=\"A1\" t=\"inlineStr\"><is><t>&x;</t></is></c></row></sheetData></worksheet>");
        loadFails = false;
    } else if (kind == QLatin1String("bookentities")) {
        // The entity stands in the name of a sheet, in a part that load itself reads. This is why
        // load fails here and not sheetAt.
        const QByteArray book = "<?xml version=\"1.0\"?><!DOCTYPE workbook [<!ENTITY e \"" + QByteArray(4000, 'x') + "\">]>"
            "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
            "<sheets><sheet name=\"&e;\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
        writeZip(path, {{QStringLiteral("[Content_Types].xml"), types}, {QStringLiteral("_rels/.rels"), rootRels},
                        {QStringLiteral("xl/workbook.xml"), book}, {QStringLiteral("xl/_rels/workbook.xml.rels"), wbRels}});
    } else if (kind == QLatin1String("badsheet")) {
        // The text ends inside a cell, with row, table and root still open. The value already read
        // must not make the sheet usable.
        withSheet("<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v>");
        loadFails = false;
    } else if (kind == QLatin1String("farrow")) {
        // Row 99999999 is far above the limit of 1048576. The cell has no reference of its own, so
        // its position depends on this row number.
        withSheet("<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                  "<row r=\"99999999\"><c><v>1</v></c></row></sheetData></worksheet>");
        loadFails = false;
    }
    auto book = xlCreateXMLBookW();
    if (loadFails) {
        QVERIFY(!book->load(path));
        QVERIFY(!book->lastErrorText().isEmpty());
        // A failed load must not leave sheets behind from the part that was read.
        QCOMPARE(book->sheetCount(), 0);
        return;
    }
    QVERIFY2(book->load(path), book->lastErrorText().constData());
    QCOMPARE(book->sheetCount(), 1);
    // The sheet is listed and counted, but its content cannot be had. Callers must check the
    // pointer even for a valid index.
    QVERIFY(!book->sheetAt(0));
    QVERIFY(!book->lastErrorText().isEmpty());
}

// Each row holds a table of cells in a form that is legal but unusual, and the cell to look at.
// Together they pin how the reader finds positions and puts values together.
void TstWorkbookXlsx::readsCellTableForms_data()
{
    QTest::addColumn<QByteArray>("sheetData");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("expected"); // text, or the number as text for number cells

    // Without references the cells are counted from the left: in row 2 the second cell is B2,
    // which is (1, 1).
    QTest::newRow("cells without references") << QByteArray("<sheetData><row r=\"2\"><c><v>1</v></c><c t=\"inlineStr\"><is><t>b</t></is></c></row></sheetData>") << 1 << 1 << "b";
    // Rows without numbers are counted on from the row before, so the second one has index 1. Its
    // cell does carry a reference, C2, and goes to column 2.
    QTest::newRow("rows without numbers") << QByteArray("<sheetData><row><c><v>1</v></c></row><row><c r=\"C2\"><v>7.5</v></c></row></sheetData>") << 1 << 2 << "7.5";
    // Named, hexadecimal and decimal references are mixed in one text: 4E2D in hexadecimal is 中
    // and 65 is A.
    QTest::newRow("entities and references") << QByteArray("<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a&amp;b&lt;&#x4E2D;&#65;&quot;</t></is></c></row></sheetData>") << 0 << 0 << QStringLiteral("a&b<中A\"");
    // The text is the sum of its runs, "ab" and " cd" with the blank kept. The rPh element holds a
    // reading aid, and its x must not be added.
    QTest::newRow("rich text and phonetic runs") << QByteArray("<sheetData><row r=\"1\"><c r=\"B1\" t=\"inlineStr\"><is><r><t>ab</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\"> cd</t></r><rPh sb=\"0\" eb=\"1\"><t>x</t></rPh></is></c></row></sheetData>") << 0 << 1 << "ab cd";
    // Inside CDATA the angle brackets are text and not markup. The cell also has a formula, and
    // the text is taken from the stored value.
    QTest::newRow("cdata and comments") << QByteArray("<sheetData><!-- note --><row r=\"1\"><c r=\"A1\" t=\"str\"><f>\"x\"</f><v><![CDATA[<raw>]]></v></c></row></sheetData>") << 0 << 0 << "<raw>";
    // White space round a number is dropped, while the text rows above keep theirs.
    QTest::newRow("single quotes and spaces") << QByteArray("<sheetData><row r='3' ><c r='D3' t = 'n' ><v> 42 </v></c></row></sheetData>") << 2 << 3 << "42";
    QTest::newRow("prefixed names") << QByteArray("<x:sheetData><x:row r=\"1\"><x:c r=\"A1\" t=\"b\"><x:v>1</x:v></x:c></x:row></x:sheetData>") << 0 << 0 << "true";
    // The formula element is empty and refers to a shared formula. The stored value 3 counts all
    // the same.
    QTest::newRow("shared formula follower") << QByteArray("<sheetData><row r=\"1\"><c r=\"A1\"><f t=\"shared\" si=\"0\"/><v>3</v></c><c r=\"B1\"/></row></sheetData>") << 0 << 0 << "3";
    // The inner v belongs to an extension and not to the cell. A reader that looks only for the
    // name would give 9 and not 5.
    QTest::newRow("unknown elements skipped") << QByteArray("<sheetData><row r=\"1\"><c r=\"A1\"><extLst><ext><v>9</v></ext></extLst><v>5</v></c></row></sheetData>") << 0 << 0 << "5";
    // Attribute values may hold references too: they spell row 2, cell B2 and type str, so the
    // cell is (1, 1) and a text.
    QTest::newRow("references in attributes") << QByteArray("<sheetData><row r=\"&#50;\"><c r=\"&#x42;2\" t=\"&#115;tr\" s=\"0\"><v>x</v></c></row></sheetData>") << 1 << 1 << "x";
    // The value arrives in pieces that have to be joined: a reference, a CDATA section, text after
    // a comment and a blank given as a reference, which must not be trimmed.
    QTest::newRow("value of references, sections and comments") << QByteArray("<sheetData><row r=\"1\"><c r=\"A1\" t=\"str\"><v>a&amp;<![CDATA[<b>]]><!-- c -->c&#x20;</v></c><c r=\"B1\" t=\"b\"><v>\t1\n</v></c></row></sheetData>") << 0 << 0 << "a&<b>c ";
    QTest::newRow("boolean among white space") << QByteArray("<sheetData><row r=\"1\"><c r=\"A1\" t=\"b\"><v>\r\n1 </v></c></row></sheetData>") << 0 << 0 << "true";
    // The literal is split because \x takes in every hexadecimal digit that follows, and b is one.
    QTest::newRow("escaped control character") << QByteArray("<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a_x0007_b</t></is></c></row></sheetData>") << 0 << 0 << QStringLiteral("a\x07" "b");
}

// Puts the row's table into a worksheet, reads one cell and turns its value into text by kind, so
// that one column of expected strings serves all kinds.
void TstWorkbookXlsx::readsCellTableForms()
{
    QFETCH(QByteArray, sheetData);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, expected);
    // The root has to declare the prefix that the table uses, or the part would not be well formed
    // with namespaces.
    const bool prefixed = sheetData.startsWith("<x:");
    const QByteArray sheet = prefixed
        ? "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + sheetData + "</x:worksheet>"
        : "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + sheetData + "</worksheet>";
    const QString path = temp(QStringLiteral("forms.xlsx"));
    writeSheetPackage(path, sheet);
    auto book = xlCreateXMLBookW();
    QVERIFY2(book->load(path), book->lastErrorText().constData());
    Worksheet *s = book->sheetAt(0);
    QVERIFY2(s, book->lastErrorText().constData());
    QString actual;
    switch (s->cellKind(row, column)) {
    case Worksheet::TextCell: actual = s->readText(row, column); break;
    case Worksheet::NumberCell: actual = QString::number(s->readNumber(row, column)); break;
    case Worksheet::BooleanCell: actual = s->readBoolean(row, column) ? QStringLiteral("true") : QStringLiteral("false"); break;
    // Other kinds leave the text empty. No row expects an empty text, so a cell that was not found
    // fails the comparison.
    default: break;
    }
    QCOMPARE(actual, expected);
}

void TstWorkbookXlsx::keepsUnknownSheetPartsVerbatim()
{
    // Elements the layer does not model survive a rewrite of the sheet exactly, also after
    // non-ASCII text. The blanks between the declaration and the root go.
    const QByteArray views = "<sheetViews><sheetView workbookViewId=\"0\"><selection activeCell=\"B2\" sqref=\"B2\"/></sheetView></sheetViews>";
    const QByteArray footer = "<headerFooter><oddHeader>Grüße &amp; 東京 \xF0\x9F\x98\x80</oddHeader></headerFooter>";
    // The 1000 repeats put 4000 bytes of white space before the root. Together with the multi-byte
    // text in the cell they move the later elements, so positions counted in characters and not in
    // bytes would cut the footer in the wrong place.
    const QByteArray sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + QByteArray("\r\n\t ").repeated(1000)
        + "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + views + "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Ünïcode 東京</t></is></c></row></sheetData>"
        + "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>" + footer + "</worksheet>";
    const QString source = temp(QStringLiteral("verbatim_in.xlsx"));
    const QString path = temp(QStringLiteral("verbatim_out.xlsx"));
    writeSheetPackage(source, sheet);
    auto book = xlCreateXMLBookW();
    QVERIFY(book->load(source));
    // The edit forces the sheet to be written anew. A sheet that was not touched would not put the
    // kept pieces to the test.
    QVERIFY(book->sheetAt(0)->writeText(1, 0, QStringLiteral("second")));
    QVERIFY2(book->save(path), book->lastErrorText().constData());
    QCOMPARE(packageProblem(path), QString());
    const QByteArray written = packageParts(path).value(QStringLiteral("xl/worksheets/sheet1.xml"));
    QVERIFY2(written.contains(footer), written.constData());
    // The declaration is written fresh, and the root follows it after a single line break.
    QVERIFY2(written.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet "),
             written.left(200).constData());
    QVERIFY(written.contains(views));
    // The schema fixes the order of the elements in a worksheet, so it is not enough that the
    // pieces are present.
    QVERIFY(written.indexOf("<pageMargins") < written.indexOf("<headerFooter"));
    QVERIFY(written.indexOf("</sheetData>") < written.indexOf("<pageMargins"));
    auto reread = xlCreateXMLBookW();
    QVERIFY(reread->load(path));
    QCOMPARE(reread->sheetAt(0)->readText(0, 0), QStringLiteral("Ünïcode 東京"));
    QCOMPARE(reread->sheetAt(0)->readText(1, 0), QStringLiteral("second"));
}

// A save that cannot succeed has to report an error and leave what is on the disk as it was. Two
// cases are tried: a folder that cannot exist, and a target that cannot be replaced.
void TstWorkbookXlsx::failedSaveKeepsFile()
{
    const QString blocker = temp(QStringLiteral("plainfile"));
    {
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    auto book = xlCreateXMLBookW();
    book->appendSheet(QStringLiteral("S"))->writeText(0, 0, QStringLiteral("v"));
    // The path uses an ordinary file as a folder, so no file can be created there, whatever rights
    // the user has.
    QVERIFY(!book->save(blocker + QStringLiteral("/out.xlsx")));
    QVERIFY(!book->lastErrorText().isEmpty());

    // A failing save must not touch an existing file: a directory in its place cannot be replaced.
    const QString dirTarget = temp(QStringLiteral("adir.xlsx"));
    // The inner folder keeps the target from being empty, so a rename cannot replace it. It also
    // shows afterwards whether anything was deleted.
    QVERIFY(QDir().mkpath(dirTarget + QStringLiteral("/inner")));
    QVERIFY(!book->save(dirTarget));
    QVERIFY(QFileInfo(dirTarget + QStringLiteral("/inner")).isDir());
    // Looks for hidden files named after the target, which an abandoned save could have left
    // beside it. QDir lists names with a leading dot on Unix only when Hidden is given.
    const QStringList leftovers = QDir(m_dir.path()).entryList({QStringLiteral(".adir.xlsx*")}, QDir::Files | QDir::Hidden);
    QVERIFY2(leftovers.isEmpty(), qPrintable(leftovers.join(QLatin1Char(','))));
}

// A book must stay usable after a save. The second save has to write the new sheet and the later
// change to the first, over the file of the first save.
void TstWorkbookXlsx::savingTwiceFromOneBook()
{
    const QString path = temp(QStringLiteral("twice.xlsx"));
    auto book = xlCreateXMLBookW();
    Worksheet *sheet = book->appendSheet(QStringLiteral("A"));
    sheet->writeText(0, 0, QStringLiteral("one"));
    QVERIFY(book->save(path));
    book->appendSheet(QStringLiteral("B"))->writeText(0, 0, QStringLiteral("two"));
    // Uses the pointer obtained before the save and before the second sheet was added. Neither may
    // move or replace the first sheet object.
    sheet->writeText(1, 0, QStringLiteral("three"));
    QVERIFY2(book->save(path), book->lastErrorText().constData());
    QCOMPARE(packageProblem(path), QString());
    auto reread = xlCreateXMLBookW();
    QVERIFY(reread->load(path));
    QCOMPARE(reread->sheetCount(), 2);
    QCOMPARE(reread->sheetAt(0)->readText(1, 0), QStringLiteral("three"));
    QCOMPARE(reread->sheetAt(1)->readText(0, 0), QStringLiteral("two"));
}

// The columns give the name of the sheet's entry in the zip, the name the workbook uses for it,
// extra entries that nothing refers to, and whether openpyxl can open the file.
void TstWorkbookXlsx::partNamesTakenInAnyCase_data()
{
    QTest::addColumn<QString>("sheetPart");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("otherParts");
    QTest::addColumn<bool>("othersCanRead");
    QTest::newRow("sheet part capitalised") << "xl/worksheets/Sheet1.xml" << "worksheets/Sheet1.xml" << QStringList() << true;
    // Entry and target match only when case is ignored. Python looks up zip entries by their exact
    // name, so the check with openpyxl is left out for this row.
    QTest::newRow("folder capitalised, named in lower case")
        << "xl/Worksheets/Sheet1.xml" << "worksheets/sheet1.xml" << QStringList() << false;
    QTest::newRow("parts the book does not name")
        << "xl/worksheets/sheet1.xml" << "worksheets/sheet1.xml"
        << QStringList{"xl/SharedStrings.xml", "xl/Styles.xml", "xl/Worksheets/_rels/Sheet2.xml.rels"} << true;
}

// A part the writer adds never lands on an entry whose name differs only in case: a new sheet, the
// shared strings and the styles of a book that has none take names of their own, and every sheet
// and every other part is still there after a new sheet is added and an old one written again.
void TstWorkbookXlsx::partNamesTakenInAnyCase()
{
    QFETCH(QString, sheetPart);
    QFETCH(QString, target);
    QFETCH(QStringList, otherParts);
    QFETCH(bool, othersCanRead);
    const QString path = temp(QStringLiteral("cased.xlsx"));
    const QByteArray types = "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                             "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                             "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                             "<Override PartName=\"/" + sheetPart.toUtf8() + "\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
                             "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/></Types>";
    // The book has one sheet with an inline text, and neither shared strings nor styles, so the
    // writer has to add what it needs itself.
    QList<QPair<QString, QByteArray>> entries = {
        {"[Content_Types].xml", types},
        {"_rels/.rels", "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                        "Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml", "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                            "<sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                       "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                                       "Target=\"" + target.toUtf8() + "\"/></Relationships>"},
        {sheetPart, "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                    "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>old</t></is></c></row></sheetData></worksheet>"}};
    for (const QString &name : qAsConst(otherParts))
        entries.append({name, "<kept name=\"" + name.toUtf8() + "\"/>"});
    writeZip(path, entries);

    // Checks the package at path after a save. It runs after each of the two saves, and only the
    // text of the old sheet differs between them.
    auto checkBook = [&](const QString &dataText) {
        const QMap<QString, QByteArray> parts = packageParts(path);
        QSet<QString> folded;
        for (const QString &name : parts.keys())
            QVERIFY2(!folded.contains(name.toLower()), qPrintable(name));
        for (const QString &name : parts.keys())
            folded.insert(name.toLower());
        // The extra parts must still be there under their exact names, with the same bytes.
        for (const QString &name : qAsConst(otherParts))
            QCOMPARE(parts.value(name), "<kept name=\"" + name.toUtf8() + "\"/>");
        auto book = xlCreateXMLBookW();
        QVERIFY2(book->load(path), book->lastErrorText().constData());
        // The new sheet follows the old one, and the names come from the workbook part, whatever
        // the sheet parts are called.
        QCOMPARE(WorkbookTestUtil::sheetNames(*book), QStringList({"Data", "New"}));
        QVERIFY(book->sheetAt(0) && book->sheetAt(1));
        QCOMPARE(book->sheetAt(0)->readText(0, 0), dataText);
        QCOMPARE(book->sheetAt(1)->readText(0, 0), QStringLiteral("fresh"));
        if (!othersCanRead)
            return;
        const QString python = WorkbookTestUtil::pythonWith({QStringLiteral("openpyxl")});
        // Without openpyxl only this last check is left out. The checks above have already run, so
        // the test is not reported as skipped.
        if (python.isEmpty())
            return;
        QString error;
        const QByteArray out = WorkbookTestUtil::runPython(
            python, QStringLiteral("import sys,openpyxl\nb=openpyxl.load_workbook(sys.argv[1])\n"
                                   "print('|'.join(s.title+'='+str(s['A1'].value) for s in b.worksheets))"),
            {path}, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The script prints title and A1 of each sheet, for example Data=old|New=fresh, so one
        // comparison covers order, names and values.
        QCOMPARE(out.trimmed(), "Data=" + dataText.toUtf8() + "|New=fresh");
    };

    {
        auto book = xlCreateXMLBookW();
        QVERIFY2(book->load(path), book->lastErrorText().constData());
        book->appendSheet(QStringLiteral("New"))->writeText(0, 0, QStringLiteral("fresh"));
        QVERIFY2(book->save(path), book->lastErrorText().constData());
    }
    checkBook(QStringLiteral("old"));
    {
        auto book = xlCreateXMLBookW();
        QVERIFY2(book->load(path), book->lastErrorText().constData());
        book->sheetAt(0)->writeText(0, 0, QStringLiteral("changed"));
        QVERIFY2(book->save(path), book->lastErrorText().constData());
    }
    checkBook(QStringLiteral("changed"));
}

// The class is declared in this source file and not in a header, so its moc output is included at
// the very end, where the class is complete.
MIROVANE_TEST_GUILESS_MAIN(TstWorkbookXlsx)
#include "tst_workbook_xlsx.moc"
