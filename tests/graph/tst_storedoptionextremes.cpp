/*
 * Runs stored documents with extreme option values through the document reader and the graph, to
 * show that a bad number ends in a defined state. initTestCase fills the registry and collects the
 * option names of each kind, without which everyOption has nothing to loop over. The data
 * functions cross kinds or attributes with lists of extreme values; the test bodies turn each
 * combination into document text, read it from the shared temporary folder into a fresh scene, run
 * that scene and check the item's status. Timings gather in the test object from row to row until
 * cleanupTestCase prints them.
 */
#include "data/ProcessMemory.h"
#include "data/TextHelpers.h"
#include "document/DocumentReader.h"
#include "graph/BatchSettings.h"
#include "graph/GraphScene.h"
#include "graph/MaxMemoryException.h"
#include "graph/RunMode.h"
#include "graph/TransformNode.h"
#include "io/InputNode.h"
#include "settings/Settings.h"
#include "transform/Parameter.h"
#include "transform/SortColumn.h"
#include "transform/Transform.h"
#include "transform/TransformRegistry.h"
#include "transforms/AllTransforms.h"

#include "TableRows.h"
#include "testmain.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <limits>

// Every option of every transform kind read from a document with values at the edges of what its
// text can hold (ints at their limits, reals that are not a number, infinite or huge, negative
// counts and sizes, lists of such numbers), then run on a small table. Each run must end with the
// item up to date or in error, or be stopped by the memory limit as the program stops it. The
// slowest runs are reported; a run that never ends meets the test's time-out. Built with the
// sanitizers too (see fuzz/), where any undefined behaviour ends the test.
class TstStoredOptionExtremes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sortAndPivotColumnNumbers_data();
    void sortAndPivotColumnNumbers();
    void everyOption_data();
    void everyOption();
    void everyInputOption_data();
    void everyInputOption();
    void everyOutputOption_data();
    void everyOutputOption();
    void cleanupTestCase();

private:
    QByteArray document(const Transform &prototype, const QString &parameter, const QString &value) const;
    bool read(GraphScene &scene, const QByteArray &text, QString *error);

    // Holds the document, the input file and the output folders of the rows. As a member it lasts
    // until the last test is over, and its contents are removed with it.
    QTemporaryDir m_dir;
    // read() hands the reader a pointer to this, so it must be filled before the first document is
    // read.
    TransformRegistry m_registry;
    // Option names by type name, the same key that everyOption receives as the kind of its row.
    QHash<QString, QStringList> m_parameterNames;
    // This and the two below outlast a single row, because QtTest runs the data rows on one test
    // object.
    qint64 m_slowestMs = 0;
    QString m_slowest;
    QStringList m_slowRuns;
};

namespace {

// The table every kind runs on: numbers, dates, texts and empty cells.
const QString tableText = QStringLiteral("Number,Date,Text,Real\n1,2024-02-29,apple,-3.5\n12,1999-12-31,Banana split,\n"
                                         "-7,,cherry,1e10\n12,2000-01-01,apple,0\n,not a date,,abc\n"
                                         "2147483647,2024-01-15,x,-0.001\n");

// Stands between the entries of a stored list. everyOption swaps it for ^ in its messages, where a
// control character would not show.
const QString separator = QString(QChar(0x1F));

} // namespace

// The registry comes first because the documents read further down look their transform kind up in
// it. QtTest runs no test function when this step fails, so the tests can rely on the names and
// limits set here.
void TstStoredOptionExtremes::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_registry = allTransformKinds();
    Settings::current()->setDateFormats(QStringLiteral("yyyy-MM-dd\nd/M/yyyy"));
    // A run that grows without end meets the limit soon and is stopped, as the command line stops it.
    Settings::current()->setMaxMemoryUsage(processMemoryGiB() + 0.15);

    // The options each kind has once fed the table, found by reading a document without any.
    for (const auto &prototype : m_registry.prototypes()) {
        GraphScene scene;
        QString error;
        // With an empty option name document() writes no parameter element, so the kind comes up
        // with its own defaults.
        QVERIFY2(read(scene, document(*prototype, QString(), QString()), &error), qPrintable(error));
        QCOMPARE(scene.transformNodes().size(), 1);
        QStringList names;
        for (const Parameter *parameter : scene.transformNodes().first()->transform()->parameters()) {
            if (parameter->hasValue())
                names.append(parameter->name());
        }
        m_parameterNames.insert(prototype->typeName(), names);
    }
}

// Slow runs are only printed, not failed: how long a run takes depends on the machine and on
// whether sanitizers are built in.
void TstStoredOptionExtremes::cleanupTestCase()
{
    qInfo("Slowest run: %s, %lld ms", qPrintable(m_slowest), m_slowestMs);
    for (const QString &run : qAsConst(m_slowRuns))
        qInfo("Over a second: %s", qPrintable(run));
}

// Builds a small document: the shared table as input 1, the same table again as input 3 for kinds
// that accept two or more inputs, and the kind itself as item 2 with at most one stored option.
// The connections refer to the items by these ids, so an id must be changed in both places.
QByteArray TstStoredOptionExtremes::document(const Transform &prototype, const QString &parameter,
                                             const QString &value) const
{
    // The literal is split after \x1f because a hex escape takes in all hex digits that follow:
    // \x1f0 would be one character, not the separator and a 0. The encoded table goes in through a
    // single arg call on the literal, so its percent signs followed by digits are not taken for
    // further places to fill.
    QString text = QStringLiteral("<!DOCTYPE Mirovane>\n<root><meta><version value=\"83\"/></meta><inputs>"
                                  "<input id=\"1\" medium=\"1\" file_type=\"0\" header=\"1\" text=\"%1\" pos_v12=\"0\x1f" "0\"/>")
                       .arg(percentEncode(tableText));
    if (prototype.maxInputs() >= 2)
        text += QStringLiteral("<input id=\"3\" medium=\"1\" file_type=\"0\" header=\"1\" text=\"%1\" pos_v12=\"0\x1f"
                               "200\"/>")
                    .arg(percentEncode(tableText));
    text += QStringLiteral("</inputs><transforms><transform id=\"2\" name=\"%1\" pos_v12=\"300\x1f" "0\"><parameters>")
                .arg(prototype.typeName());
    // The two-argument form of arg fills both places in one pass, so nothing inside the name is
    // filled a second time. Escaping keeps a quote or an angle bracket in the value from ending
    // the attribute.
    if (!parameter.isEmpty())
        text += QStringLiteral("<parameter name=\"%1\" value=\"%2\"/>").arg(parameter, value.toHtmlEscaped());
    text += QStringLiteral("</parameters></transform></transforms><connections><connection start_id=\"1\" end_id=\"2\"/>");
    if (prototype.maxInputs() >= 2)
        text += QStringLiteral("<connection start_id=\"3\" end_id=\"2\"/>");
    text += QStringLiteral("</connections></root>\n");
    return text.toUtf8();
}

// Writes the text to one fixed path and reads it back with DocumentReader. Truncating matters
// because a shorter document would otherwise keep the tail of a longer one. If the file cannot be
// opened or takes fewer bytes than given, the result is false and error stays as it was; otherwise
// error receives the reader's message, so the pointer must not be null.
bool TstStoredOptionExtremes::read(GraphScene &scene, const QByteArray &text, QString *error)
{
    const QString path = m_dir.filePath(QStringLiteral("extremes.transform"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        return false;
    // Closing flushes the buffered bytes; without it the reader could meet an incomplete file.
    file.close();
    DocumentReader::Services services;
    services.registry = &m_registry;
    BatchSettings batch;
    DocumentReader::Result result;
    const bool ok = DocumentReader::readDocument(&scene, path, &batch, services, &result);
    *error = result.errorMessage;
    return ok;
}

void TstStoredOptionExtremes::sortAndPivotColumnNumbers_data()
{
    // The enum travels as an int, which needs no metatype declaration, and is cast back in the
    // test.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    for (const ParameterKind kind : {ParameterKind::SortColumns, ParameterKind::PivotColumns}) {
        const char *name = kind == ParameterKind::SortColumns ? "sort" : "pivot";
        // The smallest int has no positive counterpart: it is ignored like any number out of range.
        QTest::addRow("%s smallest int", name) << int(kind) << QStringLiteral("-2147483648") << QStringList();
        // The table has four columns, so only 2 and -1 in this list name one: 5 and -5 lie just
        // past the end, 0 is no column and x no number. A minus means descending, hence 2+ and 1-,
        // in the order given.
        QTest::addRow("%s limits among valid", name)
            << int(kind)
            << QStringList{"-2147483648", "2", "2147483647", "-1", "-5", "5", "0", "x"}.join(separator)
            << QStringList{"2+", "1-"};
        QTest::addRow("%s largest int", name) << int(kind) << QStringLiteral("2147483647") << QStringList();
        // Here ^ parts the entries: the first is dropped for its size and -3 becomes column 3,
        // descending.
        QTest::addRow("%s older separator", name) << int(kind) << QStringLiteral("-2147483648^-3") << QStringList{"3-"};
    }
}

// Parses the text with fromString on a parameter of its own instead of storing it in the document,
// so the resulting entries can be compared directly. The Sort document only supplies a source with
// columns.
void TstStoredOptionExtremes::sortAndPivotColumnNumbers()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    GraphScene scene;
    QString error;
    QVERIFY2(read(scene, document(*m_registry.find(QStringLiteral("Sort")), QString(), QString()), &error),
             qPrintable(error));
    DataNode *source = InputNode::inScene(&scene).first();
    // The run gives the source its table; before it there are no columns to hold the numbers
    // against.
    scene.run(RunEverything, true);
    Parameter parameter(ParameterKind(kind), QStringLiteral("Columns"), QStringLiteral("Columns"), source);
    parameter.fromString(text, 83);
    QStringList found;
    for (const SortColumn &entry : parameter.sortColumnsValue())
        found.append(QString::number(parameter.columnNumberOf(entry.column)) + (entry.ascending ? "+" : "-"));
    QCOMPARE(found, expected);
}

// Each row is named after the kind and the position of the value, so position 3 is the value 0 and
// position 12 the mixed list. Reordering the values changes what a row's name refers to.
void TstStoredOptionExtremes::everyOption_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("value");
    // 4294967296 is 2 to the power of 32 and would turn into 0 if cut down to 32 bits. 4.9e-324 is
    // the smallest positive double, and 1e308 lies so near the largest that doubling it gives
    // infinity.
    const QStringList values{
        QString::number(std::numeric_limits<int>::min()),
        QString::number(std::numeric_limits<int>::max()),
        QStringLiteral("-1"),
        QStringLiteral("0"),
        QStringLiteral("4294967296"),
        QStringLiteral("nan"),
        QStringLiteral("inf"),
        QStringLiteral("-inf"),
        QStringLiteral("1e308"),
        QStringLiteral("-1e308"),
        QStringLiteral("4.9e-324"),
        QString(),
        // Lists: column numbers, counts and operators at their limits.
        QStringList{"-2147483648", "2147483647", "-1", "0", "nan"}.join(separator),
        QStringList{"2147483647", "-2147483648", "2147483647", "-2147483648", "2147483647", "-2147483648"}.join(
            separator),
    };
    for (const auto &prototype : m_registry.prototypes()) {
        for (int i = 0; i < values.size(); ++i)
            QTest::addRow("%s %d", qPrintable(prototype->typeName()), i) << prototype->typeName() << values.at(i);
    }
}

// Covers all options of one kind in a single row, storing one option per document and leaving the
// others at their defaults. A failed check leaves the function, so the options after it are not
// run.
void TstStoredOptionExtremes::everyOption()
{
    QFETCH(QString, kind);
    QFETCH(QString, value);
    const Transform *prototype = m_registry.find(kind);
    QVERIFY(prototype);
    for (const QString &name : m_parameterNames.value(kind)) {
        // replace changes a string in place, so it works on a copy; the value itself still goes
        // into the document with its separators.
        const QString what = QStringLiteral("%1 = '%2'").arg(name, QString(value).replace(separator, "^"));
        GraphScene scene;
        QString error;
        QVERIFY2(read(scene, document(*prototype, name, value), &error), qPrintable(error));
        // Only the run is timed, not the writing and reading of the document. Runs stopped by the
        // memory limit count too.
        QElapsedTimer timer;
        timer.start();
        bool stopped = false;
        try {
            scene.run(RunEverything, true);
        } catch (const MaxMemoryException &) {
            stopped = true;
        }
        const qint64 elapsed = timer.elapsed();
        if (elapsed > m_slowestMs) {
            m_slowestMs = elapsed;
            m_slowest = kind + QLatin1Char(' ') + what;
        }
        if (elapsed > 1000)
            m_slowRuns.append(QStringLiteral("%1 %2: %3 ms").arg(kind, what).arg(elapsed));
        // A stopped run can leave the item anywhere between start and result, so its status is not
        // checked.
        if (stopped)
            continue;
        const NodeStatus status = scene.transformNodes().first()->status();
        QVERIFY2(status == NodeStatus::UpToDate || status == NodeStatus::Error, qPrintable(what));
    }
}

// Six formats, pasted and from a file, with 15 attributes and 6 values make 6 x 2 x 15 x 6 = 1080
// rows. The type numbers must match the keys of the texts in everyInputOption, where an unknown
// key would give an empty text.
void TstStoredOptionExtremes::everyInputOption_data()
{
    QTest::addColumn<int>("fileType");
    QTest::addColumn<bool>("fromFile");
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("value");
    struct Format
    {
        int type;
        const char *name;
    };
    const Format formats[] = {{0, "delimited"}, {3, "fixed width"}, {4, "JSON"}, {5, "XML"}, {6, "vCard"}, {10, "plain text"}};
    const QStringList attributes{"delimiter",  "custom_delimiter", "quote",       "auto_fixed_widths",
                                 "fixed_widths", "ignored_rows",   "show_meta",   "schema_missing_cols",
                                 "schema_reorder_cols", "schema_extra_cols", "json_arrays_as_rows", "header",
                                 "file_type",  "medium",           "encoding"};
    const QStringList values{QString::number(std::numeric_limits<int>::min()),
                             QString::number(std::numeric_limits<int>::max()),
                             QStringLiteral("-1"),
                             QStringLiteral("4294967296"),
                             QStringLiteral("nan"),
                             QStringList{"2147483647", "-2147483648", "-1", "0", "3"}.join(separator)};
    for (const Format &format : formats) {
        for (const bool fromFile : {false, true}) {
            for (const QString &attribute : attributes) {
                for (int i = 0; i < values.size(); ++i)
                    QTest::addRow("%s %s %s %d", format.name, fromFile ? "file" : "pasted", qPrintable(attribute), i)
                        << format.type << fromFile << attribute << values.at(i);
            }
        }
    }
}

// The document holds one input item and no transform, so the run is about loading alone.
void TstStoredOptionExtremes::everyInputOption()
{
    // Every stored number of an input item at the edges of an int, as a pasted text and as a
    // file of each format, with a schema in use.
    QFETCH(int, fileType);
    QFETCH(bool, fromFile);
    QFETCH(QString, attribute);
    QFETCH(QString, value);
    static const QHash<int, QString> texts{
        {0, tableText},
        {3, QStringLiteral("Number  Date        Text\n1       2024-02-29  apple\n-7      1999-12-31  cherry\n")},
        {4, QStringLiteral("[{\"a\": 1, \"b\": [2, 3]}, {\"a\": -2147483648, \"c\": {\"d\": null}}]")},
        {5, QStringLiteral("<r><x a=\"1\"><y>2</y><y>3</y></x><x a=\"-7\"/></r>")},
        {6, QStringLiteral("BEGIN:VCARD\nFN:Ann\nTEL:1\nEND:VCARD\nBEGIN:VCARD\nFN:Bo\nEND:VCARD\n")},
        {10, QStringLiteral("one\ntwo\n\nthree\n")}};
    const QString text = texts.value(fileType);
    QString source;
    if (fromFile) {
        const QString path = m_dir.filePath(QStringLiteral("input.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
        file.close();
        source = QStringLiteral("path=\"%1\"").arg(percentEncode(path));
    } else {
        source = QStringLiteral("medium=\"1\" text=\"%1\"").arg(percentEncode(text));
    }
    // Joined rather than filled in: the encoded texts hold "%" followed by digits.
    const QByteArray document =
        (QStringLiteral("<!DOCTYPE Mirovane>\n<root><meta><version value=\"83\"/></meta><inputs><input id=\"1\" ")
         + source + QStringLiteral(" file_type=\"") + QString::number(fileType)
         + QStringLiteral("\" schema_in_use=\"1\" schema_col_name=\"Text") + separator
         + QStringLiteral("Number\" show_meta=\"1\" meta_text=\"%24%28FileName%29\" ") + attribute + QStringLiteral("=\"")
         + value.toHtmlEscaped() + QStringLiteral("\"/></inputs></root>\n"))
            .toUtf8();
    GraphScene scene;
    QString error;
    QVERIFY2(read(scene, document, &error), qPrintable(error));
    QCOMPARE(InputNode::inScene(&scene).size(), 1);
    try {
        scene.run(RunEverything, true);
    } catch (const MaxMemoryException &) {
        return;
    }
    const InputNode *input = InputNode::inScene(&scene).first();
    QVERIFY(input->status() == NodeStatus::UpToDate || input->status() == NodeStatus::Error);
    // Checked for an item in error as well: whatever table it has must hold as many texts in each
    // row as there are columns. A table without rows passes at once.
    const Dataset &table = input->dataset();
    for (int row = 0; row < table.rowCount(); ++row)
        QCOMPARE(rowTexts(table, RowIndex(row)).size(), table.columnCount());
}

// The type number is the position in the suffix list, so the empty entry only holds place 3;
// without it json would slip from 4 to 3. Ten suffixes, 12 attributes and 6 values make 720 rows.
void TstStoredOptionExtremes::everyOutputOption_data()
{
    QTest::addColumn<int>("fileType");
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("value");
    const QStringList suffixes{"csv", "xlsx", "xls", "", "json", "xml", "vcf", "yaml", "html", "md", "txt"};
    const QStringList attributes{"delimiter",        "custom_delimiter",         "line_endings",
                                 "quote",            "excel_output",             "excel_manual_col_formats",
                                 "json_types",       "json_manual_col_types",    "enable_output",
                                 "overwrite_sheet",  "single_or_multi",          "multi_file_column"};
    const QStringList values{QString::number(std::numeric_limits<int>::min()),
                             QString::number(std::numeric_limits<int>::max()),
                             QStringLiteral("-1"),
                             QStringLiteral("4294967296"),
                             QStringLiteral("nan"),
                             QStringList{"2147483647", "-2147483648", "-1", "0", "3"}.join(separator)};
    for (int type = 0; type < suffixes.size(); ++type) {
        if (suffixes.at(type).isEmpty())
            continue;
        for (const QString &attribute : attributes) {
            for (int i = 0; i < values.size(); ++i)
                QTest::addRow("%s %s %d", qPrintable(suffixes.at(type)), qPrintable(attribute), i)
                    << type << attribute << values.at(i);
        }
    }
}

void TstStoredOptionExtremes::everyOutputOption()
{
    // Every stored number of an output item at the edges of an int, writing each format into a
    // folder of its own, multi-file output included.
    QFETCH(int, fileType);
    QFETCH(QString, attribute);
    QFETCH(QString, value);
    // Must list the same suffixes in the same order as the data function, which passes only the
    // position.
    static const QStringList suffixes{"csv", "xlsx", "xls", "", "json", "xml", "vcf", "yaml", "html", "md", "txt"};
    // Declared before the scene, so the folder is removed only once the scene is gone. The X
    // characters are replaced by a unique ending, so a row does not meet the files of an earlier
    // one.
    QTemporaryDir folder(m_dir.filePath(QStringLiteral("out-XXXXXX")));
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("out.") + suffixes.at(fileType));
    const QByteArray document =
        (QStringLiteral("<!DOCTYPE Mirovane>\n<root><meta><version value=\"83\"/></meta><inputs><input id=\"1\" "
                        "medium=\"1\" file_type=\"0\" header=\"1\" text=\"")
         + percentEncode(tableText) + QStringLiteral("\"/></inputs><outputs><output id=\"2\" path=\"")
         + percentEncode(path) + QStringLiteral("\" file_type=\"") + QString::number(fileType)
         + QStringLiteral("\" multi_file_confirm=\"0\" ") + attribute + QStringLiteral("=\"") + value.toHtmlEscaped()
         + QStringLiteral("\"/></outputs><connections><connection start_id=\"1\" end_id=\"2\"/></connections>"
                          "</root>\n"))
            .toUtf8();
    GraphScene scene;
    QString error;
    QVERIFY2(read(scene, document, &error), qPrintable(error));
    try {
        scene.run(RunEverything, true);
    } catch (const MaxMemoryException &) {
        return;
    }
    const QList<Node *> outputs = scene.nodesOfType(Node::OutputType);
    QCOMPARE(outputs.size(), 1);
    const NodeStatus status = outputs.first()->status();
    QVERIFY(status == NodeStatus::UpToDate || status == NodeStatus::Error);
}

MIROVANE_TEST_MAIN(TstStoredOptionExtremes)
#include "tst_storedoptionextremes.moc"
