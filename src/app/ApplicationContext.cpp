#include "app/ApplicationContext.h"

#include "app/Application.h"
#include "app/MainWindow.h"
#include "document/DocumentSession.h"
#include "widgets/BalloonTip.h"

MainWindow *ApplicationContext::window() const
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return nullptr;
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets) {
        if (auto *found = qobject_cast<MainWindow *>(widget))
            return found;
    }
    return nullptr;
}

QWidget *ApplicationContext::mainWindow() const
{
    return window();
}

QString ApplicationContext::documentPath() const
{
    const MainWindow *found = window();
    return found ? found->session()->path() : QString();
}

bool ApplicationContext::isAutoRunOn() const
{
    const MainWindow *found = window();
    return found && found->isAutoRun();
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
    static ApplicationContext context;
    AppContext::setCurrent(&context);
}
