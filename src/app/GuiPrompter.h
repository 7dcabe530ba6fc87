/*
 * Declares the dialog-based answers to the questions of the Prompter interface, so that code can
 * ask through the base class without knowing the dialogs. The class holds no data of its own:
 * everything a question needs comes in through its arguments.
 */
#pragma once

#include "settings/Prompter.h"

// Asks the user with modal dialogs.
class GuiPrompter : public Prompter
{
public:
    bool askRaiseMemoryLimit(QWidget *parent, double usageGiB, double limitGiB, double *newLimitGiB) override;
    bool confirmMultipleFiles(QWidget *parent, const QString &summary) override;
    // True only when a type was accepted; chosen may be null if the caller needs just the yes or
    // no.
    bool askFileType(QWidget *parent, const QString &extension, const QList<FileType> &offered,
                     FileType *chosen) override;
    // An empty list means either that there were no entries or that the user cancelled.
    QStringList chooseWorksheets(QWidget *parent, const QStringList &entries, const QString &labelSuffix, bool single,
                                 int preselected) override;
    void showWarning(QWidget *parent, const QString &text) override;
    bool askOpenWithoutLock(QWidget *parent, const QString &text) override;
    bool confirmDisconnect(QWidget *parent, const QString &text) override;
    bool askDisableAutoRun(QWidget *parent, const QString &documentPath, const QStringList &lines) override;
    bool askDisableOutputs(QWidget *parent, const QString &documentPath, const QStringList &lines) override;
    QString askSavePath(QWidget *parent, const QString &caption, const QString &proposedPath,
                        const QString &filter) override;
    QStringList askOpenFilePaths(QWidget *parent, const QString &caption, const QString &folder,
                                 const QString &filter) override;
    bool askWarningOkCancel(QWidget *parent, const QString &text, bool cancelDefault) override;
};
