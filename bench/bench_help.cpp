// Showing a help topic.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_help
//
// 1. The first topic of a run: the help window is made, the page read from the resources, laid out
//    and painted.
// 2. A further topic in the window already there (the larger pages, the generated transform pages
//    among them).
// Each is the median of five; (1) uses a fresh window each time.

#include "app/ProcessStart.h"
#include "app/HelpViewer.h"
#include "settings/Settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextBrowser>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double showAndPaint(const QString &topic)
{
    QElapsedTimer timer;
    timer.start();
    showHelpTopic(topic, nullptr);
    HelpWindow *window = HelpWindow::existing();
    window->browser()->viewport()->repaint();
    QCoreApplication::processEvents();
    return timer.nsecsElapsed() / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    startProcess();
    QApplication app(argc, argv);
    Settings::current()->setFirstHelpShow(true);

    std::vector<double> first;
    for (int i = 0; i < 5; ++i) {
        delete HelpWindow::existing();
        first.push_back(showAndPaint(QStringLiteral("Introduction")));
    }
    std::printf("%-52s %8.1f ms (median of 5)\n", "first topic, new help window", median(first));

    const QStringList topics = {QStringLiteral("Keyboard_shortcuts"), QStringLiteral("Join"),
                                QStringLiteral("Preferences_window"), QStringLiteral("Sort"),
                                QStringLiteral("Command_line_arguments")};
    std::vector<double> further;
    for (const QString &topic : topics)
        further.push_back(showAndPaint(topic));
    std::printf("%-52s %8.1f ms (median of 5)\n", "further topic, same window", median(further));
    delete HelpWindow::existing();
    return 0;
}
