#pragma once

#include "app/CommandLine.h"
#include "app/ConsoleReport.h"
#include "app/ConsoleRun.h"

#include <QByteArray>
#include <QString>

#include <cstdio>

// What a console run wrote to its stream, read back from the start.
inline QString readConsoleStream(std::FILE *stream)
{
    std::fflush(stream);
    std::rewind(stream);
    QByteArray bytes;
    char buffer[4096];
    size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, stream)) > 0)
        bytes.append(buffer, int(read));
    return QString::fromLocal8Bit(bytes);
}

// A console run of args inside this process: its exit code (-1 where no stream could be made) and
// what it printed.
struct ConsoleOutcome
{
    int exitCode = -1;
    QString printed;
};

inline ConsoleOutcome runOnConsole(const CommandLineArgs &args)
{
    ConsoleOutcome outcome;
    std::FILE *stream = std::tmpfile();
    if (!stream)
        return outcome;
    ConsoleReport report;
    report.setStream(stream);
    {
        ConsoleRun console(args, report);
        outcome.exitCode = console.exec();
    }
    outcome.printed = readConsoleStream(stream);
    std::fclose(stream);
    return outcome;
}
