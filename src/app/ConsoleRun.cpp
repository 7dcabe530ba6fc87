// The console run: the document read, run and reported without a window.

#include "app/ConsoleRun.h"

#include "app/Application.h"
#include "app/ConsoleReport.h"
#include "app/OutputFileCheck.h"
#include "app/Startup.h"
#include "charts/ChartNode.h"
#include "data/Conversion.h"
#include "data/FileLocations.h"
#include "document/AutoRecovery.h"
#include "document/DocumentSession.h"
#include "graph/GraphScene.h"
#include "graph/MaxMemoryException.h"
#include "graph/TransformNode.h"
#include "io/InputNode.h"
#include "io/OutputNode.h"
#include "settings/Settings.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <new>

namespace {

QString statusWord(const Node *node)
{
    return node->status() == NodeStatus::UpToDate ? QStringLiteral("OK") : QStringLiteral("Error");
}

QString now()
{
    return formatDateTime(QDateTime::currentDateTime());
}

} // namespace

ConsoleRun::ConsoleRun(const CommandLineArgs &args, ConsoleReport &report)
    : m_args(args)
    , m_report(report)
    , m_previousContext(AppContext::current())
    , m_previousPrompter(Prompter::current())
{
    const QLocale locale = applyStartPreferences();
    if (locale != QLocale())
        QLocale::setDefault(locale);
    m_session = std::make_unique<DocumentSession>();
    AppContext::setCurrent(this);
    // Nothing may wait for an answer on a console.
    Prompter::setCurrent(&m_prompter);
    // A failure that escapes an event handled during the run ends up here rather than in a box.
    Application::setFatalErrorHandler([this](const QString &message) {
        m_session->clearAllData();
        m_report.error(message);
    });
}

ConsoleRun::~ConsoleRun()
{
    Application::setFatalErrorHandler(nullptr);
    if (Prompter::current() == &m_prompter)
        Prompter::setCurrent(m_previousPrompter);
    if (AppContext::current() == this)
        AppContext::setCurrent(m_previousContext);
}

QString ConsoleRun::documentPath() const
{
    return m_session->path();
}

void ConsoleRun::pumpEvents()
{
    Application::pumpEvents();
}

int ConsoleRun::exec()
{
    // Relative paths are relative to the working folder.
    const QString path = QDir::toNativeSeparators(QFileInfo(m_args.document).absoluteFilePath());
    const QString warnings = readDocument(path);
    if (m_args.verbose)
        m_report.info(QStringLiteral("Start processing '%1' on %2").arg(path, now()));
    for (Node *node : m_session->scene()->nodesOfType(Node::OutputType)) {
        if (auto *output = qobject_cast<OutputNode *>(node))
            output->setMultiFileConfirm(false);
    }
    run();
    const QString duplicates = duplicateOutputFilesWarning(*m_session->scene());
    if (!duplicates.isEmpty())
        m_report.error(duplicates);
    if (!warnings.isEmpty())
        m_report.error(warnings);
    if (m_args.verbose)
        printReport();
    // A script or a scheduler learns from the code alone that something went wrong.
    return m_session->scene()->nodesWithStatus(NodeStatus::Error).isEmpty() ? 0 : ItemsInErrorExitCode;
}

QString ConsoleRun::readDocument(const QString &path)
{
    // The recovery copy is read like any document but never held or named as the document.
    const bool recovery = isAutoRecoveryPath(path);
    if (!recovery) {
        // The lock keeps a window from taking the document during the run; without it the run
        // goes on all the same.
        QString ignored;
        m_session->lock(path, &ignored);
    }
    DocumentReader::Result result;
    DocumentReader::Services services;
    services.registry = &Application::transformRegistry();
    services.settings = Settings::current();
    if (!m_session->read(path, services, &result))
        abortCommandLine(m_report, QStringLiteral("Unable to open '%1': %2").arg(path, result.errorMessage));
    // The document's own locale holds for the run, without notice.
    m_session->adoptLocaleName(result.locale);
    m_session->setPath(path);
    if (!recovery)
        setLastDocDir(path);
    GraphScene *scene = m_session->scene();
    for (Node *node : scene->nodes())
        node->setMoving(false);
    applyFileArguments(scene, m_args.fileArguments, m_report);
    return result.transformReport;
}

void ConsoleRun::run()
{
    // A run on the console never meets the event loop's barrier, so it has its own: the data goes,
    // the cause is reported and the process ends with the barrier's codes.
    // Nothing shows a table once the console run is over.
    m_session->scene()->setTablesUnseenAfterRun(true);
    try {
        m_session->scene()->run(RunChanges, true);
        if (m_session->scene()->runRanOutOfMemory())
            endAfterFailure(1, QStringLiteral("Maximum memory exceeded"));
    } catch (const std::bad_alloc &) {
        // Memory refused outside an item's work: the stack is unwound, what it held is free.
        endAfterFailure(1, QStringLiteral("Maximum memory exceeded"));
    } catch (const MaxMemoryException &) {
        endAfterFailure(1, QStringLiteral("Maximum memory exceeded"));
    } catch (const std::exception &e) {
        endAfterFailure(2, QStringLiteral("exception: %1").arg(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        endAfterFailure(3, QStringLiteral("exception"));
    }
}

void ConsoleRun::endAfterFailure(int code, const QString &cause)
{
    m_session->clearAllData();
    m_report.error(cause);
    m_report.error(QStringLiteral("Aborted processing"));
    m_report.endProcess(code);
}

void ConsoleRun::printReport()
{
    // The warnings joined by line ends, each after its prefix; on the console the later lines of
    // one warning stand under its first.
    const auto reportWarnings = [this](const Node *node) {
        if (!node->hasWarnings())
            return;
        const QString prefix = QStringLiteral("  Warning: ");
        for (const QString &warning : node->allWarnings()) {
            if (!warning.isEmpty())
                m_report.info(prefix + warning, prefix.size());
        }
    };
    const auto reportLine = [this](const Node *node, const QString &line) {
        if (node->status() == NodeStatus::UpToDate)
            m_report.info(line);
        else
            m_report.error(line);
    };
    const QList<InputNode *> inputs = InputNode::inScene(m_session->scene());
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
    for (const TransformNode *transform : m_session->scene()->transformNodes()) {
        reportLine(transform, QStringLiteral("Transform: '%1' (Id=%2), %3")
                                  .arg(transform->displayName())
                                  .arg(transform->id())
                                  .arg(statusWord(transform)));
        reportWarnings(transform);
    }
    for (const Node *node : m_session->scene()->nodesOfType(Node::OutputType)) {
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
    for (const Node *node : m_session->scene()->nodesOfType(Node::ChartType)) {
        const auto *chart = qobject_cast<const ChartNode *>(node);
        if (!chart || !chart->isWritingToFile())
            continue;
        reportLine(chart, QStringLiteral("Chart file: '%1' (Id=%2), %3")
                              .arg(chart->displayName())
                              .arg(chart->id())
                              .arg(statusWord(chart)));
        reportWarnings(chart);
    }
    m_report.info(QStringLiteral("Finished processing '%1' on %2").arg(m_session->path(), now()));
}
