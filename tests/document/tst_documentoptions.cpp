#include "data/Dataset.h"
#include "data/TextHelpers.h"
#include "document/DocumentReader.h"
#include "document/DocumentWriter.h"
#include "graph/BatchSettings.h"
#include "graph/GraphScene.h"
#include "graph/RunMode.h"
#include "graph/TransformNode.h"
#include "settings/Settings.h"
#include "transform/Parameter.h"
#include "transform/Transform.h"
#include "transform/TransformRegistry.h"
#include "transforms/AllTransforms.h"

#include "app/ExampleDocuments.h"
#include "document/DocumentTestSupport.h"
#include "HeapBytes.h"
#include "TableRows.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

// A transform read from a document holds its stored option pairs until an option is asked for.
// Whatever asks then (a save, a run, a copy) must find exactly what it found when every transform
// made its options at the read: the same document saved, the same tables and messages of a run.
class TstDocumentOptions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void optionsMadeWhenAskedAsAtTheRead_data();
    void optionsMadeWhenAskedAsAtTheRead();
    void readTransformsHoldOnlyTheirPairs();

private:
    bool read(GraphScene &scene, const QString &path, DocumentReader::Result *result);
    QString write(const QString &name, const QString &text);
    QString everyKindDocument(int version, bool oddValues);

    QTemporaryDir m_dir;
    TransformRegistry m_registry;
};

namespace {

const QString separator = QString(QChar(0x1F));

// A table of one column and one of several: kinds that default to the only column of their input
// choose differently on each.
const QString wideTable = QStringLiteral("Number,Date,Text,Real\n1,2024-02-29,apple,-3.5\n12,1999-12-31,Banana,\n"
                                         "-7,,cherry,1e10\n12,2000-01-01,apple,0\n");
const QString narrowTable = QStringLiteral("Only\n3\n1\n2\n3\n");

// The document as saved, without the line that names when and where it was saved.
QByteArray savedText(const GraphScene &scene, const DocumentReader::Result &result, const QString &path)
{
    QFile file(path);
    const QByteArray stored = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    BatchSettings batch;
    QByteArray text = DocumentWriter::documentText(scene, result.notes, batch, path, result.autoRun);
    const int at = text.indexOf("<last_saved_by");
    if (at >= 0)
        text.remove(at, text.indexOf('>', at) + 1 - at);
    // A Random item stored without a seed takes one from the clock when it makes its options, and
    // one stored out of range is replaced by the clock's when it runs.
    static const QRegularExpression seed(QStringLiteral("(name=\"Seed\" value=\")[0-9]+\""));
    if (!stored.contains("\"Seed\"") || path.contains(QLatin1String("_odd")))
        text = QString::fromUtf8(text).replace(seed, QStringLiteral("\\1clock\"")).toUtf8();
    return text;
}

// Each item's status, messages and table, by id; only status and warnings of those of the kinds
// named, whose values come from the clock or at random.
QStringList runStates(const GraphScene &scene, const QStringList &unrepeatable)
{
    QList<Node *> nodes = scene.nodesInAnyOrder();
    std::sort(nodes.begin(), nodes.end(), [](const Node *a, const Node *b) { return a->id() < b->id(); });
    QStringList states;
    for (Node *node : qAsConst(nodes)) {
        const auto *item = qgraphicsitem_cast<TransformNode *>(node);
        if (item && item->transform() && unrepeatable.contains(item->transform()->typeName())) {
            states.append(QStringLiteral("%1 %2 [%3]").arg(node->id()).arg(int(node->status())).arg(node->warningsText(false, QString())));
            continue;
        }
        const Dataset &table = static_cast<const Node *>(node)->dataset();
        QStringList cells = table.columnNames();
        for (int row = 0; row < table.rowCount(); ++row) {
            for (int column = 0; column < table.columnCount(); ++column)
                cells.append(cellCopy(table, RowIndex(row), ColumnIndex(column)));
        }
        states.append(QStringLiteral("%1 %2 [%3] [%4] %5x%6: %7")
                          .arg(node->id())
                          .arg(int(node->status()))
                          .arg(node->warningsText(false, QString()), node->infoText(false))
                          .arg(table.rowCount())
                          .arg(table.columnCount())
                          .arg(cells.join(QLatin1Char('|'))));
    }
    return states;
}

} // namespace

void TstDocumentOptions::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_registry = allTransformKinds();
    Settings::current()->setDateFormats(QStringLiteral("yyyy-MM-dd\nd/M/yyyy"));
    QVERIFY(copyExamples(m_dir.path()));
    const QDir fixtures(QStringLiteral(MIROVANE_FIXTURES "/documents"));
    for (const QString &name : fixtures.entryList({QStringLiteral("*.transform")}, QDir::Files))
        QVERIFY(QFile::copy(fixtures.filePath(name), m_dir.filePath(QStringLiteral("fixture_") + name)));
}

bool TstDocumentOptions::read(GraphScene &scene, const QString &path, DocumentReader::Result *result)
{
    DocumentReader::Services services;
    services.registry = &m_registry;
    BatchSettings batch;
    return DocumentReader::readDocument(&scene, path, &batch, services, result);
}

QString TstDocumentOptions::write(const QString &name, const QString &text)
{
    return writeTextFile(QDir(m_dir.path()), name, text);
}

// Every kind fed by a wide and a narrow table. With odd values, each option is stored with a value
// out of the way for it (out of range, not a number, a list where one is wanted, a separator of
// older documents, a column that is not there), one unknown key and one key stored twice; without,
// every other kind stores nothing and takes its defaults.
QString TstDocumentOptions::everyKindDocument(int version, bool oddValues)
{
    const QStringList odd{QStringLiteral("-1"),
                          QStringLiteral("70000"),
                          QStringLiteral("nan"),
                          QString(),
                          QStringLiteral("x%25y"),
                          QStringList{"2", "1", "9", "x"}.join(separator),
                          QStringLiteral("3^1^0"),
                          QStringLiteral("%E2%82%AC%20euro"),
                          QStringLiteral("1")};
    QString text = QStringLiteral("<!DOCTYPE Mirovane>\n<root><meta><version value=\"%1\"/></meta><inputs>").arg(version);
    text += QStringLiteral("<input id=\"1\" medium=\"1\" file_type=\"0\" header=\"1\" text=\"%1\" pos_v12=\"0\x1f" "0\"/>")
                .arg(percentEncode(wideTable));
    text += QStringLiteral("<input id=\"2\" medium=\"1\" file_type=\"0\" header=\"1\" text=\"%1\" pos_v12=\"0\x1f"
                           "400\"/></inputs><transforms>")
                .arg(percentEncode(narrowTable));
    QString links;
    int id = 10;
    int valueAt = 0;
    for (const auto &prototype : m_registry.prototypes()) {
        std::unique_ptr<Transform> made = prototype->clone();
        made->createParameters({}, false);
        for (int input : {1, 2}) {
            ++id;
            text += QStringLiteral("<transform id=\"%1\" name=\"%2\" pos_v12=\"%3\x1f%4\"><parameters>")
                        .arg(id)
                        .arg(prototype->typeName())
                        .arg(300 + id % 7 * 200)
                        .arg(id * 100);
            // A seed or secret left out would be taken from the clock or made at random.
            const bool seeded = made->parameter("Seed") || made->parameter("Secret");
            if (oddValues || id % 2 == 0 || seeded) {
                for (const Parameter *option : made->parameters()) {
                    const QString value = oddValues ? odd.at(valueAt++ % odd.size()) : option->toString();
                    text += QStringLiteral("<parameter name=\"%1\" value=\"%2\"/>").arg(option->name(), value.toHtmlEscaped());
                }
                if (oddValues && !made->parameters().isEmpty()) {
                    text += QStringLiteral("<parameter name=\"No_Such_Option\" value=\"1\"/>");
                    text += QStringLiteral("<parameter name=\"%1\" value=\"2\"/>").arg(made->parameters().first()->name());
                }
            }
            text += QStringLiteral("</parameters></transform>");
            links += QStringLiteral("<connection start_id=\"%1\" end_id=\"%2\"/>").arg(input).arg(id);
            if (prototype->maxInputs() >= 2)
                links += QStringLiteral("<connection start_id=\"%1\" end_id=\"%2\"/>").arg(3 - input).arg(id);
        }
    }
    return text + QStringLiteral("</transforms><connections>") + links + QStringLiteral("</connections></root>\n");
}

void TstDocumentOptions::optionsMadeWhenAskedAsAtTheRead_data()
{
    QTest::addColumn<QString>("path");
    for (const QString &name : QDir(m_dir.path()).entryList({QStringLiteral("*.transform")}, QDir::Files, QDir::Name))
        QTest::newRow(qPrintable(name)) << m_dir.filePath(name);
    for (int version : {58, 67, 77, 83}) {
        for (bool odd : {false, true}) {
            const QString name = QStringLiteral("every_kind_v%1%2.transform").arg(version).arg(odd ? "_odd" : "");
            QTest::newRow(qPrintable(name)) << write(name, everyKindDocument(version, odd));
        }
    }
}

void TstDocumentOptions::optionsMadeWhenAskedAsAtTheRead()
{
    QFETCH(QString, path);
    // As read; and with every transform's options made right after the read, as the read made them
    // before they were made when asked for.
    GraphScene asked;
    GraphScene atRead;
    DocumentReader::Result askedResult;
    DocumentReader::Result atReadResult;
    QVERIFY2(read(asked, path, &askedResult), qPrintable(askedResult.errorMessage));
    QVERIFY2(read(atRead, path, &atReadResult), qPrintable(atReadResult.errorMessage));
    QCOMPARE(askedResult.messages, atReadResult.messages);
    QCOMPARE(askedResult.transformReport, atReadResult.transformReport);
    int announced = 0;
    connect(&atRead, &GraphScene::optionChanged, this, [&announced] { ++announced; });
    for (TransformNode *node : atRead.transformNodes()) {
        QVERIFY(node->transform()->hasDeferredParameters());
        node->settleOptions();
        QVERIFY(!node->transform()->hasDeferredParameters());
    }
    // Making them is no edit: nothing the item or the scene would hear of (Bin names its new
    // column as it makes its options).
    QCOMPARE(announced, 0);
    for (TransformNode *node : asked.transformNodes())
        QVERIFY(node->transform()->hasDeferredParameters());

    // Saved without a run: byte for byte the same.
    QCOMPARE(savedText(asked, askedResult, path), savedText(atRead, atReadResult, path));
    // The save made the options; read again for a run that finds them waiting.
    GraphScene askedByRun;
    QVERIFY(read(askedByRun, path, &askedResult));
    // Each run finds the folder as it was: the files one writes would be overwritten by the other.
    const QDir folder(m_dir.path());
    const QStringList files = folder.entryList(QDir::Files);
    const auto removeWritten = [&] {
        for (const QString &name : folder.entryList(QDir::Files)) {
            if (!files.contains(name))
                QFile::remove(folder.filePath(name));
        }
    };
    atRead.run(RunEverything, true);
    removeWritten();
    askedByRun.run(RunEverything, true);
    removeWritten();
    // Random draws from the clock too when its stored seed is out of range.
    const QStringList unrepeatable{"UUID", "Stamp", path.contains("_odd") ? "Random" : "UUID"};
    QCOMPARE(runStates(askedByRun, unrepeatable), runStates(atRead, unrepeatable));
    QCOMPARE(savedText(askedByRun, askedResult, path), savedText(atRead, atReadResult, path));
}

// A long chain of Sorts: once read, each holds the pairs it stored, not its options.
void TstDocumentOptions::readTransformsHoldOnlyTheirPairs()
{
    const int count = 5000;
    QString body = QStringLiteral("<!DOCTYPE Mirovane>\n<root><meta><version value=\"83\"/></meta><transforms>");
    QString links;
    for (int i = 1; i <= count; ++i) {
        body += QStringLiteral("<transform id=\"%1\" name=\"Sort\" pos_v12=\"%2\x1f%3\"><parameters>"
                               "<parameter name=\"Columns\" value=\"1\"/></parameters></transform>")
                    .arg(i)
                    .arg(i % 100 * 250)
                    .arg(i / 100 * 150);
        if (i > 1)
            links += QStringLiteral("<connection start_id=\"%1\" end_id=\"%2\"/>").arg(i - 1).arg(i);
    }
    const QString path = write(QStringLiteral("sorts.transform"),
                               body + QStringLiteral("</transforms><connections>") + links
                                   + QStringLiteral("</connections></root>\n"));
    GraphScene scene;
    DocumentReader::Result result;
    const qint64 before = heapBytesInUse();
    QVERIFY(read(scene, path, &result));
    const qint64 read = heapBytesInUse() - before;
    for (TransformNode *node : scene.transformNodes())
        node->settleOptions();
    const qint64 made = heapBytesInUse() - before;
    // Each Sort's options weigh about 1,200 bytes; its pairs some tens.
    QVERIFY2((made - read) / count > 800, qPrintable(QStringLiteral("%1 bytes a Sort").arg((made - read) / count)));
    QVERIFY2(read * 3 < made * 2, qPrintable(QStringLiteral("%1 bytes read, %2 once made").arg(read).arg(made)));
}

MIROVANE_TEST_MAIN(TstDocumentOptions)
#include "tst_documentoptions.moc"
