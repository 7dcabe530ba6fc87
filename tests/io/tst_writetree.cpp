/*
 * Tests the JSON and XML tree writers by building small tables in memory, writing them to a text
 * stream and comparing the whole output as a string, so indentation, order and the final newline
 * all count. The data functions supply header, rows, options and expected text, and the matching
 * test function turns them into a dataset and options before calling the writer. Both writers read
 * dots in column names as nesting, but they order and merge columns differently, which is why
 * similar tables appear in both data sets. The remaining tests cover stored sample files, the
 * limits on reported problems and the escaping of strings.
 */
#include "data/Dataset.h"
#include "io/JsonWriter.h"
#include "io/XmlWriter.h"
#include "outputtestutil.h"
#include "testmain.h"

using outputtest::fixture;
using outputtest::streamOptions;
using outputtest::table;
using outputtest::written;

namespace {

using Rows = QList<QStringList>;

// The final newline is added because join puts one only between lines, and the expected output
// ends its last line too.
QString lines(const QStringList &l)
{
    return l.join('\n') + '\n';
}

const QString Declaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

} // namespace

// Lets Rows travel through addColumn and QFETCH as a test data type. The macro has to stand
// outside any namespace, so it follows the unnamed one.
Q_DECLARE_METATYPE(Rows)

class TstWriteTree : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these slots by name: a slot with a _data partner runs once for each row that
    // partner adds, the others run once. Renaming one of a pair breaks the link.
    void workedExample();
    void json_data();
    void json();
    void jsonTypes_data();
    void jsonTypes();
    void jsonIssueLimit();
    void jsonEscape_data();
    void jsonEscape();
    void xml_data();
    void xml();
    void xmlManyNamesChanged();
};

// Writes one dataset in both formats and compares each with its stored fixture. The same options
// object serves both calls, with the column types added only after the XML is written.
void TstWriteTree::workedExample()
{
    const Dataset d = table({"id", "_lang", "name.first", "name.last"}, {{"7", "en", "Ann", "Lee"}});
    WriteOptions options = streamOptions();
    options.removeEmpty = false;
    const QByteArray xml = written([&](QTextStream &s) { writeXml(s, d, options); });
    QCOMPARE(QString::fromUtf8(xml), QString::fromUtf8(fixture("worked_example.xml")));

    // Keys are column indexes from 0, while the messages about bad values count columns from 1.
    const JsonTypeMap strings{{0, JsonValueType::String}, {1, JsonValueType::String},
                              {2, JsonValueType::String}, {3, JsonValueType::String}};
    options.jsonTypes = strings;
    int issues = 0;
    const QByteArray json = written([&](QTextStream &s) { writeJson(s, d, options, &issues, nullptr); });
    QCOMPARE(QString::fromUtf8(json), QString::fromUtf8(fixture("worked_example.json")));
    QCOMPARE(issues, 0);
}

void TstWriteTree::json_data()
{
    // Each row must stream its values in this order and with these types, as QFETCH looks them up
    // by column name and type.
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<bool>("removeEmpty");
    QTest::addColumn<QString>("expected");

    // The first row has no value under b, so the object b goes as well; the second row has no
    // value at all and leaves no empty braces; the third keeps only b.d.
    QTest::newRow("remove empty drops cells, objects and rows")
        << QStringList{"a", "b.c", "b.d"} << Rows{{"1", "", ""}, {"", "", ""}, {"", "", "x"}} << true
        << lines({"[", "  {", "    \"a\": \"1\"", "  },", "  {", "    \"b\": {", "      \"d\": \"x\"", "    }",
                  "  }", "]"});
    QTest::newRow("keep empty")
        << QStringList{"a", "b"} << Rows{{"", ""}} << false
        << lines({"[", "  {", "    \"a\": \"\",", "    \"b\": \"\"", "  }", "]"});
    QTest::newRow("no rows") << QStringList{"a"} << Rows{} << true << lines({"[", "]"});
    QTest::newRow("nothing but empty cells") << QStringList{"a"} << Rows{{""}} << true << lines({"[", "]"});
    // Duplicate names are not merged: both members are written, in column order.
    QTest::newRow("same name twice") << QStringList{"a", "a"} << Rows{{"1", "2"}} << true
                                     << lines({"[", "  {", "    \"a\": \"1\",", "    \"a\": \"2\"", "  }", "]"});
    // A JSON member cannot be both a string and an object, so the "1" of column a is dropped in
    // favour of the object that a.b needs.
    QTest::newRow("prefix column loses its value")
        << QStringList{"a", "a.b"} << Rows{{"1", "2"}} << true
        << lines({"[", "  {", "    \"a\": {", "      \"b\": \"2\"", "    }", "  }", "]"});
    // a.b attaches to the first column a, which becomes an object and loses "1". The second a
    // stays a plain member and keeps "2".
    QTest::newRow("a path goes through the first of a name")
        << QStringList{"a", "a", "a.b"} << Rows{{"1", "2", "3"}} << true
        << lines({"[", "  {", "    \"a\": {", "      \"b\": \"3\"", "    },", "    \"a\": \"2\"", "  }", "]"});
    // The object a stands where its first column, index 0, puts it, ahead of x, and a.c joins it
    // there. The XML writer orders the same header the other way round.
    QTest::newRow("object order follows first column")
        << QStringList{"a.b", "x", "a.c"} << Rows{{"1", "2", "3"}} << true
        << lines({"[", "  {", "    \"a\": {", "      \"b\": \"1\",", "      \"c\": \"3\"", "    },",
                  "    \"x\": \"2\"", "  }", "]"});
    // Empty parts between dots are kept as keys. The name "." splits into two empty parts, so its
    // value lands inside the object that ".a" already opened, under the key "".
    QTest::newRow("empty parts are the key \"\"")
        << QStringList{"id", ".a", "b..c", "."} << Rows{{"1", "v", "w", "x"}} << true
        << lines({"[", "  {", "    \"id\": \"1\",", "    \"\": {", "      \"a\": \"v\",", "      \"\": \"x\"",
                  "    },", "    \"b\": {", "      \"\": {", "        \"c\": \"w\"", "      }", "    }", "  }", "]"});
    // Without a header the keys are column numbers counted from 1.
    QTest::newRow("headerless names are numbers")
        << QStringList{} << Rows{{"p", "q"}} << true
        << lines({"[", "  {", "    \"1\": \"p\",", "    \"2\": \"q\"", "  }", "]"});
}

void TstWriteTree::json()
{
    QFETCH(QStringList, header);
    QFETCH(Rows, rows);
    QFETCH(bool, removeEmpty);
    QFETCH(QString, expected);
    const Dataset d = table(header, rows);
    WriteOptions options = streamOptions();
    options.removeEmpty = removeEmpty;
    // Null is passed for both the issue count and the issue list, so callers that don't want them
    // can leave them out.
    const QByteArray bytes = written([&](QTextStream &s) { writeJson(s, d, options, nullptr, nullptr); });
    QCOMPARE(QString::fromUtf8(bytes), expected);
}

void TstWriteTree::jsonTypes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("issue");

    // The enum travels as an int, which needs no metatype declaration; jsonTypes() casts it back.
    const int boolean = int(JsonValueType::Boolean);
    const int number = int(JsonValueType::Number);
    // Surrounding spaces and letter case are ignored for booleans.
    QTest::newRow("boolean true") << boolean << " TRUE " << "true" << "";
    QTest::newRow("boolean one") << boolean << "1" << "true" << "";
    QTest::newRow("boolean zero") << boolean << "0" << "false" << "";
    // A number other than zero counts as true, not just 1.
    QTest::newRow("boolean five") << boolean << "5" << "true" << "";
    // A value that doesn't fit its type is written as null, so the output remains valid JSON, and
    // is reported with its text and column.
    QTest::newRow("boolean yes") << boolean << "yes" << "null" << "'yes' not of type Boolean in column 1.";
    QTest::newRow("boolean on") << boolean << "on" << "null" << "'on' not of type Boolean in column 1.";
    QTest::newRow("number exponent") << number << "1.5e3" << "1.5e3" << "";
    // An accepted number is copied with its spaces, which JSON allows around a value.
    QTest::newRow("number spaces kept") << number << " 12 " << " 12 " << "";
    QTest::newRow("number comma") << number << "1,5" << "null" << "'1,5' not of type Number in column 1.";
    // JSON numbers have no leading zeros, so copying 007 unchanged would make the document
    // invalid.
    QTest::newRow("number leading zero") << number << "007" << "null" << "'007' not of type Number in column 1.";
    QTest::newRow("raw") << int(JsonValueType::RawData) << "[1,2]" << "[1,2]" << "";
    // The slash is escaped too, which JSON permits but does not require.
    QTest::newRow("automatic is a string") << int(JsonValueType::Automatic) << "a/b" << "\"a\\/b\"" << "";
}

void TstWriteTree::jsonTypes()
{
    QFETCH(int, type);
    QFETCH(QString, value);
    QFETCH(QString, written);
    QFETCH(QString, issue);
    const Dataset d = table({"v"}, {{value}});
    int count = 0;
    QStringList issues;
    WriteOptions options = streamOptions();
    options.jsonTypes = JsonTypeMap{{0, JsonValueType(type)}};
    // The qualified name is needed here: the QString fetched as "written" hides the function of
    // that name.
    const QByteArray bytes = outputtest::written([&](QTextStream &s) { writeJson(s, d, options, &count, &issues); });
    QCOMPARE(QString::fromUtf8(bytes), lines({"[", "  {", "    \"v\": " + written, "  }", "]"}));
    // An empty issue text in the data means that no problem is expected.
    QCOMPARE(count, issue.isEmpty() ? 0 : 1);
    QCOMPARE(issues, issue.isEmpty() ? QStringList() : QStringList{issue});
}

// The count covers every bad value, while the list stops at five messages: seven bad cells give a
// count of 7 and messages for x0 to x4.
void TstWriteTree::jsonIssueLimit()
{
    Rows rows;
    for (int i = 0; i < 7; ++i)
        rows << QStringList{QString("x%1").arg(i)};
    const Dataset d = table({"n"}, rows);
    int count = 0;
    QStringList issues;
    WriteOptions options = streamOptions();
    options.jsonTypes = JsonTypeMap{{0, JsonValueType::Number}};
    outputtest::written([&](QTextStream &s) { writeJson(s, d, options, &count, &issues); });
    QCOMPARE(count, 7);
    QCOMPARE(issues.size(), 5);
    QCOMPARE(issues.last(), QString("'x4' not of type Number in column 1."));
}

void TstWriteTree::jsonEscape_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("short forms") << QString("\"\\/\b\t\n\f\r") << QString("\\\"\\\\\\/\\b\\t\\n\\f\\r");
    QTest::newRow("other control characters") << QString("a") + QChar(1) + QChar(0x1f) << QString("a\\u0001\\u001f");
    QTest::newRow("non-ascii unchanged") << QString::fromUtf8("\xC3\xA9") << QString::fromUtf8("\xC3\xA9");
}

void TstWriteTree::jsonEscape()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    // The leading :: picks the free function, as this method has the same name and would hide it.
    QCOMPARE(::jsonEscape(text), escaped);
    // Whatever the value, the document stays valid JSON.
    const Dataset d = table({"k" + text}, {{text}});
    // The text serves as key and value at once, so both go through escaping. A text with a dot
    // would not work here, since the key would be split into nested objects.
    const QByteArray bytes = written([&](QTextStream &s) { writeJson(s, d, streamOptions(), nullptr, nullptr); });
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    // Reading back through Qt's parser shows that the escapes also decode to the original text.
    QCOMPARE(doc.array().at(0).toObject().value("k" + text).toString(), text);
}

void TstWriteTree::xml_data()
{
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<bool>("removeEmpty");
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("above");
    QTest::addColumn<QString>("below");
    QTest::addColumn<QString>("expected");

    // Characters not allowed in a name are replaced or dropped: a space becomes a hyphen, a
    // leading ! vanishes and & becomes an underscore.
    QTest::newRow("names cleaned and text escaped")
        << QStringList{"a b", "!c", "d&e"} << Rows{{"<1>", "'2'", "\"&\""}} << true << "root" << "record" << ""
        << "" << lines({Declaration, "<root>", "  <record>", "    <a-b>&lt;1&gt;</a-b>", "    <c>&apos;2&apos;</c>",
                        "    <d_e>&quot;&amp;&quot;</d_e>", "  </record>", "</root>"});
    // A leading underscore marks an attribute. An empty attribute is left out even though
    // removeEmpty is false here, unlike an empty element.
    QTest::newRow("empty attribute skipped, a bare underscore the attribute _")
        << QStringList{"_a", "_", "b"} << Rows{{"", "z", "1"}} << false << "root" << "record" << "" << ""
        << lines({Declaration, "<root>", "  <record _=\"z\">", "    <b>1</b>", "  </record>", "</root>"});
    QTest::newRow("attribute with text")
        << QStringList{"x", "x._id"} << Rows{{"v", "1"}} << true << "root" << "record" << "" << ""
        << lines({Declaration, "<root>", "  <record>", "    <x id=\"1\">v</x>", "  </record>", "</root>"});
    // Beside the child b, the text of a moves to an attribute. The column a._value already takes
    // the name value, so the text goes under _value instead.
    QTest::newRow("own value becomes value attribute")
        << QStringList{"a", "a.b", "a._value"} << Rows{{"v", "w", "u"}} << true << "root" << "record" << "" << ""
        << lines({Declaration, "<root>", "  <record>", "    <a _value=\"v\" value=\"u\">", "      <b>w</b>",
                  "    </a>", "  </record>", "</root>"});
    // "_c b" cleans to c-b, but another column has exactly that name, so the changed one takes the
    // suffix _2 although it comes first. Of the two _a columns the last wins, giving 5, and the
    // empty _d is left out.
    QTest::newRow("attributes sorted, the last of a name kept, a name changed numbered")
        << QStringList{"_b", "_a", "_c b", "_c-b", "_a", "_d"} << Rows{{"1", "2", "3", "4", "5", ""}} << true
        << "root" << "record" << "" << ""
        << lines({Declaration, "<root>", "  <record a=\"5\" b=\"1\" c-b=\"4\" c-b_2=\"3\"/>", "</root>"});
    // Underscores are put in front until the name is free: value, _value and __value are taken by
    // columns, so the text of a ends up in ___value.
    QTest::newRow("own value beside attributes named value")
        << QStringList{"a", "a.__value", "a.b", "a._value", "a.___value"} << Rows{{"v", "t", "w", "u", "s"}} << true
        << "root" << "record" << "" << ""
        << lines({Declaration, "<root>", "  <record>", "    <a ___value=\"v\" __value=\"s\" _value=\"t\" value=\"u\">",
                  "      <b>w</b>", "    </a>", "  </record>", "</root>"});
    // An element is placed by its last column: x has index 1 and a reaches index 2 through a.c, so
    // x comes first.
    QTest::newRow("elements by highest column")
        << QStringList{"a.b", "x", "a.c"} << Rows{{"1", "2", "3"}} << true << "root" << "record" << "" << ""
        << lines({Declaration, "<root>", "  <record>", "    <x>2</x>", "    <a>", "      <b>1</b>", "      <c>3</c>",
                  "    </a>", "  </record>", "</root>"});
    QTest::newRow("keep empty")
        << QStringList{"a"} << Rows{{""}} << false << "root" << "record" << "" << ""
        << lines({Declaration, "<root>", "  <record>", "    <a></a>", "  </record>", "</root>"});
    // The text above the root is written line by line before it, and the text below goes inside
    // the root, indented, ahead of the first record.
    QTest::newRow("above and below text")
        << QStringList{"a"} << Rows{{"1"}} << true << "root" << "record" << "<!-- x -->\n<?p?>" << "<meta/>"
        << lines({Declaration, "<!-- x -->", "<?p?>", "<root>", "  <meta/>", "  <record>", "    <a>1</a>",
                  "  </record>", "</root>"});
    QTest::newRow("nested root and row paths")
        << QStringList{"a"} << Rows{{"1"}} << true << "p.q" << "r.s" << "" << ""
        << lines({Declaration, "<p>", "  <q>", "    <r>", "      <s>", "        <a>1</a>", "      </s>", "    </r>",
                  "  </q>", "</p>"});
    // The only row is empty and removed, yet the root is still written, since an XML document must
    // have a root element.
    QTest::newRow("empty table keeps its root element")
        << QStringList{"a"} << Rows{{""}} << true << "root" << "record" << "" << ""
        << lines({Declaration, "<root>", "</root>"});
    QTest::newRow("empty table nested root")
        << QStringList{"a"} << Rows{} << true << "a.b" << "record" << "" << ""
        << lines({Declaration, "<a>", "  <b></b>", "</a>"});
    // U+0001 and U+FFFF are not allowed in XML 1.0, even as character references, so they are
    // dropped; the tab is legal and stays.
    QTest::newRow("forbidden characters dropped")
        << QStringList{"a"} << Rows{{QString("x") + QChar(1) + QChar(0xFFFF) + "y\tz"}} << true << "root"
        << "record" << "" << ""
        << lines({Declaration, "<root>", "  <record>", "    <a>xy\tz</a>", "  </record>", "</root>"});
    // Covers both ends of the dropped range, U+007F and U+009F, in text and in attributes. U+00A0,
    // just past it, is kept.
    QTest::newRow("delete and the C1 controls dropped")
        << QStringList{"a", "_b"} << Rows{{QString("x") + QChar(0x7F) + "y" + QChar(0x85) + "z" + QChar(0x9F),
                                           QString(QChar(0x80)) + "w" + QChar(0xA0)}}
        << true << "root" << "record" << "" << ""
        << lines({Declaration, "<root>", "  <record b=\"w" + QString(QChar(0xA0)) + "\">", "    <a>xyz</a>",
                  "  </record>", "</root>"});
}

void TstWriteTree::xml()
{
    QFETCH(QStringList, header);
    QFETCH(Rows, rows);
    QFETCH(bool, removeEmpty);
    QFETCH(QString, root);
    QFETCH(QString, row);
    QFETCH(QString, above);
    QFETCH(QString, below);
    QFETCH(QString, expected);
    const Dataset d = table(header, rows);
    WriteOptions options = streamOptions();
    options.xmlAboveRoot = above;
    options.xmlRoot = root;
    options.xmlBelowRoot = below;
    options.xmlRow = row;
    options.removeEmpty = removeEmpty;
    const QByteArray bytes = written([&](QTextStream &s) { writeXml(s, d, options); });
    QCOMPARE(QString::fromUtf8(bytes), expected);
}

// Columns of one name that is no XML name are numbered apart, each its own element; the warning
// lists the first hundred changes and counts the others.
void TstWriteTree::xmlManyNamesChanged()
{
    // More than the hundred changes the warning lists, so that the remainder of 50 is counted.
    const int columns = 150;
    QStringList header;
    QStringList row;
    for (int c = 0; c < columns; ++c) {
        header << "1";
        row << QString::number(c);
    }
    QStringList warnings;
    const QByteArray bytes =
        written([&](QTextStream &s) { writeXml(s, table(header, {row}), streamOptions(), &warnings); });
    const QString text = QString::fromUtf8(bytes);
    // The first column takes the plain cleaned name and later ones a suffix from 2 up, so the
    // suffix is one more than the cell value: 1 sits in _1_2 and 149 in _1_150.
    QVERIFY(text.contains("    <_1>0</_1>\n    <_1_2>1</_1_2>\n"));
    QVERIFY(text.contains("    <_1_150>149</_1_150>\n  </record>"));
    // All changes are gathered in one warning, not one for each column.
    QCOMPARE(warnings.size(), 1);
    QVERIFY(warnings.first().contains("column '1': element '1' written as '_1'; column '1': element '1' written as "
                                      "'_1_2'; "));
    QVERIFY(warnings.first().contains("written as '_1_100'; and 50 other name(s)."));
    QVERIFY(!warnings.first().contains("'_1_101'"));
}

// The class is declared in a .cpp file, so its moc output has to be included after it, as the last
// line does.
MIROVANE_TEST_GUILESS_MAIN(TstWriteTree)
#include "tst_writetree.moc"
