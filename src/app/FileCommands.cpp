// The document commands of the File menu around opening and saving: New, New Window, Open, Open
// Recent, the recent-documents menu, Notes, the "Save changes?" question and the window title.

#include "app/FileCommands.h"

#include "app/DocumentCommands.h"
#include "app/MainActions.h"

#include "app/Application.h"
#include "app/BatchProcessDialog.h"
#include "app/LogPane.h"
#include "app/OpenRecentDialog.h"
#include "app/StatusBar.h"
#include "canvas/ActionPane.h"
#include "canvas/ItemPane.h"
#include "data/FileLocations.h"
#include "data/PathUtils.h"
#include "data/SystemInfo.h"
#include "document/AutoRecovery.h"
#include "document/AutoRunScheduler.h"
#include "document/BatchRun.h"
#include "document/DocumentSession.h"
#include "graph/GraphScene.h"
#include "settings/Settings.h"
#include "widgets/InterfaceHelpers.h"
#include "widgets/TextEditDlg.h"
#include "widgets/WaitCursor.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QMenu>
#include <QProcess>
#include <QSet>
#include <QTimer>
#include <QWidget>

namespace {

const int maxRecentMenu = 7;
const int maxRecentWindow = 15;

// One starter for the whole process, shared by every FileCommands and created at first use. While
// it is empty, New Window launches through QProcess.
FileCommands::ProcessStarter &processStarter()
{
    static FileCommands::ProcessStarter starter;
    return starter;
}

// A stored recent-documents entry as an absolute path with native separators.
QString recentEntryPath(const QString &entry)
{
    if (entry.isEmpty())
        return entry;
    const QString path = QDir::isAbsolutePath(entry) ? entry : resolveRelativePath(entry, programFolder());
    // Cleaned and given native separators because onUpdateRecentDocs compares the result with the
    // session's path as plain text.
    return QDir::toNativeSeparators(QDir::cleanPath(path));
}

} // namespace

// Only stores the pointers; no action does anything until connectCommands is called.
FileCommands::FileCommands(QWidget *window, DocumentSession *session, MainActions *actions, const WindowPanes &panes,
                           AutoRunScheduler *scheduler, DocumentCommands *documents)
    : QObject(window)
    , m_window(window)
    , m_session(session)
    , m_actions(actions)
    , m_panes(panes)
    , m_scheduler(scheduler)
    , m_documents(documents)
{
}

void FileCommands::connectCommands()
{
    connect(m_actions->newAction(), &QAction::triggered, this, &FileCommands::onFileNewAction);
    connect(m_actions->newWindowAction(), &QAction::triggered, this, &FileCommands::onFileNewWindowAction);
    connect(m_actions->openAction(), &QAction::triggered, this, &FileCommands::onFileOpenAction);
    connect(m_actions->openRecentAction(), &QAction::triggered, this, &FileCommands::onFileOpenRecentAction);
    connect(m_actions->notesAction(), &QAction::triggered, this, &FileCommands::onFileNotesAction);
    connect(m_actions->saveAction(), &QAction::triggered, this, &FileCommands::onFileSaveAction);
    connect(m_actions->saveAsAction(), &QAction::triggered, this, &FileCommands::onFileSaveAsAction);
    connect(m_actions->batchProcessAction(), &QAction::triggered, this, &FileCommands::onBatchProcessAction);
    // A new path reaches the recent lists and the title through this signal, which is why the open
    // and save commands below update neither themselves.
    connect(m_session, &DocumentSession::pathChanged, this, &FileCommands::showDocumentPath);
    connect(m_documents, &DocumentCommands::documentEmptied, this, &FileCommands::updateWindowTitle);
}

GraphScene *FileCommands::scene() const
{
    return m_session->scene();
}

void FileCommands::setProcessStarter(FileCommands::ProcessStarter starter)
{
    processStarter() = std::move(starter);
}

// True means the caller may replace the document: it had no changes, it was saved, or the user
// chose Discard. Cancel and a save that did not succeed both give false, so the caller must stop
// and keep the document.
bool FileCommands::askSaveChanges()
{
    if (!m_session->isModified())
        return true;
    const QMessageBox::StandardButton answer =
        showWarningBox(m_window, tr("Save changes?"), QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                       QMessageBox::Cancel);
    if (answer == QMessageBox::Save)
        return m_documents->save();
    return answer == QMessageBox::Discard;
}

void FileCommands::showDocumentPath(const QString &path)
{
    // An untitled document has an empty path: it gets a title but no recent entry.
    if (!path.isEmpty())
        addRecentDocument(path);
    updateWindowTitle();
}

void FileCommands::updateWindowTitle()
{
    QString title;
    const QString fileName = QFileInfo(m_session->path()).fileName();
    if (!m_session->path().isEmpty() && !fileName.isEmpty())
        title = QStringLiteral("%1 - ").arg(fileName);
    title += QStringLiteral("%1 %2").arg(QStringLiteral("Mirovane"), versionText());
    // For "report.transform" the title is the file name, " - ", then the program's name and
    // version. Qt puts its modified mark in place of "[*]" while the window is flagged as modified
    // and hides the placeholder otherwise.
    m_window->setWindowTitle(title + QStringLiteral("[*]"));
    if (m_panes.itemPane)
        m_panes.itemPane->setWindowTitle(title + QStringLiteral(" (2)"));
}

void FileCommands::loadRecentDocumentLists()
{
    const Settings *settings = Settings::current();
    m_recentDocs = settings->value(QStringLiteral("recent_docs")).toStringList();
    m_recentDocsWindow = settings->value(QStringLiteral("recent_docs_window")).toStringList();
    // When only the menu's list is stored, the window's list starts as a copy of it; from then on
    // the two grow and shrink apart.
    if (m_recentDocsWindow.isEmpty())
        m_recentDocsWindow = m_recentDocs;
}

void FileCommands::addRecentDocument(const QString &path)
{
    if (path.isEmpty())
        return;
    QString entry = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    // Relative entries stay valid when the program's folder and the documents move together.
    // recentEntryPath turns them back into absolute paths.
    if (Settings::current()->storage() == SettingsStorage::PortableIni)
        entry = makeRelativePath(entry, programFolder());
    // Removing the entry before putting it in front moves a reopened document to the top instead
    // of listing it twice: A, B, C becomes C, A, B when C is opened. At the limit the oldest entry
    // drops out, so an eighth document pushes one off the menu's list.
    const auto push = [&entry](QStringList &list, int limit) {
        list.removeAll(entry);
        list.prepend(entry);
        while (list.size() > limit)
            list.removeLast();
    };
    push(m_recentDocs, maxRecentMenu);
    push(m_recentDocsWindow, maxRecentWindow);
    saveRecentDocumentLists();
    onUpdateRecentDocs();
}

void FileCommands::saveRecentDocumentLists()
{
    Settings *settings = Settings::current();
    settings->setValue(QStringLiteral("recent_docs"), m_recentDocs);
    settings->setValue(QStringLiteral("recent_docs_window"), m_recentDocsWindow);
}

void FileCommands::onUpdateRecentDocs()
{
    if (!m_actions->recentDocumentsMenu())
        return;
    m_actions->recentDocumentsMenu()->clear();
    QSet<QString> added;
    for (const QString &entry : qAsConst(m_recentDocs)) {
        // Entries stored relative (portable mode) are relative to the program's folder, wherever
        // the program was started from.
        const QString path = recentEntryPath(entry);
        // The open document and files that cannot be found are left out of the menu but stay in
        // the stored list, so a file that is back shows up again at the next rebuild.
        if (path == m_session->path() || !QFileInfo::exists(path))
            continue;
        // Paths that differ only in case or outer blanks count as one; the first met, which is the
        // more recent, is the one shown.
        const QString key = path.trimmed().toLower();
        if (added.contains(key))
            continue;
        added.insert(key);
        QAction *action = m_actions->recentDocumentsMenu()->addAction(path);
        action->setStatusTip(tr("Open this .transform document."));
        connect(action, &QAction::triggered, this, [this, path] { openRecentDocument(path); });
    }
    // Tests what was listed, not what is stored: if every stored entry was skipped, there is no
    // Clear entry and the menu is disabled.
    if (!added.isEmpty()) {
        m_actions->recentDocumentsMenu()->addSeparator();
        QAction *clear = m_actions->recentDocumentsMenu()->addAction(tr("&Clear Menu"));
        clear->setStatusTip(tr("Clear the recent .transform documents menu."));
        connect(clear, &QAction::triggered, this, &FileCommands::onClearRecentDocSelected);
    }
    m_actions->recentDocumentsMenu()->setEnabled(!added.isEmpty());
    m_actions->recentDocumentsMenu()->menuAction()->setEnabled(!added.isEmpty());

    // Open Recent goes by the longer window list, so it can stay enabled while the menu is empty.
    bool anyOther = false;
    for (const QString &entry : qAsConst(m_recentDocsWindow)) {
        const QString path = recentEntryPath(entry);
        if (path != m_session->path() && QFileInfo::exists(path)) {
            anyOther = true;
            break;
        }
    }
    m_actions->openRecentAction()->setEnabled(anyOther);
}

void FileCommands::openRecentDocument(const QString &path)
{
    // The file may have gone since the menu was built. Checking before the save question spares
    // the user a pointless answer.
    if (!QFileInfo::exists(path)) {
        showCriticalBox(m_window, tr("'%1' not found.").arg(path));
        return;
    }
    if (!askSaveChanges())
        return;
    m_actions->zoomFitAction()->setChecked(true);
    // After a failed open the menu is rebuilt, so an entry whose file has disappeared drops out.
    if (!m_documents->openDocument(path))
        onUpdateRecentDocs();
}

void FileCommands::onClearRecentDocSelected()
{
    // Only the menu's list is emptied; the window's list is saved unchanged and still serves Open
    // Recent.
    m_recentDocs.clear();
    saveRecentDocumentLists();
    onUpdateRecentDocs();
}

void FileCommands::onFileNewAction()
{
    // The running test comes first, so no save question appears when the command could not go on
    // anyway.
    if (scene()->isRunning() || !askSaveChanges())
        return;
    // Stopped before the scene is emptied below.
    if (m_scheduler->isSettlingSwap())
        m_scheduler->stop();
    WaitCursor waitCursor;
    m_session->clearUndo();
    m_session->unlock();
    m_session->setPath(QString());
    // Needs the path to be cleared already: the document just left is no longer the open one and
    // can now appear in the menu. An empty path does not trigger this rebuild through
    // showDocumentPath.
    onUpdateRecentDocs();

    m_panes.logPane->clear();
    scene()->removeAllItems();
    emit scene()->nodesDeleted();
    m_panes.actionPane->resetFilters();
    m_panes.actionPane->updateForNodes({});
    m_panes.statusBar->clearItemStatusCounts();
    m_session->batchSettings().clear();
    // A new document starts without the notes of the one before.
    m_session->setNotes(QString());

    m_session->setModified(true);
    emit documentEmptied();
    updateWindowTitle();
    m_panes.statusBar->updateLocale();
    m_panes.statusBar->updateMemoryUsage();

    // QLocale() is the current default, which a document opened earlier may have changed. The new
    // document goes back to the locale of the preferences, and the status bar is refreshed to
    // match.
    const QLocale locale = Settings::current()->locale();
    if (locale != QLocale()) {
        QLocale::setDefault(locale);
        m_window->setLocale(locale);
        m_panes.statusBar->updateLocale();
        m_panes.statusBar->updateMemoryUsage();
    }
    m_actions->zoomFitAction()->setChecked(true);
    // Comes after the other resets, so whatever they marked as modified, the new document starts
    // unmodified and the next askSaveChanges passes without a question.
    m_session->setModified(false);
    removeAutoRecoveryFile();
}

void FileCommands::onFileNewWindowAction()
{
    if (scene()->isRunning())
        return;
    const QString program = QCoreApplication::applicationFilePath();
    if (program.isEmpty())
        return;
    const QStringList arguments{QStringLiteral("-new_window")};
    // A starter set through setProcessStarter takes the place of the real launch and receives the
    // same program and arguments.
    if (processStarter())
        processStarter()(program, arguments);
    else
        QProcess::startDetached(program, arguments);
}

void FileCommands::onFileOpenAction()
{
    if (scene()->isRunning() || !askSaveChanges())
        return;
    QString path = QFileDialog::getOpenFileName(
        m_window, tr("Open"), lastDocDir(), QStringLiteral("%1 (*.%2)").arg(QStringLiteral("Mirovane"), QStringLiteral("transform")),
        nullptr, fileDialogOptions());
    path = QDir::toNativeSeparators(path);
    // Handles events queued up behind the file dialog, such as repaints, before the open begins.
    QCoreApplication::processEvents();
    // A cancelled dialog gives an empty path. The present document then stays open with its
    // changes, even after Discard, because that answer only lets the command go on.
    if (path.isEmpty())
        return;
    // The recovery file goes only once the other document is open; a failed open keeps it.
    if (m_documents->openDocument(path))
        removeAutoRecoveryFile();
}

void FileCommands::openDroppedDocument(const QString &path)
{
    if (scene()->isRunning() || !askSaveChanges())
        return;
    if (m_documents->openDocument(path))
        removeAutoRecoveryFile();
}

void FileCommands::onFileOpenRecentAction()
{
    if (scene()->isRunning())
        return;
    OpenRecentDialog dialog(m_window, m_recentDocsWindow, m_session->path());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString path = dialog.selectedPath();
    // The running state is tested again because the dialog's event loop lets other work happen
    // meanwhile. Unlike in Open, the save question waits until a document has been picked.
    if (path.isEmpty() || scene()->isRunning() || !askSaveChanges())
        return;
    if (m_documents->openDocument(path))
        removeAutoRecoveryFile();
}

void FileCommands::showOpenRecentAtStart()
{
    // Relies on onUpdateRecentDocs having set the action's enabled state, which tells whether the
    // list holds an existing document to offer.
    if (!Application::isProgramRunning() || !m_actions->openRecentAction()->isEnabled())
        return;
    QString path;
    {
        // The inner block destroys the dialog before the chosen document is opened.
        OpenRecentDialog dialog(m_window, m_recentDocsWindow, m_session->path());
        if (dialog.exec() == QDialog::Accepted)
            path = dialog.selectedPath();
    }
    if (!path.isEmpty())
        m_documents->openDocument(path);
}

void FileCommands::onFileSaveAction()
{
    if (scene()->isRunning())
        return;
    // A cancelled or failed save returns false and keeps the recovery file.
    if (m_documents->save())
        removeAutoRecoveryFile();
}

void FileCommands::onFileSaveAsAction()
{
    if (scene()->isRunning())
        return;
    if (m_documents->saveAs())
        removeAutoRecoveryFile();
}

void FileCommands::onFileNotesAction()
{
    if (scene()->isRunning())
        return;
    TextEditDlg dialog(m_window, tr("Notes"), m_session->notes(), false);
    // Accepting unchanged text is treated like cancelling, so merely looking at the notes does not
    // mark the document as modified.
    if (dialog.exec() != QDialog::Accepted || dialog.text() == m_session->notes())
        return;
    m_session->setNotes(dialog.text());
    m_session->setModified(true);
}

void FileCommands::onBatchProcessAction()
{
    if (scene()->isRunning())
        return;
    // An empty text means that the scene can be batch processed; otherwise the text is the reason
    // shown to the user.
    const QString problem = BatchRun::problem(scene());
    if (!problem.isEmpty()) {
        showCriticalBox(m_window, problem);
        return;
    }
    bool modified = false;
    {
        // The dialog gets a pointer to the session's own batch settings. Its window-modified flag,
        // not the result of exec, decides whether the document changed, and it has to be read
        // before the block destroys the dialog.
        BatchProcessDialog dialog(m_window, scene(), &m_session->batchSettings(), m_session->path());
        dialog.exec();
        modified = dialog.isWindowModified();
    }
    // Only raises the flag: setting it to false here would hide earlier unsaved changes.
    if (modified)
        m_session->setModified(true);
}
