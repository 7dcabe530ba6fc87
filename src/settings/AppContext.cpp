/*
 * Gives the answers for a run without an application behind it, and keeps the one process-wide
 * pointer through which callers find the installed context.
 */
#include "settings/AppContext.h"

#include <QCoreApplication>

namespace {

AppContext *s_currentContext = nullptr;

} // namespace

AppContext::~AppContext()
{
    // A context that was already replaced must not clear its successor's place when it is
    // destroyed.
    if (s_currentContext == this)
        s_currentContext = nullptr;
}

QWidget *AppContext::mainWindow() const
{
    return nullptr;
}

QString AppContext::documentPath() const
{
    return QString();
}

bool AppContext::isAutoRunOn() const
{
    return false;
}

bool AppContext::isCommandLineMode() const
{
    return false;
}

void AppContext::pumpEvents()
{
    QCoreApplication::processEvents();
}

bool AppContext::showTipOnce(QWidget *, const QString &, const QString &, const QString &, int)
{
    return false;
}

AppContext *AppContext::current()
{
    if (s_currentContext)
        return s_currentContext;
    // Built on the first call that finds nothing installed.
    static AppContext fallback;
    return &fallback;
}

void AppContext::setCurrent(AppContext *context)
{
    s_currentContext = context;
}
