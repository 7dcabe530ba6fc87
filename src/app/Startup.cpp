#include "app/Startup.h"

#include "app/Application.h"
#include "app/MainWindow.h"

#include <QByteArray>
#include <QHash>
#include <QtGlobal>

#include <cstdlib>
#include <new>

namespace {

// An allocation that fails in operator new cannot be recovered from in order: say so and stop.
void outOfMemoryHandler()
{
    qWarning("Out of memory");
    std::abort();
}

// Whether the arguments ask for a console run ("-cli" or "--cli", in any case).
bool asksForConsoleRun(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        QByteArray option = QByteArray(argv[i]).toLower();
        if (!option.startsWith('-'))
            continue;
        option.remove(0, 1);
        if (option.startsWith('-'))
            option.remove(0, 1);
        if (option == "cli")
            return true;
    }
    return false;
}

} // namespace

int runProgram(int &argc, char **argv)
{
    std::set_new_handler(outOfMemoryHandler);
    // Hashing and the order of hashed containers are the same in every run.
    qSetGlobalQHashSeed(0);
    // A console run never shows a window, so it needs no display (servers, scheduled jobs).
    if (asksForConsoleRun(argc, argv) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    Application application(argc, argv);
    // A document opened while the window is built (the start-up document with auto run on) runs
    // before the event loop's barrier exists, so the same barrier stands around the construction.
    MainWindow *window = nullptr;
    try {
        window = new MainWindow(QCoreApplication::arguments().mid(1));
    } catch (...) {
        return application.endAfterCurrentException();
    }
    QObject::connect(&application, &QGuiApplication::lastWindowClosed, &application, &QCoreApplication::quit);
    const int code = application.exec();
    delete window;
    return code;
}
