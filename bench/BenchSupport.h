#pragma once

#include "BenchNode.h"

#include "app/Application.h"
#include "data/Dataset.h"
#include "settings/Settings.h"
#include "transform/DataNode.h"
#include "transform/Transform.h"

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace bench {

// A figure of /proc/self/status in KiB (key as "VmHWM:"); -1 when there is none.
inline long statusKiB(const QByteArray &key)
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

// Writes bytes to the file at path, replacing it; false when it could not.
inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline double msSince(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// The middle of the values (the upper one of an even count); 0 for none.
inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Processor time of this thread: on a busy machine it shows the kind's own cost better than the
// wall clock does.
inline double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Runs a kind once on its inputs and prints the wall and processor time with what it made.
inline Dataset timeKind(const char *label, Transform &kind, const QList<DataNode *> &inputs)
{
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = cpuSeconds();
    kind.clearMessages();
    Dataset out = kind.execute(inputs);
    std::printf("%-52s %8.3f s (cpu %.3f s)  %9d rows  %s\n", label, timer.nsecsElapsed() / 1e9,
                cpuSeconds() - cpuStart, out.rowCount(), qPrintable(kind.resultMessage()));
    return out;
}

// A table of rows x columns named column_1, column_2, ... with distinct numbers in every cell.
inline Dataset generatedTable(int rows, int columns)
{
    Dataset table;
    table.setColumnCount(columns);
    QStringList header;
    for (int c = 0; c < columns; ++c)
        header.append(QStringLiteral("column_%1").arg(c + 1));
    table.setHeader(header);
    for (int r = 0; r < rows; ++r) {
        QStringList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row.append(QString::number(r * 31 + c));
        table.appendRow(row, true);
    }
    return table;
}

// Settings in a scratch folder that lasts as long as the program, so no run touches the user's.
inline void useScratchSettings()
{
    static QTemporaryDir folder;
    Settings::setCurrent(new Settings(folder.filePath(QStringLiteral("bench.ini"))));
}

// A table from a comma-separated file whose first line is the header; false when it can't be read.
inline bool readTable(const char *path, Dataset &table)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    table = Dataset(stream, QLatin1Char(','), 0, false, false, false);
    table.setHasHeader(true);
    return true;
}

// The people table named on the command line (its first line the header), read with the plain
// table reader and timed; null, after saying why, when there is none.
inline std::unique_ptr<BenchNode> readPeople(int argc, char *argv[], const char *program)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <people-N.csv>\n", program);
        return nullptr;
    }
    QElapsedTimer timer;
    timer.start();
    Dataset table;
    if (!readTable(argv[1], table)) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return nullptr;
    }
    std::printf("read %d rows in %.3f s\n", table.rowCount(), timer.nsecsElapsed() / 1e9);
    return std::make_unique<BenchNode>(std::move(table));
}

} // namespace bench
