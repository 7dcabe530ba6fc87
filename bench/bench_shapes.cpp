// Hostile shapes: every reader of outside text is timed on inputs of one shape at about 1 MB and
// at about 10 MB, and the ratio of the two times is reported (a reader linear in its input shows
// about 10). Each input is generated, never stored, and read in a child process of its own so that
// every figure has its own peak memory.
//
//   bench_shapes                 every shape, as a table
//   bench_shapes xml json        only the shapes of these readers
//   bench_shapes --list          the shapes' names
//
// Readers: delimited, fixedwidth, json, xml, vcard, plaintext, xlsx, xls (through an input item,
// as a run reads them), document (a ".transform" file read into a scene), parameter (transform
// options as documents store them) and verify (the Verify rules).
#include "BenchSupport.h"
#include "data/Dataset.h"
#include "data/TextHelpers.h"
#include "graph/BatchSettings.h"
#include "graph/DocumentReader.h"
#include "graph/GraphScene.h"
#include "io/InputNode.h"
#include "io/workbook/Workbook.h"
#include "io/workbook/Worksheet.h"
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
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

long statusKiB(const QByteArray &key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Repeats piece until the text holds about bytes bytes, between head and tail.
QByteArray repeated(const QByteArray &head, const QByteArray &piece, const QByteArray &tail, qint64 bytes)
{
    const qint64 count = std::max<qint64>(1, (bytes - head.size() - tail.size()) / std::max(1, piece.size()));
    return head + piece.repeated(int(count)) + tail;
}

// Pieces numbered from 0 (the number replaces every "#"), until about bytes bytes.
QByteArray numbered(const QByteArray &head, const QByteArray &piece, const QByteArray &tail, qint64 bytes,
                    const QByteArray &separator = QByteArray())
{
    QByteArray text = head;
    text.reserve(int(bytes + 64));
    for (qint64 i = 0; text.size() + tail.size() < bytes; ++i) {
        if (i && !separator.isEmpty())
            text += separator;
        QByteArray copy = piece;
        text += copy.replace('#', QByteArray::number(i));
    }
    return text + tail;
}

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

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

Maker text(std::function<QByteArray(qint64)> make)
{
    return [make](const QString &path, qint64 bytes) { return writeBytes(path, make(bytes)); };
}

Reader input(FileType type)
{
    return [type](const QString &path) {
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
    outcome.rows = scene.nodes().size();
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
        const QString stored = QString::fromUtf8(file.readAll());
        parameter->fromString(stored, 83);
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
        const Dataset &table = sampleInput().dataset();
        VerifyRules value;
        QString stored;
        for (int count = 1000;; count *= 2) {
            value = VerifyRules();
            for (int i = 0; i < count; ++i) {
                const ColumnId column = table.columnId(manyColumns ? i % table.columnCount() : 0);
                value.setColumnRule(column, 1 + i % 40, QStringLiteral("v%1").arg(i), 1, true);
            }
            rules->setValue(verifyRulesToVariant(value));
            stored = rules->toString();
            if (stored.size() >= bytes || count > (1 << 24))
                break;
        }
        return writeBytes(path, stored.toUtf8());
    };
}

// A workbook of one shape, its cell count fitted so that the file is about bytes long.
using SheetFiller = std::function<void(Workbook &book, qint64 count)>;

Maker workbook(bool xlsx, SheetFiller fill)
{
    return [xlsx, fill](const QString &path, qint64 bytes) {
        auto write = [&](qint64 count) {
            std::unique_ptr<Workbook> book = xlsx ? xlCreateXMLBookW() : xlCreateBookW();
            fill(*book, count);
            return book->save(path) ? QFileInfo(path).size() : -1;
        };
        const qint64 trial = 2000;
        const qint64 size = write(trial);
        if (size <= 0)
            return false;
        return write(std::max<qint64>(1, trial * bytes / size)) > 0;
    };
}

QString cellText(qint64 i)
{
    return QStringLiteral("text %1 of the sheet").arg(i);
}

void addWorkbookShapes(QList<Shape> &shapes, bool xlsx)
{
    const QString reader = xlsx ? QStringLiteral("xlsx") : QStringLiteral("xls");
    const Reader read = input(xlsx ? FileType::ExcelXlsx : FileType::ExcelXls);
    // BIFF8 sheets end at 65,536 rows and 256 columns.
    const int maxRows = xlsx ? 1048576 : 65536;
    const int maxColumns = xlsx ? 16384 : 256;
    shapes.append({reader, QStringLiteral("many short records"), workbook(xlsx, [=](Workbook &book, qint64 n) {
                       Worksheet *sheet = book.appendSheet(QStringLiteral("Data"));
                       for (qint64 i = 0; i < n; ++i) {
                           const int row = int(i / 4) % maxRows, column = int(i % 4) + 4 * int(i / 4 / maxRows);
                           sheet->writeNumber(row, column, double(i));
                       }
                   }), read});
    shapes.append({reader, QStringLiteral("very many columns"), workbook(xlsx, [=](Workbook &book, qint64 n) {
                       Worksheet *sheet = book.appendSheet(QStringLiteral("Data"));
                       for (qint64 i = 0; i < n; ++i)
                           sheet->writeNumber(int(i / maxColumns), int(i % maxColumns), double(i));
                   }), read});
    shapes.append({reader, QStringLiteral("huge shared-string table"), workbook(xlsx, [=](Workbook &book, qint64 n) {
                       Worksheet *sheet = book.appendSheet(QStringLiteral("Data"));
                       for (qint64 i = 0; i < n; ++i)
                           sheet->writeText(int(i / 4) % maxRows, int(i % 4) + 4 * int(i / 4 / maxRows), cellText(i));
                   }), read});
    shapes.append({reader, QStringLiteral("many sheets"), workbook(xlsx, [=](Workbook &book, qint64 n) {
                       for (qint64 i = 0; i < std::max<qint64>(1, n / 20); ++i) {
                           Worksheet *sheet = book.appendSheet(QStringLiteral("S%1").arg(i));
                           if (!sheet)
                               break;
                           for (int c = 0; c < 20; ++c)
                               sheet->writeNumber(0, c, double(c));
                       }
                   }), read});
    shapes.append({reader, QStringLiteral("one very long value"), workbook(xlsx, [=](Workbook &book, qint64 n) {
                       // A cell holds at most 32,767 characters: the longest values, many times.
                       Worksheet *sheet = book.appendSheet(QStringLiteral("Data"));
                       for (qint64 i = 0; i < std::max<qint64>(1, n / 200); ++i)
                           sheet->writeText(int(i), 0, cellText(i).repeated(1500).left(32767));
                   }), read});
    shapes.append({reader, QStringLiteral("many merged ranges"), workbook(xlsx, [=](Workbook &book, qint64 n) {
                       Worksheet *sheet = book.appendSheet(QStringLiteral("Data"));
                       for (qint64 i = 0; i < n; ++i) {
                           const int row = int(i / 2) * 2 % maxRows;
                           const int column = int(i % 2) * 2 + 4 * int(i / 2 * 2 / maxRows);
                           if (column + 1 >= maxColumns)
                               break;
                           sheet->writeNumber(row, column, double(i));
                           sheet->addMergedRange({row, row + 1, column, column + 1});
                       }
                   }), read});
    shapes.append({reader, QStringLiteral("many hyperlinks"), workbook(xlsx, [=](Workbook &book, qint64 n) {
                       Worksheet *sheet = book.appendSheet(QStringLiteral("Data"));
                       for (qint64 i = 0; i < n; ++i) {
                           const int row = int(i / 2) % maxRows, column = int(i % 2) + 2 * int(i / 2 / maxRows);
                           sheet->writeText(row, column, QStringLiteral("link %1").arg(i));
                           sheet->addHyperlink(QStringLiteral("https://example.org/%1").arg(i), {row, row, column, column});
                       }
                   }), read});
}

QList<Shape> allShapes()
{
    QList<Shape> shapes;
    const QString delimited = QStringLiteral("delimited");
    const Reader csv = input(FileType::DelimitedText);
    shapes.append({delimited, QStringLiteral("many short records"),
                   text([](qint64 n) { return numbered("a,b\n", "#,x\n", "", n); }), csv});
    shapes.append({delimited, QStringLiteral("one very long line"),
                   text([](qint64 n) { return repeated("", "x", "\n", n); }), csv});
    shapes.append({delimited, QStringLiteral("very many columns"),
                   text([](qint64 n) { return numbered("", "c#", "\n", n / 2, ",") + numbered("", "#", "\n", n / 2, ","); }),
                   csv});
    shapes.append({delimited, QStringLiteral("long run of quotes"),
                   text([](qint64 n) { return repeated("a,b\n\"", "\"\"", "\",x\n", n); }), csv});
    shapes.append({delimited, QStringLiteral("quoted field of many lines"),
                   text([](qint64 n) { return repeated("a,b\n\"", "line\n", "\",x\n", n); }), csv});
    shapes.append({delimited, QStringLiteral("unclosed quote"),
                   text([](qint64 n) { return repeated("a,b\n\"", "x,", "\n", n); }), csv});

    const Reader fixed = input(FileType::FixedWidth);
    shapes.append({QStringLiteral("fixedwidth"), QStringLiteral("many short records"),
                   text([](qint64 n) { return numbered("", "ab  #  \n", "", n); }), fixed});
    shapes.append({QStringLiteral("fixedwidth"), QStringLiteral("one very long line"),
                   text([](qint64 n) { return repeated("", "abcd    ", "\n", n); }), fixed});

    const QString json = QStringLiteral("json");
    const Reader jsonRead = input(FileType::Json);
    shapes.append({json, QStringLiteral("many elements"),
                   text([](qint64 n) { return numbered("[", "{\"a\":#,\"b\":\"x\"}", "]", n, ","); }), jsonRead});
    shapes.append({json, QStringLiteral("very many keys"),
                   text([](qint64 n) { return numbered("{", "\"k#\":#", "}", n, ","); }), jsonRead});
    shapes.append({json, QStringLiteral("repeated keys in an object"),
                   text([](qint64 n) { return numbered("[{", "\"k\":#", "}]", n, ","); }), jsonRead});
    shapes.append({json, QStringLiteral("deep nesting"),
                   text([](qint64 n) { return QByteArray(int(n / 2), '[') + QByteArray(int(n / 2), ']'); }), jsonRead});
    shapes.append({json, QStringLiteral("one very long value"),
                   text([](qint64 n) { return repeated("[{\"a\":\"", "x", "\"}]", n); }), jsonRead});
    shapes.append({json, QStringLiteral("long run of escapes"),
                   text([](qint64 n) { return repeated("[{\"a\":\"", "\\\"\\u00e9", "\"}]", n); }), jsonRead});
    shapes.append({json, QStringLiteral("many lines (JSON lines)"),
                   text([](qint64 n) { return numbered("", "{\"a\":#,\"b\":\"x\"}\n", "", n); }), jsonRead});
    shapes.append({json, QStringLiteral("long array in a record"),
                   text([](qint64 n) { return numbered("[{\"a\":[", "#", "]}]", n, ","); }), jsonRead});

    const QString xml = QStringLiteral("xml");
    const Reader xmlRead = input(FileType::Xml);
    shapes.append({xml, QStringLiteral("many attributes on one element"),
                   text([](qint64 n) { return numbered("<r><e", " a#=\"v\"", "/></r>", n); }), xmlRead});
    shapes.append({xml, QStringLiteral("many elements"),
                   text([](qint64 n) { return numbered("<r>", "<e><a>#</a><b>x</b></e>", "</r>", n); }), xmlRead});
    shapes.append({xml, QStringLiteral("deep nesting"),
                   text([](qint64 n) { return repeated("<r>", "<a>", "", n / 2) + repeated("", "</a>", "</r>", n / 2); }),
                   xmlRead});
    shapes.append({xml, QStringLiteral("very many children"),
                   text([](qint64 n) { return numbered("<r><e>", "<c#>#</c#>", "</e></r>", n); }), xmlRead});
    shapes.append({xml, QStringLiteral("many repeated children"),
                   text([](qint64 n) { return numbered("<r><e>", "<c>#</c>", "</e></r>", n); }), xmlRead});
    shapes.append({xml, QStringLiteral("one very long value"),
                   text([](qint64 n) { return repeated("<r><e>", "x", "</e></r>", n); }), xmlRead});
    shapes.append({xml, QStringLiteral("long run of references"),
                   text([](qint64 n) { return repeated("<r><e>", "&amp;&#233;", "</e></r>", n); }), xmlRead});
    shapes.append({xml, QStringLiteral("long attribute value"),
                   text([](qint64 n) { return repeated("<r><e a=\"", "x&quot;", "\"/></r>", n); }), xmlRead});

    const QString vcard = QStringLiteral("vcard");
    const Reader vcf = input(FileType::VCard);
    shapes.append({vcard, QStringLiteral("many short cards"),
                   text([](qint64 n) { return numbered("", "BEGIN:VCARD\nVERSION:3.0\nFN:n#\nEND:VCARD\n", "", n); }),
                   vcf});
    shapes.append({vcard, QStringLiteral("many properties in a card"),
                   text([](qint64 n) { return numbered("BEGIN:VCARD\nVERSION:3.0\n", "X-P#:v#\n", "END:VCARD\n", n); }),
                   vcf});
    shapes.append({vcard, QStringLiteral("many folded lines"),
                   text([](qint64 n) { return repeated("BEGIN:VCARD\nVERSION:3.0\nNOTE:a", "\n b", "\nEND:VCARD\n", n); }),
                   vcf});
    shapes.append({vcard, QStringLiteral("one very long line"),
                   text([](qint64 n) { return repeated("BEGIN:VCARD\nVERSION:3.0\nNOTE:", "x;", "\nEND:VCARD\n", n); }),
                   vcf});

    const Reader plain = input(FileType::PlainText);
    shapes.append({QStringLiteral("plaintext"), QStringLiteral("many short lines"),
                   text([](qint64 n) { return numbered("", "line #\n", "", n); }), plain});
    shapes.append({QStringLiteral("plaintext"), QStringLiteral("one very long line"),
                   text([](qint64 n) { return repeated("", "x ", "\n", n); }), plain});

    addWorkbookShapes(shapes, true);
    addWorkbookShapes(shapes, false);

    const QString document = QStringLiteral("document");
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE Mirovane>\n<root version=\"83\">";
    shapes.append({document, QStringLiteral("many attributes on one element"),
                   text([head](qint64 n) { return numbered(head + "<notes><note", " a#=\"v\"", "/></notes></root>", n); }),
                   readDocument});
    shapes.append({document, QStringLiteral("many elements"),
                   text([head](qint64 n) { return numbered(head + "<notes>", "<note id=\"#\" x=\"#\" y=\"0\"><text>n</text></note>",
                                                           "</notes></root>", n); }),
                   readDocument});
    shapes.append({document, QStringLiteral("deep nesting"),
                   text([head](qint64 n) { return repeated(head, "<a>", "", n / 2) + repeated("", "</a>", "</root>", n / 2); }),
                   readDocument});
    shapes.append({document, QStringLiteral("one very long value"),
                   text([head](qint64 n) { return repeated(head + "<notes><note id=\"1\"><text>", "x&amp;",
                                                           "</text></note></notes></root>", n); }),
                   readDocument});

    // Options as documents store them: elements joined by U+001F, each percent-encoded.
    struct OptionShape
    {
        ParameterKind kind;
        const char *name;
    };
    const OptionShape options[] = {{ParameterKind::Columns, "columns"},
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
    for (const OptionShape &option : options) {
        shapes.append({QStringLiteral("parameter"), QStringLiteral("%1: many elements").arg(QLatin1String(option.name)),
                       text([](qint64 n) { return numbered("", "#", "", n, "\x1f"); }), storedOption(option.kind)});
        shapes.append({QStringLiteral("parameter"),
                       QStringLiteral("%1: long run of escapes").arg(QLatin1String(option.name)),
                       text([](qint64 n) { return repeated("1\x1f", "%25%1F", "", n); }), storedOption(option.kind)});
    }
    shapes.append({QStringLiteral("verify"), QStringLiteral("many rules on one column"), verifyRules(false),
                   readVerifyRules});
    shapes.append({QStringLiteral("verify"), QStringLiteral("rules on many columns"), verifyRules(true),
                   readVerifyRules});
    return shapes;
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

// In the child: reads the file made for the shape and prints "ms peakKiB ok rows columns message".
int readOne(const QList<Shape> &shapes, int index, const QString &path)
{
    const Shape &shape = shapes.at(index);
    const long before = statusKiB("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    const Outcome outcome = shape.read(path);
    const qint64 elapsed = timer.nsecsElapsed() / 1000;
    QString message = outcome.message.simplified();
    if (message.size() > 90)
        message = message.left(90) + QStringLiteral("...");
    std::printf("%lld %ld %d %lld %lld %s\n", elapsed, statusKiB("VmHWM:") - before, outcome.ok ? 1 : 0,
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
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--one"), QString::number(index), path});
    if (!child.waitForFinished(600000)) {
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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir settingsDir;
    Settings::setCurrent(new Settings(settingsDir.filePath(QStringLiteral("bench.ini"))));
    const QList<Shape> shapes = allShapes();
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() == 3 && arguments.first() == QLatin1String("--one"))
        return readOne(shapes, arguments.at(1).toInt(), arguments.at(2));
    if (arguments.size() == 1 && arguments.first() == QLatin1String("--list")) {
        for (const Shape &shape : shapes)
            std::printf("%s: %s\n", qPrintable(shape.reader), qPrintable(shape.name));
        return 0;
    }

    QTemporaryDir folder;
    const qint64 small = 1 << 20;
    const qint64 large = 10 << 20;
    std::printf("| reader | shape | 1 MB: s | 10 MB: s | ratio | 10 MB: peak MiB (x file) | 10 MB: read |\n");
    std::printf("|---|---|---:|---:|---:|---:|---|\n");
    std::fflush(stdout);
    for (int i = 0; i < shapes.size(); ++i) {
        const Shape &shape = shapes.at(i);
        if (!arguments.isEmpty() && !arguments.contains(shape.reader))
            continue;
        Figures figures[2];
        const qint64 sizes[2] = {small, large};
        for (int s = 0; s < 2; ++s) {
            const QString path = folder.filePath(fileName(shape, sizes[s]));
            if (!shape.make(path, sizes[s])) {
                figures[s].result = QStringLiteral("could not be made");
                continue;
            }
            figures[s] = runChild(i, path);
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
