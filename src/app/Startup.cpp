#include "app/Startup.h"

#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/ConsoleReport.h"
#include "app/ConsoleRun.h"
#include "app/MainWindow.h"
#include "data/Dataset.h"
#include "settings/Fonts.h"
#include "settings/Settings.h"

#include <QByteArray>
#include <QHash>
#include <QtGlobal>

#include <cstdlib>
#include <memory>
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
    auto report = std::make_unique<ConsoleReport>();
    const CommandLineArgs args = parseCommandLine(QCoreApplication::arguments().mid(1), *report);
    if (args.console) {
        // The process ends here, as nothing else needs to happen after a console run.
        ConsoleRun run(args, *report);
        report->endProcess(run.exec());
    }
    // A document opened while the window is built (the start-up document with auto run on) runs
    // before the event loop's barrier exists, so the same barrier stands around the construction.
    MainWindow *window = nullptr;
    try {
        window = new MainWindow(args, std::move(report));
    } catch (...) {
        return application.endAfterCurrentException();
    }
    QObject::connect(&application, &QGuiApplication::lastWindowClosed, &application, &QCoreApplication::quit);
    const int code = application.exec();
    delete window;
    return code;
}

QLocale applyStartPreferences()
{
    Settings *settings = Settings::current();
    const QLocale locale = settings->locale();
    settings->setLocale(locale);
    const QFont uiFont = settings->uiFont();
    if (uiFont != defaultInterfaceFont())
        QApplication::setFont(uiFont);
    if (!settings->totalRowsProcessedStartDate().isValid())
        settings->setTotalRowsProcessedStartDate(QDate::currentDate());
    optimizeForValue = static_cast<int>(settings->optimizeFor());
    return locale;
}
