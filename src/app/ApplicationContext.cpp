/*
 * Answers the lower layers' questions about the running program by asking the first window of a
 * static list. If A and B are added and A is removed, B answers from then on. With no window the
 * answers are a null widget, an empty path and auto run off.
 */
#include "app/ApplicationContext.h"

#include "app/Application.h"
#include "document/DocumentSession.h"
#include "widgets/BalloonTip.h"

#include <QList>

namespace {

QList<ProgramWindow *> &programWindows()
{
    static QList<ProgramWindow *> windows;
    return windows;
}

} // namespace

void ApplicationContext::addWindow(ProgramWindow *window)
{
    // Null and repeated windows are kept out, so programWindow() gives null only when the list is
    // empty.
    if (window && !programWindows().contains(window))
        programWindows().append(window);
}

void ApplicationContext::removeWindow(ProgramWindow *window)
{
    programWindows().removeAll(window);
}

ProgramWindow *ApplicationContext::programWindow()
{
    return programWindows().value(0);
}

QWidget *ApplicationContext::mainWindow() const
{
    ProgramWindow *window = programWindow();
    return window ? window->asWidget() : nullptr;
}

QString ApplicationContext::documentPath() const
{
    const ProgramWindow *window = programWindow();
    return window ? window->session()->path() : QString();
}

bool ApplicationContext::isAutoRunOn() const
{
    const ProgramWindow *window = programWindow();
    return window && window->isAutoRun();
}

void ApplicationContext::pumpEvents()
{
    Application::pumpEvents();
}

bool ApplicationContext::showTipOnce(QWidget *target, const QString &tipKey, const QString &title,
                                     const QString &text, int msecs)
{
    return showBalloonTipOnce(target, nullptr, tipKey, title, text, QString(), msecs, true, false, false);
}

void ApplicationContext::install()
{
    // A static object, so the pointer handed over stays valid after this returns, and repeated
    // calls install the same context.
    static ApplicationContext context;
    AppContext::setCurrent(&context);
}
