// Speed and memory of the table core on generated data:
//   python3 ../shared/bench/gen_data.py 1000000 --out bench-data
//   build/bench_dataset bench-data/people-1000000.csv [more.csv ...]
//   build/bench_dataset --columns bench-data/people-1000000.csv   (a column added to a kept table)
//   build/bench_dataset --read FILE...   (only the memory of each file read as an input)
//   build/bench_dataset --read-as FILE   (the file read into a table as an input reads it, its
//       rows made compact as they are read: processor and wall time and the process's peak; one
//       file a process, for the peak)
//   build/bench_dataset --contended         (threads adding texts to one store's columns at once)
//   build/bench_dataset --texts none|column|table|child FILE   (the cells' texts stored and read
//       back: one store a column, one a table, the table's read again through a child; none only
//       splits the file; run under callgrind, each less none)
// Reports bytes per cell of each file read as an input reads it (on every core; the memory the
// allocator holds for it) beside its bytes per cell on disk, and where they go (the list of rows,
// the rows' blocks, each column's texts, the shared number texts); then, given the people table first,
// bytes per cell of a 20-column low-cardinality table (interning on and off), 1M-row sorts by a
// number, a date and a text column, a column summary, and the delimited parser on about 50 MB of
// quoted text.
#include "app/ProcessStart.h"
#include "data/Dataset.h"
#include "data/Parallel.h"
#include "data/ReadTable.h"
#include "data/RowView.h"
#include "data/StaticTexts.h"
#include "data/TableStorage.h"
#include "data/TableTexts.h"
#include "io/DelimitedReader.h"
#include "io/ReadRows.h"
#include "io/TextSource.h"
#include "data/TableAccess.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeData>
#include <QTextStream>

#include <malloc.h>
#include <sys/resource.h>
#ifdef MIROVANE_FAST_ALLOCATOR
#include <mimalloc.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <thread>
#include <unordered_set>
#include <vector>

namespace {

// The timings after the reads pick columns of the people table by number.
const char PeopleHeader[] = "id,first,last,city,country,age,income,joined,email";

// Processor time of this thread: other work on a shared machine does not count.
double cpuSeconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Processor seconds of every thread of the process.
double processCpuSeconds()
{
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// What the allocator holds for the process's objects. mimalloc keeps no per-block count that the
// C library's statistics would see: after it has given back what it can, its committed memory is
// the measure.
size_t heapInUse()
{
#ifdef MIROVANE_FAST_ALLOCATOR
    mi_collect(true);
    size_t elapsed = 0, user = 0, system = 0, resident = 0, peakResident = 0, committed = 0, peakCommitted = 0,
           faults = 0;
    mi_process_info(&elapsed, &user, &system, &resident, &peakResident, &committed, &peakCommitted, &faults);
    return committed;
#else
    malloc_trim(0);
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return {};
    }
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    QStringList lines;
    QString line;
    while (stream.readLineInto(&line))
        lines.append(line);
    return lines;
}

// Twenty columns of low-cardinality texts built from the people rows: first, last, city,
// country, age and the joined date, repeated. Texts come fresh from splitting each line, as a
// reader would make them.
double buildBytesPerCell(const QStringList &lines, int interning)
{
    optimizeForValue = interning ? 0 : 1;
    const int rows = lines.size() - 1;
    const size_t before = heapInUse();
    QElapsedTimer timer;
    timer.start();
    const double cpu = cpuSeconds();
    {
        Dataset d;
        d.setColumnCount(20);
        static const int picks[] = {1, 2, 3, 4, 5, 7};
        for (int r = 1; r <= rows; ++r) {
            const QStringList fields = lines.at(r).split(QLatin1Char(','));
            QStringList row;
            row.reserve(20);
            for (int c = 0; c < 20; ++c)
                row.append(QString(fields.at(picks[c % 6]).constData(), fields.at(picks[c % 6]).size()));
            d.appendRow(row, true);
        }
        d.releaseStringPools();
        const double seconds = cpuSeconds() - cpu;
        const size_t after = heapInUse();
        const double perCell = double(after - before) / (double(rows) * 20);
        std::printf(
            "build 20 columns x %d rows, interning %s: %.2f s processor, %.2f s wall, %.1f bytes per cell\n",
            rows, interning ? "on " : "off", seconds, timer.elapsed() / 1000.0, perCell);
        optimizeForValue = 0;
        return perCell;
    }
}

// What the process has resident, from the proc filesystem: besides the allocator's memory it counts
// the pages of the shared number texts, which live in a block of the program's own.
size_t residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? size_t(fields.at(1).toLongLong()) * 4096 : 0;
}

// The bytes the allocator gives a block: what was asked for, rounded up to its size class.
size_t blockBytes(const void *block)
{
#ifdef MIROVANE_FAST_ALLOCATOR
    return mi_usable_size(block);
#else
    return malloc_usable_size(const_cast<void *>(block));
#endif
}

// Where the bytes of a table read from a file go: the list of row handles, each row's block (the
// allocator's rounding included), and the store's texts, the rest of its chunks and its interning
// index. The blocks' sum is the steady figure: the allocator commits memory a whole segment at a
// time for each thread that allocates, so what it holds beyond the blocks moves by tens of
// megabytes from one read to the next.
void accountTable(const Dataset &table, double cells, size_t heldBytes)
{
    const QVector<CompactRow> &rows = TableStorage::compactRows(table);
    const double list = double(rows.capacity()) * sizeof(CompactRow);
    double rowBlocks = 0;
    std::unordered_set<const void *> seen;
    for (const CompactRow &row : rows) {
        if (const void *block = row.blockKey(); block && seen.insert(block).second)
            rowBlocks += double(blockBytes(block));
    }
    TextChunks::Memory texts;
    for (const TableTexts *layer = TableStorage::texts(table).get(); layer; layer = layer->parent().get()) {
        const TextChunks::Memory own = layer->memory();
        texts.texts += own.texts;
        texts.used += own.used;
        texts.unused += own.unused;
        texts.index += own.index;
        texts.overhead += own.overhead;
    }
    const double store = double(texts.used + texts.unused + texts.index + texts.overhead);
    std::printf("  list of rows %.2f; row blocks %.2f; texts %.2f (chunks' rest %.2f, index %.2f, %zu texts); "
                "blocks in all %.2f, the allocator holds %.2f more\n",
                list / cells, rowBlocks / cells, double(texts.used) / cells, double(texts.unused) / cells,
                double(texts.index) / cells, texts.texts, (list + rowBlocks + store) / cells,
                (double(heldBytes) - list - rowBlocks - store) / cells);
}

bool openInput(QFile &file)
{
    if (file.open(QIODevice::ReadOnly))
        return true;
    std::fprintf(stderr, "cannot open %s\n", qPrintable(file.fileName()));
    return false;
}

// Reads the delimited text as an input reads it.
void readAsInput(QFile &file, ReadRows &rows)
{
    TextSource source(&file, nullptr, true);
    DelimitedReader::parseQuoted(source, DelimitedReader::Options(), rows);
    rows.finish();
}

// The file read as an input reads delimited text, its rows made compact as they are read: the
// memory its table holds per cell, beside what a cell takes in the file.
void readBytesPerCell(const QString &path)
{
    QFile file(path);
    if (!openInput(file))
        return;
    const size_t before = heapInUse();
    const size_t residentBefore = residentBytes();
    QElapsedTimer timer;
    timer.start();
    Dataset table;
    {
        ReadRows rows(false, false, true);
        rows.makeCompact(std::make_shared<TableTexts>());
        readAsInput(file, rows);
        ReadTable::takeCompactRows(table, rows.columnCount(), rows.takeCompactRows(), rows.texts());
    }
    const double seconds = timer.elapsed() / 1000.0;
    const double cells = double(table.rowCount()) * table.columnCount();
    const size_t after = heapInUse();
    const size_t residentAfter = residentBytes();
    std::printf("read %s as an input (%d rows x %d columns): %.2f s wall, %.1f bytes per cell in memory, "
                "%.1f in the file; resident %.1f\n",
                qPrintable(QFileInfo(path).fileName()), table.rowCount(), table.columnCount(), seconds,
                double(after - before) / cells, double(file.size()) / cells,
                (double(residentAfter) - double(residentBefore)) / cells);
    accountTable(table, cells, after - before);
}

// The file read into a table as an input reads it (on every core, its first row the header), its
// rows made compact as they are read: the read's processor and wall time and the process's peak
// resident memory above what it held before.
void readAs(const QString &path)
{
    QFile file(path);
    if (!openInput(file))
        return;
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    const double peakBefore = double(usage.ru_maxrss) / 1024.0;
    const double cpuBefore = processCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    Dataset table;
    {
        ReadRows rows(false, false, true);
        rows.makeCompact(std::make_shared<TableTexts>());
        readAsInput(file, rows);
        ReadTable::takeCompactRows(table, rows.columnCount(), rows.takeCompactRows(), rows.texts());
        table.setHasHeader(true);
    }
    const double cpu = processCpuSeconds() - cpuBefore;
    const double wall = timer.elapsed() / 1000.0;
    getrusage(RUSAGE_SELF, &usage);
    const double cells = double(table.rowCount()) * table.columnCount();
    // The allocator's committed figure moves by whole segments of the reading threads: the peak
    // resident memory is the measure.
    std::printf("read %s as compact rows (%d rows x %d columns): %.2f s processor, %.2f s wall; peak resident "
                "%.1f MiB above the %.1f before (%.1f bytes a cell)\n",
                qPrintable(QFileInfo(path).fileName()), table.rowCount(),
                table.columnCount(), cpu, wall, double(usage.ru_maxrss) / 1024.0 - peakBefore, peakBefore,
                (double(usage.ru_maxrss) / 1024.0 - peakBefore) * 1048576.0 / cells);
}

Dataset loadPeople(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    Dataset d(stream, QLatin1Char(','), 0, false, false, false);
    d.setHasHeader(true);
    d.releaseStringPools();
    return d;
}

void timeSort(const Dataset &people, const QString &name, int key, bool localeAware)
{
    Dataset copy = people;
    QElapsedTimer timer;
    timer.start();
    const double cpu = cpuSeconds();
    QString messages;
    copy.sort({key}, {QStringLiteral("yyyy-MM-dd"), QStringLiteral("d/M/yyyy")}, false, 0, 0, localeAware,
              true, true, &messages);
    std::printf("sort %d rows by %s: %.2f s processor, %.2f s wall (%s)\n", copy.rowCount(), qPrintable(name),
                cpuSeconds() - cpu, timer.elapsed() / 1000.0, qPrintable(messages));
}

// Three keys (number, date, locale-aware text) and an Average rank written into a new column.
void timeRankedSort(const Dataset &people)
{
    Dataset copy = people;
    copy.appendColumn();
    copy.setColumnName(copy.lastColumnIndex(), QStringLiteral("Rank"));
    QElapsedTimer timer;
    timer.start();
    const double cpu = cpuSeconds();
    copy.sort({6, -8, 4}, {QStringLiteral("yyyy-MM-dd")}, true, 1, 0, true, false, true, nullptr);
    std::printf("sort %d rows by age, joined descending and city (locale aware) with Average rank: %.2f s "
                "processor, %.2f s wall\n",
                copy.rowCount(), cpuSeconds() - cpu, timer.elapsed() / 1000.0);
}

// A column appended to a copy of a kept table, whose rows are all shared with it, three times
// each way in turn: as the rows were grown before (the list and then each row copied on the
// calling thread), and Dataset::appendColumn on one core and on every core.
void timeAppendColumn(const Dataset &people)
{
    struct Way
    {
        const char *label;
        int threads; // -1: the rows grown one after another here
    };
    for (int round = 0; round < 3; ++round) {
        for (const Way way : {Way{"row after row on this thread", -1}, Way{"appendColumn on one core", 1},
                              Way{"appendColumn on every core", 0}}) {
            Dataset copy = people;
            Parallel::setThreadLimit(std::max(0, way.threads));
            QElapsedTimer timer;
            timer.start();
            const double cpu = processCpuSeconds();
            if (way.threads < 0) {
                RowList rows = takeRowList(copy);
                const RowPlaces places = rows.places();
                for (int r = 0; r < rows.size(); ++r)
                    places.edit(r).appendText(QString());
                setRowList(copy, std::move(rows));
            } else {
                copy.appendColumn();
            }
            std::printf("column appended to a copy of %d rows, %s: %.2f s processor, %.2f s wall\n",
                        copy.rowCount(), way.label, processCpuSeconds() - cpu, timer.elapsed() / 1000.0);
            Parallel::setThreadLimit(0);
        }
    }
}

void timeClipboard(const Dataset &people)
{
    Dataset part = people;
    part.setRowCount(111112); // about a million cells
    QElapsedTimer timer;
    timer.start();
    const double cpu = cpuSeconds();
    QMimeData *data = part.toMimeData(0);
    std::printf("clipboard data of %d cells (text, HTML, text/csv): %.2f s processor, %.2f s wall\n",
                part.rowCount() * part.columnCount(), cpuSeconds() - cpu, timer.elapsed() / 1000.0);
    delete data;
}

void timeSummary(const Dataset &people, int column, const QString &name)
{
    QElapsedTimer timer;
    timer.start();
    const double cpu = cpuSeconds();
    ColumnSummary summary;
    ColumnSummaryOptions options;
    options.topCount = 10;
    options.makeMostFrequentText = true;
    options.checkDates = true;
    options.dateFormats = QStringList{QStringLiteral("yyyy-MM-dd")};
    options.computeStatistics = true;
    QList<RowIndex> rows;
    for (int r = 0; r < people.rowCount(); ++r)
        rows.append(RowIndex(r));
    people.columnSummary(summary, column, rows, options);
    std::printf("summary of %s over %d rows: %.2f s processor, %.2f s wall (distinct %d, most frequent %s)\n",
                qPrintable(name), people.rowCount(), cpuSeconds() - cpu, timer.elapsed() / 1000.0,
                summary.distinctCount, qPrintable(summary.mostFrequentText));
}

void timeParser(const QStringList &lines)
{
    // Every field quoted, with a doubled quote in one field per row, to about 50 MB.
    QByteArray text;
    text.reserve(52 * 1024 * 1024);
    for (int i = 0; text.size() < 50 * 1024 * 1024; ++i) {
        const QStringList fields = lines.at(1 + i % (lines.size() - 1)).split(QLatin1Char(','));
        QString row;
        for (int f = 0; f < fields.size(); ++f) {
            if (f > 0)
                row += QLatin1Char(',');
            row += QLatin1Char('"') + fields.at(f) + (f == 1 ? QStringLiteral("\"\"x") : QString()) +
                   QLatin1Char('"');
        }
        row += QLatin1String("\r\n");
        text += row.toUtf8();
    }
    // The first run also pays for taking fresh memory from the system; the second reuses it,
    // as a long-running program does.
    for (const char *run : {"first", "second"}) {
        QBuffer buffer(&text);
        buffer.open(QIODevice::ReadOnly);
        QTextStream stream(&buffer);
        stream.setCodec("UTF-8");
        QElapsedTimer timer;
        timer.start();
        const double cpu = cpuSeconds();
        const Dataset d(stream, QLatin1Char(','), 0, false, false, false);
        const double seconds = cpuSeconds() - cpu;
        const double wall = timer.elapsed() / 1000.0;
        std::printf("parse %.1f MB quoted text (%d rows), %s run: %.2f s processor (%.0f MB/s), %.2f s wall "
                    "(%.0f MB/s)\n",
                    text.size() / 1048576.0, d.rowCount(), run, seconds, text.size() / 1048576.0 / seconds,
                    wall, text.size() / 1048576.0 / wall);
    }
}

// Every cell's text of a file of plain comma-separated fields stored, column by column as a
// reader stores them (looked up while the column interns, appended through a run once it gave
// up), then read back twice; "child" reads the second time through a child of the table's store.
// Prints a sum of the lengths read, the same for every way.
int storeTexts(const QString &way, const QString &path)
{
    const QStringList lines = readLines(path);
    std::vector<std::vector<QString>> columns;
    for (int l = 1; l < lines.size(); ++l) {
        const QVector<QStringRef> fields = lines[l].splitRef(QLatin1Char(','));
        if (columns.size() < size_t(fields.size()))
            columns.resize(size_t(fields.size()));
        for (int c = 0; c < fields.size(); ++c)
            columns[size_t(c)].push_back(fields[c].toString());
    }
    std::vector<std::vector<quint32>> ids(columns.size());
    quint64 sum = 0;
    auto readBack = [&](const TextChunks &texts, size_t column) {
        for (quint32 id : ids[column])
            sum += quint64(texts.text(id).size());
    };
    if (way == QLatin1String("column")) {
        // A store of one column for each column.
        std::vector<std::shared_ptr<TableTexts>> stores;
        for (size_t c = 0; c < columns.size(); ++c) {
            stores.push_back(std::make_shared<TableTexts>());
            TableTexts &texts = *stores.back();
            TableTexts::Run run;
            const TableTexts::Column column = texts.column(0);
            for (const QString &text : columns[c])
                ids[c].push_back(column.interning() ? texts.add(column, text) : texts.append(run, text));
            texts.giveBack(run);
        }
        for (int pass = 0; pass < 2; ++pass) {
            for (size_t c = 0; c < columns.size(); ++c)
                readBack(*stores[c], c);
        }
    } else if (way == QLatin1String("table") || way == QLatin1String("child")) {
        auto texts = std::make_shared<TableTexts>();
        for (size_t c = 0; c < columns.size(); ++c) {
            TableTexts::Run run;
            const TableTexts::Column column = texts->column(int(c));
            for (const QString &text : columns[c])
                ids[c].push_back(column.interning() ? texts->add(column, text) : texts->append(run, text));
            texts->giveBack(run);
        }
        for (size_t c = 0; c < columns.size(); ++c)
            readBack(*texts, c);
        const std::shared_ptr<TableTexts> reader = way == QLatin1String("child") ? TableTexts::child(texts) : texts;
        for (size_t c = 0; c < columns.size(); ++c)
            readBack(*reader, c);
    } else if (way != QLatin1String("none")) {
        std::fprintf(stderr, "--texts: none, column, table or child\n");
        return 1;
    }
    std::printf("%s: %zu columns, %llu characters read back\n", qPrintable(way), columns.size(),
                static_cast<unsigned long long>(sum));
    return 0;
}

// Threads adding texts through one store's interning columns at once, as readers' builders and
// a table's editors do: each of threads adds perThread texts of 1,000 distinct ones (found nearly
// always) or of 100,000 (one in five new), through one column or through a column of its own.
// Prints the processor and wall time of the best of five runs, and the texts stored.
void contendedAdds()
{
    const int threads = 8, perThread = 500000;
    struct Case
    {
        const char *name;
        bool ownColumns;
        int distinct; // distinct texts each column sees; 0: each thread's own, all new
    };
    const Case cases[] = {
        {"one column, 1,000 distinct texts", false, 1000},
        {"a column each, 1,000 distinct texts", true, 1000},
        {"one column, 100,000 distinct texts", false, 100000},
        {"a column each, 100,000 distinct texts", true, 100000},
    };
    // The texts made before the timing, so that only the adds are timed.
    std::vector<std::vector<QString>> texts(threads);
    for (const Case &one : cases) {
        for (int t = 0; t < threads; ++t) {
            texts[size_t(t)].clear();
            for (int i = 0; i < perThread; ++i) {
                const quint32 n = quint32(i) * 2654435761u + quint32(t) * 40503u;
                texts[size_t(t)].push_back(QStringLiteral("text %1").arg(n % quint32(one.distinct)));
            }
        }
        double bestCpu = 0, bestWall = 0;
        size_t stored = 0;
        for (int run = 0; run < 5; ++run) {
            TableTexts store;
            std::atomic<int> waiting{threads + 1};
            std::vector<std::thread> running;
            for (int t = 0; t < threads; ++t) {
                running.emplace_back([&, t] {
                    const TableTexts::Column column = store.column(one.ownColumns ? t : 0);
                    waiting.fetch_sub(1);
                    while (waiting.load() > 0)
                        std::this_thread::yield();
                    for (const QString &text : texts[size_t(t)])
                        store.add(column, text);
                });
            }
            while (waiting.load() > 1)
                std::this_thread::yield();
            const double cpu = processCpuSeconds();
            QElapsedTimer timer;
            timer.start();
            waiting.fetch_sub(1);
            for (std::thread &thread : running)
                thread.join();
            const double seconds = processCpuSeconds() - cpu;
            if (run == 0 || seconds < bestCpu) {
                bestCpu = seconds;
                bestWall = timer.elapsed() / 1000.0;
            }
            stored = store.memory().texts;
        }
        std::printf("%d threads x %d adds, %s: %.3f s processor, %.3f s wall (best of 5); %zu texts stored\n",
                    threads, perThread, one.name, bestCpu, bestWall, stored);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    startProcess();
    qSetGlobalQHashSeed(0);
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    if (argc >= 3 && QByteArray(argv[1]) == "--read") {
        for (int i = 2; i < argc; ++i)
            readBytesPerCell(QString::fromLocal8Bit(argv[i]));
        return 0;
    }
    if (argc == 3 && QByteArray(argv[1]) == "--read-as") {
        readAs(QString::fromLocal8Bit(argv[2]));
        return 0;
    }
    if (argc == 2 && QByteArray(argv[1]) == "--contended") {
        contendedAdds();
        return 0;
    }
    if (argc == 4 && QByteArray(argv[1]) == "--texts")
        return storeTexts(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc == 3 && QByteArray(argv[1]) == "--columns") {
        const Dataset people = loadPeople(QString::fromLocal8Bit(argv[2]));
        timeAppendColumn(people);
        return 0;
    }
    const QString path =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("bench-data/people-1000000.csv");

    for (int i = 1; i < argc; ++i)
        readBytesPerCell(QString::fromLocal8Bit(argv[i]));
    {
        const QStringList lines = readLines(path);
        if (lines.size() < 2)
            return 1;
        if (lines.first() != QLatin1String(PeopleHeader)) {
            std::printf("%s is not the people table: its timings are left out\n", qPrintable(path));
            return 0;
        }
        buildBytesPerCell(lines, true);
        buildBytesPerCell(lines, false);
        timeParser(lines);
    }

    QElapsedTimer timer;
    timer.start();
    const Dataset people = loadPeople(path);
    std::printf("read %s: %d rows in %.2f s\n", qPrintable(path), people.rowCount(),
                timer.elapsed() / 1000.0);
    timeSort(people, QStringLiteral("income (number)"), 7, false);
    timeSort(people, QStringLiteral("joined (date) descending"), -8, false);
    timeSort(people, QStringLiteral("last name (text)"), 3, false);
    timeSort(people, QStringLiteral("city (text, locale aware)"), 4, true);
    timeSort(people, QStringLiteral("email (unique text)"), 9, false);
    timeRankedSort(people);
    timeAppendColumn(people);
    timeSummary(people, 3, QStringLiteral("city"));
    timeSummary(people, 6, QStringLiteral("income"));
    timeSummary(people, 7, QStringLiteral("joined"));
    timeClipboard(people);
    return 0;
}
