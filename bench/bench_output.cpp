// Times the dataset writers on the people table of gen_data.py:
//   python3 ../shared/bench/gen_data.py 1000000 --out bench-data
//   build/bench_output bench-data/people-1000000.csv [formats...]
// Formats: csv json xml xlsx html md yaml (default: csv json xml xlsx); csv1 is csv on one thread.
#include "app/ProcessStart.h"
#include "data/Dataset.h"
#include "data/Parallel.h"
#include "io/ExcelSheetWriter.h"
#include "io/JsonWriter.h"
#include "io/TextWriters.h"
#include "io/XmlWriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <ctime>

namespace {

// Splits at each comma and knows nothing of quotes, so it suits only tables whose cells hold no
// commas, quotes or line breaks. Empty cells are kept: "a,,b" gives three. The first line sets the
// column count and header before a row is added; a file that can't be opened gives an empty table.
Dataset readPlainCsv(const QString &path)
{
    Dataset table;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return table;
    QTextStream in(&file);
    // Must come before the first read; otherwise Qt 5 decodes the text with the codec of the
    // system's locale.
    in.setCodec("UTF-8");
    QString line;
    bool first = true;
    while (in.readLineInto(&line)) {
        const QStringList cells = line.split(QLatin1Char(','));
        if (first) {
            table.setColumnCount(cells.size());
            table.setHeader(cells);
            first = false;
        } else {
            table.appendRow(cells);
        }
    }
    return table;
}

// Processor time of this process, in milliseconds: on a busy machine it says more than the clock.
qint64 cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    // Whole seconds and the nanosecond rest are joined and rounded down: 2 s and 345,678,901 ns
    // give 2345. The clock adds up all threads of the process, so with several threads the result
    // can exceed the wall time.
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Returns the kernel's line as it stands, without its line end, or "?" where it can't be read, so
// the benchmark still runs on a system without /proc.
QByteArray loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("?");
    return f.readAll().trimmed();
}

// Wall and processor time of writing the text, and of the commit (which waits for the disk).
template <typename Write>
void timeText(const char *name, const QString &path, Write write)
{
    QElapsedTimer timer;
    timer.start();
    const qint64 cpu = cpuMs();
    // QSaveFile writes to a temporary file and puts it at the path only on commit, so the size of
    // the result can be read only after that.
    QSaveFile file(path);
    file.open(QIODevice::WriteOnly);
    {
        // The inner block ends the stream's life before the file is committed: its destructor
        // flushes the last buffered text into the file. Without the block the tail would be
        // missing at commit and the writing time would be too short.
        QTextStream stream(&file);
        write(stream);
    }
    const qint64 written = timer.elapsed();
    const qint64 writtenCpu = cpuMs() - cpu;
    const bool ok = file.commit();
    // The first pair of times covers writing and commit, the pair in brackets the writing alone.
    // With 900 ms and "writing 600 ms", the commit took about 300 ms.
    std::printf("%-5s %8lld ms  (cpu %lld ms; writing %lld ms, cpu %lld ms)  %10lld bytes%s\n", name,
                timer.elapsed(), cpuMs() - cpu, written, writtenCpu, QFileInfo(path).size(),
                ok ? "" : "  (write failed)");
}

} // namespace

int main(int argc, char *argv[])
{
    startProcess();
    QCoreApplication app(argc, argv);
    // Drops the program name, so the first entry is the table and the rest are formats.
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: bench_output people-N.csv [csv csv1 json xml xlsx html md yaml]\n");
        return 2;
    }
    QStringList formats = args.mid(1);
    if (formats.isEmpty())
        formats = QStringList{"csv", "json", "xml", "xlsx"};

    std::printf("load average at start: %s\n", loadAverage().constData());
    QElapsedTimer timer;
    timer.start();
    const Dataset table = readPlainCsv(args.first());
    std::printf("read  %8lld ms  %d rows x %d columns\n", timer.elapsed(), table.rowCount(), table.columnCount());

    // The folder and the files written into it are deleted when main returns.
    QTemporaryDir dir;
    // UTF-8 with a byte-order mark and Windows line ends; JSON without the mark.
    WriteOptions options;
    options.lineEnding = LineEnding::Windows;
    // A name that matches none of the branches is skipped without a message. qAsConst keeps the
    // loop from detaching the list.
    for (const QString &format : qAsConst(formats)) {
        const QString path = dir.filePath("out." + format);
        if (format == "csv" || format == "csv1") {
            // The limit outlasts the call, so it goes back to 0 after the write; otherwise "csv1
            // json" would leave json under the one-thread limit too.
            Parallel::setThreadLimit(format == "csv1" ? 1 : 0);
            timeText(format == "csv" ? "csv" : "csv1", path, [&](QTextStream &s) {
                writeDelimited(s, table, options);
            });
            Parallel::setThreadLimit(0);
        } else if (format == "json") {
            // Works on a copy, so the missing mark and the column types don't carry over to the
            // formats that follow.
            WriteOptions json = options;
            json.bom = false;
            // Columns 0, 5 and 6 are id, age and income in the people table. The xlsx branch uses
            // the same three, so a change in the table's column order must be made in both.
            for (int c = 0; c < table.columnCount(); ++c)
                json.jsonTypes.insert(c, c == 0 || c == 5 || c == 6 ? JsonValueType::Number : JsonValueType::String);
            int issues = 0;
            timeText("json", path, [&](QTextStream &s) { writeJson(s, table, json, &issues, nullptr); });
        } else if (format == "xml") {
            timeText("xml", path, [&](QTextStream &s) { writeXml(s, table, options); });
        } else if (format == "html") {
            WriteOptions html = options;
            html.title = "t";
            timeText("html", path, [&](QTextStream &s) { writeHtml(s, table, html); });
        } else if (format == "md") {
            timeText("md", path, [&](QTextStream &s) { writeMarkdown(s, table, options); });
        } else if (format == "yaml") {
            timeText("yaml", path, [&](QTextStream &s) { writeYaml(s, table, options); });
        } else if (format == "xlsx") {
            WriteOptions sheet = options;
            for (int c = 0; c < table.columnCount(); ++c)
                sheet.excelFormats.insert(c, c == 0 || c == 5 || c == 6 ? ExcelCellFormat::Number
                                                                         : ExcelCellFormat::Text);
            // This writer takes a path instead of a text stream, so timeText can't be used and the
            // line shows no separate writing time. The timer from reading the table is started
            // afresh.
            timer.restart();
            const qint64 cpu = cpuMs();
            QString error;
            const bool ok = writeExcelSheet(FileType::ExcelXlsx, path, table, sheet, &error);
            std::printf("xlsx  %8lld ms  (cpu %lld ms)  %10lld bytes%s\n", timer.elapsed(), cpuMs() - cpu,
                        QFileInfo(path).size(), ok ? "" : qPrintable("  " + error));
        }
    }
    std::printf("load average at end: %s\n", loadAverage().constData());
    return 0;
}
