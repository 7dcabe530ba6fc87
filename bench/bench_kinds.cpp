// Times every kind of transform on the people table, each against the time the table takes to read:
//   python3 ../shared/bench/gen_data.py 1000000 --out DIR
//   build/bench/bench_kinds DIR/people-1000000.csv DIR/countries.csv [name ...]
//   build/bench/bench_kinds --list DIR/people-1000000.csv DIR/countries.csv
//   build/bench/bench_kinds --taken DIR/people-1000000.csv DIR/countries.csv [name ...]
//   build/bench/bench_kinds --alone [--taken] [--repeat N] DIR/people-1000000.csv DIR/countries.csv [name ...]
//   build/bench/bench_kinds --stop MS DIR/people-1000000.csv DIR/countries.csv [name ...]
// The file is read as a run reads it (on every core), three times; the middle time is the read. Each
// case then runs its kind alone on the table in memory, with options a user would pick, once. A name
// on the command line keeps the cases whose label contains it. Per case: the wall time, as a multiple
// of the read; the processor time of every thread; the peak memory above what the process held with
// the table in memory; and the size of the result. Cases marked with a row count run on the first
// rows only (kinds whose cost grows faster than the rows). --list prints every kind's options in
// the form the cases give them. With --taken each case reads the file again and offers that table to
// its kind, as a run offers a table to the last item that reads it: kinds that change rows in place
// then do, and the peak counts from the case's own table held. That table's rows are read with the
// room the kind asks for the cells it adds in place.
//
// Without --alone every case runs in this one process, one after another: each meets the memory
// the cases before it freed (the allocator's free pages, or fresh pages the kernel must clear), so a
// case's figures depend on which cases ran before it. With --alone each case runs in a process of
// its own that starts the same way: this program again, given the case's number (--case N), reads
// the file three times as above, runs the one case and hands its figures back. The read is then
// measured per process, and each case's multiple is of the read in its own process, taken minutes
// apart from the others' on a machine whose load changes; the table shows that read, its processor
// time (of every thread, the middle of the three) and the case's processor time as a multiple of
// it, which a busy machine moves less than the wall times. --repeat N runs each case N times (in N
// processes with --alone) and shows the middle of each figure.
//
// The file is read as an input reads it: compact rows, made as the file is parsed. --cells prints,
// after each case's line, a hash of every cell of its result ("cells" lines), so that the results
// of two builds can be compared.
//
// --stop MS asks each case's run to stop MS milliseconds after its kind starts, from another
// thread, as the Stop of the main window asks while the kind works; every case then runs on the
// whole table, its limit of rows aside. Per case: whether the kind stopped or had finished first,
// its wall time, the longest time its calling thread went without a progress report or a word that
// it still works (the window takes its events at those only, the Stop among them, so that is how
// long the window may not answer) and how long after the request the kind ended.

#include "app/ProcessStart.h"
#include "BenchNode.h"
#include "BenchSupport.h"
#include "data/ReadTable.h"
#include "data/TableStorage.h"
#include "data/TableTexts.h"
#include "io/DelimitedReader.h"
#include "io/ReadRows.h"
#include "io/TextSource.h"
#include "transform/GrowsRowsInPlace.h"
#include "transform/Parameter.h"
#include "transform/Transform.h"
#include "transforms/AllTransforms.h"
#include "transforms/other/UnitTables.h"
#include "data/TableAccess.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QSet>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include <malloc.h>

#include <cstdio>
#include <ctime>

namespace {

// The options of one case in their document form, with two conveniences: "@name" stands for the
// number of the column called name (of the option's own input) and "|" separates the elements.
struct Option
{
    const char *key;
    const char *value;
};

// What the second input of a kind of two is.
enum class Second { Countries, People, Pair };

struct Case
{
    const char *kind;  // the stored name of the kind
    const char *label; // what the options do, in a few words
    QList<Option> options;
    int rows = 0; // 0: the whole table, else its first rows
    Second second = Second::Countries;
};

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The bytes of texts held by the table's store and the layers under it.
size_t storedTextBytes(const Dataset &table)
{
    size_t bytes = 0;
    for (const TableTexts *layer = TableStorage::texts(table).get(); layer; layer = layer->parent().get())
        bytes += layer->memory().used;
    return bytes;
}

// Starts the peak of resident memory again from what is resident now.
void resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// A comma-separated file read as an input reads it, each row with room for that many more cells;
// the rows are empty when it can't be read.
Dataset readAsInput(const QString &path, int room = 0)
{
    Dataset table;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return table;
    ReadRows rows(false, false, true);
    // As an input reads it: compact rows, made as the file is parsed.
    rows.makeCompact(std::make_shared<TableTexts>());
    rows.setRowRoom(room);
    {
        TextSource source(&file, nullptr, true);
        DelimitedReader::parseQuoted(source, DelimitedReader::Options(), rows);
    }
    rows.finish();
    ReadTable::takeCompactRows(table, rows.columnCount(), rows.takeCompactRows(), rows.texts());
    table.setHasHeader(true);
    return table;
}

Dataset firstRows(const Dataset &table, int count)
{
    Dataset part;
    part.setColumnCount(table.columnCount());
    RowList rows = RowList::madeFrom(table);
    for (int r = 0; r < count && r < table.rowCount(); ++r)
        rows.append(sharedRow(table, RowIndex(r)));
    setRowList(part, std::move(rows));
    part.setHeader(table.header());
    return part;
}

QString documentText(const Parameter &parameter, const QString &value)
{
    QString text = value;
    text.replace(QLatin1Char('|'), QChar(0x1f));
    const DataNode *source = parameter.columnSource();
    if (!source)
        return text;
    const QStringList names = source->dataset().columnNames();
    // Longest names first, so that no name is taken for the start of a longer one.
    QStringList byLength = names;
    std::sort(byLength.begin(), byLength.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &name : byLength)
        text.replace(QLatin1Char('@') + name, QString::number(names.indexOf(name) + 1));
    return text;
}

// The kind made for the inputs with the case's options; null, after saying why, when an option is
// unknown.
std::unique_ptr<Transform> makeKind(const Case &c, const QList<DataNode *> &inputs)
{
    std::unique_ptr<Transform> kind = transformRegistry().create(QLatin1String(c.kind));
    if (!kind) {
        std::fprintf(stderr, "no kind %s\n", c.kind);
        return nullptr;
    }
    kind->createParameters(inputs, false);
    for (const Option &option : c.options) {
        Parameter *parameter = kind->parameter(QLatin1String(option.key));
        if (!parameter) {
            std::fprintf(stderr, "%s has no option %s\n", c.kind, option.key);
            return nullptr;
        }
        parameter->fromString(documentText(*parameter, QString::fromUtf8(option.value)), 80);
    }
    return kind;
}

void listOptions(const QList<DataNode *> &inputs)
{
    for (const auto &prototype : transformRegistry().prototypes()) {
        std::unique_ptr<Transform> kind = transformRegistry().create(prototype->typeName());
        QList<DataNode *> given = inputs.mid(0, qMax(1, qMin(kind->maxInputs(), inputs.size())));
        kind->createParameters(given, false);
        std::printf("%s (inputs %d-%d)\n", qPrintable(kind->typeName()), kind->minInputs(), kind->maxInputs());
        for (const Parameter *parameter : kind->parameters()) {
            QString value = parameter->toString();
            value.replace(QChar(0x1f), QLatin1Char('|'));
            std::printf("    %-28s kind %2d  %s  options: %s\n", qPrintable(parameter->name()),
                        int(parameter->kind()), qPrintable(value.left(80)),
                        qPrintable(parameter->options().toStringList().join(QLatin1Char('/')).left(160)));
        }
    }
}

QList<Case> cases();

// Whether each result's cells are hashed (--cells).
bool hashCells = false;
// With --stop, the milliseconds after which each case's run is asked to stop; -1 without.
int stopAfter = -1;

// A hash of every cell of the table, row by row, in order, and of each row's size: the same for
// equal cells whichever form the table holds them in.
quint64 cellsHash(const Dataset &table)
{
    quint64 hash = 14695981039346656037ULL;
    auto mix = [&hash](quint64 value) {
        hash ^= value;
        hash *= 1099511628211ULL;
    };
    mix(quint64(table.columnCount()));
    for (int r = 0; r < table.rowCount(); ++r) {
        const RowView row = rowView(table, RowIndex(r));
        mix(quint64(row.size()));
        for (const CellView cell : row)
            mix(qHash(cell) + (quint64(cell.size()) << 32));
    }
    return hash;
}

// What one run of a case measured.
struct Figures
{
    double read = 0;     // the read of the process the case ran in, seconds
    double readCpu = 0;  // the processor time of that read's threads
    double seconds = 0;  // the case's wall time
    double multiple = 0; // the wall time as a multiple of the read, for the whole table
    double cpu = 0;      // the processor time of every thread
    double cpuMultiple = 0; // the processor time as a multiple of the read's, for the whole table
    long peakMiB = 0;    // the peak above what the process held before the case
    QString result;      // the result's size and message
    QString cells;       // with --cells, the hash of the result's cells
    // With --stop:
    bool stopped = false;    // the kind ended by the request, not at its end
    double longestGap = 0;   // the longest time without a progress report, seconds
    double afterStop = -1;   // from the request to the kind's end, seconds; -1: it ended before
};

// Asks a run's stop of token after the milliseconds given, on a thread of its own, unless the
// case ended first; and notes when.
class StopLater
{
public:
    StopLater(CancelToken &token, int milliseconds, const QElapsedTimer &clock)
    {
        m_thread = std::thread([this, &token, milliseconds, &clock] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_wake.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_ended; }))
                return;
            token.cancel();
            m_askedAt = clock.nsecsElapsed();
        });
    }
    ~StopLater() { end(); }
    // The case ended: the thread asks nothing after this.
    void end()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_ended = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }
    // When the request went, in nanoseconds of the clock; -1: it did not.
    qint64 askedAt() const { return m_askedAt; }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_ended = false;
    qint64 m_askedAt = -1;
    std::thread m_thread;
};

// The tables a case reads, read once per process.
struct Inputs
{
    QString peoplePath;
    int rowCount = 0;
    BenchNode *people = nullptr;
    BenchNode *countries = nullptr;
    BenchNode *pair = nullptr;
    BenchNode *otherPeople = nullptr;
};

// Runs the case once and measures it; nothing, after saying why, when its kind can't be made.
std::optional<Figures> runCase(const Case &given, const Inputs &in, bool taken, double read, double readCpu)
{
    // A stop bounds every case's time: each runs on the whole table.
    Case c = given;
    if (stopAfter >= 0)
        c.rows = 0;
    std::unique_ptr<Transform> probe = transformRegistry().create(QLatin1String(c.kind));
    DataNode *second = nullptr;
    if (probe && (probe->minInputs() >= 2 || c.second == Second::People))
        second = c.second == Second::Countries ? static_cast<DataNode *>(in.countries)
                 : c.second == Second::Pair    ? in.pair
                                               : static_cast<DataNode *>(in.otherPeople);
    std::unique_ptr<BenchNode> part;
    DataNode *first = in.people;
    if (taken) {
        // A table of the case's own, read afresh, so that the kind holds the only reference
        // to its rows; its rows have the room a run would read them with for the kind.
        QList<DataNode *> shared{in.people};
        QList<int> widths{in.people->dataset().columnCount()};
        if (second) {
            shared.append(second);
            widths.append(second->dataset().columnCount());
        }
        const std::unique_ptr<Transform> planned = makeKind(c, shared);
        const int room = planned ? std::max(0, cellsAddedInPlace(*planned, 0, widths)) : 0;
        Dataset own = readAsInput(in.peoplePath, room);
        part = std::make_unique<BenchNode>(c.rows > 0 ? firstRows(own, c.rows) : std::move(own), 1);
        part->setRowRoom(room);
        part->setDatasetOffered(true);
        first = part.get();
    } else if (c.rows > 0) {
        part = std::make_unique<BenchNode>(firstRows(in.people->dataset(), c.rows), 4);
        first = part.get();
    }
    QList<DataNode *> inputs{first};
    if (second)
        inputs.append(second);
    std::unique_ptr<Transform> kind = makeKind(c, inputs);
    if (!kind)
        return std::nullopt;
    kind->clearMessages();
    const size_t textsBefore = storedTextBytes(first->dataset());
    // What earlier cases freed goes back to the system, so that this case's peak shows.
    malloc_trim(0);
    const long before = bench::statusKiB("VmRSS:");
    resetPeakMemory();
    QElapsedTimer timer;
    timer.start();
    const double cpu = processCpuSeconds();
    Figures figures;
    Dataset out;
    if (stopAfter >= 0) {
        CancelToken token;
        kind->setRunStop(&token);
        qint64 lastReport = 0;
        qint64 longestGap = 0;
        auto reported = [&] {
            const qint64 now = timer.nsecsElapsed();
            longestGap = std::max(longestGap, now - lastReport);
            lastReport = now;
        };
        QObject::connect(kind.get(), &Transform::processed, reported);
        QObject::connect(kind.get(), &Transform::stillWorking, reported);
        StopLater stop(token, stopAfter, timer);
        try {
            out = kind->execute(inputs);
        } catch (const Cancelled &) {
            figures.stopped = true;
        }
        const qint64 end = timer.nsecsElapsed();
        stop.end();
        figures.longestGap = std::max(longestGap, end - lastReport) / 1e9;
        if (stop.askedAt() >= 0)
            figures.afterStop = (end - stop.askedAt()) / 1e9;
    } else {
        out = kind->execute(inputs);
    }
    figures.seconds = timer.nsecsElapsed() / 1e9;
    figures.cpu = processCpuSeconds() - cpu;
    figures.peakMiB = (bench::statusKiB("VmHWM:") - before) / 1024;
    figures.read = read;
    figures.readCpu = readCpu;
    const double scale = c.rows > 0 ? double(in.rowCount) / c.rows : 1.0;
    figures.multiple = figures.seconds / read * scale;
    figures.cpuMultiple = readCpu > 0 ? figures.cpu / readCpu * scale : 0;
    figures.result = QStringLiteral("%1 x %2").arg(out.rowCount()).arg(out.columnCount());
    if (kind->hasError())
        figures.result += QStringLiteral(" ERROR ") + kind->warnings().join(QLatin1Char(' ')).left(100);
    else if (!kind->resultMessage().isEmpty())
        figures.result += QStringLiteral(": ") + kind->resultMessage().left(60);
    // The texts the kind stored: a kind writing few distinct texts into many cells adds about
    // their size.
    const size_t textsAfter = storedTextBytes(out);
    figures.result += QStringLiteral("; texts +%1 MiB").arg(double(textsAfter > textsBefore ? textsAfter - textsBefore : 0) / 1048576.0, 0, 'f', 1);
    if (hashCells)
        figures.cells = QString::number(cellsHash(out), 16);
    return figures;
}

// The figures of several runs of a case, each the middle of its own values; the first run's result.
Figures middleOf(const std::vector<Figures> &runs)
{
    auto middle = [&runs](auto value) {
        std::vector<double> values;
        for (const Figures &run : runs)
            values.push_back(double(value(run)));
        return bench::median(values);
    };
    Figures figures;
    figures.read = middle([](const Figures &f) { return f.read; });
    figures.readCpu = middle([](const Figures &f) { return f.readCpu; });
    figures.seconds = middle([](const Figures &f) { return f.seconds; });
    figures.multiple = middle([](const Figures &f) { return f.multiple; });
    figures.cpu = middle([](const Figures &f) { return f.cpu; });
    figures.cpuMultiple = middle([](const Figures &f) { return f.cpuMultiple; });
    figures.peakMiB = long(middle([](const Figures &f) { return f.peakMiB; }));
    figures.result = runs.front().result;
    figures.cells = runs.front().cells;
    figures.stopped = runs.front().stopped;
    figures.longestGap = middle([](const Figures &f) { return f.longestGap; });
    figures.afterStop = middle([](const Figures &f) { return f.afterStop; });
    return figures;
}

void printStopRow(const Case &c, const Figures &f)
{
    std::printf("| %s | %s | %s | %.3f | %.3f | ", c.kind, c.label, f.stopped ? "stopped" : "finished", f.seconds,
                f.longestGap);
    if (f.afterStop >= 0)
        std::printf("%.3f |\n", f.afterStop);
    else
        std::printf("- |\n");
    std::fflush(stdout);
}

void printRow(const Case &c, const Figures &f, bool withRead)
{
    if (stopAfter >= 0) {
        printStopRow(c, f);
        return;
    }
    const QByteArray rows = c.rows > 0 ? QByteArray::number(c.rows) : QByteArray("all");
    std::printf("| %s | %s | %s | ", c.kind, c.label, rows.constData());
    if (withRead)
        std::printf("%.3f | %.2f | ", f.read, f.readCpu);
    std::printf("%.3f | %.2f | %.2f | ", f.seconds, f.multiple, f.cpu);
    if (withRead)
        std::printf("%.2f | ", f.cpuMultiple);
    std::printf("%ld | %s |\n", f.peakMiB, qPrintable(f.result));
    if (hashCells)
        std::printf("cells | %s | %s | %s |\n", c.kind, c.label, qPrintable(f.cells));
    std::fflush(stdout);
}

// The line by which a process running one case hands its figures to the process that started it.
const char figuresTag[] = "figures\t";

QByteArray figuresLine(const Figures &f)
{
    QString result = f.result;
    result.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return figuresTag
           + QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t%7\t%8\t%9\n")
                 .arg(f.read, 0, 'g', 17)
                 .arg(f.readCpu, 0, 'g', 17)
                 .arg(f.seconds, 0, 'g', 17)
                 .arg(f.multiple, 0, 'g', 17)
                 .arg(f.cpu, 0, 'g', 17)
                 .arg(f.cpuMultiple, 0, 'g', 17)
                 .arg(f.peakMiB)
                 .arg(result)
                 .arg(f.cells)
                 .toUtf8();
}

std::optional<Figures> figuresFrom(const QByteArray &output)
{
    for (const QByteArray &line : output.split('\n')) {
        if (!line.startsWith(figuresTag))
            continue;
        const QList<QByteArray> fields = line.mid(int(sizeof(figuresTag)) - 1).split('\t');
        if (fields.size() < 8)
            return std::nullopt;
        Figures f;
        f.read = fields.at(0).toDouble();
        f.readCpu = fields.at(1).toDouble();
        f.seconds = fields.at(2).toDouble();
        f.multiple = fields.at(3).toDouble();
        f.cpu = fields.at(4).toDouble();
        f.cpuMultiple = fields.at(5).toDouble();
        f.peakMiB = fields.at(6).toLong();
        f.result = QString::fromUtf8(fields.at(7));
        if (fields.size() > 8)
            f.cells = QString::fromUtf8(fields.at(8));
        return f;
    }
    return std::nullopt;
}

// Runs the case in a process of its own (this program again, given the case's number), which
// reads the tables as a run of every case does and then runs the one case; nothing, after saying
// why, when that process fails.
std::optional<Figures> runCaseAlone(const Case &c, int number, bool taken, const QStringList &files)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments{QStringLiteral("--case"), QString::number(number)};
    if (taken)
        arguments.append(QStringLiteral("--taken"));
    if (hashCells)
        arguments.append(QStringLiteral("--cells"));
    process.start(QCoreApplication::applicationFilePath(), arguments + files);
    process.waitForFinished(-1);
    const std::optional<Figures> figures = figuresFrom(process.readAllStandardOutput());
    if (!figures)
        std::fprintf(stderr, "%s %s: its process ended without figures (exit status %d)\n", c.kind, c.label,
                     process.exitCode());
    return figures;
}

// The value of the option key (given as "--key N") taken out of the arguments; fallback without it.
int takeNumber(QStringList &arguments, const QString &key, int fallback)
{
    const int at = arguments.indexOf(key);
    if (at < 0 || at + 1 >= arguments.size())
        return fallback;
    bool ok = false;
    const int value = arguments.at(at + 1).toInt(&ok);
    arguments.erase(arguments.begin() + at, arguments.begin() + at + 2);
    return ok ? value : fallback;
}

} // namespace

int main(int argc, char *argv[])
{
    startProcess();
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    const bool list = arguments.removeAll(QStringLiteral("--list")) > 0;
    const bool taken = arguments.removeAll(QStringLiteral("--taken")) > 0;
    const bool alone = arguments.removeAll(QStringLiteral("--alone")) > 0;
    hashCells = arguments.removeAll(QStringLiteral("--cells")) > 0;
    const int repeat = std::max(1, takeNumber(arguments, QStringLiteral("--repeat"), 1));
    const int caseNumber = takeNumber(arguments, QStringLiteral("--case"), -1);
    stopAfter = takeNumber(arguments, QStringLiteral("--stop"), -1);
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: bench_kinds [--list] [--taken] [--alone] [--compact] [--cells] [--repeat N] [--stop MS] "
                             "<people-N.csv> <countries.csv> [name ...]\n");
        return 1;
    }
    const QList<Case> all = cases();
    const QStringList names = arguments.mid(2);
    auto chosen = [&](const Case &c) {
        const QString label = QStringLiteral("%1 %2").arg(QLatin1String(c.kind), QString::fromUtf8(c.label));
        return names.isEmpty() || std::any_of(names.begin(), names.end(), [&label](const QString &name) {
                   return label.contains(name, Qt::CaseInsensitive);
               });
    };
    const char *tableHead = "| kind | options | rows | s | x read | cpu s | peak MiB | result |\n"
                            "|---|---|---:|---:|---:|---:|---:|---|\n";
    if (alone && !list) {
        // Nothing is read here: each case's process reads the tables for itself.
        std::printf("%s: each case in a process of its own, which reads the file three times (the middle "
                    "time is its read) and then runs the case; %d %s per case, middle figures\n\n",
                    qPrintable(arguments.at(0)), repeat, repeat == 1 ? "process" : "processes");
        std::printf("| kind | options | rows | read s | read cpu s | s | x read | cpu s | cpu x read cpu | peak MiB "
                    "| result |\n"
                    "|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---|\n");
        std::fflush(stdout);
        for (int number = 0; number < all.size(); ++number) {
            const Case &c = all.at(number);
            if (!chosen(c))
                continue;
            std::vector<Figures> runs;
            for (int run = 0; run < repeat; ++run) {
                if (std::optional<Figures> figures = runCaseAlone(c, number, taken, arguments.mid(0, 2)))
                    runs.push_back(*figures);
            }
            if (!runs.empty())
                printRow(c, middleOf(runs), true);
        }
        return 0;
    }
    if (caseNumber >= all.size()) {
        std::fprintf(stderr, "no case %d\n", caseNumber);
        return 1;
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    bench::useScratchSettings();
    // The tables of units, as the application builds them at start-up.
    buildUnitMap();
    Settings::current()->setDateFormats(QStringLiteral("yyyy-MM-dd\nd/M/yyyy"));

    std::vector<double> reads;
    std::vector<double> readCpus;
    Dataset people;
    for (int i = 0; i < 3; ++i) {
        people = Dataset();
        QElapsedTimer timer;
        timer.start();
        const double cpu = processCpuSeconds();
        people = readAsInput(arguments.at(0));
        reads.push_back(timer.nsecsElapsed() / 1e9);
        readCpus.push_back(processCpuSeconds() - cpu);
    }
    const double read = bench::median(reads);
    const double readCpu = bench::median(readCpus);
    if (people.rowCount() == 0) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(arguments.at(0)));
        return 1;
    }
    BenchNode peopleNode(people, 1);
    BenchNode countriesNode(readAsInput(arguments.at(1)), 2);
    BenchNode pairNode(firstRows(people, 2), 3);
    BenchNode otherPeople(people, 5);
    if (list) {
        listOptions({&peopleNode, &countriesNode});
        return 0;
    }

    Inputs inputs;
    inputs.peoplePath = arguments.at(0);
    inputs.rowCount = people.rowCount();
    inputs.people = &peopleNode;
    inputs.countries = &countriesNode;
    inputs.pair = &pairNode;
    inputs.otherPeople = &otherPeople;
    if (caseNumber >= 0) {
        // One case for the process that started this one.
        const std::optional<Figures> figures = runCase(all.at(caseNumber), inputs, taken, read, readCpu);
        if (!figures)
            return 1;
        std::fputs(figuresLine(*figures).constData(), stdout);
        return 0;
    }
    std::printf("read %s: %d rows x %d columns in %.3f s (middle of 3)\n\n", qPrintable(arguments.at(0)),
                people.rowCount(), people.columnCount(), read);
    if (stopAfter >= 0)
        std::printf("each run asked to stop %d ms after its kind starts\n\n| kind | options | ended | s | longest gap s | "
                    "after stop s |\n|---|---|---|---:|---:|---:|\n",
                    stopAfter);
    else
        std::printf("%s", tableHead);
    std::fflush(stdout);

    for (const Case &c : all) {
        if (!chosen(c))
            continue;
        std::vector<Figures> runs;
        for (int run = 0; run < repeat; ++run) {
            if (std::optional<Figures> figures = runCase(c, inputs, taken, read, readCpu))
                runs.push_back(*figures);
        }
        if (!runs.empty())
            printRow(c, middleOf(runs), false);
    }
    return 0;
}

namespace {

QList<Case> cases()
{
    const Second people = Second::People;
    const Second pair = Second::Pair;
    return {
        {"Bin", "income by 1000 (integer)", {{"Column", "@income"}, {"Type", "Integer"}, {"Bin_Size_Int", "1000"}}},
        {"Calculate", "income / 12", {{"Operation", "%2F Divide"}, {"Column1", "@income"}, {"Type2", "Constant"}, {"Constant2", "12"}}},
        {"Calculate", "income / age", {{"Operation", "%2F Divide"}, {"Column1", "@income"}, {"Column2", "@age"}}},
        {"Calculate", "income + id", {{"Operation", "%2B Add"}, {"Column1", "@income"}, {"Column2", "@id"}}},
        {"Calculate", "Year of joined", {{"Operation", "Year"}, {"Column1", "@joined"}}},
        {"Calculate", "DayOfWeek of joined", {{"Operation", "DayOfWeek"}, {"Column1", "@joined"}}},
        {"Calculate", "Length of email", {{"Operation", "Length"}, {"Column1", "@email"}}},
        {"Calculate", "LevDistance first, last", {{"Operation", "LevDistance"}, {"Column1", "@first"}, {"Column2", "@last"}}},
        {"Case", "upper case first, last", {{"Columns", "@first|@last"}, {"Case", "Upper case"}}},
        {"Case", "title case email", {{"Columns", "@email"}, {"Case", "Title case"}}},
        {"Chop", "5 from the end of email", {{"Columns", "@email"}, {"Length", "5"}, {"From", "End"}}},
        {"Clone", "", {}},
        {"Cluster", "city, automatic", {{"Column", "@city"}, {"Clustering", "Automatic"}, {"Max_Auto_Time", "20"}}, 20000},
        {"Compare_Cols", "first = last", {{"Column1", "@first"}, {"Comparison", "=   Equal to"}, {"Column2", "@last"}}},
        {"Concat", "first, last", {{"Columns", "@first|@last"}, {"Delimiter", "%20"}}},
        {"Concat_Rows", "every 2 rows", {{"Mode", "Fixed"}, {"Rows", "2"}}},
        {"Concat_Rows", "by key country", {{"Mode", "By key"}, {"Key_Column", "@country"}}},
        {"Copy", "email", {{"Columns", "@email"}}},
        {"Correlate", "id, age, income", {{"Columns", "@id|@age|@income"}}},
        {"Count", "city", {{"Column", "@city"}}},
        {"Count", "country, case-insensitive", {{"Column", "@country"}, {"Case_Sensitive", "0"}}},
        {"Cross", "with 2 rows", {}, 0, pair},
        {"Date_Format", "joined to d MMMM yyyy", {{"Columns", "@joined"}, {"Output", "d MMMM yyyy"}}},
        {"Decode", "email to URL encoding", {{"Columns", "@email"}, {"Decode", "To URL encoding"}}},
        {"Decode", "email to Base64", {{"Columns", "@email"}, {"Decode", "To Base64 encoding"}}},
        {"Dedupe", "exact, first, last, city", {{"Columns", "@first|@last|@city"}}},
        {"Dedupe", "exact, whole rows", {{"Columns", "@id|@first|@last|@city|@country|@age|@income|@joined|@email"}}},
        {"Dedupe", "fuzzy 80, first, last", {{"Columns", "@first|@last"}, {"Match_Type", "Fuzzy"}}, 20000},
        {"Difference", "by row numbers, same table", {}, 0, people},
        {"Difference", "by key id, same table", {{"By", "Key columns"}, {"Top_Key_Column", "@id"}, {"Bottom_Key_Column", "@id"}}, 0, people},
        {"Extract", "3 from start of email", {{"Columns", "@email"}, {"Length", "3"}}},
        {"Extract", "regex domain of email", {{"Columns", "@email"}, {"Using", "Regex"}, {"Matching", "[a-z]+%5C.test"}}},
        {"Fill", "down city", {{"Columns", "@city"}}},
        {"Filter", "age > 40 and city starts with S", {{"Columns", "1|0|@age|4|40|@city|2|S"}}},
        {"Filter", "email matches regex", {{"Columns", "1|0|@email|8|[0-9]{3}%40example"}}},
        {"Gather", "age, income", {{"Columns", "@age|@income"}, {"Key_Column", "key"}, {"Value_Column", "value"}}},
        {"Hash", "SHA-256 of email", {{"Columns", "@email"}, {"Hashing", "SHA-256"}}},
        {"Header", "first row", {}},
        {"If", "age > 40", {{"If", "*StartIf*|@age|4|40|*EndIf*|old|young"}}},
        {"Impute", "age by average", {{"Columns", "@age"}, {"Using", "Average"}}},
        {"Insert", "text before city", {{"Columns", "@city"}, {"Insert", "in "}}},
        {"Interpolate", "income on population", {{"Top_Sample_Column", "@income"}, {"Bottom_Sample_Column", "@population"}, {"Bottom_Value_Column", "@population"}}},
        {"Intersect", "country", {{"Column_1", "@country"}, {"Column_2", "@country"}}},
        {"Javascript", "age * 2", {{"Script", "return $(age) * 2;"}}, 100000},
        {"Join", "inner on country", {{"Column_1", "@country"}, {"Column_2", "@country"}}},
        {"Join", "left on country", {{"Column_1", "@country"}, {"Column_2", "@country"}, {"Include_Non_Matching_1", "1"}}},
        {"Join", "by row number", {{"By", "Row number"}}},
        {"Lookup", "region by country", {{"Top_Lookup_Column", "@country"}, {"Bottom_Lookup_Column", "@country"}, {"Bottom_Value_Column", "@region"}}},
        {"Lookup", "region by country, all", {{"Top_Lookup_Column", "@country"}, {"Bottom_Lookup_Column", "@country"}, {"Bottom_Value_Column", "@region"}, {"Bottom_Values_Used", "All"}}},
        {"Lookup", "region by country, starts with", {{"Top_Lookup_Column", "@country"}, {"Bottom_Lookup_Column", "@country"}, {"Bottom_Value_Column", "@region"}, {"Match_Type", "Bottom starts with top"}}},
        {"Lookup", "region by country, fuzzy", {{"Top_Lookup_Column", "@country"}, {"Bottom_Lookup_Column", "@country"}, {"Bottom_Value_Column", "@region"}, {"Match_Type", "Fuzzy"}}, 100000},
        {"Moving", "average of 7 incomes", {{"Column", "@income"}}},
        {"Moving", "median of 7 incomes", {{"Column", "@income"}, {"Calculation", "Median"}}},
        {"New_Col", "constant", {{"New_Name", "flag"}, {"New_Value", "1"}}},
        {"New_Rows", "blank row above each", {{"Number_Const_Name", "1"}}},
        {"Ngram", "city, 1 to 3 words", {{"Column", "@city"}, {"Max_N", "3"}}},
        {"Num_Base", "income to hex", {{"Columns", "@income"}, {"From", "10"}}},
        {"Num_Base", "income, base guessed", {{"Columns", "@income"}, {"From", "1"}, {"To", "16"}}},
        {"Num_Format", "income, 2 decimals, grouped", {{"Columns", "@income"}, {"Precision", "2"}, {"Group_Separator", "1"}}},
        {"Offset", "income down 1", {{"Columns", "@income"}, {"Offset_Amount", "1"}}},
        {"Outliers", "income by IQR", {{"Column", "@income"}}},
        {"Pad", "id to 10", {{"Columns", "@id"}}},
        {"Pivot", "sum income by country", {{"Rows", "@country"}, {"Sum", "@income"}}},
        {"Pivot", "sum income by country, city", {{"Rows", "@country|@city"}, {"Sum", "@income"}}},
        {"Pivot", "sum income, country x age", {{"Rows", "@country"}, {"Columns", "@age"}, {"Sum", "@income"}}},
        {"Pivot", "median income by country", {{"Rows", "@country"}, {"Sum", "@income"}, {"Summarize_As", "Median"}}},
        {"Pseudonym", "email", {{"Column", "@email"}}},
        {"Random", "real", {}},
        {"Remove", "keep 3 columns", {{"Columns", "@id|@first|@last"}}},
        {"Rename_Cols", "first column", {{"RenameColumns", "ident|%2ANORENAME%2A|%2ANORENAME%2A|%2ANORENAME%2A|%2ANORENAME%2A|%2ANORENAME%2A|%2ANORENAME%2A|%2ANORENAME%2A|%2ANORENAME%2A"}}},
        {"Reorder", "reversed", {{"Columns", "@email|@joined|@income|@age|@country|@city|@last|@first|@id"}}},
        {"Replace_Multi", "plain text in email", {{"Columns", "@email"}, {"Replace", "0|example|sample"}}},
        {"Replace_Multi", "regex in email", {{"Columns", "@email"}, {"Replace", "2|[0-9]+|#"}}},
        {"Replace_Multi", "regex in city", {{"Columns", "@city"}, {"Replace", "2|%5E(S[a-z]+)|%5C1"}}},
        {"Reshape", "into 3 columns", {{"New_Size", "3"}}},
        {"Row_Num", "", {}},
        {"Sample", "1000 randomly", {{"Rows", "1000"}, {"Spread", "Randomly (for quality)"}}},
        {"Scale", "income 0-100 by min and max", {{"Columns", "@income"}, {"By", "Minimum & Maximum"}}},
        {"Sequence", "missing ids", {{"Col_Name", "@id"}}},
        {"Slice", "start to id 900000", {{"From_Mode", "Start"}, {"To_Mode", "Next row where"}, {"To_Column", "@id"}, {"To_Operation", "=   Equal to"}, {"To_Value", "900000"}}},
        {"Slide", "city down", {{"Columns", "@city"}}},
        {"Sort", "country, income descending", {{"Columns", "@country|-@income"}}},
        {"Sort", "email", {{"Columns", "@email"}}},
        {"Sort", "id", {{"Columns", "@id"}}},
        {"Split", "email at '.'", {{"Columns", "@email"}, {"Delimiter", "."}}},
        {"Split", "email at regex", {{"Columns", "@email"}, {"Delimiter_Type", "Regex delimiter"}, {"Delimiter", "[.%40]"}}},
        {"Split", "email at regex with lookahead", {{"Columns", "@email"}, {"Delimiter_Type", "Regex delimiter"}, {"Delimiter", "[.%40](?=[a-z])"}}},
        {"Split", "joined by lengths", {{"Columns", "@joined"}, {"Delimiter_Type", "Lengths"}, {"Lengths", "4,1,2,1,2"}}},
        {"Split", "email at '.' into rows", {{"Columns", "@email"}, {"Delimiter", "."}, {"Into", "Rows"}}},
        {"Split_Name", "first", {{"Column", "@first"}}},
        {"Split_Rows", "every 3 columns from city", {{"Split_Rows", "2|2|3|@city|0|"}}},
        {"Spread", "income by country", {{"Key_Column", "@country"}, {"Value_Column", "@income"}, {"Max_New_Cols", "300"}}, 100000},
        {"Stack", "same table twice", {}, 0, people},
        {"Stamp", "", {}},
        {"Stats", "median of age, income", {{"Columns", "@age|@income"}, {"Calculation", "Median"}}},
        {"Stats", "sum of rows", {{"Columns", "@age|@income"}, {"On", "Rows"}}},
        {"Substitute", "first last", {{"Script", "$(first) $(last)"}}},
        {"Subtract", "country", {{"Column_1", "@country"}, {"Column_2", "@country"}}},
        {"Summary", "all columns", {}},
        {"Total", "income by country", {{"Column", "@income"}, {"By", "@country"}}},
        {"Transpose", "", {}, 10000},
        {"UUID", "", {}},
        {"Unfill", "country down", {{"Columns", "@country"}}},
        {"Unique", "default", {}},
        {"Unique", "by country, sum of income, count", {{"Column_Options", "1|1|1|1|0|1|3|1|1"}, {"Count", "1"}}},
        {"Unique", "first, last, city, count", {{"Column_Options", "1|0|0|0|1|1|1|1|1"}, {"Count", "1"}}},
        {"Unique", "first, last, city, max age, min income", {{"Column_Options", "1|0|0|0|1|4|5|1|1"}, {"Count", "1"}}},
        {"Units", "income pounds to kg", {{"Columns", "@income"}, {"Dimension", "Mass"}, {"UnitsFrom4", "Pounds"}, {"UnitsTo4", "Kilograms"}}},
        {"Whitespace", "city", {{"Columns", "@city"}}},
    };
}

} // namespace
