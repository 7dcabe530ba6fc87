// Opening and saving documents with the document lock, and the protection around documents whose
// outputs write files.

#include "app/DocumentCommands.h"

#include "app/MainActions.h"
#include "canvas/ItemPane.h"

#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/ConsoleReport.h"
#include "app/LogPane.h"
#include "app/OutputFileCheck.h"
#include "app/StatusBar.h"
#include "canvas/ActionPane.h"
#include "canvas/GraphPane.h"
#include "charts/ChartNode.h"
#include "data/FileLocations.h"
#include "document/AutoRecovery.h"
#include "document/DocumentReader.h"
#include "document/DocumentSession.h"
#include "graph/GraphScene.h"
#include "graph/IONode.h"
#include "io/ExcelSheetChooser.h"
#include "io/InputNode.h"
#include "io/OutputNode.h"
#include "settings/Prompter.h"
#include "settings/Settings.h"
#include "widgets/InterfaceHelpers.h"
#include "widgets/WaitCursor.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QMap>
#include <QSignalBlocker>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace {

const int statusMessageMs = 2000;
// With seven distinct missing paths, five are listed and a last line reads "+ 2 more".
const int maxListedMissingFiles = 5;

QString nativeAbsolute(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

} // namespace

DocumentCommands::DocumentCommands(QWidget *window, DocumentSession *session, MainActions *actions,
                                   const WindowPanes &panes, const QStringList &fileArguments, ConsoleReport *report)
    : QObject(window)
    , m_window(window)
    , m_session(session)
    , m_actions(actions)
    , m_panes(panes)
    , m_fileArguments(fileArguments)
    , m_report(report)
{
}

// The constructor connects nothing, so the item pane's request for a duplicate check goes unheard
// until this has been called.
void DocumentCommands::connectCommands()
{
    connect(m_panes.itemPane, &ItemPane::warnOverwritingOutputMoreThanOnce, this,
            &DocumentCommands::warnDuplicateOutputFiles);
}

GraphScene *DocumentCommands::scene() const
{
    return m_session->scene();
}

// Returns whether opening may go on, not whether the lock is held: true also comes back when the
// lock failed but askToGoOn is false, or when the user agrees to continue without it. The lock's
// own error text is not shown, since the question has its own wording.
bool DocumentCommands::takeDocumentLock(const QString &path, bool askToGoOn)
{
    QString error;
    if (m_session->lock(path, &error) || !askToGoOn)
        return true;
    return Prompter::current()->askOpenWithoutLock(
        m_window, QStringLiteral("Cannot open '%1' to write.\nYou may have insufficient access, it may be read-only or it may "
                             "be open in another application.\nOpen it read-only and select 'File'>Save as...' to save "
                             "it to a different filename/folder.")
                  .arg(path));
}

// The locale is adopted first whatever warn says, because the && evaluates left to right; warn and
// the preference decide about the message alone. QLocale() names the default locale, so it has to
// be read after the adoption.
void DocumentCommands::applyOpenedDocumentLocale(const QString &localeName, bool warn)
{
    if (m_session->adoptLocaleName(localeName) && warn && Settings::current()->warnOnLocaleChange())
        showInformationBox(m_window, tr("The locale has changed to %1.\nYou can turn off this warning in 'Preferences'.")
                                     .arg(localeDisplayName(QLocale())));
}

// Returns false when the user declines to go on without the lock or the document cannot be read.
// Once the read has succeeded the result is true, whatever is answered to the later questions. The
// order matters: replaced inputs, the auto run policy and the file arguments are all applied
// before auto run is set, so that a run started here works with the final paths and write modes.
bool DocumentCommands::openDocument(const QString &givenPath)
{
    // Relative paths come from the command line: they are relative to the working folder.
    const QString path = nativeAbsolute(givenPath);
    m_panes.statusBar->showMessage(QStringLiteral("Loading %1").arg(path), statusMessageMs);

    // The recovery copy is read like any document but never held or named as the window's document.
    const bool recovery = isAutoRecoveryPath(path);
    if (recovery)
        m_session->unlock();
    else if (!takeDocumentLock(path, true))
        return false;

    DocumentReader::Result result;
    DocumentReader::Services services;
    services.registry = &Application::transformRegistry();
    services.settings = Settings::current();
    // Handed to the reader as a callback, so the window is emptied at the point the reader chooses
    // and not before the lock question has been answered.
    services.resetForNewDocument = [this] { resetForNewDocument(); };
    if (!m_session->read(path, services, &result))
        return false;
    {
        // The check mark has to follow the document without the action's toggle handlers taking it
        // for a user's click; the inner scope ends the blocking straight after.
        const QSignalBlocker blocker(m_actions->snapToGridAction());
        m_actions->snapToGridAction()->setChecked(result.snapToGrid);
    }
    // A document opens fitted in the view, whatever zoom the user chose for the one before.
    m_panes.graphPane->onZoomToFit();

    // autoRun is the state to apply and may be turned off by the policy below, while
    // result.autoRun keeps what the document said, for the comparison that sets the modified flag.
    bool autoRun = result.autoRun;
    bool changed = result.relocated;
    applyOpenedDocumentLocale(result.locale, true);
    if (!result.transformReport.isEmpty())
        showWarningBox(m_window, result.transformReport);
    if (askMissingInputFiles())
        changed = true;
    // A document stored with auto run off skips the policy, so its outputs stay as they are and no
    // question is asked.
    if (result.autoRun && applyOpenAutoRunPolicy(path, &autoRun))
        changed = true;

    // With an empty path, save() goes to saveAs(), so a recovered document gets a name of its own
    // instead of being written over the recovery copy.
    m_session->setPath(recovery ? QString() : path);
    if (!recovery)
        setLastDocDir(path);
    for (Node *node : scene()->nodes())
        node->setMoving(false);
    // Arguments of the command line apply to the first document opened only.
    const QStringList fileArguments = std::exchange(m_fileArguments, QStringList());
    if (applyFileArguments(scene(), fileArguments, *m_report))
        changed = true;

    QCoreApplication::processEvents();
    // setChecked emits toggled only when the state changes. If the action is already in the wanted
    // state, nothing would follow from setting it, so the run is requested directly; otherwise the
    // toggle's handlers take over.
    if (m_actions->autoRunAction()->isChecked() == autoRun)
        scene()->runChangesIfAutoRun();
    else
        m_actions->autoRunAction()->setChecked(autoRun);
    warnDuplicateOutputFiles();

    // Set after the steps above, so it replaces whatever state they left. For example, a document
    // stored with auto run on that the policy opens with it off counts as modified, because
    // autoRun is false and result.autoRun is true. A recovery copy counts as modified in any case.
    m_session->setModified(recovery || changed || autoRun != result.autoRun);
    if (result.laterVersion) {
        const QMessageBox::StandardButton answer = showWarningBox(
            m_window,
            QStringLiteral("This document was created with a later version of the software.\nSome information may not be "
                           "readable and information may be lost if you overwrite the existing document.\nIt is "
                           "recommended that you click 'Save' and save to a new document before continuing."),
            QMessageBox::Save | QMessageBox::Cancel);
        // Goes to saveAs() and not save(), so the user picks the target before anything is
        // written. Any other answer leaves the document open as it is.
        if (answer == QMessageBox::Save)
            saveAs();
    }
    m_actions->zoomFitAction()->setChecked(true);
    return true;
}

// Works in two passes: it first collects the file inputs whose path is not an existing file, then,
// if the user agrees, asks for a replacement for each. Returns true when at least one input was
// changed, which makes the opened document count as modified.
bool DocumentCommands::askMissingInputFiles()
{
    QList<InputNode *> missing;
    QStringList names;
    for (InputNode *input : InputNode::inScene(scene())) {
        if (!input->isFile())
            continue;
        const QString path = input->displayPath(false);
        if (QFileInfo(path).isFile())
            continue;
        // Inputs are collected one by one but paths only once: two inputs reading the same lost
        // file give two entries in missing and one in names.
        missing.append(input);
        if (!names.contains(path))
            names.append(path);
    }
    if (missing.isEmpty())
        return false;

    QStringList listed;
    for (int i = 0; i < names.size() && i < maxListedMissingFiles; ++i)
        listed.append(names.at(i).trimmed().isEmpty() ? QStringLiteral("<unset>") : names.at(i));
    if (names.size() > maxListedMissingFiles)
        listed.append(QStringLiteral("+ %1 more").arg(names.size() - maxListedMissingFiles));
    const QString question =
        missing.size() == 1
            ? QStringLiteral("The following input file cannot be found:\n\n%1\n\nDo you wish to choose a new input file?")
                  .arg(listed.join(QLatin1Char('\n')))
            : QStringLiteral("The following %1 input files cannot be found:\n\n%2\n\nDo you wish to choose new input files?")
                  .arg(QString::number(missing.size()), listed.join(QLatin1Char('\n')));
    if (showWarningBox(m_window, question, QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return false;

    bool changed = false;
    // Maps the old path of an input to the file and sheet chosen for it, so that further inputs
    // with the same key take over the answer without another dialog.
    QMap<QString, QPair<QString, QString>> answered;
    QString previousFolder;
    Settings *settings = Settings::current();
    for (InputNode *input : missing) {
        // Taken before setPathAndSheet below changes the path; afterwards the input would no
        // longer yield the old key.
        const QString key = input->displayPath(true);
        QString file;
        QString sheet;
        if (answered.contains(key)) {
            file = answered.value(key).first;
            sheet = answered.value(key).second;
        } else {
            const QFileInfo old(input->displayPath(false));
            QString start;
            // If the old folder still exists, the dialog starts there with the old file name;
            // otherwise the folder of the last choice comes first, since files that moved together
            // are often found together.
            if (old.absoluteDir().exists())
                start = old.absoluteFilePath();
            else if (!previousFolder.isEmpty())
                start = previousFolder;
            else
                start = QFileInfo(m_session->path()).absolutePath();
            file = QFileDialog::getOpenFileName(m_window, QStringLiteral("Input alias=%1").arg(input->alias()), start,
                                                settings->inputFileDialogFilter(), nullptr, fileDialogOptions());
            // Cancelling ends the questions for all remaining inputs, but replacements already
            // made stay and are still reported through changed.
            if (file.isEmpty())
                break;
            previousFolder = QFileInfo(file).absolutePath();
        }
        const FileType type = settings->inputFormatForExtension(m_window, file, FileType(input->fileType()), true);
        // A negative type means there is no usable format, so this input keeps its old path.
        // Nothing is stored in answered, and a later input with the same key is asked about again.
        if (int(type) < 0)
            continue;
        // The sheet is asked for once per key; a repeated key already has its sheet from the
        // stored answer.
        if (!answered.contains(key) && isExcelFileType(type))
            sheet = chooseReplacementSheet(input, type, file);
        input->setFileType(int(type));
        input->setPathAndSheet(file, sheet);
        answered.insert(key, qMakePair(file, sheet));
        changed = true;
    }
    return changed;
}

QString DocumentCommands::chooseReplacementSheet(const InputNode *input, FileType type, const QString &file)
{
    // The sheet read before is offered first, and named, since the new workbook may order its sheets
    // differently.
    const QString previous = input->worksheet();
    const QStringList sheets = ExcelSheetChooser::chooseExcelSheets(
        m_window, int(type), file, true, QStringLiteral(" (previously '%1')").arg(previous), previous);
    // value(0) gives an empty string when the list is empty, where at(0) would be an invalid
    // access; the caller then sets an empty sheet name.
    return sheets.value(0);
}

// Returns true when the policy changed something that the document stores. Auto run is cleared
// through the pointer in two of the cases; the two output policies leave it on and disable the
// writing items instead.
bool DocumentCommands::applyOpenAutoRunPolicy(const QString &path, bool *autoRun)
{
    switch (Settings::current()->openAutoRun()) {
    case AutoRunOnOpen::PromptToDisableAutoRun: {
        const QStringList lines = writtenFileList(20);
        // Without a file being written there is nothing to protect, so the question is skipped and
        // auto run stays on.
        if (lines.isEmpty())
            return false;
        if (!Prompter::current()->askDisableAutoRun(m_window, path, lines))
            return false;
        *autoRun = false;
        return true;
    }
    case AutoRunOnOpen::PromptToDisableOutputs:
        return disableFileWritingOutputs(true, path);
    case AutoRunOnOpen::DisableOutputs:
        return disableFileWritingOutputs(false, path);
    // Applies without looking at the outputs, so even a document that writes no files opens with
    // auto run off and counts as modified.
    case AutoRunOnOpen::DisableAutoRun:
        *autoRun = false;
        return true;
    default:
        return false;
    }
}

// Takes no lock itself; saveAs() locks a new path before calling it. The auto run state is stored
// as the action shows it now, which may differ from the state the document was opened with. After
// a failed write the last document folder is left alone.
bool DocumentCommands::saveDocument(const QString &path)
{
    m_panes.statusBar->showMessage(QStringLiteral("Saving %1").arg(path), statusMessageMs);
    QString error;
    if (!m_session->write(path, m_actions->autoRunAction()->isChecked(), &error)) {
        showCriticalBox(m_window, QStringLiteral("Unable to save '%1'. %2").arg(path, error));
        return false;
    }
    setLastDocDir(path);
    m_panes.statusBar->showMessage(QStringLiteral("Saved %1").arg(path), statusMessageMs);
    return true;
}

bool DocumentCommands::save()
{
    if (m_session->path().isEmpty())
        return saveAs();
    return saveDocument(m_session->path());
}

QString DocumentCommands::proposedSavePath() const
{
    // Folder and name are joined with nothing between them, so lastDocDir() has to end with a
    // separator.
    if (m_session->path().isEmpty())
        return QStringLiteral("%1%2.%3").arg(lastDocDir(), QStringLiteral("MyTransform"),
                                             QStringLiteral("transform"));
    const QFileInfo info(m_session->path());
    if (info.suffix().toLower() == QLatin1String("transform"))
        return m_session->path();
    // Cuts the suffix and its dot: "report.csv" has 10 characters, and 10 - 3 - 1 leaves "report",
    // which becomes "report.transform". The comparison above ignores case, so "report.TRANSFORM"
    // is proposed unchanged.
    const QString base = info.suffix().isEmpty() ? m_session->path() : m_session->path().left(m_session->path().size() - info.suffix().size() - 1);
    return QStringLiteral("%1.%2").arg(base, QStringLiteral("transform"));
}

// Returns true only after the document has been written. A cancelled dialog, a missing folder, a
// refused lock and a failed write all give false.
bool DocumentCommands::saveAs()
{
    const QString filter = QStringLiteral("%1 (*.%2)").arg(QStringLiteral("Mirovane"), QStringLiteral("transform"));
    QString path = Prompter::current()->askSavePath(m_window, QStringLiteral("Save"), proposedSavePath(), filter);
    path = QDir::toNativeSeparators(path);
    QCoreApplication::processEvents();
    if (path.isEmpty())
        return false;
    // A suffix is added only where there is none: "data" and "data." both become "data.transform",
    // while "data.txt" is kept as typed.
    if (QFileInfo(path).suffix().isEmpty()) {
        if (!path.endsWith(QLatin1Char('.')))
            path += QLatin1Char('.');
        path += QLatin1String("transform");
    }
    const QString folder = QFileInfo(path).absolutePath();
    // Checked before the lock, so that a mistyped folder gets a message naming it instead of the
    // general one about access.
    if (!QFileInfo(folder).isDir()) {
        showCriticalBox(m_window, QStringLiteral("Folder '%1' does not exist.").arg(QDir::toNativeSeparators(folder)));
        return false;
    }
    QString error;
    // Opening can go on without the lock if the user agrees, but saving to a new path cannot: a
    // refused lock ends it before anything is written.
    if (!m_session->lock(path, &error)) {
        showCriticalBox(m_window, QStringLiteral("Cannot open '%1' to write.\nYou may have insufficient access, it may be "
                                             "read-only or it may be open in another application.")
                                  .arg(path));
        return false;
    }
    return saveDocument(path);
}

// Runs as the reader's callback from openDocument. The item pane is emptied before the session is
// cleared, so it is not left showing an item of the old document; documentEmptied goes out once
// the session and the panes are empty.
void DocumentCommands::resetForNewDocument()
{
    m_panes.itemPane->clear();
    // The log of the document before says nothing about the one being read.
    m_panes.logPane->clear();
    m_session->clear();
    m_panes.actionPane->resetFilters();
    m_panes.actionPane->updateForNodes({});
    m_panes.statusBar->clearItemStatusCounts();
    emit documentEmptied();
    m_panes.statusBar->updateLocale();
    m_panes.statusBar->updateMemoryUsage();
}

void DocumentCommands::clearAllData()
{
    if (m_session)
        m_session->clearAllData();
}

// Describes the enabled outputs first and the charts that write files after them, each group
// sorted by itself. An empty list means that nothing would be written, and callers use it as that
// test.
QStringList DocumentCommands::writtenFileList(int maxLines) const
{
    QStringList outputs;
    for (const OutputNode *output : scene()->itemsOf<OutputNode>(Node::OutputType)) {
        if (output->writeMode() == WriteMode::Disabled)
            continue;
        // The file names come out of the data during a run, so there is no path to show yet.
        if (output->singleOrMulti() == OutputFilesMode::MultipleFiles)
            outputs.append(QStringLiteral("%1 (paths calculated from data)")
                               .arg(outputFilesModeName(OutputFilesMode::MultipleFiles)));
        else
            outputs.append(QStringLiteral("%1 (%2)").arg(output->displayPath(true), writeModeName(output->writeMode())));
    }
    std::sort(outputs.begin(), outputs.end());
    QStringList charts;
    for (const ChartNode *chart : scene()->itemsOf<ChartNode>(Node::ChartType)) {
        if (chart->isWritingToFile())
            charts.append(QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(chart->path()),
                                                        writeModeName(WriteMode::Overwrite)));
    }
    std::sort(charts.begin(), charts.end());
    QStringList lines = outputs + charts;
    // With maxLines 20 and 23 entries, the first 20 are kept and "...+3 more" follows, so the
    // result can be one line longer than maxLines.
    if (lines.size() > maxLines) {
        const int more = lines.size() - maxLines;
        lines = lines.mid(0, maxLines);
        lines.append(QStringLiteral("...+%1 more").arg(more));
    }
    return lines;
}

// With ask false the outputs are disabled without a question. The list limits just what the
// question shows: the loops below go through all outputs and charts, including those beyond the
// first 20. A refusal changes nothing and returns false.
bool DocumentCommands::disableFileWritingOutputs(bool ask, const QString &documentPath)
{
    const QStringList lines = writtenFileList(20);
    if (lines.isEmpty())
        return false;
    if (ask && !Prompter::current()->askDisableOutputs(m_window, documentPath, lines))
        return false;
    bool changed = false;
    for (OutputNode *output : scene()->itemsOf<OutputNode>(Node::OutputType)) {
        if (output->writeMode() != WriteMode::Disabled) {
            output->setWriteMode(WriteMode::Disabled);
            changed = true;
        }
    }
    for (ChartNode *chart : scene()->itemsOf<ChartNode>(Node::ChartType)) {
        if (chart->isWritingToFile()) {
            chart->setWriteToFile(false);
            changed = true;
        }
    }
    return changed;
}

// Reached both at the end of openDocument and from the item pane's signal; an empty text means
// there are no duplicates to report, so no box appears.
void DocumentCommands::warnDuplicateOutputFiles()
{
    const QString text = duplicateOutputFilesWarning(*scene());
    if (!text.isEmpty())
        showWarningBox(m_window, text);
}
