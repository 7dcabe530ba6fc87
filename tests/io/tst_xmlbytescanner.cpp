/*
 * Checks the byte-level XML reading against the stream reader, which serves as the reference. A
 * data table pairs each document with whether it must be read straight. The main test runs those
 * documents through both readers under two range settings and in both array modes, then compares
 * columns, rows and finished tables. Two further tests cover what a declined read leaves behind
 * and how the root's content is cut into child elements.
 */
#include "io/XmlByteScanner.h"
#include "io/XmlReader.h"

#include "data/Dataset.h"
#include "data/ReadTable.h"

#include "TableRows.h"
#include "ThreadLimit.h"
#include "testmain.h"

using Rows = QList<QStringList>;

namespace {

// The table an input makes of what the reader found: its columns, and the rows it handed over as
// it read (compact) or gave at the end (lists).
Dataset tableOf(TreeColumns &columns, TreeRows &rows, ReadTable::CompactRowsAsRead *asRead, bool ignoreEmpty)
{
    Dataset table;
    fillTableFromTree(table, columns, rows, ignoreEmpty, asRead);
    return table;
}

// Builds one record with depth elements inside each other, then a shallow record that must still
// come out right after it. nested(2) gives <r><x><e0 a="0"><e1
// a="1">v</e1></e0></x><x><b>1</b></x></r>. With r and x, depth + 2 elements are open at the
// innermost text, so 990 means 992.
QByteArray nested(int depth)
{
    QByteArray bytes = "<r><x>";
    for (int i = 0; i < depth; ++i)
        bytes += "<e" + QByteArray::number(i) + " a=\"" + QByteArray::number(i) + "\">";
    bytes += "v";
    // End tags run from the innermost out, or the document would not be well-formed.
    for (int i = depth - 1; i >= 0; --i)
        bytes += "</e" + QByteArray::number(i) + ">";
    return bytes + "</x><x><b>1</b></x></r>";
}

// The names are numbered, so no attribute repeats and only their count can decide the outcome:
// manyAttributes(2) gives <r><x a0="0" a1="1"/></r>.
QByteArray manyAttributes(int count)
{
    QByteArray bytes = "<r><x";
    for (int i = 0; i < count; ++i)
        bytes += " a" + QByteArray::number(i) + "=\"" + QByteArray::number(i) + "\"";
    return bytes + "/></r>";
}

} // namespace

// The bytes read straight make the table the stream reader makes of their text, or are left to
// it: the cases where the two could part.
class TstXmlByteScanner : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before the test of the same name and calls that test once for each row.
    // The column names and types must match its QFETCH lines.
    void readsAsTheStreamReader_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("straight");
        // With straight true the bytes must be read and agree with the stream reader. With false
        // they must only be left unread; what the stream reader makes of them is not checked.
        const auto row = [](const char *name, const QByteArray &bytes, bool straight) {
            QTest::newRow(name) << bytes << straight;
        };
        row("records", "<r><x><a>1</a><b>2</b></x><x><b>3</b><c>4</c></x><x><d>5</d></x></r>", true);
        row("declaration", "<?xml version='1.0' encoding='utf-8' standalone='yes' ?>\n<r><x><a>1</a></x></r>\n", true);
        row("declaration without an encoding", "<?xml version=\"1.0\"?><r><x><a>1</a></x></r>", true);
        // Tab, line feed and carriage return written as references are kept in an attribute, where
        // the bare characters would be normalized to spaces. Leading zeros do not count:
        // &#0000066; is B.
        row("references", "<r><x a=\"&lt;&gt;&amp;&quot;&apos;&#9;&#10;&#13;\">&#65;&#x1F600;&#x10FFFF;&#x85;&amp;x"
                          "&#0000066;</x></r>",
            true);
        // The first section ends at the first "]]>", so its text is a<b>]] with two brackets kept.
        row("CDATA in and between records",
            "<r><![CDATA[ top ]]><x><![CDATA[a<b>]]]]><a>1</a><![CDATA[]]>c</x> <![CDATA[]]></r>", true);
        row("comments and instructions in and between records",
            "<!-- before --><?p before?><r><!-- c1 --><?t  d1  ?><x><!----><?t?><a>1<!-- in -->2</a><?u x\ty?></x>"
            "<?xml-stylesheet href='s'?></r><!-- after --><?p after?>\n",
            true);
        row("text between records", "<r>  head <x><a>1</a></x> middle &amp; more <x/>tail</r>", true);
        row("quoting of attributes",
            "<r><x a='1\"' b=\"'2\" c = \"3\"\n d\t=\t'4' e=\"&quot;'\" f=''><g h=\">/\"/></x></r>", true);
        row("attributes in the order of their names", "<r><x z=\"1\" a=\"2\" m=\"3\" A=\"4\" a1=\"5\" _a=\"6\"/></r>", true);
        // U+00A0 and U+2028 are spaces to QChar::isSpace but not white space to XML, so the two
        // readers could differ over whether such a record is blank.
        row("white space alone", "<r><x> </x><x>\n\t</x><x>&#32;</x><x>\xC2\xA0</x><x>\xE2\x80\xA8</x></r>", true);
        row("mixed content", "<r><x>a<b>1</b>c<b>2</b> d <!--x--> e </x></r>", true);
        row("names with colons",
            "<r xmlns=\"u\" xmlns:p=\"v\"><p:x p:a=\"1\" xml:lang=\"en\"><p:y>2</p:y><_:z>3</_:z></p:x></r>", true);
        row("dots, dashes and underscores in names",
            "<r><x.y _a=\"1\" b.c=\"2\"><__b>2</__b><_1>3</_1><a-b.c>4</a-b.c></x.y><n><_1>a</_1></n><n>b</n></r>", true);
        row("repeated names", "<r><x><a>1</a><a>2</a><a>3</a><a><_1>q</_1></a><b><c>1</c></b><b><c>2</c><c>3</c></b></x></r>",
            true);
        // XML turns both \r\n and a lone \r into one \n before parsing, so the text a\r\nb\rc
        // becomes a\nb\nc.
        row("line ends", "<r>\r\n<x a=\"1\r\n2\r3\n4\">a\r\nb\rc</x>\r<x><![CDATA[a\r\nb\rc]]><!--a\r\nb\rc--><?p a\r\nb\rc?></x></r>",
            true);
        // U+FFFD is a legitimate character here, although decoding also puts it in place of bad
        // bytes. U+1F600 takes four bytes in UTF-8 and two units in a QString.
        row("characters beyond ASCII", "<r><x><a>Chlo\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xEF\xBF\xBD \x7F \xC2\x85</a></x></r>",
            true);
        row("empty root", "<r/>", true);
        row("empty root with end tag", "<r >\n</r >", true);
        row("empty records", "<r><x/><x></x><x a=\"\"/></r>", true);
        row("nested deeply", nested(200), true);
        row("nested near the deepest", nested(990), false);
        row("nested too deeply", nested(1001), false);
        row("sixty-three attributes", manyAttributes(63), true);
        row("sixty-four attributes", manyAttributes(64), false);
        row("cut short", "<r><x><a>1</a></x><x><a>", false);
        row("cut short in a tag", "<r><x><a>1</a></x><x a=\"1", false);
        // E9 opens a three-byte sequence in UTF-8, but '<' follows it.
        row("invalid byte", "<r><x>caf\xE9</x></r>", false);
        // These three bytes are well-formed UTF-8, yet XML does not allow the character.
        row("U+FFFE", "<r><x>\xEF\xBF\xBE</x></r>", false);
        row("control character", "<r><x>\x01</x></r>", false);
        row("NUL", QByteArray("<r><x>\0</x></r>", 14), false);
        // Being declined does not mean being malformed: this document, the one with a document
        // type and the one with a name beyond ASCII are all proper XML.
        row("another encoding declared", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r><x>a</x></r>", false);
        row("UTF-8 declared another way", "<?xml version=\"1.0\" encoding=\"utf8\"?><r><x>a</x></r>", false);
        row("version 1.1", "<?xml version=\"1.1\"?><r><x>a</x></r>", false);
        row("declaration not at the start", " <?xml version=\"1.0\"?><r><x>a</x></r>", false);
        row("byte-order mark", "\xEF\xBB\xBF<r><x>a</x></r>", false);
        row("document type", "<!DOCTYPE r><r><x>a</x></r>", false);
        row("declared entity", "<!DOCTYPE r [<!ENTITY e \"v\">]><r><x>&e;</x></r>", false);
        row("undeclared entity", "<r><x>&e;</x></r>", false);
        row("bare ampersand", "<r><x>a & b</x></r>", false);
        row("reference to no character", "<r><x>&#1;</x></r>", false);
        row("upper-case hexadecimal mark", "<r><x>&#X41;</x></r>", false);
        row("end tags mismatched", "<r><x><a>1</b></x></r>", false);
        row("attribute twice", "<r><x a=\"1\" a=\"2\"/></r>", false);
        row("attributes run together", "<r><x a=\"1\"b=\"2\"/></r>", false);
        row("attribute unquoted", "<r><x a=1/></r>", false);
        row("'<' in an attribute", "<r><x a=\"<\"/></r>", false);
        row("'--' in a comment", "<r><!-- a -- b --></r>", false);
        row("comment ending '--->'", "<r><x><!-- a ---></x></r>", false);
        row("']]>' in text", "<r><x>a]]>b</x></r>", false);
        row("name of three parts", "<r><a:b:c/></r>", false);
        row("name beyond ASCII", "<r><caf\xC3\xA9>1</caf\xC3\xA9></r>", false);
        row("name starting with a digit", "<r><1a/></r>", false);
        row("space after '/'", "<r><y/ ></r>", false);
        row("instruction named xml", "<r><?xml x?></r>", false);
        row("instruction without space", "<r><?p?x?></r>", false);
        row("text after the root", "<r/>x", false);
        row("second root", "<r/><r/>", false);
        row("no root", "<!-- c -->", false);
        row("nothing", "", false);
    }

    void readsAsTheStreamReader()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, straight);
        for (const qint64 range : {qint64(0), qint64(1)}) {
            // Every record a range of its own, on as many threads as there are.
            const ThreadLimit limit(0, range);
            for (const bool longMode : {false, true}) {
                // Made anew for each mode, because the loop below leaves rowsAsRead pointing at an
                // object that ends with its own pass.
                XmlReader::Options options;
                options.arraysAsRows = longMode;
                TreeColumns expectedColumns, columns;
                TreeRows expectedRows, rows;
                QString error;
                const bool expectedOk =
                    XmlReader::read(QString::fromUtf8(bytes), options, expectedColumns, expectedRows, error);
                const XmlReader::Straight read = XmlReader::readUtf8(bytes, options, columns, rows);
                QCOMPARE(read == XmlReader::Straight::Read, straight);
                if (!straight)
                    continue;
                // Checked only for rows read straight, since a failed reference read would leave
                // nothing valid to compare with.
                QVERIFY2(expectedOk, qPrintable(error));
                QCOMPARE(columns.names(), expectedColumns.names());
                QCOMPARE(rows, expectedRows);

                // The same handed over as read, empty rows kept or dropped.
                for (const bool ignoreEmpty : {false, true}) {
                    ReadTable::CompactRowsAsRead expectedAsRead(ignoreEmpty), asRead(ignoreEmpty);
                    options.rowsAsRead = &expectedAsRead;
                    // The columns and rows still hold what the earlier reads left, so both readers
                    // are also tried with outputs already used.
                    QVERIFY(XmlReader::read(QString::fromUtf8(bytes), options, expectedColumns, expectedRows, error));
                    // Switched before the second read; otherwise both readers would hand their
                    // rows to the same object.
                    options.rowsAsRead = &asRead;
                    QVERIFY(XmlReader::readUtf8(bytes, options, columns, rows) == XmlReader::Straight::Read);
                    const Dataset expected = tableOf(expectedColumns, expectedRows, &expectedAsRead, ignoreEmpty);
                    const Dataset table = tableOf(columns, rows, &asRead, ignoreEmpty);
                    QCOMPARE(table.header(), expected.header());
                    QCOMPARE(allRows(table), allRows(expected));
                }
            }
        }
    }

    // A read left to the stream reader hands nothing over.
    void declinedReadHandsNothingOver()
    {
        const ThreadLimit limit(0, 1);
        ReadTable::CompactRowsAsRead asRead;
        XmlReader::Options options;
        options.rowsAsRead = &asRead;
        TreeColumns columns;
        TreeRows rows;
        // Three good records come before the one with the undeclared entity, and each is a range
        // of its own, so there are rows that could be handed over before the failure is known.
        const QByteArray bytes = "<r><x><a>1</a></x><x><a>2</a></x><x><a>3</a></x><x>&e;</x></r>";
        QVERIFY(XmlReader::readUtf8(bytes, options, columns, rows) == XmlReader::Straight::Declined);
        QCOMPARE(asRead.size(), 0);
        QCOMPARE(columns.size(), 0);
        QVERIFY(rows.isEmpty());
    }

    // The light scan that cuts the root's content before its elements follows the markup that
    // may hold '<' and '>' of its own.
    void childStartsFollowMarkup()
    {
        // The bytes begin inside the root, without its start tag. Elements start at 0, 63 and 67
        // and the root's end tag at 74; <y/> lies within the first child, and each other <x> is
        // inside a comment, a CDATA section or an instruction.
        const QByteArray bytes = "<x a=\"/>\" b='>'><y/></x><!-- <x> --><![CDATA[<x>]]><?p <x>?> t <z/><w></w></r>";
        std::vector<const char *> starts;
        const char *rootEnd = nullptr;
        QVERIFY(XmlByteScanner::childStarts(bytes.constData(), bytes.constData() + bytes.size(), starts, rootEnd));
        std::vector<qint64> offsets;
        for (const char *start : starts)
            offsets.push_back(start - bytes.constData());
        QCOMPARE(offsets, (std::vector<qint64>{0, bytes.indexOf("<z/>"), bytes.indexOf("<w>")}));
        // The end reported is the '<' of the root's end tag, not the byte after it.
        QCOMPARE(rootEnd - bytes.constData(), qint64(bytes.indexOf("</r>")));
        starts.clear();
        // The same content without the root's end tag must fail, even though its children are
        // complete.
        QVERIFY(!XmlByteScanner::childStarts(bytes.constData(), bytes.constData() + bytes.indexOf("</r>"), starts,
                                             rootEnd));
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its moc output is included below, after the
// definition it needs.
MIROVANE_TEST_GUILESS_MAIN(TstXmlByteScanner)
#include "tst_xmlbytescanner.moc"
