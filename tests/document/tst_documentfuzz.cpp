#include "document/DocumentReader.h"
#include "document/DocumentWriter.h"
#include "graph/BatchSettings.h"
#include "graph/Connection.h"
#include "graph/GraphScene.h"
#include "graph/Node.h"
#include "graph/NodeLinks.h"
#include "transform/Transform.h"
#include "transform/TransformRegistry.h"
#include "transforms/AllTransforms.h"

#include "testmain.h"

#include <QDir>
#include <QXmlStreamReader>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

// Damaged documents made deterministically from the fixtures and from a document holding every
// element kind and every transform kind. Each goes through the reader, which must either report
// one of its messages or read a graph that can be walked and saved again.
class TstDocumentFuzz : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void damagedDocuments_data();
    void damagedDocuments();
    void deeplyNested();
    void nestingCountedThroughAnyMarkup_data();
    void nestingCountedThroughAnyMarkup();
    void internalSubsetRefused_data();
    void internalSubsetRefused();
    void bareDocumentTypeRead_data();
    void bareDocumentTypeRead();
    void hugePositionsSnapped();
    void longChainReadPromptly();
    void manyUnnamedFilesNamedOnce();
    void manyAttributesCompareFewPairs_data();
    void manyAttributesCompareFewPairs();
    void veryLongListsReadAsBefore_data();
    void veryLongListsReadAsBefore();
    void veryLongListValues_data();
    void veryLongListValues();
    void veryLongListErrors_data();
    void veryLongListErrors();
    void refusalsAfterLongListsPlacedAsWritten_data();
    void refusalsAfterLongListsPlacedAsWritten();

private:
    bool read(GraphScene &scene, const QByteArray &text, DocumentReader::Result *result);
    void checkReadGraph(GraphScene &scene);
    QByteArray mutate(const QString &kind, int base, int parameter) const;

    QTemporaryDir m_dir;
    TransformRegistry m_registry;
    QList<QByteArray> m_bases;
    QStringList m_baseNames;
};

namespace {

// Every attribute of an element in a document text: name="value".
const QRegularExpression &attributePattern()
{
    static const QRegularExpression pattern(QStringLiteral("([A-Za-z_]+)=\"([^\"]*)\""));
    return pattern;
}

// Replaces the values of the attributes whose index (counting every attribute in the text) the
// selector accepts.
QByteArray replaceAttributeValues(const QByteArray &text, const std::function<QString(int, const QString &, const QString &)> &with)
{
    const QString source = QString::fromLatin1(text);
    QString out;
    int last = 0;
    int index = 0;
    QRegularExpressionMatchIterator it = attributePattern().globalMatch(source);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += source.midRef(last, m.capturedStart(2) - last);
        out += with(index++, m.captured(1), m.captured(2));
        last = m.capturedEnd(2);
    }
    out += source.midRef(last);
    return out.toLatin1();
}

} // namespace

void TstDocumentFuzz::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_registry = allTransformKinds();
    QVERIFY(m_registry.count() > 0);

    // A document with every element kind, one transform of every kind fed by an input.
    QString body = QStringLiteral(
        "<meta><version value=\"83\"/><notes value=\"n%0Ao\"/><snap_to_grid value=\"1\"/></meta>"
        "<inputs><input id=\"1\" path=\"/data/in.csv\" schema_col_name=\"a\x1f" "b%5Ec\" fixed_widths=\"1\x1f" "2\"/>"
        "<input id=\"2\" text=\"a%2Cb%0A1%2C2\" pos_v12=\"0\x1f" "200\"/></inputs><transforms>");
    QString connections;
    int id = 10;
    for (const auto &prototype : m_registry.prototypes()) {
        body += QStringLiteral("<transform id=\"%1\" name=\"%2\" pos_v12=\"300\x1f%3\"/>")
                    .arg(id)
                    .arg(prototype->typeName())
                    .arg(id * 10);
        if (prototype->maxInputs() >= 1)
            connections += QStringLiteral("<connection start_id=\"1\" end_id=\"%1\"/>").arg(id);
        if (prototype->maxInputs() >= 2)
            connections += QStringLiteral("<connection start_id=\"2\" end_id=\"%1\"/>").arg(id);
        ++id;
    }
    body += QStringLiteral("</transforms><outputs><output id=\"3\" path=\"/out/o.csv\" multi_file_column=\"2\"/></outputs>"
                           "<charts><chart id=\"4\" chart_type=\"2\" chart_y_columns=\"1*0\x1f" "1*1\"/></charts>"
                           "<notes><note id=\"5\" comment=\"hello\" color=\"1%1F2%1F3\" arrow=\"2\"/></notes>"
                           "<connections><connection start_id=\"10\" end_id=\"3\"/>"
                           "<connection start_id=\"1\" end_id=\"4\"/>")
        + connections
        + QStringLiteral("</connections><batch_values><batch_value row=\"1\" alias=\"in\" value=\"%2Fx.csv\"/>"
                         "</batch_values><batch_logging verbose=\"1\" enabled=\"1\" path=\"%2Flog\" mode=\"0\"/>");
    const QByteArray seed = "<!DOCTYPE Mirovane>\n<root>" + body.toLatin1() + "</root>\n";
    GraphScene scene;
    DocumentReader::Result result;
    QVERIFY2(read(scene, seed, &result), qPrintable(result.errorMessage));
    QVERIFY2(result.transformReport.isEmpty(), qPrintable(result.transformReport));
    QCOMPARE(scene.transformNodes().size(), m_registry.count());
    BatchSettings batch;
    batch.setValue(1, "in", "/x.csv");
    m_bases << DocumentWriter::documentText(scene, "notes", batch, "/doc/full.transform", true);
    m_baseNames << QStringLiteral("full");

    const QDir fixtures(QStringLiteral(MIROVANE_FIXTURES "/documents"));
    for (const QString &name : fixtures.entryList({"*.transform"}, QDir::Files, QDir::Name)) {
        QFile file(fixtures.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        m_bases << file.readAll();
        m_baseNames << name;
    }
}

bool TstDocumentFuzz::read(GraphScene &scene, const QByteArray &text, DocumentReader::Result *result)
{
    const QString path = m_dir.filePath(QStringLiteral("fuzz.transform"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(text);
    file.close();
    DocumentReader::Services services;
    services.registry = &m_registry;
    BatchSettings batch;
    return DocumentReader::readDocument(&scene, path, &batch, services, result);
}

QByteArray TstDocumentFuzz::mutate(const QString &kind, int base, int parameter) const
{
    QByteArray text = m_bases.at(base);
    QRandomGenerator random(quint32(base * 7919 + parameter));
    const QList<QByteArray> lines = text.split('\n');
    if (kind == "truncate") {
        text.truncate(int(qint64(text.size()) * parameter / 41));
    } else if (kind == "flip") {
        const int flips = 1 + parameter % 8;
        for (int i = 0; i < flips; ++i) {
            const int at = random.bounded(text.size());
            text[at] = char(text.at(at) ^ (1 << random.bounded(8)));
        }
    } else if (kind == "dropLine" || kind == "repeatLine") {
        QList<QByteArray> changed = lines;
        const int at = int(qint64(lines.size()) * parameter / 30);
        if (kind == "dropLine")
            changed.removeAt(at);
        else
            changed.insert(at, lines.at(at));
        text = changed.join('\n');
    } else if (kind == "wrongType") {
        static const QStringList values{"abc", "", "-1", "0x10", "1e308", "nan", "inf", "%ZZ%", "%", "\x1f\x1f", "^^^",
                                        "2147483647", "-2147483648", "99999999999999999999", "1.5", " 3 ", "%E2%82"};
        const QString value = values.at(parameter % values.size());
        const int every = 1 + parameter / values.size();
        text = replaceAttributeValues(text, [&](int index, const QString &, const QString &old) {
            return index % every == 0 ? value : old;
        });
    } else if (kind == "hugeNumbers") {
        static const QStringList values{"2147483647", "2147483646", "-2147483648", "4294967296", "1e300", "-0"};
        const QString value = values.at(parameter % values.size());
        static const QRegularExpression number(QStringLiteral("^-?[0-9.]+$"));
        text = replaceAttributeValues(text, [&](int, const QString &, const QString &old) {
            return number.match(old).hasMatch() ? value : old;
        });
    } else if (kind == "sameIds") {
        const QString value = QString::number(parameter);
        text = replaceAttributeValues(text, [&](int, const QString &name, const QString &old) {
            return name == "id" || name == "start_id" || name == "end_id" ? value : old;
        });
    } else if (kind == "shuffledEnds") {
        // Connections between random items, cycles and repeats included.
        QStringList ids;
        replaceAttributeValues(text, [&](int, const QString &name, const QString &old) {
            if (name == "id")
                ids << old;
            return old;
        });
        if (ids.isEmpty())
            ids << "1";
        QByteArray extra = "<connections>";
        for (int i = 0; i < 40 + parameter; ++i)
            extra += QStringLiteral("<connection start_id=\"%1\" end_id=\"%2\"/>")
                         .arg(ids.at(random.bounded(ids.size())), ids.at(random.bounded(ids.size())))
                         .toLatin1();
        extra += "</connections>";
        text.replace("<connections>", extra);
        text.replace("<connections/>", extra);
        if (!text.contains("<connection "))
            text.replace("</root>", extra + "</root>");
    } else if (kind == "reversedEnds") {
        // Every connection also in the other direction: each pair closes a cycle.
        static const QRegularExpression startFirst(QStringLiteral("start_id=\"([0-9]+)\" end_id=\"([0-9]+)\""));
        static const QRegularExpression endFirst(QStringLiteral("end_id=\"([0-9]+)\" start_id=\"([0-9]+)\""));
        QString source = QString::fromLatin1(text);
        source.replace(startFirst, QStringLiteral("start_id=\"\\2\" end_id=\"\\1\"/><connection start_id=\"\\1\" "
                                                  "end_id=\"\\2\""));
        source.replace(endFirst, QStringLiteral("end_id=\"\\2\" start_id=\"\\1\"/><connection end_id=\"\\1\" "
                                                "start_id=\"\\2\""));
        text = source.toLatin1();
    } else if (kind == "splice") {
        // The tail of one document after the head of another.
        const QByteArray &other = m_bases.at((base + parameter + 1) % m_bases.size());
        text = text.left(int(qint64(text.size()) * (parameter % 7 + 1) / 8))
            + other.mid(int(qint64(other.size()) * (parameter % 5 + 1) / 6));
    }
    return text;
}

void TstDocumentFuzz::damagedDocuments_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("parameter");
    auto add = [](const QString &kind, int base, int parameter) {
        QTest::addRow("%s %d/%d", qPrintable(kind), base, parameter) << kind << base << parameter;
    };
    const int bases = m_bases.size();
    // The document with everything in it gets the most attention.
    for (int i = 0; i <= 40; ++i)
        add("truncate", 0, i);
    for (int i = 0; i < 30; ++i) {
        add("dropLine", 0, i);
        add("repeatLine", 0, i);
    }
    for (int i = 0; i < 60; ++i)
        add("flip", i % 3 == 0 ? 1 + i % (bases - 1) : 0, i);
    for (int i = 0; i < 51; ++i)
        add("wrongType", 0, i);
    for (int i = 0; i < 6; ++i)
        add("hugeNumbers", 0, i);
    for (int value : {-1, 0, 1, 10, std::numeric_limits<int>::max()})
        add("sameIds", 0, value);
    for (int i = 0; i < 10; ++i)
        add("shuffledEnds", i % bases, i);
    add("reversedEnds", 0, 0);
    for (int i = 0; i < 12; ++i)
        add("splice", i % bases, i);
    for (int base = 1; base < bases; ++base) {
        for (int i : {3, 11, 19, 27, 35})
            add("truncate", base, i);
        add("wrongType", base, base);
        add("dropLine", base, 3 + base % 20);
    }
}

void TstDocumentFuzz::damagedDocuments()
{
    QFETCH(QString, kind);
    QFETCH(int, base);
    QFETCH(int, parameter);
    const QByteArray text = mutate(kind, base, parameter);
    GraphScene scene;
    DocumentReader::Result result;
    if (!read(scene, text, &result)) {
        static const QRegularExpression known(QStringLiteral(
            "^(Can't open file '.*'\\.|File '.*' is empty \\(size=0\\)\\.|Format error '.*' detected at line \\d+ "
            "column \\d+\\.\nContact support if you are sure this a Mirovane file\\.|Incorrect document type\\.|"
            "Document root not found\\.)$"),
                                                QRegularExpression::DotMatchesEverythingOption);
        QVERIFY2(known.match(result.errorMessage).hasMatch(), qPrintable(result.errorMessage));
        QVERIFY(scene.nodes().isEmpty());
        return;
    }
    checkReadGraph(scene);
}

void TstDocumentFuzz::checkReadGraph(GraphScene &scene)
{
    const QList<Node *> nodes = scene.nodes();
    const QSet<Node *> inScene(nodes.begin(), nodes.end());
    for (Connection *connection : scene.connections()) {
        QVERIFY(inScene.contains(connection->startNode()));
        QVERIFY(inScene.contains(connection->endNode()));
    }
    for (Node *node : nodes) {
        QVERIFY(Node::idCounter() > node->id());
        QVERIFY(!upstreamOf(node, false).contains(node));
        QVERIFY(node->connections(Node::Incoming).size() <= node->maxInputs());
        QVERIFY(qIsFinite(node->pos().x()) && qIsFinite(node->pos().y()));
    }
    // Whatever was read can be saved and read again.
    BatchSettings batch;
    const QByteArray saved = DocumentWriter::documentText(scene, QString(), batch, m_dir.filePath("again.transform"), true);
    GraphScene again;
    DocumentReader::Result result;
    QVERIFY2(read(again, saved, &result), qPrintable(result.errorMessage));
    QCOMPARE(again.nodes().size(), nodes.size());
}

void TstDocumentFuzz::deeplyNested()
{
    // The parser recurses per level: far deeper nesting than any document is refused up front,
    // before it can exhaust the stack. Moderate nesting of unknown elements is read around.
    for (int depth : {100, 300, 100000}) {
        QByteArray text = "<!DOCTYPE Mirovane>\n<root><notes>";
        text += QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth);
        text += "<note id=\"1\"/></notes></root>";
        GraphScene scene;
        DocumentReader::Result result;
        const bool read = this->read(scene, text, &result);
        if (depth == 100) {
            QVERIFY2(read, qPrintable(result.errorMessage));
            QCOMPARE(scene.nodes().size(), 1);
        } else {
            QVERIFY(!read);
            QVERIFY2(result.errorMessage.startsWith("Format error 'elements nested more than 256 levels deep' "
                                                   "detected at line 2 column "),
                     qPrintable(result.errorMessage));
        }
    }
}

void TstDocumentFuzz::nestingCountedThroughAnyMarkup_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<qint64>("pairs");
    // root and notes hold levels 1 and 2; levels opens that many more with open, each followed by
    // between; leaf goes at the deepest one. 256 levels are read, 257 are refused. A text cut off
    // at its deepest point is refused all the same, before the parser meets the cut.
    auto document = [](int levels, const QByteArray &open, const QByteArray &between, const QByteArray &leaf,
                       const QByteArray &head = QByteArray()) {
        QByteArray text = head + "<!DOCTYPE Mirovane>\n<root><notes>";
        text += (open + between).repeated(levels) + leaf;
        if (levels > 254)
            return text;
        return text + QByteArray("</a>").repeated(levels) + "<note id=\"1\"/></notes></root>\n";
    };
    QTest::newRow("empty element at the deepest level") << document(253, "<a>", "", "<b/>") << true << qint64(0);
    QTest::newRow("empty element a level too deep") << document(254, "<a>", "", "<b/>") << false << qint64(0);
    QTest::newRow("element a level too deep") << document(254, "<a>", "", "<b></b>") << false << qint64(0);
    struct Hiding
    {
        const char *name;
        QByteArray open;
        QByteArray between;
        qint64 pairsPerLevel;
    };
    const QList<Hiding> hiding = {
        {"end tags in comments", "<a>", "<!-- </a> -> -->", 0},
        {"end tags in character data", "<a>", "<![CDATA[</a>]]]>", 0},
        {"end tags in processing instructions", "<a>", "<?step </a> ?>", 0},
        {"end tags in text", "<a>", "x &lt;/a&gt; y", 0},
        {"tag ends in attribute values", "<a v=\"/>\" w='>'>", "", 1},
    };
    for (const Hiding &hidden : hiding) {
        QTest::newRow(hidden.name) << document(300, hidden.open, hidden.between, "") << false << qint64(0);
        QTest::newRow(qPrintable(QStringLiteral("%1, shallow").arg(QLatin1String(hidden.name))))
            << document(100, hidden.open, hidden.between, "") << true << 100 * hidden.pairsPerLevel;
    }
    const QByteArray latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
    QTest::newRow("other encoding declared") << document(300, "<a>", "", "", latin1) << false << qint64(0);
    QTest::newRow("other encoding declared, shallow") << document(100, "<a>", "", "", latin1) << true << qint64(0);
    QByteArray many;
    for (int i = 0; i < 63; ++i)
        many += " a" + QByteArray::number(i) + "=\"v\"";
    QTest::newRow("63 attributes") << document(10, "<a>", "<c" + many + "/>", "") << true << qint64(10 * 63 * 62 / 2);
}

void TstDocumentFuzz::nestingCountedThroughAnyMarkup()
{
    // Whatever markup lies between the tags, nesting is counted as the parser will meet it: end
    // tags that are not tags take nothing off, and a document one level too deep is refused.
    QFETCH(QByteArray, text);
    QFETCH(bool, readable);
    QFETCH(qint64, pairs);
    GraphScene scene;
    DocumentReader::Result result;
    QCOMPARE(read(scene, text, &result), readable);
    if (readable) {
        QCOMPARE(scene.nodes().size(), 1);
        QCOMPARE(result.attributePairsCompared, pairs);
    } else {
        QVERIFY2(result.errorMessage.startsWith("Format error 'elements nested more than 256 levels deep' "),
                 qPrintable(result.errorMessage));
    }
}

namespace {

const QByteArray noteBody = "<root><notes><note id=\"1\" comment=\"%26big;\"/></notes></root>\n";

} // namespace

void TstDocumentFuzz::internalSubsetRefused_data()
{
    QTest::addColumn<QByteArray>("text");
    // One entity used many times: a few hundred kilobytes once took seconds and a gigabyte to read.
    const QByteArray uses = QByteArray("&big;").repeated(20000);
    QTest::newRow("entity repeated many times")
        << "<!DOCTYPE Mirovane [<!ENTITY big \"" + QByteArray(4000, 'x') + "\">]>\n<root><notes><note id=\"1\">"
               + uses + "</note></notes></root>\n";
    QByteArray laughs = "<!DOCTYPE Mirovane [<!ENTITY l0 \"lol\">";
    for (int i = 1; i < 10; ++i)
        laughs += QStringLiteral("<!ENTITY l%1 \"%2\">").arg(i).arg(QStringLiteral("&l%1;").arg(i - 1).repeated(10)).toLatin1();
    QTest::newRow("nested entities") << laughs + "]>\n<root><notes><note id=\"1\">&l9;</note></notes></root>\n";
    QTest::newRow("external entity")
        << QByteArray("<!DOCTYPE Mirovane [<!ENTITY big SYSTEM \"file:///etc/passwd\">]>\n") + noteBody;
    QTest::newRow("parameter entity")
        << QByteArray("<!DOCTYPE Mirovane [<!ENTITY % p \"<!ENTITY big 'x'>\"> %p;]>\n") + noteBody;
    QTest::newRow("attribute list") << QByteArray("<!DOCTYPE Mirovane [<!ATTLIST note id CDATA \"1\">]>\n") + noteBody;
    QTest::newRow("empty subset") << QByteArray("<!DOCTYPE Mirovane []>\n") + noteBody;
    QTest::newRow("after a system id") << QByteArray("<!DOCTYPE Mirovane SYSTEM \"m.dtd\" [<!ENTITY big \"x\">]>\n") + noteBody;
    QByteArray utf16 = "\xff\xfe";
    for (const char c : QByteArray("<!DOCTYPE Mirovane [<!ENTITY big \"x\">]>\n") + noteBody)
        utf16 += QByteArray(1, c) + QByteArray(1, '\0');
    QTest::newRow("UTF-16 text") << utf16;
}

void TstDocumentFuzz::internalSubsetRefused()
{
    // Documents are written with a bare document type: declarations of their own are refused
    // before the DOM parser, which would expand entities without limit, ever sees them.
    QFETCH(QByteArray, text);
    GraphScene scene;
    DocumentReader::Result result;
    QVERIFY(!read(scene, text, &result));
    QVERIFY2(result.errorMessage.startsWith("Format error 'document type declarations with an internal subset are not "
                                            "allowed' detected at line 1 column "),
             qPrintable(result.errorMessage));
    QVERIFY(result.errorMessage.endsWith("\nContact support if you are sure this a Mirovane file."));
    QVERIFY(scene.nodes().isEmpty());
}

void TstDocumentFuzz::bareDocumentTypeRead_data()
{
    QTest::addColumn<QByteArray>("text");
    const QByteArray body = "<root><notes><note id=\"1\" comment=\"a%5Bb%5D\"/></notes></root>\n";
    QTest::newRow("as written") << "<!DOCTYPE Mirovane>\n" + body;
    QTest::newRow("system id") << "<!DOCTYPE Mirovane SYSTEM \"mirovane.dtd\">\n" + body;
    QTest::newRow("bracket inside the id") << "<!DOCTYPE Mirovane SYSTEM \"a[1].dtd\">\n" + body;
    QTest::newRow("public id") << "<!DOCTYPE Mirovane PUBLIC \"-//x//y\" 'm[.dtd'>\n" + body;
    QTest::newRow("comment first") << "<?xml version=\"1.0\"?><!-- [x] -->\n<!DOCTYPE Mirovane>" + body;
}

void TstDocumentFuzz::bareDocumentTypeRead()
{
    QFETCH(QByteArray, text);
    GraphScene scene;
    DocumentReader::Result result;
    QVERIFY2(read(scene, text, &result), qPrintable(result.errorMessage));
    QCOMPARE(scene.nodes().size(), 1);
}

void TstDocumentFuzz::hugePositionsSnapped()
{
    // Snapping to the grid rounds positions to ints: stored positions far off the canvas are
    // read as unreadable ones are, at the origin, then moved apart.
    const QByteArray text = "<!DOCTYPE Mirovane>\n<root><meta><snap_to_grid value=\"1\"/></meta><notes>"
                            "<note id=\"1\" pos_v12=\"1.39237e%2B98\x1f" "0\"/><note id=\"2\" pos_v12=\"0\x1f-3e9\"/>"
                            "<note id=\"3\" pos_v12=\"478.8\x1f" "239.4\"/></notes></root>\n";
    GraphScene scene;
    DocumentReader::Result result;
    QVERIFY2(read(scene, text, &result), qPrintable(result.errorMessage));
    QCOMPARE(scene.nodes().size(), 3);
    for (const Node *node : scene.nodes()) {
        QVERIFY(std::abs(node->pos().x()) < 1e6);
        QVERIFY(std::abs(node->pos().y()) < 1e6);
    }
}

void TstDocumentFuzz::longChainReadPromptly()
{
    // Each connection read is checked for closing a cycle: a walk over everything upstream of it
    // once made a chain of some thousand items (a megabyte) take ten seconds to read.
    const int length = 12000;
    QByteArray text = "<!DOCTYPE Mirovane>\n<root><inputs><input id=\"1\" medium=\"1\" text=\"a%0A1\"/></inputs><transforms>";
    for (int i = 2; i <= length; ++i)
        text += "<transform id=\"" + QByteArray::number(i) + "\" name=\"Join\"/>";
    text += "</transforms><connections>";
    for (int i = 2; i <= length; ++i)
        text += "<connection start_id=\"" + QByteArray::number(i - 1) + "\" end_id=\"" + QByteArray::number(i) + "\"/>";
    // The last closes a cycle and is left out.
    text += "<connection start_id=\"" + QByteArray::number(length) + "\" end_id=\"2\"/></connections></root>\n";
    GraphScene scene;
    DocumentReader::Result result;
    QVERIFY2(read(scene, text, &result), qPrintable(result.errorMessage));
    // Each link in order is checked at the item it ends at, which has no outputs yet; only the last,
    // refused one walks the chain. A walk of everything upstream per link visits length^2 / 2 items.
    QVERIFY2(result.cycleCheckVisits < 3 * length, qPrintable(QString::number(result.cycleCheckVisits)));
    QCOMPARE(scene.connections().size(), length - 1);
    QCOMPARE(result.messages, QStringList{QStringLiteral("Connection from item %1 to item 2 not added: it would close a "
                                                         "cycle.").arg(length)});
}

void TstDocumentFuzz::manyUnnamedFilesNamedOnce()
{
    // Outputs stored without an alias are named after their file, each name unique. Listing every
    // item and trying every number again for each output once cost the square of their count.
    const int count = 3000;
    QByteArray text = "<!DOCTYPE Mirovane>\n<root><outputs><output id=\"1\" path=\"out.csv\" alias=\"out1\"/>";
    for (int i = 2; i <= count; ++i)
        text += "<output id=\"" + QByteArray::number(i) + "\" path=\"out.csv\"/>";
    text += "</outputs></root>\n";
    GraphScene scene;
    DocumentReader::Result result;
    QVERIFY2(read(scene, text, &result), qPrintable(result.errorMessage));
    // The topmost, the last read, is named first.
    QHash<QString, int> idOf;
    for (const Node *node : scene.nodes())
        idOf.insert(node->alias(), node->id());
    QCOMPARE(idOf.size(), count);
    QCOMPARE(idOf.value(QStringLiteral("out1")), 1);
    QCOMPARE(idOf.value(QStringLiteral("out")), count);
    QCOMPARE(idOf.value(QStringLiteral("out2")), count - 1);
    QCOMPARE(idOf.value(QStringLiteral("out%1").arg(count - 1)), 2);
    // One look at a name per output, and one more for the name taken before the read.
    QVERIFY2(result.aliasCandidatesTried >= count - 1 && result.aliasCandidatesTried < 2 * count,
             qPrintable(QString::number(result.aliasCandidatesTried)));
}

namespace {

// An attribute list of count names, each with a short value.
QByteArray longList(int count)
{
    QByteArray list;
    for (int i = 0; i < count; ++i)
        list += " a" + QByteArray::number(i) + "=\"v\"";
    return list;
}

} // namespace

void TstDocumentFuzz::manyAttributesCompareFewPairs_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("setAside");
    const QByteArray list = longList(100000);
    const QString text = QStringLiteral("<!DOCTYPE Mirovane>\n<root><notes><note id=\"1\" comment=\"kept\"%1/>"
                                        "</notes></root>\n")
                             .arg(QString::fromLatin1(list));
    QTest::newRow("UTF-8") << text.toUtf8() << 1;
    QByteArray utf16("\xff\xfe");
    utf16.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    QTest::newRow("UTF-16") << utf16 << 0;
}

void TstDocumentFuzz::manyAttributesCompareFewPairs()
{
    // The checking pass once handed the stream reader a note of 100,000 attributes, which it
    // compares pairwise: five billion comparisons, half a minute. The note still reads whole.
    QFETCH(QByteArray, text);
    QFETCH(int, setAside);
    GraphScene scene;
    DocumentReader::Result result;
    QVERIFY2(read(scene, text, &result), qPrintable(result.errorMessage));
    QCOMPARE(scene.nodes().size(), 1);
    QCOMPARE(scene.nodes().first()->comment(), QStringLiteral("kept"));
    QVERIFY2(result.attributePairsCompared < 100, qPrintable(QString::number(result.attributePairsCompared)));
    // The parser's cost per attribute grows with the list (its objects outgrow the caches): the
    // list never reaches it.
    QCOMPARE(result.attributeListsSetAside, qint64(setAside));
}

namespace {

// The text with thousands of attributes of unread names added to every element, in front of its own.
QByteArray withLongLists(const QByteArray &text)
{
    QByteArray list;
    for (int i = 0; i < 5000; ++i)
        list += " z" + QByteArray::number(i) + "=\"" + QByteArray::number(i % 7) + "\"";
    static const QRegularExpression startTag(QStringLiteral("(<[A-Za-z_][A-Za-z0-9_.-]*)"));
    QString source = QString::fromUtf8(text);
    source.replace(startTag, QStringLiteral("\\1") + QString::fromLatin1(list));
    return source.toUtf8();
}

} // namespace

void TstDocumentFuzz::veryLongListsReadAsBefore_data()
{
    QTest::addColumn<int>("base");
    for (int i = 0; i < m_bases.size(); ++i)
        QTest::newRow(qPrintable(m_baseNames.at(i))) << i;
}

void TstDocumentFuzz::veryLongListsReadAsBefore()
{
    // Every element of every kind with a very long list: what is read, and so saved again, is what
    // the same document gives without the lists. A name the reader asks for but the lists leave
    // out shows here as a difference.
    QFETCH(int, base);
    auto readAndSave = [this](const QByteArray &text, DocumentReader::Result *result) {
        const QString path = m_dir.filePath(QStringLiteral("long.transform"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QByteArray();
        file.write(text);
        file.close();
        DocumentReader::Services services;
        services.registry = &m_registry;
        GraphScene scene;
        BatchSettings batch;
        if (!DocumentReader::readDocument(&scene, path, &batch, services, result))
            return result->errorMessage.toUtf8();
        QByteArray saved = DocumentWriter::documentText(scene, result->notes, batch, QStringLiteral("/doc/same.transform"),
                                                        result->autoRun)
            + result->messages.join('\n').toUtf8() + result->transformReport.toUtf8();
        // Left out: the time of saving, and the seed a random transform without one draws.
        QList<QByteArray> lines = saved.split('\n');
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [](const QByteArray &line) {
                                       return line.contains("last_saved_by") || line.contains("name=\"Seed\"");
                                   }),
                    lines.end());
        return lines.join('\n');
    };
    const QByteArray text = m_bases.at(base);
    DocumentReader::Result plain;
    DocumentReader::Result padded;
    QCOMPARE(readAndSave(withLongLists(text), &padded), readAndSave(text, &plain));
    QCOMPARE(padded.locale, plain.locale);
    QCOMPARE(padded.snapToGrid, plain.snapToGrid);
    QCOMPARE(padded.version, plain.version);
    QVERIFY(padded.attributeListsSetAside > 0);
}

void TstDocumentFuzz::veryLongListValues_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<int>("setAside");
    QTest::newRow("plain") << QByteArray(" comment=\"kept\"") << QByteArray() << QStringLiteral("kept") << 1;
    QTest::newRow("given twice, the last wins")
        << QByteArray(" comment=\"first\"") << QByteArray(" comment='second'") << QStringLiteral("second") << 1;
    QTest::newRow("references") << QByteArray(" comment=\"a&amp;b&#65;&#x42;&lt;\"") << QByteArray()
                                << QStringLiteral("a&bAB<") << 1;
    QTest::newRow("reference of a tab") << QByteArray(" comment=\"a&#9;b\"") << QByteArray() << QStringLiteral("a\tb")
                                        << 1;
    // The parser keeps these as they are; the list then goes to it whole.
    QTest::newRow("raw tab and line break") << QByteArray(" comment=\"a\tb\nc\"") << QByteArray()
                                            << QStringLiteral("a\tb\nc") << 0;
    QTest::newRow("other characters") << QByteArray(" comment=\"\xc3\xa9t\xc3\xa9\" other=\"\xe2\x82\xac\"")
                                      << QByteArray() << QString::fromUtf8("\xc3\xa9t\xc3\xa9") << 1;
    QTest::newRow("other characters and references") << QByteArray(" comment=\"\xc3\xa9&amp;\"") << QByteArray()
                                                     << QString::fromUtf8("\xc3\xa9&") << 0;
    QTest::newRow("broken UTF-8") << QByteArray(" comment=\"a\xff\"") << QByteArray()
                                  << QStringLiteral("a") + QChar(0xFFFD) << 0;
    QTest::newRow("broken UTF-8 in an unread value") << QByteArray(" comment=\"kept\" other=\"\xc3(\"") << QByteArray()
                                                     << QStringLiteral("kept") << 0;
    QTest::newRow("other characters in a name") << QByteArray(" comment=\"kept\" \xc3\xa9=\"x\"") << QByteArray()
                                                << QStringLiteral("kept") << 0;
    QTest::newRow("raw tab in an unread value") << QByteArray(" comment=\"kept\" other=\"a\tb\"") << QByteArray()
                                                << QStringLiteral("kept") << 1;
}

void TstDocumentFuzz::veryLongListValues()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(QString, comment);
    QFETCH(int, setAside);
    const QByteArray list = longList(5000);
    const QByteArray text = "<!DOCTYPE Mirovane>\n<root><notes><note id=\"1\"" + before + list + after
        + "/><note id=\"2\" comment=\"next\"/></notes></root>\n";
    GraphScene scene;
    DocumentReader::Result result;
    QVERIFY2(read(scene, text, &result), qPrintable(result.errorMessage));
    QList<Node *> nodes = scene.nodes();
    std::sort(nodes.begin(), nodes.end(), [](Node *a, Node *b) { return a->id() < b->id(); });
    QCOMPARE(nodes.size(), 2);
    QCOMPARE(nodes.at(0)->comment(), comment);
    QCOMPARE(nodes.at(1)->comment(), QStringLiteral("next"));
    QCOMPARE(result.attributeListsSetAside, qint64(setAside));
}

void TstDocumentFuzz::veryLongListErrors_data()
{
    QTest::addColumn<QByteArray>("inside");
    QTest::addColumn<QByteArray>("tail");
    QTest::newRow("tag mismatch") << QByteArray() << QByteArray("/></notes></root>\n<a></b>");
    QTest::newRow("mismatch on the same line") << QByteArray() << QByteArray("/></note></root>\n");
    QTest::newRow("text breaks off") << QByteArray() << QByteArray("/></notes>");
    QTest::newRow("second root") << QByteArray() << QByteArray("/></notes></root><root/>");
    // Characters the parser refuses in a value of no interest.
    QTest::newRow("U+FFFE") << QByteArray(" other=\"\xef\xbf\xbe\"") << QByteArray("/></notes></root>\n");
    QTest::newRow("U+FFFF") << QByteArray(" other=\"a\xef\xbf\xbf\"") << QByteArray("/></notes></root>\n");
}

void TstDocumentFuzz::veryLongListErrors()
{
    // A document the parser refuses is reported as the parser reports its text as it is, whatever
    // was taken out: the same message, line and column as for a list left in place (one declaring
    // a namespace is never taken out).
    QFETCH(QByteArray, inside);
    QFETCH(QByteArray, tail);
    const QByteArray list = longList(5000);
    auto text = [&](const QByteArray &first) {
        return "<!DOCTYPE Mirovane>\n<root><notes><note id=\"1\" " + first + "=\"x\"\n" + list + inside + tail;
    };
    GraphScene scene;
    DocumentReader::Result taken;
    DocumentReader::Result kept;
    QVERIFY(!read(scene, text("xmlnz:q"), &taken));
    QVERIFY(!read(scene, text("xmlns:q"), &kept));
    QVERIFY(taken.errorMessage.startsWith(QStringLiteral("Format error")));
    QCOMPARE(taken.errorMessage, kept.errorMessage);
    QCOMPARE(taken.attributeListsSetAside, qint64(0));
}

void TstDocumentFuzz::refusalsAfterLongListsPlacedAsWritten_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("cut");
    const QByteArray head = "<!DOCTYPE Mirovane>\n<root><notes><note id=\"1\"";
    const QByteArray tooDeep = QByteArray("<a>").repeated(300);
    QByteArray secondList;
    QByteArray thirdList;
    for (int i = 0; i < 3000; ++i) {
        secondList += " b" + QByteArray::number(i) + "=\"w\"";
        thirdList += " f" + QByteArray::number(i) + "=\"w\"";
    }
    QTest::newRow("on the line the list ends") << head + longList(5000) + ">" + tooDeep << true;
    QTest::newRow("characters of two units and of several bytes")
        << head + " c=\"\xc3\xa9\xf0\x9f\x98\x80\"" + longList(5000) + " d=\"\xe4\xb8\x80\"><b e=\"\xf0\x9f\x98\x80\"/>"
               + tooDeep
        << true;
    QTest::newRow("on a later line") << head + longList(5000) + ">\n  <b/>" + tooDeep << true;
    QTest::newRow("a list over lines") << head + longList(5000) + "\r\n" + secondList + "\r" + thirdList
                                               + ">" + tooDeep
                                        << true;
    QTest::newRow("two lists on one line")
        << head + longList(5000) + "><note" + secondList + "/>" + tooDeep << true;
    QTest::newRow("byte order mark") << "\xef\xbb\xbf" + head + longList(5000) + ">" + tooDeep << false;
    QTest::newRow("Latin-1") << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + head + " c=\"\xe9\"" + longList(5000)
                                    + ">" + tooDeep
                             << false;
}

// A document refused for what its structure holds names the place as written, whatever was cut out
// of the text the structure was checked in: the stream reader's line and column in the whole text.
void TstDocumentFuzz::refusalsAfterLongListsPlacedAsWritten()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, cut);
    QXmlStreamReader whole(text);
    int depth = 0;
    while (depth <= 256 && !whole.atEnd()) {
        const QXmlStreamReader::TokenType token = whole.readNext();
        if (token == QXmlStreamReader::StartElement)
            ++depth;
        else if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    QVERIFY2(depth > 256, qPrintable(whole.errorString()));
    GraphScene scene;
    DocumentReader::Result result;
    QVERIFY(!read(scene, text, &result));
    QVERIFY2(result.errorMessage.startsWith(
                 QStringLiteral("Format error 'elements nested more than 256 levels deep' detected at line %1 column %2.")
                     .arg(whole.lineNumber())
                     .arg(whole.columnNumber())),
             qPrintable(result.errorMessage));
    // The blanked lists went from the text checked, all but a blank each.
    if (cut)
        QVERIFY2(result.blanksCut > 5000 * 8, qPrintable(QString::number(result.blanksCut)));
    else
        QCOMPARE(result.blanksCut, qint64(0));
}

MIROVANE_TEST_MAIN(TstDocumentFuzz)
#include "tst_documentfuzz.moc"
