/*
 * Checks how list, point, number, text and colour values are stored in XML attributes and read
 * back. The table-driven tests put a raw string on a fresh element and compare what the typed
 * reader returns, so damaged, missing and older forms are covered as well as the current one. The
 * write tests go the other way: they store a value, check the raw attribute, then read it back.
 * Each test builds its own document, so no state passes between them.
 */
#include "graph/DocumentValues.h"

#include "testmain.h"

#include <QDomDocument>

namespace {

// Stands bare between the items of a stored list or point; inside an item it has to be written as
// %1F.
const QChar US(0x1F);

// A null value leaves the attribute out, while an empty one sets it to "". The "missing" and
// "empty" rows depend on this difference. The element becomes the document's root, so call this
// once per document.
QDomElement elementWith(QDomDocument &doc, const QString &name, const QString &value)
{
    QDomElement e = doc.createElement(QStringLiteral("e"));
    if (!value.isNull())
        e.setAttribute(name, value);
    doc.appendChild(e);
    return e;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot named like another plus _data supplies that
// test's rows, so the two names must stay paired.
class TstDocumentValues : public QObject
{
    Q_OBJECT

private slots:
    void stringLists_data();
    void stringLists();
    void listWriteForms_data();
    void listWriteForms();
    void points_data();
    void points();
    void scalars_data();
    void scalars();
    void reals_data();
    void reals();
    void colors();
    void valueElements();
};

void TstDocumentValues::stringLists_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("missing") << QString() << QStringList();
    QTest::newRow("empty") << QString("") << QStringList();
    // One separator makes two items: n items take n - 1 separators.
    QTest::newRow("two empty items") << QString(US) << QStringList{QString(), QString()};
    QTest::newRow("separator") << QString("a%20b") + US + "c" << QStringList{"a b", "c"};
    // Items are decoded after the split, so a caret that comes out of %5E is text and does not
    // divide the item.
    QTest::newRow("encoded caret survives") << QString("x%5Ey") + US + "z" << QStringList{"x^y", "z"};
    // With no separator present, bare carets divide the items, and the trailing one still yields a
    // last, empty item.
    QTest::newRow("legacy caret lists") << QString("a^b^") << QStringList{"a", "b", ""};
    QTest::newRow("encoded separator is no separator") << QString("p%1Fq") << QStringList{QString("p") + US + "q"};
}

void TstDocumentValues::stringLists()
{
    QFETCH(QString, raw);
    QFETCH(QStringList, expected);
    QDomDocument doc;
    const QDomElement e = elementWith(doc, "l", raw);
    QCOMPARE(stringListAttribute(e, "l"), expected);
}

void TstDocumentValues::listWriteForms_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("raw");
    QTest::newRow("none") << QStringList() << false << QString();
    // A single empty item would be stored as "", which reads back as no items, so nothing is
    // written.
    QTest::newRow("one empty item") << QStringList{QString()} << false << QString();
    QTest::newRow("two empty items") << QStringList{QString(), QString()} << true << QString(US);
    QTest::newRow("caret and separator inside") << QStringList{"a^b", QString("c") + US} << true
                                                << QString("a%5Eb") + US + "c%1F";
    // Encoding works on UTF-8 bytes: the one accented letter becomes two escapes, %C3%A9.
    QTest::newRow("non-ASCII and quotes") << QStringList{QString::fromUtf8("\xc3\xa9\"<")} << true
                                          << QString("%C3%A9%22%3C");
}

void TstDocumentValues::listWriteForms()
{
    QFETCH(QStringList, items);
    QFETCH(bool, written);
    QFETCH(QString, raw);
    QDomDocument doc;
    QDomElement e = elementWith(doc, "x", QString());
    setStringListAttribute(e, "l", items);
    // Checked separately because QCOMPARE treats a null and an empty string as equal, so the
    // comparison of the raw text cannot tell a missing attribute from an empty one.
    QCOMPARE(e.hasAttribute("l"), written);
    QCOMPARE(e.attribute("l"), raw);
    // The unwritten lists are left out: one empty item would come back as an empty list.
    if (written)
        QCOMPARE(stringListAttribute(e, "l"), items);
}

// A point is taken whole or not at all: one bad coordinate, or a count other than two, gives (0,
// 0) and not a half-read point.
void TstDocumentValues::points_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QPointF>("expected");
    QTest::newRow("current form") << QString("12.5") + US + "-3" << QPointF(12.5, -3);
    QTest::newRow("legacy caret") << QString("120^-45.5") << QPointF(120, -45.5);
    // %2B decodes to a plus sign, so the number parsed is 1.23457e+06.
    QTest::newRow("exponent") << QString("1.23457e%2B06") + US + "0" << QPointF(1234570, 0);
    QTest::newRow("one item") << QString("5") << QPointF(0, 0);
    QTest::newRow("three items") << QString("1") + US + "2" + US + "3" << QPointF(0, 0);
    QTest::newRow("not a number") << QString("a") + US + "2" << QPointF(0, 0);
    QTest::newRow("missing") << QString() << QPointF(0, 0);
    QTest::newRow("infinite") << QString("inf") + US + "2" << QPointF(0, 0);
    QTest::newRow("not a number text") << QString("1") + US + "nan" << QPointF(0, 0);
    QTest::newRow("overflowing exponent") << QString("1e999") + US + "2" << QPointF(0, 0);
    // The scene rounds positions to ints when it snaps and places items: huge ones once overflowed.
    QTest::newRow("at the limit") << QString("-1e9") + US + "1e9" << QPointF(-1e9, 1e9);
    QTest::newRow("huge x") << QString("1.4e98") + US + "2" << QPointF(0, 0);
    // Finite, but beyond a 32-bit int, whose lowest value is about -2.1e9; the valid x of 1 is
    // dropped with it.
    QTest::newRow("huge negative y") << QString("1") + US + "-3e9" << QPointF(0, 0);
    QTest::newRow("largest double") << QString("1.7976931348623157e308") + US + "0" << QPointF(0, 0);
}

void TstDocumentValues::points()
{
    QFETCH(QString, raw);
    QFETCH(QPointF, expected);
    QDomDocument doc;
    const QDomElement e = elementWith(doc, "p", raw);
    QCOMPARE(pointAttribute(e, "p"), expected);
}

// Each raw text is read as an int, a string and a bool. The bool has no column: its default and
// expected value are the int ones compared with 0, so -42 must read as true.
void TstDocumentValues::scalars_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<int>("intDefault");
    QTest::addColumn<int>("intValue");
    QTest::addColumn<QString>("text");
    QTest::newRow("number") << QString("-42") << 7 << -42 << QString("-42");
    QTest::newRow("missing gives default") << QString() << 7 << 7 << QString();
    QTest::newRow("empty gives default") << QString("") << 7 << 7 << QString("");
    QTest::newRow("not a number gives default") << QString("abc") << 7 << 7 << QString("abc");
    // The text is all digits but exceeds 2147483647; it must give the default, not a wrapped or
    // clamped number.
    QTest::newRow("beyond 32 bits gives default") << QString("99999999999") << 3 << 3 << QString("99999999999");
    QTest::newRow("encoded text") << QString("a%0Ab%25") << 0 << 0 << QString("a\nb%");
}

void TstDocumentValues::scalars()
{
    QFETCH(QString, raw);
    QFETCH(int, intDefault);
    QFETCH(int, intValue);
    QFETCH(QString, text);
    QDomDocument doc;
    const QDomElement e = elementWith(doc, "v", raw);
    QCOMPARE(intAttribute(e, "v", intDefault), intValue);
    QCOMPARE(stringAttribute(e, "v"), text);
    QCOMPARE(boolAttribute(e, "v", intDefault != 0), intValue != 0);
}

// The test passes 10.0 as the default, so a row expecting 10.0 says that the raw text was refused
// or absent.
void TstDocumentValues::reals_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<double>("expected");
    QTest::newRow("decimal point") << QString("1.5") << 1.5;
    QTest::newRow("encoded exponent") << QString("1e%2B06") << 1e6;
    QTest::newRow("missing") << QString() << 10.0;
    // The whole text is refused, not cut to 1 at the comma.
    QTest::newRow("comma is no decimal point") << QString("1,5") << 10.0;
    // Values no stored option can use give the default.
    QTest::newRow("infinity") << QString("inf") << 10.0;
    QTest::newRow("negative infinity") << QString("-inf") << 10.0;
    QTest::newRow("not a number") << QString("nan") << 10.0;
    QTest::newRow("overflow") << QString("1e400") << 10.0;
}

void TstDocumentValues::reals()
{
    QFETCH(QString, raw);
    QFETCH(double, expected);
    QDomDocument doc;
    const QDomElement e = elementWith(doc, "r", raw);
    QCOMPARE(realAttribute(e, "r", 10.0), expected);
}

void TstDocumentValues::colors()
{
    QDomDocument doc;
    QDomElement e = elementWith(doc, "x", QString());
    setColorAttribute(e, "c", Qt::white);
    // Unlike a list's, a colour's separators are themselves encoded, so the attribute holds no
    // bare 0x1F.
    QCOMPARE(e.attribute("c"), QString("255%1F255%1F255"));
    // The default differs from the stored colour, so white can only come from the attribute.
    QCOMPARE(colorAttribute(e, "c", Qt::black), QColor(Qt::white));
    setColorAttribute(e, "d", QColor());
    // An invalid colour writes nothing, which lets the reader below fall back to its default.
    QVERIFY(!e.hasAttribute("d"));
    QCOMPARE(colorAttribute(e, "d", Qt::white), QColor(Qt::white));
    // Reals keep every digit: the value written reads back exactly.
    setRealAttribute(e, "r", 1234.5678);
    QCOMPARE(realAttribute(e, "r", 0), 1234.5678);
    setRealAttribute(e, "big", 1.0e21);
    QCOMPARE(realAttribute(e, "big", 0), 1.0e21);
    // An exponent's plus sign must not stand bare in the attribute; the readers take it as %2B.
    QVERIFY(!e.attribute("big").contains('+'));
    QCOMPARE(charAttribute(e, "missing", '*'), QChar('*'));
}

void TstDocumentValues::valueElements()
{
    QDomDocument doc;
    QDomElement meta = doc.createElement("meta");
    doc.appendChild(meta);
    addValueElement(doc, meta, "notes", QString());
    addValueElement(doc, meta, "locale", "en_GB");
    addIntValueElement(doc, meta, "version", 83);
    addValueElement(doc, meta, "bad", "abc");
    QVERIFY(firstChildElement(meta, "notes").isElement());
    // A null value still creates the element, only without its value attribute.
    QVERIFY(!firstChildElement(meta, "notes").hasAttribute("value"));
    QCOMPARE(childValue(meta, "locale"), QString("en_GB"));
    QCOMPARE(childValue(meta, "missing", "dflt"), QString("dflt"));
    QCOMPARE(childIntValue(meta, "version", 1), 83);
    QCOMPARE(childIntValue(meta, "missing", 5), 5);
    // A value that is present but no number gives 0 here, not the default 5, which serves for a
    // missing element. intAttribute differs: it gives its default for "abc".
    QCOMPARE(childIntValue(meta, "bad", 5), 0);
    // Searching under a null element gives a null element, so lookups can be chained without
    // checking the parent.
    QVERIFY(firstChildElement(QDomElement(), "x").isNull());
}

MIROVANE_TEST_GUILESS_MAIN(TstDocumentValues)
#include "tst_documentvalues.moc"
