#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "settings/FileType.h"

class QWidget;

// The one way in which code that runs (a graph run, a read, a write) asks the user something. Each
// question has a non-destructive answer, which the command-line implementation gives without showing
// anything; the interactive implementation shows a dialog. Tests install their own.
//
// The current prompter is process-wide. Without one installed, questions get the command-line answers.
class Prompter
{
public:
    virtual ~Prompter();

    // The process's memory (usageGiB) is above the limit (limitGiB). Returns true with the new limit in
    // *newLimitGiB to go on, false to stop the run.
    virtual bool askRaiseMemoryLimit(QWidget *parent, double usageGiB, double limitGiB, double *newLimitGiB) = 0;

    // Shows the summary of the files a multi-file output is about to write (title "Multi file output").
    // Returns true to write them.
    virtual bool confirmMultipleFiles(QWidget *parent, const QString &summary) = 0;

    // Which of the offered file types the extension holds. Returns false when the user gives none.
    virtual bool askFileType(QWidget *parent, const QString &extension, const QList<FileType> &offered,
                             FileType *chosen) = 0;

    // Chooses worksheets among the entries: one when single is set (preselected is the position to start
    // from, -1 for none), else any number. An empty result means that the user chose nothing.
    virtual QStringList chooseWorksheets(QWidget *parent, const QStringList &entries, const QString &labelSuffix,
                                         bool single, int preselected) = 0;

    // Tells the user of a problem that stops what they asked for; nothing is shown without a window.
    virtual void showWarning(QWidget *parent, const QString &text);

    // Questions of the main window about documents. They are never asked during a command-line run;
    // the answers given here are those of a prompter that shows nothing.

    // The document cannot be locked (another process holds it). True to open it without the lock.
    virtual bool askOpenWithoutLock(QWidget *parent, const QString &text);
    // The document's outputs write these files: true to open it with auto run off.
    virtual bool askDisableAutoRun(QWidget *parent, const QString &documentPath, const QStringList &lines);
    // True to disable the outputs that write these files.
    virtual bool askDisableOutputs(QWidget *parent, const QString &documentPath, const QStringList &lines);
    // A disconnection may reset column options downstream (text says how many): true to go on.
    virtual bool confirmDisconnect(QWidget *parent, const QString &text);
    // The path to save to; empty when cancelled.
    virtual QString askSavePath(QWidget *parent, const QString &caption, const QString &proposedPath,
                                const QString &filter);

    // Questions of the main window's adding commands; the answers given here add nothing.

    // Files to open (several may be chosen); empty when cancelled.
    virtual QStringList askOpenFilePaths(QWidget *parent, const QString &caption, const QString &folder,
                                         const QString &filter);
    // A warning that asks to go on: true for OK, false for Cancel (the default when cancelDefault).
    virtual bool askWarningOkCancel(QWidget *parent, const QString &text, bool cancelDefault);

    // The prompter in use; never null.
    static Prompter *current();
    // Installs a prompter (not owned; null restores the command-line answers). The caller keeps it alive
    // until it is replaced.
    static void setCurrent(Prompter *prompter);
};
