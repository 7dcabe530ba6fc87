/*
 * Builds the command line that runs the open document from a console, and shows it in a dialog
 * together with warnings about items it cannot cover. Inputs, outputs and charts are walked in
 * that order, each kind sorted by id; an item that qualifies adds a "-file" pair, and one with a
 * problem adds a warning. The inputs must come first, because the two later passes compare their
 * aliases with the set the first one fills. The arguments follow the form that parseCommandLine
 * and applyFileArgument read.
 */
#include "app/CommandLineCommands.h"

#include "app/MainActions.h"

#include "document/DocumentSession.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QSet>
#include <QWidget>

#include <algorithm>

#include "app/CommandLineDialog.h"
#include "charts/ChartNode.h"
#include "graph/GraphScene.h"
#include "graph/Node.h"
#include "graph/NodeLinks.h"
#include "io/InputNode.h"
#include "io/OutputNode.h"
#include "settings/IoOptions.h"

namespace {

// Sorts its own copy of the list, so the caller's list keeps its order. Sorting by id makes the
// command line independent of the order in which the scene returns its items.
template<typename T>
QList<T *> sortedById(QList<T *> nodes)
{
    std::sort(nodes.begin(), nodes.end(), [](const T *a, const T *b) { return a->id() < b->id(); });
    return nodes;
}

// The scene's items of one kind, in the scene's order.
template<typename T>
QList<T *> nodesOf(const GraphScene *scene, int type)
{
    QList<T *> found;
    const QList<Node *> nodes = scene->nodesOfType(type);
    for (Node *node : nodes) {
        if (auto *typed = qobject_cast<T *>(node))
            found.append(typed);
    }
    // The result is in id order, whatever order nodesOfType gave.
    return sortedById(found);
}

// A multi-file output whose files column exists in its input's table: its file names come from
// the data.
bool hasUsableFilesColumn(const OutputNode *output)
{
    const ColumnId column = output->multiFileColumn();
    if (column.isNull())
        return false;
    // A set column id is not enough: with no single input, or with an id missing from that input's
    // dataset, the column counts as not set.
    const Node *input = singleInputOf(output);
    return input && input->dataset().indexOfColumnId(column).isValid();
}

} // namespace

// The window becomes the QObject parent and so deletes this object along with itself. The session
// and the actions are only stored, and must still exist when the action is triggered.
CommandLineCommands::CommandLineCommands(QWidget *window, DocumentSession *session, MainActions *actions)
    : QObject(window)
    , m_window(window)
    , m_session(session)
    , m_actions(actions)
{
}

// The action does nothing here until this has been called. Call it once: a second call would add a
// second connection and open the dialog twice per trigger.
void CommandLineCommands::connectCommands()
{
    connect(m_actions->commandLineAction(), &QAction::triggered, this, &CommandLineCommands::onCommandLineAction);
}

QString CommandLineCommands::shellQuoted(const QString &argument)
{
    // Single quotes keep every character literal in a POSIX shell, so a file name holding "$(",
    // a backtick or a double quote cannot run anything when the line is pasted.
    QString quoted = argument;
    // A single quote cannot be escaped inside single quotes, so each one closes the string, adds
    // an escaped quote and reopens it: it's becomes 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// Warnings never stop the build; the command is put together from whatever items qualify. Either
// pointer may be null if the caller wants only the other text.
void CommandLineCommands::buildCommandLine(QString *command, QString *warnings) const
{
    const QString fileOption = QStringLiteral("%1%2").arg(QLatin1String("-"), QLatin1String("file"));
    // Alias and path are quoted as one word, so a space in either does not split the value: in and
    // /a b.csv give 'in=/a b.csv'.
    const auto fileValue = [](const QString &alias, const QString &path) {
        return shellQuoted(alias + QLatin1Char('=') + path);
    };
    QStringList arguments;
    QStringList warningLines;
    const QStringList processArguments = QCoreApplication::arguments();
    arguments << shellQuoted(processArguments.isEmpty() ? QCoreApplication::applicationFilePath()
                                                        : processArguments.first());
    // The document goes in as a plain argument, without an option, which is how parseCommandLine
    // recognizes it.
    arguments << shellQuoted(m_session->path());

    QSet<QString> inputAliases;
    QSet<QString> outputAliases;
    int written = 0;

    const QList<InputNode *> inputs = sortedById(InputNode::inScene(m_session->scene()));
    for (const InputNode *input : inputs) {
        if (!input->isFile())
            continue;
        const QString alias = input->alias();
        // The tests form one chain, so an item gets at most one warning, for the first problem
        // found.
        if (downstreamOfType(input, Node::OutputType, false).isEmpty()) {
            warningLines << tr("Input with alias '%1' is not connected to an output and will be ignored.").arg(alias);
        } else if (alias.isEmpty()) {
            warningLines << tr("Empty input alias.");
        } else if (inputAliases.contains(alias)) {
            // Only the input with the lowest id gets an argument, yet applyFileArgument would
            // point every item with that alias at its path.
            warningLines << tr("Input alias '%1' occurs more than once.").arg(alias);
        } else {
            arguments << fileOption << fileValue(alias, input->displayPath(true));
            inputAliases.insert(alias);
        }
    }
    if (inputAliases.isEmpty())
        warningLines << tr("No input aliases that can be used.");

    const QList<OutputNode *> outputs = nodesOf<OutputNode>(m_session->scene(), Node::OutputType);
    for (const OutputNode *output : outputs) {
        const QString alias = output->alias();
        if (upstreamOfType(output, Node::InputType, false).isEmpty()) {
            warningLines << tr("Output with alias '%1' is not connected to an input and will be ignored.").arg(alias);
        } else if (output->writeMode() == WriteMode::Disabled) {
            warningLines << tr("Output with alias '%1' has 'Write mode'='%2' and will be ignored.")
                                .arg(alias, writeModeName(WriteMode::Disabled));
        } else if (inputAliases.contains(alias)) {
            // A shared alias would redirect both items: "-file x=out.csv" meant for the output
            // would also point the input x at out.csv.
            warningLines << tr("Alias '%1' occurs for both input and output.").arg(alias);
        } else if (alias.isEmpty()) {
            warningLines << tr("Empty output alias");
        } else if (outputAliases.contains(alias)) {
            warningLines << tr("Output alias '%1' occurs more than once.").arg(alias);
        } else if (output->singleOrMulti() == OutputFilesMode::MultipleFiles) {
            // A multi-file output counts as written but adds no "-file" pair, since one path
            // cannot stand for names taken from the data.
            if (hasUsableFilesColumn(output))
                ++written;
            else
                warningLines << tr("Files column not set for multi-file output with alias '%1'.").arg(alias);
        } else {
            arguments << fileOption << fileValue(alias, output->displayPath(true));
            outputAliases.insert(alias);
            ++written;
        }
    }

    // Output aliases and chart aliases are not compared: a chart may share its alias with an output.
    QSet<QString> chartAliases;
    const QList<ChartNode *> charts = nodesOf<ChartNode>(m_session->scene(), Node::ChartType);
    for (const ChartNode *chart : charts) {
        // A chart that writes no file is left out without a warning.
        if (!chart->isWritingToFile())
            continue;
        const QString alias = chart->alias();
        if (upstreamOfType(chart, Node::InputType, false).isEmpty()) {
            warningLines << tr("Chart with alias '%1' is not connected to an Input item and will be ignored.").arg(alias);
        } else if (inputAliases.contains(alias)) {
            warningLines << tr("Alias '%1' occurs for both Input and Chart items.").arg(alias);
        } else if (alias.isEmpty()) {
            warningLines << tr("Empty chart alias");
        } else if (chartAliases.contains(alias)) {
            warningLines << tr("Chart alias '%1' occurs more than once.").arg(alias);
        } else {
            // The path goes in whole, as applyFileArgument does not split a sheet off a chart's
            // value.
            arguments << fileOption << fileValue(alias, chart->path());
            chartAliases.insert(alias);
            ++written;
        }
    }

    // Counts outputs and charts together, so a single usable chart is enough to prevent this
    // warning.
    if (written == 0)
        warningLines << tr("No %1 are written to.").arg(tr("Output/Chart items"));
    arguments << QStringLiteral("-cli") << QStringLiteral("-") + QLatin1String("verbose");

    // The values were quoted one by one above, so plain spaces are enough to separate them.
    if (command)
        *command = arguments.join(QLatin1Char(' '));
    if (warnings)
        *warnings = warningLines.join(QLatin1Char('\n'));
}

void CommandLineCommands::onCommandLineAction()
{
    // No command line is built while the scene is running.
    if (m_session->scene()->isRunning())
        return;
    QString command;
    QString warnings;
    buildCommandLine(&command, &warnings);
    // The dialog gets texts built just before it opens, and each trigger builds them anew from the
    // current scene.
    CommandLineDialog dialog(m_window, command, warnings);
    dialog.exec();
}
