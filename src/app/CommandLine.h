#pragma once

#include <QString>
#include <QStringList>

class ConsoleReport;
class GraphScene;

// What the program's arguments ask for.
struct CommandLineArgs
{
    // "-cli": run the document on the console, without a window.
    bool console = false;
    // "-verbose": a report line per item, and the start and end lines.
    bool verbose = false;
    // "-new_window": the window skips the start-up document choice.
    bool newWindow = false;
    // The first plain argument, absolute against the working folder; empty when none.
    QString document;
    // The values given after "-file", in order; they apply to the first document opened.
    QStringList fileArguments;
};

// Reads the arguments (without the program name) from first to last. Errors are reported on the
// report and end the process at once with -1; "-log" opens the report's log file, and from "-cli" on
// the report also writes the log. The version and build lines follow the walk.
CommandLineArgs parseCommandLine(const QStringList &arguments, ConsoleReport &report);

// Reports the text and "Aborted processing" as errors, then ends the process with -1.
[[noreturn]] void abortCommandLine(ConsoleReport &report, const QString &text);

// Points every input, output and chart of the scene bearing the alias at the value ("path" or
// "path[sheet]"). True when an input changed. An unknown alias or a missing input file ends the
// process.
bool applyFileArgument(GraphScene *scene, const QString &alias, const QString &value, ConsoleReport &report);
// Applies each "alias=value" in order; a value without exactly one "=" ends the process. True when an
// input changed.
bool applyFileArguments(GraphScene *scene, const QStringList &arguments, ConsoleReport &report);
