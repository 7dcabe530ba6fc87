// Hostile shapes: every reader of outside text is timed on inputs of one shape at about 1 MB and
// at about 10 MB, and the ratio of the two times is reported (a reader linear in its input shows
// about 10). Each input is generated, never stored, and read in a child process of its own so that
// every figure has its own peak memory; the fastest of three reads at each size counts, of nine
// where a read takes under a tenth of a second.
//
//   bench_shapes                 every shape, as a table
//   bench_shapes xml json        only the shapes of these readers
//   bench_shapes --list          the shapes' names
//   bench_shapes --make N PATH BYTES   writes shape N (counted from 1 as --list prints them) to
//                                      PATH at about BYTES, for a profiler to read; --one N PATH
//                                      then reads it as the table does
//
// Readers: delimited, fixedwidth, json, xml, vcard, plaintext, xlsx, xls (through an input item,
// as a run reads them), document (a ".transform" file read into a scene), parameter (transform
// options as documents store them) and verify (the Verify rules, read and run on a small table);
// "delimited, one thread" and "plaintext, one thread" read the delimited shapes without the
// parallel read that a run uses from 4 MB on.
#include "app/ProcessStart.h"
#include "BenchSupport.h"
#include "Shapes.h"
#include "data/Dataset.h"
#include "data/TextHelpers.h"
#include "document/DocumentReader.h"
#include "graph/BatchSettings.h"
#include "graph/GraphScene.h"
#include "io/DelimitedReader.h"
#include "io/InputNode.h"
#include "settings/FileType.h"
#include "settings/Settings.h"
#include "transform/Parameter.h"
#include "transform/Transform.h"
#include "transform/TransformRegistry.h"
#include "transform/VerifyRules.h"
#include "transforms/AllTransforms.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// What a child does with a shape: read the file at path, and say what came of it.
struct Outcome
{
    bool ok = false;
    qint64 rows = 0;
    qint64 columns = 0;
    QString message;
};

using Reader = std::function<Outcome(const QString &path)>;
using Maker = std::function<bool(const QString &path, qint64 bytes)>;

struct Shape
{
    QString reader;
    QString name;
    Maker make;
    Reader read;
};

// oneThread: delimited text read on one thread whatever its size (a run reads one of 4 MB and
// more on every core, whose start costs weigh on reads of a few tenths of a second).
Reader input(FileType type, bool oneThread = false)
{
    return [type, oneThread](const QString &path) {
        if (oneThread)
            DelimitedReader::setParallelBlockBytes(0);
        InputNode node(int(type), path, QString(), QStringLiteral("in"));
        node.process(false, false);
        Outcome outcome;
        outcome.ok = node.status() == NodeStatus::UpToDate;
        outcome.rows = node.dataset().rowCount();
        outcome.columns = node.dataset().columnCount();
        outcome.message = node.warnings().join(QStringLiteral(" | "));
        return outcome;
    };
}

// Read into a scene, which then goes as when the document is closed.
Outcome readDocument(const QString &path)
{
    GraphScene scene;
    BatchSettings batch;
    DocumentReader::Services services;
    services.registry = &transformRegistry();
    DocumentReader::Result result;
    Outcome outcome;
    outcome.ok = DocumentReader::readDocument(&scene, path, &batch, services, &result);
    // As a window or a run that opens the document does: without it, the scene would measure
    // every item, each connection's outline among them, to find its own extent.
    if (outcome.ok)
        scene.updateSceneRect();
    outcome.rows = scene.nodesInAnyOrder().size();
    outcome.message = result.errorMessage;
    return outcome;
}

// A small table for the options to name columns of.
BenchNode &sampleInput()
{
    static BenchNode node(bench::generatedTable(20, 8));
    return node;
}

// The first option of that kind among the transform kinds, made on the sample table.
std::unique_ptr<Transform> transformWith(ParameterKind kind, Parameter **found)
{
    for (const auto &prototype : transformRegistry().prototypes()) {
        if (prototype->typeName() == QLatin1String("Javascript"))
            continue;
        std::unique_ptr<Transform> transform = prototype->clone();
        transform->createParameters({&sampleInput()}, false);
        for (Parameter *parameter : transform->parameters()) {
            if (parameter->kind() == kind) {
                *found = parameter;
                return transform;
            }
        }
    }
    return nullptr;
}

Reader storedOption(ParameterKind kind)
{
    return [kind](const QString &path) {
        Outcome outcome;
        Parameter *parameter = nullptr;
        std::unique_ptr<Transform> transform = transformWith(kind, &parameter);
        QFile file(path);
        if (!transform || !file.open(QIODevice::ReadOnly)) {
            outcome.message = QStringLiteral("no option of kind %1").arg(int(kind));
            return outcome;
        }
        {
            // A document's reader holds the stored text while the option decodes it, and lets it
            // go before the option is ever written back: so here.
            const QString stored = QString::fromUtf8(file.readAll());
            parameter->fromString(stored, 83);
        }
        outcome.ok = true;
        outcome.rows = parameter->toString().size();
        return outcome;
    };
}

Outcome readVerifyRules(const QString &path)
{
    Outcome outcome;
    std::unique_ptr<Transform> verify = transformRegistry().create(QStringLiteral("Verify"));
    verify->createParameters({&sampleInput()}, false);
    Parameter *rules = verify->parameter(QStringLiteral("Rules"));
    QFile file(path);
    if (!rules || !file.open(QIODevice::ReadOnly))
        return outcome;
    rules->fromString(QString::fromUtf8(file.readAll()), 83);
    const VerifyRules read = rules->verifyRulesValue();
    verify->clearMessages();
    const Dataset out = verify->execute({&sampleInput()});
    outcome.ok = true;
    outcome.rows = out.rowCount();
    outcome.columns = read.columns().size();
    return outcome;
}

// The stored text of Verify rules: one column with many rules, or many columns of few rules.
Maker verifyRules(bool manyColumns)
{
    return [manyColumns](const QString &path, qint64 bytes) {
        std::unique_ptr<Transform> verify = transformRegistry().create(QStringLiteral("Verify"));
        verify->createParameters({&sampleInput()}, false);
        Parameter *rules = verify->parameter(QStringLiteral("Rules"));
        return rules
               && bench::writeBytes(path,
                                    shapes::verifyRulesText(rules, sampleInput().dataset(), manyColumns, bytes).toUtf8());
    };
}

QList<Shape> allShapes()
{
    const QHash<QString, Reader> readers = {
        {QStringLiteral("delimited"), input(FileType::DelimitedText)},
        {QStringLiteral("fixedwidth"), input(FileType::FixedWidth)},
        {QStringLiteral("json"), input(FileType::Json)},
        {QStringLiteral("xml"), input(FileType::Xml)},
        {QStringLiteral("vcard"), input(FileType::VCard)},
        {QStringLiteral("plaintext"), input(FileType::PlainText)},
        {QStringLiteral("document"), readDocument},
    };
    // Options of these kinds read every stored text shape.
    struct OptionKind
    {
        ParameterKind kind;
        const char *name;
    };
    const OptionKind options[] = {{ParameterKind::Columns, "columns"},
                                  {ParameterKind::SortColumns, "sort columns"},
                                  {ParameterKind::FilterTerms, "filter terms"},
                                  {ParameterKind::ColumnOrder, "column order"},
                                  {ParameterKind::IfTable, "if table"},
                                  {ParameterKind::ColumnsToKeep, "columns to keep"},
                                  {ParameterKind::RenameColumns, "rename columns"},
                                  {ParameterKind::UniqueOptions, "unique options"},
                                  {ParameterKind::ReplaceTerms, "replace terms"},
                                  {ParameterKind::PivotColumns, "pivot columns"},
                                  {ParameterKind::LongText, "long text"}};
    QList<Shape> list;
    for (const shapes::TextShape &shape : shapes::textShapes()) {
        auto make = shape.make;
        const Maker maker = [make](const QString &path, qint64 bytes) {
            return bench::writeBytes(path, make(bytes));
        };
        if (shape.reader == QLatin1String("parameter")) {
            for (const OptionKind &option : options)
                list.append({shape.reader, QStringLiteral("%1: %2").arg(QLatin1String(option.name), shape.name), maker,
                               storedOption(option.kind)});
        } else {
            list.append({shape.reader, shape.name, maker, readers.value(shape.reader)});
        }
    }
    // Delimited text and plain text again, on one thread at both sizes.
    for (const shapes::TextShape &shape : shapes::textShapes()) {
        const bool delimited = shape.reader == QLatin1String("delimited");
        if (!delimited && shape.reader != QLatin1String("plaintext"))
            continue;
        auto make = shape.make;
        list.append({shape.reader + QStringLiteral(", one thread"), shape.name,
                     [make](const QString &path, qint64 bytes) { return bench::writeBytes(path, make(bytes)); },
                     input(delimited ? FileType::DelimitedText : FileType::PlainText, true)});
    }
    for (bool xlsx : {true, false}) {
        const Reader read = input(xlsx ? FileType::ExcelXlsx : FileType::ExcelXls);
        for (const shapes::WorkbookShape &shape : shapes::workbookShapes(xlsx)) {
            const shapes::SheetFiller fill = shape.fill;
            list.append({xlsx ? QStringLiteral("xlsx") : QStringLiteral("xls"), shape.name,
                           [xlsx, fill](const QString &path, qint64 bytes) {
                               return shapes::writeWorkbook(xlsx, fill, path, bytes);
                           },
                           read});
        }
    }
    list.append({QStringLiteral("verify"), QStringLiteral("many rules on one column"), verifyRules(false),
                   readVerifyRules});
    list.append({QStringLiteral("verify"), QStringLiteral("rules on many columns"), verifyRules(true),
                   readVerifyRules});
    return list;
}

QString fileName(const Shape &shape, qint64 bytes)
{
    QString name = shape.reader + QLatin1Char('-') + shape.name + QLatin1Char('-') + QString::number(bytes);
    for (QChar &c : name) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('-'))
            c = QLatin1Char('_');
    }
    return name;
}

// In the child: reads the file made for the shape and prints "microseconds peakKiB ok rows columns
// message".
int readOne(const QList<Shape> &shapes, int index, const QString &path)
{
    const Shape &shape = shapes.at(index);
    const long before = bench::statusKiB("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    const Outcome outcome = shape.read(path);
    const qint64 elapsed = timer.nsecsElapsed() / 1000;
    QString message = outcome.message.simplified();
    if (message.size() > 90)
        message = message.left(90) + QStringLiteral("...");
    std::printf("%lld %ld %d %lld %lld %s\n", elapsed, bench::statusKiB("VmHWM:") - before, outcome.ok ? 1 : 0,
                outcome.rows, outcome.columns, qPrintable(message));
    return 0;
}

struct Figures
{
    double seconds = -1;
    double peakMiB = 0;
    qint64 fileBytes = 0;
    QString result;
};

Figures runChild(int index, const QString &path)
{
    Figures figures;
    figures.fileBytes = QFileInfo(path).size();
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--one"), QString::number(index + 1), path});
    if (!child.waitForFinished(600000)) {
        if (child.error() == QProcess::FailedToStart) {
            figures.result = QStringLiteral("did not start: %1").arg(child.errorString());
            return figures;
        }
        child.kill();
        child.waitForFinished();
        figures.result = QStringLiteral("over 10 minutes");
        return figures;
    }
    const QString line = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
    const QStringList parts = line.split(QLatin1Char(' '));
    if (child.exitCode() != 0 || parts.size() < 5) {
        figures.result = QStringLiteral("ended with code %1").arg(child.exitCode());
        return figures;
    }
    figures.seconds = parts.at(0).toDouble() / 1e6;
    figures.peakMiB = parts.at(1).toDouble() / 1024.0;
    const QString message = parts.mid(5).join(QLatin1Char(' '));
    if (parts.at(2) == QLatin1String("1"))
        figures.result = QStringLiteral("%1 x %2").arg(parts.at(3), parts.at(4));
    else
        figures.result = QStringLiteral("refused: %1").arg(message);
    return figures;
}

} // namespace

int main(int argc, char *argv[])
{
    startProcess();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::useScratchSettings();
    const QList<Shape> shapes = allShapes();
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() == 3 && arguments.first() == QLatin1String("--one"))
        return readOne(shapes, arguments.at(1).toInt() - 1, arguments.at(2));
    if (arguments.size() == 4 && arguments.first() == QLatin1String("--make")) {
        const int index = arguments.at(1).toInt() - 1;
        return index >= 0 && index < shapes.size() && shapes.at(index).make(arguments.at(2), arguments.at(3).toLongLong())
                   ? 0
                   : 1;
    }
    if (arguments.size() == 1 && arguments.first() == QLatin1String("--list")) {
        for (int i = 0; i < shapes.size(); ++i)
            std::printf("%d %s: %s\n", i + 1, qPrintable(shapes.at(i).reader), qPrintable(shapes.at(i).name));
        return 0;
    }

    QTemporaryDir folder;
    const double shortReadSeconds = 0.1;
    const int shortReadRuns = 9;
    const qint64 small = 1 << 20;
    const qint64 large = 10 << 20;
    std::printf("| reader | shape | 1 MB: s | 10 MB: s | ratio | 10 MB: peak MiB (x file) | 10 MB: read |\n");
    std::printf("|---|---|---:|---:|---:|---:|---|\n");
    std::fflush(stdout);
    for (int i = 0; i < shapes.size(); ++i) {
        const Shape &shape = shapes.at(i);
        if (!arguments.isEmpty() && !arguments.contains(shape.reader.section(QLatin1Char(','), 0, 0)))
            continue;
        Figures figures[2];
        const qint64 sizes[2] = {small, large};
        for (int s = 0; s < 2; ++s) {
            const QString path = folder.filePath(fileName(shape, sizes[s]));
            if (!shape.make(path, sizes[s])) {
                figures[s].result = QStringLiteral("could not be made");
                continue;
            }
            // The fastest of a few reads: the machine's other work only ever adds time. A read of
            // a few milliseconds is shorter than a scheduling hiccup of the shared machine, so
            // such reads (at either size) are repeated more often before the fastest counts.
            const int runs = 3;
            for (int run = 0; run < runs || (run < shortReadRuns && figures[s].seconds >= 0 &&
                                                figures[s].seconds < shortReadSeconds);
                 ++run) {
                const Figures figure = runChild(i, path);
                if (run == 0 || (figure.seconds >= 0 && (figures[s].seconds < 0 || figure.seconds < figures[s].seconds)))
                    figures[s] = figure;
            }
            QFile::remove(path);
        }
        // The ratio of times per byte read, so that a file a little off its size still compares.
        const double perByteSmall = figures[0].seconds / std::max<qint64>(1, figures[0].fileBytes);
        const double perByteLarge = figures[1].seconds / std::max<qint64>(1, figures[1].fileBytes);
        const double ratio = figures[0].seconds > 0 && figures[1].seconds >= 0
                                 ? 10.0 * perByteLarge / std::max(1e-12, perByteSmall)
                                 : -1;
        std::printf("| %s | %s | %.3f | %.3f | %.1f | %.0f (%.1f) | %s |\n", qPrintable(shape.reader),
                    qPrintable(shape.name), figures[0].seconds, figures[1].seconds, ratio, figures[1].peakMiB,
                    figures[1].peakMiB * 1048576.0 / std::max<qint64>(1, figures[1].fileBytes),
                    qPrintable(figures[1].result));
        std::fflush(stdout);
    }
    return 0;
}
