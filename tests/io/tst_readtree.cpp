#include "io/JsonReader.h"
#include "io/LargeReadMemory.h"
#include "io/TreeNode.h"
#include "io/VCardReader.h"
#include "io/XmlReader.h"

#include "data/Dataset.h"
#include "data/Parallel.h"
#include "data/ReadTable.h"
#include "data/StaticTexts.h"
#include "data/StringPool.h"
#include "data/TextHelpers.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "HeapBytes.h"
#include "TableRows.h"
#include "testmain.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <unistd.h>
#include <vector>

using Rows = QList<QStringList>;
Q_DECLARE_METATYPE(Rows)

namespace {

// Rows as the input item keeps them: padded to the columns, all-empty rows dropped when asked.
Rows finalRows(const TreeColumns &columns, const TreeRows &rows, bool ignoreEmpty)
{
    Rows out;
    for (QStringList row : rows) {
        while (row.size() < columns.size())
            row.append(QString());
        bool empty = true;
        for (const QString &v : row)
            empty = empty && v.isEmpty();
        if (ignoreEmpty && empty)
            continue;
        out.append(row);
    }
    return out;
}

// The table an input makes of what a tree reader found: its columns, and the rows it handed over
// as it read (compact) or gave at the end (lists).
Dataset tableOf(TreeColumns &columns, TreeRows &rows, ReadTable::CompactRowsAsRead *asRead, bool ignoreEmpty)
{
    Dataset table;
    fillTableFromTree(table, columns, rows, ignoreEmpty, asRead);
    return table;
}

// A read of text by one of the tree readers ("json", "xml") or the vCard reader, its rows handed
// over as read where asRead is given: false with the error on failure.
bool readAs(const QString &reader, const QString &text, bool longMode, bool ignoreEmpty,
            ReadTable::CompactRowsAsRead *asRead, Dataset &table, QString &error)
{
    TreeColumns columns;
    TreeRows rows;
    if (reader == QLatin1String("vcard")) {
        VCardReader::Result result = VCardReader::read(text, true, true, {}, asRead);
        table.setColumnCount(result.columns.size());
        if (!result.columns.isEmpty())
            table.setHeader(result.columns);
        if (asRead && asRead->size() > 0)
            asRead->takeInto(table);
        ReadTable::appendRows(table, result.records, ignoreEmpty);
        return true;
    }
    bool ok = false;
    if (reader == QLatin1String("json")) {
        JsonReader::Options options;
        options.arraysAsRows = longMode;
        options.rowsAsRead = asRead;
        ok = JsonReader::read(text, options, columns, rows, error);
    } else {
        XmlReader::Options options;
        options.arraysAsRows = longMode;
        options.rowsAsRead = asRead;
        ok = XmlReader::read(text, options, columns, rows, error);
    }
    if (ok)
        table = tableOf(columns, rows, asRead, ignoreEmpty);
    return ok;
}


// The read of text as the tree of its document parsed whole by Qt's parser flattens, with the
// messages of that parser: what the reader's one pass over the text must give.
bool readAsParsedTree(const QByteArray &utf8, const JsonReader::Options &options, TreeColumns &columns,
                      TreeRows &rows, QString &error, QVector<double> &progress)
{
    StringPool names;
    const JsonReader::Progress record = [&](double f) { progress.append(f); };
    auto flattenUnder = [&](const QJsonValue &value, TreeNode *holder, double start, double span) {
        JsonReader::jsonToTree(value, QString(), holder, options, names);
        TreeRows valueRows{QStringList()};
        JsonReader::flattenJsonTree(record, holder, columns, valueRows, options.arraysAsRows, start, span);
        if (holder->hasParent() && value.isObject())
            valueRows.removeFirst();
        rows += valueRows;
    };
    TreeNode::treeNodeCount = 0;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(utf8, &parseError);
    if (parseError.error == QJsonParseError::NoError) {
        TreeNode root(nullptr, QString(), QString(), -1);
        if (document.isObject()) {
            flattenUnder(document.object(), &root, 0.0, 1.0);
            return true;
        }
        const QJsonArray array = document.array();
        for (int i = 0; i < array.size(); ++i) {
            TreeNode elementRoot(&root, QString(), QString(), -1);
            flattenUnder(array.at(i), &elementRoot, double(i) / array.size(), 1.0 / array.size());
        }
        return true;
    }
    if (parseError.error != QJsonParseError::GarbageAtEnd && parseError.error != QJsonParseError::IllegalValue) {
        error = QStringLiteral("Error parsing JSON: %1").arg(parseError.errorString());
        if (parseError.offset > 0)
            error += QStringLiteral(" at offset %1").arg(parseError.offset);
        error += QLatin1Char('.');
        return false;
    }
    const QStringList lines = splitLines(QString::fromUtf8(utf8), true);
    bool any = false;
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i).trimmed();
        if (line.isEmpty())
            continue;
        if (line.at(0) == QChar(0x1E))
            line.remove(0, 1);
        QJsonParseError lineError;
        const QJsonDocument lineDocument = QJsonDocument::fromJson(line.toUtf8(), &lineError);
        if (lineError.error != QJsonParseError::NoError || !lineDocument.isObject()) {
            error = QStringLiteral("Error parsing JSON lines: at line %1 offset %2: %3")
                        .arg(i + 1)
                        .arg(lineError.error != QJsonParseError::NoError ? lineError.offset : 0)
                        .arg(lineError.errorString());
            rows.clear();
            return false;
        }
        TreeNode root(nullptr, QString(), QString(), -1);
        flattenUnder(lineDocument.object(), &root, double(i) / lines.size(), 1.0 / lines.size());
        any = true;
    }
    return any;
}

// The reader's read of utf8 against the read of its document parsed whole, in both layouts: the
// same success, message, columns, rows and progress.
void compareToParsedTree(const QByteArray &utf8)
{
    for (const bool longMode : {false, true}) {
        JsonReader::Options options;
        options.arraysAsRows = longMode;
        TreeColumns expectedColumns;
        TreeRows expectedRows;
        QString expectedError;
        QVector<double> expectedProgress;
        const bool expectedOk =
            readAsParsedTree(utf8, options, expectedColumns, expectedRows, expectedError, expectedProgress);
        TreeColumns columns;
        TreeRows rows;
        QString error;
        QVector<double> progress;
        QCOMPARE(JsonReader::readUtf8(utf8, options, columns, rows, error, [&](double f) { progress.append(f); }),
                 expectedOk);
        QCOMPARE(error, expectedError);
        QCOMPARE(columns.names(), expectedColumns.names());
        QCOMPARE(rows, expectedRows);
        QCOMPARE(progress, expectedProgress);
        // Rows handed over as read (on one thread, for a text this small) tell the same progress.
        ReadTable::CompactRowsAsRead asRead;
        options.rowsAsRead = &asRead;
        TreeColumns compactColumns;
        TreeRows compactRows;
        QVector<double> compactProgress;
        QCOMPARE(JsonReader::readUtf8(utf8, options, compactColumns, compactRows, error,
                                      [&](double f) { compactProgress.append(f); }),
                 expectedOk);
        QCOMPARE(error, expectedError);
        QCOMPARE(compactColumns.names(), expectedColumns.names());
        QCOMPARE(compactProgress, expectedProgress);
    }
}
} // namespace

class TstReadTree : public QObject
{
    Q_OBJECT

private slots:
    void treeNodeOwnership()
    {
        TreeNode::treeNodeCount = 0;
        {
            TreeNode root(nullptr, QString(), QString(), -1);
            auto *a = new TreeNode(&root, QStringLiteral("a"), QString(), 5);
            auto *b = new TreeNode(a, QStringLiteral("b"), QStringLiteral("1"), 3);
            new TreeNode(&root, QStringLiteral("c"), QString(), 3);
            QCOMPARE(b->serial(), qint64(2));
            QCOMPARE(b->path(), (QStringList{"a", "b"}));
            QCOMPARE(b->depth(), 2);
            QCOMPARE(root.children().at(1)->name(), QStringLiteral("c"));
            delete a; // leaves its parent's list
            QCOMPARE(root.children().size(), 1);
            QCOMPARE(TreeNode::treeNodeCount, qint64(2));
        }
        QCOMPARE(TreeNode::treeNodeCount, qint64(0));
    }

    // Many children taken for a walk (a record flattened as its tree goes) come in a list of their
    // size: grown a child at a time, the list held room for up to twice as many, beside the table
    // the walk makes of them.
    void manyChildrenTakenAtTheirSize_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("5,000") << 5000;
        QTest::newRow("300,000") << 300000;
        QTest::newRow("600,000") << 600000;
    }

    void manyChildrenTakenAtTheirSize()
    {
        QFETCH(int, count);
        std::vector<TreeNode *> nodes(size_t(count), nullptr);
        TreeNode root(nullptr, QString(), QString(), -1);
        for (int i = 0; i < count; ++i)
            nodes[size_t(i)] = new TreeNode(&root, QString(), QString(), 3);
        QList<TreeNode *> taken = root.takeChildren();
        QVERIFY(!root.hasChildren());
        QCOMPARE(taken.size(), count);
        for (int i = 0; i < count; i += 997)
            QCOMPARE(taken.at(i), nodes[size_t(i)]);
        QCOMPARE(taken.last(), nodes.back());
        const qint64 holding = heapBytesInUse();
        taken = QList<TreeNode *>();
        const qint64 listBytes = holding - heapBytesInUse();
        QVERIFY2(listBytes <= qint64(count) * qint64(sizeof(void *)) + 8192,
                 qPrintable(QStringLiteral("%1 bytes for %2 children").arg(listBytes).arg(count)));
        for (TreeNode *node : nodes)
            delete node;
    }

    // Rows handed to the table as each record is read, encoded at once, make the table the rows
    // read whole make: columns found late, records of several rows, empty rows dropped or kept,
    // texts repeated, numbers, JSON lines, long arrays, and records enough to pass several batches
    // of the hand-over; a read that fails fails alike.
    void rowsHandedOverAsReadAlike_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("longMode");
        QTest::addColumn<bool>("ignoreEmpty");
        QTest::addColumn<bool>("fails");
        const QString records = QStringLiteral(
            R"([{"id":"1","addr":{"city":"X"},"tags":["a","b"]},{},{"id":2,"late":" y  z "},{"tags":[]}])");
        QTest::newRow("json records") << "json" << records << false << false << false;
        QTest::newRow("json records, empty rows dropped") << "json" << records << false << true << false;
        QTest::newRow("json records, arrays as rows") << "json" << records << true << false << false;
        QTest::newRow("json object of objects") << "json" << R"({"k1":{"v":"1"},"k2":{"v":"2","w":null}})" << false
                                                << false << false;
        QTest::newRow("json lines") << "json" << "{\"a\":1}\n\n{\"a\":2,\"b\":\"x\"}\r\n" << false << true << false;
        QTest::newRow("json lines failing") << "json" << "{\"a\":1}\n{\"a\":" << false << true << true;
        QString many = QStringLiteral("[");
        QString lines;
        QString xml = QStringLiteral("<r>");
        QString cards;
        for (int i = 0; i < 6000; ++i) {
            const QString late = i >= 4000 ? QStringLiteral(",\"late%1\":\"v%2\"").arg(i % 3).arg(i % 11) : QString();
            many += QStringLiteral("%1{\"n\":%2,\"t\":\"text %3\",\"u\":\"unique %2 of the read\"%4}")
                        .arg(i ? "," : "")
                        .arg(i * 7919)
                        .arg(i % 97)
                        .arg(late);
            lines += QStringLiteral("{\"n\":%1,\"t\":\"%2\"}\n").arg(i).arg(i % 5 ? QStringLiteral("a") : QString());
            xml += QStringLiteral("<e n=\"%1\"><t>text %2</t>%3</e>")
                       .arg(i)
                       .arg(i % 97)
                       .arg(i >= 4000 ? QStringLiteral("<late>%1</late>").arg(i % 3) : QString());
            cards += QStringLiteral("BEGIN:VCARD\nVERSION:3.0\nFN:Name %1\n%2END:VCARD\n")
                         .arg(i % 500)
                         .arg(i % 3 == 0 ? QStringLiteral("TEL:%1\n").arg(i) : QString());
        }
        many += QLatin1Char(']');
        xml += QStringLiteral("</r>");
        QTest::newRow("json 6,000 records") << "json" << many << false << false << false;
        QTest::newRow("json 6,000 lines") << "json" << lines << false << false << false;
        QTest::newRow("json records failing late") << "json" << many.left(many.size() - 1) + ",x]" << false << false
                                                   << true;
        QString longArray = QStringLiteral("{\"head\":1,\"values\":[");
        for (int i = 0; i < 5000; ++i)
            longArray += QStringLiteral("%1\"v%2\"").arg(i ? "," : "").arg(i % 13);
        longArray += QStringLiteral("]}");
        QTest::newRow("json long array") << "json" << longArray << false << false << false;
        // Long arrays whose values the compact read encodes as it flattens them, beside keys and
        // values it keeps as texts: over several pieces and past a batch of rows.
        auto values = [](int count, int seed) {
            QString out;
            for (int i = 0; i < count; ++i) {
                if (i)
                    out += QLatin1Char(',');
                switch ((i + seed) % 11) {
                case 0: out += QString::number(999990 + i); break;
                case 1: out += QString::number(-i); break;
                case 2: out += QStringLiteral("%1.5").arg(i); break;
                case 3: out += QStringLiteral("\" %1  x \"").arg(i % 7); break;
                case 4: out += QStringLiteral("\"%1\"").arg(i); break;
                case 5: out += i % 2 ? QStringLiteral("null") : QStringLiteral("true"); break;
                case 6: out += QStringLiteral("\"\""); break;
                case 7: out += i % 1000 == 7 ? QStringLiteral("{\"o\":%1}").arg(i) : QStringLiteral("[%1]").arg(i); break;
                case 8: out += QString::number(qint64(i) * 1000003); break;
                default: out += QString::number(i);
                }
            }
            return out;
        };
        QString keysAndArray = QStringLiteral("{");
        for (int i = 0; i < 3000; ++i)
            keysAndArray += QStringLiteral("\"k%1\":%2,").arg(i).arg(i % 3 ? QString::number(i) : QStringLiteral("\"v\""));
        keysAndArray += "\"list\":[" + values(30000, 0) + "],\"more\":{\"in\":[" + values(5000, 3) + "]}}";
        QTest::newRow("json record of a long array and many keys") << "json" << keysAndArray << false << false << false;
        QTest::newRow("json record of a long array and many keys, arrays as rows")
            << "json" << "{\"k\":1,\"list\":[" + values(5000, 0) + "]}" << true << false << false;
        QString longRecords = QStringLiteral("[");
        for (int i = 0; i < 300; ++i)
            longRecords += QStringLiteral("{\"n\":%1},").arg(i);
        longRecords += "{\"list\":[" + values(5000, 1) + "]},{\"n\":1,\"list\":[" + values(6000, 2) + "]}]";
        QTest::newRow("json records with long arrays") << "json" << longRecords << false << false << false;
        QTest::newRow("json objects of objects with long arrays")
            << "json" << "{\"o1\":{\"v\":1},\"o2\":{\"v\":2,\"in\":[" + values(5000, 4) + "]},\"all\":[" + values(4500, 5) + "]}"
            << false << false << false;
        QTest::newRow("json long array, then a short one of the same key")
            << "json" << "{\"a\":[" + values(5000, 6) + "],\"a\":[1,\"x\",3],\"a\":{\"4\":\"y\"}}" << false << false << false;
        QString empties;
        for (int i = 0; i < 5000; ++i)
            empties += i ? QStringLiteral(",\"\"") : QStringLiteral("\"\"");
        QTest::newRow("json long arrays of empty values, empty rows dropped")
            << "json" << "[{\"e\":[" + empties + "]},{\"x\":1},{\"e\":[" + empties + ",\"z\"]}]" << false << true << false;
        // The array's element 0 takes the place of the value of key "0" before it.
        QTest::newRow("json long array of empty values over a value, empty rows dropped")
            << "json" << "[{\"a\":{\"0\":\"x\",\"\":[" + empties + "]}},{\"b\":1}]" << false << true << false;
        // Two long arrays of one path (key "0", and element 0 of the array of key ""): the second's
        // values take the first's places, and the first's beyond it stay.
        QTest::newRow("json two long arrays of one path")
            << "json" << "{\"a\":{\"0\":[" + values(5000, 9) + "],\"\":[[" + values(4200, 10) + "]]}}" << false << false << false;
        QTest::newRow("json a long array and a short one of one path")
            << "json" << "{\"a\":{\"\":[[" + values(5000, 9) + "]],\"0\":[" + values(300, 10) + "]}}" << false << false << false;
        QTest::newRow("json lines of long arrays")
            << "json" << "{\"a\":[" + values(5000, 7) + "]}\n{\"b\":1,\"a\":[" + values(4096, 8) + "]}\n" << false << false << false;
        QTest::newRow("xml records") << "xml" << "<r><a x=\"1\"><b>2</b></a><c/><a><b>3</b><b>4</b></a>text</r>"
                                     << false << false << false;
        QTest::newRow("xml records, repeats as rows") << "xml" << "<r><a><b>3</b><b>4</b></a><c/></r>" << true << true
                                                      << false;
        QTest::newRow("xml 6,000 records") << "xml" << xml << false << false << false;
        QTest::newRow("xml failing late") << "xml" << xml.left(xml.size() - 2) << false << false << true;
        QTest::newRow("vcard cards") << "vcard" << "BEGIN:VCARD\nFN:A\nEND:VCARD\nBEGIN:VCARD\nEND:VCARD\n"
                                     << false << false << false;
        QTest::newRow("vcard cards, empty rows dropped")
            << "vcard" << "BEGIN:VCARD\nFN:A\nEND:VCARD\nBEGIN:VCARD\nEND:VCARD\nBEGIN:VCARD\nTEL:1\nEND:VCARD\n"
            << false << true << false;
        QTest::newRow("vcard 6,000 cards") << "vcard" << cards << false << false << false;
        // A card's texts go into the table's store as they are read: a property given again takes
        // its column's cell over, columns found in later cards, values emptied by trimming, a card
        // begun twice, a card never ended, and a card of thousands of properties.
        const QString odd = QStringLiteral(
            "NOTE:outside\nBEGIN:VCARD\nFN:A\nTEL: 1 \nFN:B\nEND:VCARD\nBEGIN:VCARD\nX-NEW:0123\nTEL:  \nEND:VCARD\n"
            "BEGIN:VCARD\nNOTE:\t\nBEGIN:VCARD\nFN:C\u00fc\nEND:VCARD\nBEGIN:VCARD\nFN:D\n");
        QTest::newRow("vcard properties repeated, emptied and late") << "vcard" << odd << false << false << false;
        QTest::newRow("vcard properties repeated, emptied and late, empty rows dropped")
            << "vcard" << odd << false << true << false;
        QString wide = QStringLiteral("BEGIN:VCARD\nVERSION:3.0\n");
        for (int i = 0; i < 3000; ++i)
            wide += QStringLiteral("X-P%1:v%2\n").arg(i % 2500).arg(i % 7 ? QString::number(i) : QStringLiteral(" 7 "));
        wide += QStringLiteral("END:VCARD\nBEGIN:VCARD\nX-P2:two\nEND:VCARD\n");
        QTest::newRow("vcard card of thousands of properties") << "vcard" << wide << false << false << false;
    }

    void rowsHandedOverAsReadAlike()
    {
        QFETCH(QString, reader);
        QFETCH(QString, text);
        QFETCH(bool, longMode);
        QFETCH(bool, ignoreEmpty);
        QFETCH(bool, fails);
        Dataset lists;
        QString listsError;
        const bool listsRead = readAs(reader, text, longMode, ignoreEmpty, nullptr, lists, listsError);
        QCOMPARE(listsRead, !fails);
        ReadTable::CompactRowsAsRead asRead(ignoreEmpty);
        Dataset compact;
        QString compactError;
        QCOMPARE(readAs(reader, text, longMode, ignoreEmpty, &asRead, compact, compactError), listsRead);
        QCOMPARE(compactError, listsError);
        if (fails)
            return;
        QCOMPARE(asRead.size(), 0);
        QCOMPARE(compact.header(), lists.header());
        QCOMPARE(compact.columnCount(), lists.columnCount());
        QCOMPARE(allRows(compact), allRows(lists));
    }

    void json_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("longMode");
        QTest::addColumn<bool>("ignoreEmpty");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<Rows>("rows");

        const QString example = QStringLiteral(R"([{"id":"1","addr":{"city":"X"},"tags":["a","b"]}])");
        // A record that is an object makes its own rows, with no empty row before them.
        QTest::newRow("worked example wide")
            << example << false << false << QStringList{"id", "addr.city", "tags.0", "tags.1"}
            << Rows{{"1", "X", "a", "b"}};
        QTest::newRow("worked example long")
            << example << true << false << QStringList{"id", "addr.city", "tags"}
            << Rows{{"1", "X", "a"}, {"1", "X", "b"}};
        QTest::newRow("worked example empty rows dropped")
            << example << false << true << QStringList{"id", "addr.city", "tags.0", "tags.1"}
            << Rows{{"1", "X", "a", "b"}};
        QTest::newRow("object of objects")
            << R"({"k1":{"v":"1"},"k2":{"v":"2"}})" << false << false << QStringList{"_ObjectName_", "v"}
            << Rows{{"", ""}, {"k1", "1"}, {"k2", "2"}};
        QTest::newRow("dot in key becomes dash") << R"([{"a.b":1}])" << false << true << QStringList{"a-b"}
                                                 << Rows{{"1"}};
        QTest::newRow("array of plain values") << R"([1, "x", true, null])" << false << true << QStringList{""}
                                               << Rows{{"1"}, {"x"}, {"true"}, {"null"}};
        QTest::newRow("empty array adds nothing") << R"([{"a":1,"t":[]}])" << true << true << QStringList{"a"}
                                                  << Rows{{"1"}};
        QTest::newRow("integers keep every digit")
            << R"([{"n":9007199254740993,"m":-12345678901234567,"f":2.50}])" << false << true
            << QStringList{"f", "m", "n"} << Rows{{"2.5", "-12345678901234567", "9007199254740993"}};
        QTest::newRow("json lines") << "{\"a\":1}\n\n   \n{\"a\":2,\"b\":\"x\"}\r\n" << false << true
                                    << QStringList{"a", "b"} << Rows{{"1", ""}, {"2", "x"}};
        QTest::newRow("json lines record separator") << QString(QChar(0x1E)) + "{\"a\":1}\n{\"a\":2}" << false << true
                                                     << QStringList{"a"} << Rows{{"1"}, {"2"}};
        QTest::newRow("values trimmed and flattened") << "[{\"a\":\" x\\ty \"}]" << false << true << QStringList{"a"}
                                                      << Rows{{"x y"}};
    }

    void json()
    {
        QFETCH(QString, text);
        QFETCH(bool, longMode);
        QFETCH(bool, ignoreEmpty);
        QFETCH(QStringList, columns);
        QFETCH(Rows, rows);
        JsonReader::Options options;
        options.arraysAsRows = longMode;
        TreeColumns found;
        TreeRows foundRows;
        QString error;
        QVERIFY2(JsonReader::read(text, options, found, foundRows, error), qPrintable(error));
        QCOMPARE(found.names(), columns);
        QCOMPARE(finalRows(found, foundRows, ignoreEmpty), rows);
        QCOMPARE(TreeNode::treeNodeCount, qint64(0));
    }

    void jsonErrors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("bad line") << "{\"a\":1}\n{\"a\":}\n" << "Error parsing JSON lines: at line 2 offset 6: object is missing after a comma";
        QTest::newRow("array line") << "{\"a\":1}\n[1]\n"
                                    << "Error parsing JSON lines: at line 2 offset 0: no error occurred";
        // The parser takes no scalar document, so a lone number is read as a JSON line.
        QTest::newRow("top level scalar") << "42" << "Error parsing JSON lines: at line 1 offset 1: illegal value";
        QTest::newRow("unterminated") << "[{\"a\":1}" << "Error parsing JSON: unterminated array at offset 8.";
        QTest::newRow("empty text fails without message") << "" << "";
        QTest::newRow("blank lines fail without message") << "\n\n" << "";
        QTest::newRow("deep nesting") << QString(5000, QLatin1Char('[')) + QString(5000, QLatin1Char(']'))
                                      << "Error parsing JSON: too deeply nested document at offset 1025.";
        // Arrays whose first elements read well: nothing of them is kept.
        QTest::newRow("bad later element") << "[{\"a\":1},{\"a\":}]" << "Error parsing JSON: object is missing after a comma at offset 15.";
        QTest::newRow("trailing comma") << "[1,2,]" << "Error parsing JSON: object is missing after a comma at offset 6.";
        QTest::newRow("text after the array") << "[1,2] x" << "Error parsing JSON lines: at line 1 offset 6: garbage at the end of the document";
        QTest::newRow("mismatched brackets") << "[1,{\"a\":[}]]" << "Error parsing JSON: object is missing after a comma at offset 10.";
        QTest::newRow("deep later element")
            << "[1," + QString(5000, QLatin1Char('[')) + QString(5000, QLatin1Char(']')) + "]"
            << "Error parsing JSON: too deeply nested document at offset 1027.";
    }

    // An array is read element by element; what it reads to is what the document parsed whole
    // gives, in both layouts.
    void jsonArrayAsWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("longMode");
        const QString mixed = QStringLiteral(
            " [ {\"a\":1,\"b\":{\"c\":\"x]\\\"}\"},\"d\":[1,[2,{\"e\":null}]]} ,\n"
            "\t{\"a\":true,\"a\":false,\"f\":[]},\"s,]\",-1.5e3,[ ],{},[{\"g\":1},{\"g\":2}],\"\\u00e9\" ]\r\n");
        QTest::newRow("mixed, wide") << mixed << false;
        QTest::newRow("mixed, long") << mixed << true;
        QTest::newRow("named objects") << "[{\"o\":{\"p\":1}},{\"o\":{\"q\":2}}]" << false;
        QTest::newRow("scalars") << "[1,\"2\",null,true]" << true;
        // Runs of backslashes before quotes: even ones end the string, odd ones do not.
        QTest::newRow("backslashes before quotes")
            << "[\"a\\\\\",[\"b\\\\\\\"]\\\\\"],{\"c\\\"]\":\"\\\\\\\\\"}]" << false;
        QTest::newRow("empty") << "[]" << false;
    }

    void jsonArrayAsWhole()
    {
        QFETCH(QString, text);
        QFETCH(bool, longMode);
        JsonReader::Options options;
        options.arraysAsRows = longMode;
        // The document parsed whole, each element's tree flattened in turn.
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
        QCOMPARE(parseError.error, QJsonParseError::NoError);
        TreeColumns expectedColumns;
        TreeRows expectedRows;
        StringPool names;
        TreeNode root(nullptr, QString(), QString(), -1);
        const QJsonArray array = document.array();
        for (int i = 0; i < array.size(); ++i) {
            std::unique_ptr<TreeNode> element(new TreeNode(&root, QString(), QString(), -1));
            JsonReader::jsonToTree(array.at(i), QString(), element.get(), options, names);
            TreeRows elementRows{QStringList()};
            JsonReader::flattenJsonTree({}, element.get(), expectedColumns, elementRows, longMode, 0, 0);
            // An object's rows are its own: the element's row it leaves empty is not kept.
            if (array.at(i).isObject())
                elementRows.removeFirst();
            expectedRows += elementRows;
        }
        TreeColumns columns;
        TreeRows rows;
        QString error;
        QVERIFY2(JsonReader::read(text, options, columns, rows, error), qPrintable(error));
        QCOMPARE(columns.names(), expectedColumns.names());
        QCOMPARE(rows, expectedRows);
    }

    // A document is flattened straight from its parsed form, as from the tree of nodes made of it
    // before: the same columns, rows and progress, in both layouts.
    void jsonFlattenedAsTree_data()
    {
        QTest::addColumn<QString>("text");
        QString wide = QStringLiteral("[{\"id\":7,\"list\":[");
        for (int i = 0; i < 2500; ++i)
            wide += (i ? QStringLiteral(",") : QString()) + QString::number(i * 7);
        wide += QStringLiteral("],\"tail\":{\"x\":null}}]");
        QString records = QStringLiteral("[");
        for (int i = 0; i < 700; ++i)
            records += QStringLiteral("%1{\"n\":%2,\"a.b\":{\"c\":[\"%2\",{\"d\":true}]},\"e\":[[1,2],[]]}")
                           .arg(i ? QStringLiteral(",") : QString())
                           .arg(i);
        records += QStringLiteral("]");
        QTest::newRow("wide record") << wide;
        QTest::newRow("many records") << records;
        QTest::newRow("object of objects") << R"({"k1":{"v":"1","w":[1,{"z":2}]},"k2":{"v":" two  words "},"k3":3})";
        QTest::newRow("one element") << R"([{"a":[{"b":1},{"b":2,"c":[3,4]}],"d":"x"}])";
        QTest::newRow("plain values") << R"([1,"x",null,false,[2,[3]],{"y":-1.5e3}])";
        QTest::newRow("json lines") << "{\"a\":1,\"b\":[1,2]}\n{\"a\":{\"c\":\"x\"}}\n";
        QTest::newRow("repeated keys") << R"([{"k":1,"k":2,"k-":3,"k.":4}])";
        // Arrays of many, whose elements' columns are named at the end: runs of plain values broken
        // by objects and arrays, names met before through an object's keys, and arrays at the top.
        QString mixed;
        for (int i = 0; i < 5000; ++i) {
            if (i)
                mixed += QLatin1Char(',');
            mixed += i % 700 == 3 ? QStringLiteral("{\"x\":%1}").arg(i)
                     : i % 900 == 5 ? QStringLiteral("[%1,\"y\"]").arg(i)
                     : i % 3 ? QString::number(i * 1013) : QStringLiteral("\"v%1\"").arg(i % 17);
        }
        QTest::newRow("long array in a record") << "[{\"id\":7,\"list\":[" + mixed + "],\"more\":{\"in\":[" + mixed + "]}}]";
        QTest::newRow("long arrays in records, columns met before")
            << "[{\"list\":{\"5\":\"x\",\"4999\":\"y\",\"6000\":\"z\"}},{\"list\":[" + mixed
                   + "]},{\"list\":[" + mixed + ",1,2]}]";
        QTest::newRow("long arrays at the top") << "[[" + mixed + "],[" + mixed + ",8]]";
        QTest::newRow("long array in an array") << "[[[" + mixed + "]]]";
        QTest::newRow("long array in a JSON line") << "{\"a\":[" + mixed + "]}\n{\"a\":{\"9\":1},\"b\":[" + mixed + "]}\n";
    }

    void jsonFlattenedAsTree()
    {
        QFETCH(QString, text);
        for (const bool longMode : {false, true}) {
            JsonReader::Options options;
            options.arraysAsRows = longMode;
            // The tree the read made before, element by element under a root each.
            TreeColumns expectedColumns;
            TreeRows expectedRows;
            QVector<double> expectedProgress;
            const JsonReader::Progress recordExpected = [&](double f) { expectedProgress.append(f); };
            StringPool names;
            auto flattenUnder = [&](const QJsonValue &value, TreeNode *holder, double start, double span) {
                JsonReader::jsonToTree(value, QString(), holder, options, names);
                TreeRows rows{QStringList()};
                JsonReader::flattenJsonTree(recordExpected, holder, expectedColumns, rows, longMode, start, span);
                // An element of an array that is an object makes its own rows only.
                if (holder->hasParent() && value.isObject())
                    rows.removeFirst();
                expectedRows += rows;
            };
            const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            QJsonParseError parseError;
            const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
            TreeNode::treeNodeCount = 0;
            if (parseError.error != QJsonParseError::NoError) {
                for (int i = 0; i < lines.size(); ++i) {
                    TreeNode root(nullptr, QString(), QString(), -1);
                    flattenUnder(QJsonDocument::fromJson(lines.at(i).toUtf8()).object(), &root,
                                 double(i) / lines.size(), 1.0 / lines.size());
                }
            } else if (document.isObject()) {
                TreeNode root(nullptr, QString(), QString(), -1);
                flattenUnder(document.object(), &root, 0.0, 1.0);
            } else {
                TreeNode root(nullptr, QString(), QString(), -1);
                const QJsonArray array = document.array();
                for (int i = 0; i < array.size(); ++i) {
                    TreeNode elementRoot(&root, QString(), QString(), -1);
                    flattenUnder(array.at(i), &elementRoot, double(i) / array.size(), 1.0 / array.size());
                }
            }

            TreeColumns columns;
            TreeRows rows;
            QVector<double> progress;
            // No node is made for a value: a wide record would hold one per value.
            qint64 liveNodes = 0;
            const JsonReader::Progress record = [&](double f) {
                progress.append(f);
                liveNodes = std::max(liveNodes, TreeNode::treeNodeCount);
            };
            QString error;
            QVERIFY2(JsonReader::read(text, options, columns, rows, error, record), qPrintable(error));
            QCOMPARE(columns.names(), expectedColumns.names());
            QCOMPARE(rows, expectedRows);
            QCOMPARE(progress, expectedProgress);
            QCOMPARE(liveNodes, qint64(0));
        }
    }

    // Long arrays of plain values are parsed a piece at a time: every text reads to the same table,
    // with the same progress, or fails with the same message, whichever arrays are long.
    void jsonLongArraysReadAlike_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("array in a record") << R"({"a":[1,2,3]})";
        QTest::newRow("array in the one element") << R"([{"a":[1,2,3],"b":"x","c":{"d":[4,5]}}])";
        QTest::newRow("plain values of every kind")
            << R"({"a":[true,false,null,-1.5e3,12345678901234567890,"2024-01-31"," x  y ","",0]})";
        QTest::newRow("strings holding commas, quotes and brackets")
            << "{\"a\":[\"x,y\",\"q\\\"],\",\"\\\\\",\",[{\",\"\\\\\\\",\\\"\",\"\\u00e9,\"]}";
        QTest::newRow("white space everywhere") << " {\r\n \"a\" :\t[ 1 ,\n2 , \"3\" ] , \"b\" : [ ] }\n";
        QTest::newRow("repeated keys, arrays first") << R"({"a":[1,2],"a":[3,4],"b":[5]})";
        QTest::newRow("repeated keys, array then value") << R"({"a":[1,2],"a":5})";
        QTest::newRow("repeated keys, value then array") << R"({"a":5,"a":[1,2]})";
        QTest::newRow("key order and passes") << R"({"z":[1,2],"b":1,"a":{"x":[3,4],"w":"v"},"m":[{"q":[7]}]})";
        QTest::newRow("arrays of arrays") << R"({"a":[[1,2],[3,[4,5]],[]],"b":[[6]]})";
        QTest::newRow("keys with dots and blanks") << R"({"a.b":[1,2]," c ":["x","y"]})";
        QTest::newRow("two records") << R"([{"a":[1,2]},{"a":[3],"b":[4,5,6]}])";
        QTest::newRow("the mark escaped in a value") << "{\"a\":[1,\"\\u0001\"],\"b\":[\"\\u00010\"]}";
        QTest::newRow("trailing comma") << R"({"a":[1,2,]})";
        QTest::newRow("empty value") << R"({"a":[1,,2]})";
        QTest::newRow("unclosed array") << R"({"a":[1,2})";
        QTest::newRow("bad literal") << R"({"a":[1,tru]})";
        QTest::newRow("bad number") << R"({"a":[1,2.]})";
        QTest::newRow("bad string") << "{\"a\":[1,\"x\\q\"]}";
        QTest::newRow("colon in an array") << R"({"a":[1:2]})";
        QTest::newRow("text after the document") << R"({"a":[1,2]} x)";
        QTest::newRow("json lines") << "{\"a\":[1,2]}\n{\"b\":[3]}\n";
        QTest::newRow("bad second line") << "{\"a\":[1,2]}\n{\"b\":[3,]}\n";
        // Over several pieces, with progress told along the way.
        QString values;
        for (int i = 0; i < 12000; ++i) {
            if (i)
                values += QLatin1Char(',');
            values += i % 3 == 0 ? QStringLiteral("\"v,%1\\\"]\"").arg(i) : QString::number(i * 7);
        }
        // (Two arrays as rows make a row of every pair.)
        QTest::newRow("long arrays") << "[{\"id\":7,\"list\":[" + values
                                            + "],\"more\":[1,\"2\",null],\"tail\":{\"x\":null}}]";
        QTest::newRow("long arrays, one bad value at the end")
            << "{\"list\":[" + values + "],\"more\":[" + values + ",nul]}";
    }

    void jsonLongArraysReadAlike()
    {
        QFETCH(QString, text);
        compareToParsedTree(text.toUtf8());
    }

    // A long array of 200,000 values, in the one element, in an object and in a JSON line, reads
    // as the tree of its document parsed whole flattens, in both layouts.
    void jsonLongArrayHeldInPieces_data()
    {
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("tail");
        QTest::addColumn<bool>("inPieces");
        QTest::newRow("in the one element") << QStringLiteral("[{\"a\":[") << QStringLiteral("],\"b\":[1]}]") << true;
        QTest::newRow("in an object") << QStringLiteral("{\"o\":{\"a\":[") << QStringLiteral("]},\"b\":\"x\"}")
                                      << true;
        QTest::newRow("in a JSON line") << QStringLiteral("{\"a\":[") << QStringLiteral("]}\n{\"b\":1}") << false;
    }

    void jsonLongArrayHeldInPieces()
    {
        QFETCH(QString, head);
        QFETCH(QString, tail);
        const int count = 200000;
        QString text = head;
        for (int i = 0; i < count; ++i)
            text += (i ? QStringLiteral(",") : QString()) + QString::number(i);
        text += tail;
        for (const bool longMode : {false, true}) {
            JsonReader::Options options;
            options.arraysAsRows = longMode;
            TreeColumns expectedColumns;
            TreeRows expectedRows;
            QString error;
            QVector<double> progress;
            QVERIFY(readAsParsedTree(text.toUtf8(), options, expectedColumns, expectedRows, error, progress));
            TreeColumns columns;
            TreeRows rows;
            QVERIFY2(JsonReader::read(text, options, columns, rows, error), qPrintable(error));
            QCOMPARE(columns.size(), expectedColumns.size());
            QCOMPARE(rows.size(), expectedRows.size());
            QVERIFY(rows == expectedRows);
            // A text the caller still holds is left as it was.
            const QByteArray bytes = text.toUtf8();
            QByteArray handed = bytes;
            TreeColumns sharedColumns;
            TreeRows sharedRows;
            QVERIFY2(JsonReader::readUtf8(handed, options, sharedColumns, sharedRows, error), qPrintable(error));
            QVERIFY(sharedRows == expectedRows);
            QVERIFY(bytes == text.toUtf8());
        }
    }

    // A record's long array read for a compact table: its values go into the row's slots as they
    // are flattened and its columns' names are made once the row is encoded, so that neither a
    // text a value nor a name a column stands beside the row being read. Bytes a value at the peak
    // (glibc's heap, values from a million on), from the read's start to the table made: 77 now,
    // the table's own name (64 bytes for "values.1234567"), header entry and slot, with the text;
    // a name made as its column was found and a text a value in the row came to more than 112.
    void jsonLongArrayPeakPerValue()
    {
        const qint64 limit = 100;
        const int count = 200000;
        QByteArray text = "[{\"id\":1,\"values\":[";
        for (int i = 0; i < count; ++i) {
            if (i)
                text += ',';
            text += QByteArray::number(1000000 + i);
        }
        text += "]}]";
        const qint64 handed = text.size();
        ReadTable::CompactRowsAsRead asRead;
        JsonReader::Options options;
        options.rowsAsRead = &asRead;
        TreeColumns columns;
        TreeRows rows;
        QString error;
        const qint64 before = heapBytesInUse();
        qint64 peak = before;
        const auto sample = [&peak](double) { peak = std::max(peak, heapBytesInUse()); };
        QVERIFY2(JsonReader::readUtf8(std::move(text), options, columns, rows, error, sample), qPrintable(error));
        sample(1.0);
        // No name of an element made yet.
        QCOMPARE(columns.elementNamesWaiting(), count);
        Dataset table = tableOf(columns, rows, &asRead, false);
        sample(1.0);
        QCOMPARE(table.columnCount(), count + 1);
        // The record's one row, with no empty row before it.
        QCOMPARE(table.rowCount(), 1);
        QCOMPARE(table.header().at(count), QStringLiteral("values.%1").arg(count - 1));
        QCOMPARE(cellCopy(table, RowIndex(0), ColumnIndex(count)), QString::number(1000000 + count - 1));
        const qint64 perValue = (peak - before + handed) / count;
        QVERIFY2(perValue < limit, qPrintable(QStringLiteral("%1 bytes a value").arg(perValue)));
    }

    // A wide record keeps a column name per value: names made of a path or an attribute's name take
    // no more room than their characters (built by appending, each kept room to grow).
    void wideRecordNamesHoldNoSpareRoom_data()
    {
        QTest::addColumn<bool>("json");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("columns");
        QString values;
        QString attributes;
        for (int i = 0; i < 300; ++i) {
            values += (i ? QStringLiteral(",") : QString()) + QString::number(i);
            attributes += QStringLiteral(" a%1=\"v\"").arg(i);
        }
        QTest::newRow("json array in a record") << true << "[{\"a\":{\"list\":[" + values + "]}}]" << 300;
        QTest::newRow("json nested objects") << true << R"({"a":{"bb":{"ccc":1,"d":{"e":2}}}})" << 2;
        QTest::newRow("xml attributes") << false << "<r><e" + attributes + "/></r>" << 300;
        QTest::newRow("xml few attributes") << false << R"(<r><e x="1" yy="2"><c z="3">4</c></e></r>)" << 3;
        QTest::newRow("xml nested elements") << false << "<r><e><aa><b>1</b><cc><d>2</d></cc></aa></e></r>" << 3;
        QString children;
        for (int i = 0; i < 300; ++i)
            children += QStringLiteral("<c>%1</c>").arg(i);
        QTest::newRow("xml repeated children") << false << "<r><e>" + children + "</e></r>" << 299;
    }

    void wideRecordNamesHoldNoSpareRoom()
    {
        QFETCH(bool, json);
        QFETCH(QString, text);
        QFETCH(int, columns);
        TreeColumns found;
        TreeRows rows;
        QString error;
        QVERIFY2(json ? JsonReader::read(text, JsonReader::Options(), found, rows, error)
                      : XmlReader::read(text, XmlReader::Options(), found, rows, error),
                 qPrintable(error));
        int checked = 0;
        for (const QString &name : found.names()) {
            if (!name.contains(QLatin1Char('.')) && (json || !name.startsWith(QLatin1Char('_'))))
                continue;
            ++checked;
            QVERIFY2(name.capacity() == name.size(), qPrintable(name));
        }
        QCOMPARE(checked, columns);
    }

    // A number's cell keeps the text it reads as and no room beyond it: the locale's form with its
    // group separators taken out kept the room they took, a cell in every column of a wide record.
    // A whole number below a million is the text every table shares for it.
    void jsonNumbersHoldNoSpareRoom_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("shared");
        QTest::newRow("small whole number") << QStringLiteral("999999") << QStringLiteral("999999") << true;
        QTest::newRow("large whole number") << QStringLiteral("1234567") << QStringLiteral("1234567") << false;
        QTest::newRow("beyond double precision") << QStringLiteral("9007199254740993")
                                                 << QStringLiteral("9007199254740993") << false;
        QTest::newRow("negative whole number") << QStringLiteral("-1234567") << QStringLiteral("-1234567") << false;
        QTest::newRow("fraction") << QStringLiteral("1234567.25") << QStringLiteral("1234567.25") << false;
        QTest::newRow("exponent") << QStringLiteral("1.5e10") << QStringLiteral("15000000000") << false;
    }

    void jsonNumbersHoldNoSpareRoom()
    {
        QFETCH(QString, number);
        QFETCH(QString, text);
        QFETCH(bool, shared);
        // In a record and as an element of a top-level array, which are read apart.
        const QStringList documents{"[{\"a\":[" + number + "," + number + "]}]", "[" + number + "," + number + "]"};
        for (const QString &document : documents) {
            TreeColumns columns;
            TreeRows rows;
            QString error;
            QVERIFY2(JsonReader::read(document, JsonReader::Options(), columns, rows, error), qPrintable(error));
            int cells = 0;
            for (const QStringList &row : qAsConst(rows)) {
                for (const QString &cell : row) {
                    if (cell.isEmpty())
                        continue;
                    ++cells;
                    QCOMPARE(cell, text);
                    QCOMPARE(StaticTexts::isStatic(cell), shared);
                    if (!shared)
                        QVERIFY2(cell.capacity() == cell.size(),
                                 qPrintable(QStringLiteral("%1 of room for %2").arg(cell.capacity()).arg(cell)));
                }
            }
            QCOMPARE(cells, 2);
        }
    }

    // A value that is a whole number below a million or a date year-month-day is the one text
    // every table shares for it, in whichever part of a document it stands; any other value is
    // kept as read.
    void commonValuesShared_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("shared");
        QTest::newRow("zero") << QStringLiteral("0") << true;
        QTest::newRow("number") << QStringLiteral("123456") << true;
        QTest::newRow("date") << QStringLiteral("2024-02-29") << true;
        QTest::newRow("a million") << QStringLiteral("1000000") << false;
        QTest::newRow("leading zero") << QStringLiteral("0123") << false;
        QTest::newRow("negative") << QStringLiteral("-5") << false;
        QTest::newRow("date out of range") << QStringLiteral("2024-13-01") << false;
        QTest::newRow("date-like of other digits") << QStringLiteral("20240-2-29") << false;
        QTest::newRow("letters") << QStringLiteral("12a") << false;
        QTest::newRow("other digits") << QString::fromUtf8("\u0661\u0662") << false;
        QTest::newRow("digits of a wider character") << QString(QChar(0x0131)) << false;
    }

    void commonValuesShared()
    {
        QFETCH(QString, value);
        QFETCH(bool, shared);
        struct Case
        {
            bool json;
            QString text;
            QString column;
        };
        const QList<Case> cases{
            {true, "[{\"a\":\"" + value + "\"}]", QStringLiteral("a")},
            {true, "[{\"a\":[\"" + value + "\",\"" + value + "\"]}]", QStringLiteral("a.1")},
            {false, "<r><e><a>" + value + "</a></e></r>", QStringLiteral("a")},
            {false, "<r><e><a>" + value + "<b/></a></e></r>", QStringLiteral("a")},
            {false, "<r><e a=\"" + value + "\"/></r>", QStringLiteral("_a")},
            {false, "<r><e><![CDATA[" + value + "]]></e></r>", QStringLiteral("#cdata-section")},
        };
        for (const Case &c : cases) {
            TreeColumns columns;
            TreeRows rows;
            QString error;
            QVERIFY2(c.json ? JsonReader::read(c.text, JsonReader::Options(), columns, rows, error)
                            : XmlReader::read(c.text, XmlReader::Options(), columns, rows, error),
                     qPrintable(error));
            const int column = columns.indexOf(c.column);
            QVERIFY2(column >= 0, qPrintable(c.text));
            // A top-level array's rows start with one of its own.
            QVERIFY(!rows.isEmpty());
            const QString cell = rows.last().at(column);
            QCOMPARE(cell, value);
            QVERIFY2(StaticTexts::isStatic(cell) == shared, qPrintable(c.text));
        }
        const VCardReader::Result card =
            VCardReader::read("BEGIN:VCARD\nVERSION:3.0\nBDAY:" + value + "\nEND:VCARD\n", true, true);
        QCOMPARE(card.columns, QStringList{QStringLiteral("BDAY")});
        QCOMPARE(card.records.size(), 1);
        QCOMPARE(card.records.first().first(), value);
        QCOMPARE(StaticTexts::isStatic(card.records.first().first()), shared);
    }

    // An XML record of very many columns holds, at its read's peak, little more than its names, values
    // and their lists: an element's long attribute list is not a node per attribute, the stream
    // reader keeps no copy of the list, and the lists and the index of the names are made once
    // at the size the children ask for instead of by doublings. The heap is sampled whenever
    // progress is told and once the read is done.
    void wideRecordPeakPerColumn_data()
    {
        QTest::addColumn<QString>("piece");
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("tail");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<int>("first");
        // Bytes a column at the peak (glibc's heap), before these changes, then with the lists and
        // the index made at once, and now with an index of a third more slots than names rather
        // than up to twice as many: attributes 204, 127 and 111, repeated children 173, 159 and
        // 143. Values below a million hold no text of their own: 95 bytes a column (143 before).
        QTest::newRow("xml attributes") << QStringLiteral(" a%1=\"v\"") << QStringLiteral("<r><e")
                                        << QStringLiteral("/></r>") << qint64(120) << 1000000;
        QTest::newRow("xml repeated children") << QStringLiteral("<c>%1</c>") << QStringLiteral("<r><e>")
                                               << QStringLiteral("</e></r>") << qint64(150) << 1000000;
        QTest::newRow("xml repeated children of small numbers")
            << QStringLiteral("<c>%1</c>") << QStringLiteral("<r><e>") << QStringLiteral("</e></r>") << qint64(105)
            << 0;
    }

    void wideRecordPeakPerColumn()
    {
        QFETCH(QString, piece);
        QFETCH(QString, head);
        QFETCH(QString, tail);
        QFETCH(qint64, limit);
        QFETCH(int, first);
        const int count = 200000;
        QString text = head;
        for (int i = 0; i < count; ++i)
            text += piece.arg(i + first);
        text += tail;
        text.squeeze();
        const qint64 handed = text.size() * qint64(sizeof(QChar));
        TreeColumns columns;
        TreeRows rows;
        QString error;
        const qint64 before = heapBytesInUse();
        qint64 peak = before;
        const auto sample = [&peak](double) { peak = std::max(peak, heapBytesInUse()); };
        QVERIFY2(XmlReader::read(std::move(text), XmlReader::Options(), columns, rows, error, sample),
                 qPrintable(error));
        sample(1.0);
        QCOMPARE(rows.size(), 1);
        QVERIFY(columns.size() >= count);
        QCOMPARE(rows.first().size(), columns.size());
        QCOMPARE(rows.first().last(),
                 piece.contains(QLatin1Char('=')) ? QStringLiteral("v") : QString::number(first + count - 1));
        // The text handed over goes during the read; counted back so that only what the read
        // makes is weighed.
        const qint64 perColumn = (peak - before + handed) / count;
        QVERIFY2(perColumn < limit, qPrintable(QStringLiteral("%1 bytes a column").arg(perColumn)));
    }

    // Made ready for a record's children, the index takes a slot and a third for each of them,
    // whatever their count: rounded up to a power of two it took up to twice as many (18.5 bytes
    // a column in all for these counts, and 13.3 now beside the 8 of the list of names).
    void treeColumnsReservedInProportion_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("100,000") << 100000;
        QTest::newRow("200,000") << 200000;
        QTest::newRow("400,000") << 400000;
    }

    void treeColumnsReservedInProportion()
    {
        QFETCH(int, count);
        const qint64 before = heapBytesInUse();
        TreeColumns columns;
        columns.reserve(count);
        const double perColumn = double(heapBytesInUse() - before) / count;
        QVERIFY2(perColumn < 14.0, qPrintable(QStringLiteral("%1 bytes a column").arg(perColumn)));
        // Every name is found at its place, the reserve filled and outgrown.
        QStringList names;
        for (int i = 0; i < count + count / 2; ++i)
            names.append(QStringLiteral("c.%1").arg(i));
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(columns.add(names.at(i)), i);
        for (int i = 0; i < names.size(); i += 7)
            QCOMPARE(columns.indexOf(names.at(i)), i);
        QCOMPARE(columns.indexOf(QStringLiteral("c")), -1);
        QCOMPARE(columns.size(), names.size());
    }

    // The index of a record's column names finds every name at its position through growth and
    // a reserve in between, and takes 4 bytes a slot: its slots keep a position and the upper
    // bits of the hash in 32 bits (they kept both whole, in 8).
    void treeColumnsIndexHeldSmall()
    {
        const int count = 200000;
        QStringList names;
        names.reserve(count);
        for (int i = 0; i < count; ++i)
            names.append(QStringLiteral("n%1").arg(i + 1000000));
        const qint64 before = heapBytesInUse();
        TreeColumns columns;
        for (int i = 0; i < count; ++i) {
            if (i == count / 4)
                columns.reserve(count / 2);
            QCOMPARE(columns.add(names.at(i)), i);
            if (i % 7 == 0)
                QCOMPARE(columns.add(names.at(i / 2)), i / 2);
        }
        const qint64 perColumn = (heapBytesInUse() - before) / count;
        for (int i = 0; i < count; i += 13)
            QCOMPARE(columns.indexOf(names.at(i)), i);
        QCOMPARE(columns.indexOf(QStringLiteral("n")), -1);
        QCOMPARE(columns.indexOf(QStringLiteral("n999999")), -1);
        QCOMPARE(columns.size(), count);
        // The names are shared with the list above: what is held is the list of names (8 bytes a
        // name, with room to grow) and the index of 266,668 slots: 15 bytes a column; 21 when the
        // slots were a power of two (524,288), 31 when a slot took 8 bytes as well.
        QVERIFY2(perColumn < 18, qPrintable(QStringLiteral("%1 bytes a column").arg(perColumn)));
        // Taken for a table's header, the names leave the index behind: only their list stays
        // held (8 bytes a name and its spare room) while the table makes its column ids.
        const QStringList taken = columns.takeNames();
        QVERIFY(taken == names);
        QCOMPARE(columns.size(), 0);
        QCOMPARE(columns.indexOf(names.first()), -1);
        const qint64 perTakenName = (heapBytesInUse() - before) / count;
        QVERIFY2(perTakenName < 11, qPrintable(QStringLiteral("%1 bytes a name").arg(perTakenName)));
        QCOMPARE(columns.add(names.at(1)), 0);
    }

    // Columns of a long array's elements are found by their names whichever way either was added,
    // through growth, and their names, made when asked for, are the texts add would have kept.
    void treeColumnsElementsNamedWhenAsked()
    {
        const QString parent = QStringLiteral("a.list");
        TreeColumns columns;
        // The same columns added by their names, as the tree's walk does.
        TreeColumns expected;
        QCOMPARE(columns.add(QStringLiteral("a.list.7")), 0);
        QCOMPARE(expected.add(QStringLiteral("a.list.7")), 0);
        int next = 1;
        for (int i = 0; i < 20000; ++i) {
            const int index = i < 15000 ? i : 999000 + i;
            const int position = columns.addElement(parent, index);
            if (index == 7) {
                QCOMPARE(position, 0);
                continue;
            }
            QCOMPARE(position, next);
            QCOMPARE(expected.add(parent + QLatin1Char('.') + QString::number(index)), next++);
            if (i % 1000 == 0) {
                QCOMPARE(columns.add(QStringLiteral("k%1").arg(i)), next);
                QCOMPARE(expected.add(QStringLiteral("k%1").arg(i)), next++);
            }
        }
        // The top's elements are named by their numbers alone.
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(columns.addElement(QString(), i), next);
            QCOMPARE(expected.add(QString::number(i)), next++);
        }
        QCOMPARE(columns.addElement(QString(), 3), next - 2);
        QCOMPARE(columns.indexOf(QStringLiteral("4")), next - 1);
        QCOMPARE(columns.addElement(parent, 14999), columns.indexOf(QStringLiteral("a.list.14999")));
        QCOMPARE(columns.add(QStringLiteral("a.list.1014500")), columns.indexOf(QStringLiteral("a.list.1014500")));
        QCOMPARE(columns.add(QStringLiteral("a.list.1000500")), next);
        QCOMPARE(columns.addElement(parent, 1000500), next);
        QCOMPARE(expected.add(QStringLiteral("a.list.1000500")), next++);
        QCOMPARE(columns.indexOf(QStringLiteral("a.list.15000")), -1);
        QCOMPARE(columns.indexOf(QStringLiteral("a.lis.1")), -1);
        QCOMPARE(columns.indexOf(QStringLiteral("a.list1")), -1);
        QCOMPARE(columns.indexOf(QStringLiteral("a.list.")), -1);
        QCOMPARE(columns.indexOf(QStringLiteral("a-list.3")), -1);
        QCOMPARE(columns.size(), next);
        QVERIFY(columns.elementNamesWaiting() > 19000);
        const QStringList names = columns.takeNames();
        QCOMPARE(names, expected.names());
        QCOMPARE(columns.elementNamesWaiting(), 0);
        for (const QString &name : names)
            QVERIFY2(name.capacity() == name.size() || StaticTexts::isStatic(name), qPrintable(name));
        QVERIFY(StaticTexts::isStatic(names.at(next - 1)));
    }

    // Texts where a parser of its own could part from the one the reader follows: each reads to
    // the table, progress and message of the document parsed whole by Qt's parser, flattened as a
    // tree, in both layouts; its rows handed over as read, on one thread and in ranges on several,
    // make the same table.
    void jsonReadsAsParsedWhole_data()
    {
        QTest::addColumn<QByteArray>("text");
        auto row = [](const char *name, const QByteArray &text) { QTest::newRow(name) << text; };
        row("integers", "[0,-0,7,-7,123456789012345678,999999,1000000,-1000000]");
        row("integers at 64 bits", "[9223372036854775807,-9223372036854775808,9223372036854775808,-9223372036854775809]");
        row("integers past 64 bits", "[12345678901234567890123,-99999999999999999999,1e400]");
        row("fractions and exponents", "[1.5,-0.0,0.0,1E5,1e-5,1.5e+3,2.50,1.,.5,-.5,1.e2,1e18,1e19,123.456e-2]");
        row("subnormals and extremes", "[4.9e-324,2.2250738585072014e-308,1.7976931348623157e308,1e-400]");
        row("number forms refused", "[01]");
        row("a lone minus", "[-]");
        row("an exponent without digits", "[1e]");
        row("escapes", "[\"\\\"\\\\\\/\\b\\f\\n\\r\\t\\u0041\\u00e9\\u20ac\"]");
        row("surrogate pairs and lone halves", "[\"\\ud83d\\ude00\",\"\\ud800\",\"x\\udc00y\",\"\\ude00\\ud83d\"]");
        row("unknown escapes", "[\"\\q\\U0041\\x\\'\"]");
        row("a bad \\u escape", "[\"\\u12g4\"]");
        row("a \\u escape cut short", "[\"\\u12\"]");
        row("escaped byte past ASCII", QByteArray("[\"a\\\xbbq\"]"));
        row("UTF-8 of every length", "[\"\x41\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xef\xbf\xbf\"]");
        row("an invalid byte in a string", "[\"a\xff" "b\"]");
        row("an overlong form", "[\"\xc0\x80\"]");
        row("a surrogate in UTF-8", "[\"\xed\xa0\x80\"]");
        row("a character cut short", "[\"\xe2\x82\"]");
        row("an invalid byte outside strings", "[1,\xff]");
        row("control characters in strings", QByteArray("[\"a\tb\x01" "c\x00" "d\"]", 13));
        row("white space of every kind", " \t\r\n[ 1 ,\n\t2\r\n] \n");
        row("a form feed is not white space", "[\f1]");
        row("a byte-order mark", "\xef\xbb\xbf[{\"a\":1}]");
        row("literals", "[true,false,null,{\"t\":true,\"f\":false,\"n\":null}]");
        row("a literal cut short", "[nul]");
        row("a literal ending the text", "{\"a\":true");
        row("keys in their order", "[{\"b\":1,\"a\":2,\"B\":3,\"\":4,\"\xc3\xa9\":5,\"\\u00e8\":6}]");
        row("keys with escapes beside keys without",
            "[{\"\\uffff\":1,\"\\ud83d\\ude00\":2,\"\xef\xbf\xbf\":3,\"\xf0\x9f\x98\x81\":4,\"\\ud800\":5,\"\xef\xbf\xbd\":6}]");
        row("repeated keys", "[{\"k\":1,\"k\":[2,3],\"k\":{\"x\":4},\"\\u006b\":5,\"j\":1,\"j\":[1]}]");
        row("keys of dots and blanks", "[{\"a.b\":1,\" a \":2,\"a-b\":3,\"c\":{\"d.e\":{\"f\":4}}}]");
        row("a top-level object", "{\"n\":1,\"o\":{\"p\":[1,{\"q\":2}]},\"a\":[{\"r\":3},[4,5]],\"s\":\"x\"}");
        row("records of plain values beside records of empty arrays and objects",
            "[{\"a\":\" x \",\"b\":\"\t y\r\n\",\"c\":\"\xc2\xa0z\xe2\x80\xa8\",\"d\":\"\xc3\xa9 \",\"e\":-5,\"f\":1.5,"
            "\"g\":null,\"h\":true,\"i\":\"\\u0020j\",\"k\":0,\"l\":\"\xf0\x9f\x98\x80\"},{\"a\":[]},{\"b\":{}},"
            "{\"a\":\"1\",\"a\":\"2\",\"a.b\":3,\"a-b\":4,\" a\":5},{}]");
        row("an empty object", "{}");
        row("an empty array", "[]");
        row("empty records", "[{},[],{\"a\":{}},{\"b\":[]}]");
        row("a scalar document", "42");
        row("a string document", "\"x\"");
        row("a trailing comma", "[1,2,]");
        row("a comma in place of a value", "[1,,2]");
        row("a missing comma", "[1 2]");
        row("a missing colon", "{\"a\" 1}");
        row("a key that is no string", "{a:1}");
        row("an object cut short", "{\"a\":1");
        row("an array cut short", "[{\"a\":1},");
        row("a string cut short", "[\"abc");
        row("a number ending the text", "[1");
        row("text after the document", "[1] x");
        row("a second document", "{\"a\":1}{\"a\":2}");
        row("JSON lines", "{\"a\":1}\n\n  \n{\"a\":{\"b\":[1,2]}}\r\n\x1e{\"c\":\"\\u00e9\"}\r{\"d\":0}");
        row("JSON lines trimmed of white space past ASCII",
            "\xc2\xa0{\"a\":1}\xe2\x80\xa8\r\n\t{\"a\":\"\xc3\xa9\"}\xc2\x85\n\xe3\x80\x80 \x1e {\"b\":2} \xef\xbb\xbf\n"
            "\xc3\xa9{\"c\":3}");
        row("JSON lines of a record separator, a mark and blank lines",
            "\x1e\xef\xbb\xbf{\"a\":1}\r\r\n \n\xef\xbb\xbf {\"a\":2}\n\x1e\n{\"a\":3}");
        row("JSON lines ending at a NUL byte", QByteArray("{\"a\":1}\n{\"a\":2}\x00\n{\"a\":", 22));
        row("JSON lines not UTF-8", "{\"a\":\"\xff\"}\n{\"a\":2}\n");
        QByteArray lines;
        for (int i = 0; i < 40; ++i)
            lines += (i % 7 == 3 ? QByteArray("\n \r\n") : QByteArray()) + "{\"n\":" + QByteArray::number(i)
                     + (i % 5 == 1 ? ",\"o\":{\"p\":[1,2]}" : "") + (i % 9 == 4 ? ",\"late\":\"x\"" : "") + "}\n";
        row("many JSON lines", lines);
        row("many JSON lines, a bad one late", lines + "{\"n\":1}\n{\"n\":}\n{\"n\":2}\n");
        row("JSON lines with a bad line", "{\"a\":1}\n{\"a\":tru}\n");
        row("JSON lines with an array", "{\"a\":1}\n[1]\n");
        row("JSON lines of a byte-order mark", "\xef\xbb\xbf{\"a\":1}\n{\"a\":2}");
        row("nesting at the limit", QByteArray(1023, '[') + "{\"a\":1}" + QByteArray(1023, ']'));
        row("nesting past the limit", QByteArray(1024, '[') + "{\"a\":1}" + QByteArray(1024, ']'));
        row("an object nested at the limit", "[" + QByteArray(1022, '[') + "{\"a\":{}}" + QByteArray(1022, ']') + "]");
        row("deep nesting in a later record", "[{\"a\":1}," + QByteArray(1030, '[') + QByteArray(1030, ']') + "]");
        QByteArray longString = "[\"";
        for (int i = 0; i < 300000; ++i)
            longString += i % 1000 == 999 ? "\\n" : "x";
        longString += "\",1]";
        row("a long string", longString);
        QByteArray longArray = "{\"a\":[";
        for (int i = 0; i < 20000; ++i)
            longArray += (i ? "," : "") + (i % 3 ? QByteArray::number(i * 7919) : "\"v" + QByteArray::number(i % 13) + "\"");
        longArray += "],\"b\":1}";
        row("a long array", longArray);
        QByteArray records = "[";
        for (int i = 0; i < 3000; ++i)
            records += QByteArray(i ? "," : "") + "{\"id\":" + QByteArray::number(i) + ",\"t\":\"r" + QByteArray::number(i % 7)
                       + "\"" + (i % 500 == 7 ? ",\"late" + QByteArray::number(i % 3) + "\":[1,{\"x\":2}]" : "") + "}";
        row("records", records + "]");
        row("records, one bad at the end", records + ",{\"id\":}]");
        row("records, one bad in the middle", records.left(records.size() / 2) + "x" + records.mid(records.size() / 2) + "]");
    }

    void jsonReadsAsParsedWhole()
    {
        QFETCH(QByteArray, text);
        compareToParsedTree(text);
        if (QTest::currentTestFailed())
            return;
        for (const bool longMode : {false, true}) {
            JsonReader::Options options;
            options.arraysAsRows = longMode;
            TreeRows expectedRows;
            QString expectedError;
            // Text, as a clipboard gives it: bytes that are not UTF-8 are read as U+FFFD.
            const QString decoded = QString::fromUtf8(text);
            TreeColumns decodedColumns;
            QVector<double> decodedProgress;
            const bool decodedOk = readAsParsedTree(decoded.toUtf8(), options, decodedColumns, expectedRows,
                                                    expectedError, decodedProgress);
            TreeColumns columns;
            TreeRows rows;
            QString error;
            QCOMPARE(JsonReader::read(decoded, options, columns, rows, error), decodedOk);
            QCOMPARE(error, expectedError);
            QCOMPARE(rows, expectedRows);
            for (const int override : {0, 2}) {
                // Ranges of two records, read on several threads where any are to be had.
                struct Override
                {
                    explicit Override(int records) { Parallel::setMinimumRangeOverride(records); }
                    ~Override() { Parallel::setMinimumRangeOverride(0); }
                } split(override);
                for (const bool ignoreEmpty : {false, true}) {
                    ReadTable::CompactRowsAsRead asRead(ignoreEmpty);
                    Dataset compact;
                    QString compactError;
                    QCOMPARE(readAs(QStringLiteral("json"), decoded, longMode, ignoreEmpty, &asRead, compact,
                                    compactError),
                             decodedOk);
                    QCOMPARE(compactError, expectedError);
                    if (!decodedOk)
                        continue;
                    Dataset lists;
                    QVERIFY(readAs(QStringLiteral("json"), decoded, longMode, ignoreEmpty, nullptr, lists,
                                   compactError));
                    QCOMPARE(compact.header(), lists.header());
                    QCOMPARE(allRows(compact), allRows(lists));
                }
            }
        }
    }

    void jsonErrors()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        TreeColumns columns;
        TreeRows rows;
        QString message;
        QVERIFY(!JsonReader::read(text, JsonReader::Options(), columns, rows, message));
        QCOMPARE(message, error);
        QCOMPARE(rows.size(), 0);
    }

    void xml_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("longMode");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<Rows>("rows");
        const QString example = QStringLiteral(
            "<root><rec id=\"7\"><tel>5</tel><tel>6</tel><addr><city>X</city></addr></rec></root>");
        QTest::newRow("worked example wide") << example << false << QStringList{"_id", "tel", "tel.1", "addr", "addr.city"}
                                             << Rows{{"7", "5", "6", "", "X"}};
        QTest::newRow("worked example long") << example << true << QStringList{"_id", "tel", "addr", "addr.city"}
                                             << Rows{{"7", "6", "", "X"}, {"7", "5", "", "X"}};
        QTest::newRow("names") << "<r><x a.b=\"1\" _c=\"2\"><d.e>3</d.e><_f>4</_f></x></r>" << false
                               << QStringList{"_c", "_a-b", "d-e", "f"} << Rows{{"2", "1", "3", "4"}};
        QTest::newRow("attributes sorted before children")
            << "<r><x z=\"1\" a=\"2\"><m>3</m></x></r>" << false << QStringList{"_a", "_z", "m"} << Rows{{"2", "1", "3"}};
        QTest::newRow("text around child joined")
            << "<r><x>hello <b>1</b> world</x></r>" << false << QStringList{"", "b"} << Rows{{"helloworld", "1"}};
        QTest::newRow("cdata and comment are children")
            << "<r><x><![CDATA[c]]><!--n--></x></r>" << false << QStringList{"#cdata-section", "#comment"}
            << Rows{{"c", "n"}};
        QTest::newRow("comment under root is a row") << "<r><!-- hi --><x><a>1</a></x></r>" << false
                                                     << QStringList{"", "a"} << Rows{{"hi", ""}, {"", "1"}};
        QTest::newRow("wide empty first occurrence filled")
            << "<r><x><t/><t>2</t></x></r>" << false << QStringList{"t"} << Rows{{"2"}};
        QTest::newRow("wide nested repeat numbers full path")
            << "<r><x><p><n>1</n><n>2</n></p></x></r>" << false << QStringList{"p", "p.n", "p.n.1"}
            << Rows{{"", "1", "2"}};
        QTest::newRow("long two groups every combination")
            << "<r><x><a>1</a><a>2</a><b>3</b><b>4</b></x></r>" << true << QStringList{"a", "b"}
            << Rows{{"2", "4"}, {"1", "4"}, {"2", "3"}, {"1", "3"}};
        QTest::newRow("empty root") << "<r/>" << false << QStringList{} << Rows{};
        // Repeats past a few thousand, their columns named at the end, with a nested repeat among them.
        QString repeats = QStringLiteral("<r><x><c/>");
        QStringList names;
        QStringList values;
        for (int i = 0; i < 5000; ++i) {
            repeats += QStringLiteral("<c>%1</c>").arg(i);
            names.append(i ? QStringLiteral("c.%1").arg(i) : QStringLiteral("c"));
            values.append(QString::number(i));
            if (i == 2500) {
                repeats += QStringLiteral("<d><c>y</c><c>z</c></d>");
                names += QStringList{"d", "d.c", "d.c.1"};
                values += QStringList{"", "y", "z"};
            }
        }
        repeats += QStringLiteral("</x></r>");
        QTest::newRow("wide many repeats") << repeats << false << names << Rows{values};
    }

    void xml()
    {
        QFETCH(QString, text);
        QFETCH(bool, longMode);
        QFETCH(QStringList, columns);
        QFETCH(Rows, rows);
        XmlReader::Options options;
        options.arraysAsRows = longMode;
        TreeColumns found;
        TreeRows foundRows;
        QString error;
        QVERIFY2(XmlReader::read(text, options, found, foundRows, error), qPrintable(error));
        QCOMPARE(found.names(), columns);
        QCOMPARE(finalRows(found, foundRows, true), rows);
    }

    // A value is kept at its size, whether made of one piece of text or of several around
    // comments and references.
    void xmlValuesHoldNoSpareRoom()
    {
        QString text = QStringLiteral("<r>");
        for (int i = 0; i < 200; ++i)
            text += QStringLiteral("<e><a>%1</a><b>x%1<!-- c -->y&amp;z</b></e>").arg(i);
        text += QStringLiteral("</r>");
        TreeColumns columns;
        TreeRows rows;
        QString error;
        QVERIFY2(XmlReader::read(text, XmlReader::Options(), columns, rows, error), qPrintable(error));
        QCOMPARE(rows.size(), 200);
        for (int i = 0; i < rows.size(); ++i) {
            const QStringList &row = rows.at(i);
            QCOMPARE(row.at(columns.indexOf(QStringLiteral("a"))), QString::number(i));
            QCOMPARE(row.at(columns.indexOf(QStringLiteral("b"))), QStringLiteral("x%1y&z").arg(i));
            // A number below a million is the text every table shares for it, no room of its own.
            for (const QString &cell : row)
                QVERIFY2(StaticTexts::isStatic(cell) || cell.capacity() == cell.size(), qPrintable(cell));
            QVERIFY(StaticTexts::isStatic(row.at(columns.indexOf(QStringLiteral("a")))));
        }
    }

    // Equal short attribute values share one text, while values that are new each time (ids)
    // are read as they are; empty values stay as they were.
    void xmlAttributeValuesShared()
    {
        QString text = QStringLiteral("<r>");
        for (int i = 0; i < 20000; ++i)
            text += QStringLiteral("<e id=\"n%1\" type=\"%2\" empty=\"\"/>").arg(i).arg(i % 3 ? "plain" : "bold");
        text += QStringLiteral("</r>");
        TreeColumns columns;
        TreeRows rows;
        QString error;
        QVERIFY2(XmlReader::read(text, XmlReader::Options(), columns, rows, error), qPrintable(error));
        QCOMPARE(rows.size(), 20000);
        const int id = columns.indexOf(QStringLiteral("_id"));
        const int type = columns.indexOf(QStringLiteral("_type"));
        const int empty = columns.indexOf(QStringLiteral("_empty"));
        for (int i = 0; i < rows.size(); ++i) {
            QCOMPARE(rows.at(i).at(id), QStringLiteral("n%1").arg(i));
            QCOMPARE(rows.at(i).at(type), QLatin1String(i % 3 ? "plain" : "bold"));
            QVERIFY(rows.at(i).at(type).isSharedWith(rows.at(i % 3 ? 1 : 0).at(type)));
            QVERIFY(rows.at(i).at(empty).isEmpty());
        }
    }

    // A long text that declares UTF-8, or no encoding, is handed to the stream reader as its
    // UTF-8 bytes, converted a piece at a time; one that declares another encoding is read
    // whole. The two read alike: sections, text and surrogate pairs that straddle the pieces,
    // and errors at the same place.
    void xmlReadInPiecesAlike_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("arraysAsRows");
        QString records;
        for (int i = 0; i < 3000; ++i) {
            records += QStringLiteral("<e n=\"%1\"><![CDATA[a<b>%1]]>t%1<c>%2</c><!--x--><?p d?></e>\n")
                           .arg(i)
                           .arg((QString::fromUtf8("\xf0\x9f\x98\x80") + QLatin1Char('a')).repeated(i % 7));
        }
        const QString pairs = (QString::fromUtf8("\xf0\x9f\x98\x80") + QLatin1Char('a')).repeated(12000);
        const QString sections = QStringLiteral("<![CDATA[%1]]>").arg(QString(97, QLatin1Char('s'))).repeated(800);
        for (bool rows : {false, true}) {
            const QByteArray how = rows ? ", long" : ", wide";
            QTest::newRow("records" + how) << "<r>\n" + records + "</r>\n" << rows;
            QTest::newRow("pairs across pieces" + how) << "<r><e>" + pairs + "</e></r>" << rows;
            QTest::newRow("sections across pieces" + how) << "<r><e>" + sections + "</e></r>" << rows;
            QTest::newRow("error late" + how) << "<r>\n" + records + "<e></f></r>" << rows;
        }
    }

    void xmlReadInPiecesAlike()
    {
        QFETCH(QString, body);
        QFETCH(bool, arraysAsRows);
        XmlReader::Options options;
        options.arraysAsRows = arraysAsRows;
        const QString whole = QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n") + body;
        TreeColumns expectedColumns;
        TreeRows expectedRows;
        QString expectedError;
        const bool expectedOk = XmlReader::read(whole, options, expectedColumns, expectedRows, expectedError);
        QVERIFY(expectedOk ? !expectedRows.isEmpty() : !expectedError.isEmpty());
        for (const QString &declaration : {QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"),
                                           QStringLiteral("<?xml version='1.0' encoding = 'utf8' ?>\n"),
                                           QStringLiteral("<?xml version=\"1.0\"?>\n")}) {
            TreeColumns columns;
            TreeRows rows;
            QString error;
            QCOMPARE(XmlReader::read(declaration + body, options, columns, rows, error), expectedOk);
            QCOMPARE(error, expectedError);
            QCOMPARE(columns.names(), expectedColumns.names());
            QCOMPARE(rows, expectedRows);
        }
    }

    // While a long text is read, the stream reader decodes a few kilobytes of its UTF-8 bytes at a
    // time, rather than keep a UTF-8 copy of all of it and a decoded copy of that; the text
    // handed over goes for those bytes, half its size. As the first record is flattened, the
    // read holds less than it was handed.
    void xmlReadHoldsNoCopyOfTheText()
    {
        QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>");
        while (text.size() < (1 << 21))
            text += QStringLiteral("<e><a>%1</a></e>").arg(text.size());
        text += QStringLiteral("</r>");
        text.squeeze();
        const qint64 handed = text.size();
        TreeColumns columns;
        TreeRows rows;
        QString error;
        qint64 first = 0;
        const qint64 before = heapBytesInUse();
        QVERIFY2(XmlReader::read(std::move(text), XmlReader::Options(), columns, rows, error,
                                 [&first](double) {
                                     if (first == 0)
                                         first = heapBytesInUse();
                                 }),
                 qPrintable(error));
        QVERIFY(rows.size() > 100000);
        QVERIFY(first > 0);
        const qint64 held = first - before;
        QVERIFY2(held < -handed / 2, qPrintable(QStringLiteral("%1 bytes held").arg(held)));
    }

    // The text's bytes the stream reader reads go back to the system behind it a megabyte at a
    // time, and the rest once it has read to the end: a record that ends with the text (one of
    // very many children) is flattened next, and the last step stood beside the table it makes.
    void xmlTextGoesBackOnceReadToTheEnd_data()
    {
        QTest::addColumn<int>("children");
        QTest::newRow("under a step") << 20000;
        QTest::newRow("a step and a half") << 120000;
    }

    void xmlTextGoesBackOnceReadToTheEnd()
    {
        QFETCH(int, children);
        QString text = QStringLiteral("<r><e>");
        for (int i = 0; i < children; ++i)
            text += QStringLiteral("<c>%1</c>").arg(i);
        text += QStringLiteral("</e></r>");
        const qint64 bytes = text.size(); // one UTF-8 byte a character
        TreeColumns columns;
        TreeRows rows;
        QString error;
        const long long before = bytesGivenBack();
        QVERIFY2(XmlReader::read(std::move(text), XmlReader::Options(), columns, rows, error), qPrintable(error));
        QCOMPARE(rows.size(), 1);
        QVERIFY(columns.size() >= children);
        QCOMPARE(rows.first().size(), columns.size());
        QCOMPARE(rows.first().last(), QString::number(children - 1));
        // All but the last page, which the text shares with room past it.
        QVERIFY2(bytesGivenBack() - before > bytes - qint64(sysconf(_SC_PAGESIZE)),
                 qPrintable(QStringLiteral("%1 of %2 bytes given back").arg(bytesGivenBack() - before).arg(bytes)));
    }

    // Malformed and hostile documents fail with the parser's message and position; entities are
    // never fetched and expansion is bounded.
    void xmlErrors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("start");
        QTest::newRow("unclosed") << "<r><x></r>" << "Error parsing XML: ";
        QTest::newRow("garbage after root") << "<r/><s/>" << "Error parsing XML: ";
        QTest::newRow("empty") << "" << "Error parsing XML: ";
        QString laughs = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\">";
        QString previous = "a";
        for (int i = 0; i < 12; ++i) {
            const QString name = QStringLiteral("e%1").arg(i);
            laughs += QStringLiteral("<!ENTITY %1 \"%2\">").arg(name, QString("&%1;").arg(previous).repeated(10));
            previous = name;
        }
        laughs += QStringLiteral("]><r><x>&%1;</x></r>").arg(previous);
        QTest::newRow("entity expansion") << laughs << "Error parsing XML: ";
        // Every use stays below the stream reader's limit for one entity; together they would
        // grow a file of a few hundred kilobytes to hundreds of megabytes of text.
        const QString repeated = QStringLiteral("<!DOCTYPE r [<!ENTITY e \"%1\">]><r><x>%2</x></r>")
                                     .arg(QString(4000, QLatin1Char('x')), QStringLiteral("&e;").repeated(60000));
        QTest::newRow("entity repeated many times")
            << repeated << "Error parsing XML: Entities expand to far more text than the document holds at line 1";
        const QString inAttributes = QStringLiteral("<!DOCTYPE r [<!ENTITY e \"%1\">]><r>%2</r>")
                                         .arg(QString(4000, QLatin1Char('x')), QStringLiteral("<x a=\"&e;\"/>").repeated(20000));
        QTest::newRow("entity repeated in attributes")
            << inAttributes << "Error parsing XML: Entities expand to far more text than the document holds at line 1";
        QTest::newRow("deep nesting") << QString("<a>").repeated(5000) + QString("</a>").repeated(5000)
                                      << "Error parsing XML: Elements nested too deeply at line 1";
    }

    void xmlErrors()
    {
        QFETCH(QString, text);
        QFETCH(QString, start);
        TreeColumns columns;
        TreeRows rows;
        QString error;
        QVERIFY(!XmlReader::read(text, XmlReader::Options(), columns, rows, error));
        QVERIFY2(error.startsWith(start), qPrintable(error));
        QVERIFY2(error.contains(QRegularExpression(" at line \\d+ column \\d+$")), qPrintable(error));
        QCOMPARE(rows.size(), 0);
    }

    // Long attribute lists are read outside the stream reader: every text reads to the same
    // table, or fails with the same message at the same place, whichever reads its lists.
    void xmlAttributeListsReadAlike_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("references and white space")
            << "<r><x a=\"1&amp;2\" b='&#65;&#x42;&lt;&gt;' c=\"x\r\ny\tz\rw\" d=\"&#10;&#9;\"/><x e=\"&quot;'\"/></r>";
        QTest::newRow("nested open tags") << "<r><x a=\"1\"><y b=\"2\" c = '3' >t</y></x><x a='4'/></r>";
        QTest::newRow("name given twice") << "<r><x a=\"1\" b=\"2\" a=\"3\"/></r>";
        QTest::newRow("error after a tag over lines") << "<r><x a=\"1\"\n b=\"2\"\r\n c=\"3\"/>\n<y></r>";
        QTest::newRow("declared entity in a value")
            << "<!DOCTYPE r [<!ENTITY e \"v\">]><r><x a=\"&e;\" b=\"2\"/></r>";
        QTest::newRow("declared default") << "<!DOCTYPE r [<!ATTLIST x d CDATA \"def\">]><r><x a=\"1\"/></r>";
        QTest::newRow("namespaces") << "<r xmlns:p=\"u\"><x p:a=\"1\" xmlns=\"v\" b=\"2\"/></r>";
        QTest::newRow("markup in comments, sections and instructions")
            << "<r><!-- <x a=\"1\"> --><![CDATA[<x b=\"2\">]]><?pi <x c=\"3\"> ?><x d=\"4\" e='>'/></r>";
        QTest::newRow("'<' in a value") << "<r><x a=\"1\" b=\"<\"/></r>";
        QTest::newRow("reference to no character") << "<r><x a=\"&#0;\"/></r>";
        QTest::newRow("unknown entity") << "<r><x a=\"&nope;\"/></r>";
        QTest::newRow("unclosed value") << "<r><x a=\"1/></r>";
        QTest::newRow("no space between") << "<r><x a=\"1\"b=\"2\"/></r>";
        QTest::newRow("names beyond ASCII") << QString::fromUtf8("<r><x \xc3\xa9t\xc3\xa9=\"1\" b-c.d=\"\xf0\x9f\x98\x80\"/></r>");
        QTest::newRow("name starting with a digit") << "<r><x 1a=\"1\"/></r>";
        // Lists are cut out of the text the stream reader reads: its columns and offsets are
        // mapped back to the text as written.
        QTest::newRow("error on the line of a list") << "<r><x a=\"1\" b=\"2\"/><y></r>";
        QTest::newRow("error after two lists on a line")
            << "<r><x a=\"1\" b=\"2\"/><z c=\"3\"  d=\"4\" />  <y></r>";
        QTest::newRow("list starting on a new line") << "<r><x\n a=\"1\" b=\"2\"\n/><y></r>";
        QTest::newRow("line ends of every kind in a list")
            << "<r><x\r a=\"1\"\r\n b=\"2\" \r \n c=\"3\"\n\r d=\"4\"\r\r/>\r<y></r>";
        QTest::newRow("error in a later tag") << "<r><x a=\"1\" b=\"2\"/>\n<z c=\"&nope;\"/></r>";
        QTest::newRow("error at the end of the text") << "<r><x a=\"1\" b=\"2\"/><x c=\"3\" d=\"4\">";
        QTest::newRow("lists on the root and in a record") << "<r q=\"1\" s=\"2\"><x a=\"1\" b=\"2\"/></r><y/>";
        // Long enough for the stream reader to read its UTF-8 bytes.
        QTest::newRow("error after a list in a long text")
            << "<r><p>" + QString(70000, QLatin1Char('p')) + "</p><x a=\"1\"\n b=\"2\"/>\u00e9<y></r>";
    }

    void xmlAttributeListsReadAlike()
    {
        QFETCH(QString, text);
        for (bool longMode : {false, true}) {
            XmlReader::Options streamOnly;
            streamOnly.arraysAsRows = longMode;
            streamOnly.longAttributeList = std::numeric_limits<int>::max();
            XmlReader::Options taken = streamOnly;
            taken.longAttributeList = 1;
            qint64 pairs = 0;
            taken.attributePairsCompared = &pairs;
            TreeColumns expectedColumns, columns;
            TreeRows expectedRows, rows;
            QString expectedError, error;
            const bool expectedOk = XmlReader::read(text, streamOnly, expectedColumns, expectedRows, expectedError);
            QCOMPARE(XmlReader::read(text, taken, columns, rows, error), expectedOk);
            QCOMPARE(error, expectedError);
            QCOMPARE(columns.names(), expectedColumns.names());
            QCOMPARE(rows, expectedRows);
        }
    }

    // 100,000 attributes on one element once cost the stream reader five billion comparisons.
    void xmlManyAttributesCompareFewPairs()
    {
        QString text = QStringLiteral("<r><x");
        for (int i = 0; i < 100000; ++i)
            text += QStringLiteral(" a%1=\"%2\"").arg(i).arg(i * 7);
        text += QStringLiteral("/></r>");
        XmlReader::Options options;
        qint64 pairs = 0;
        options.attributePairsCompared = &pairs;
        TreeColumns columns;
        TreeRows rows;
        QString error;
        QVERIFY2(XmlReader::read(text, options, columns, rows, error), qPrintable(error));
        QVERIFY2(pairs < 100, qPrintable(QString::number(pairs)));
        QCOMPARE(columns.size(), 100000);
        QCOMPARE(rows.size(), 1);
        const int column = columns.indexOf(QStringLiteral("_a99999"));
        QVERIFY(column >= 0);
        QCOMPARE(rows.first().at(column), QString::number(99999 * 7));
    }

    // An entity may expand to an element of hundreds of attributes at every use, out of reach of
    // the lists taken from the text: 900 uses of one of 400 (allowed by the bound on expanded
    // text, as the document is long) once cost the stream reader 72 million comparisons. The
    // read now ends after a few dozen per character of the document.
    void xmlEntityAttributeListsBounded()
    {
        QString list;
        for (int i = 0; i < 400; ++i)
            list += QStringLiteral(" a%1='1'").arg(i);
        const QString text = QStringLiteral("<!DOCTYPE r [<!ENTITY e \"<x%1/>\">]><r>").arg(list)
                             + QStringLiteral("<pad>%1</pad>").arg(QString(300000, QLatin1Char('p')))
                             + QStringLiteral("&e;").repeated(900) + QStringLiteral("</r>");
        XmlReader::Options options;
        qint64 pairs = 0;
        options.attributePairsCompared = &pairs;
        TreeColumns columns;
        TreeRows rows;
        QString error;
        QVERIFY(!XmlReader::read(text, options, columns, rows, error));
        QVERIFY2(error.startsWith(QStringLiteral("Error parsing XML: Entities expand to elements of far more attributes "
                                                 "than the document holds at line 1")),
                 qPrintable(error));
        QVERIFY2(pairs < 2 * (16 * text.size() + (1 << 20)), qPrintable(QString::number(pairs)));
        // The same element written out in full reads.
        const QString written = QStringLiteral("<r>%1</r>").arg(QStringLiteral("<x%1/>").arg(list).repeated(50));
        QVERIFY2(XmlReader::read(written, XmlReader::Options(), columns, rows, error), qPrintable(error));
        QCOMPARE(rows.size(), 50);
    }

    // Entities used as abbreviations, as real files use them, still read.
    void xmlModestEntities()
    {
        const QString text = QStringLiteral("<!DOCTYPE r [<!ENTITY co \"Acme Corporation Limited\">]><r>%1</r>")
                                 .arg(QStringLiteral("<v>&co;</v>").repeated(2000));
        TreeColumns columns;
        TreeRows rows;
        QString error;
        XmlReader::Options options;
        options.arraysAsRows = true;
        QVERIFY2(XmlReader::read(text, options, columns, rows, error), qPrintable(error));
        QCOMPARE(rows.size(), 2000);
        QCOMPARE(rows.last(), QStringList{QStringLiteral("Acme Corporation Limited")});
    }

    void xmlExternalEntityNotResolved()
    {
        QTemporaryFile secret;
        QVERIFY(secret.open());
        secret.write("SECRET");
        secret.close();
        const QString text = QStringLiteral("<!DOCTYPE r [<!ENTITY x SYSTEM \"file://%1\">]><r><v>a&x;b</v></r>")
                                 .arg(secret.fileName());
        TreeColumns columns;
        TreeRows rows;
        QString error;
        XmlReader::read(text, XmlReader::Options(), columns, rows, error);
        for (const QStringList &row : qAsConst(rows))
            QVERIFY(!row.join(QString()).contains(QLatin1String("SECRET")));
    }
};

MIROVANE_TEST_GUILESS_MAIN(TstReadTree)
#include "tst_readtree.moc"
