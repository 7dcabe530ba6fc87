#pragma once

#include "app/CommandLine.h"
#include "settings/AppContext.h"
#include "settings/CommandLinePrompter.h"

#include <QString>

#include <memory>

class ConsoleReport;
class DocumentSession;

// A document run on the console without any window: reads the document into a session of its own,
// applies the "-file" arguments, runs every item once and reports on the console (and in the log
// file). While it exists it is the program's context for the items (auto run on, the document's
// path, command-line mode) and questions get the console's answers.
class ConsoleRun : public AppContext
{
public:
    ConsoleRun(const CommandLineArgs &args, ConsoleReport &report);
    ~ConsoleRun() override;
    ConsoleRun(const ConsoleRun &) = delete;
    ConsoleRun &operator=(const ConsoleRun &) = delete;

    // What exec returns when the run went through but an item ended in Error (an input that could
    // not be read, a kind that failed, a Verify rule of level Error, a file that was not written).
    static constexpr int ItemsInErrorExitCode = 4;

    // The whole run; returns the exit code: 0 once the document has been read and run with every
    // item in order, ItemsInErrorExitCode when an item ended in Error. A document that cannot be
    // read or a "-file" argument that cannot be used ends the process at once with -1, and a run
    // that fails with 1, 2 or 3.
    int exec();

    QString documentPath() const override;
    bool isAutoRunOn() const override { return true; }
    bool isCommandLineMode() const override { return true; }
    void pumpEvents() override;

private:
    // Reads the document; returns the reader's warnings about transforms it did not know.
    QString readDocument(const QString &path);
    void run();
    [[noreturn]] void endAfterFailure(int code, const QString &cause);
    void printReport();

    CommandLineArgs m_args;
    ConsoleReport &m_report;
    std::unique_ptr<DocumentSession> m_session;
    CommandLinePrompter m_prompter;
    AppContext *m_previousContext = nullptr;
    Prompter *m_previousPrompter = nullptr;
};
