// The interface settings at work, offscreen:
//   - opening the Preferences dialog, shown with its preview drawn;
//   - switching the interface theme (light to dark and back) with 500 items on the canvas.
// Each figure is the median of 5 runs.
#include "app/ProcessStart.h"
#include "BenchSupport.h"

#include "app/HelpCommands.h"
#include "app/MainWindow.h"
#include "app/PreferencesDialog.h"
#include "app/ThemeCommands.h"
#include "graph/GraphScene.h"
#include "io/InputNode.h"

#include <QApplication>

#include <algorithm>
#include <vector>

namespace {

using bench::median;

void report(const char *label, const std::vector<double> &ms)
{
    std::printf("%-52s median %7.1f ms  (min %.1f, max %.1f)\n", label, median(ms),
                *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()));
}

} // namespace

int main(int argc, char *argv[])
{
    startProcess();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A recovery copy left in the user's state folder would be offered, and wait for an answer.
    QTemporaryDir state;
    qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
    Application app(argc, argv);
    bench::useScratchSettings();
    Settings::current()->setUiTheme(UiTheme::Light);
    // First-start guidance would wait for an answer.
    HelpCommands::setShowsGuidance(false);

    MainWindow window;
    window.resize(1600, 1000);
    for (int i = 0; i < 500; ++i) {
        auto *node = new InputNode(0, QStringLiteral("a,b\n1,2\n"));
        window.scene()->addNode(node);
        node->setCenter(QPointF((i % 25) * GraphScene::GridWidth, (i / 25) * GraphScene::GridHeight));
    }
    window.scene()->updateSceneRect();
    QApplication::processEvents();
    std::printf("%d items on the canvas\n", window.scene()->nodes().size());

    std::vector<double> opening;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        {
            PreferencesDialog dialog(&window);
            dialog.show();
            QApplication::processEvents();
            opening.push_back(timer.nsecsElapsed() / 1e6);
        }
        QApplication::processEvents();
    }
    report("Preferences opened with its preview", opening);

    std::vector<double> toDark;
    std::vector<double> toLight;
    for (int run = 0; run < 5; ++run) {
        for (UiTheme theme : {UiTheme::Dark, UiTheme::Light}) {
            Settings::current()->setUiTheme(theme);
            QElapsedTimer timer;
            timer.start();
            window.theme()->applyUiTheme();
            // The switch counts until the window has been drawn in the new theme.
            window.repaint();
            QApplication::processEvents();
            (theme == UiTheme::Dark ? toDark : toLight).push_back(timer.nsecsElapsed() / 1e6);
        }
    }
    report("theme switch light -> dark, 500 items", toDark);
    report("theme switch dark -> light, 500 items", toLight);
    return 0;
}
