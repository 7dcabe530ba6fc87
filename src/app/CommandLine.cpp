// Reading the program's arguments, and pointing a document's items elsewhere with "-file".

#include "app/CommandLine.h"

#include "app/ConsoleReport.h"
#include "charts/ChartNode.h"
#include "data/SystemInfo.h"
#include "data/TextHelpers.h"
#include "graph/GraphScene.h"
#include "io/InputNode.h"

#include <QDir>
#include <QFileInfo>

// Walks the arguments once from left to right, filling a CommandLineArgs and changing the report
// as it goes, so "-cli" and "-log" act only on what is reported after them. The "-file" values are
// just collected here. Once a scene is loaded, applyFileArguments splits each one at "=" and hands
// it to applyFileArgument, which repoints the matching items. Fatal errors go through
// abortCommandLine, which does not return, so the code below such a call relies on its check
// having passed.
CommandLineArgs parseCommandLine(const QStringList &arguments, ConsoleReport &report)
{
    CommandLineArgs args;
    bool printVersion = false;
    bool printBuild = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (!argument.startsWith(QLatin1Char('-'))) {
            // Once a document is set, further plain arguments are skipped without an existence or
            // suffix check.
            if (!args.document.isEmpty())
                continue;
            const QFileInfo info(argument);
            if (!info.exists())
                abortCommandLine(report, QStringLiteral("'%1' not found").arg(argument));
            // Only the text after the last dot counts, in any case: "a.b.Transform" gives
            // "transform" and passes.
            const QString suffix = info.suffix().trimmed().toLower();
            if (suffix != QLatin1String("transform"))
                abortCommandLine(report, QStringLiteral("Unrecognized file suffix '%1' in '%2'").arg(suffix, argument));
            // Checked against the working folder, so opened from there too.
            args.document = QDir::toNativeSeparators(info.absoluteFilePath());
            continue;
        }
        // One or two leading dashes and any case are accepted: "--CLI" becomes "cli". "---cli"
        // keeps a dash and ends up as unrecognized.
        QString option = argument.toLower().mid(1);
        if (option.startsWith(QLatin1Char('-')))
            option.remove(0, 1);
        if (option == QLatin1String("cli")) {
            args.console = true;
            report.setCommandLineMode(true);
        } else if (option == QLatin1String("verbose")) {
            args.verbose = true;
        } else if (option == QLatin1String("new_window")) {
            args.newWindow = true;
        } else if (option == QLatin1String("version")) {
            printVersion = true;
        } else if (option == QLatin1String("build")) {
            printBuild = true;
        } else if (option == QLatin1String("log") || option == QLatin1String("file")) {
            if (i + 1 >= arguments.size())
                abortCommandLine(report, QStringLiteral("No value following %1 argument").arg(argument));
            // The next argument is taken as the value even if it starts with a dash, and the
            // increment keeps the loop from reading it again as an option.
            const QString value = arguments.at(++i);
            // A log file that cannot be opened is reported, but the walk goes on.
            if (option == QLatin1String("file"))
                args.fileArguments.append(value);
            else if (!report.openLogFile(value))
                report.error(QStringLiteral("Could not open log file at '%1'").arg(value));
        } else {
            abortCommandLine(report, QStringLiteral("Unrecognized argument: %1").arg(argument));
        }
    }
    if (printVersion)
        report.info(QStringLiteral("%1 %2").arg(QStringLiteral("Mirovane"), versionText()));
    if (printBuild)
        report.info(buildTimestamp());
    if (args.console && args.document.isEmpty())
        abortCommandLine(report, QStringLiteral("No .%1 file specified.").arg(QStringLiteral("transform")));
    return args;
}

void abortCommandLine(ConsoleReport &report, const QString &text)
{
    report.error(text);
    report.error(QStringLiteral("Aborted processing"));
    // The declaration is [[noreturn]], so this call must not come back.
    report.endProcess(-1);
}

bool applyFileArgument(GraphScene *scene, const QString &alias, const QString &value, ConsoleReport &report)
{
    const QString wanted = alias.trimmed();
    // Paths given on the command line are relative to the working folder.
    const QString path = textBeforeBracket(value).trimmed();
    // An empty path stays empty instead of being resolved against the working folder.
    const QString absolutePath = path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
    const QString sheet = bracketContent(value).trimmed();
    bool matched = false;
    bool inputChanged = false;
    for (InputNode *input : InputNode::inScene(scene)) {
        if (input->alias().trimmed() != wanted)
            continue;
        matched = true;
        // Checked only once an input matches, because an output or chart may name a file that does
        // not exist yet.
        if (path.isEmpty() || !QFileInfo::exists(path))
            abortCommandLine(report, QStringLiteral("File '%1' does not exist").arg(value));
        input->setPathAndSheet(absolutePath, sheet);
        inputChanged = true;
    }
    for (Node *node : scene->nodesOfType(Node::OutputType)) {
        auto *output = qobject_cast<IONode *>(node);
        if (!output || output->alias().trimmed() != wanted)
            continue;
        matched = true;
        output->setPathAndSheet(absolutePath, sheet);
    }
    // A chart takes the whole value as its path. A value that starts with a placeholder (an
    // input's folder, say) is left for the placeholder to place.
    QString chartPath = value.trimmed();
    if (!chartPath.isEmpty() && !chartPath.startsWith(QLatin1Char('{')))
        chartPath = QFileInfo(chartPath).absoluteFilePath();
    for (Node *node : scene->nodesOfType(Node::ChartType)) {
        auto *chart = qobject_cast<ChartNode *>(node);
        if (!chart || chart->alias().trimmed() != wanted)
            continue;
        matched = true;
        chart->setPath(chartPath);
    }
    // Tested after all three loops, since one alias may match items of several kinds.
    if (!matched)
        abortCommandLine(report, QStringLiteral("Alias '%1' not recognized").arg(alias));
    return inputChanged;
}

bool applyFileArguments(GraphScene *scene, const QStringList &arguments, ConsoleReport &report)
{
    bool inputChanged = false;
    for (const QString &argument : arguments) {
        // "in=a.csv" gives two parts and passes; "in" gives one and "in=a=b" three, and both
        // abort. "in=" also gives two, the second empty, which applyFileArgument refuses for an
        // input.
        const QStringList parts = argument.split(QLatin1Char('='));
        if (parts.size() != 2)
            abortCommandLine(report, QStringLiteral("Expected <alias>=<value> for %1 argument").arg(argument));
        if (applyFileArgument(scene, parts.at(0), parts.at(1), report))
            inputChanged = true;
    }
    return inputChanged;
}
