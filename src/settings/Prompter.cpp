/*
 * Keeps the process-wide prompter and supplies the answers of a prompter that shows nothing. The
 * answers decline, except that a document which cannot be locked is still opened.
 */
#include "settings/Prompter.h"

#include "settings/CommandLinePrompter.h"

namespace {

Prompter *s_current = nullptr;

} // namespace

Prompter::~Prompter() = default;

void Prompter::showWarning(QWidget *, const QString &)
{
}

bool Prompter::confirmDisconnect(QWidget *, const QString &)
{
    return false;
}

bool Prompter::askOpenWithoutLock(QWidget *, const QString &)
{
    return true;
}

bool Prompter::askDisableAutoRun(QWidget *, const QString &, const QStringList &)
{
    return false;
}

bool Prompter::askDisableOutputs(QWidget *, const QString &, const QStringList &)
{
    return false;
}

QString Prompter::askSavePath(QWidget *, const QString &, const QString &, const QString &)
{
    return QString();
}

QStringList Prompter::askOpenFilePaths(QWidget *, const QString &, const QString &, const QString &)
{
    return QStringList();
}

bool Prompter::askWarningOkCancel(QWidget *, const QString &, bool)
{
    return false;
}

Prompter *Prompter::current()
{
    if (s_current)
        return s_current;
    // Made on the first call without an installed prompter and kept until the process ends, so the
    // returned pointer stays valid after another one is installed.
    static CommandLinePrompter fallback;
    return &fallback;
}

void Prompter::setCurrent(Prompter *prompter)
{
    s_current = prompter;
}
