// Inputs whose cost once grew faster than their size, each timed at two sizes: the ratio of the two
// times shows the ratio of the sizes where the cost is linear.
//
//   bench_growth              every case
//   bench_growth stacked xml  only these cases (stacked, xml, returns, lookup, impute, verify)
//
// stacked: a document of input items all stored on one spot, opened with snap to grid on (and,
//          beside it, off), 100 and 1,000 items;
// xml:     one record of many attribute columns written as XML, 10,000 and 100,000 attributes;
// returns: a CSV file of one quoted value of "x" CR LF lines read with white space simplified
//          (an input's default), 0.4 and 4 MB.
// lookup:  a bottom key holding many distinct values, looked up with every value used ("All"), by
//          an exact and by a fuzzy match, 25,000 and 100,000 values;
// impute:  name,city,age,note with 40 % of the ages empty, imputed by the median, average and mode
//          of the rows of the same city (exact match), 25,000 and 100,000 rows; by the best match
//          of city and note, 10,000 and 40,000 rows; by the best match of city and a tag unique to
//          each row (so that every empty row is a key of its own), 25,000 and 100,000 rows;
// verify:  rows i,-1,ABCD, each failing a column rule of level Error (minimum value 0) and one of
//          level Warning (maximum characters 3), 300,000 and 1,200,000 rows.
// The cases before lookup take sizes ten times apart, lookup, impute and verify four times (a
// ratio about 4 is linear there; the best match of a unique tag weighs each empty row against the
// filled rows of its city, which grows with the square).
// Each figure is the fastest of three runs, of one where a run takes over ten seconds. The peak is
// the most a run of the large size held above what the process held when it started, in MiB.
#include "app/ProcessStart.h"
#include "BenchSupport.h"
#include "data/ColumnId.h"
#include "data/Dataset.h"
#include "data/TableAccess.h"
#include "document/DocumentReader.h"
#include "graph/BatchSettings.h"
#include "graph/GraphScene.h"
#include "io/InputNode.h"
#include "io/XmlWriter.h"
#include "settings/FileType.h"
#include "transform/Parameter.h"
#include "transform/TransformRegistry.h"
#include "transforms/AllTransforms.h"
#include "transforms/merge/TransformLookup.h"
#include "transforms/other/TransformImpute.h"
#include "transforms/other/TransformVerify.h"
#include "transform/VerifyRules.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// The most the process held during a run of the last fastest() above what it held when that run
// started, in MiB: -1 where the system cannot set its peak back.
double lastPeakMiB = -1;

// Sets the process's peak resident figure back to what it holds now; false where it cannot.
bool resetPeak()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

// The fastest of three runs of work (of one when the first takes over ten seconds), in seconds;
// what the last run said goes to result, the runs' peak memory to lastPeakMiB.
double fastest(const std::function<QString()> &work, QString *result)
{
    double best = -1;
    lastPeakMiB = -1;
    for (int run = 0; run < 3; ++run) {
        const bool peakReset = resetPeak();
        const long before = bench::statusKiB("VmRSS:");
        QElapsedTimer timer;
        timer.start();
        *result = work();
        if (peakReset)
            lastPeakMiB = std::max(lastPeakMiB, double(bench::statusKiB("VmHWM:") - before) / 1024.0);
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (best < 0 || seconds < best)
            best = seconds;
        if (seconds > 10)
            break;
    }
    return best;
}

QByteArray stackedDocument(int items, bool snap)
{
    QByteArray text = "<!DOCTYPE Mirovane>\n<root><meta><snap_to_grid value=\"" + QByteArray(snap ? "1" : "0")
                      + "\"/></meta><inputs>";
    for (int i = 1; i <= items; ++i)
        text += "<input id=\"" + QByteArray::number(i) + "\" medium=\"1\" text=\"a%0A1\" pos_v12=\"0\x1f" "0\"/>";
    return text + "</inputs></root>\n";
}

QString openDocument(const QString &path)
{
    GraphScene scene;
    BatchSettings batch;
    DocumentReader::Services services;
    services.registry = &transformRegistry();
    DocumentReader::Result result;
    if (!DocumentReader::readDocument(&scene, path, &batch, services, &result))
        return QStringLiteral("refused: %1").arg(result.errorMessage);
    scene.updateSceneRect();
    return QStringLiteral("%1 items").arg(scene.nodesInAnyOrder().size());
}

QString writeAttributes(int attributes)
{
    Dataset table;
    table.setColumnCount(attributes);
    QStringList header;
    QStringList values;
    for (int c = 0; c < attributes; ++c) {
        header << QStringLiteral("_a%1").arg(c);
        values << QStringLiteral("v%1").arg(c);
    }
    table.setHeader(header);
    table.appendRow(values, true);
    QString text;
    {
        QTextStream stream(&text);
        WriteOptions options;
        options.bom = false;
        writeXml(stream, table, options);
    }
    return QStringLiteral("%1 characters").arg(text.size());
}

QString readReturns(const QString &path)
{
    InputNode node(int(FileType::DelimitedText), path, QString(), QStringLiteral("in"));
    node.process(false, false);
    if (node.status() != NodeStatus::UpToDate)
        return QStringLiteral("refused: %1").arg(node.warnings().join(QStringLiteral(" | ")));
    return QStringLiteral("%1 x %2, value of %3 characters")
        .arg(node.dataset().rowCount())
        .arg(node.dataset().columnCount())
        .arg(node.dataset().rowCount() > 0 ? cellCopy(node.dataset(), RowIndex(0), 0).size() : 0);
}

// The first 8 hexadecimal digits of the text's SHA-1: equal answers show equal digests.
QString digest(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex().left(8));
}

void setColumns(Transform &kind, const char *key, const Dataset &table, const QStringList &names)
{
    QList<ColumnId> ids;
    for (const QString &name : names)
        ids.append(table.columnId(table.columnNames().indexOf(name)));
    kind.parameter(QLatin1String(key))
        ->setValue(names.size() == 1 && kind.parameter(QLatin1String(key))->kind() == ParameterKind::Column
                       ? ids.first().toVariant()
                       : ColumnId::listToVariant(ids));
}

// A top row of key 1 looked up in a bottom table whose key 1 holds values distinct values (then a
// key 2 of one value), every value of the key used, joined by ";".
QString lookUpAll(int values, bool fuzzy)
{
    Dataset bottomTable;
    bottomTable.setColumnCount(2);
    bottomTable.setHeader({QStringLiteral("key"), QStringLiteral("value")});
    for (int v = 0; v < values; ++v)
        bottomTable.appendRow({QStringLiteral("1"), QString::number(v * 7 + 3)}, true);
    bottomTable.appendRow({QStringLiteral("2"), QStringLiteral("x")}, true);
    Dataset topTable;
    topTable.setColumnCount(1);
    topTable.setHeader({QStringLiteral("key")});
    topTable.appendRow({QStringLiteral("1")}, true);
    BenchNode top(topTable, 1);
    BenchNode bottom(bottomTable, 2);
    const QList<DataNode *> inputs{&top, &bottom};
    TransformLookup kind;
    kind.createParameters(inputs, false);
    setColumns(kind, "Top_Lookup_Column", top.dataset(), {QStringLiteral("key")});
    setColumns(kind, "Bottom_Lookup_Column", bottom.dataset(), {QStringLiteral("key")});
    setColumns(kind, "Bottom_Value_Column", bottom.dataset(), {QStringLiteral("value")});
    kind.parameter(QStringLiteral("Delim"))->setValue(QStringLiteral(";"));
    if (fuzzy) {
        kind.parameter(QStringLiteral("Match_Type"))->setValue(QStringLiteral("Fuzzy"));
        kind.parameter(QStringLiteral("Fuzzy_Bottom_Values_Used"))->setValue(QStringLiteral("All"));
    } else {
        kind.parameter(QStringLiteral("Bottom_Values_Used"))->setValue(QStringLiteral("All"));
    }
    const Dataset out = kind.execute(inputs);
    const QString cell = out.rowCount() > 0 ? cellCopy(out, RowIndex(0), ColumnIndex(1)) : QString();
    return QStringLiteral("%1, cell of %2 characters, digest %3")
        .arg(kind.resultMessage())
        .arg(cell.size())
        .arg(digest(cell));
}

// rows of name,city,age,note: 10 cities, ages 18 to 97 with 40 % of them empty, 7 notes.
Dataset people(int rows)
{
    Dataset table;
    table.setColumnCount(4);
    table.setHeader({QStringLiteral("name"), QStringLiteral("city"), QStringLiteral("age"), QStringLiteral("note")});
    quint32 state = 12345;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (int r = 0; r < rows; ++r) {
        const quint32 city = next() % 10;
        const bool empty = next() % 10 < 4;
        const quint32 age = 18 + next() % 80;
        table.appendRow({QStringLiteral("Person %1").arg(r), QStringLiteral("City %1").arg(city),
                         empty ? QString() : QString::number(age), QStringLiteral("note %1").arg(next() % 7)},
                        true);
    }
    return table;
}

// The empty ages of the table imputed by the statistic of the rows matching on the columns.
QString impute(const Dataset &table, const QString &statistic, const QString &match, const QStringList &matching)
{
    BenchNode node(table, 1);
    const QList<DataNode *> inputs{&node};
    TransformImpute kind;
    kind.createParameters(inputs, false);
    setColumns(kind, "Columns", node.dataset(), {QStringLiteral("age")});
    kind.parameter(QStringLiteral("Using"))->setValue(statistic);
    kind.parameter(QStringLiteral("Of"))->setValue(QStringLiteral("Rows with matching values for:"));
    setColumns(kind, "Matching_Columns", node.dataset(), matching);
    kind.parameter(QStringLiteral("Match_Type"))->setValue(match);
    kind.clearMessages();
    const Dataset out = kind.execute(inputs);
    const int age = out.columnNames().indexOf(QStringLiteral("age"));
    QString ages;
    for (int r = 0; r < out.rowCount(); ++r)
        ages += cellCopy(out, RowIndex(r), ColumnIndex(age)) + QLatin1Char('\n');
    return QStringLiteral("%1, %2 warnings, digest of the ages %3, of the messages %4")
        .arg(kind.resultMessage())
        .arg(kind.warnings().size())
        .arg(digest(ages), digest(kind.warnings().join(QLatin1Char('\n')) + kind.infoMessages().join(QLatin1Char('\n'))));
}

// rows of name,city,age,tag: 6 cities, 30 % of the ages empty, a tag unique to each row.
Dataset taggedPeople(int rows)
{
    Dataset table;
    table.setColumnCount(4);
    table.setHeader({QStringLiteral("name"), QStringLiteral("city"), QStringLiteral("age"), QStringLiteral("tag")});
    quint32 state = 54321;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (int r = 0; r < rows; ++r) {
        const quint32 city = next() % 6;
        const bool empty = next() % 10 < 3;
        const quint32 age = 18 + next() % 80;
        table.appendRow({QStringLiteral("Person %1").arg(r), QStringLiteral("City %1").arg(city),
                         empty ? QString() : QString::number(age), QStringLiteral("tag %1").arg(r)},
                        true);
    }
    return table;
}

// rows of i,-1,ABCD checked by a rule of level Error on the second column (minimum value 0) and
// one of level Warning on the third (maximum characters 3): every row fails both.
QString verifyFailing(const Dataset &table)
{
    BenchNode node(table, 1);
    const QList<DataNode *> inputs{&node};
    TransformVerify kind;
    kind.createParameters(inputs, false);
    VerifyRules rules;
    const ColumnId number = node.dataset().columnId(1);
    const ColumnId text = node.dataset().columnId(2);
    rules.setColumnType(number, 2);
    rules.setColumnRule(number, 9, 0.0, 2, true);
    rules.setColumnRule(text, 16, 3, 1, true);
    kind.parameter(QStringLiteral("Rules"))->setValue(verifyRulesToVariant(rules));
    kind.clearMessages();
    const Dataset out = kind.execute(inputs);
    return QStringLiteral("%1; %2 rows, %3 cells marked")
        .arg(kind.resultMessage())
        .arg(out.rowCount())
        .arg(out.verifyResults().cellRuleKinds.byCell().size());
}

void report(const char *name, const QString &what, double small, double large, const QString &result)
{
    std::printf("| %s | %s | %.3f | %.3f | %.1f | %.0f | %s |\n", name, qPrintable(what), small, large,
                small > 0 ? large / small : -1.0, lastPeakMiB, qPrintable(result));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    startProcess();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::useScratchSettings();
    const QStringList cases = app.arguments().mid(1);
    const auto wanted = [&cases](const char *name) {
        return cases.isEmpty() || cases.contains(QLatin1String(name));
    };
    QTemporaryDir folder;
    std::printf("| case | sizes (small, large) | small: s | large: s | ratio | large: peak MiB | large: result |\n");
    std::printf("|---|---|---:|---:|---:|---:|---|\n");
    std::fflush(stdout);

    if (wanted("stacked")) {
        for (bool snap : {true, false}) {
            double seconds[2];
            QString result;
            const int sizes[2] = {100, 1000};
            for (int s = 0; s < 2; ++s) {
                const QString path = folder.filePath(QStringLiteral("stacked-%1.transform").arg(sizes[s]));
                bench::writeBytes(path, stackedDocument(sizes[s], snap));
                seconds[s] = fastest([&] { return openDocument(path); }, &result);
            }
            report("stacked", QStringLiteral("100, 1,000 items, snap %1").arg(snap ? "on" : "off"), seconds[0],
                   seconds[1], result);
        }
    }
    if (wanted("xml")) {
        double seconds[2];
        QString result;
        const int sizes[2] = {10000, 100000};
        for (int s = 0; s < 2; ++s)
            seconds[s] = fastest([&] { return writeAttributes(sizes[s]); }, &result);
        report("xml", QStringLiteral("10,000, 100,000 attributes"), seconds[0], seconds[1], result);
    }
    if (wanted("returns")) {
        double seconds[2];
        QString result;
        const int lines[2] = {400000 / 3, 4000000 / 3};
        for (int s = 0; s < 2; ++s) {
            const QString path = folder.filePath(QStringLiteral("returns-%1.csv").arg(lines[s]));
            bench::writeBytes(path, "a,b\n\"" + QByteArray("x\r\n").repeated(lines[s]) + "\",1\n");
            seconds[s] = fastest([&] { return readReturns(path); }, &result);
        }
        report("returns", QStringLiteral("0.4, 4 MB value"), seconds[0], seconds[1], result);
    }
    if (wanted("lookup")) {
        for (bool fuzzy : {false, true}) {
            double seconds[2];
            QString result;
            const int sizes[2] = {25000, 100000};
            for (int s = 0; s < 2; ++s)
                seconds[s] = fastest([&] { return lookUpAll(sizes[s], fuzzy); }, &result);
            report("lookup", QStringLiteral("25,000, 100,000 values of a key, %1, all").arg(fuzzy ? "fuzzy" : "exact"),
                   seconds[0], seconds[1], result);
        }
    }
    if (wanted("impute")) {
        for (const char *statistic : {"Median", "Average", "Mode"}) {
            double seconds[2];
            QString result;
            const int sizes[2] = {25000, 100000};
            for (int s = 0; s < 2; ++s) {
                const Dataset table = people(sizes[s]);
                seconds[s] = fastest(
                    [&] {
                        return impute(table, QLatin1String(statistic), QStringLiteral("Exact match"),
                                      {QStringLiteral("city")});
                    },
                    &result);
            }
            report("impute", QStringLiteral("25,000, 100,000 rows, %1 of the city").arg(statistic).toLower(),
                   seconds[0], seconds[1], result);
        }
        double seconds[2];
        QString result;
        const int sizes[2] = {10000, 40000};
        for (int s = 0; s < 2; ++s) {
            const Dataset table = people(sizes[s]);
            seconds[s] = fastest(
                [&] {
                    return impute(table, QStringLiteral("Median"), QStringLiteral("Best match"),
                                  {QStringLiteral("city"), QStringLiteral("note")});
                },
                &result);
        }
        report("impute", QStringLiteral("10,000, 40,000 rows, median of the best match of city and note"), seconds[0],
               seconds[1], result);
        const int tagged[2] = {25000, 100000};
        for (int s = 0; s < 2; ++s) {
            const Dataset table = taggedPeople(tagged[s]);
            seconds[s] = fastest(
                [&] {
                    return impute(table, QStringLiteral("Median"), QStringLiteral("Best match"),
                                  {QStringLiteral("city"), QStringLiteral("tag")});
                },
                &result);
        }
        report("impute", QStringLiteral("25,000, 100,000 rows, median of the best match of city and a unique tag"),
               seconds[0], seconds[1], result);
    }
    if (wanted("verify")) {
        double seconds[2];
        QString result;
        const int sizes[2] = {300000, 1200000};
        for (int s = 0; s < 2; ++s) {
            Dataset table;
            table.setColumnCount(3);
            table.setHeader({QStringLiteral("i"), QStringLiteral("number"), QStringLiteral("text")});
            for (int r = 0; r < sizes[s]; ++r)
                table.appendRow({QString::number(r), QStringLiteral("-1"), QStringLiteral("ABCD")}, true);
            seconds[s] = fastest([&] { return verifyFailing(table); }, &result);
        }
        report("verify", QStringLiteral("300,000, 1,200,000 rows, every row failing an Error and a Warning rule"),
               seconds[0], seconds[1], result);
    }
    return 0;
}
