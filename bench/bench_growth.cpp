// Inputs whose cost once grew faster than their size, each timed at two sizes ten times apart: the
// ratio of the two times shows about 10 where the cost is linear.
//
//   bench_growth              every case
//   bench_growth stacked xml  only these cases (stacked, xml, returns)
//
// stacked: a document of input items all stored on one spot, opened with snap to grid on (and,
//          beside it, off), 100 and 1,000 items;
// xml:     one record of many attribute columns written as XML, 10,000 and 100,000 attributes;
// returns: a CSV file of one quoted value of "x" CR LF lines read with white space simplified
//          (an input's default), 0.4 and 4 MB.
// Each figure is the fastest of three runs, of one where a run takes over ten seconds.
#include "app/ProcessStart.h"
#include "BenchSupport.h"
#include "data/Dataset.h"
#include "data/TableAccess.h"
#include "document/DocumentReader.h"
#include "graph/BatchSettings.h"
#include "graph/GraphScene.h"
#include "io/InputNode.h"
#include "io/XmlWriter.h"
#include "settings/FileType.h"
#include "transform/TransformRegistry.h"
#include "transforms/AllTransforms.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <functional>

namespace {

// The fastest of three runs of work (of one when the first takes over ten seconds), in seconds;
// what the last run said goes to result.
double fastest(const std::function<QString()> &work, QString *result)
{
    double best = -1;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        *result = work();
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

void report(const char *name, const QString &what, double small, double large, const QString &result)
{
    std::printf("| %s | %s | %.3f | %.3f | %.1f | %s |\n", name, qPrintable(what), small, large,
                small > 0 ? large / small : -1.0, qPrintable(result));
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
    std::printf("| case | size (small, ten times larger) | small: s | large: s | ratio | large: result |\n");
    std::printf("|---|---|---:|---:|---:|---|\n");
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
    return 0;
}
