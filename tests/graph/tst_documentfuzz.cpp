/*
 * Feeds damaged documents to the reader and checks that each is either refused with a known
 * message or gives a consistent graph that survives saving and reading again. The base texts are
 * built once before the data rows, because the rows are laid out by how many bases there are. A
 * row carries only a kind of damage, a base index and a parameter; the damaged text is made from
 * these when the row runs, written to a temporary file and read from there. Nothing random enters
 * from outside, so a failing row fails the same way when run again.
 */
#include "graph/BatchSettings.h"
#include "graph/Connection.h"
#include "graph/DocumentReader.h"
#include "graph/DocumentWriter.h"
#include "graph/GraphScene.h"
#include "graph/Node.h"
#include "transform/Transform.h"
#include "transform/TransformRegistry.h"
#include "transforms/AllTransforms.h"

#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>
#include <limits>

// Damaged documents made deterministically from the fixtures and from a document holding every
// element kind and every transform kind. Each goes through the reader, which must either report
// one of its messages or read a graph that can be walked and saved again.
class TstDocumentFuzz : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before it asks for any data rows, so the bases are ready when the rows are
    // counted out.
    void initTestCase();
    void damagedDocuments_data();
    void damagedDocuments();
    void deeplyNested();

private:
    bool read(GraphScene &scene, const QByteArray &text, DocumentReader::Result *result);
    // A failed check in here returns only from this method, not from its caller, so it should stay
    // the last step of a test.
    void checkReadGraph(GraphScene &scene);
    // The result depends on the arguments and the bases alone. An unknown kind returns the base
    // unchanged.
    QByteArray mutate(const QString &kind, int base, int parameter) const;

    QTemporaryDir m_dir;
    // Each read hands the reader a pointer to this registry, so it must be filled before the first
    // read.
    TransformRegistry m_registry;
    // Index 0 is the document with every kind of element; the fixtures follow from 1, in order of
    // file name.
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
    // Latin-1 maps each byte to one character and back, so bytes that are not valid UTF-8 come
    // through unchanged.
    const QString source = QString::fromLatin1(text);
    QString out;
    int last = 0;
    int index = 0;
    QRegularExpressionMatchIterator it = attributePattern().globalMatch(source);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Each piece runs from the end of the last value to the start of the next, quotes
        // included. In a="1" b="2" the second piece is the five characters from the closing quote
        // of a to the opening quote of b.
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
    // Starts above the ids 1 to 5 used by the other items, so no id occurs twice. The first
    // transform gets 10, which the connection to output 3 relies on.
    int id = 10;
    for (const auto &prototype : m_registry.prototypes()) {
        body += QStringLiteral("<transform id=\"%1\" name=\"%2\" pos_v12=\"300\x1f%3\"/>")
                    .arg(id)
                    .arg(prototype->typeName())
                    .arg(id * 10);
        // Connections stay within what a transform takes: one with no inputs gets none, one with a
        // single input is fed by item 1, and one with two or more by items 1 and 2.
        if (prototype->maxInputs() >= 1)
            connections += QStringLiteral("<connection start_id=\"1\" end_id=\"%1\"/>").arg(id);
        if (prototype->maxInputs() >= 2)
            connections += QStringLiteral("<connection start_id=\"2\" end_id=\"%1\"/>").arg(id);
        ++id;
    }
    // The literals are split after \x1f because a hex escape swallows every hex digit that
    // follows; unsplit, the 1 would become part of the escape.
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
    // An empty report and the count below show that the transforms all arrived, so the base really
    // covers every kind.
    QVERIFY2(result.transformReport.isEmpty(), qPrintable(result.transformReport));
    QCOMPARE(scene.transformNodes().size(), m_registry.count());
    BatchSettings batch;
    batch.setValue(1, "in", "/x.csv");
    // The base is the writer's own output rather than the seed above, so the damage is done to
    // text laid out as a saved document is.
    m_bases << DocumentWriter::documentText(scene, "notes", batch, "/doc/full.transform", true);
    m_baseNames << QStringLiteral("full");

    const QDir fixtures(QStringLiteral(MIROVANE_FIXTURES "/documents"));
    // Sorting by name keeps the index of each fixture, and with it the meaning of a row's name,
    // the same from run to run.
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
    // The reader takes a path, so every text goes through the same file. Truncating it stops the
    // tail of a longer earlier text from staying behind a shorter one. If the file can't be
    // opened, the result is left untouched.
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
    // Seeding from base and parameter makes the same row draw the same numbers: base 2 with
    // parameter 5 seeds 15843.
    QRandomGenerator random(quint32(base * 7919 + parameter));
    const QList<QByteArray> lines = text.split('\n');
    if (kind == "truncate") {
        // Parameter 0 leaves nothing and 40 leaves 40/41 of the text, so the whole text is never
        // kept. The product is taken in 64 bits so that a large document can't overflow it.
        text.truncate(int(qint64(text.size()) * parameter / 41));
    } else if (kind == "flip") {
        const int flips = 1 + parameter % 8;
        for (int i = 0; i < flips; ++i) {
            const int at = random.bounded(text.size());
            // Flips one bit of one byte. Of several flips, two may land on the same bit and cancel
            // out.
            text[at] = char(text.at(at) ^ (1 << random.bounded(8)));
        }
    } else if (kind == "dropLine" || kind == "repeatLine") {
        QList<QByteArray> changed = lines;
        // Parameters must stay below 30, or the index would run past the last line.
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
        // The parameter walks through the 17 values, then starts over with a wider step. Parameter
        // 20 picks the value at index 3, "0x10", and puts it into every second attribute.
        const int every = 1 + parameter / values.size();
        text = replaceAttributeValues(text, [&](int index, const QString &, const QString &old) {
            return index % every == 0 ? value : old;
        });
    } else if (kind == "hugeNumbers") {
        static const QStringList values{"2147483647", "2147483646", "-2147483648", "4294967296", "1e300", "-0"};
        const QString value = values.at(parameter % values.size());
        // Only values made up entirely of digits and dots, with an optional minus, are replaced;
        // names, paths and lists stay, so the damage reaches the numeric fields alone.
        static const QRegularExpression number(QStringLiteral("^-?[0-9.]+$"));
        text = replaceAttributeValues(text, [&](int, const QString &, const QString &old) {
            return number.match(old).hasMatch() ? value : old;
        });
    } else if (kind == "sameIds") {
        const QString value = QString::number(parameter);
        // With all ids and both ends alike, every item is a duplicate and every connection leads
        // from an id to itself.
        text = replaceAttributeValues(text, [&](int, const QString &name, const QString &old) {
            return name == "id" || name == "start_id" || name == "end_id" ? value : old;
        });
    } else if (kind == "shuffledEnds") {
        // Connections between random items, cycles and repeats included.
        QStringList ids;
        // Called only to visit the attributes: the ids are collected and the returned text is
        // dropped.
        replaceAttributeValues(text, [&](int, const QString &name, const QString &old) {
            if (name == "id")
                ids << old;
            return old;
        });
        // A document without ids still needs one to draw from, since an index can't be drawn from
        // an empty list.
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
        // The first copy has its ends swapped and the second keeps them; the "/>" left in the text
        // closes the second. Start 1, end 10 becomes 10 to 1, then 1 to 10. The other pattern
        // covers the opposite order of the attributes and does not match what this one wrote.
        source.replace(startFirst, QStringLiteral("start_id=\"\\2\" end_id=\"\\1\"/><connection start_id=\"\\1\" "
                                                  "end_id=\"\\2\""));
        source.replace(endFirst, QStringLiteral("end_id=\"\\2\" start_id=\"\\1\"/><connection end_id=\"\\1\" "
                                                "start_id=\"\\2\""));
        text = source.toLatin1();
    } else if (kind == "splice") {
        // The tail of one document after the head of another.
        const QByteArray &other = m_bases.at((base + parameter + 1) % m_bases.size());
        // Parameter 3 keeps the first 4/8 of this document and adds the other from 4/6 onwards.
        // The cuts fall anywhere, also inside a tag.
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
    // Every third row damages a fixture instead of the full document, which needs at least one
    // fixture. With 5 bases, row 6 takes base 3.
    for (int i = 0; i < 60; ++i)
        add("flip", i % 3 == 0 ? 1 + i % (bases - 1) : 0, i);
    // 51 rows are the 17 values at each of three steps: every attribute, every second and every
    // third.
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
        // The complete list of refusals allowed, matched from start to end. The dot may match a
        // line break, as the quoted parts can contain one. A new message in the reader has to be
        // added here.
        static const QRegularExpression known(QStringLiteral(
            "^(Can't open file '.*'\\.|File '.*' is empty \\(size=0\\)\\.|Format error '.*' detected at line \\d+ "
            "column \\d+\\.\nContact support if you are sure this a Mirovane file\\.|Incorrect document type\\.|"
            "Document root not found\\.)$"),
                                                QRegularExpression::DotMatchesEverythingOption);
        QVERIFY2(known.match(result.errorMessage).hasMatch(), qPrintable(result.errorMessage));
        // A refused document must leave no nodes behind.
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
        // The counter has to be past every id read; the row that sets all ids to the largest int
        // is the hardest case for this.
        QVERIFY(Node::idCounter() > node->id());
        // No node may be upstream of itself, so the reader has to leave out connections that would
        // close a cycle, such as those of the reversedEnds row.
        QVERIFY(!node->upstreamNodes(false).contains(node));
        QVERIFY(node->connections(Node::Incoming).size() <= node->maxInputs());
        // Values such as "nan", "inf" and "1e308" must not end up as a position that isn't finite.
        QVERIFY(qIsFinite(node->pos().x()) && qIsFinite(node->pos().y()));
    }
    // Whatever was read can be saved and read again.
    BatchSettings batch;
    const QByteArray saved = DocumentWriter::documentText(scene, QString(), batch, m_dir.filePath("again.transform"), true);
    GraphScene again;
    DocumentReader::Result result;
    // This read may not fail at all: text from the writer has to be accepted, whatever damage the
    // graph came from.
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
        // The local variable hides the method of the same name, hence the explicit this.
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

MIROVANE_TEST_MAIN(TstDocumentFuzz)
#include "tst_documentfuzz.moc"
