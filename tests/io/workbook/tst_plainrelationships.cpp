/*
 * Checks a reader that takes relationship XML in a narrow, plain form and declines other texts.
 * Each table row pairs a text with the expected decision. The test compares that decision first,
 * and only for an accepted text does it parse the same string with QXmlStreamReader and compare
 * the entries of both. For a declined text the decision is all that is checked, so the row's flag
 * carries the whole expectation.
 */
#include "io/workbook/PlainRelationships.h"

#include "testmain.h"

#include <QXmlStreamReader>

using Entries = QVector<PlainRelationships::Entry>;

namespace {

// What an XML reader makes of the part, as the package reads any part: the Relationship
// elements' attributes, or false when the text is not well formed.
bool readWithXmlReader(const QString &xml, Entries *entries)
{
    // After an error the list keeps the elements met before it, so the entries count only when the
    // result is true.
    entries->clear();
    QXmlStreamReader reader(xml);
    reader.setNamespaceProcessing(true);
    while (!reader.atEnd()) {
        // With namespace processing on, name() is the local name, so a prefixed Relationship would
        // match as well. The depth of the element is not looked at.
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("Relationship")) {
            const QXmlStreamAttributes a = reader.attributes();
            // value() gives an empty string for an absent attribute, so a missing attribute and an
            // empty one compare equal, and attributes other than these four are dropped.
            entries->append({a.value(QLatin1String("Id")).toString(), a.value(QLatin1String("Type")).toString(),
                             a.value(QLatin1String("Target")).toString(),
                             a.value(QLatin1String("TargetMode")).toString()});
        }
    }
    // The loop ends at the end of the text and at an error alike; only hasError() tells them
    // apart. A text that stops too early counts as an error too.
    return !reader.hasError();
}

// Gives one line per entry with its four fields joined by bars, so a failed comparison shows where
// the lists differ. The row with the unknown attribute gives "r9|||".
QString describe(const Entries &entries)
{
    QStringList out;
    for (const PlainRelationships::Entry &e : entries)
        out.append(QStringList{e.id, e.type, e.target, e.targetMode}.join(QLatin1Char('|')));
    return out.join(QLatin1Char('\n'));
}

} // namespace

// Qt Test calls the slot ending in _data first and then the slot of the same name once for each
// row it added.
class TstPlainRelationships : public QObject
{
    Q_OBJECT

private slots:
    // Texts in the plain form are read as the XML reader reads them; every other text is left
    // to it (a text it refuses is never read here).
    void readsAsTheXmlReader_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<bool>("plain");
        const QString decl = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
        const QString open = QStringLiteral("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">");
        // The reference in the target has to come out decoded, as "q=1&r=2".
        const QString link = QStringLiteral("<Relationship Id=\"rId1\" Type=\"http://x/hyperlink\" Target=\"http://a.example/?q=1&amp;r=2\" TargetMode=\"External\"/>");
        const QString sheet = QStringLiteral("<Relationship Id=\"rId2\" Type=\"http://x/worksheet\" Target=\"worksheets/sheet1.xml\"/>");
        const QString close = QStringLiteral("</Relationships>");
        QTest::newRow("as written") << decl + open + link + sheet + close << true;
        QTest::newRow("no declaration, no namespace") << QStringLiteral("<Relationships>") + sheet + close << true;
        QTest::newRow("empty") << decl + open + close << true;
        QTest::newRow("white space between and after")
            << decl + QStringLiteral("\r\n") + open + QStringLiteral("\n  ") + link + QStringLiteral("\n\t") + sheet
                   + QStringLiteral("\n") + close + QStringLiteral("\n")
            << true;
        // Inside single quotes a double quote may stand as it is, so the value ends at the quote
        // character that opened it. The encoding name is given in small letters here.
        QTest::newRow("single quotes, other order, spaces before the end")
            << QStringLiteral("<?xml version='1.0' encoding='utf-8'?><Relationships><Relationship Target='a \"b\"' Id='r' Type='t' /></Relationships>")
            << true;
        // References are decoded once: "&amp;amp;" becomes "&amp;" and not "&". A bare ">" and
        // "]]" are allowed in an attribute value.
        QTest::newRow("every predefined reference and others' characters")
            << open + QStringLiteral("<Relationship Id=\"&lt;&gt;&quot;&apos;&amp;amp;\" Target=\"caf\u00e9 \u6771 > ]]\"/>") + close
            << true;
        QTest::newRow("unknown attribute, missing ones")
            << open + QStringLiteral("<Relationship Extra=\"x\" Id=\"r9\"/>") + close << true;
        QTest::newRow("standalone no") << QStringLiteral("<?xml version=\"1.0\" standalone=\"no\"?>") + open + sheet + close
                                       << true;
        // Left to the XML reader.
        QTest::newRow("comment") << open + QStringLiteral("<!-- c -->") + sheet + close << false;
        // An XML reader would match these by their local names; the prefixes alone make the text
        // one to decline.
        QTest::newRow("prefixed names")
            << QStringLiteral("<p:Relationships xmlns:p=\"u\"><p:Relationship Id=\"a\" Target=\"b\"/></p:Relationships>")
            << false;
        QTest::newRow("prefixed attribute") << open + QStringLiteral("<Relationship x:Id=\"a\" xmlns:x=\"u\"/>") + close
                                            << false;
        // XML turns a literal tab or line break in an attribute value into a space, so copying the
        // characters would give another value than the XML reader does.
        QTest::newRow("tab in a value") << open + QStringLiteral("<Relationship Id=\"a\tb\"/>") + close << false;
        QTest::newRow("line break in a value") << open + QStringLiteral("<Relationship Id=\"a\nb\"/>") + close << false;
        QTest::newRow("character reference") << open + QStringLiteral("<Relationship Id=\"&#65;\"/>") + close << false;
        QTest::newRow("unknown reference") << open + QStringLiteral("<Relationship Id=\"&nbsp;\"/>") + close << false;
        QTest::newRow("repeated attribute") << open + QStringLiteral("<Relationship Id=\"a\" Id=\"b\"/>") + close << false;
        // Well formed and equal in meaning to the self-closing form, but still outside the plain
        // form, as are the spaces around "=" below.
        QTest::newRow("element with an end tag")
            << open + QStringLiteral("<Relationship Id=\"a\"></Relationship>") + close << false;
        QTest::newRow("other element") << open + QStringLiteral("<Other Id=\"a\"/>") + sheet + close << false;
        QTest::newRow("longer name") << open + QStringLiteral("<RelationshipX Id=\"a\"/>") + close << false;
        QTest::newRow("spaces around =") << open + QStringLiteral("<Relationship Id = \"a\"/>") + close << false;
        QTest::newRow("no space between attributes")
            << open + QStringLiteral("<Relationship Id=\"a\"Type=\"b\"/>") + close << false;
        QTest::newRow("unquoted value") << open + QStringLiteral("<Relationship Id=a/>") + close << false;
        QTest::newRow("< in a value") << open + QStringLiteral("<Relationship Id=\"a<b\"/>") + close << false;
        QTest::newRow("unclosed value") << open + QStringLiteral("<Relationship Id=\"a/>") + close << false;
        QTest::newRow("no end of the root") << decl + open + sheet << false;
        QTest::newRow("text after the root") << open + sheet + close + QStringLiteral("x") << false;
        QTest::newRow("second root") << open + close + open + close << false;
        QTest::newRow("other version") << QStringLiteral("<?xml version=\"1.1\"?>") + open + close << false;
        QTest::newRow("other encoding") << QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>") + open + close
                                        << false;
        QTest::newRow("document type") << QStringLiteral("<!DOCTYPE Relationships>") + open + close << false;
        QTest::newRow("byte-order mark") << QChar(0xFEFF) + open + sheet + close << false;
        QTest::newRow("control character") << open + QStringLiteral("<Relationship Id=\"a\u0001\"/>") + close << false;
        QTest::newRow("root attribute") << QStringLiteral("<Relationships a=\"b\">") + close << false;
        QTest::newRow("empty root element") << QStringLiteral("<Relationships/>") << false;
    }

    void readsAsTheXmlReader()
    {
        QFETCH(QString, xml);
        QFETCH(bool, plain);
        Entries entries;
        // Compared before anything else, so a wrongly accepted or declined text fails here
        // whatever the entries hold.
        QCOMPARE(PlainRelationships::read(xml, &entries), plain);
        if (!plain)
            return;
        Entries expected;
        // An accepted text also has to be well formed for the XML reader; otherwise there would be
        // nothing to compare with.
        QVERIFY(readWithXmlReader(xml, &expected));
        QCOMPARE(describe(entries), describe(expected));
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so the output of
// moc has to be included after it.
MIROVANE_TEST_GUILESS_MAIN(TstPlainRelationships)
#include "tst_plainrelationships.moc"
