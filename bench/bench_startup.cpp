// Start-up and command-line overhead.
//
//   build/bench/bench_startup [people.csv]
//
// 1. Start-up to a shown main window: a fresh process (this program again) creates the application
//    and the main window and handles the events that show it; median of five starts.
// 2. A console run ("mirovane -cli doc.transform") of a three-item document (the CSV file -> Sort by
//    a number column -> a CSV file), as a child process; median of three.
// 3. The same document's run alone (read, sort, write), timed inside a fresh process, which starts
//    as cold as the console run does; median of three.
// The overhead of the command line is (2) - (3): process start, application, registry, document,
// report and exit.

#include "app/ProcessStart.h"
#include "app/Application.h"
#include "app/MainWindow.h"
#include "document/DocumentReader.h"
#include "graph/BatchSettings.h"
#include "graph/GraphScene.h"
#include "graph/RunMode.h"
#include "settings/Settings.h"
#include "transform/TransformRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

double cpuMs(int who)
{
    struct rusage usage;
    getrusage(who, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values.at(values.size() / 2);
}

// The child of part 1: time from entering main to a shown, painted window.
int showWindowOnce(int argc, char **argv)
{
    QElapsedTimer clock;
    clock.start();
    qSetGlobalQHashSeed(0);
    Application application(argc, argv);
    MainWindow window;
    window.show();
    QCoreApplication::processEvents();
    std::printf("%.1f\n", clock.nsecsElapsed() / 1e6);
    return 0;
}

// The child of part 3: reads the document, then times its run alone.
int runOnce(int argc, char **argv)
{
    qSetGlobalQHashSeed(0);
    Application application(argc, argv);
    GraphScene scene;
    BatchSettings batch;
    DocumentReader::Services services;
    services.registry = &Application::transformRegistry();
    services.settings = Settings::current();
    if (!DocumentReader::readDocument(&scene, QString::fromLocal8Bit(argv[2]), &batch, services, nullptr))
        return 1;
    QElapsedTimer clock;
    const double cpuBefore = cpuMs(RUSAGE_SELF);
    clock.start();
    scene.run(RunEverything, true);
    std::printf("%.1f %.1f\n", clock.nsecsElapsed() / 1e6, cpuMs(RUSAGE_SELF) - cpuBefore);
    std::fflush(stdout);
    std::_Exit(0);
}

QString writeDocument(const QString &folder, const QString &input)
{
    const QString sep(QChar(0x1F));
    const QString text =
        QStringLiteral("<!DOCTYPE Mirovane>\n<root><meta><version value=\"83\"/><auto_run_on value=\"1\"/></meta>"
                       "<inputs><input id=\"1\" medium=\"0\" header=\"1\" path=\"%1\" file_type=\"0\" alias=\"in\" "
                       "delimiter=\"1\" encoding=\"UTF-8\" pos_v12=\"100|100\"/></inputs>"
                       "<transforms><transform id=\"2\" name=\"Sort\" pos_v12=\"350|100\"><parameters>"
                       "<parameter name=\"Columns\" value=\"-6\"/></parameters></transform></transforms>"
                       "<outputs><output id=\"3\" path=\"%2\" file_type=\"0\" alias=\"out\" delimiter=\"1\" "
                       "line_endings=\"2\" bom=\"0\" enable_output=\"1\" encoding=\"UTF-8\" pos_v12=\"600|100\"/>"
                       "</outputs><connections><connection start_id=\"1\" end_id=\"2\"/>"
                       "<connection start_id=\"2\" end_id=\"3\"/></connections></root>\n")
            .arg(input, QDir(folder).filePath(QStringLiteral("sorted.csv")))
            .replace(QLatin1Char('|'), sep);
    const QString path = QDir(folder).filePath(QStringLiteral("bench.transform"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text.toUtf8());
    return path;
}

} // namespace

int main(int argc, char **argv)
{
    startProcess();
    QTemporaryDir config;
    if (argc > 1 && std::strcmp(argv[1], "--show-window") == 0)
        return showWindowOnce(argc, argv);
    if (argc > 2 && std::strcmp(argv[1], "--run-once") == 0)
        return runOnce(argc, argv);

    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qSetGlobalQHashSeed(0);
    Application application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QString input = arguments.size() > 1 ? QFileInfo(arguments.at(1)).absoluteFilePath()
                                               : QStringLiteral("/tmp/bd/bench-data/people-1000000.csv");
    if (!QFileInfo::exists(input)) {
        std::fprintf(stderr, "No input file %s (python3 gen_data.py 1000000)\n", qPrintable(input));
        return 1;
    }
    const QString self = QCoreApplication::applicationFilePath();
    const QString program = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../mirovane"));

    std::vector<double> starts;
    for (int i = 0; i < 5; ++i) {
        QProcess child;
        child.start(self, {QStringLiteral("--show-window")});
        child.waitForFinished(60000);
        starts.push_back(QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed().toDouble());
    }
    std::printf("start-up to a shown main window (in the process): %.1f ms (median of 5)\n", median(starts));

    QTemporaryDir work;
    const QString doc = writeDocument(work.path(), input);
    // Console runs and runs alone take turns, so that both meet the same load on the machine.
    std::vector<double> consoleRuns, consoleCpu, runs, runCpu, aloneProcessCpu;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer clock;
        const double cpuBefore = cpuMs(RUSAGE_CHILDREN);
        clock.start();
        QProcess console;
        console.start(program, {QStringLiteral("-cli"), doc});
        console.waitForFinished(600000);
        consoleRuns.push_back(clock.nsecsElapsed() / 1e6);
        consoleCpu.push_back(cpuMs(RUSAGE_CHILDREN) - cpuBefore);
        if (console.exitCode() != 0)
            std::fprintf(stderr, "console run ended with %d\n", console.exitCode());

        const double aloneBefore = cpuMs(RUSAGE_CHILDREN);
        QProcess alone;
        alone.start(self, {QStringLiteral("--run-once"), doc});
        alone.waitForFinished(600000);
        aloneProcessCpu.push_back(cpuMs(RUSAGE_CHILDREN) - aloneBefore);
        const QStringList figures = QString::fromLocal8Bit(alone.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
        runs.push_back(figures.value(0).toDouble());
        runCpu.push_back(figures.value(1).toDouble());
    }
    const double console = median(consoleRuns);
    const double run = median(runs);
    const double cpuConsole = median(consoleCpu);
    const double cpuRun = median(runCpu);
    std::printf("console run of input -> Sort -> output on %s: %.0f ms wall, %.0f ms processor (median of 5)\n",
                qPrintable(QFileInfo(input).fileName()), console, cpuConsole);
    std::printf("the same run alone in a fresh process (read, sort, write): %.0f ms wall, %.0f ms processor\n", run,
                cpuRun);
    std::printf("that fresh process as a whole (start, read the document, run, exit): %.0f ms processor\n",
                median(aloneProcessCpu));
    std::printf("command-line overhead: %.0f ms wall = %.1f %%, %.0f ms processor = %.1f %%\n", console - run,
                100.0 * (console - run) / run, cpuConsole - cpuRun, 100.0 * (cpuConsole - cpuRun) / cpuRun);
    return 0;
}
