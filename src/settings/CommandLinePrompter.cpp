/*
 * Refuses each prompt with false or an empty list and leaves the output pointers unwritten, so
 * their targets keep what the caller put there.
 */
#include "settings/CommandLinePrompter.h"

bool CommandLinePrompter::askRaiseMemoryLimit(QWidget *, double, double, double *)
{
    return false;
}

bool CommandLinePrompter::confirmMultipleFiles(QWidget *, const QString &)
{
    return false;
}

bool CommandLinePrompter::askFileType(QWidget *, const QString &, const QList<FileType> &, FileType *)
{
    return false;
}

QStringList CommandLinePrompter::chooseWorksheets(QWidget *, const QStringList &, const QString &, bool, int)
{
    return QStringList();
}
