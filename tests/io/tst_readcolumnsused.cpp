#include "data/Dataset.h"
#include "document/DocumentReader.h"
#include "graph/BatchSettings.h"
#include "graph/GraphScene.h"
#include "graph/NodeLinks.h"
#include "graph/RunMode.h"
#include "graph/TransformNode.h"
#include "io/DelimitedReader.h"
#include "io/InputNode.h"
#include "settings/Settings.h"
#include "transform/Transform.h"
#include "transforms/AllTransforms.h"

#include "TableRows.h"
#include "testmain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>

// A run whose tables nobody looks at afterwards (a console run, a batch run) reads of an input's
// delimited text only the columns the transforms below it use; the others are parsed and counted
// but kept empty. Such a run must end exactly as one that reads every column.

using Rows = QList<QStringList>;
Q_DECLARE_METATYPE(Rows)

namespace {

// The items below the input (id 1): transform elements, then connections as "from>to".
struct Below
{
    QString transforms;
    QStringList connections;
};

// With drilldown, which groups nothing while the input reads: the input holds its table, whose
// columns read are compared.
QString uniqueElement(int id, const QString &options)
{
    return QStringLiteral("<transform id=\"%1\" name=\"Unique\" pos=\"%2^0\"><parameters>"
                          "<parameter name=\"Column_Options\" type=\"15\" value=\"%3\"/>"
                          "<parameter name=\"Delim\" type=\"7\" value=\",\"/>"
                          "<parameter name=\"Concat_Ignore_Empty\" type=\"5\" value=\"0\"/>"
                          "<parameter name=\"Count\" type=\"5\" value=\"1\"/>"
                          "<parameter name=\"Case_Sensitive\" type=\"5\" value=\"1\"/>"
                          "<parameter name=\"Drilldown\" type=\"5\" value=\"1\"/>"
                          "</parameters></transform>")
        .arg(id)
        .arg(id * 200)
        .arg(options);
}

QString removeElement(int id, const QString &kept)
{
    return QStringLiteral("<transform id=\"%1\" name=\"Remove\" pos=\"%2^%1\"><parameters>"
                          "<parameter name=\"Columns\" type=\"11\" value=\"%3\"/>"
                          "</parameters></transform>")
        .arg(id)
        .arg(id * 200)
        .arg(kept);
}

QString sortElement(int id, int column)
{
    return QStringLiteral("<transform id=\"%1\" name=\"Sort\" pos=\"%2^%1\"><parameters>"
                          "<parameter name=\"Columns\" type=\"2\" value=\"%3\"/>"
                          "<parameter name=\"Rank_Add\" type=\"5\" value=\"0\"/>"
                          "<parameter name=\"Intelligent_Sort\" type=\"5\" value=\"1\"/>"
                          "<parameter name=\"Case_Sensitive\" type=\"5\" value=\"1\"/>"
                          "</parameters></transform>")
        .arg(id)
        .arg(id * 200)
        .arg(column);
}

QString element(int id, const QString &kind, const QList<QPair<QString, QString>> &options)
{
    QString text = QStringLiteral("<transform id=\"%1\" name=\"%2\" pos=\"%3^%1\"><parameters>")
                       .arg(id)
                       .arg(kind)
                       .arg(id * 200);
    for (const auto &option : options)
        text += QStringLiteral("<parameter name=\"") + option.first + QStringLiteral("\" value=\"") + option.second +
                QStringLiteral("\"/>");
    return text + QStringLiteral("</parameters></transform>");
}

// Input -> Unique by the fourth column, summing the fifth and counting -> Remove keeping the key,
// the sum and the count: of the five columns the text has, the fourth and fifth are read.
Below groupAndKeep()
{
    return {uniqueElement(2, QStringLiteral("1^1^1^0^3")) + removeElement(3, QStringLiteral("4^5^6")),
            {QStringLiteral("1>2"), QStringLiteral("2>3")}};
}

QString documentText(const QString &csvPath, const QString &inputAttributes, const Below &below)
{
    QString connections;
    for (const QString &pair : below.connections) {
        const QStringList ends = pair.split(QLatin1Char('>'));
        connections += QStringLiteral("<connection start_id=\"%1\" end_id=\"%2\"/>").arg(ends.at(0), ends.at(1));
    }
    QString path = QString::fromLatin1(QUrl::toPercentEncoding(csvPath));
    return QStringLiteral("<!DOCTYPE Mirovane>\n<root><meta><version value=\"83\"/><locale value=\"en_US\"/>"
                          "<auto_run_on value=\"1\"/></meta><inputs>"
                          "<input medium=\"0\" id=\"1\" name=\"in.csv\" watching=\"0\" json_arrays_as_rows=\"0\" "
                          "ignore_excel_hidden_cols=\"0\" ignore_excel_hidden_rows=\"0\" show_meta=\"0\" "
                          "schema_in_use=\"0\" path=\"%1\" file_type=\"0\" alias=\"in\" delimiter=\"1\" "
                          "custom_delimiter=\"*\" ignore_repeated_delim=\"0\" auto_fixed_widths=\"1\" "
                          "pos=\"0^0\" %2/></inputs><transforms>%3</transforms><outputs/><charts/><notes/>"
                          "<connections>%4</connections></root>\n")
        .arg(path, inputAttributes, below.transforms, connections);
}

// What a run leaves to be seen: every item's status and messages, and the tables of the items
// at the bottom (those that nothing releases).
struct RunResult
{
    QStringList messages;
    QList<Rows> tables;
    // The input's table as it stood once read, header first.
    Rows inputTable;
    bool inputHasHeader = false;
};

Rows withHeader(const Dataset &data)
{
    Rows rows;
    if (data.hasHeader())
        rows.append(data.header());
    for (int r = 0; r < data.rowCount(); ++r)
        rows.append(rowTexts(data, RowIndex(r)));
    return rows;
}

// The table as a run that reads only the columns flagged would hold it: the first row read whole,
// the other cells of the other columns empty.
Rows readOnly(Rows rows, const QList<int> &columns)
{
    for (int r = 1; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            if (!columns.contains(c))
                rows[r][c].clear();
        }
    }
    return rows;
}

// Whether `read` is `all` without some of its rows after the first, as read by an input that
// leaves out rows the filter below it drops: the rows kept come whole and in order.
bool someRowsLeftOut(const Rows &read, const Rows &all)
{
    if (read.isEmpty() || all.isEmpty() || read.first() != all.first() || read.size() >= all.size())
        return false;
    int next = 1;
    for (int r = 1; r < read.size(); ++r) {
        while (next < all.size() && all.at(next) != read.at(r))
            ++next;
        if (next++ >= all.size())
            return false;
    }
    return true;
}

} // namespace

class TstReadColumnsUsed : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    TransformRegistry m_registry;
    int m_files = 0;

    QString writeFile(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("in%1.csv").arg(++m_files));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }

    bool read(GraphScene &scene, const QString &document)
    {
        const QString path = m_dir.filePath(QStringLiteral("doc%1.transform").arg(++m_files));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        file.write(document.toUtf8());
        file.close();
        DocumentReader::Services services;
        services.registry = &m_registry;
        services.settings = Settings::current();
        BatchSettings batch;
        DocumentReader::Result result;
        const bool read = DocumentReader::readDocument(&scene, path, &batch, services, &result);
        if (!read)
            qWarning("%s", qPrintable(result.errorMessage));
        return read;
    }

    enum Run { Shown, Console, Batch };

    static RunResult run(GraphScene &scene, Run kind)
    {
        RunResult result;
        scene.setTablesUnseenAfterRun(kind == Console);
        const auto connection = QObject::connect(&scene, &GraphScene::nodeProcessed, [&result](Node *node) {
            if (node->type() == Node::InputType) {
                result.inputTable = withHeader(node->dataset());
                result.inputHasHeader = node->dataset().hasHeader();
            }
        });
        scene.run(kind == Batch ? RunBatch : RunChanges, true);
        QObject::disconnect(connection);
        QList<Node *> nodes = scene.nodes();
        std::sort(nodes.begin(), nodes.end(), [](const Node *a, const Node *b) { return a->id() < b->id(); });
        for (const Node *node : nodes) {
            result.messages.append(QStringLiteral("%1 status %2").arg(node->id()).arg(int(node->status())));
            result.messages.append(node->warningsText(false, QStringLiteral("warning: ")));
            result.messages.append(node->infoText(false));
            if (node->type() == Node::TransformType)
                result.messages.append(static_cast<const TransformNode *>(node)->transform()->resultMessage());
            if (outputsOf(node, false).isEmpty())
                result.tables.append(withHeader(node->dataset()));
        }
        return result;
    }

    static void rerun(GraphScene &scene)
    {
        for (Node *node : scene.nodes())
            node->setStatus(NodeStatus::NeedsUpdating, false);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qRegisterMetaType<Node *>("Node*");
        Settings::setCurrent(new Settings(m_dir.filePath(QStringLiteral("columnsused.ini"))));
        m_registry = allTransformKinds();
    }

    void cleanup() { DelimitedReader::setParallelBlockBytes(m_blockBytes); }

    // The input's own rules (header, empty and ragged rows, quotes, ignored rows, cleaning) come
    // out as when every column is read, whether the options below still wait for their columns
    // by number (the first run of a document) or name them (a run after that).
    void sameRunAsReadingEveryColumn_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<int>("shape");
        QTest::addColumn<QList<int>>("columnsRead");

        const QString usual = QStringLiteral("header=\"1\" quote=\"0\" trim=\"1\" simplify=\"1\" ignore_empty=\"1\" "
                                             "ignore_empty_cols=\"0\" ignored_rows=\"0\" encoding=\"UTF-8\"");
        const QByteArray people = "id,name,city,country,amount\n"
                                  "1,Ann,Oslo,NO,10\n"
                                  "2,Bob,\"Rome, IT\",IT,20\n"
                                  "3,Cleo,Lima,PE,5\n"
                                  "4,Dan,\"Bergen\nwest\",NO,7\n"
                                  "5,\"Eve \"\"E\"\"\",Turin,IT,1\n";
        const QList<int> keyAndSum{3, 4};
        const int grouped = 0;
        QTest::newRow("quoted values with delimiters and line ends") << people << usual << grouped << keyAndSum;
        QTest::newRow("no header") << people << QString(usual).replace("header=\"1\"", "header=\"0\"") << grouped
                                   << keyAndSum;
        // Rows whose only text is in a column not read stay rows; rows of blanks and of a
        // no-break space (cleaned away) go, kept or dropped exactly as when read.
        const QByteArray emptyRows = "id,name,city,country,amount\n"
                                     "1,Ann,Oslo,NO,10\n"
                                     "\n"
                                     "6,,,,\n"
                                     ",  ,\t,,\n"
                                     ",\xc2\xa0,,,\n"
                                     ",x\xc2\xa0y,,,\n"
                                     ",,,,\n"
                                     "7,Gus,Pisa,IT,\n";
        QTest::newRow("empty rows ignored") << emptyRows << usual << grouped << keyAndSum;
        QTest::newRow("empty rows kept") << emptyRows
                                         << QString(usual).replace("ignore_empty=\"1\"", "ignore_empty=\"0\"")
                                         << grouped << keyAndSum;
        QTest::newRow("not cleaned") << emptyRows
                                     << QString(usual).replace("trim=\"1\" simplify=\"1\"", "trim=\"0\" simplify=\"0\"")
                                     << grouped << keyAndSum;
        const QByteArray ragged = "id,name,city,country,amount\n"
                                  "1,Ann,Oslo\n"
                                  "2,Bob,Rome,IT,20,extra,more\n"
                                  "3,Cleo,Lima,PE,5\n"
                                  "4\n";
        // Seven columns wide: the sixth, which the removal keeps, is read too.
        QTest::newRow("ragged rows") << ragged << usual << grouped << QList<int>{3, 4, 5};
        QTest::newRow("unquoted") << QByteArray("id,name,city,country,amount\n1,\"Ann,Oslo,NO,10\n2,Bob,Rome,\"IT\",2\n")
                                  << QString(usual).replace("quote=\"0\"", "quote=\"2\"") << grouped << keyAndSum;
        QTest::newRow("first rows ignored") << "junk line\nmore, junk\n" + people
                                            << QString(usual).replace("ignored_rows=\"0\"", "ignored_rows=\"2\"")
                                            << grouped << keyAndSum;
        QTest::newRow("decoded by a codec") << QByteArray("id,name,city,country,amount\n1,Zo\xeb,M\xe1laga,ES,3\n"
                                                          "2,Jos\xe9,\xa0,ES,4\n3,,C\xf3rdoba,AR,\n")
                                            << QString(usual).replace("UTF-8", "ISO-8859-1") << grouped << keyAndSum;
        // Which columns are empty depends on every column: such an input reads them all.
        QTest::newRow("empty columns ignored")
            << QByteArray("id,name,city,country,amount\n1,,Oslo,NO,10\n2,,Rome,IT,20\n")
            << QString(usual).replace("ignore_empty_cols=\"0\"", "ignore_empty_cols=\"1\"") << grouped
            << QList<int>{0, 1, 2, 3, 4};
        // A second item below takes the second column: only what neither reads is left out.
        QTest::newRow("two items below") << people << usual << 1 << QList<int>{1, 3, 4};
        // An item that does not say which columns it reads reads them all.
        QTest::newRow("item below that does not say") << people << usual << 2 << QList<int>{0, 1, 2, 3, 4};
        QTest::newRow("columns removed straight below") << people << usual << 3 << QList<int>{0, 2};
        // The key groups the rows whether or not its column is used below.
        QTest::newRow("key not used below") << people << usual << 4 << keyAndSum;
        // Kinds that keep the columns where they were pass on what is used below them.
        QTest::newRow("sorted by name, then grouped") << people << usual << 5 << QList<int>{1, 3, 4};
        QTest::newRow("renamed, then two kept") << people << usual << 6 << QList<int>{3, 4};
        QTest::newRow("pivot by country and city") << people << usual << 7 << QList<int>{2, 3, 4};
        QTest::newRow("count of a column") << people << usual << 8 << QList<int>{2};
        // A filter tests its terms' columns; a term that names another column's value by name, or
        // a column number the table does not reach (any column), tests every column.
        QTest::newRow("filtered, then grouped") << people << usual << 9 << QList<int>{3, 4};
        QTest::newRow("filter naming a column in its text") << people << usual << 10 << QList<int>{0, 1, 2, 3, 4};
        QTest::newRow("filter on any column") << people << usual << 11 << QList<int>{0, 1, 2, 3, 4};
        // Grouping reads the key; a sum that nothing below uses is not read.
        QTest::newRow("sum not used below") << people << usual << 12 << QList<int>{3};
        // A summary holds none of its input's cells: it reads the columns it sums up.
        QTest::newRow("summary of two columns") << people << usual << 13 << QList<int>{1, 4};
    }

    void sameRunAsReadingEveryColumn()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, attributes);
        QFETCH(int, shape);
        QFETCH(QList<int>, columnsRead);
        Below below = groupAndKeep();
        if (shape == 1) {
            below.transforms += removeElement(4, QStringLiteral("2"));
            below.connections.append(QStringLiteral("1>4"));
        } else if (shape == 2) {
            below.transforms += sortElement(4, 2);
            below.connections.append(QStringLiteral("1>4"));
        } else if (shape == 3) {
            below = {removeElement(2, QStringLiteral("1^3")), {QStringLiteral("1>2")}};
        } else if (shape == 4) {
            below = {uniqueElement(2, QStringLiteral("1^1^1^0^3")) + removeElement(3, QStringLiteral("5^6")),
                     {QStringLiteral("1>2"), QStringLiteral("2>3")}};
        } else if (shape == 5) {
            below = {element(2, "Sort", {{"Columns", "-2"}, {"Intelligent_Sort", "1"}, {"Case_Sensitive", "1"}}) +
                         uniqueElement(3, QStringLiteral("1^1^1^0^3")) + removeElement(4, QStringLiteral("4^5^6")),
                     {QStringLiteral("1>2"), QStringLiteral("2>3"), QStringLiteral("3>4")}};
        } else if (shape == 6) {
            below = {element(2, "Rename_Cols", {{"RenameColumns", "*NORENAME*^*NORENAME*^*NORENAME*^land"}}) +
                         removeElement(3, QStringLiteral("4^5")),
                     {QStringLiteral("1>2"), QStringLiteral("2>3")}};
        } else if (shape == 7) {
            below = {element(2, "Pivot", {{"Rows", "4"}, {"Columns", "3"}, {"Sum", "5"}}), {QStringLiteral("1>2")}};
        } else if (shape == 8) {
            below = {element(2, "Count", {{"Column", "3"}, {"Drilldown", "1"}}), {QStringLiteral("1>2")}};
        } else if (shape == 12) {
            below = {uniqueElement(2, QStringLiteral("1^1^1^0^3")) + removeElement(3, QStringLiteral("4^6")),
                     {QStringLiteral("1>2"), QStringLiteral("2>3")}};
        } else if (shape == 13) {
            below = {element(2, "Summary", {{"Columns", "2^5"}, {"Check_Stats", "1"}}), {QStringLiteral("1>2")}};
        } else if (shape >= 9) {
            const QString terms = shape == 9    ? QStringLiteral("1^0^5^0^1")
                                  : shape == 10 ? QStringLiteral("0^0^4^0^%24%28city%29")
                                                : QStringLiteral("1^0^9^0^Bob");
            below = {element(2, "Filter", {{"Columns", terms}, {"Case_Sensitive", "1"}}) +
                         uniqueElement(3, QStringLiteral("1^1^1^0^3")) + removeElement(4, QStringLiteral("4^5^6")),
                     {QStringLiteral("1>2"), QStringLiteral("2>3"), QStringLiteral("3>4")}};
        }
        const QString csv = writeFile(text);
        QVERIFY(!csv.isEmpty());
        const QString document = documentText(csv, attributes, below);

        GraphScene kept;
        QVERIFY(read(kept, document));
        const RunResult whole = run(kept, Shown);
        QVERIFY2(whole.messages.first().endsWith(QLatin1String("status 2")), qPrintable(whole.messages.join('\n')));
        QVERIFY(whole.tables.first().size() > 1);
        const Rows expected = readOnly(whole.inputTable, columnsRead);

        // The options still name their columns by number.
        GraphScene console;
        QVERIFY(read(console, document));
        const RunResult first = run(console, Console);
        QCOMPARE(first.messages, whole.messages);
        QCOMPARE(first.tables, whole.tables);
        // A filter that alone reads the input also leaves out, as they are read, rows it drops.
        const bool rowsTested = shape == 9;
        if (rowsTested)
            QVERIFY(someRowsLeftOut(first.inputTable, expected));
        else
            QCOMPARE(first.inputTable, expected);

        // Options bound to the columns of the run before name them by identity.
        const RunResult again = run(kept, Batch);
        QCOMPARE(again.messages, whole.messages);
        QCOMPARE(again.tables, whole.tables);
        if (rowsTested)
            QVERIFY(someRowsLeftOut(again.inputTable, expected));
        else
            QCOMPARE(again.inputTable, expected);

        // A run whose tables stay to be looked at reads every column.
        rerun(kept);
        QCOMPARE(run(kept, Shown).inputTable, whole.inputTable);
    }

    // A text read in blocks on every core: each block keeps its own first row whole, and the
    // result is that of one thread reading every column.
    void blocksOnEveryCore()
    {
        QByteArray text = "id,name,city,country,amount\n";
        for (int i = 0; i < 400; ++i) {
            text += QByteArray::number(i) + ",\"name " + QByteArray::number(i % 7) + "\",";
            text += i % 5 == 0 ? "\"two\nlines\"" : "city";
            text += i % 11 == 0 ? QByteArray(",,\n") : "," + QByteArray("ABCDE").mid(i % 5, 1) + ",1.5\n";
            if (i % 13 == 0)
                text += "\n,,x,,\n";
        }
        const QString csv = writeFile(text);
        const QString document = documentText(csv,
                                              QStringLiteral("header=\"1\" quote=\"0\" trim=\"1\" simplify=\"1\" "
                                                             "ignore_empty=\"1\" ignore_empty_cols=\"0\" "
                                                             "ignored_rows=\"0\" encoding=\"UTF-8\""),
                                              groupAndKeep());
        GraphScene kept;
        QVERIFY(read(kept, document));
        const RunResult whole = run(kept, Shown);

        DelimitedReader::setParallelBlockBytes(256);
        GraphScene console;
        QVERIFY(read(console, document));
        const RunResult parts = run(console, Console);
        QCOMPARE(parts.messages, whole.messages);
        QCOMPARE(parts.tables, whole.tables);
        QCOMPARE(parts.inputTable.size(), whole.inputTable.size());
        // The columns read are whole; of the others, at most each block's first row holds text.
        int cellsWithText = 0;
        for (int r = 0; r < whole.inputTable.size(); ++r) {
            for (int c = 0; c < whole.inputTable[r].size(); ++c) {
                if (c == 3 || c == 4)
                    QCOMPARE(parts.inputTable[r][c], whole.inputTable[r][c]);
                else if (!parts.inputTable[r][c].isEmpty())
                    ++cellsWithText;
            }
        }
        QVERIFY(cellsWithText < whole.inputTable.size());
    }

private:
    int m_blockBytes = DelimitedReader::parallelBlockBytes();
};

MIROVANE_TEST_MAIN(TstReadColumnsUsed)

#include "tst_readcolumnsused.moc"
