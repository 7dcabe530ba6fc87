#include "app/Startup.h"

#include "app/Application.h"
#include "app/MainWindow.h"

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

} // namespace

int runProgram(int &argc, char **argv)
{
    std::set_new_handler(outOfMemoryHandler);
    // Hashing and the order of hashed containers are the same in every run.
    qSetGlobalQHashSeed(0);

    Application application(argc, argv);
    auto *window = new MainWindow(QCoreApplication::arguments().mid(1));
    QObject::connect(&application, &QGuiApplication::lastWindowClosed, &application, &QCoreApplication::quit);
    const int code = application.exec();
    delete window;
    return code;
}
