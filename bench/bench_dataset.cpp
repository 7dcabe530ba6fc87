// Speed and memory of the table core on generated data:
//   python3 ../shared/bench/gen_data.py 1000000 --out bench-data
//   build/bench_dataset bench-data/people-1000000.csv [more.csv ...]
//   build/bench_dataset --columns bench-data/people-1000000.csv   (a column added to a kept table)
//   build/bench_dataset --read FILE...   (only the memory of each file read as an input)
// Reports bytes per cell of each file read as an input reads it (on every core; the memory the
// allocator holds for it) beside its bytes per cell on disk, and where they go (the list of rows,
// the rows' blocks, each column's texts, the shared number texts); then, given the people table first,
// bytes per cell of a 20-column low-cardinality table (interning on and off), 1M-row sorts by a
// number, a date and a text column, a column summary, and the delimited parser on about 50 MB of
// quoted text.
#include "app/ProcessStart.h"
#include "data/Dataset.h"
#include "data/Parallel.h"
#include "data/StaticTexts.h"
#include "io/DelimitedReader.h"
#include "io/ReadRows.h"
#include "io/TextSource.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeData>
#include <QTextStream>

#include <malloc.h>
#ifdef MIROVANE_FAST_ALLOCATOR
#include <mimalloc.h>
#endif

#include <algorithm>
#include <cstdio>
#include <ctime>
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

// A list is one pointer to its block, whose header counts the slots it has room for.
const QListData::Data *listBlock(const void *list)
{
    return *reinterpret_cast<const QListData::Data *const *>(list);
}

// Where the bytes of a table read from a file go: the list of rows, each row's block (its spare
// slots and the allocator's rounding apart), the texts each column holds of its own, and the cells
// that hold one of the shared texts of numbers and dates (kept once for the process). Each text
// is counted once however many cells share it. The blocks' sum is the steady figure: the
// allocator commits memory a whole segment (32 MiB) at a time for each thread that allocates, so
// what it holds beyond the blocks moves by tens of megabytes from one read to the next.
void accountTable(const QList<QStringList> &rows, int columns, const QStringList &names, double cells,
                  size_t heldBytes)
{
    const size_t outer = rows.isEmpty() ? 0 : blockBytes(listBlock(&rows));
    double rowBlocks = 0, rowSpare = 0, rowRounding = 0;
    std::vector<double> textBytes(size_t(columns), 0.0), textRounding(size_t(columns), 0.0);
    std::vector<qint64> ownTexts(size_t(columns), 0), sharedNumbers(size_t(columns), 0);
    std::unordered_set<const void *> seen;
    std::unordered_set<int> numberRuns;
    for (const QStringList &row : rows) {
        const int capacity = listBlock(&row)->alloc;
        if (capacity == 0)
            continue;
        const size_t block = blockBytes(listBlock(&row));
        const size_t asked = sizeof(QListData::Data) - sizeof(void *) + size_t(capacity) * sizeof(void *);
        rowBlocks += double(block);
        rowSpare += double(capacity - row.size()) * sizeof(void *);
        rowRounding += double(block) - double(asked);
        for (int c = 0; c < row.size() && c < columns; ++c) {
            QStringData *text = const_cast<QString &>(row.at(c)).data_ptr();
            if (text->ref.isStatic()) {
                int value = 0;
                if (StaticTexts::numberAt(row.at(c), value)) {
                    numberRuns.insert(value >> 7);
                    ++sharedNumbers[size_t(c)];
                } else if (text->size > 0) {
                    ++sharedNumbers[size_t(c)];
                }
                continue;
            }
            if (!seen.insert(text).second)
                continue;
            const size_t bytes = blockBytes(text);
            ++ownTexts[size_t(c)];
            textBytes[size_t(c)] += double(bytes);
            textRounding[size_t(c)] += double(bytes) - double(size_t(text->offset) + size_t(text->alloc) * 2);
        }
    }
    double texts = 0, rounding = 0;
    QStringList perColumn;
    for (int c = 0; c < columns; ++c) {
        texts += textBytes[size_t(c)];
        rounding += textRounding[size_t(c)];
        perColumn.append(QStringLiteral("%1 %2 (%3 texts of its own, %4 cells of shared numbers and dates)")
                             .arg(c < names.size() ? names.at(c) : QString::number(c + 1))
                             .arg(textBytes[size_t(c)] / cells, 0, 'f', 2)
                             .arg(ownTexts[size_t(c)])
                             .arg(sharedNumbers[size_t(c)]));
    }
    std::printf("  list of rows %.2f; row blocks %.2f (spare slots %.2f, size-class rounding %.2f); texts %.2f "
                "(rounding %.2f); blocks in all %.2f, the allocator holds %.2f more\n",
                double(outer) / cells, rowBlocks / cells, rowSpare / cells, rowRounding / cells, texts / cells,
                rounding / cells, (double(outer) + rowBlocks + texts) / cells,
                (double(heldBytes) - double(outer) - rowBlocks - texts) / cells);
    std::printf("  texts by column, bytes a cell: %s\n", qPrintable(perColumn.join(QStringLiteral("; "))));
    std::printf("  shared number texts in %zu runs of 128 (%.1f MB of the process's block, outside the allocator)\n",
                numberRuns.size(), double(numberRuns.size()) * 128 * 40 / 1e6);
}

// The file read as an input reads delimited text: the memory its table holds per cell, beside
// what a cell takes in the file.
void readBytesPerCell(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return;
    }
    const size_t before = heapInUse();
    const size_t residentBefore = residentBytes();
    QElapsedTimer timer;
    timer.start();
    ReadRows rows(false, false, true);
    {
        TextSource source(&file, nullptr, true);
        DelimitedReader::parseQuoted(source, DelimitedReader::Options(), rows);
        rows.finish();
    }
    const double seconds = timer.elapsed() / 1000.0;
    const double cells = double(rows.rows().size()) * rows.columnCount();
    const size_t after = heapInUse();
    const size_t residentAfter = residentBytes();
    std::printf("read %s as an input (%lld rows x %d columns): %.2f s wall, %.1f bytes per cell in memory, "
                "%.1f in the file; resident %.1f\n",
                qPrintable(QFileInfo(path).fileName()), static_cast<long long>(rows.rows().size()),
                rows.columnCount(), seconds, double(after - before) / cells, double(file.size()) / cells,
                (double(residentAfter) - double(residentBefore)) / cells);
    accountTable(rows.rows(), rows.columnCount(), rows.rows().isEmpty() ? QStringList() : rows.rows().first(), cells,
                 after - before);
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
                Dataset::Rows rows = copy.rows();
                copy.setRows(Dataset::Rows());
                for (QStringList &row : rows)
                    row.append(QString());
                copy.setRows(std::move(rows));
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
    people.columnSummary(summary, column, people.rowIndexes(), 10, true, true, true, true,
                         {QStringLiteral("yyyy-MM-dd")}, 0);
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
