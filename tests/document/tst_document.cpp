/*
 * Checks that documents survive being written and read, and that damaged, older or odd ones are
 * read by fixed rules. A test builds a GraphScene in code or writes document text by hand, passes
 * it through DocumentWriter or through the shared read() helper to DocumentReader, and compares
 * items, connections, messages and batch settings. Most transforms are DocKind objects from a
 * small registry, which accept options without doing work; the conversion tests use the real kinds
 * instead. Others measure heap use per item, relocation of a moved document's paths, the lock held
 * while saving and the spreading of stacked items. The id counter in Node is global, so tests that
 * depend on it reset it first.
 */
#include "charts/ChartNode.h"
#include "charts/ChartTestSupport.h"
#include "document/DocumentReader.h"
#include "document/DocumentWriter.h"
#include "graph/BatchSettings.h"
#include "graph/Connection.h"
#include "graph/DocumentHandle.h"
#include "graph/DocumentValues.h"
#include "graph/GraphScene.h"
#include "graph/NodeLinks.h"
#include "graph/NoteNode.h"
#include "graph/TransformNode.h"
#include "io/InputNode.h"
#include "io/OutputNode.h"
#include "transform/Parameter.h"
#include "transform/Transform.h"
#include "transform/TransformRegistry.h"
#include "transforms/AllTransforms.h"

#include "document/DocumentTestSupport.h"
#include "HeapBytes.h"
#include "testmain.h"

#include <QDomDocument>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <algorithm>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A kind with the options whose stored forms older documents changed.
class DocKind : public Transform
{
public:
    // An empty display name falls back to the type name, which is the name looked up in the
    // registry and stored in a document.
    explicit DocKind(const QString &typeName, const QString &displayName = QString())
        : m_typeName(typeName), m_displayName(displayName.isEmpty() ? typeName : displayName)
    {
    }
    int typeId() const override { return 998; }
    TransformCategory category() const override { return TransformCategory::Row; }
    bool isAdvanced() const override { return false; }
    bool changesValuesInPlace() const override { return false; }
    bool keepsDrilldown() const override { return false; }
    // The names travel through the constructor and the options through copyParametersTo, so a copy
    // keeps the values already set. A subclass has to override this, or its copies turn into plain
    // DocKind objects.
    std::unique_ptr<Transform> clone() const override
    {
        auto copy = std::make_unique<DocKind>(m_typeName, m_displayName);
        copyParametersTo(*copy);
        return copy;
    }
    QString displayName() const override { return m_displayName; }
    QString typeName() const override { return m_typeName; }
    QString description() const override { return QStringLiteral("A kind for document tests."); }
    int minInputs() const override { return 0; }
    // Several tests count on two free places: roundTrip feeds one transform from two inputs, and
    // droppedConnections needs a second place free so that a connection is refused for closing a
    // cycle and not for lack of room.
    int maxInputs() const override { return 2; }
    bool usesDateFormats() const override { return false; }
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override
    {
        Transform::createParameters(inputs, useSavedDefaults);
        for (const char *key : {"Maximum_Int", "Text_Value", "User_Define_Minimum_Missing_Date",
                                "User_Define_Minimum_Missing_Int", "Delimiter_Type", "Operation"})
            addParameter(new Parameter(ParameterKind::Text, QString::fromLatin1(key), QString::fromLatin1(key),
                                       QString()));
    }
    // The tests here read and write documents without running them, so an empty result is enough.
    Dataset execute(const QList<DataNode *> &) override { return Dataset(); }

private:
    QString m_typeName;
    QString m_displayName;
};

// A kind that notes the heap in use each time it is handed its options: a document's transforms
// are handed theirs last (they are asked their name then, and make the options when asked for
// one), when whatever the read still holds beside the items is at its largest.
class HeapProbeKind : public DocKind
{
public:
    HeapProbeKind() : DocKind(QStringLiteral("HeapProbe")) {}
    // Without this override a copy would be made by DocKind::clone and would no longer look at the
    // heap.
    std::unique_ptr<Transform> clone() const override { return std::make_unique<HeapProbeKind>(); }
    // The look comes after the options are made, so that their memory is part of what is seen.
    void createParameters(const QList<DataNode *> &inputs, bool useSavedDefaults) override
    {
        DocKind::createParameters(inputs, useSavedDefaults);
        probe();
    }
    QString displayName() const override
    {
        probe();
        return DocKind::displayName();
    }
    // Asked by the checks of each connection read.
    int maxInputs() const override
    {
        probe();
        return DocKind::maxInputs();
    }
    // The counter is tested before it is raised, so the first call after a reset always looks,
    // then the 65th, the 129th and so on. Even a document that causes few calls therefore leaves a
    // reading above zero.
    static void probe()
    {
        // A look at the heap walks the allocator's lists: one in 64 is enough to see what the read
        // holds throughout.
        if (s_made++ % 64 == 0)
            s_mostHeld = std::max(s_mostHeld, heapBytesInUse());
    }
    // Static because the reader works on copies of the registered kind that the test has no hold
    // of. All copies write to the same two values, and the test has to set both to zero before
    // each read.
    static qint64 s_mostHeld;
    static int s_made;
};

qint64 HeapProbeKind::s_mostHeld = 0;
int HeapProbeKind::s_made = 0;

// These names are the whole registry. Documents in the tests use others on purpose, such as
// "Trim", which is reported as deprecated, and "Foo", which is reported as unknown.
TransformRegistry makeRegistry()
{
    TransformRegistry registry;
    for (const char *name : {"Random", "Sequence", "Filter"})
        registry.add(std::make_unique<DocKind>(QString::fromLatin1(name)));
    registry.add(std::make_unique<HeapProbeKind>());
    return registry;
}

QString pendingText(TransformNode *node, const QString &key)
{
    Parameter *parameter = node->transform()->parameter(key);
    return parameter ? parameter->toString() : QStringLiteral("<none>");
}

// The cast answers null both for an id that is not in the scene and for an item of another type,
// so callers can check one pointer for either.
TransformNode *transformById(GraphScene &scene, int id)
{
    return qgraphicsitem_cast<TransformNode *>(scene.nodeById(id));
}

// Wraps complete elements in the document type and root that the reader insists on. The version
// matters to the caller, because the reader treats attributes of older documents differently.
QString documentWith(int version, const QString &body, bool withMeta = true)
{
    QString text = QStringLiteral("<!DOCTYPE Mirovane>\n<root>\n");
    if (withMeta)
        text += QStringLiteral("<meta><version value=\"%1\"/></meta>\n").arg(version);
    return text + body + QStringLiteral("\n</root>\n");
}

// count transforms of the given kind on a grid, each connected to the next.
QString chainBody(int count, const QString &kind)
{
    // The grid is 100 wide: transform 250 gets x = 50 * 250 = 12500 and y = 2 * 150 = 300. No two
    // items share a spot. The coordinates are separated by the character 0x1F, as the writer
    // stores lists.
    QString body = QStringLiteral("<transforms>");
    QString links = QStringLiteral("<connections>");
    for (int i = 1; i <= count; ++i) {
        body += QStringLiteral("<transform id=\"%1\" name=\"%2\" pos_v12=\"%3\x1f%4\"/>")
                    .arg(i)
                    .arg(kind)
                    .arg(i % 100 * 250)
                    .arg(i / 100 * 150);
        // The first transform has nothing before it, so count items give count - 1 connections.
        if (i > 1)
            links += QStringLiteral("<connection start_id=\"%1\" end_id=\"%2\"/>").arg(i - 1).arg(i);
    }
    return body + QStringLiteral("</transforms>") + links + QStringLiteral("</connections>");
}

} // namespace

// A slot whose name ends in _data fills a table, and the slot of the same name without the ending
// runs once for each of its rows. The rows hold document text or attributes together with the
// value expected from them, so a new case usually needs a row and no code.
class TstDocument : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void roundTrip();
    void emptySceneLayout();
    void savedDocumentIsWellFormed();
    void readFailures_data();
    void readFailures();
    void metaValues_data();
    void metaValues();
    void conversions_data();
    void conversions();
    void inputElementDefaults_data();
    void inputElementDefaults();
    void transformReport();
    void connectionsAndIds();
    void relocation();
    void savingKeepsLock();
    void unwritableFolder();
    void savingKeepsTheHashSeed_data();
    void savingKeepsTheHashSeed();
    void mutatedDocuments();
    void olderDocuments_data();
    void olderDocuments();
    void deprecatedAndUnknownReport();
    void chartElements();
    void chartRoundTrip();
    void droppedConnections_data();
    void droppedConnections();
    void largestIds_data();
    void largestIds();
    void relocationOfOutputsAndCharts();
    void outputElementDefaults_data();
    void outputElementDefaults();
    void writingOrder();
    void readHoldsLittleBesideItsItems_data();
    void readHoldsLittleBesideItsItems();
    void groupsReadInAnyOrder();
    void itemsReadTakeLittleRoom_data();
    void itemsReadTakeLittleRoom();
    void stackedItemsSnappedApart_data();
    void stackedItemsSnappedApart();

private:
    // Callers that do not care about batch settings leave batch out, and those that need the real
    // transforms pass a registry.
    bool read(GraphScene &scene, const QString &path, DocumentReader::Result *result, BatchSettings *batch = nullptr,
              const TransformRegistry *registry = nullptr);
    QString writeText(const QString &name, const QString &text);

    // Shared by the tests and removed with the object. File names recur between the rows of a
    // test, so a row must write its own file before reading it.
    QTemporaryDir m_dir;
    // Filled by initTestCase and used by read() unless a test passes another.
    TransformRegistry m_registry;
};

void TstDocument::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_registry = makeRegistry();
}

// The local settings give the reader somewhere to put batch values the caller does not ask for.
// The result is not cleared here, so when a test reads twice with the same one, the reader itself
// has to replace the earlier values.
bool TstDocument::read(GraphScene &scene, const QString &path, DocumentReader::Result *result, BatchSettings *batch,
                       const TransformRegistry *registry)
{
    DocumentReader::Services services;
    services.registry = registry ? registry : &m_registry;
    BatchSettings local;
    return DocumentReader::readDocument(&scene, path, batch ? batch : &local, services, result);
}

// Returns the full path of the file, ready to be passed to read().
QString TstDocument::writeText(const QString &name, const QString &text)
{
    return writeTextFile(QDir(m_dir.path()), name, text);
}

void TstDocument::roundTrip()
{
    GraphScene scene;
    // The values differ from what a missing attribute would give, such as delimiter 3 instead of 1
    // and the heading "Src" instead of "Meta Info". An attribute lost on the way would otherwise
    // go unnoticed.
    auto *fileInput = new InputNode(0, 11, 0, "first\ncomment", "sales", "/data/in put.csv", QString(), 3, QChar(';'),
                                    "UTF-8", QString(), true, true, 2, 0, {3, 5}, true, false, false, 4, true, true,
                                    false, 2, "meta <text>", "Src", InputSchema(), 0, false);
    // The lists hold the difficult cases: a caret, which separated list entries in older
    // documents, an empty last name, which must not be dropped, and a value that is itself the
    // character 0x1F used as the separator today.
    InputSchema schema;
    schema.inUse = true;
    schema.columnNames = QStringList{"a^b", "c", ""};
    schema.missingValues = QStringList{"x", QString(QChar(0x1F))};
    schema.extraColumnsPolicy = InputSchema::ExtraIsError;
    // The second input takes its data from pasted text, so its path is empty and its text holds a
    // line break that has to survive.
    auto *clipInput = new InputNode(1, 3, 0, QString(), "clip", QString(), QString(), 1, QChar('*'), "Automatic",
                                    "a,b\n1,2", false, false, 0, 1, {}, false, true, true, 0, false, false, true, 0,
                                    QString(), "Meta Info", schema, 1, false);
    scene.addNode(fileInput);
    scene.addNode(clipInput);
    fileInput->setPos(10.25, -20);
    clipInput->setPos(1234.5678, 3);
    auto transform = m_registry.create("Filter");
    // The options do not exist until createParameters has run, so it has to come before the option
    // is looked up and set.
    transform->createParameters({}, false);
    transform->parameter("Text_Value")->setValue(QStringLiteral("x^y"));
    // release() hands the transform over to the item; the unique_ptr must not delete it as well.
    auto *filter = new TransformNode(5, "filter it", transform.release());
    scene.addNode(filter);
    filter->setPos(300, 40);
    auto *note = new NoteNode(2, QString::fromUtf8("n\xc3\xb6te"), 3, QColor(10, 20, 30));
    scene.addNode(note);
    note->setPos(-5, -6);
    QVERIFY(scene.addConnection(fileInput, filter));
    QVERIFY(scene.addConnection(clipInput, filter));
    // This switch is stored in the document. The positions compared further down, such as
    // 1234.5678, have to come back unchanged.
    scene.setSnapToGrid(false);
    BatchSettings batch;
    // Rows 0 and 2 are filled and row 1 is not, and one value is null. The whole settings object
    // is compared after reading, so both the gap and the empty value must be restored.
    batch.setValue(0, "sales", "/other/a.csv");
    batch.setValue(2, "clip", QString());
    batch.setLogging(true, true, "/logs/{date}.log", true);

    const QString path = m_dir.filePath("round.transform");
    QString error;
    // No DocumentHandle is passed, so this save goes ahead without an open document;
    // savingKeepsLock covers the other way.
    QVERIFY2(DocumentWriter::writeDocument(nullptr, scene, "doc notes", batch, path, false, &error), qPrintable(error));

    GraphScene readScene;
    BatchSettings readBatch;
    DocumentReader::Result result;
    QVERIFY2(read(readScene, path, &result, &readBatch), qPrintable(result.errorMessage));
    QCOMPARE(result.notes, QString("doc notes"));
    QCOMPARE(result.autoRun, false);
    QVERIFY(!result.relocated);
    QVERIFY(result.transformReport.isEmpty());
    // Equality covers the values and the logging options together.
    QCOMPARE(readBatch, batch);
    QCOMPARE(readScene.isSnapToGrid(), false);

    // Two inputs, one transform and one note.
    QCOMPARE(readScene.nodes().size(), 4);
    auto *in1 = qgraphicsitem_cast<InputNode *>(readScene.nodeById(11));
    auto *in2 = qgraphicsitem_cast<InputNode *>(readScene.nodeById(3));
    QVERIFY(in1 && in2);
    QCOMPARE(in1->path(), QString("/data/in put.csv"));
    QCOMPARE(in1->comment(), QString("first\ncomment"));
    QCOMPARE(in1->alias(), QString("sales"));
    QCOMPARE(in1->delimiter(), 3);
    QCOMPARE(in1->customDelimiterChar(), QChar(';'));
    QCOMPARE(in1->quoting(), 2);
    QCOMPARE(in1->fixedWidths(), (QList<int>{3, 5}));
    QCOMPARE(in1->ignoredRows(), 4);
    QCOMPARE(in1->showMeta(), 2);
    QCOMPARE(in1->metaText(), QString("meta <text>"));
    QCOMPARE(in1->metaColName(), QString("Src"));
    QCOMPARE(in1->pos(), QPointF(10.25, -20));
    QVERIFY(in2->isClipboard());
    QCOMPARE(in2->clipboardText(), QString("a,b\n1,2"));
    QCOMPARE(in2->schema(), schema);
    QCOMPARE(in2->pos(), QPointF(1234.5678, 3));
    auto *readNote = qgraphicsitem_cast<NoteNode *>(readScene.nodeById(2));
    QVERIFY(readNote);
    QCOMPARE(readNote->comment(), QString::fromUtf8("n\xc3\xb6te"));
    QCOMPARE(readNote->color(), QColor(10, 20, 30));
    QCOMPARE(readNote->arrow(), 3);
    TransformNode *readFilter = transformById(readScene, 5);
    QVERIFY(readFilter);
    QCOMPARE(readFilter->comment(), QString("filter it"));
    // Both sides are taken in stored form, so the test does not depend on how a caret is escaped.
    QCOMPARE(pendingText(readFilter, "Text_Value"), pendingText(filter, "Text_Value"));
    QCOMPARE(inputsOf(readFilter).size(), 2);
    QCOMPARE(readScene.connections().size(), 2);
    // The largest id in the document is 11. The counter has to be past it, or the next new item
    // could get an id already in use.
    QVERIFY(Node::idCounter() > 11);

    // Written again, the document is the same apart from the save stamp.
    const QString again = m_dir.filePath("again.transform");
    QVERIFY(DocumentWriter::writeDocument(nullptr, readScene, result.notes, readBatch, path, result.autoRun, &error));
    QFile a(path);
    QVERIFY(a.open(QIODevice::ReadOnly));
    // Both texts are made for the same path, because the document records its own path and would
    // otherwise differ there.
    const QByteArray first = DocumentWriter::documentText(scene, "doc notes", batch, path, false);
    const QByteArray second = DocumentWriter::documentText(readScene, "doc notes", readBatch, path, false);
    // Cuts the text from the stamp's tag to the end of its line, since two saves need not carry
    // the same stamp. The rest is compared byte for byte.
    auto withoutStamp = [](QByteArray text) {
        const int at = text.indexOf("last_saved_by");
        return text.left(at) + text.mid(text.indexOf('\n', at));
    };
    QCOMPARE(withoutStamp(second), withoutStamp(first));
}

// The groups are written even when there is nothing in them, and in a fixed order, which this test
// pins down for the root and for the meta element.
void TstDocument::emptySceneLayout()
{
    GraphScene scene;
    BatchSettings batch;
    QDomDocument doc;
    QByteArray text = DocumentWriter::documentText(scene, QString(), batch, "/x/y.transform", true);
    QVERIFY(text.startsWith("<!DOCTYPE Mirovane>"));
    QVERIFY(doc.setContent(text));
    QStringList tags;
    for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        tags << e.tagName();
    QCOMPARE(tags, (QStringList{"meta", "inputs", "transforms", "outputs", "charts", "notes", "connections",
                                "batch_values", "batch_logging"}));
    const QDomElement logging = doc.documentElement().firstChildElement("batch_logging");
    QCOMPARE(logging.attributes().count(), 3); // an empty path is left out
    QVERIFY(logging.hasAttribute("verbose") && logging.hasAttribute("enabled") && logging.hasAttribute("mode"));
    QStringList metaTags;
    for (QDomElement e = doc.documentElement().firstChildElement("meta").firstChildElement(); !e.isNull();
         e = e.nextSiblingElement())
        metaTags << e.tagName();
    QCOMPARE(metaTags, (QStringList{"version", "last_saved_by", "locale", "snap_to_grid", "notes", "doc_path",
                                    "auto_run_on"}));
    const QString stamp = DocumentWriter::lastSavedByText();
    QVERIFY(stamp.startsWith("Mirovane_v"));
    QVERIFY(!stamp.contains(' ') && !stamp.contains(':') && !stamp.contains('.') && !stamp.contains('-'));
}

// Every text that goes in holds characters with a meaning in XML or outside ASCII: ampersand,
// angle brackets, quotes, a tab, CR LF, the closing mark "]]>" and a euro sign. The result is then
// read by a strict parser.
void TstDocument::savedDocumentIsWellFormed()
{
    GraphScene scene;
    InputSchema schema;
    schema.columnNames = QStringList{"a & b", "<c>", "\"q\"", QString::fromUtf8("\xe2\x82\xac")};
    auto *input = new InputNode(1, 1, 0, "x\ty", "a", QString(), QString(), 0, QChar('<'), "Automatic", "1\t2\r\n",
                                false, false, 0, 1, {1, 2}, false, false, true, 0, false, false, false, 0, "]]>",
                                "Meta Info", schema, 1, false);
    scene.addNode(input);
    BatchSettings batch;
    batch.setValue(1, "a&b", "<x>");
    const QByteArray text = DocumentWriter::documentText(scene, "notes\n<&>", batch, "/p", true);
    // The list separator 0x1F is written raw, but XML 1.0 does not allow that character. It is
    // removed here so that the strict parser judges everything else.
    QVERIFY(text.contains('\x1f'));
    QByteArray stripped = text;
    stripped.replace('\x1f', "");
    // The cast matters where char is signed: the byte 0xE2 would be -30 there and would pass a
    // plain comparison with 0x80.
    for (char c : stripped)
        QVERIFY2(static_cast<unsigned char>(c) < 0x80, "document text must be ASCII");
    // atEnd() also turns true at an error, so the loop ends either way and hasError() tells which
    // it was.
    QXmlStreamReader reader(stripped);
    while (!reader.atEnd())
        reader.readNext();
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
}

void TstDocument::readFailures_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("messageStart");
    // An empty but not null array means a file of no bytes. The null array in the last row means
    // that no file is written at all.
    QTest::newRow("empty") << QByteArray("") << QString("File '%1' is empty (size=0).");
    QTest::newRow("not well-formed") << QByteArray("<!DOCTYPE Mirovane>\n<root><a></root>")
                                     << QString("Format error '");
    QTest::newRow("wrong type") << QByteArray("<!DOCTYPE Other>\n<root/>") << QString("Incorrect document type.");
    QTest::newRow("no type") << QByteArray("<root/>") << QString("Incorrect document type.");
    QTest::newRow("wrong root") << QByteArray("<!DOCTYPE Mirovane>\n<top/>") << QString("Document root not found.");
    QTest::newRow("missing file") << QByteArray() << QString("Can't open file '%1'.");
}

// A failed read must leave everything as it was: the scene and batch settings are filled
// beforehand and counted again at the end.
void TstDocument::readFailures()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, messageStart);
    QString path = m_dir.filePath(QStringLiteral("missing.transform"));
    if (!content.isNull()) {
        path = m_dir.filePath(QStringLiteral("bad.transform"));
        QFile file(path);
        // The block ends before the read, which closes the file and so writes out its buffer.
        // Truncating removes what an earlier row left under the same name.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    GraphScene scene;
    auto *note = new NoteNode(77, "keep", 0, Qt::white);
    scene.addNode(note);
    BatchSettings batch;
    batch.setValue(3, "a", "b");
    DocumentReader::Result result;
    QVERIFY(!read(scene, path, &result, &batch));
    const QString expected = messageStart.contains("%1") ? messageStart.arg(path) : messageStart;
    QVERIFY2(result.errorMessage.startsWith(expected), qPrintable(result.errorMessage));
    // The tag that does not match stands in the second line of the text, so the line number is
    // fixed. The column is left open in the pattern.
    if (messageStart.startsWith("Format"))
        QVERIFY2(result.errorMessage.contains(QRegularExpression(
                     "' detected at line 2 column \\d+\\.\nContact support if you are sure this a Mirovane file\\.$")),
                 qPrintable(result.errorMessage));
    QCOMPARE(scene.nodes().size(), 1);
    // Setting row 3 made the table four rows long, 0 to 3; it must still be so after the failure.
    QCOMPARE(batch.rowCount(), 4);
}

void TstDocument::metaValues_data()
{
    QTest::addColumn<QString>("meta");
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("autoRun");
    QTest::addColumn<bool>("later");
    QTest::addColumn<bool>("snap");
    // A document without a meta element counts as version 83, with auto run on and snapping off.
    QTest::newRow("no meta") << QString() << 83 << true << false << false;
    // An attribute that is there but is no number reads as 0, unlike a missing one: auto run is
    // then off, although it is on when left out.
    QTest::newRow("bad numbers") << QString("<meta><version value=\"abc\"/><auto_run_on value=\"x\"/>"
                                            "<snap_to_grid value=\"y\"/></meta>")
                                 << 0 << false << false << false;
    // 84 is one more than the version taken when none is given, and is enough to be flagged as
    // later. The document is still read, and auto run keeps its default because it is not
    // mentioned.
    QTest::newRow("later version") << QString("<meta><version value=\"84\"/><snap_to_grid value=\"1\"/></meta>") << 84
                                   << true << true << true;
    QTest::newRow("auto run off") << QString("<meta><version value=\"70\"/><auto_run_on value=\"0\"/></meta>") << 70
                                  << false << false << false;
}

void TstDocument::metaValues()
{
    QFETCH(QString, meta);
    QFETCH(int, version);
    QFETCH(bool, autoRun);
    QFETCH(bool, later);
    QFETCH(bool, snap);
    // The unknown element has to be passed over without failing the read.
    const QString path = writeText("meta.transform", "<!DOCTYPE Mirovane>\n<root>" + meta + "<unknown a=\"1\"/></root>");
    GraphScene scene;
    DocumentReader::Result result;
    QVERIFY(read(scene, path, &result));
    QCOMPARE(result.version, version);
    QCOMPARE(result.autoRun, autoRun);
    QCOMPARE(result.laterVersion, later);
    QCOMPARE(scene.isSnapToGrid(), snap);
    QVERIFY(result.locale.isEmpty());
    QVERIFY(result.notes.isEmpty());
}

void TstDocument::conversions_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("pending");
    // Whether the real kind reads the document (it upgrades its own options), or a stand-in.
    QTest::addColumn<bool>("realKind");
    // The two Random rows mark the border of a conversion: a document of version 77 has its
    // maximum lowered by one, from 100 to 99, while one of version 78 keeps 100.
    QTest::newRow("random 77 lowers maximum") << "random_v77.transform" << "Maximum_Int" << "99" << true;
    QTest::newRow("random 78 keeps maximum") << "random_v78.transform" << "Maximum_Int" << "100" << true;
    QTest::newRow("sequence 78 date") << "sequence_v78.transform" << "User_Define_Minimum_Missing_Date"
                                      << "2020-01-05" << true;
    QTest::newRow("sequence 78 number") << "sequence_v78_int.transform" << "User_Define_Minimum_Missing_Int" << "12" << true;
    QTest::newRow("sequence 78 text") << "sequence_v78_text.transform" << "User_Define_Minimum_Missing_Int" << "0" << true;
    // The expected text is the stored form of the option, hence the %20 for the space.
    QTest::newRow("split 58 delimiter") << "split_v58.transform" << "Delimiter_Type" << "Text%20delimiter" << true;
    // The old name is replaced in a document of version 67, but a document of version 68 that
    // holds it keeps it, so the version decides and not the value.
    QTest::newRow("calculate 67 julian day") << "calculate_v67.transform" << "Operation" << "DateToJulianDay" << true;
    QTest::newRow("calculate 68 kept") << "calculate_v68.transform" << "Operation" << "JulianDay" << true;
    // Read with DocKind, whose text option does not interpret the value: the plain caret and the
    // encoded one (%5E) both stay as they were stored.
    QTest::newRow("legacy caret list kept raw") << "legacy_list_v60.transform" << "Text_Value" << "a^b%5Ec" << false;
}

void TstDocument::conversions()
{
    QFETCH(QString, fixture);
    QFETCH(QString, key);
    QFETCH(QString, pending);
    QFETCH(bool, realKind);
    GraphScene scene;
    DocumentReader::Result result;
    // The folder comes in as a string macro and is joined to the literal when compiling, so it has
    // to be defined for the build. Without the real registry the options would not be converted.
    QVERIFY2(read(scene, QStringLiteral(MIROVANE_FIXTURES "/documents/") + fixture, &result, nullptr,
                  realKind ? &transformRegistry() : nullptr),
             qPrintable(result.errorMessage));
    // The transform under test has id 1 in each of the fixtures used here.
    TransformNode *node = transformById(scene, 1);
    QVERIFY(node);
    QCOMPARE(pendingText(node, key), pending);
}

// Each row puts some attributes on a single input element, names the property to look at and gives
// the number expected. Several properties treat a missing attribute and one out of range
// differently, which is why both appear.
void TstDocument::inputElementDefaults_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("check");
    QTest::addColumn<int>("expected");
    // Before version 72 the one older switch decides for both rows and columns, even against the
    // separate ones, which gives 1 + 1 = 2.
    QTest::newRow("hidden switch before 72") << 71
                                             << "ignore_excel_hidden=\"1\" ignore_excel_hidden_cols=\"0\" "
                                                "ignore_excel_hidden_rows=\"0\" path=\"/a.xlsx\""
                                             << "hiddenRowsAndCols" << 2;
    // From version 72 on the older switch is ignored. Just the rows are set, so the sum is 1.
    QTest::newRow("hidden switches from 72") << 72 << "ignore_excel_hidden=\"1\" ignore_excel_hidden_rows=\"1\""
                                             << "hiddenRowsAndCols" << 1;
    // With text and no path the input is taken as pasted text (medium 1); as soon as there is a
    // path, the path decides (medium 0).
    QTest::newRow("clipboard without medium") << 83 << "text=\"a%2Cb\"" << "medium" << 1;
    QTest::newRow("path wins over text") << 83 << "text=\"a\" path=\"/x.csv\"" << "medium" << 0;
    // A delimiter out of range gives 0, but a missing one gives 1.
    QTest::newRow("delimiter out of range") << 83 << "delimiter=\"12\"" << "delimiter" << 0;
    QTest::newRow("delimiter missing") << 83 << "" << "delimiter" << 1;
    QTest::newRow("quote out of range") << 83 << "quote=\"-1\"" << "quote" << 0;
    // Here a number too large is brought down to the nearest allowed one, 5 to 1, while the
    // placement two rows further on falls back to 0.
    QTest::newRow("fixed widths mode clamped") << 83 << "auto_fixed_widths=\"5\"" << "autoFixed" << 1;
    QTest::newRow("long or wide clamped") << 83 << "json_arrays_as_rows=\"2\"" << "longOrWide" << 1;
    QTest::newRow("meta placement clamped") << 83 << "show_meta=\"4\"" << "showMeta" << 0;
    // The older attribute separates the coordinates with a caret. The test converts to int, which
    // drops the fraction, so -45.5 is expected as -45.
    QTest::newRow("legacy position") << 83 << "pos=\"120^-45.5\"" << "posY" << -45;
    // The number does not fit an int and reads as 0 instead of being cut down to some other value.
    QTest::newRow("huge number") << 83 << "ignored_rows=\"123456789012345\"" << "ignoredRows" << 0;
}

void TstDocument::inputElementDefaults()
{
    QFETCH(int, version);
    QFETCH(QString, attributes);
    QFETCH(QString, check);
    QFETCH(int, expected);
    const QString path = writeText("input.transform",
                                   documentWith(version, "<inputs><input id=\"4\" " + attributes + "/></inputs>"));
    GraphScene scene;
    DocumentReader::Result result;
    QVERIFY(read(scene, path, &result));
    auto *input = qgraphicsitem_cast<InputNode *>(scene.nodeById(4));
    QVERIFY(input);
    // No row expects -100, so a misspelt property name in the table fails the comparison instead
    // of passing by chance.
    int actual = -100;
    if (check == "hiddenRowsAndCols")
        actual = int(input->ignoreExcelHiddenCols()) + int(input->ignoreExcelHiddenRows());
    else if (check == "medium")
        actual = input->medium();
    else if (check == "delimiter")
        actual = input->delimiter();
    else if (check == "quote")
        actual = input->quoting();
    else if (check == "autoFixed")
        actual = input->autoFixedWidths();
    else if (check == "longOrWide")
        actual = input->longOrWide();
    else if (check == "showMeta")
        actual = input->showMeta();
    else if (check == "posY")
        actual = int(input->pos().y());
    else if (check == "ignoredRows")
        actual = input->ignoredRows();
    QCOMPARE(actual, expected);
    // None of the rows sets this heading, so each of them also checks its default.
    QCOMPARE(input->metaColName(), QString("Meta Info"));
}

void TstDocument::transformReport()
{
    // The report counts each name once with its number of occurrences. The unknown names come
    // sorted, so the transform without a name, stored after "Foo", is listed before it.
    const QString path = writeText("report.transform",
                                   documentWith(83, "<transforms>"
                                                    "<transform id=\"1\" name=\"Trim\"/>"
                                                    "<transform id=\"2\" name=\"Foo\"/>"
                                                    "<transform id=\"3\" name=\"Trim\"/>"
                                                    "<transform id=\"4\"/>"
                                                    "<transform id=\"5\" name=\"Filter\"/>"
                                                    "</transforms>"
                                                    "<inputs><input id=\"9\" path=\"/a.csv\"/></inputs>"
                                                    "<connections><connection start_id=\"9\" end_id=\"2\"/>"
                                                    "<connection start_id=\"9\" end_id=\"5\"/></connections>"));
    GraphScene scene;
    DocumentReader::Result result;
    QVERIFY(read(scene, path, &result));
    QCOMPARE(result.transformReport,
             QString("The following deprecated transforms were not added:\n"
                     "'Trim' (2 occurrences) - use the newer 'Whitespace' transform.\n\n"
                     "The following unknown transforms were not added:\n"
                     "'' (1 occurrence)\n'Foo' (1 occurrence)"));
    // The one known transform and the input remain. The connection to item 2 goes with the
    // transform that was not added, while the one to item 5 stays.
    QCOMPARE(scene.nodes().size(), 2);
    QCOMPARE(scene.connections().size(), 1);
}

void TstDocument::connectionsAndIds()
{
    // Starts from a known value, so that the counter checked at the end can owe its size to
    // nothing but the ids in this document.
    Node::resetIdCounter(0);
    // Six item elements are stored, but the input without an id is not added, which leaves five.
    // Of the connections just the first from 1 to 2 is made: the others are a loop on one item, a
    // repeat, a cycle, one from an unknown item and one without a start.
    const QString path = writeText(
        "ids.transform",
        documentWith(83, "<inputs><input id=\"7\" path=\"/a.csv\"/><input path=\"/noid.csv\"/></inputs>"
                         "<transforms><transform id=\"1\" name=\"Filter\"/><transform id=\"2\" name=\"Filter\"/>"
                         "</transforms>"
                         "<notes><note id=\"7\" comment=\"n\"/><note id=\"40\"/></notes>"
                         "<connections>"
                         "<connection start_id=\"7\" end_id=\"7\"/>"
                         "<connection start_id=\"1\" end_id=\"2\"/>"
                         "<connection start_id=\"1\" end_id=\"2\"/>"
                         "<connection start_id=\"2\" end_id=\"1\"/>"
                         "<connection start_id=\"3\" end_id=\"1\"/>"
                         "<connection end_id=\"1\"/>"
                         "</connections>"));
    GraphScene scene;
    DocumentReader::Result result;
    QVERIFY(read(scene, path, &result));
    // Both items with id 7 are in the scene; the one read last answers for the id.
    QCOMPARE(scene.nodes().size(), 5);
    QCOMPARE(scene.connections().size(), 1);
    QCOMPARE(inputsOf(transformById(scene, 2)).size(), 1);
    QVERIFY(inputsOf(transformById(scene, 1)).isEmpty());
    // The largest id read is 40, so the next one handed out must be at least 41.
    QVERIFY(Node::idCounter() >= 41);
}

// A document remembers where it was saved. When it is opened elsewhere and a file it names is
// gone, the reader looks for that file at the same place relative to the new folder. The three
// reads change one condition at a time.
void TstDocument::relocation()
{
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath("old/data") && QDir(root.path()).mkpath("new/data") && QDir(root.path()).mkpath("new/out"));
    const QString oldDoc = root.filePath("old/doc.transform");
    const QString newDoc = root.filePath("new/doc.transform");
    // Just the copy beside the new place exists, which is what makes the reader move the path.
    QFile data(root.filePath("new/data/in.csv"));
    QVERIFY(data.open(QIODevice::WriteOnly));
    data.close();
    const QString body = QStringLiteral("<meta><version value=\"83\"/><doc_path value=\"%1\"/></meta>"
                                        "<inputs><input id=\"1\" path=\"%2\"/></inputs>")
                             .arg(oldDoc, root.filePath("old/data/in.csv"));
    auto text = QStringLiteral("<!DOCTYPE Mirovane>\n<root>%1</root>").arg(body);
    QFile file(newDoc);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    file.close();

    GraphScene scene;
    DocumentReader::Result result;
    QVERIFY(read(scene, newDoc, &result));
    QVERIFY(result.relocated);
    QCOMPARE(InputNode::inScene(&scene).value(0)->path(), root.filePath("new/data/in.csv"));
    // The element has no alias, so the alias is made from the file's name without its suffix.
    QCOMPARE(InputNode::inScene(&scene).value(0)->alias(), QString("in"));

    // While the old file exists nothing moves.
    QFile old(root.filePath("old/data/in.csv"));
    // Creating the file at the stored path is the sole change before the second read.
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.close();
    GraphScene second;
    // The result of the first read is passed in again, so relocated has to be set back to false
    // and not merely left alone.
    QVERIFY(read(second, newDoc, &result));
    QVERIFY(!result.relocated);
    QCOMPARE(InputNode::inScene(&second).value(0)->path(), root.filePath("old/data/in.csv"));

    // Opened from the path it names, a document never relocates.
    QVERIFY(old.remove());
    QFile same(oldDoc);
    QVERIFY(same.open(QIODevice::WriteOnly));
    same.write(text.toUtf8());
    same.close();
    GraphScene third;
    QVERIFY(read(third, oldDoc, &result));
    QVERIFY(!result.relocated);
}

void TstDocument::savingKeepsLock()
{
    const QString path = m_dir.filePath("locked.transform");
    DocumentHandle handle;
    QString error;
    // The handle is opened before the save and must still be open after it, without the document
    // being free for others in between or afterwards.
    QVERIFY2(handle.open(path, &error), qPrintable(error));
    QFile earlier(path);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    // Far longer than the document to be saved, so if the file were overwritten in place without
    // being shortened, a run of "x" would remain at its end.
    earlier.write(QByteArray(100000, 'x'));
    earlier.close();
    GraphScene scene;
    scene.addNode(new NoteNode(1, "a", 0, Qt::white));
    BatchSettings batch;
    QVERIFY2(DocumentWriter::writeDocument(&handle, scene, QString(), batch, path, true, &error), qPrintable(error));
    QVERIFY(handle.isOpen());
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    QVERIFY(bytes.startsWith("<!DOCTYPE Mirovane>"));
    QVERIFY(!bytes.contains("xxxx"));
    QVERIFY(!bytes.contains('\r'));
    // The descriptor now belongs to the new file.
    struct stat held;
    // Saving may put a new file in the old one's place. Comparing the inode of the open descriptor
    // with that of the path shows that the handle did not stay with a file that is no longer
    // there.
    struct stat onDisk;
    QCOMPARE(::fstat(handle.descriptor(), &held), 0);
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &onDisk), 0);
    QCOMPARE(held.st_ino, onDisk.st_ino);
    // Another process cannot take the document while it is held.
    const pid_t child = ::fork();
    // The child reports through its exit code: 0 if it could open the document, 3 if it was
    // refused. It leaves with _exit so that no destructors run in it, which would remove the
    // temporary folder that the parent still uses.
    if (child == 0) {
        DocumentHandle other;
        ::_exit(other.open(path, nullptr) ? 0 : 3);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    // The exit code means something just when the child ended normally, so this is checked first.
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 3);
    // No temporary files are left beside it.
    QCOMPARE(QDir(m_dir.path()).entryList({".locked*"}, QDir::Hidden | QDir::Files).size(), 0);
}

void TstDocument::unwritableFolder()
{
    // A folder that cannot exist (a file stands in its place) fails for every user.
    {
        // The path runs through a plain file as if it were a folder, so opening it fails whatever
        // the user's rights.
        const QString blocker = writeText("blocker", "x");
        const QString path = blocker + "/auto.transform";
        GraphScene scene;
        BatchSettings batch;
        QString error;
        QVERIFY(!DocumentWriter::writeDocument(nullptr, scene, QString(), batch, path, true, &error));
        QCOMPARE(error, QString("Can't open file '%1' to write.").arg(path));
    }
    // The superuser may write to a folder without write permission, so the rest of the test could
    // not fail as it expects.
    if (::geteuid() == 0)
        QSKIP("file permissions do not bind the superuser");
    QTemporaryDir dir;
    // The folder can be entered and listed but no file can be created in it. That rules out the
    // document as well as a temporary file beside it.
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    const QString path = dir.filePath("auto.transform");
    GraphScene scene;
    BatchSettings batch;
    QString error;
    QVERIFY(!DocumentWriter::writeDocument(nullptr, scene, QString(), batch, path, true, &error));
    QCOMPARE(error, QString("Can't open file '%1' to write.").arg(path));
    // A refused save must not leave an empty document behind.
    QVERIFY(!QFile::exists(path));
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TstDocument::savingKeepsTheHashSeed_data()
{
    // The four rows combine a fixed or free seed with a save that works or fails, since the seed
    // must also be as before when the save gives up early.
    QTest::addColumn<bool>("fixedBefore");
    QTest::addColumn<bool>("writable");
    QTest::newRow("fixed, saved") << true << true;
    QTest::newRow("fixed, save failed") << true << false;
    QTest::newRow("random, saved") << false << true;
    QTest::newRow("random, save failed") << false << false;
}

// The program runs with the seed fixed from start to end; a save neither frees it nor fixes a free one.
void TstDocument::savingKeepsTheHashSeed()
{
    QFETCH(bool, fixedBefore);
    QFETCH(bool, writable);
    // A path below a plain file cannot be opened, which makes the save fail without depending on
    // permissions.
    const QString path = writable ? m_dir.filePath("seed.transform") : writeText("seed blocker", "x") + "/seed.transform";
    // For Qt, 0 fixes the seed and -1 asks for a random one.
    qSetGlobalQHashSeed(fixedBefore ? 0 : -1);
    GraphScene scene;
    BatchSettings batch;
    QString error;
    const bool written = DocumentWriter::writeDocument(nullptr, scene, QString(), batch, path, true, &error);
    // The seed is noted, then set to 0 again before the comparisons. A failed comparison returns
    // from the test at once and would otherwise leave a random seed for the tests after it.
    const bool fixedAfter = qGlobalQHashSeed() == 0;
    qSetGlobalQHashSeed(0);
    QCOMPARE(written, writable);
    QCOMPARE(fixedAfter, fixedBefore);
}

void TstDocument::mutatedDocuments()
{
    // A document holding every element kind, mutated byte by byte: the reader either reports a
    // message or reads what it can, and never crashes or hangs.
    GraphScene scene;
    // The scene holds an input, a transform with options, a note, a connection and a batch value.
    // Its text is the starting point for each round.
    auto *input = new InputNode(0, 1, 0, "c", "a", "/in.csv", QString(), 1, QChar('*'), "Automatic", QString(), true,
                                false, 0, 1, {2}, false, false, true, 0, false, false, false, 0, QString(), "Meta Info",
                                InputSchema(), 1, false);
    scene.addNode(input);
    auto transform = m_registry.create("Random");
    transform->createParameters({}, false);
    auto *node = new TransformNode(2, QString(), transform.release());
    scene.addNode(node);
    scene.addNode(new NoteNode(3, "n", 1, Qt::red));
    scene.addConnection(input, node);
    BatchSettings batch;
    batch.setValue(0, "a", "b");
    const QByteArray original = DocumentWriter::documentText(scene, "notes", batch, "/doc.transform", true);
    // The seed is fixed, so the same 300 documents come up in each run and a failure can be
    // repeated.
    QRandomGenerator random(1234);
    // Made of characters that matter to the parser: markup, quotes, parts of character references,
    // digits and the list separators. The literal is split after \x1f because the letters that
    // follow, such as "a" and "b", are hexadecimal digits and would be read as part of the escape.
    const QByteArray alphabet("<>/=\"'&;#x1F0-9 ^%\x1f" "abcidr");
    const QString path = m_dir.filePath("mutated.transform");
    for (int round = 0; round < 300; ++round) {
        QByteArray text = original;
        // bounded(6) gives 0 to 5, so each round makes one to six edits, each on the outcome of
        // the one before.
        const int edits = 1 + random.bounded(6);
        for (int i = 0; i < edits; ++i) {
            const int at = random.bounded(text.size());
            switch (random.bounded(4)) {
            case 0:
                text[at] = alphabet.at(random.bounded(alphabet.size()));
                break;
            case 1:
                text.remove(at, 1 + random.bounded(20));
                break;
            case 2:
                // Inserts the alphabet from a random character to its end, so anything from one
                // character to the whole of it.
                text.insert(at, alphabet.mid(random.bounded(alphabet.size())));
                break;
            default:
                // Drops everything from here on, as if the file had been cut short while being
                // written.
                text.truncate(at);
                break;
            }
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        // Scene and result are new in each round, so a message or an item from an earlier round
        // cannot satisfy the checks.
        GraphScene target;
        DocumentReader::Result result;
        if (!read(target, path, &result))
            QVERIFY(!result.errorMessage.isEmpty());
        // The original has three items, and the inserted fragments cannot spell out another item
        // element. More than three would mean that the reader made one up.
        QVERIFY(target.nodes().size() <= 3);
    }
}

// Each row names a fixture, a property and its expected text, mostly in pairs on either side of a
// version where the reading changed.
void TstDocument::olderDocuments_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("expected");
    const QString comment = " File created by Mirovane {version} at {date} {time} ";
    // A document of version 60 without this comment gets the default text, with its placeholders
    // still unexpanded; from version 61 on a missing comment means that there is none.
    QTest::newRow("60: output comment default") << "legacy_v60.transform" << "fileComment" << comment;
    QTest::newRow("61: output comment empty") << "legacy_v61.transform" << "fileComment" << QString();
    QTest::newRow("60: legacy input position") << "legacy_v60.transform" << "inputPos" << "15.5,-7";
    QTest::newRow("60: legacy output position") << "legacy_v60.transform" << "outputPos" << "300,-7";
    // The names are joined with "|" for the check. The list is split at plain carets first and
    // decoded after, so the encoded caret ends up inside the name "b^c", and the empty last name
    // is kept.
    QTest::newRow("60: caret list with encoded caret") << "legacy_v60.transform" << "schemaNames" << "a|b^c|";
    QTest::newRow("60: one hidden switch for both") << "legacy_v60.transform" << "hidden" << "1,1";
    QTest::newRow("71: hidden switch overrides both") << "hidden_v71.transform" << "hidden" << "1,1";
    QTest::newRow("72: own hidden switches") << "hidden_v72.transform" << "hidden" << "0,0";
    // Where both attributes are stored, the newer one gives the position.
    QTest::newRow("71: pos_v12 before pos") << "hidden_v71.transform" << "inputPos" << "1,2";
}

void TstDocument::olderDocuments()
{
    QFETCH(QString, fixture);
    QFETCH(QString, check);
    QFETCH(QString, expected);
    GraphScene scene;
    DocumentReader::Result result;
    QVERIFY2(read(scene, QStringLiteral(MIROVANE_FIXTURES "/documents/") + fixture, &result),
             qPrintable(result.errorMessage));
    // In the fixtures the input has id 1 and the output id 2. Either pointer may be null, which is
    // why each check below tests the one it needs.
    auto *input = qgraphicsitem_cast<InputNode *>(scene.nodeById(1));
    auto *output = qgraphicsitem_cast<OutputNode *>(scene.nodeById(2));
    auto point = [](const QPointF &p) { return QStringLiteral("%1,%2").arg(p.x()).arg(p.y()); };
    // Stays in place when the item was not read, so the row fails with a readable text instead of
    // using a null pointer.
    QString actual = QStringLiteral("<missing item>");
    if (check == "fileComment" && output)
        actual = output->fileComment(false);
    else if (check == "outputPos" && output)
        actual = point(output->pos());
    else if (check == "inputPos" && input)
        actual = point(input->pos());
    else if (check == "schemaNames" && input)
        actual = input->schema().columnNames.join('|');
    else if (check == "hidden" && input)
        actual = QStringLiteral("%1,%2").arg(int(input->ignoreExcelHiddenCols())).arg(int(input->ignoreExcelHiddenRows()));
    QCOMPARE(actual, expected);
}

// Covers counting and sorting in the report when deprecated, unknown and known names are mixed.
void TstDocument::deprecatedAndUnknownReport()
{
    QString body;
    int id = 1;
    // The names are deliberately out of order and repeated: Rename three times and Bar twice,
    // apart from each other. The report has to gather each name into one line and sort the lines.
    // Just Filter is known, so one item is left.
    for (const char *name : {"Rename", "Replace", "Bar", "Rename", "Trim", "Rename", "Foo", "Bar", "Filter"})
        body += QStringLiteral("<transform id=\"%1\" name=\"%2\"/>").arg(id++).arg(QLatin1String(name));
    const QString path = writeText("deprecated.transform", documentWith(83, "<transforms>" + body + "</transforms>"));
    GraphScene scene;
    DocumentReader::Result result;
    QVERIFY(read(scene, path, &result));
    QCOMPARE(result.transformReport,
             QString("The following deprecated transforms were not added:\n"
                     "'Rename' (3 occurrences) - use the newer 'Rename' transform.\n"
                     "'Replace' (1 occurrence) - use the newer 'Replace' transform.\n"
                     "'Trim' (1 occurrence) - use the newer 'Whitespace' transform.\n\n"
                     "The following unknown transforms were not added:\n"
                     "'Bar' (2 occurrences)\n'Foo' (1 occurrence)"));
    QCOMPARE(scene.nodes().size(), 1);

    // Only unknown kinds: no leading blank line.
    const QString unknownOnly =
        writeText("unknown.transform", documentWith(83, "<transforms><transform id=\"1\" name=\"trim\"/></transforms>"));
    // The name "trim" in small letters is not taken for the deprecated "Trim", so names are
    // matched by case. The earlier result is reused, and its long report must be replaced and not
    // extended.
    GraphScene second;
    QVERIFY(read(second, unknownOnly, &result));
    QCOMPARE(result.transformReport, QString("The following unknown transforms were not added:\n'trim' (1 occurrence)"));
}

void TstDocument::chartElements()
{
    GraphScene scene;
    DocumentReader::Result result;
    QVERIFY2(read(scene, QStringLiteral(MIROVANE_FIXTURES "/documents/charts_v83.transform"), &result),
             qPrintable(result.errorMessage));
    // The fixture holds three charts: 5 with every attribute set, 6 with nothing but an id and 7
    // with numbers out of range.
    auto *full = qgraphicsitem_cast<ChartNode *>(scene.nodeById(5));
    auto *bare = qgraphicsitem_cast<ChartNode *>(scene.nodeById(6));
    auto *odd = qgraphicsitem_cast<ChartNode *>(scene.nodeById(7));
    QVERIFY(full && bare && odd);

    // Every attribute under its own name.
    std::unique_ptr<ChartNode> expected(chart_test::customChart(5));
    // The other values come from customChart, which the fixture repeats attribute by attribute. A
    // change to that helper has to be made in the fixture too. The position is not among its
    // values and is set here.
    expected->setPos(40, -8.5);
    QVariantList fullOptions = chart_test::options(*full);
    QVariantList expectedOptions = chart_test::options(*expected);
    // Takes the entry out of the list while checking that it is empty. The same entry is removed
    // from the expected list next, so the remaining ones line up again.
    QCOMPARE(fullOptions.takeAt(11), QVariant(QString())); // the last written file is not stored
    expectedOptions.removeAt(11);
    QCOMPARE(fullOptions, expectedOptions);
    // The connection stored in the fixture has to reach the chart as well.
    QCOMPARE(inputsOf(full).size(), 1);

    // A chart element with only its id has every default, and no y column.
    ChartNode defaults;
    QVariantList bareOptions = chart_test::options(*bare);
    QVariantList defaultOptions = chart_test::options(defaults);
    bareOptions.removeFirst();
    defaultOptions.removeFirst();
    QVERIFY(bare->yColumns().isEmpty());
    QCOMPARE(bareOptions, defaultOptions);

    // Numbers out of their ranges are kept as read.
    QCOMPARE(int(odd->chartType()), 12);
    // Unlike the delimiter of an input, which falls back to 0 when out of range, these values are
    // not corrected on reading: an opacity of 250 stays 250.
    QCOMPARE(int(odd->layout()), -4);
    QCOMPARE(odd->facetsAcross(), 0);
    QCOMPARE(odd->opacity(), 250);
    QVERIFY(odd->yColumns().isEmpty());
    QCOMPARE(odd->defaultName(), QString("<None selected> chart"));
}

void TstDocument::chartRoundTrip()
{
    GraphScene scene;
    // Read back with snapping on, the items would be moved onto the grid.
    scene.setSnapToGrid(false);
    auto *input = new InputNode(0, 1, 0, QString(), "in", "/data/in.csv", QString(), 1, QChar('*'), "Automatic",
                                QString(), true, false, 0, 1, {}, false, false, true, 0, false, false, false, 0,
                                QString(), "Meta Info", InputSchema(), 1, false);
    ChartNode *chart = chart_test::customChart(9);
    // Holds a letter outside ASCII, markup characters, a quoted percent sign, a caret and the
    // separator 0x1F, so each kind of escaping the writer does is needed to bring the title back.
    chart->setXAxisCustomTitle(QString::fromUtf8("\xc3\xa9 <&> \"%\" ^ \x1f"));
    // In double precision this sum is 0.30000000000000004 and not 0.3. Written with too few
    // digits, it would be read back as a different number.
    chart->setXAxisMinValue(0.1 + 0.2);
    // A chart without columns is stored with an empty attribute, which must not come back as a
    // list holding one empty name.
    auto *empty = new ChartNode(QStringLiteral("e"));
    empty->setComment("no columns");
    scene.addNode(input);
    scene.addNode(chart);
    scene.addNode(empty);
    chart->setPos(500.125, 7);
    QVERIFY(scene.addConnection(input, chart));
    BatchSettings batch;
    const QString path = m_dir.filePath("charts.transform");
    QString error;
    QVERIFY2(DocumentWriter::writeDocument(nullptr, scene, QString(), batch, path, true, &error), qPrintable(error));
    const QByteArray text = DocumentWriter::documentText(scene, QString(), batch, path, true);
    QVERIFY(text.contains("chart_show_Line_data_points=\"1\""));
    QByteArray stripped = text;
    // As in savedDocumentIsWellFormed, the raw separator is taken out before the strict parse,
    // because XML 1.0 forbids it.
    stripped.replace('\x1f', "");
    QXmlStreamReader strict(stripped);
    while (!strict.atEnd())
        strict.readNext();
    QVERIFY2(!strict.hasError(), qPrintable(strict.errorString()));

    GraphScene readScene;
    DocumentReader::Result result;
    QVERIFY2(read(readScene, path, &result), qPrintable(result.errorMessage));
    auto *readChart = qgraphicsitem_cast<ChartNode *>(readScene.nodeById(9));
    // This chart got its id from the counter, so it is looked up by the id it has and not by a
    // fixed number.
    auto *readEmpty = qgraphicsitem_cast<ChartNode *>(readScene.nodeById(empty->id()));
    QVERIFY(readChart && readEmpty);
    QVariantList before = chart_test::options(*chart);
    QVariantList after = chart_test::options(*readChart);
    // Entry 11 is the last written file, which a document does not store, so it is left out on
    // both sides.
    before.removeAt(11);
    after.removeAt(11);
    QCOMPARE(after, before);
    QCOMPARE(inputsOf(readChart).size(), 1);
    // A chart without y columns comes back without any (the stored text is empty).
    QVERIFY(readEmpty->yColumns().isEmpty());
    QVERIFY(text.contains("chart_y_columns=\"\""));
    QCOMPARE(readEmpty->comment(), QString("no columns"));
    QCOMPARE(readEmpty->alias(), QString("e"));
    QCOMPARE(readEmpty->xAxisSettings(), empty->xAxisSettings());
}

void TstDocument::droppedConnections_data()
{
    // Items: input 1, transforms 2 and 3 (two inputs each), output 4, note 5.
    QTest::addColumn<QString>("connections");
    // kept is the number of connections made, and messages are the texts expected for the dropped
    // ones, in the order in which the connections are stored.
    QTest::addColumn<int>("kept");
    QTest::addColumn<QStringList>("messages");
    const QString prefix = "Connection from item %1 to item %2 not added: ";
    // Unknown ids and an item connected to itself are dropped without a message. The rows after
    // this one are refused with a reason, which names both items.
    QTest::newRow("unknown ends and loops: silent")
        << "1>99 99>2 2>2 -1>2" << 0 << QStringList();
    QTest::newRow("duplicate") << "1>2 1>2" << 1
                               << QStringList{prefix.arg(1).arg(2) + "the items are already connected."};
    QTest::newRow("cycle of two") << "2>3 3>2" << 1 << QStringList{prefix.arg(3).arg(2) + "it would close a cycle."};
    // Three connections are made before the last is tried. Item 2 still has a free place then, so
    // the refusal comes from the path 2 to 3 that already exists and not from a lack of room.
    QTest::newRow("cycle of three") << "1>2 2>3 3>4 3>2" << 3
                                    << QStringList{prefix.arg(3).arg(2) + "it would close a cycle."};
    // An output takes one input, so the connection stored first wins.
    QTest::newRow("output fed twice") << "2>4 3>4" << 1
                                      << QStringList{prefix.arg(3).arg(4) + "the item takes no further inputs."};
    QTest::newRow("from an output") << "4>2" << 0 << QStringList{prefix.arg(4).arg(2) + "the item has no outputs."};
    QTest::newRow("into an input") << "2>1" << 0
                                   << QStringList{prefix.arg(2).arg(1) + "the item takes no further inputs."};
    QTest::newRow("note ends") << "5>2 1>5" << 0
                               << QStringList{prefix.arg(5).arg(2) + "the item has no outputs.",
                                              prefix.arg(1).arg(5) + "the item takes no further inputs."};
}

void TstDocument::droppedConnections()
{
    QFETCH(QString, connections);
    QFETCH(int, kept);
    QFETCH(QStringList, messages);
    QString body = "<inputs><input id=\"1\" path=\"/a.csv\"/></inputs>"
                   "<transforms><transform id=\"2\" name=\"Filter\"/><transform id=\"3\" name=\"Filter\"/></transforms>"
                   "<outputs><output id=\"4\" path=\"/o.csv\"/></outputs><notes><note id=\"5\"/></notes><connections>";
    // "2>3 3>2" becomes two connection elements in that order. The order counts, because whether a
    // connection is accepted depends on those made before it.
    for (const QString &pair : connections.split(' ')) {
        const QStringList ends = pair.split('>');
        body += QStringLiteral("<connection start_id=\"%1\" end_id=\"%2\"/>").arg(ends.at(0), ends.at(1));
    }
    const QString path = writeText("dropped.transform", documentWith(83, body + "</connections>"));
    GraphScene scene;
    QStringList logged;
    // Connected before the read, since the scene sends the messages while the connections are
    // being made. The same lines have to be in the result too.
    connect(&scene, &GraphScene::showLogMessage, this, [&logged](const QString &line) { logged << line; });
    DocumentReader::Result result;
    QVERIFY(read(scene, path, &result));
    QCOMPARE(scene.connections().size(), kept);
    QCOMPARE(result.messages, messages);
    QCOMPARE(logged, messages);
    // Whatever was dropped, the graph stays walkable.
    for (Node *node : scene.nodes())
        QVERIFY(!upstreamOf(node, false).contains(node));
}

void TstDocument::largestIds_data()
{
    QTest::addColumn<QString>("items");
    QTest::addColumn<int>("counterAtLeast");
    QTest::addColumn<int>("count");
    QTest::newRow("negative ids") << "<note id=\"-7\"/><note id=\"-2\"/>" << 0 << 2;
    // The largest id that still works: the counter has to go one above it, to 2147483647, which is
    // the largest int.
    QTest::newRow("large id") << "<note id=\"2147483646\"/>" << 2147483647 << 1;
    // An item with this id would need a counter of 2147483648, which an int cannot hold. It is
    // therefore not added, and the note with id 3 sets the counter.
    QTest::newRow("largest int is unusable") << "<note id=\"2147483647\"/><note id=\"3\"/>" << 4 << 1;
    QTest::newRow("beyond int") << "<note id=\"2147483648\"/><note id=\"9\"/>" << 10 << 1;
    // The test wraps its items in a notes element. This row closes that element, adds a chart and
    // an output in their own groups and opens notes again, so that the closing tag added by the
    // test still fits.
    QTest::newRow("chart and output count") << "</notes><charts><chart id=\"70\"/></charts><outputs>"
                                               "<output id=\"71\"/></outputs><notes>"
                                            << 72 << 2;
}

void TstDocument::largestIds()
{
    QFETCH(QString, items);
    QFETCH(int, counterAtLeast);
    QFETCH(int, count);
    // With the counter at 0, whatever it shows afterwards comes from the ids read.
    Node::resetIdCounter(0);
    const QString path = writeText("largest.transform", documentWith(83, "<notes>" + items + "</notes>"));
    GraphScene scene;
    DocumentReader::Result result;
    QVERIFY(read(scene, path, &result));
    QCOMPARE(scene.nodes().size(), count);
    QVERIFY2(Node::idCounter() >= counterAtLeast, qPrintable(QString::number(Node::idCounter())));
    for (Node *node : scene.nodes())
        QVERIFY(Node::idCounter() > node->id());
    // One row leaves the counter at the largest int, from which it cannot be raised further. It is
    // set back to a low value for the items made later.
    Node::resetIdCounter(100);
}

void TstDocument::relocationOfOutputsAndCharts()
{
    QTemporaryDir root;
    // The folder old exists without an out folder in it, while new has one. For outputs and charts
    // the folder decides, not the file: neither o.csv nor c.png exists anywhere.
    QVERIFY(QDir(root.path()).mkpath("old") && QDir(root.path()).mkpath("new/out"));
    const QString oldDoc = root.filePath("old/doc.transform");
    const QString newDoc = root.filePath("new/doc.transform");
    // Closes the file when it returns, so the text is on disk before the reader opens it. The
    // answer is false if nothing was written.
    auto write = [](const QString &path, const QString &text) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) > 0;
    };
    // Output 1 and chart 3 write into a folder beside the old document that is gone; output 2
    // names a folder missing in both places; chart 4 a relative path.
    const QString body =
        QStringLiteral("<meta><version value=\"83\"/><doc_path value=\"%1\"/></meta>"
                       "<outputs><output id=\"1\" path=\"%2\"/><output id=\"2\" path=\"%3\"/></outputs>"
                       "<charts><chart id=\"3\" path=\"%4\"/><chart id=\"4\" path=\"out/rel.png\"/></charts>")
            .arg(oldDoc, root.filePath("old/out/o.csv"), root.filePath("old/none/p.csv"),
                 root.filePath("old/out/c.png"));
    const QString text = QStringLiteral("<!DOCTYPE Mirovane>\n<root>%1</root>").arg(body);
    QVERIFY(write(newDoc, text));

    GraphScene scene;
    DocumentReader::Result result;
    QVERIFY(read(scene, newDoc, &result));
    QVERIFY(result.relocated);
    auto *moved = qgraphicsitem_cast<OutputNode *>(scene.nodeById(1));
    auto *stayed = qgraphicsitem_cast<OutputNode *>(scene.nodeById(2));
    auto *chart = qgraphicsitem_cast<ChartNode *>(scene.nodeById(3));
    auto *relative = qgraphicsitem_cast<ChartNode *>(scene.nodeById(4));
    QVERIFY(moved && stayed && chart && relative);
    QCOMPARE(moved->path(), root.filePath("new/out/o.csv"));
    // There is no folder none beside the new document either, so the path stays as stored instead
    // of pointing to a second missing place.
    QCOMPARE(stayed->path(), root.filePath("old/none/p.csv"));
    QCOMPARE(chart->path(), root.filePath("new/out/c.png"));
    // A relative path counts from the folder of the document being opened, with or without
    // relocation.
    QCOMPARE(relative->path(), root.filePath("new/out/rel.png"));
    QCOMPARE(moved->alias(), QString("o"));

    // While the old folder exists nothing moves.
    QVERIFY(QDir(root.path()).mkpath("old/out"));
    GraphScene second;
    QVERIFY(read(second, newDoc, &result));
    QVERIFY(!result.relocated);
    QCOMPARE(qgraphicsitem_cast<OutputNode *>(second.nodeById(1))->path(), root.filePath("old/out/o.csv"));
    QCOMPARE(qgraphicsitem_cast<ChartNode *>(second.nodeById(3))->path(), root.filePath("old/out/c.png"));

    // Opened where it was saved, a document never relocates.
    QVERIFY(QDir(root.filePath("old/out")).removeRecursively());
    QVERIFY(write(oldDoc, text));
    GraphScene third;
    QVERIFY(read(third, oldDoc, &result));
    QVERIFY(!result.relocated);
    QCOMPARE(qgraphicsitem_cast<OutputNode *>(third.nodeById(1))->path(), root.filePath("old/out/o.csv"));
}

void TstDocument::outputElementDefaults_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("check");
    QTest::addColumn<int>("expected");
    // When no quoting is stored, the file's suffix chooses it, whatever the case of its letters:
    // .TSV gives 2 and .csv gives 0.
    QTest::newRow("quote by tsv suffix") << "path=\"/o/out.TSV\"" << "quote" << 2;
    QTest::newRow("quote by csv suffix") << "path=\"/o/out.csv\"" << "quote" << 0;
    // The suffix counts just when the attribute is missing. A stored value out of range gives 0,
    // even for a .tsv file.
    QTest::newRow("quote out of range") << "path=\"/o/out.tsv\" quote=\"5\"" << "quote" << 0;
    // A write mode out of range ends up the same as a missing one. For the sheet switch below the
    // two differ: 0 when out of range, 1 when missing.
    QTest::newRow("write mode out of range") << "enable_output=\"7\"" << "writeMode" << 1;
    QTest::newRow("write mode missing") << "" << "writeMode" << 1;
    QTest::newRow("overwrite sheet out of range") << "overwrite_sheet=\"2\"" << "overwriteSheet" << 0;
    QTest::newRow("overwrite sheet missing") << "" << "overwriteSheet" << 1;
    QTest::newRow("line endings out of range") << "line_endings=\"5\"" << "lineEndings" << 0;
    QTest::newRow("json types out of range") << "json_types=\"-1\"" << "jsonTypes" << 0;
    QTest::newRow("delimiter missing") << "" << "delimiter" << 1;
    QTest::newRow("delimiter out of range") << "delimiter=\"10\"" << "delimiter" << 0;
}

void TstDocument::outputElementDefaults()
{
    QFETCH(QString, attributes);
    QFETCH(QString, check);
    QFETCH(int, expected);
    // The three column options are kept as read until the output's input has columns.
    const QString columns = "multi_file_column=\"4*1\" excel_manual_col_formats=\"\" json_manual_col_types=\"1\x1f" "2\"";
    const QString path = writeText("output.transform",
                                   documentWith(83, "<outputs><output id=\"4\" " + columns + " " + attributes
                                                        + "/></outputs>"));
    GraphScene scene;
    DocumentReader::Result result;
    QVERIFY(read(scene, path, &result));
    auto *output = qgraphicsitem_cast<OutputNode *>(scene.nodeById(4));
    QVERIFY(output);
    int actual = -100;
    if (check == "quote")
        actual = int(output->quoting());
    else if (check == "writeMode")
        actual = int(output->writeMode());
    else if (check == "overwriteSheet")
        actual = output->overwriteSheet();
    else if (check == "lineEndings")
        actual = int(output->lineEndings());
    else if (check == "jsonTypes")
        actual = int(output->jsonTypes());
    else if (check == "delimiter")
        actual = output->delimiter();
    QCOMPARE(actual, expected);

    BatchSettings batch;
    // The output has no input, so there are no columns to match these options against. They have
    // to be written back exactly as read, or opening and saving an unconnected output would lose
    // them.
    const QByteArray text = DocumentWriter::documentText(scene, QString(), batch, path, true);
    QVERIFY(text.contains("multi_file_column=\"4*1\""));
    QVERIFY(text.contains("excel_manual_col_formats=\"\""));
    QVERIFY(text.contains("json_manual_col_types=\"1\x1f" "2\""));
}

void TstDocument::writingOrder()
{
    // Items are made in an order unlike their ids; the document lists them by id, and every
    // connection once, under its start item, the start items in ascending id order.
    GraphScene scene;
    // Each filter gets a transform of its own with its options made, and the id is given here
    // instead of being taken from the counter.
    auto makeFilter = [this](int id) {
        auto transform = m_registry.create("Filter");
        transform->createParameters({}, false);
        return new TransformNode(id, QString(), transform.release());
    };
    auto *input = new InputNode(0, 20, 0, QString(), "in", "/in.csv", QString(), 1, QChar('*'), "Automatic", QString(),
                                true, false, 0, 1, {}, false, false, true, 0, false, false, false, 0, QString(),
                                "Meta Info", InputSchema(), 1, false);
    TransformNode *late = makeFilter(8);
    TransformNode *early = makeFilter(3);
    TransformNode *last = makeFilter(12);
    // Charts take an id on creation, which is replaced at once, and the one with the higher id is
    // made first.
    auto *chartB = new ChartNode;
    chartB->setId(31);
    auto *chartA = new ChartNode;
    chartA->setId(30);
    for (Node *node : QList<Node *>{input, late, early, last, chartB, chartA})
        scene.addNode(node);
    // Made in a mixed order of start items, 20, 3, 20, 8, 12 and 3, so that a writer that simply
    // followed the order of creation would fail.
    QVERIFY(scene.addConnection(input, late));
    QVERIFY(scene.addConnection(early, last));
    QVERIFY(scene.addConnection(input, early));
    QVERIFY(scene.addConnection(late, last));
    QVERIFY(scene.addConnection(last, chartB));
    QVERIFY(scene.addConnection(early, chartA));
    BatchSettings batch;
    QDomDocument doc;
    QVERIFY(doc.setContent(DocumentWriter::documentText(scene, QString(), batch, "/d.transform", true)));
    // Collects one attribute from the elements of a group in the order in which they stand in the
    // document, joined by spaces.
    auto ids = [&doc](const QString &container, const QString &tag, const QString &attribute) {
        QStringList list;
        for (QDomElement e = doc.documentElement().firstChildElement(container).firstChildElement(tag); !e.isNull();
             e = e.nextSiblingElement(tag))
            list << e.attribute(attribute);
        return list.join(' ');
    };
    QCOMPARE(ids("transforms", "transform", "id"), QString("3 8 12"));
    QCOMPARE(ids("charts", "chart", "id"), QString("30 31"));
    // Items 3 and 20 each start two connections, so they appear twice. Sorted as text, 12 and 20
    // would come before 3; the ids have to be compared as numbers.
    QCOMPARE(ids("connections", "connection", "start_id"), QString("3 3 8 12 20 20"));
    QStringList pairs;
    for (QDomElement e = doc.documentElement().firstChildElement("connections").firstChildElement(); !e.isNull();
         e = e.nextSiblingElement())
        pairs << e.attribute("start_id") + ">" + e.attribute("end_id");
    // The order of the connections that share a start item is not laid down, so the pairs are
    // sorted before they are compared. This is a text sort, hence "12>31" before "3>12".
    pairs.sort();
    QCOMPARE(pairs, (QStringList{"12>31", "20>3", "20>8", "3>12", "3>30", "8>12"}));
}

// A chain of transforms each fed by the one before: what the read holds beside the items it made
// while it checks the connections and while the transforms make their options (the last step of
// the read) stays small, about 270 bytes an item here, the parsed elements among them. The checks
// of the connections kept a record of each item's ends that took about 300 bytes an item until the
// read ended, and about 220 (490 in all) while the connections were read.
void TstDocument::readHoldsLittleBesideItsItems_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("connections");
    QTest::addColumn<int>("mostBytes");
    const int count = 20000;
    // What stays: the record of connections made for the checks (36 bytes an item, 24 a
    // connection), the items by id and in the order read (24 to 40), the elements' places in the
    // parsed text (16 bytes each) and the attributes of the elements not read yet; those read go as
    // their items are made. While the whole parsed text was held to the end of the read: 273 bytes
    // an item for the chain (65 now) and 232 for the notes (109 now).
    QTest::newRow("chain of transforms") << chainBody(count, QStringLiteral("HeapProbe")) << count << count - 1 << 120;
    // The two probe transforms and the connection between them are there for the measurement:
    // checking that connection makes the kind look at the heap while the reader is still at work.
    QString notes = QStringLiteral("<transforms><transform id=\"1\" name=\"HeapProbe\"/>"
                                   "<transform id=\"2\" name=\"HeapProbe\"/></transforms><notes>");
    // The ids 1 and 2 belong to the transforms, so the notes run from 3 to count + 2, which makes
    // count + 2 items in all.
    for (int i = 3; i < count + 3; ++i)
        notes += QStringLiteral("<note id=\"%1\" pos_v12=\"%2\x1f%3\" comment=\"note %1\"><text>n</text></note>")
                     .arg(i)
                     .arg(i % 100 * 250)
                     .arg(i / 100 * 150);
    notes += QStringLiteral("</notes><connections><connection start_id=\"1\" end_id=\"2\"/></connections>");
    QTest::newRow("notes, then a connection") << notes << count + 2 << 1 << 160;
}

// What the read holds beside the items it made, at its largest: the probe kind looks at the heap as
// each connection is checked, after every item was made and before the read lets its own go.
void TstDocument::readHoldsLittleBesideItsItems()
{
    QFETCH(QString, body);
    QFETCH(int, items);
    QFETCH(int, connections);
    QFETCH(int, mostBytes);
    const QString path = writeText("beside.transform", documentWith(83, body));
    GraphScene scene;
    DocumentReader::Result result;
    // The copies of the probe kind made in an earlier row or test wrote to the same values, so
    // both start again from zero here.
    HeapProbeKind::s_mostHeld = 0;
    HeapProbeKind::s_made = 0;
    QVERIFY(read(scene, path, &result));
    // Taken as soon as the read has returned, when its own data is gone and the scene remains.
    // Later statements allocate memory of their own and would distort it.
    const qint64 kept = heapBytesInUse();
    QCOMPARE(scene.nodes().size(), items);
    QCOMPARE(scene.connections().size(), connections);
    QVERIFY(result.messages.isEmpty());
    // In both rows transform 2 is fed by transform 1, so one check serves for either document.
    const QList<Node *> firstInputs = inputsOf(transformById(scene, 2));
    QCOMPARE(firstInputs.size(), 1);
    QCOMPARE(firstInputs.first()->id(), 1);
    // If the probe had not looked at all, the difference below would be negative and the limit
    // would be met without proving anything.
    QVERIFY(HeapProbeKind::s_mostHeld > 0);
    // The highest reading less what remains is what the reader held for itself, shared out over
    // the items: 1,300,000 bytes for 20,000 items would be 65 each.
    const qint64 besideItems = (HeapProbeKind::s_mostHeld - kept) / items;
    QVERIFY2(besideItems < mostBytes, qPrintable(QStringLiteral("%1 bytes an item beside the items").arg(besideItems)));
}

// Each group of items is read in its turn wherever it lies in the text, among elements the read
// does not know, and every group larger than the parts of the parsed text given up as items are
// made: the items, options, connections and batch settings are those of the usual order.
void TstDocument::groupsReadInAnyOrder()
{
    const int count = 1500;
    QString inputs = QStringLiteral("<inputs><other a=\"1\"/>");
    QString transforms = QStringLiteral("<transforms>");
    QString outputs = QStringLiteral("<outputs>");
    QString notes = QStringLiteral("<notes>");
    QString links = QStringLiteral("<connections>");
    for (int i = 0; i < count; ++i) {
        // Each round takes four ids from its own block of ten: for i = 2 the input is 21, the
        // transform 22, the output 23 and the note 24. The ids therefore do not clash between the
        // groups.
        const int input = 10 * i + 1;
        const int transform = input + 1;
        const int output = input + 2;
        inputs += QStringLiteral("<input id=\"%1\" path=\"/data/in%1.csv\" pos_v12=\"%2\x1f" "0\"/>").arg(input).arg(i);
        // An unknown element stands between the two options, so the second is found just if the
        // reader goes on after it.
        transforms += QStringLiteral("<transform id=\"%1\" name=\"Filter\" comment=\"t%1\"><parameters>"
                                     "<parameter name=\"Text_Value\" value=\"v%1\"/><other/>"
                                     "<parameter name=\"Operation\" value=\"op%2\"/></parameters></transform>")
                          .arg(transform)
                          .arg(i % 7);
        outputs += QStringLiteral("<output id=\"%1\" path=\"/data/out%1.csv\" quote=\"1\"/>").arg(output);
        notes += QStringLiteral("<note id=\"%1\" comment=\"n%1\" color=\"#102030\"/><other b=\"2\"/>").arg(input + 3);
        links += QStringLiteral("<connection start_id=\"%1\" end_id=\"%2\"/>"
                                "<connection start_id=\"%2\" end_id=\"%3\"/>")
                     .arg(input)
                     .arg(transform)
                     .arg(output);
        // Every third round stores its first connection twice. The repeat is dropped with a
        // message, which is counted later.
        if (i % 3 == 0)
            links += QStringLiteral("<connection start_id=\"%1\" end_id=\"%2\"/>").arg(input).arg(transform);
    }
    // Listed in the order the writer uses. The items are joined into one text per group, so that
    // whole groups can change places.
    const QStringList groups{
        QStringLiteral("<meta><version value=\"83\"/><notes value=\"doc\"/></meta>"),
        inputs + QStringLiteral("</inputs>"),
        transforms + QStringLiteral("</transforms>"),
        outputs + QStringLiteral("</outputs>"),
        notes + QStringLiteral("</notes>"),
        links + QStringLiteral("</connections>"),
        QStringLiteral("<batch_values><batch_value row=\"0\" alias=\"in1\" value=\"/b.csv\"/></batch_values>"
                       "<batch_logging enabled=\"1\" path=\"/log\"/>")};
    // Puts the batch settings and the connections before the items they refer to, and the meta
    // element last.
    QStringList reversed = groups;
    std::reverse(reversed.begin(), reversed.end());
    const QStringList shuffled{groups.at(5), groups.at(2), groups.at(0), groups.at(4),
                               groups.at(6), groups.at(1), groups.at(3)};
    // Filled by the first order and then held against the other two, so they are compared with
    // what the usual order gives and not with a text kept by hand.
    QString expected;
    for (const QStringList &order : {groups, reversed, shuffled}) {
        const QString path = writeText(QStringLiteral("order.transform"), QStringLiteral("<!DOCTYPE Mirovane>\n<root>")
                                                                              + order.join(QString())
                                                                              + QStringLiteral("</root>"));
        GraphScene scene;
        BatchSettings batch;
        DocumentReader::Result result;
        QVERIFY(read(scene, path, &result, &batch));
        // Each round adds four items and two lasting connections.
        QCOMPARE(scene.nodes().size(), 4 * count);
        QCOMPARE(scene.connections().size(), 2 * count);
        // The repeats fall on i = 0, 3, 6 up to 1497, which is 500 messages; (1500 + 2) / 3 gives
        // the same in whole numbers.
        QCOMPARE(result.messages.size(), (count + 2) / 3);
        QCOMPARE(result.notes, QStringLiteral("doc"));
        // Looks at the last transform, with id 14992, whose option must be "v14992". An option
        // that had slipped to a neighbouring item would show here.
        QCOMPARE(pendingText(transformById(scene, 10 * (count - 1) + 2), QStringLiteral("Text_Value")),
                 QStringLiteral("v%1").arg(10 * (count - 1) + 2));
        // The time of saving aside.
        const QString text = QString::fromUtf8(DocumentWriter::documentText(scene, result.notes, batch, path, false))
                                 .remove(QRegularExpression(QStringLiteral("<last_saved_by [^>]*>")));
        // Empty just in the first round, because the text of a document is not.
        if (expected.isEmpty())
            expected = text;
        else
            QCOMPARE(text, expected);
    }
}

void TstDocument::itemsReadTakeLittleRoom_data()
{
    QTest::addColumn<bool>("chain");
    QTest::addColumn<int>("mostBytes");
    // About 660 and 1,680 bytes here; 890 and 1,900 while every item held an empty table and the
    // state of a run, a view and a hand from the start; with its drop shadow (three objects of their
    // own, about 530 bytes), about 1,410 for a note. A transform with its arrow held 4,210 while its
    // item was connected to its kind's signals, its options' tool tips were copies of their own and
    // its arrow held its path, and 2,820 while it made its options at the read rather than when
    // they are first asked for.
    QTest::newRow("notes") << false << 800;
    // Both limits stand a little above the measured sizes, 800 for about 660 and 1850 for about
    // 1,680, so that small differences pass while a new object held by each item does not.
    QTest::newRow("chain of transforms") << true << 1850;
}

// What each item of a large document holds once read into a scene that no view shows, as a run from
// the command line or a batch reads it: the item, and for a transform its options and its connection.
void TstDocument::itemsReadTakeLittleRoom()
{
    QFETCH(bool, chain);
    QFETCH(int, mostBytes);
    const int count = 20000;
    QString body;
    if (chain) {
        body = chainBody(count, QStringLiteral("Filter"));
    } else {
        body = QStringLiteral("<notes>");
        for (int i = 1; i <= count; ++i)
            body += QStringLiteral("<note id=\"%1\" x=\"%2\" y=\"%3\"><text>n</text></note>")
                        .arg(i)
                        .arg(i % 100 * 250)
                        .arg(i / 100 * 150);
        body += QStringLiteral("</notes>");
    }
    const QString path = writeText(QStringLiteral("items.transform"), documentWith(83, body));
    // Read after the text has been built and written, so that neither counts as part of the items.
    const qint64 before = heapBytesInUse();
    {
        GraphScene scene;
        DocumentReader::Result result;
        QVERIFY(read(scene, path, &result));
        // Measured while the scene is alive and before the list of nodes is fetched, so that the
        // list is not counted.
        const qint64 perItem = (heapBytesInUse() - before) / count;
        const QList<Node *> nodes = scene.nodesInAnyOrder();
        QCOMPARE(nodes.size(), count);
        QCOMPARE(scene.connections().size(), chain ? count - 1 : 0);
        // A drop shadow would be a graphics effect. As no view shows this scene, no item may have
        // made one yet.
        QVERIFY(std::none_of(nodes.begin(), nodes.end(), [](Node *node) { return node->graphicsEffect(); }));
        // Nothing of a run, a view or a hand: no table, no messages, no overlay, no timer.
        QVERIFY(std::none_of(nodes.begin(), nodes.end(),
                             [](Node *node) { return node->holdsTable() || node->holdsExtras(); }));
        QVERIFY2(perItem < mostBytes, qPrintable(QStringLiteral("%1 bytes an item").arg(perItem)));
    }
}

namespace {

// Items of a document in id order, each "note" or "input" with its stored position ("x y", or
// nothing for an item stored without one).
using StoredItems = QList<QPair<QString, QString>>;

// An empty position stands for items stored without one; storedPosition leaves the attribute out
// for them.
StoredItems pile(int count, const QString &kind, const QString &position)
{
    StoredItems items;
    for (int i = 0; i < count; ++i)
        items.append({kind, position});
    return items;
}

// The items one after the other from each list in turn, as a document that grew two piles at once
// stores them.
StoredItems interleaved(const StoredItems &a, const StoredItems &b)
{
    // The lists may differ in length: with 24 and 8 items the first sixteen alternate and the
    // other sixteen all come from the longer list.
    StoredItems items;
    for (int i = 0; i < std::max(a.size(), b.size()); ++i) {
        if (i < a.size())
            items << a.at(i);
        if (i < b.size())
            items << b.at(i);
    }
    return items;
}

QString storedPosition(const QString &position)
{
    // "0 0" becomes the attribute pos_v12 with 0x1F between the numbers. It starts with a space so
    // that it can be added straight after the id. The text is copied first because replace()
    // changes the string it is called on.
    return position.isEmpty() ? QString() : " pos_v12=\"" + QString(position).replace(' ', QChar(0x1f)) + "\"";
}

} // namespace

// QTest needs the type registered to hold it in a column. The macro has to stand outside any
// namespace and before the type is first used there, and it takes the alias because a comma in the
// type would split its argument.
Q_DECLARE_METATYPE(StoredItems)

void TstDocument::stackedItemsSnappedApart_data()
{
    // Expected positions are listed by id. In the first table item 1 goes to the grid place, and
    // the others stand on a diagonal from it in steps of 11.97 each way. They are placed from the
    // last item back: item 14 is one step away (-90 + 11.97 = -78.03), and item 2 is thirteen
    // steps away (-90 + 13 * 11.97 = 65.61).
    QTest::addColumn<StoredItems>("items");
    QTest::addColumn<QStringList>("expected");

    const QString note = QStringLiteral("note");
    const QString input = QStringLiteral("input");
    QTest::newRow("all on one spot") << pile(14, note, "0 0")
        << QStringList{"-90 -45", "65.61 110.61", "53.63999999999999 98.64", "41.669999999999995 86.67",
            "29.699999999999996 74.7", "17.729999999999997 62.73", "5.7599999999999945 50.76",
            "-6.210000000000006 38.79", "-18.180000000000007 26.82", "-30.150000000000006 14.85",
            "-42.120000000000005 2.879999999999999", "-54.09 -9.090000000000002",
            "-66.06 -21.060000000000002", "-78.03 -33.03"};
    // An item stored without a position is treated like one stored at 0 0, so the result is the
    // same as in the row above.
    QTest::newRow("no positions") << pile(14, note, QString())
        << QStringList{"-90 -45", "65.61 110.61", "53.63999999999999 98.64", "41.669999999999995 86.67",
            "29.699999999999996 74.7", "17.729999999999997 62.73", "5.7599999999999945 50.76",
            "-6.210000000000006 38.79", "-18.180000000000007 26.82", "-30.150000000000006 14.85",
            "-42.120000000000005 2.879999999999999", "-54.09 -9.090000000000002",
            "-66.06 -21.060000000000002", "-78.03 -33.03"};
    // The notes stand after the inputs in the document and are moved first. The six notes take
    // steps 1 to 6, with item 12 at -78.03 and item 2 at -18.18. The five inputs after the first
    // take steps 7 to 11, with item 11 at -6.21 and item 3 at 41.67.
    QTest::newRow("inputs and notes on one spot")
        << interleaved(pile(6, input, "0 0"), pile(6, note, "0 0"))
        << QStringList{"-90 -45", "-18.180000000000007 26.82", "41.669999999999995 86.67",
            "-30.150000000000006 14.85", "29.699999999999996 74.7",
            "-42.120000000000005 2.879999999999999", "17.729999999999997 62.73",
            "-54.09 -9.090000000000002", "5.7599999999999945 50.76", "-66.06 -21.060000000000002",
            "-6.210000000000006 38.79", "-78.03 -33.03"};
    // The first pile's walk reaches the second's grid place after twenty steps.
    QTest::newRow("two piles") << interleaved(pile(24, note, "0 0"), pile(8, note, "149.4 194.4"))
        << QStringList{"-90 -45", "149.4 194.4", "281.07000000000005 326.07000000000016",
            "269.1 314.10000000000014", "257.13 302.1300000000001", "245.16 290.1600000000001",
            "233.19 278.19000000000005", "221.22 266.22", "209.25 254.25", "197.28 242.28",
            "137.43 182.43", "185.31 230.31", "125.46 170.46", "173.34 218.34", "113.49 158.49",
            "161.37 206.37", "101.52 146.52", "89.55 134.55", "77.58 122.58", "65.61 110.61",
            "53.63999999999999 98.64", "41.669999999999995 86.67", "29.699999999999996 74.7",
            "17.729999999999997 62.73", "5.7599999999999945 50.76", "-6.210000000000006 38.79",
            "-18.180000000000007 26.82", "-30.150000000000006 14.85",
            "-42.120000000000005 2.879999999999999", "-54.09 -9.090000000000002",
            "-66.06 -21.060000000000002", "-78.03 -33.03"};
    // Centres a fifth of a step off the grid place stay where they are, and stack with the pile.
    QTest::newRow("two piles on one place, a little apart")
        << interleaved(pile(7, note, "0 0"), pile(7, note, "-89.8 -44.9"))
        << QStringList{"-90 -45", "65.81 110.71", "53.63999999999999 98.64", "41.87 86.77",
            "29.699999999999996 74.7", "17.93 62.83", "5.7599999999999945 50.76",
            "-6.010000000000003 38.89", "-18.180000000000007 26.82",
            "-29.950000000000003 14.950000000000001", "-42.120000000000005 2.879999999999999",
            "-53.89 -8.99", "-66.06 -21.060000000000002", "-77.83 -32.93"};
    // Far from the origin the step stays the same: item 1 goes to 1000000044 and item 9 to
    // 1000000055.97, which is 11.97 further. The odd last digits are what double precision leaves
    // at this size.
    QTest::newRow("a pile at the edge") << pile(9, note, "1e9 -1e9")
        << QStringList{"1000000044 -1000000059.3000001", "1000000139.7600002 -999999963.5399998",
            "1000000127.7900002 -999999975.5099999", "1000000115.8200002 -999999987.4799999",
            "1000000103.8500001 -999999999.4499999", "1000000091.8800001 -1000000011.42",
            "1000000079.9100001 -1000000023.39", "1000000067.94 -1000000035.36",
            "1000000055.97 -1000000047.33"};
}

void TstDocument::stackedItemsSnappedApart()
{
    QFETCH(StoredItems, items);
    QFETCH(QStringList, expected);
    QString inputs;
    QString notes;
    for (int i = 0; i < items.size(); ++i) {
        // Ids follow the place in the list, although inputs and notes are written into separate
        // groups. Expected position i therefore belongs to the item with id i + 1.
        const QString id = QString::number(i + 1);
        // The inputs hold pasted text, a heading and one value parted by an encoded line break, so
        // that no file is needed.
        if (items.at(i).first == QLatin1String("input"))
            inputs += "<input id=\"" + id + "\" medium=\"1\" text=\"a%0A1\"" + storedPosition(items.at(i).second)
                      + "/>";
        else
            notes += "<note id=\"" + id + "\"" + storedPosition(items.at(i).second) + "><text>n</text></note>";
    }
    // Written out in full instead of using documentWith, because snapping has to be switched on in
    // the meta element for the items to be moved at all.
    const QString path = writeText("stacked.transform",
                                   "<!DOCTYPE Mirovane>\n<root><meta><snap_to_grid value=\"1\"/></meta><inputs>" + inputs
                                       + "</inputs><notes>" + notes + "</notes></root>\n");
    GraphScene scene;
    DocumentReader::Result result;
    QVERIFY2(read(scene, path, &result), qPrintable(result.errorMessage));
    QVERIFY(scene.isSnapToGrid());
    QStringList positions;
    for (int i = 0; i < items.size(); ++i) {
        const Node *node = scene.nodeById(i + 1);
        QVERIFY(node);
        // As a saved document stores it: the same text reads back as the same position.
        positions << documentRealText(node->pos().x()) + ' ' + documentRealText(node->pos().y());
    }
    // Compared as text, so a difference in the last digit of a position counts as a failure.
    QCOMPARE(positions, expected);
}

// As the class is declared in this .cpp file, the moc output has to be included after it, or its
// slots would be missing when linking.
MIROVANE_TEST_MAIN(TstDocument)
#include "tst_document.moc"
