#pragma once

#include <QString>

#include <cstdio>
#include <memory>

class QFile;

// The report of a command-line run: information lines and error lines on standard error (errors
// in red when it is a terminal), and, once the run is in command-line mode, the same lines as plain
// text in the log file, each ended by CR LF. It also ends the process for the run, since a console
// run never returns to the event loop.
class ConsoleReport
{
public:
    ConsoleReport();
    ~ConsoleReport();
    ConsoleReport(const ConsoleReport &) = delete;
    ConsoleReport &operator=(const ConsoleReport &) = delete;

    // Lines reach the log file only while command-line mode is on.
    void setCommandLineMode(bool on) { m_commandLineMode = on; }
    bool isCommandLineMode() const { return m_commandLineMode; }

    // Opens (creating) the file for appending; false when it cannot be opened, leaving no log file.
    bool openLogFile(const QString &path);
    void closeLogFile();

    // One message, of one line or several: on the console each later line stands under the first,
    // indent blanks in (where the first line's own text begins), so that none reads as a line of
    // the report; the log file holds the message as it is.
    static constexpr int LaterLineIndent = 2;
    void info(const QString &text, int indent = LaterLineIndent);
    void error(const QString &text, int indent = LaterLineIndent);

    // Where the console lines go (standard error unless replaced, for tests).
    void setStream(std::FILE *stream) { m_stream = stream; }

    // Flushes the standard streams, closes the log file and ends the process at once with the code:
    // nothing is torn down, as after a console run nothing else needs to happen.
    [[noreturn]] void endProcess(int code);

private:
    void writeLog(const QString &text);

    bool m_commandLineMode = false;
    std::unique_ptr<QFile> m_logFile;
    std::FILE *m_stream = stderr;
};
