/*
 * Counts in one map how often each path is written, first over the scene's output nodes and then
 * over its charts, and turns every key counted more than once into a line of the warning. Both
 * passes share the maps, so one output and one chart on the same path add up to 2 and are
 * reported. A second map holds the spelling shown for each key.
 */
#include "app/OutputFileCheck.h"

#include "charts/ChartNode.h"
#include "graph/GraphScene.h"
#include "io/OutputNode.h"

#include <QDir>
#include <QMap>
#include <QStringList>

QString duplicateOutputFilesWarning(const GraphScene &scene)
{
    // By the file (and sheet) written: a sheet named in another case is the same sheet, shown as
    // first named.
    QMap<QString, int> counts;
    QMap<QString, QString> shown;
    for (Node *node : scene.nodesOfType(Node::OutputType)) {
        const auto *output = qobject_cast<const OutputNode *>(node);
        if (!output || output->singleOrMulti() != OutputFilesMode::SingleFile)
            continue;
        if (output->writeMode() != WriteMode::Overwrite && output->writeMode() != WriteMode::Append)
            continue;
        QString path = output->writtenPath();
        if (path.isEmpty())
            path = output->displayPath(false);
        if (path.isEmpty())
            continue;
        const int type = output->fileType();
        // Only the sheet part of the key is case-folded: "Data" and "DATA" in one file share a key
        // and count as 2, while two different sheets of that file get separate keys and raise no
        // warning.
        QString key = path;
        if ((type == 1 || type == 2) && output->overwriteSheet() == 1) {
            key += QStringLiteral("[%1]").arg(output->worksheet().toCaseFolded());
            path += QStringLiteral("[%1]").arg(output->worksheet());
        }
        if (!shown.contains(key))
            shown.insert(key, path);
        ++counts[key];
    }
    for (Node *node : scene.nodesOfType(Node::ChartType)) {
        const auto *chart = qobject_cast<const ChartNode *>(node);
        if (!chart || !chart->isWritingToFile())
            continue;
        // The path as stored now counts until the chart has written a file: a path just typed
        // is checked at once.
        QString path = chart->writtenPath();
        if (path.isEmpty())
            path = QDir::toNativeSeparators(chart->path());
        if (path.isEmpty())
            continue;
        if (!shown.contains(path))
            shown.insert(path, path);
        ++counts[path];
    }
    QStringList lines;
    // QMap iterates in key order, so the lines come out sorted by path and not in the order of the
    // nodes.
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
        if (it.value() > 1)
            lines.append(QStringLiteral("'%1' (%2 times)").arg(shown.value(it.key())).arg(it.value()));
    }
    if (lines.isEmpty())
        return QString();
    return QStringLiteral("The following files are written to more than once:\n\n%1\n\nThis could cause "
                          "unpredictable results.")
        .arg(lines.join(QLatin1Char('\n')));
}
