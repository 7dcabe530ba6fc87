#pragma once

#include "settings/Prompter.h"

// Answers every question without showing anything, as a command-line run must: the memory limit stops
// the run, every other question takes its non-destructive answer (nothing confirmed, no type, no sheet).
class CommandLinePrompter : public Prompter
{
public:
    bool askRaiseMemoryLimit(QWidget *parent, double usageGiB, double limitGiB, double *newLimitGiB) override;
    bool confirmMultipleFiles(QWidget *parent, const QString &summary) override;
    bool askFileType(QWidget *parent, const QString &extension, const QList<FileType> &offered,
                     FileType *chosen) override;
    QStringList chooseWorksheets(QWidget *parent, const QStringList &entries, const QString &labelSuffix, bool single,
                                 int preselected) override;
};
