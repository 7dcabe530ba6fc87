// How long the window may go without taking its events, and how soon a Stop ends the run, while a
// run reads a file and runs a kind on its table:
//   QT_QPA_PLATFORM=offscreen build/bench/bench_stop [--stop MS] FILE [KIND [KEY=VALUE ...]]
// The scene runs as the main window runs it (Run All): an input item reads the file (its type by
// its extension, as for a file dropped on the canvas) and, when a kind is named, a transform item
// of that kind with those options works on its table. A timer of the event loop ticks every 10 ms
// while the run lasts; the window takes its events only when the run lets it, so the longest time
// between two ticks is the longest the window went without answering. With --stop the run is
// asked to stop from the first tick MS milliseconds after it started, as the Stop command is from
// the window's events, and the time from that request to the run's end is printed.
//
// Options are in the form a document stores them, "|" between the elements; "@name" stands for
// the number of the column called name in the header of a delimited file.
#include "app/ProcessStart.h"
#include "BenchSupport.h"
#include "graph/GraphScene.h"
#include "graph/TransformNode.h"
#include "io/InputNode.h"
#include "settings/Settings.h"
#include "transform/Parameter.h"
#include "transform/Transform.h"
#include "transforms/AllTransforms.h"
#include "transforms/other/UnitTables.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// The header of a comma-separated file, for "@name" in option values.
QStringList headerOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readLine()).trimmed().split(QLatin1Char(','));
}

QString storedText(QString value, const QStringList &header)
{
    value.replace(QLatin1Char('|'), QChar(0x1f));
    QStringList byLength = header;
    // Longest names first, so that no name is taken for the start of a longer one.
    std::sort(byLength.begin(), byLength.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &name : byLength)
        value.replace(QLatin1Char('@') + name, QString::number(header.indexOf(name) + 1));
    return value;
}

} // namespace

int main(int argc, char *argv[])
{
    startProcess();
    QApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    int stopAfter = -1;
    const int stopAt = arguments.indexOf(QStringLiteral("--stop"));
    if (stopAt >= 0 && stopAt + 1 < arguments.size()) {
        stopAfter = arguments.at(stopAt + 1).toInt();
        arguments.erase(arguments.begin() + stopAt, arguments.begin() + stopAt + 2);
    }
    if (arguments.isEmpty()) {
        std::fprintf(stderr, "usage: bench_stop [--stop MS] FILE [KIND [KEY=VALUE ...]]\n");
        return 1;
    }
    bench::useScratchSettings();
    buildUnitMap();
    Settings::current()->setDateFormats(QStringLiteral("yyyy-MM-dd\nd/M/yyyy"));
    const QString path = arguments.at(0);
    const FileType type = Settings::current()->inputFormatForExtension(nullptr, path, FileType::DelimitedText, false);

    GraphScene scene;
    auto *input = new InputNode(int(type), path, QString(), QString());
    scene.addNode(input);
    TransformNode *transform = nullptr;
    if (arguments.size() > 1) {
        std::unique_ptr<Transform> kind = transformRegistry().create(arguments.at(1));
        if (!kind) {
            std::fprintf(stderr, "no kind %s\n", qPrintable(arguments.at(1)));
            return 1;
        }
        kind->createParameters({input}, false);
        const QStringList header = headerOf(path);
        for (const QString &option : arguments.mid(2)) {
            const int equals = option.indexOf(QLatin1Char('='));
            Parameter *parameter = equals > 0 ? kind->parameter(option.left(equals)) : nullptr;
            if (!parameter) {
                std::fprintf(stderr, "%s has no option %s\n", qPrintable(arguments.at(1)), qPrintable(option));
                return 1;
            }
            // Held until the input has read its columns, as an option read from a document is.
            parameter->setPending(storedText(option.mid(equals + 1), header), 80);
        }
        transform = new TransformNode(kind.release());
        scene.addNode(transform);
        transform->setPos(300, 0);
        scene.addConnection(input, transform);
    }

    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longestWait = 0;
    qint64 askedAt = -1;
    QTimer ticks;
    ticks.setInterval(10);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longestWait = std::max(longestWait, now - lastTick);
        lastTick = now;
        if (stopAfter >= 0 && askedAt < 0 && now >= stopAfter && scene.isRunning()) {
            askedAt = now;
            scene.requestStop();
        }
    });
    QObject::connect(&scene, &GraphScene::allowUserInteraction, [&](bool allow) {
        if (allow)
            return;
        clock.start();
        ticks.start();
    });
    scene.run(RunEverything, true);
    const qint64 ended = clock.elapsed();
    longestWait = std::max(longestWait, ended - lastTick);
    ticks.stop();

    std::printf("%s%s%s: run %.3f s, longest without events %.3f s", qPrintable(QFileInfo(path).fileName()),
                transform ? " -> " : "", transform ? qPrintable(transform->defaultName()) : "", ended / 1000.0,
                longestWait / 1000.0);
    if (askedAt >= 0)
        std::printf(", stop asked at %.3f s ended the run %.3f s later", askedAt / 1000.0, (ended - askedAt) / 1000.0);
    std::printf("\n  input: %s, %d rows", qPrintable(nodeStatusName(input->status())), input->rowCount());
    if (transform)
        std::printf("; %s: %s, %d rows", qPrintable(transform->defaultName()),
                    qPrintable(nodeStatusName(transform->status())), transform->rowCount());
    std::printf("\n");
    return 0;
}
