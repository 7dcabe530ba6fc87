#pragma once

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <memory>

#include "app/BatchSettings.h"
#include "app/DocumentHandle.h"

class ConsoleReport;
class GraphScene;
class QAction;

// The program's main window.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    // The program's window: the arguments (without the program name) are read while it is built.
    // With "-cli" the document is run on the console and the process ends inside this constructor;
    // errors in the arguments end the process with exit code -1 in either mode.
    explicit MainWindow(const QStringList &arguments, QWidget *parent = nullptr);
    ~MainWindow() override;

    // Whether Run > Auto Run is checked.
    bool isAutoRun() const;
    // The path of the open document, absolute with native separators; empty for a new document.
    QString documentPath() const;
    void setDocumentPath(const QString &path);

    QAction *autoRunAction() const;

    // ---- Documents and the command line (MainWindowDocument.cpp, MainWindowCommandLine.cpp) ----
public:
    // The live scene; never null.
    GraphScene *scene() const;
    BatchSettings &batchSettings();
    const BatchSettings &batchSettings() const;
    QString notes() const;
    void setNotes(const QString &notes);

    // Reads the arguments into the command-line state. Errors end the process (-1).
    void readCommandLine(const QStringList &arguments);
    bool isCommandLineMode() const;
    bool isVerbose() const;
    // "-new_window" was given: the window skips the start-up document choice.
    bool isNewWindowRequested() const;
    // The first plain argument, absolute against the working folder; empty when none.
    QString commandLineDocument() const;
    // Opens the command-line document when there is one. In command-line mode this is the console
    // run and does not return.
    void openCommandLineDocument();

    // Report lines: on standard error and, in command-line mode with "-log", in the log file.
    void reportInfo(const QString &text);
    void reportError(const QString &text);
    // Reports the text and "Aborted processing" as errors, then ends the process with -1.
    [[noreturn]] void abortCommandLine(const QString &text);
    void closeLogFile();
    // Points every input, output and chart bearing the alias at the value ("path" or
    // "path[sheet]"). True when an input changed. An unknown alias or a missing input file ends
    // the process.
    bool applyFileArgument(const QString &alias, const QString &value);

    // Opens a document: lock, read, missing inputs, file-writing outputs, auto run. In
    // command-line mode the whole console run follows and the process ends here.
    bool openDocument(const QString &path);
    // Writes the document to the path (atomically, keeping the lock); false after telling the user.
    bool saveDocument(const QString &path);
    // Save: Save As for an untitled document.
    bool save();
    bool saveAs();
    // The proposed path of Save As.
    QString proposedSavePath() const;
    // Called by the document reader once the file is recognised: empties the window's document.
    void resetForNewDocument();
    // Clears every item's table and sets it to "Needs updating" (the exception barrier).
    void clearAllData();

    // One line per file-writing output, then per file-writing chart, each group in text order; at
    // most maxLines lines, the last one "...+%1 more" when some were cut.
    QStringList writtenFileList(int maxLines) const;
    // Disables every file-writing output and chart (after asking when ask is set). True when some
    // item changed.
    bool disableFileWritingOutputs(bool ask, const QString &documentPath);
    // Warns about files that more than one item writes.
    void warnDuplicateOutputFiles();

private:
    void initDocumentState();
    bool takeDocumentLock(const QString &path, bool askToGoOn);
    bool askMissingInputFiles();
    bool applyOpenAutoRunPolicy(const QString &path, bool *autoRun);
    bool applyFileArguments();
    [[noreturn]] void runConsoleDocument(const QString &path, const QString &warnings);
    void printConsoleReport();
    QString applyOpenedDocumentLocale(const QString &localeName);

    GraphScene *m_scene = nullptr;
    BatchSettings m_batchSettings;
    QString m_notes;
    DocumentHandle m_documentLock;
    std::unique_ptr<ConsoleReport> m_console;
    bool m_cliMode = false;
    bool m_verbose = false;
    bool m_newWindow = false;
    QStringList m_fileArguments;
    QString m_commandLineDocument;
    // ---- end of the documents and command-line block ----

private:
    QAction *m_autoRunAction = nullptr;
    QString m_documentPath;
};
