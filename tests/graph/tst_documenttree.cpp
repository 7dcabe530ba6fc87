#include "graph/DocumentTree.h"

#include "HeapBytes.h"
#include "testmain.h"

#include <QDomDocument>
#include <QTextCodec>

namespace {

// The element and everything below it, one element a line: its tag, then each attribute the DOM
// holds with its value (and whether that is null), in the DOM's order of names.
QStringList sortedAttributeNames(const QDomElement &element)
{
    const QDomNamedNodeMap attributes = element.attributes();
    QStringList names;
    for (int i = 0; i < attributes.count(); ++i)
        names.append(attributes.item(i).nodeName());
    names.sort();
    return names;
}

void describeDom(const QDomElement &element, int depth, QStringList *lines)
{
    QString line = QString(depth, QLatin1Char(' ')) + element.tagName();
    for (const QString &name : sortedAttributeNames(element)) {
        const QString value = QDomElement(element).attributeNode(name).value();
        line += QStringLiteral(" %1=[%2]%3").arg(name, value, value.isNull() ? QStringLiteral("null") : QString());
    }
    lines->append(line);
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        describeDom(child, depth + 1, lines);
}

// The same of the tree, asking for the names the DOM holds; an attribute the DOM lacks shows in
// the count.
void describeTree(const DocumentTree::Element &element, const QDomElement &dom, int depth, QStringList *lines)
{
    QString line = QString(depth, QLatin1Char(' ')) + element.tagName();
    const QStringList names = sortedAttributeNames(dom);
    for (const QString &name : names) {
        QString value;
        if (!element.attribute(name, &value))
            line += QStringLiteral(" %1 missing").arg(name);
        else
            line += QStringLiteral(" %1=[%2]%3").arg(name, value, value.isNull() ? QStringLiteral("null") : QString());
    }
    if (element.attributeCount() != names.size())
        line += QStringLiteral(" (%1 attributes)").arg(element.attributeCount());
    lines->append(line);
    DocumentTree::Element child = element.firstChildElement();
    QDomElement domChild = dom.firstChildElement();
    for (; !child.isNull() && !domChild.isNull(); child = child.nextSiblingElement(), domChild = domChild.nextSiblingElement())
        describeTree(child, domChild, depth + 1, lines);
    if (!child.isNull() || !domChild.isNull())
        lines->append(QStringLiteral("children differ below %1").arg(element.tagName()));
}

QByteArray utf16(const QString &text)
{
    return QTextCodec::codecForName("UTF-16LE")->fromUnicode(QChar(QChar::ByteOrderMark) + text);
}

} // namespace

class TstDocumentTree : public QObject
{
    Q_OBJECT

private slots:
    void parsesAsTheDom_data();
    void parsesAsTheDom();
    void descendantsInDocumentOrder();
    void attributesSetLater();
    void manyElementsTakeLittleRoom();
    void endOrdinals();
    void elementsGivenUpLetTheirRoomGo();
};

// Every text is parsed by the tree and by the DOM: the same refusal (message, line, column), or the
// same document type, elements, tags and attributes.
void TstDocumentTree::parsesAsTheDom_data()
{
    QTest::addColumn<QByteArray>("text");
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE Mirovane>\n";
    QTest::newRow("items") << head + "<root version=\"83\"><meta><version value=\"83\"/></meta><notes>"
                                     "<note id=\"1\" pos_v12=\"10\xee\x80\x9f" "20\"><text>n</text></note>"
                                     "<note id=\"2\" comment=\"a%20b\"/></notes><connections/></root>";
    QTest::newRow("a name given twice") << head + "<root><e a=\"1\" b=\"x\" a=\"2\"/></root>";
    QTest::newRow("empty and missing values") << head + "<root><e a=\"\" b=''/></root>";
    QTest::newRow("references") << head + "<root><e a=\"&amp;&lt;&#233;&#x41;&quot;\">&amp;x</e></root>";
    QTest::newRow("comments, instructions, sections")
        << head + "<!-- c --><root><?pi data?><e><![CDATA[<x>]]><!-- inside --></e>text<f/></root><!-- after -->";
    QTest::newRow("whitespace") << head + "<root>\n  <e a=\" spaced \"/>\n  <f>\n</f>\n</root>\n\n";
    QTest::newRow("no document type") << QByteArray("<root><e/></root>");
    QTest::newRow("another document type") << QByteArray("<!DOCTYPE Other SYSTEM \"other.dtd\"><root/>");
    QTest::newRow("undeclared reference with an outside type")
        << QByteArray("<!DOCTYPE Mirovane SYSTEM \"x.dtd\"><root><e>&foo;</e></root>");
    QTest::newRow("long attribute list with repeats") << [] {
        QByteArray text = "<!DOCTYPE Mirovane><root><e";
        for (int i = 0; i < 300; ++i)
            text += " a" + QByteArray::number(i % 250) + "=\"" + QByteArray::number(i) + "\"";
        return text + "/></root>";
    }();
    QTest::newRow("text after the root") << head + "<root/>x";
    QTest::newRow("element after the root") << head + "<root/><root/>";
    QTest::newRow("unclosed element") << head + "<root><e></root>";
    QTest::newRow("stray end tag") << head + "<root></e></root>";
    QTest::newRow("text ends inside") << head + "<root><e a=\"1";
    QTest::newRow("no element") << head;
    QTest::newRow("whitespace only") << QByteArray("  \n ");
    QTest::newRow("undeclared entity") << head + "<root>&nothing;</root>";
    QTest::newRow("bad character reference") << head + "<root a=\"&#xD800;\"/>";
    QTest::newRow("invalid UTF-8") << head + "<root a=\"\xff\xfe\"/>";
    QTest::newRow("Latin-1 declared")
        << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><!DOCTYPE Mirovane><root a=\"\xe9\"/>");
    QTest::newRow("UTF-16") << utf16(QStringLiteral("<!DOCTYPE Mirovane><root a=\"\u00e9\u4e00\"><e/></root>"));
    QTest::newRow("UTF-16 broken") << utf16(QStringLiteral("<!DOCTYPE Mirovane><root a=\"1\"><e></root>"));
    QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf<!DOCTYPE Mirovane><root/>");
}

void TstDocumentTree::parsesAsTheDom()
{
    QFETCH(QByteArray, text);
    QDomDocument dom;
    QString domMessage;
    int domLine = -1;
    int domColumn = -1;
    const bool domParsed = dom.setContent(text, false, &domMessage, &domLine, &domColumn);
    DocumentTree tree;
    QString message;
    int line = -1;
    int column = -1;
    const bool parsed = tree.parse(text, &message, &line, &column);
    QCOMPARE(parsed, domParsed);
    if (!parsed) {
        QCOMPARE(message, domMessage);
        QCOMPARE(line, domLine);
        QCOMPARE(column, domColumn);
        QCOMPARE(tree.elementCount(), 0);
        return;
    }
    QCOMPARE(tree.doctypeName(), dom.doctype().name());
    QStringList expected;
    QStringList lines;
    const QDomElement root = dom.documentElement();
    QCOMPARE(tree.documentElement().isNull(), root.isNull());
    if (root.isNull())
        return;
    describeDom(root, 0, &expected);
    describeTree(tree.documentElement(), root, 0, &lines);
    QCOMPARE(lines, expected);
    QCOMPARE(tree.elementCount(), expected.size());
}

void TstDocumentTree::descendantsInDocumentOrder()
{
    const QByteArray text = "<r><v id=\"1\"><v id=\"2\"><w/><v id=\"3\"/></v></v><x><v id=\"4\"/></x><v id=\"5\"/>"
                            "<y/></r>";
    DocumentTree tree;
    QString message;
    int line = 0;
    int column = 0;
    QVERIFY(tree.parse(text, &message, &line, &column));
    QDomDocument dom;
    QVERIFY(dom.setContent(text));
    for (const QString &tag : {QStringLiteral("v"), QStringLiteral("w"), QStringLiteral("none")}) {
        QStringList found;
        for (const DocumentTree::Element &e : tree.documentElement().descendants(tag))
            found.append(e.tagName() + e.attribute(QStringLiteral("id")));
        QStringList expected;
        const QDomNodeList nodes = dom.documentElement().elementsByTagName(tag);
        for (int i = 0; i < nodes.size(); ++i)
            expected.append(nodes.at(i).toElement().tagName() + nodes.at(i).toElement().attribute(QStringLiteral("id")));
        QCOMPARE(found, expected);
    }
    const DocumentTree::Element first = tree.documentElement().firstChildElement(QStringLiteral("v"));
    QCOMPARE(first.descendants(QStringLiteral("v")).size(), size_t(2));
    QVERIFY(DocumentTree::Element().descendants(QStringLiteral("v")).empty());
}

// Attributes given after the parse (those of long lists set aside) replace a value of the same
// name and add the others; the rest of the element stays.
void TstDocumentTree::attributesSetLater()
{
    DocumentTree tree;
    QString message;
    int line = 0;
    int column = 0;
    QVERIFY(tree.parse("<r><e a=\"1\" b=\"2\"/><f/></r>", &message, &line, &column));
    DocumentTree::Element e = tree.element(1);
    QCOMPARE(e.tagName(), QStringLiteral("e"));
    e.setAttribute(QStringLiteral("a"), QStringLiteral("one"));
    e.setAttribute(QStringLiteral("new"), QStringLiteral("n"));
    QCOMPARE(e.attribute(QStringLiteral("a")), QStringLiteral("one"));
    QCOMPARE(e.attribute(QStringLiteral("b")), QStringLiteral("2"));
    QCOMPARE(e.attribute(QStringLiteral("new")), QStringLiteral("n"));
    QCOMPARE(e.attributeCount(), 3);
    QCOMPARE(tree.element(2).attributeCount(), 0);
    QVERIFY(!tree.element(2).hasAttribute(QStringLiteral("new")));
}

// The items' elements of a large document, parsed: a DOM tree held about 2,000 bytes for each note
// of three attributes and a child holding text, which the read held beside the items it made.
void TstDocumentTree::manyElementsTakeLittleRoom()
{
    const int count = 20000;
    QByteArray text = "<!DOCTYPE Mirovane><root><notes>";
    for (int i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(i);
        text += "<note id=\"" + n + "\" x=\"" + n + "\" y=\"0\"><text>n</text></note>";
    }
    text += "</notes></root>";
    const qint64 before = heapBytesInUse();
    DocumentTree tree;
    QString message;
    int line = 0;
    int column = 0;
    QVERIFY(tree.parse(text, &message, &line, &column));
    const qint64 perNote = (heapBytesInUse() - before) / count;
    QCOMPARE(tree.elementCount(), 2 + 2 * count);
    QCOMPARE(tree.element(2 * count).attribute(QStringLiteral("x")), QString::number(count - 1));
    QVERIFY2(perNote < 256, qPrintable(QStringLiteral("%1 bytes a note").arg(perNote)));
}

// The element and everything below it are the ordinals from its own up to its end.
void TstDocumentTree::endOrdinals()
{
    const QByteArray text = "<r><v id=\"1\"><v id=\"2\"><w/><v id=\"3\"/></v></v><x><v id=\"4\"/></x><v id=\"5\"/>"
                            "<y/></r>";
    DocumentTree tree;
    QString message;
    int line = 0;
    int column = 0;
    QVERIFY(tree.parse(text, &message, &line, &column));
    // r v1 v2 w v3 x v4 v5 y
    const QList<int> ends{9, 5, 5, 4, 5, 7, 7, 8, 9};
    for (int ordinal = 0; ordinal < tree.elementCount(); ++ordinal)
        QCOMPARE(tree.element(ordinal).endOrdinal(), ends.at(ordinal));
    QCOMPARE(DocumentTree::Element().endOrdinal(), -1);
}

// A reader done with a run of elements gives their attributes up: they answer as elements without
// any, the others keep theirs (in a block given up in part too), tags and places stay, and the room
// of whole blocks goes.
void TstDocumentTree::elementsGivenUpLetTheirRoomGo()
{
    const int count = 5000;
    QByteArray text = "<!DOCTYPE Mirovane><root><meta a=\"m\"/><notes>";
    for (int i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(i);
        text += "<note id=\"" + n + "\" x=\"" + n + "\" y=\"0\"><text>n</text></note>";
    }
    text += "</notes></root>";
    DocumentTree tree;
    QString message;
    int line = 0;
    int column = 0;
    QVERIFY(tree.parse(text, &message, &line, &column));
    const qint64 whole = tree.bytesHeld();
    const DocumentTree::Element notes = tree.documentElement().firstChildElement(QStringLiteral("notes"));
    // As the document's reader gives them up: each note and everything before it in the group.
    int released = notes.ordinal() + 1;
    int read = 0;
    const int kept = count - 3;
    for (DocumentTree::Element e = notes.firstChildElement(QStringLiteral("note")); read < kept;
         e = e.nextSiblingElement(QStringLiteral("note")), ++read) {
        QCOMPARE(e.attribute(QStringLiteral("id")), QString::number(read));
        tree.release(released, e.endOrdinal());
        released = e.endOrdinal();
    }
    const DocumentTree::Element first = notes.firstChildElement(QStringLiteral("note"));
    // A note of a block given up whole (the first block holds the root, never given up).
    const DocumentTree::Element inside = tree.element(1 + 3 * 1024 / 2 * 2);
    QCOMPARE(inside.tagName(), QStringLiteral("note"));
    QVERIFY(!inside.hasAttribute(QStringLiteral("id")));
    QCOMPARE(inside.attributeCount(), 0);
    QCOMPARE(inside.nextSiblingElement().tagName(), QStringLiteral("note"));
    QCOMPARE(inside.firstChildElement().tagName(), QStringLiteral("text"));
    DocumentTree::Element e = first;
    for (int i = 0; i < kept; ++i)
        e = e.nextSiblingElement(QStringLiteral("note"));
    for (int i = kept; i < count; ++i, e = e.nextSiblingElement(QStringLiteral("note"))) {
        QCOMPARE(e.attribute(QStringLiteral("id")), QString::number(i));
        QCOMPARE(e.attribute(QStringLiteral("x")), QString::number(i));
        QCOMPARE(e.attributeCount(), 3);
    }
    QVERIFY(e.isNull());
    // The root and the meta element lie in the first block, never given up.
    QCOMPARE(tree.documentElement().firstChildElement(QStringLiteral("meta")).attribute(QStringLiteral("a")),
             QStringLiteral("m"));
    QCOMPARE(tree.elementCount(), 3 + 2 * count);
    // What stays is an element's place (16 bytes) and the blocks not wholly given up.
    const qint64 left = tree.bytesHeld();
    QVERIFY2(left * 2 < whole, qPrintable(QStringLiteral("%1 of %2 bytes held").arg(left).arg(whole)));
    QVERIFY2(left / count < 48, qPrintable(QStringLiteral("%1 bytes a note").arg(left / count)));
}

MIROVANE_TEST_MAIN(TstDocumentTree)
#include "tst_documenttree.moc"
