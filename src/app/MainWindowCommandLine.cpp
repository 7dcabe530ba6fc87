// The command line of the main window: reading the arguments, "file" arguments, the report lines
// and the console run with its report.

#include "app/MainWindow.h"
#include "document/DocumentSession.h"

#include "app/ConsoleReport.h"
#include "charts/ChartNode.h"
#include "data/Conversion.h"
#include "data/SystemInfo.h"
#include "data/TextHelpers.h"
#include "graph/GraphScene.h"
#include "graph/MaxMemoryException.h"
#include "graph/RunMode.h"
#include "graph/TransformNode.h"
#include "io/InputNode.h"
#include "io/OutputNode.h"
#include "settings/CommandLinePrompter.h"
#include "settings/Prompter.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSignalBlocker>

#include <cstdlib>
#include <new>

namespace {

QString statusWord(const Node *node)
{
    return node->status() == NodeStatus::UpToDate ? QStringLiteral("OK") : QStringLiteral("Error");
}

QString absoluteNativePath(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

} // namespace

void MainWindow::readCommandLine(const QStringList &arguments)
{
    if (!m_console)
        m_console = std::make_unique<ConsoleReport>();
    bool printVersion = false;
    bool printBuild = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (!argument.startsWith(QLatin1Char('-'))) {
            if (!m_commandLineDocument.isEmpty())
                continue;
            const QFileInfo info(argument);
            if (!info.exists())
                abortCommandLine(QStringLiteral("'%1' not found").arg(argument));
            const QString suffix = info.suffix().trimmed().toLower();
            if (suffix != QLatin1String("transform"))
                abortCommandLine(QStringLiteral("Unrecognized file suffix '%1' in '%2'").arg(suffix, argument));
            // Checked against the working folder, so opened from there too.
            m_commandLineDocument = absoluteNativePath(argument);
            continue;
        }
        QString option = argument.toLower().mid(1);
        if (option.startsWith(QLatin1Char('-')))
            option.remove(0, 1);
        if (option == QLatin1String("cli")) {
            m_cliMode = true;
            m_console->setCommandLineMode(true);
            // Nothing may wait for an answer on a console.
            static CommandLinePrompter prompter;
            Prompter::setCurrent(&prompter);
        } else if (option == QLatin1String("verbose")) {
            m_verbose = true;
        } else if (option == QLatin1String("new_window")) {
            m_newWindow = true;
        } else if (option == QLatin1String("version")) {
            printVersion = true;
        } else if (option == QLatin1String("build")) {
            printBuild = true;
        } else if (option == QLatin1String("log") || option == QLatin1String("file")) {
            if (i + 1 >= arguments.size())
                abortCommandLine(QStringLiteral("No value following %1 argument").arg(argument));
            const QString value = arguments.at(++i);
            if (option == QLatin1String("file"))
                m_fileArguments.append(value);
            else if (!m_console->openLogFile(value))
                reportError(QStringLiteral("Could not open log file at '%1'").arg(value));
        } else {
            abortCommandLine(QStringLiteral("Unrecognized argument: %1").arg(argument));
        }
    }
    if (printVersion)
        reportInfo(QStringLiteral("%1 %2").arg(QStringLiteral("Mirovane"), versionText()));
    if (printBuild)
        reportInfo(buildTimestamp());
    if (m_cliMode && m_commandLineDocument.isEmpty())
        abortCommandLine(QStringLiteral("No .%1 file specified.").arg(QStringLiteral("transform")));
}

bool MainWindow::isCommandLineMode() const
{
    return m_cliMode;
}

bool MainWindow::isVerbose() const
{
    return m_verbose;
}

bool MainWindow::isNewWindowRequested() const
{
    return m_newWindow;
}

QString MainWindow::commandLineDocument() const
{
    return m_commandLineDocument;
}

void MainWindow::openCommandLineDocument()
{
    if (!m_commandLineDocument.isEmpty() && m_commandLineDocument != m_session->path())
        openDocument(m_commandLineDocument);
}

void MainWindow::reportInfo(const QString &text)
{
    if (!m_console)
        m_console = std::make_unique<ConsoleReport>();
    m_console->info(text);
}

void MainWindow::reportError(const QString &text)
{
    if (!m_console)
        m_console = std::make_unique<ConsoleReport>();
    m_console->error(text);
}

void MainWindow::abortCommandLine(const QString &text)
{
    reportError(text);
    reportError(QStringLiteral("Aborted processing"));
    m_console->endProcess(-1);
}

void MainWindow::closeLogFile()
{
    if (m_console)
        m_console->closeLogFile();
}

bool MainWindow::applyFileArgument(const QString &alias, const QString &value)
{
    const QString wanted = alias.trimmed();
    // Paths given on the command line are relative to the working folder.
    const QString path = textBeforeBracket(value).trimmed();
    const QString absolutePath = path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
    const QString sheet = bracketContent(value).trimmed();
    bool matched = false;
    bool inputChanged = false;
    for (InputNode *input : InputNode::inScene(m_scene)) {
        if (input->alias().trimmed() != wanted)
            continue;
        matched = true;
        if (path.isEmpty() || !QFileInfo::exists(path))
            abortCommandLine(QStringLiteral("File '%1' does not exist").arg(value));
        input->setPathAndSheet(absolutePath, sheet);
        inputChanged = true;
    }
    for (Node *node : m_scene->nodesOfType(Node::OutputType)) {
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
    for (Node *node : m_scene->nodesOfType(Node::ChartType)) {
        auto *chart = qobject_cast<ChartNode *>(node);
        if (!chart || chart->alias().trimmed() != wanted)
            continue;
        matched = true;
        chart->setPath(chartPath);
    }
    if (!matched)
        abortCommandLine(QStringLiteral("Alias '%1' not recognized").arg(alias));
    return inputChanged;
}

bool MainWindow::applyFileArguments()
{
    bool inputChanged = false;
    const QStringList arguments = m_fileArguments;
    m_fileArguments.clear();
    for (const QString &argument : arguments) {
        const QStringList parts = argument.split(QLatin1Char('='));
        if (parts.size() != 2)
            abortCommandLine(QStringLiteral("Expected <alias>=<value> for %1 argument").arg(argument));
        if (applyFileArgument(parts.at(0), parts.at(1)))
            inputChanged = true;
    }
    return inputChanged;
}

void MainWindow::runConsoleDocument(const QString &path, const QString &warnings)
{
    if (m_verbose)
        reportInfo(QStringLiteral("Start processing '%1' on %2").arg(path, formatDateTime(QDateTime::currentDateTime())));
    for (Node *node : m_scene->nodesOfType(Node::OutputType)) {
        if (auto *output = qobject_cast<OutputNode *>(node))
            output->setMultiFileConfirm(false);
    }
    // A run on the console never meets the event loop's barrier, so it has its own: the data goes,
    // the cause is reported and the process ends with the barrier's codes.
    try {
        {
            const QSignalBlocker blocker(m_runAutoAction);
            m_runAutoAction->setChecked(true);
        }
        m_scene->run(RunChanges, true);
    } catch (const std::bad_alloc &) {
        std::abort();
    } catch (const MaxMemoryException &) {
        clearAllData();
        reportError(QStringLiteral("Maximum memory exceeded"));
        reportError(QStringLiteral("Aborted processing"));
        m_console->endProcess(1);
    } catch (const std::exception &e) {
        clearAllData();
        reportError(QStringLiteral("exception: %1").arg(QString::fromLocal8Bit(e.what())));
        reportError(QStringLiteral("Aborted processing"));
        m_console->endProcess(2);
    } catch (...) {
        clearAllData();
        reportError(QStringLiteral("exception"));
        reportError(QStringLiteral("Aborted processing"));
        m_console->endProcess(3);
    }
    warnDuplicateOutputFiles();
    if (!warnings.isEmpty())
        reportError(warnings);
    if (m_verbose)
        printConsoleReport();
    m_console->endProcess(0);
}

void MainWindow::printConsoleReport()
{
    const auto reportWarnings = [this](const Node *node) {
        if (node->hasWarnings())
            reportInfo(node->warningsText(true, QStringLiteral("  Warning: ")));
    };
    const auto reportLine = [this](const Node *node, const QString &line) {
        if (node->status() == NodeStatus::UpToDate)
            reportInfo(line);
        else
            reportError(line);
    };
    const QList<InputNode *> inputs = InputNode::inScene(m_scene);
    for (const InputNode *input : inputs) {
        if (!input->isClipboard())
            continue;
        reportLine(input, QStringLiteral("Input clipboard: (Id=%1), %2").arg(input->id()).arg(statusWord(input)));
        reportWarnings(input);
    }
    for (const InputNode *input : inputs) {
        if (input->isClipboard())
            continue;
        reportLine(input, QStringLiteral("Input file: '%1' (Id=%2), %3")
                              .arg(input->displayPath(true))
                              .arg(input->id())
                              .arg(statusWord(input)));
        reportWarnings(input);
    }
    for (const TransformNode *transform : m_scene->transformNodes()) {
        reportLine(transform, QStringLiteral("Transform: '%1' (Id=%2), %3")
                                  .arg(transform->displayName())
                                  .arg(transform->id())
                                  .arg(statusWord(transform)));
        reportWarnings(transform);
    }
    for (const Node *node : m_scene->nodesOfType(Node::OutputType)) {
        const auto *output = qobject_cast<const OutputNode *>(node);
        if (!output || output->writeMode() == WriteMode::Disabled)
            continue;
        const QString name = output->singleOrMulti() == OutputFilesMode::MultipleFiles ? QStringLiteral("Multiple files")
                                                                                         : output->displayName();
        reportLine(output, QStringLiteral("Output file: '%1' [%2] (Id=%3), %4")
                               .arg(name, writeModeName(output->writeMode()))
                               .arg(output->id())
                               .arg(statusWord(output)));
        reportWarnings(output);
    }
    for (const Node *node : m_scene->nodesOfType(Node::ChartType)) {
        const auto *chart = qobject_cast<const ChartNode *>(node);
        if (!chart || !chart->isWritingToFile())
            continue;
        reportLine(chart, QStringLiteral("Chart file: '%1' (Id=%2), %3")
                              .arg(chart->displayName())
                              .arg(chart->id())
                              .arg(statusWord(chart)));
        reportWarnings(chart);
    }
    reportInfo(QStringLiteral("Finished processing '%1' on %2").arg(m_session->path(), formatDateTime(QDateTime::currentDateTime())));
}
