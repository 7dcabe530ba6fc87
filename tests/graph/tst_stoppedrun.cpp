#include "data/CancelToken.h"
#include "data/ParallelWatch.h"
#include "data/ProcessMemory.h"
#include "graph/GraphScene.h"
#include "graph/TransformNode.h"
#include "io/FixedWidthReader.h"
#include "io/InputNode.h"
#include "io/VCardReader.h"
#include "io/XmlReader.h"
#include "settings/Settings.h"
#include "transform/Transform.h"

#include "FakeNode.h"
#include "TableRows.h"
#include "testmain.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// A kind for tests that counts rows: `rows` rows of a number each, reporting its progress every
// 1000 rows as the kinds do, with a warning and a result line of its own.
class CountingKind : public Transform
{
public:
    int typeId() const override { return 997; }
    TransformCategory category() const override { return TransformCategory::Row; }
    bool isAdvanced() const override { return false; }
    bool changesValuesInPlace() const override { return false; }
    bool keepsDrilldown() const override { return false; }
    std::unique_ptr<Transform> clone() const override { return std::make_unique<CountingKind>(); }
    QString displayName() const override { return QStringLiteral("Counting"); }
    QString typeName() const override { return QStringLiteral("Counting"); }
    QString description() const override { return QStringLiteral("Counts rows."); }
    int minInputs() const override { return 1; }
    int maxInputs() const override { return 1; }
    bool usesDateFormats() const override { return false; }

    Dataset execute(const QList<DataNode *> &) override
    {
        Dataset out;
        out.setColumnCount(1);
        for (int r = 0; r < rows; ++r) {
            if (r % 1000 == 0)
                reportProgress(double(r) / rows);
            out.appendRow({QString::number(r)});
        }
        addWarning(QStringLiteral("counted %1").arg(rows));
        setResultMessage(QStringLiteral("%1 counted").arg(rows));
        return out;
    }

    int rows = 5;
};

QStringList firstColumn(const Dataset &table)
{
    QStringList cells;
    for (int r = 0; r < table.rowCount(); ++r)
        cells.append(cellCopy(table, RowIndex(r), ColumnIndex(0)));
    return cells;
}

// Asks the scene's run to stop once the item reports progress, as the Stop command does from the
// window's events while an item works.
QMetaObject::Connection stopAtFirstReport(GraphScene &scene, Node *node)
{
    return QObject::connect(node, &Node::processed, &scene, [&scene](Node *, double fraction) {
        if (fraction < 1.0)
            scene.requestStop();
    });
}

// rows rows of (id, name, city) in the format given: "csv", "json" (an array of small objects,
// each its own row), "xml", "txt" (fixed width) or "vcf" (a card each).
bool writeRows(const QString &path, const QString &format, int rows)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray text;
    if (format == QLatin1String("csv"))
        text = "id,name,city\n";
    else if (format == QLatin1String("json"))
        text = "[\n";
    else if (format == QLatin1String("xml"))
        text = "<people>\n";
    else if (format == QLatin1String("txt"))
        text = "id      name      city\n";
    for (int r = 0; r < rows; ++r) {
        const QByteArray id = QByteArray::number(r);
        const QByteArray name = "name " + QByteArray::number(r % 977);
        const QByteArray city = "city " + QByteArray::number(r % 31);
        if (format == QLatin1String("csv"))
            text += id + ',' + name + ',' + city + '\n';
        else if (format == QLatin1String("json"))
            text += QByteArray(r > 0 ? "," : "") + "{\"id\":\"" + id + "\",\"name\":\"" + name + "\",\"city\":\"" + city + "\"}\n";
        else if (format == QLatin1String("xml"))
            text += "<person><id>" + id + "</id><name>" + name + "</name><city>" + city + "</city></person>\n";
        else if (format == QLatin1String("txt"))
            text += id.leftJustified(8) + QByteArray(name).replace(' ', '_').leftJustified(10) + QByteArray(city).replace(' ', '_') + '\n';
        else
            text += "BEGIN:VCARD\nFN:" + id + "\nN:" + name + "\nNOTE:" + city + "\nEND:VCARD\n";
    }
    if (format == QLatin1String("json"))
        text += "]\n";
    else if (format == QLatin1String("xml"))
        text += "</people>\n";
    return file.write(text) == text.size();
}

// The text of every cell, row after row.
QStringList cellsOf(const Dataset &table)
{
    QStringList cells;
    for (int r = 0; r < table.rowCount(); ++r) {
        for (int c = 0; c < table.columnCount(); ++c)
            cells.append(cellCopy(table, RowIndex(r), ColumnIndex(c)));
    }
    return cells;
}

// The rows a reader makes of a whole text, a row's cells joined by tabs.
using ReadText = QStringList (*)(const QString &);

template <typename Rows>
QStringList joined(const Rows &rows)
{
    QStringList out;
    for (const QStringList &row : rows)
        out.append(row.join(QLatin1Char('\t')));
    return out;
}

QStringList readFixedWidth(const QString &text)
{
    int skipped = 0;
    return joined(FixedWidthReader::readText(text, true, &skipped, FixedWidthReader::Options()).rows);
}

QStringList readVCard(const QString &text)
{
    return joined(VCardReader::read(text, true, true, {}, nullptr).records);
}

QStringList readXml(const QString &text)
{
    TreeColumns columns;
    TreeRows rows;
    QString error;
    if (!XmlReader::read(text, XmlReader::Options(), columns, rows, error))
        return {error};
    return joined(rows);
}

} // namespace

Q_DECLARE_METATYPE(ReadText)

// A stop ends the item at work at its next progress report, whatever kind it is: the item keeps
// "Needs updating" and what it held before the run (its table, messages and result line), no item
// after it starts, and the run logs the stop once and ends with its closing lines.
class TstStoppedRun : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    struct Graph
    {
        GraphScene scene;
        QStringList log;
        FakeNode *source = nullptr;
        CountingKind *kind = nullptr;
        TransformNode *counting = nullptr;
        FakeNode *below = nullptr;

        Graph()
        {
            collectLog(&scene, &log);
            source = new FakeNode(QStringLiteral("S"));
            scene.addNode(source);
            kind = new CountingKind;
            counting = new TransformNode(kind);
            scene.addNode(counting);
            counting->setPos(300, 0);
            scene.addConnection(source, counting);
            below = new FakeNode(QStringLiteral("B"), Node::OutputType, 1);
            scene.addNode(below);
            below->setPos(600, 0);
            scene.addConnection(counting, below);
        }
    };

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qRegisterMetaType<Node *>("Node*");
        Settings::setCurrent(new Settings(m_dir.filePath(QStringLiteral("stoppedrun.ini"))));
        setProcessMemoryProvider([] { return 0.5; });
    }

    void stoppedTransformKeepsWhatItHeld_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("run all") << int(RunEverything);
        QTest::newRow("run unprocessed") << int(RunChanges);
        QTest::newRow("run selected, the stopped item last") << int(RunSelected);
    }

    void stoppedTransformKeepsWhatItHeld()
    {
        QFETCH(int, mode);
        Graph g;
        g.scene.run(RunEverything, true);
        QCOMPARE(g.counting->status(), NodeStatus::UpToDate);
        const QStringList before = firstColumn(g.counting->dataset());
        QCOMPARE(before.size(), 5);

        g.kind->rows = 2000000;
        g.counting->setStatus(NodeStatus::NeedsUpdating, true);
        g.counting->setSelected(true);
        const QMetaObject::Connection stopping = stopAtFirstReport(g.scene, g.counting);
        QSignalSpy processed(&g.scene, &GraphScene::nodeProcessed);
        QSignalSpy changed(&g.scene, &GraphScene::nodeDataChanged);
        g.log.clear();

        g.scene.run(RunMode(mode), true);

        QCOMPARE(g.counting->status(), NodeStatus::NeedsUpdating);
        QCOMPARE(firstColumn(g.counting->dataset()), before);
        QCOMPARE(g.counting->statusText(), QStringLiteral("5 counted"));
        QCOMPARE(g.counting->warningsText(true, QString()), QStringLiteral("counted 5"));
        QCOMPARE(g.counting->progress(), 0.0);
        QCOMPARE(g.below->status(), NodeStatus::NeedsUpdating);
        QCOMPARE(g.below->processCount, 1);
        // Only items that ran to their end count; the stopped one tells the views it is back.
        for (const QList<QVariant> &signal : qAsConst(processed))
            QVERIFY(signal.at(0).value<Node *>() != g.counting);
        QVERIFY(!changed.isEmpty());
        QCOMPARE(changed.last().at(0).value<Node *>(), g.counting);
        QCOMPARE(g.log.count(QStringLiteral("  Stopped by user")), 1);
        const int stopLine = g.log.indexOf(QStringLiteral("  Stopped by user"));
        QVERIFY(stopLine + 1 < g.log.size());
        QVERIFY(g.log.at(stopLine + 1).startsWith(QStringLiteral("Ended run at: ")));
        QVERIFY(!g.scene.isRunning());
        QVERIFY(!g.scene.runStopToken());
        QVERIFY(!g.kind->runStop().isCancelled());

        // The next run starts afresh and brings everything up to date.
        QObject::disconnect(stopping);
        g.kind->rows = 7;
        g.scene.run(RunChanges, true);
        QCOMPARE(g.counting->status(), NodeStatus::UpToDate);
        QCOMPARE(g.counting->dataset().rowCount(), 7);
        QCOMPARE(g.counting->statusText(), QStringLiteral("7 counted"));
        QCOMPARE(g.below->status(), NodeStatus::UpToDate);
    }

    // A read ended by a stop leaves the input as the run found it; the items below it stay to run,
    // and the next run reads the table that a read never stopped reads. Each reader looks at the
    // request as it goes, over an array of small JSON objects too.
    void stoppedReadKeepsTheTableReadBefore_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("fileType");
        QTest::newRow("delimited") << "csv" << int(FileType::DelimitedText);
        QTest::newRow("json array of objects") << "json" << int(FileType::Json);
        QTest::newRow("xml") << "xml" << int(FileType::Xml);
        QTest::newRow("fixed width") << "txt" << int(FileType::FixedWidth);
        QTest::newRow("vcard") << "vcf" << int(FileType::VCard);
    }

    void stoppedReadKeepsTheTableReadBefore()
    {
        QFETCH(QString, format);
        QFETCH(int, fileType);
        const QString path = m_dir.filePath(QStringLiteral("large.") + format);
        QVERIFY(writeRows(path, format, 3));
        GraphScene scene;
        QStringList log;
        collectLog(&scene, &log);
        auto *input = new InputNode(fileType, path, QString(), QString());
        scene.addNode(input);
        auto *below = new FakeNode(QStringLiteral("B"), Node::OutputType, 1);
        scene.addNode(below);
        below->setPos(300, 0);
        scene.addConnection(input, below);
        scene.run(RunEverything, true);
        QCOMPARE(input->status(), NodeStatus::UpToDate);
        QCOMPARE(input->dataset().rowCount(), 3);
        const QStringList before = firstColumn(input->dataset());
        const QStringList infoBefore = input->infoMessages();

        const int rows = 300000;
        QVERIFY(writeRows(path, format, rows));
        // Asked as the read begins: the reader's first look at the request ends it.
        const QMetaObject::Connection stopping =
            QObject::connect(input, &Node::processingStart, &scene, [&scene] { scene.requestStop(); });
        log.clear();
        scene.run(RunEverything, true);

        QCOMPARE(input->status(), NodeStatus::NeedsUpdating);
        QCOMPARE(input->dataset().rowCount(), 3);
        QCOMPARE(firstColumn(input->dataset()), before);
        QCOMPARE(input->infoMessages(), infoBefore);
        QCOMPARE(below->status(), NodeStatus::NeedsUpdating);
        QCOMPARE(below->processCount, 1);
        QCOMPARE(log.count(QStringLiteral("  Stopped by user")), 1);
        QVERIFY(!scene.isRunning());

        // The next run reads the whole file, as an input that was never stopped does.
        QObject::disconnect(stopping);
        scene.run(RunEverything, true);
        QCOMPARE(input->status(), NodeStatus::UpToDate);
        QCOMPARE(input->dataset().rowCount(), rows);
        GraphScene fresh;
        auto *unstopped = new InputNode(fileType, path, QString(), QString());
        fresh.addNode(unstopped);
        fresh.run(RunEverything, true);
        QCOMPARE(unstopped->dataset().rowCount(), rows);
        QCOMPARE(input->dataset().columnNames(), unstopped->dataset().columnNames());
        QVERIFY(cellsOf(input->dataset()) == cellsOf(unstopped->dataset()));
        const Dataset &table = input->dataset();
        const int id = table.columnNames().indexOf(format == QLatin1String("vcf") ? QStringLiteral("FN") : QStringLiteral("id"));
        QVERIFY(id >= 0);
        QCOMPARE(cellCopy(table, RowIndex(rows - 1), ColumnIndex(id)), QString::number(rows - 1));
    }

    // The readers of a whole text look at the stop of the read in their passes over it, before
    // any row is made (fixed width's count of the lines, vCard's unfolding, XML's scan for long
    // attribute lists), and a read after a stopped one makes the rows a read never stopped makes.
    void readersLookAtTheStopAsTheyParse_data()
    {
        QTest::addColumn<ReadText>("read");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rows");
        const int records = 40000;
        QString fixedWidth, vCard, xml = QStringLiteral("<people>\n");
        for (int r = 0; r < records; ++r) {
            const QString id = QString::number(r);
            const QString name = QStringLiteral("name%1").arg(r % 977);
            fixedWidth += id.leftJustified(8) + name.leftJustified(10) + QStringLiteral("%1\n").arg(r % 90);
            vCard += QStringLiteral("BEGIN:VCARD\nFN:%1\nN:%2\nEND:VCARD\n").arg(id, name);
            xml += QStringLiteral("<person><id>%1</id><name>%2</name></person>\n").arg(id, name);
        }
        xml += QStringLiteral("</people>\n");
        QTest::newRow("fixed width") << &readFixedWidth << fixedWidth << records;
        QTest::newRow("vcard") << &readVCard << vCard << records;
        QTest::newRow("xml") << &readXml << xml << records;
    }

    void readersLookAtTheStopAsTheyParse()
    {
        QFETCH(ReadText, read);
        QFETCH(QString, text);
        QFETCH(int, rows);
        const QStringList expected = read(text);
        QCOMPARE(expected.size(), rows);

        CancelToken stop;
        stop.cancel();
        {
            const Parallel::Watch watch(stop, {});
            QVERIFY_EXCEPTION_THROWN(read(text), Cancelled);
        }
        QVERIFY(read(text) == expected);
    }
};

MIROVANE_TEST_MAIN(TstStoppedRun)
#include "tst_stoppedrun.moc"
