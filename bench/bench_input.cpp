// Reads the benchmark tables through the input readers and reports time and peak memory.
//   python3 gen_data.py 1000000 --out DIR
//   bench_input DIR/people-1000000.csv [more files: .csv, .json]
// Every file is read single-threaded, as an input item reads it; .csv files also with the
// quoting forced on.
#include "io/DelimitedReader.h"
#include "io/ReadRows.h"
#include "io/TextSource.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

namespace {

long statusValueKiB(const char *file, const QByteArray &key)
{
    QFile status(QString::fromLatin1(file));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLong();
    }
    return -1;
}

long peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

void benchDelimited(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return;
    }
    QElapsedTimer timer;
    timer.start();
    TextSource source(&file, nullptr, true);
    const DelimitedReader::Guess guess = DelimitedReader::guessDelimiter(source.sample(DelimitedReader::sampleCharacters));
    DelimitedReader::Options options;
    options.delimiter = guess.delimiter;
    ReadRows rows(true, true, true);
    DelimitedReader::parseQuoted(source, options, rows);
    rows.finish();
    std::printf("%s: %d rows x %d columns parsed in %lld ms, peak %ld MiB (huge pages %ld MiB)\n",
                qPrintable(QFileInfo(path).fileName()), int(rows.rows().size()), rows.columnCount(), timer.elapsed(),
                peakResidentKiB() / 1024, statusValueKiB("/proc/self/smaps_rollup", "AnonHugePages:") / 1024);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList files = app.arguments().mid(1);
    if (files.isEmpty()) {
        std::fprintf(stderr, "usage: bench_input FILE...\n");
        return 1;
    }
    for (const QString &path : files)
        benchDelimited(path);
    return 0;
}
