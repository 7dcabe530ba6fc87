// Reads benchmark tables through an input item, single-threaded, and reports time and memory.
//
//   python3 gen_data.py 1000000 --out DIR
//   bench_input DIR/people-1000000.csv
//   bench_input --read FILE FILETYPE [ENCODING]   # one file, of the file type's number
//   bench_input --json DIR/people-N.json          # a JSON array of N records, then of 4N
//   bench_input --xml DIR/people-N.csv XMLDIR     # XML of N records, then of 4N
//
// For the delimited file given it also writes and reads, in a temporary folder: the same file
// with every field quoted, a JSON array of 200,000 objects made from its first rows, an xlsx
// sheet of 200,000 rows x 20 columns and an xls workbook of 100,000 rows x 20 columns in two
// sheets. Each read runs in a child process of its own so that every figure has its own peak
// memory. --hostile reads damaged and hostile files and reports how each
// ended. --wide DIR reads and writes back tables of the same ten million values in four shapes
// (10 x 1,000,000, 5,000 x 2,000, 50,000 x 2 and one line of 3,300,000 values): a wide table
// should cost about what the tall one does. --xml people-N.csv DIR writes the table's rows as XML
// of N and 4N records into DIR, each also after a document type, and reads them: straight from
// the bytes, and by the stream reader.
#include "app/ProcessStart.h"
#include "BenchSupport.h"
#include "app/Application.h"
#include "data/Dataset.h"
#include "io/DelimitedReader.h"
#include "io/InputNode.h"
#include "io/TextWriters.h"
#include "io/workbook/Workbook.h"
#include "io/workbook/Worksheet.h"
#include "settings/FileType.h"
#include "settings/Settings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

#include <sys/resource.h>

namespace {

// Processor time of this process so far, in milliseconds: on a busy machine it says more than
// the wall clock about the read itself.
qint64 cpuMilliseconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

// Reads one file through an input item, in the encoding named (Automatic when none), and prints
// one line.
int readOne(const QString &path, int fileType, const QString &encoding = QString())
{
    QElapsedTimer timer;
    timer.start();
    const qint64 cpuStart = cpuMilliseconds();
    InputNode node(fileType, path, QString(), QString());
    if (!encoding.isEmpty())
        node.setEncoding(encoding);
    node.process(false, false);
    const qint64 elapsed = timer.elapsed();
    const qint64 cpu = cpuMilliseconds() - cpuStart;
    QString messages = node.warnings().join(QStringLiteral(" | "));
    if (messages.size() > 160)
        messages = messages.left(160) + QStringLiteral("...");
    std::printf("%-28s %-10s %9d rows x %3d columns in %6lld ms (cpu %6lld ms), peak %4ld MiB%s%s\n",
                qPrintable(QFileInfo(path).fileName()), qPrintable(nodeStatusName(node.status())),
                node.dataset().rowCount(), node.dataset().columnCount(), elapsed, cpu,
                bench::statusKiB("VmHWM:") / 1024, messages.isEmpty() ? "" : "  ",
                qPrintable(messages));
    std::fflush(stdout);
    return node.status() == NodeStatus::UpToDate ? 0 : 2;
}

// A table of small numbers that repeat within and across columns, its first line the header.
bool writeShape(const QString &path, int columns, int rows, bool header)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray line;
    if (header) {
        for (int c = 0; c < columns; ++c) {
            if (c)
                line += ',';
            line += 'c' + QByteArray::number(c);
        }
        file.write(line + '\n');
    }
    for (int r = 0; r < rows; ++r) {
        line.clear();
        for (int c = 0; c < columns; ++c) {
            if (c)
                line += ',';
            line += QByteArray::number((qint64(r) * 7919 + qint64(c) * 104729) % 1000);
        }
        file.write(line + '\n');
    }
    return true;
}

// Reads one file through an input item, writes its table back as comma-separated text and prints
// one line with both times.
int readAndWrite(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    InputNode node(int(FileType::DelimitedText), path, QString(), QString());
    node.process(false, false);
    const qint64 read = timer.restart();
    QTemporaryDir folder;
    QSaveFile out(folder.filePath(QStringLiteral("out.csv")));
    if (!out.open(QIODevice::WriteOnly))
        return 1;
    {
        QTextStream stream(&out);
        WriteOptions options;
        options.bom = false;
        options.lineEnding = LineEnding::Unix;
        writeDelimited(stream, node.dataset(), options);
    }
    out.commit();
    const qint64 written = timer.elapsed();
    std::printf("%-22s %-10s %8d rows x %8d columns: read %6lld ms, write %6lld ms, peak %5ld MiB\n",
                qPrintable(QFileInfo(path).fileName()), qPrintable(nodeStatusName(node.status())),
                node.dataset().rowCount(), node.dataset().columnCount(), read, written,
                bench::statusKiB("VmHWM:") / 1024);
    std::fflush(stdout);
    return 0;
}

bool writeQuoted(const QString &from, const QString &to)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    while (!in.atEnd()) {
        QByteArray line = in.readLine();
        if (line.endsWith('\n'))
            line.chop(1);
        out.write("\"" + line.replace(',', "\",\"") + "\"\n");
    }
    return true;
}

bool writeJson(const QString &from, const QString &to, int objects)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    const QList<QByteArray> names = in.readLine().trimmed().split(',');
    out.write("[\n");
    for (int i = 0; i < objects && !in.atEnd(); ++i) {
        const QList<QByteArray> values = in.readLine().trimmed().split(',');
        QByteArray object = i ? ",\n{" : "{";
        for (int c = 0; c < names.size() && c < values.size(); ++c) {
            if (c)
                object += ',';
            object += '"' + names.at(c) + "\":\"" + values.at(c) + '"';
        }
        out.write(object + '}');
    }
    out.write("\n]\n");
    return true;
}

// The delimited file's rows as XML, one element a record and a child a column, the rows taken
// again from the first until there are as many records as asked; after a document type (which
// the stream reader alone reads) when streamReader is set.
bool writeXml(const QString &from, const QString &to, int records, bool streamReader)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    const QList<QByteArray> names = in.readLine().trimmed().split(',');
    const qint64 firstRow = in.pos();
    out.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    if (streamReader)
        out.write("<!DOCTYPE root>\n");
    out.write("<root>\n");
    for (int i = 0; i < records; ++i) {
        if (in.atEnd() && !in.seek(firstRow))
            return false;
        const QList<QByteArray> values = in.readLine().trimmed().split(',');
        QByteArray record = "  <record>";
        for (int c = 0; c < names.size() && c < values.size(); ++c)
            record += '<' + names.at(c) + '>' + values.at(c) + "</" + names.at(c) + '>';
        out.write(record + "</record>\n");
    }
    out.write("</root>\n");
    return true;
}

// The first rows of the delimited file as numbers and texts, its columns repeated up to the
// count; rows past rowsPerSheet go on in further sheets (an xls sheet holds 65,536 rows).
bool writeWorkbook(std::unique_ptr<Workbook> book, const QString &from, const QString &to, int rows, int columns,
                   int rowsPerSheet)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    Worksheet *sheet = nullptr;
    for (int r = 0; r < rows && !in.atEnd(); ++r) {
        if (r % rowsPerSheet == 0)
            sheet = book->appendSheet(QStringLiteral("Data%1").arg(r / rowsPerSheet + 1));
        const int row = r % rowsPerSheet;
        const QList<QByteArray> values = in.readLine().trimmed().split(',');
        for (int c = 0; c < columns; ++c) {
            const QByteArray &value = values.at(c % values.size());
            bool number = false;
            const double x = value.toDouble(&number);
            if (number && r > 0)
                sheet->writeNumber(row, c, x);
            else
                sheet->writeText(row, c, QString::fromUtf8(value));
        }
    }
    return book->save(to);
}

QByteArray deepJson(int depth)
{
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

// Damaged and hostile inputs: each must end in Error or with warnings, never crash or hang.
int hostile(const QString &folder)
{
    struct Case
    {
        const char *name;
        int type;
        std::function<QByteArray()> bytes;
    };
    const QList<Case> cases = {
        {"truncated.json", int(FileType::Json), [] { return QByteArray("[{\"a\":1},{\"a\":"); }},
        {"deep.json", int(FileType::Json), [] { return deepJson(100000); }},
        {"deep.xml", int(FileType::Xml), [] { return QByteArray("<a>").repeated(200000) + QByteArray("</a>").repeated(200000); }},
        {"laughs.xml", int(FileType::Xml),
         [] {
             QByteArray text = "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\">";
             QByteArray previous = "a";
             for (int i = 0; i < 12; ++i) {
                 const QByteArray name = "e" + QByteArray::number(i);
                 text += "<!ENTITY " + name + " \"" + ("&" + previous + ";").repeated(10) + "\">";
                 previous = name;
             }
             return text + "]><r><x>&" + previous + ";</x></r>";
         }},
        {"external.xml", int(FileType::Xml),
         [] { return QByteArray("<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r><v>&x;</v></r>"); }},
        {"binary.csv", int(FileType::DelimitedText),
         [] {
             QByteArray bytes(4 << 20, '\0');
             quint32 x = 1;
             for (char &c : bytes) {
                 x = x * 214013 + 2531011;
                 c = char(x >> 16);
             }
             return bytes;
         }},
        {"wrong_encoding.json", int(FileType::Json), [] { return QByteArray("[{\"a\":\"\xff\xfe\x80\"}]"); }},
        {"bomb.xlsx", int(FileType::ExcelXlsx), [] { return QByteArray("PK\x03\x04 not really a zip"); }},
    };
    int failures = 0;
    for (const Case &c : cases) {
        const QString path = QDir(folder).filePath(QString::fromLatin1(c.name));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(c.bytes());
        file.close();
        readOne(path, c.type);
    }
    // One line of 1 GiB, written in pieces.
    const QString line = QDir(folder).filePath(QStringLiteral("one_line_1gib.csv"));
    {
        QFile file(line);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        const QByteArray piece(1 << 20, 'x');
        for (int i = 0; i < 1024; ++i)
            file.write(piece);
    }
    readOne(line, int(FileType::DelimitedText));
    QFile::remove(line);
    return failures;
}

// A JSON array of records written four times over into one array, as a table of 4N rows.
bool writeJsonFourTimes(const QString &from, const QString &to)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray text = in.readAll();
    const int open = text.indexOf('[');
    const int close = text.lastIndexOf(']');
    if (open < 0 || close < open)
        return false;
    const QByteArray records = QByteArray::fromRawData(text.constData() + open + 1, close - open - 1);
    out.write("[");
    for (int i = 0; i < 4; ++i) {
        if (i)
            out.write(",");
        out.write(records);
    }
    out.write("]\n");
    return true;
}

int runChild(const QStringList &arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    child.waitForFinished(-1);
    return child.exitCode();
}

} // namespace

int main(int argc, char *argv[])
{
    startProcess();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir settingsDir;
    Settings::setCurrent(new Settings(settingsDir.filePath(QStringLiteral("bench.ini"))));
    QStringList arguments = app.arguments().mid(1);
    // BENCH_ONE_THREAD=1 reads delimited text on one thread, to set the parallel read beside it.
    if (qEnvironmentVariableIntValue("BENCH_ONE_THREAD") == 1)
        DelimitedReader::setParallelBlockBytes(0);
    if ((arguments.size() == 3 || arguments.size() == 4) && arguments.first() == QLatin1String("--read"))
        return readOne(arguments.at(1), arguments.at(2).toInt(), arguments.value(3));
    if (arguments.size() == 2 && arguments.first() == QLatin1String("--hostile"))
        return hostile(arguments.at(1));
    // --json FILE: the JSON array of records given (N rows), then the same records four times
    // over (4N), each read in a child process of its own.
    if (arguments.size() == 2 && arguments.first() == QLatin1String("--json")) {
        QTemporaryDir temporary;
        const QString fourTimes = temporary.filePath(QStringLiteral("four-times.json"));
        if (!writeJsonFourTimes(arguments.at(1), fourTimes))
            return 1;
        runChild({QStringLiteral("--read"), arguments.at(1), QString::number(int(FileType::Json))});
        return runChild({QStringLiteral("--read"), fourTimes, QString::number(int(FileType::Json))});
    }
    if (arguments.size() == 2 && arguments.first() == QLatin1String("--read-write"))
        return readAndWrite(arguments.at(1));
    if (arguments.size() == 2 && arguments.first() == QLatin1String("--wide")) {
        struct Shape
        {
            const char *name;
            int columns;
            int rows;
            bool header;
        };
        const Shape shapes[] = {{"tall-10x1000000.csv", 10, 1000000, true},
                                {"wide-5000x2000.csv", 5000, 2000, true},
                                {"wide-50000x2.csv", 50000, 2, true},
                                {"one-line-3300000.csv", 3300000, 1, false}};
        for (const Shape &shape : shapes) {
            const QString path = QDir(arguments.at(1)).filePath(QString::fromLatin1(shape.name));
            if (!QFileInfo::exists(path) && !writeShape(path, shape.columns, shape.rows, shape.header))
                return 1;
            runChild({QStringLiteral("--read-write"), path});
        }
        return 0;
    }

    // XML of the delimited file's N rows and of 4N, read straight and by the stream reader.
    if (arguments.size() == 3 && arguments.first() == QLatin1String("--xml")) {
        const QString csv = arguments.at(1);
        const int n = int(QFileInfo(csv).completeBaseName().section(QLatin1Char('-'), -1).toInt());
        if (n <= 0)
            return 1;
        for (const int records : {n, 4 * n}) {
            for (const bool streamReader : {false, true}) {
                const QString path = QDir(arguments.at(2)).filePath(
                    QStringLiteral("records-%1%2.xml").arg(records).arg(streamReader ? "-doctype" : ""));
                if (!QFileInfo::exists(path) && !writeXml(csv, path, records, streamReader))
                    return 1;
                runChild({QStringLiteral("--read"), path, QString::number(int(FileType::Xml))});
            }
        }
        return 0;
    }

    if (arguments.isEmpty()) {
        std::fprintf(stderr, "usage: bench_input people-N.csv [--keep DIR]\n       bench_input --hostile DIR\n"
                             "       bench_input --wide DIR\n       bench_input --json FILE.json\n"
                             "       bench_input --xml people-N.csv DIR\n");
        return 1;
    }
    const QString csv = arguments.first();
    QTemporaryDir temporary;
    const QString folder = arguments.size() == 3 && arguments.at(1) == QLatin1String("--keep") ? arguments.at(2)
                                                                                             : temporary.path();
    const QString quoted = QDir(folder).filePath(QStringLiteral("quoted.csv"));
    const QString json = QDir(folder).filePath(QStringLiteral("objects-200000.json"));
    const QString xlsx = QDir(folder).filePath(QStringLiteral("sheet-200000x20.xlsx"));
    if (!QFileInfo::exists(quoted) && !writeQuoted(csv, quoted))
        return 1;
    if (!QFileInfo::exists(json) && !writeJson(csv, json, 200000))
        return 1;
    if (!QFileInfo::exists(xlsx) && !writeWorkbook(xlCreateXMLBookW(), csv, xlsx, 200000, 20, 200000))
        return 1;
    // 100,000 rows of 20 columns in two sheets; reading the first loads the whole workbook.
    const QString xls = QDir(folder).filePath(QStringLiteral("sheets-100000x20.xls"));
    if (!QFileInfo::exists(xls) && !writeWorkbook(xlCreateBookW(), csv, xls, 100000, 20, 50000))
        return 1;
    runChild({QStringLiteral("--read"), csv, QString::number(int(FileType::DelimitedText))});
    runChild({QStringLiteral("--read"), quoted, QString::number(int(FileType::DelimitedText))});
    runChild({QStringLiteral("--read"), json, QString::number(int(FileType::Json))});
    runChild({QStringLiteral("--read"), xlsx, QString::number(int(FileType::ExcelXlsx))});
    runChild({QStringLiteral("--read"), xls, QString::number(int(FileType::ExcelXls))});
    return 0;
}
