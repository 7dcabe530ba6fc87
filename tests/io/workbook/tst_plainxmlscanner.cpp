/*
 * Builds small xlsx packages with libzip, loads each one along different reading paths and
 * requires the same outcome. One test sets the plain scanner against the general XML reader,
 * others set parts read in pieces of several sizes against parts read whole, and two more measure
 * how many bytes are held meanwhile. describe() turns a load, an edit and a save into one text, so
 * comparing two strings compares the outcome. The reading modes and counters are static in
 * XlsxPackage and outlast a call: modes have to be put back after use, and counters reset before a
 * measured load.
 */
#include "HeapBytes.h"
#include "io/workbook/PlainXmlScanner.h"
#include "io/workbook/Workbook.h"
#include "io/workbook/Worksheet.h"
#include "io/workbook/XlsxPackage.h"

#include "io/workbook/WorkbookTestUtil.h"
#include "testmain.h"

#include <QScopeGuard>
#include <QTemporaryDir>

#include <zip.h>

namespace {

const QByteArray MainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const QByteArray RelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const QByteArray Decl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// Both counts say 9 whatever the number of entries, so the tables here mostly disagree with their
// counts. The rows about counts replace these numbers.
QByteArray strings(const QByteArray &entries)
{
    return Decl + "<sst xmlns=\"" + MainNs + "\" count=\"9\" uniqueCount=\"9\">" + entries + "</sst>";
}

// A worksheet whose first column shows the first six shared strings, with the given children
// after its cell table.
QByteArray sheet(const QByteArray &after, const QByteArray &before = QByteArray())
{
    QByteArray cells;
    // For i = 2 this gives row 3 with shared string 2 in A3 and the number 4 in B3. Where a test's
    // table has fewer than six strings, the later indexes point past its end, and the reading
    // paths have to agree on that as well.
    for (int i = 0; i < 6; ++i)
        cells += "<row r=\"" + QByteArray::number(i + 1) + "\"><c r=\"A" + QByteArray::number(i + 1) + "\" t=\"s\"><v>"
            + QByteArray::number(i) + "</v></c><c r=\"B" + QByteArray::number(i + 1) + "\"><v>" + QByteArray::number(i * 2) + "</v></c></row>";
    // The root declares the prefix r, which the r:id attributes of Links need. A string passed as
    // "before" lands ahead of the cell table, where columns and sheet formats belong.
    return Decl + "<worksheet xmlns=\"" + MainNs + "\" xmlns:r=\"" + RelNs + "\">" + before + "<sheetData>" + cells
        + "</sheetData>" + after + "</worksheet>";
}

QByteArray relationships(const QByteArray &entries)
{
    return Decl + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" + entries
        + "</Relationships>";
}

QByteArray link(const QByteArray &id, const QByteArray &target)
{
    // Both arguments go in as they are, so a caller has to write "&" as "&amp;" unless the text is
    // meant to be malformed.
    return "<Relationship Id=\"" + id + "\" Type=\"" + RelNs + "/hyperlink\" Target=\"" + target
        + "\" TargetMode=\"External\"/>";
}

// Five links of different kinds: by relationship, over a range of cells, by location without a
// relationship, with rId9, which LinkRels does not hold, and with a ref that names no cells.
const QByteArray Links = "<hyperlinks><hyperlink ref=\"A1\" r:id=\"rId1\" tooltip=\"first &amp; best\"/>"
                         "<hyperlink ref=\"B2:B3\" r:id=\"rId2\"/><hyperlink ref=\"A4\" location=\"'Other sheet'!A1\"/>"
                         "<hyperlink ref=\"A5\" r:id=\"rId9\"/><hyperlink ref=\"bad\" r:id=\"rId1\"/></hyperlinks>";
// Initialised by calling link(), which reads RelNs. Globals of one file are initialised from the
// top down, so RelNs has to stay above this line.
const QByteArray LinkRels = link("rId1", "https://example.org/a?x=1&amp;y=2") + link("rId2", "https://example.org/b");
// The same two links without a reference in the first target. A reference makes the relationships
// be read whole, so tests expecting them to be read in pieces use this one.
const QByteArray PlainLinkRels = link("rId1", "https://example.org/a?x=1;y=2") + link("rId2", "https://example.org/b");

void writePackage(const QString &path, const QByteArray &sharedStrings, const QByteArray &sheetPart,
                  const QByteArray &sheetRels)
{
    const QByteArray types = "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                             "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                             "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                             "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
                             "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
                             "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/></Types>";
    // The parts lead to each other: the root relationships name the workbook, and the workbook's
    // relationships name the sheet and the shared strings. The sheet's r:id "rId1" in the workbook
    // has to match the first entry of bookRels.
    const QByteArray rootRels = relationships("<Relationship Id=\"rId1\" Type=\"" + RelNs + "/officeDocument\" Target=\"xl/workbook.xml\"/>");
    const QByteArray workbook = "<workbook xmlns=\"" + MainNs + "\" xmlns:r=\"" + RelNs + "\">"
                                "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    const QByteArray bookRels = relationships("<Relationship Id=\"rId1\" Type=\"" + RelNs + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                                              "<Relationship Id=\"rId2\" Type=\"" + RelNs + "/sharedStrings\" Target=\"sharedStrings.xml\"/>");
    // The list holds pointers to the byte arrays and not copies, so the arrays have to live until
    // the archive is closed.
    QList<QPair<const char *, const QByteArray *>> entries = {
        {"[Content_Types].xml", &types}, {"_rels/.rels", &rootRels}, {"xl/workbook.xml", &workbook},
        {"xl/_rels/workbook.xml.rels", &bookRels}, {"xl/sharedStrings.xml", &sharedStrings},
        {"xl/worksheets/sheet1.xml", &sheetPart}};
    // Without relationships the part is left out altogether, which is a different case from a part
    // that is there but empty.
    if (!sheetRels.isEmpty())
        entries.append({"xl/worksheets/_rels/sheet1.xml.rels", &sheetRels});
    int error = 0;
    // Rows of a test reuse the same path; ZIP_TRUNCATE drops the archive an earlier row left
    // there, so none of its parts stay behind.
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    QVERIFY(z);
    // zip_source_buffer() with a last argument of 0 neither copies the bytes nor takes ownership
    // of them.
    for (const auto &e : entries)
        QVERIFY(zip_file_add(z, e.first, zip_source_buffer(z, e.second->constData(), zip_uint64_t(e.second->size()), 0), 0) >= 0);
    // libzip reads the sources and writes the file only now, so errors in doing so show up here
    // and not when the parts are added.
    QCOMPARE(zip_close(z), 0);
}

QString rangeText(const Worksheet::Range &r)
{
    return QStringLiteral("%1,%2:%3,%4").arg(r.firstRow).arg(r.firstColumn).arg(r.lastRow).arg(r.lastColumn);
}

// Everything the package makes of the workbook: the error, or the sheet's cells, layout, merged
// ranges and links, and the parts written after one more cell.
QString describe(const QString &path, const QString &savedPath, bool plain,
                 int pieceBytes = XlsxPackage::DefaultPieceBytes)
{
    // Both modes are set before the load because they are static switches and not settings of one
    // workbook.
    XlsxPackage::setPlainScanning(plain);
    // A size of 0 turns the pieces off, so the parts are read whole; the tests take that reading
    // as their reference.
    XlsxPackage::setPartPieces(pieceBytes > 0, pieceBytes);
    // The guard covers both ways out of the function. Plain scanning is not part of it and is
    // switched on again by hand before each return.
    const auto restore = qScopeGuard([] { XlsxPackage::setPartPieces(true); });
    QStringList out;
    auto book = xlCreateXMLBookW();
    // A failed load and a workbook without a sheet both end up as null and take the path for
    // refused packages.
    Worksheet *s = book->load(path) ? book->sheetAt(0) : nullptr;
    if (!s) {
        XlsxPackage::setPlainScanning(true);
        // The error text is part of the result, so two paths that both refuse a package still
        // differ if their messages do.
        return QStringLiteral("refused: ") + QString::fromUtf8(book->lastErrorText());
    }
    // endRow() and endColumn() lie one past the last. The kind goes in beside the text, because a
    // number and a string can read the same.
    for (int row = 0; row < s->endRow(); ++row) {
        for (int column = 0; column < s->endColumn(); ++column)
            out << QStringLiteral("%1 %2").arg(int(s->cellKind(row, column))).arg(s->readText(row, column));
    }
    // Columns 1 and 2, counted from zero, are the ones that min="2" max="3" sets in the rows with
    // a cols element, so the width and the hidden flag show up here.
    out << QStringLiteral("sizes %1 %2 %3 %4").arg(s->defaultRowHeight()).arg(s->defaultColumnWidth()).arg(s->columnWidth(1)).arg(s->isColumnHidden(2));
    for (int i = 0; i < s->mergedRangeCount(); ++i) {
        Worksheet::Range range;
        s->mergedRange(i, &range);
        out << QStringLiteral("merge ") + rangeText(range);
    }
    for (int i = 0; i < s->hyperlinkCount(); ++i) {
        Worksheet::Range range;
        QString address;
        s->hyperlink(i, &address, &range);
        out << QStringLiteral("link ") + rangeText(range) + QLatin1Char(' ') + address;
    }
    // Written after the cells have been listed, since the new row would otherwise join the
    // listing. It goes below the last row, so it replaces no cell that was read, and the sheet has
    // a change to save.
    s->writeText(s->endRow(), 0, QStringLiteral("added"));
    if (!book->save(savedPath)) {
        out << QStringLiteral("not saved: ") + QString::fromUtf8(book->lastErrorText());
    } else {
        // A part missing from the saved package gives an empty line here, so a part written along
        // one path and not along the other changes the text, unless it is empty.
        const QMap<QString, QByteArray> parts = WorkbookTestUtil::packageParts(savedPath);
        for (const char *name : {"xl/worksheets/sheet1.xml", "xl/worksheets/_rels/sheet1.xml.rels", "xl/sharedStrings.xml"})
            out << QString::fromUtf8(parts.value(QString::fromLatin1(name)));
    }
    XlsxPackage::setPlainScanning(true);
    return out.join(QLatin1Char('\n'));
}

// Whether the scanner reads the whole part without finding it unusual.
bool scansPlainly(const QByteArray &part)
{
    // The scanner gets the first byte and one past the last of the caller's array, not a copy made
    // here, so the array has to stay in place while it runs.
    PlainXmlScanner scanner(part.constData(), part.constData() + part.size());
    while (!scanner.atEnd())
        scanner.readNext();
    // This judges the tokens alone. A part can pass here and still be left to the XML reader for
    // what it contains, as the row "element inside t" shows.
    return !scanner.isUnusual();
}

} // namespace

// The tests share the folder for their files and the static state of XlsxPackage. A test that
// changes a mode and leaves it so would change what the later ones measure.
class TstPlainXmlScanner : public QObject
{
    Q_OBJECT

private:
    // Removed with its files when the test object goes away. File names are used again from row to
    // row, so a file holds what the last row wrote.
    QTemporaryDir m_dir;

private slots:
    // When this fails, Qt Test runs none of the tests, which all need the folder.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // A workbook reads the same, and is refused with the same message, whether its parts go
    // through the scanner or the general XML reader; "plain" tells whether the scanner takes the
    // tokens of all its parts, or leaves some part to the XML reader.
    void readsAsTheXmlReader_data()
    {
        QTest::addColumn<QByteArray>("sharedStrings");
        QTest::addColumn<QByteArray>("sheetPart");
        QTest::addColumn<QByteArray>("sheetRels");
        QTest::addColumn<bool>("plain");

        // Six texts, one for each index that the first column of sheet() uses.
        const QByteArray six = "<si><t>one</t></si><si><t>two</t></si><si><t>three</t></si><si><t>four</t></si>"
                               "<si><t>five</t></si><si><t>six</t></si>";
        const QByteArray plainSheet = sheet(QByteArray());
        // Varies the shared strings under a fixed sheet without relationships; withSheet() does
        // the reverse with fixed strings.
        const auto withStrings = [&](const char *row, const QByteArray &entries, bool plain) {
            QTest::newRow(row) << strings(entries) << plainSheet << QByteArray() << plain;
        };
        const auto withSheet = [&](const char *row, const QByteArray &part, const QByteArray &rels, bool plain) {
            QTest::newRow(row) << strings(six) << part << rels << plain;
        };

        // Shared strings.
        withStrings("plain texts", six, true);
        // Each way of writing an empty text has to take up an index. The "x" is entry 4 and
        // belongs in A5; if one path skipped an empty form, it would move up.
        withStrings("empty texts", "<si><t/></si><si><t></t></si><si></si><si/><si><t>x</t></si>", true);
        withStrings("white space kept", "<si><t xml:space=\"preserve\">  a  b  </t></si><si><t> c\td\ne </t></si><si><t>   </t></si>", true);
        // The references cover one UTF-16 unit and, with &#x1F600;, a surrogate pair. &#13; has to
        // stay a carriage return, while a literal one is turned into a line feed by XML.
        withStrings("references", "<si><t>&lt;&gt;&amp;&quot;&apos;&#65;&#x4E2D;&#x1F600;&#9;&#10;&#13;x</t></si>", true);
        withStrings("rich runs", "<si><r><rPr><b/><sz val=\"11\"/></rPr><t>ab</t></r><r><t xml:space=\"preserve\"> cd</t></r></si>", true);
        withStrings("phonetic runs", "<si><t>\xE6\x9D\xB1\xE4\xBA\xAC</t><rPh sb=\"0\" eb=\"2\"><t>\xE3\x83\x88\xE3\x82\xA6</t></rPh><phoneticPr fontId=\"1\"/></si>"
                                     "<si><r><t>a</t></r><rPh sb=\"0\" eb=\"1\"><t>x</t></rPh><r><t>b</t></r></si>", true);
        // In the first text the bracket before "]]>" belongs to the content, giving "<raw> & ]".
        // The second is put together from text, an empty section and another section: "abc".
        withStrings("cdata", "<si><t><![CDATA[<raw> & ]]]></t></si><si><t>a<![CDATA[]]>b<![CDATA[c]]></t></si>", true);
        // In the format's _xHHHH_ codes, _x005F_ is an underscore, which keeps the x0041_ after it
        // literal. _x00_ has too few digits to be a code.
        withStrings("escape codes", "<si><t>a_x0007_b_x005F_x0041_c_x00_</t></si>", true);
        withStrings("text outside t, si elsewhere", "<si>loose<t>kept</t>more</si><extLst><ext><si><t>odd</t></si></ext></extLst>", true);
        // Characters of one to four bytes in UTF-8. U+FDD0 is among them: a non-character that XML
        // allows, unlike U+FFFE in the row "non-character" below.
        withStrings("characters of every width", "<si><t>\x7F\xC2\x85\xC3\xA9\xEF\xB7\x90\xEF\xBF\xBD\xF0\x9F\x98\x80</t></si>", true);
        QTest::newRow("prefixed names, byte-order mark")
            << QByteArray("\xEF\xBB\xBF<x:sst xmlns:x=\"" + MainNs + "\"><x:si><x:t>p</x:t></x:si><x:si><x:r><x:t>q</x:t></x:r></x:si></x:sst>")
            << plainSheet << QByteArray() << true;
        // The table is empty, so all six indexes of the sheet point past it.
        QTest::newRow("no declaration, empty table") << QByteArray("<sst xmlns=\"" + MainNs + "\"/>") << plainSheet << QByteArray() << true;
        // Left to the XML reader: what it changes, skips or refuses.
        withStrings("comment", "<si><t>a<!-- c -->b</t></si>", false);
        withStrings("processing instruction", "<si><t>a<?pi x?>b</t></si>", false);
        // XML reads "\r\n" and a lone "\r" as "\n", so the text is "a\nb\nc" and cannot be taken
        // from the bytes as they stand.
        withStrings("carriage return", "<si><t>a\r\nb\rc</t></si>", false);
        withStrings("tab in an attribute", "<si><t xml:space=\"pre\tserve\">a</t></si>", false);
        withStrings("unknown entity", "<si><t>a&nbsp;b</t></si>", false);
        // XML has no character 0, and no surrogates as in the next row, so these references are
        // errors although their syntax is right.
        withStrings("reference to no character", "<si><t>a&#0;b</t></si>", false);
        withStrings("reference to a surrogate", "<si><t>a&#xD800;b</t></si>", false);
        // The literal is split because a hex escape takes in every hex digit that follows: "\x01b"
        // would be the single character 0x1B. The non-character row splits its literal for the
        // same reason.
        withStrings("control character", "<si><t>a\x01" "b</t></si>", false);
        // The first lead byte is followed by "(" instead of a continuation byte, and the
        // three-byte sequence at the end lacks its last byte.
        withStrings("malformed UTF-8", "<si><t>a\xC3(b\xE2\x82</t></si>", false);
        withStrings("non-character", "<si><t>a\xEF\xBF\xBE" "b</t></si>", false);
        withStrings("end of CDATA in text", "<si><t>a]]>b</t></si>", false);
        // Plain tokens, but the reading leaves them to the XML reader.
        withStrings("element inside t", "<si><t>a<b/>c</t></si>", true);
        withStrings("mismatched end tag", "<si><t>a</si></t>", false);
        withStrings("undeclared prefix", "<si><y:t>a</y:t></si>", false);
        withStrings("repeated attribute", "<si><t a=\"1\" a=\"2\">x</t></si>", false);
        withStrings("no space between attributes", "<si><t a=\"1\"b=\"2\">x</t></si>", false);
        withStrings("< in an attribute", "<si><t a=\"<\">x</t></si>", false);
        // The declaration takes 56 bytes and the start of the root up to its namespace 12, so the
        // cut at 120 falls inside the namespace value.
        QTest::newRow("truncated") << strings(six).left(120) << plainSheet << QByteArray() << false;
        QTest::newRow("text after the root") << strings(six) + "x" << plainSheet << QByteArray() << false;
        QTest::newRow("document type") << QByteArray("<!DOCTYPE sst [<!ENTITY e \"E\">]><sst xmlns=\"" + MainNs + "\"><si><t>&e;</t></si></sst>")
                                       << plainSheet << QByteArray() << false;
        QTest::newRow("other encoding declared")
            << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><sst xmlns=\"" + MainNs + "\"><si><t>a</t></si></sst>")
            << plainSheet << QByteArray() << false;
        // utf16() gives units in the byte order of the machine, which matches the mark FF FE on a
        // little-endian one. The UTF-8 size can stand for the number of units because the part is
        // pure ASCII.
        QTest::newRow("UTF-16") << QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char *>(QString::fromUtf8(strings(six)).utf16()), strings(six).size() * 2)
                                << plainSheet << QByteArray() << false;

        // The sheet around its cell table, and its relationships.
        withSheet("merged ranges", sheet("<mergeCells count=\"3\"><mergeCell ref=\"A1:B2\"/><mergeCell ref=\"$C$3:D4\"/><mergeCell ref=\"bad\"/></mergeCells>"),
                  QByteArray(), true);
        withSheet("links", sheet(Links), relationships(LinkRels), true);
        withSheet("links and merges with other children",
                  sheet("<mergeCells><mergeCell ref=\"A1:A2\"/></mergeCells><phoneticPr fontId=\"1\"/>" + Links
                            + "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>",
                        "<dimension ref=\"A1:B6\"/><sheetViews><sheetView workbookViewId=\"0\"><selection activeCell=\"B2\" sqref=\"B2\"/></sheetView></sheetViews>"
                        "<sheetFormatPr baseColWidth=\"10\" defaultRowHeight=\"16.5\"/><cols><col min=\"2\" max=\"3\" width=\"20.5\" hidden=\"1\" customWidth=\"1\"/></cols>"),
                  relationships(LinkRels), true);
        // Here r is bound to another namespace and q to that of relationships, so q:id is the
        // link's relationship and r:id is not. A path that went by the letters of the prefix would
        // mix them up.
        withSheet("links declaring their prefix, other prefixes",
                  sheet("<hyperlinks xmlns:q=\"" + RelNs + "\" xmlns:r=\"urn:other\"><hyperlink ref=\"A1\" q:id=\"rId1\"/><hyperlink ref=\"A2\" r:id=\"rId2\"/></hyperlinks>"
                        "<extLst><ext xmlns:x14=\"urn:x14\" uri=\"{1}\"><x14:a x14:b=\"\xC3\xA9\"/></ext></extLst>"),
                  relationships(LinkRels), true);
        // rId007 must not be taken for a link numbered 7, and rId1 occurs twice with different
        // targets, so both paths have to settle on the same one.
        withSheet("ids other than numbered ones, repeated",
                  sheet("<hyperlinks><hyperlink ref=\"A1\" r:id=\"rId007\"/><hyperlink ref=\"A2\" r:id=\"link\"/><hyperlink ref=\"A3\" r:id=\"rId1\"/><hyperlink ref=\"A4\" r:id=\"\"/></hyperlinks>"),
                  relationships(link("rId007", "https://a/") + link("link", "https://b/") + link("rId1", "https://c/") + link("rId1", "https://d/")), true);
        // The numbers 0 and 99999 lie outside what four entries would count up to, and rId2 comes
        // twice.
        withSheet("repeated numbered ids, far numbers",
                  sheet("<hyperlinks><hyperlink ref=\"A1\" r:id=\"rId2\"/><hyperlink ref=\"A2\" r:id=\"rId99999\"/><hyperlink ref=\"A3\" r:id=\"rId0\"/></hyperlinks>"),
                  relationships(link("rId2", "https://a/") + link("rId2", "https://b/") + link("rId99999", "https://c/") + link("rId0", "https://d/")), true);
        withSheet("a second cell table",
                  sheet("<sheetData><row r=\"9\"><c r=\"C9\"><v>5</v></c></row></sheetData>"), QByteArray(), true);
        withSheet("comment between children", sheet("<!-- c --><mergeCells><mergeCell ref=\"A1:B2\"/></mergeCells>"), QByteArray(), false);
        withSheet("line break in a value",
                  sheet("<hyperlinks><hyperlink ref=\"A1\" r:id=\"rId1\" tooltip=\"a\nb\"/></hyperlinks>"), relationships(LinkRels), false);
        withSheet("undeclared prefix on a link", sheet("<hyperlinks><hyperlink ref=\"A1\" z:id=\"rId1\"/></hyperlinks>"),
                  relationships(LinkRels), false);
        withSheet("mismatched end tag", sheet("<mergeCells><mergeCell ref=\"A1:B2\"></mergeCells>"), QByteArray(), false);
        withSheet("relationships with a comment", sheet(Links), relationships("<!-- c -->" + LinkRels), false);
        // The flag concerns the tokens alone, and the scanner takes a character reference in a
        // value.
        withSheet("relationships with a character reference", sheet(Links),
                  relationships(link("rId1", "https://example.org/&#65;") + link("rId2", "x")), true);
        // The closing tag follows directly on "<Relationship", so the last element never becomes a
        // tag.
        withSheet("malformed relationships", sheet(Links), relationships(LinkRels + "<Relationship"), false);
    }

    void readsAsTheXmlReader()
    {
        QFETCH(QByteArray, sharedStrings);
        QFETCH(QByteArray, sheetPart);
        QFETCH(QByteArray, sheetRels);
        QFETCH(bool, plain);
        // A package is plain only if every part varied by the rows is. An empty sheetRels means
        // the part is not written, so it has no say.
        bool scanned = scansPlainly(sheetPart) && (sheetRels.isEmpty() || scansPlainly(sheetRels));
        // A table in UTF-16 counts as not plain without being given to the scanner, which the rest
        // of the tests feed with UTF-8.
        if (!sharedStrings.startsWith("\xFF\xFE"))
            scanned = scanned && scansPlainly(sharedStrings);
        else
            scanned = false;
        // Checked before the results are compared. Otherwise a scanner that gave up on everything
        // would pass, because both runs would then go through the XML reader.
        QCOMPARE(scanned, plain);
        const QString path = m_dir.filePath(QStringLiteral("in.xlsx"));
        writePackage(path, sharedStrings, sheetPart, sheetRels);
        const QString byScanner = describe(path, m_dir.filePath(QStringLiteral("scanned.xlsx")), true);
        const QString byXmlReader = describe(path, m_dir.filePath(QStringLiteral("read.xlsx")), false);
        QCOMPARE(byScanner, byXmlReader);
    }

    // A sheet's part and its relationships read a piece at a time as they are inflated give what
    // the whole parts give, cells, layout, links, saved parts and errors alike, whatever the size
    // of the pieces; "pieced" tells whether the pieces could read them all, or left some part to
    // be read whole.
    void sheetReadInPiecesAsWhole_data()
    {
        QTest::addColumn<QByteArray>("sheetPart");
        QTest::addColumn<QByteArray>("sheetRels");
        QTest::addColumn<bool>("pieced");
        // Unlike sheet(), this leaves the cell table to the caller, so a row can malform it or
        // leave out its end. What stands after the table is passed ahead of what stands before it.
        const auto part = [](const QByteArray &cells, const QByteArray &after = QByteArray(),
                             const QByteArray &before = QByteArray()) {
            return Decl + "<worksheet xmlns=\"" + MainNs + "\" xmlns:r=\"" + RelNs + "\">" + before + cells + after
                + "</worksheet>";
        };
        QByteArray rows;
        // For i = 3 this gives shared string 2 in A3 and 7.5 in B3; the odd rows thus hold
        // fractions.
        for (int i = 1; i <= 6; ++i)
            rows += "<row r=\"" + QByteArray::number(i) + "\"><c r=\"A" + QByteArray::number(i) + "\" t=\"s\"><v>"
                + QByteArray::number(i - 1) + "</v></c><c r=\"B" + QByteArray::number(i) + "\"><v>"
                + QByteArray::number(i * 2.5) + "</v></c></row>";
        const QByteArray table = "<sheetData>" + rows + "</sheetData>";
        const QByteArray merges = "<mergeCells count=\"1\"><mergeCell ref=\"A1:B2\"/></mergeCells>";

        QTest::newRow("plain") << sheet(QByteArray()) << QByteArray() << true;
        QTest::newRow("merged ranges and links")
            << sheet(merges + Links, "<cols><col min=\"2\" max=\"3\" width=\"20.5\" hidden=\"1\"/></cols>")
            << relationships(PlainLinkRels) << true;
        QTest::newRow("prefixed, byte-order mark")
            << QByteArray("\xEF\xBB\xBF<x:worksheet xmlns:x=\"" + MainNs + "\"><x:sheetData>"
                          "<x:row r=\"1\"><x:c r=\"A1\"><x:v>1</x:v></x:c><x:c r=\"B1\" t=\"s\"><x:v>2</x:v></x:c></x:row>"
                          "<x:row r=\"2\"><x:c r=\"A2\"><x:v>3</x:v></x:c></x:row></x:sheetData></x:worksheet>")
            << QByteArray() << true;
        QTest::newRow("self-closing table") << part("<sheetData foo=\"1\"/>", merges) << QByteArray() << true;
        QTest::newRow("empty table") << part("<sheetData></sheetData>", merges) << QByteArray() << true;
        // The name occurs in an attribute value and at the start of a longer element name. Neither
        // may be taken for the beginning of the cell table.
        QTest::newRow("its name before it")
            << part(table, QByteArray(), "<sheetPr codeName=\"sheetData\"/><sheetDataX/><dimension ref=\"A1\"/>")
            << QByteArray() << true;
        // The text of the end tag stands in a comment, in a CDATA section and in a processing
        // instruction, where it closes nothing. Stopping at one of them would lose the rows after
        // it.
        QTest::newRow("end tag in a comment and in CDATA")
            << part("<sheetData><!-- </sheetData> -->" + rows
                    + "<row r=\"7\"><c r=\"A7\" t=\"str\"><v><![CDATA[a</sheetData>b]]></v></c></row><?pi </sheetData>?></sheetData>",
                    merges)
            << QByteArray() << true;
        // XML allows white space between the name and the ">" of an end tag.
        QTest::newRow("end tag with spaces") << part("<sheetData>" + rows + "</sheetData  \n>", merges) << QByteArray()
                                             << true;
        // Rows and cells without an r have to be placed by their order. The inline text comes in
        // two runs with a phonetic run between them, and some values have spaces around them.
        QTest::newRow("cell kinds")
            << part("<sheetData><row><c t=\"inlineStr\"><is><r><t>inline </t></r><rPh><t>x</t></rPh><r><t>one &amp; &#x4E2D;</t></r></is></c>"
                    "<c t=\"d\"><v>2023-01-05T08:30:00</v></c><c t=\"b\"><v> true </v></c><c t=\"e\"><v>#N/A</v></c>"
                    "<c><f>SUM(B1:B2)</f><v>3</v></c><c t=\"str\"><v>a_x0007_b</v></c><c/><c s=\"0\"></c></row>"
                    "<row><c r=\"C5\"><v> 7 </v></c></row>" + rows + "</sheetData>")
            << QByteArray() << true;
        // This one cell is longer than the pieces of 1 to 64 bytes, so its text has to be carried
        // over many of them.
        QTest::newRow("long inline text")
            << part("<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + QByteArray(5000, 'q')
                    + "</t></is></c></row>" + rows + "</sheetData>")
            << QByteArray() << true;
        QTest::newRow("UTF-16") << QByteArray("\xFF\xFE")
                                       + QByteArray(reinterpret_cast<const char *>(QString::fromUtf8(sheet(QByteArray())).utf16()),
                                                    sheet(QByteArray()).size() * 2)
                                << QByteArray() << false;
        // The scanner test takes such a sheet as plain, but in pieces the second table makes the
        // sheet be read whole.
        QTest::newRow("a second cell table")
            << part(table, "<sheetData><row r=\"9\"><c r=\"C9\" t=\"inlineStr\"><is><t>late</t></is></c></row></sheetData>")
            << QByteArray() << false;
        // The tag begins like the end tag of the table but has a longer name, and it stands after
        // the table has been closed.
        QTest::newRow("a longer end tag further on") << part(table, "<foo></sheetDataX></foo>") << QByteArray() << false;
        QTest::newRow("malformed end tag") << part("<sheetData>" + rows + "</sheetData x=\"1\">", merges) << QByteArray()
                                           << false;
        QTest::newRow("unclosed cell") << part("<sheetData>" + rows + "<row r=\"7\"><c r=\"A7\"><v>1</v></row></sheetData>")
                                       << QByteArray() << false;
        // "7A" names no cell, and it comes after good rows and an inline text. Whatever was taken
        // from those before the pieces gave up must not show in the result.
        QTest::newRow("malformed cell") << part("<sheetData>" + rows + "<row r=\"7\"><c r=\"A7\" t=\"inlineStr\"><is><t>i</t></is></c>"
                                               "<c r=\"7A\"><v>1</v></c></row></sheetData>")
                                        << QByteArray() << false;
        // The text ahead of the rows takes 222 bytes, so the cut falls a little before the middle
        // of the rows.
        QTest::newRow("truncated") << part("<sheetData>" + rows).left(200 + rows.size() / 2) << QByteArray() << false;
        QTest::newRow("no end tag") << part("<sheetData>" + rows) << QByteArray() << false;

        // Relationships.
        const QByteArray linked = sheet(Links);
        const QByteArray head = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
        // White space, a missing declaration, an empty target, another TargetMode and an element
        // without attributes are all within what the pieces can read.
        QTest::newRow("relationships: spaces, no declaration, odd attributes")
            << linked
            << QByteArray("\n " + head + "\n <Relationship Target=\"https://example.org/a\"  Id=\"rId1\" Type=\"t\"   />\n"
                          "<Relationship Id=\"rId2\" Target=\"\" TargetMode=\"Internal\"/><Relationship />"
                          "<Relationship Id=\"rId9\" Type=\"" + RelNs + "/hyperlink\" Target=\"x y\" TargetMode=\"External\"/>"
                          "</Relationships>\n\n")
            << true;
        // One target spans many small pieces, and rId1 and rId2 each occur 51 times, so the choice
        // among repeated ids must not depend on where a piece ends.
        QTest::newRow("relationships: many, long") << linked
                                                   << relationships(link("rId1", QByteArray(3000, 'u')) + link("rId2", "b")
                                                                    + PlainLinkRels.repeated(50))
                                                   << true;
        QTest::newRow("relationships: links holding references") << linked << relationships(LinkRels) << false;
        // Allowed in an attribute value, but it looks like the end of the tag to a search for ">".
        QTest::newRow("relationships: \">\" in a value") << linked << relationships(link("rId1", "a>b") + PlainLinkRels) << false;
        QTest::newRow("relationships: carriage return after the declaration")
            << linked << QByteArray(Decl).replace('\n', "\r\n") + head + LinkRels + "</Relationships>" << false;
        QTest::newRow("relationships: byte-order mark") << linked << "\xEF\xBB\xBF" + relationships(LinkRels) << false;
        QTest::newRow("relationships: apostrophe, reference, non-ASCII")
            << linked << relationships(link("rId1", "https://example.org/it's") + link("rId2", "a&amp;b") + link("rId3", "\xC3\xA9"))
            << false;
        QTest::newRow("relationships: repeated attribute")
            << linked << relationships("<Relationship Id=\"rId1\" Id=\"rId2\" Target=\"a\"/>" + LinkRels) << false;
        QTest::newRow("relationships: other attribute")
            << linked << relationships("<Relationship Id=\"rId1\" Target=\"a\" Other=\"1\"/>") << false;
        QTest::newRow("relationships: single quotes, line break")
            << linked << relationships("<Relationship Id='rId1' Target=\"a\"/><Relationship\nId=\"rId2\" Target=\"b\"/>") << false;
        QTest::newRow("relationships: element with content")
            << linked << relationships("<Relationship Id=\"rId1\" Target=\"a\"></Relationship>") << false;
        QTest::newRow("relationships: text after the root") << linked << relationships(LinkRels) + "x" << false;
        // The cut at 150 comes ten bytes after the root's start tag, inside the name of the first
        // element.
        QTest::newRow("relationships: truncated") << linked << relationships(LinkRels).left(150) << false;
        QTest::newRow("relationships: comment") << linked << relationships("<!-- c -->" + LinkRels) << false;
    }

    void sheetReadInPiecesAsWhole()
    {
        QFETCH(QByteArray, sheetPart);
        QFETCH(QByteArray, sheetRels);
        QFETCH(bool, pieced);
        const QByteArray six = "<si><t>one</t></si><si><t>two</t></si><si><t>three</t></si><si><t>four</t></si>"
                               "<si><t>five</t></si><si><t>six</t></si>";
        const QString path = m_dir.filePath(QStringLiteral("pieces.xlsx"));
        writePackage(path, strings(six), sheetPart, sheetRels);
        // The size 0 reads the parts whole. This is done once for the row and serves as the
        // reference for all the piece sizes.
        const QString whole = describe(path, m_dir.filePath(QStringLiteral("whole.xlsx")), true, 0);
        // A size of 1 splits every tag, reference and multi-byte character, 2 and 7 move the
        // borders to other places, and 64 can hold several tokens at once.
        for (int pieceBytes : {1, 2, 7, 64, XlsxPackage::DefaultPieceBytes}) {
            // The counters run on across loads, so they are reset before each one; otherwise one
            // whole reading would mark the sizes after it too.
            XlsxPackage::resetPartCounts();
            QCOMPARE(describe(path, m_dir.filePath(QStringLiteral("pieced.xlsx")), true, pieceBytes), whole);
            // No part read whole means that the pieces sufficed; any other number means that at
            // least one part was left to the whole reading.
            QCOMPARE(XlsxPackage::wholePartsRead() == 0, pieced);
        }
    }

    // The shared strings read a piece at a time as they are inflated give what the whole part
    // gives, whatever the size of the pieces; "pieced" tells whether pieces of a byte could read
    // it, or left it to be read whole (larger pieces may find no end tag where none should be).
    void sharedStringsReadInPiecesAsWhole_data()
    {
        QTest::addColumn<QByteArray>("sharedStrings");
        QTest::addColumn<bool>("pieced");
        const QByteArray six = "<si><t>one</t></si><si><t>two</t></si><si><t>three</t></si><si><t>four</t></si>"
                               "<si><t>five</t></si><si><t>six</t></si>";
        QTest::newRow("plain") << strings(six) << true;
        QTest::newRow("rich and phonetic runs, references, CDATA, empty texts")
            << strings("<si><r><rPr><b/></rPr><t>a</t></r><r><t xml:space=\"preserve\"> b&amp;</t></r></si>"
                       "<si><t>\xE6\x9D\xB1</t><rPh sb=\"0\" eb=\"1\"><t>x</t></rPh></si><si/><si><t/></si>"
                       "<si><t><![CDATA[<c> ]]></t></si><si><t>&#x1F600;_x0041_</t></si>")
            << true;
        QTest::newRow("prefixed names, byte-order mark")
            << QByteArray("\xEF\xBB\xBF<x:sst xmlns:x=\"" + MainNs + "\" uniqueCount=\"3\"><x:si><x:t>p</x:t></x:si>"
                          "<x:si><x:r><x:t>q</x:t></x:r></x:si><x:si><x:t>r</x:t></x:si></x:sst>")
            << true;
        QTest::newRow("spaces between texts, no declaration")
            << QByteArray("\n<sst xmlns=\"" + MainNs + "\">\n  <si><t>a</t></si>\n  <si><t>b</t></si>\n</sst>\n") << true;
        QTest::newRow("other children after the texts")
            << strings(six + "<extLst><ext uri=\"{1}\"><x/></ext></extLst>") << true;
        // Replaces both counts, as each is written as "9". The number must not decide how many
        // texts are read.
        QTest::newRow("counts far above the texts") << QByteArray(strings(six)).replace("\"9\"", "\"2000000000\"") << true;
        // The first replacement leaves uniqueCount alone, since its "Count" has a capital C; the
        // second then gives it a value that is no number.
        QTest::newRow("counts below the texts, not numbers")
            << QByteArray(strings(six)).replace("count=\"9\"", "count=\"1\"").replace("uniqueCount=\"9\"", "uniqueCount=\"x\"")
            << true;
        QTest::newRow("self-closing table") << QByteArray("<sst xmlns=\"" + MainNs + "\" count=\"4\"/>") << true;
        // Its end tag where no text ends: left to the whole part.
        QTest::newRow("end tag in CDATA")
            << strings(six.repeated(3) + "<si><t><![CDATA[x</si>y]]></t></si>" + six) << false;
        QTest::newRow("end tag in a comment") << strings("<si><t>a</t></si><!-- </si> -->" + six) << false;
        QTest::newRow("texts held in another element")
            << strings(six + "<extLst><ext><si><t>odd</t></si></ext></extLst>") << false;
        // The cut falls inside the uniqueCount attribute, so not even the root's start tag is
        // complete.
        QTest::newRow("truncated") << strings(six).left(150) << false;
        QTest::newRow("text after the root") << strings(six) + "x" << false;
        QTest::newRow("UTF-16")
            << QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char *>(QString::fromUtf8(strings(six)).utf16()), strings(six).size() * 2)
            << false;
    }

    void sharedStringsReadInPiecesAsWhole()
    {
        QFETCH(QByteArray, sharedStrings);
        QFETCH(bool, pieced);
        const QString path = m_dir.filePath(QStringLiteral("strings.xlsx"));
        writePackage(path, sharedStrings, sheet(QByteArray()), QByteArray());
        const QString whole = describe(path, m_dir.filePath(QStringLiteral("whole.xlsx")), true, 0);
        for (int pieceBytes : {1, 2, 7, 64, XlsxPackage::DefaultPieceBytes}) {
            XlsxPackage::resetPartCounts();
            QCOMPARE(describe(path, m_dir.filePath(QStringLiteral("pieced.xlsx")), true, pieceBytes), whole);
            if (pieceBytes == 1)
                QCOMPARE(XlsxPackage::wholePartsRead() == 0, pieced);
        }
    }

    // A large shared-string part is never held whole, and the room its counts ask for is taken
    // only as far as its size bears out: counts of two thousand million once asked for 16 GB.
    void sharedStringsHeldInPieces_data()
    {
        QTest::addColumn<QByteArray>("counts");
        QTest::newRow("true counts") << QByteArray("count=\"40000\" uniqueCount=\"40000\"");
        QTest::newRow("no counts") << QByteArray();
        QTest::newRow("counts far above the texts") << QByteArray("count=\"2000000000\" uniqueCount=\"2000000000\"");
    }
    void sharedStringsHeldInPieces()
    {
        QFETCH(QByteArray, counts);
        QByteArray texts;
        for (int i = 0; i < 40000; ++i)
            texts += "<si><t>text " + QByteArray::number(i) + "</t></si>";
        // The counts go into the root's start tag as they are; an empty value leaves the table
        // without any.
        const QByteArray part = Decl + "<sst xmlns=\"" + MainNs + "\" " + counts + ">" + texts + "</sst>";
        const QString path = m_dir.filePath(QStringLiteral("strings.xlsx"));
        writePackage(path, part, sheet(QByteArray()), QByteArray());
        XlsxPackage::setPartPieces(true, 64 * 1024);
        // A guard, because a failing check returns from the test early and the next tests need the
        // usual pieces.
        const auto restore = qScopeGuard([] { XlsxPackage::setPartPieces(true); });
        XlsxPackage::resetPartCounts();
        // Taken after the texts and the package have been built, so their memory is not counted as
        // held by the workbook.
        const qint64 before = heapBytesInUse();
        auto book = xlCreateXMLBookW();
        QVERIFY(book->load(path));
        // Measured while the book is alive and before any cell is read, so it shows what loading
        // alone keeps.
        const qint64 held = heapBytesInUse() - before;
        Worksheet *sheet = book->sheetAt(0);
        QVERIFY(sheet);
        QCOMPARE(sheet->readText(5, 0), QStringLiteral("text 5"));
        // The part has about 1.03 million bytes, so a quarter is slightly less than four pieces of
        // 64 KiB.
        QVERIFY2(XlsxPackage::mostPartBytesHeld() < part.size() / 4,
                 qPrintable(QStringLiteral("%1 of %2 bytes held").arg(XlsxPackage::mostPartBytesHeld()).arg(part.size())));
        QCOMPARE(XlsxPackage::wholePartsRead(), 0);
        // Each text of up to 10 characters takes 48 bytes and its place in the list 8: about 2.2 MB.
        QVERIFY2(held < 6 * 1024 * 1024, qPrintable(QStringLiteral("%1 bytes held").arg(held)));
        // Read whole, as before, the part is held at once.
        XlsxPackage::setPartPieces(false);
        // Without the reset the most bytes held could still come from the reading in pieces. The
        // exact match below also shows that the counter does follow real parts, which gives the
        // low figure above its meaning.
        XlsxPackage::resetPartCounts();
        QVERIFY(xlCreateXMLBookW()->load(path));
        QCOMPARE(XlsxPackage::mostPartBytesHeld(), qint64(part.size()));
    }

    // Mutated sheets and relationships (tokens put in, bytes taken out, parts cut short) read
    // in pieces as they read whole, whether the pieces take them or leave them to the whole part.
    void mutatedPartsReadInPiecesAsWhole()
    {
        const QByteArray six = "<si><t>one</t></si><si><t>two</t></si><si><t>three</t></si><si><t>four</t></si>"
                               "<si><t>five</t></si><si><t>six</t></si>";
        const QList<QByteArray> sheetTokens = {
            "<", ">", "/", "\"", " ", "\n", "x", "sheetData", "<sheetData>", "</sheetData>", "<x:sheetData>",
            "</x:sheetData>", "<row>", "</row>", "<c>", "</c>", "<c/>", "<v>", "</v>", "<f>1</f>", " r=\"A1\"", " t=\"s\"",
            "<c r=\"B2\" t=\"inlineStr\"><is><t>x</t></is></c>", "<!--", "-->", "<![CDATA[", "]]>", "&amp;", "&#x41;",
            "<?p?>", "<mergeCells><mergeCell ref=\"A1:B2\"/></mergeCells>",
            "<hyperlinks><hyperlink ref=\"A1\" r:id=\"rId1\"/></hyperlinks>"};
        const QList<QByteArray> relTokens = {"\"", " ", "\n", "\r", "'", "x", "/>", ">", "<", "&amp;", "Id=\"rId7\"",
                                             " TargetMode=\"External\"", "<Relationship Id=\"rId3\" Target=\"q\"/>",
                                             "</Relationships>"};
        const QByteArray sheetPart = sheet("<mergeCells><mergeCell ref=\"A1:B2\"/></mergeCells>" + Links);
        const QByteArray rels = relationships(PlainLinkRels);
        // A fixed seed makes every run go through the same mutations, so a failure can be
        // repeated.
        quint32 seed = 12345;
        const auto random = [&seed](int n) {
            // A linear congruential generator that relies on unsigned overflow wrapping at 32
            // bits. Its lowest bits repeat after short cycles, so eight are dropped before the
            // remainder is taken. The result runs from 0 to n - 1, and n must not be 0.
            seed = seed * 1664525u + 1013904223u;
            return int((seed >> 8) % uint(n));
        };
        const auto mutate = [&](QByteArray part, const QList<QByteArray> &tokens) {
            // One to four edits, drawn once at the start of the loop. They apply one after
            // another, so a later edit can hit a token put in by an earlier one.
            for (int edits = 1 + random(4); edits > 0; --edits) {
                // The place lies on an existing byte, so tokens go in before one and never after
                // the last.
                const int at = random(part.size());
                const int kind = random(4);
                // Half of the edits put in a token, a quarter take out one to eight bytes and a
                // quarter cut the end. A cut keeps three quarters of what follows the place: with
                // 1000 bytes and place 200, 200 + 600 = 800 stay.
                if (kind <= 1)
                    part.insert(at, tokens.at(random(tokens.size())));
                else if (kind == 2)
                    part.remove(at, 1 + random(8));
                else
                    part.truncate(at + (part.size() - at) * 3 / 4);
            }
            return part;
        };
        // Counts the readings that needed no whole part, out of 300 rounds with three sizes each,
        // so 900. The bounds at the end are a tenth and nine tenths of that.
        int pieced = 0;
        for (int round = 0; round < 300; ++round) {
            const QByteArray part = mutate(sheetPart, sheetTokens);
            // In about half of the rounds the relationships stay as they are, so that the mutated
            // sheet alone decides how the package is read.
            const QByteArray partRels = random(2) ? rels : mutate(rels, relTokens);
            const QString path = m_dir.filePath(QStringLiteral("mutated.xlsx"));
            writePackage(path, strings(six), part, partRels);
            const QString whole = describe(path, m_dir.filePath(QStringLiteral("whole.xlsx")), true, 0);
            for (int pieceBytes : {1, 5, 64}) {
                XlsxPackage::resetPartCounts();
                // The message carries the mutated parts themselves, since the round has no row
                // name to find it by.
                QVERIFY2(describe(path, m_dir.filePath(QStringLiteral("pieced.xlsx")), true, pieceBytes) == whole,
                         (part + "\n" + partRels).constData());
                pieced += XlsxPackage::wholePartsRead() == 0;
            }
        }
        // Both ways are taken often.
        QVERIFY2(pieced > 90 && pieced < 810, qPrintable(QString::number(pieced)));
    }

    // A large cell table or relationships part is never held whole: at most a few pieces of it and
    // the rest of the sheet.
    void sheetHeldInPieces()
    {
        QByteArray rows;
        // The last row is i = 20000, and 20000 % 6 is 2, so its second cell shows "three", which
        // is checked after the load.
        for (int i = 1; i <= 20000; ++i)
            rows += "<row r=\"" + QByteArray::number(i) + "\"><c r=\"A" + QByteArray::number(i) + "\"><v>"
                + QByteArray::number(i) + "</v></c><c r=\"B" + QByteArray::number(i) + "\" t=\"s\"><v>" + QByteArray::number(i % 6)
                + "</v></c></row>";
        const QByteArray part = Decl + "<worksheet xmlns=\"" + MainNs + "\" xmlns:r=\"" + RelNs + "\"><sheetData>" + rows
            + "</sheetData><mergeCells count=\"1\"><mergeCell ref=\"A1:B2\"/></mergeCells>" + Links + "</worksheet>";
        QByteArray links = PlainLinkRels;
        // Goes on from the two ids of PlainLinkRels, so the ids run from rId1 to rId20000 without
        // repeats, and the rId9 of Links is found here.
        for (int i = 3; i <= 20000; ++i)
            links += link("rId" + QByteArray::number(i), "https://example.org/" + QByteArray::number(i));
        const QByteArray rels = relationships(links);
        const QString path = m_dir.filePath(QStringLiteral("large.xlsx"));
        writePackage(path, strings("<si><t>one</t></si><si><t>two</t></si><si><t>three</t></si><si><t>four</t></si>"
                                   "<si><t>five</t></si><si><t>six</t></si>"),
                     part, rels);
        // Loads once in the given mode and turns the pieces on again. The counters are reset only
        // at the beginning, so the caller can read them after the call.
        const auto read = [&](bool pieces) {
            XlsxPackage::setPartPieces(pieces, 64 * 1024);
            XlsxPackage::resetPartCounts();
            auto book = xlCreateXMLBookW();
            QVERIFY(book->load(path));
            Worksheet *sheet = book->sheetAt(0);
            QVERIFY(sheet);
            QCOMPARE(sheet->endRow(), 20000);
            QCOMPARE(sheet->readNumber(19999, 0), 20000.0);
            QCOMPARE(sheet->readText(19999, 1), QStringLiteral("three"));
            QCOMPARE(sheet->mergedRangeCount(), 1);
            // Links has five elements, one of them with the ref "bad", which names no cells; four
            // are expected.
            QCOMPARE(sheet->hyperlinkCount(), 4);
            XlsxPackage::setPartPieces(true);
        };
        read(true);
        // Measured against the smaller of the two parts, so that holding either one whole would
        // break the bound.
        QVERIFY2(XlsxPackage::mostPartBytesHeld() < std::min(part.size(), rels.size()) / 8,
                 qPrintable(QStringLiteral("%1 of %2 bytes held").arg(XlsxPackage::mostPartBytesHeld()).arg(part.size())));
        QCOMPARE(XlsxPackage::wholePartsRead(), 0);
        // Read whole, as before, the part is held at once.
        read(false);
        // The counter gives the highest figure and not a sum, so the larger of the two parts sets
        // it.
        QCOMPARE(XlsxPackage::mostPartBytesHeld(), qint64(std::max(part.size(), rels.size())));
    }
};

// The moc output is included below because the test class is declared in this source file.
MIROVANE_TEST_GUILESS_MAIN(TstPlainXmlScanner)
#include "tst_plainxmlscanner.moc"
