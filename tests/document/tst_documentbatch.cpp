/*
 * Checks how a BatchSettings behaves in memory, how DocumentWriter stores one and how
 * DocumentReader restores it. The storing test parses the written text back as a DOM tree and
 * looks at raw attributes, so the encoding itself is compared. The restoring test goes the other
 * way: hand-written XML is put in a temporary file and read into settings that already hold data.
 */
#include "document/DocumentReader.h"
#include "document/DocumentWriter.h"
#include "graph/BatchSettings.h"
#include "graph/GraphScene.h"

#include "testmain.h"

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <limits>

// The batch table and log options of a document: the record itself and its stored form.
class TstDocumentBatch : public QObject
{
    Q_OBJECT

private slots:
    void record();
    void storedForm();
    // Qt Test pairs this slot with its data by the _data suffix, so both names have to change
    // together.
    void readingRebuilds_data();
    void readingRebuilds();
};

void TstDocumentBatch::record()
{
    BatchSettings batch;
    QCOMPARE(batch.rowCount(), 0);
    QVERIFY(batch.isEmpty());
    QVERIFY(batch.value(0, "a").isEmpty());
    batch.setValue(4, "in", "x.csv");
    // The count is the highest row set plus one: row 4 gives 5, and rows 0 to 3 exist without
    // cells.
    QCOMPARE(batch.rowCount(), 5);
    QVERIFY(batch.value(2, "in").isEmpty());
    // Aliases differing only in case are separate cells.
    batch.setValue(1, "IN", "y.csv");
    QCOMPARE(batch.value(1, "in"), QString());
    QCOMPARE(batch.value(1, "IN"), QString("y.csv"));
    // The count is never lowered, and the highest row cannot wrap it around.
    batch.setValue(0, "in", "z");
    QCOMPARE(batch.rowCount(), 5);
    batch.setValue(std::numeric_limits<int>::max(), "in", "last");
    QCOMPARE(batch.rowCount(), std::numeric_limits<int>::max());
    batch.setLogging(true, true, "/log/{date}.txt", true);
    batch.clear();
    QCOMPARE(batch, BatchSettings());
    // Checked field by field as well, so the result doesn't rest on operator== alone.
    QVERIFY(batch.logPath().isEmpty() && !batch.verbose() && !batch.loggingEnabled() && !batch.logMode());
}

void TstDocumentBatch::storedForm()
{
    BatchSettings batch;
    batch.setValue(2, "out", "first");
    batch.setValue(2, "out", QString()); // an emptied cell stays a cell
    batch.setValue(0, QString(), "no alias");
    batch.setLogging(false, true, QString(), true);
    GraphScene scene;
    QDomDocument doc;
    QVERIFY(doc.setContent(DocumentWriter::documentText(scene, QString(), batch, "/d.transform", true)));
    const QDomElement values = doc.documentElement().firstChildElement("batch_values");
    QStringList cells;
    for (QDomElement e = values.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        QStringList attributes;
        // A dash marks a missing attribute, which would otherwise look the same as one stored
        // empty.
        for (const char *name : {"row", "alias", "value"})
            attributes << (e.hasAttribute(name) ? e.attribute(name) : QStringLiteral("-"));
        cells << attributes.join(',');
    }
    // Sorting keeps the comparison independent of the order in which cells are written.
    cells.sort();
    // The empty alias and the emptied value are left out as attributes, while the space is stored
    // as %20.
    QCOMPARE(cells, (QStringList{"0,-,no%20alias", "2,out,-"}));
    const QDomElement logging = doc.documentElement().firstChildElement("batch_logging");
    QCOMPARE(logging.attribute("verbose"), QString("0"));
    QCOMPARE(logging.attribute("enabled"), QString("1"));
    QCOMPARE(logging.attribute("mode"), QString("1"));
    QVERIFY(!logging.hasAttribute("path"));
}

// A cell is given as row,alias=value and the logging as verbose,enabled,path,mode.
void TstDocumentBatch::readingRebuilds_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("logging");
    // Row 7 alone sets the count: 7 + 1 = 8.
    QTest::newRow("rows 0 and 7") << "<batch_values><batch_value row=\"0\" alias=\"a\" value=\"x\"/>"
                                     "<batch_value row=\"7\" alias=\"a\" value=\"%2Fy%20z\"/></batch_values>"
                                  << 8 << "7,a=/y z" << "0,0,,0";
    QTest::newRow("row missing fills row 0") << "<batch_values><batch_value alias=\"a\" value=\"x\"/></batch_values>"
                                             << 1 << "0,a=x" << "0,0,,0";
    QTest::newRow("nested cells count") << "<batch_values><group><batch_value row=\"2\" alias=\"b\" value=\"v\"/>"
                                           "</group></batch_values>"
                                        << 3 << "2,b=v" << "0,0,,0";
    QTest::newRow("no batch elements") << "" << 0 << "0,a=" << "0,0,,0";
    // Any flag text need not be 0 or 1: here 7 reads as on and x as off.
    QTest::newRow("logging") << "<batch_logging verbose=\"1\" enabled=\"7\" path=\"%2Flog%7Bdate%7D\" mode=\"x\"/>" << 0
                             << "0,a=" << "1,1,/log{date},0";
    // The leading 9 of 9x isn't used: the cell lands in row 0, so the count is 1, not 10.
    QTest::newRow("unusable row") << "<batch_values><batch_value row=\"9x\" alias=\"a\" value=\"x\"/></batch_values>"
                                  << 1 << "0,a=x" << "0,0,,0";
}

void TstDocumentBatch::readingRebuilds()
{
    QFETCH(QString, body);
    QFETCH(int, rows);
    QFETCH(QString, cell);
    QFETCH(QString, logging);
    QTemporaryDir dir;
    const QString path = dir.filePath("batch.transform");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(("<!DOCTYPE Mirovane>\n<root>" + body + "</root>").toUtf8());
    // Closing flushes the buffered text before the reader opens the path itself.
    file.close();
    GraphScene scene;
    BatchSettings batch;
    // Left in place, this cell would hold the count at 21 and fail every row of data.
    batch.setValue(20, "old", "left from before");
    batch.setLogging(true, true, "/old", true);
    DocumentReader::Services services;
    DocumentReader::Result result;
    QVERIFY(DocumentReader::readDocument(&scene, path, &batch, services, &result));
    QCOMPARE(batch.rowCount(), rows);
    const int comma = cell.indexOf(',');
    const int equals = cell.indexOf('=');
    // For "7,a=/y z" the comma is at 1 and the equals sign at 3, giving row 7, alias "a" and value
    // "/y z".
    QCOMPARE(batch.value(cell.left(comma).toInt(), cell.mid(comma + 1, equals - comma - 1)), cell.mid(equals + 1));
    QVERIFY(batch.value(20, "old").isEmpty());
    // The mode is filled in after the path, so an expected path must not contain a place marker
    // such as %1.
    QCOMPARE(QStringLiteral("%1,%2,%3,%4")
                 .arg(int(batch.verbose()))
                 .arg(int(batch.loggingEnabled()))
                 .arg(batch.logPath())
                 .arg(int(batch.logMode())),
             logging);
}

MIROVANE_TEST_MAIN(TstDocumentBatch)
#include "tst_documentbatch.moc"
