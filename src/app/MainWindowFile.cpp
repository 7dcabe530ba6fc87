// The document commands of the File menu around opening and saving: New, New Window, Open, Open
// Recent, the recent-documents menu, Notes, the "Save changes?" question and the window title.

#include "app/MainWindow.h"

#include "app/LogPane.h"
#include "app/OpenRecentDialog.h"
#include "app/StatusBar.h"
#include "canvas/ActionPane.h"
#include "canvas/ItemPane.h"
#include "data/FileLocations.h"
#include "data/PathUtils.h"
#include "data/SystemInfo.h"
#include "data/WaitCursor.h"
#include "document/AutoRecovery.h"
#include "document/DocumentSession.h"
#include "graph/GraphScene.h"
#include "settings/Settings.h"
#include "widgets/InterfaceHelpers.h"
#include "widgets/TextEditDlg.h"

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

namespace {

// The two lists are cut separately: the menu keeps 7 entries, the list behind the Open Recent
// dialog 15.
const int maxRecentMenu = 7;
const int maxRecentWindow = 15;

// One starter shared by all windows of the process. It is empty until setProcessStarter() fills
// it, and onFileNewWindowAction() then launches through QProcess itself.
MainWindow::ProcessStarter &processStarter()
{
    static MainWindow::ProcessStarter starter;
    return starter;
}

// A stored recent-documents entry as an absolute path with native separators.
QString recentEntryPath(const QString &entry)
{
    if (entry.isEmpty())
        return entry;
    const QString path = QDir::isAbsolutePath(entry) ? entry : resolveRelativePath(entry, programFolder());
    // cleanPath() answers with forward slashes, so the native separators have to go in last.
    // Callers compare the result with the session's path as plain text.
    return QDir::toNativeSeparators(QDir::cleanPath(path));
}

} // namespace

void MainWindow::setProcessStarter(ProcessStarter starter)
{
    processStarter() = std::move(starter);
}

// True means the caller may replace the document: nothing was modified, the save succeeded, or the
// user chose to discard. Cancel and a failed save both give false, so the work stays open.
bool MainWindow::askSaveChanges()
{
    if (!isWindowModified())
        return true;
    const QMessageBox::StandardButton answer =
        showWarningBox(this, tr("Save changes?"), QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                       QMessageBox::Cancel);
    if (answer == QMessageBox::Save)
        return save();
    return answer == QMessageBox::Discard;
}

void MainWindow::showDocumentPath(const QString &path)
{
    updateCommandLineAction();
    if (!path.isEmpty())
        addRecentDocument(path);
    updateWindowTitle();
}

void MainWindow::updateWindowTitle()
{
    QString title;
    const QString fileName = QFileInfo(m_session->path()).fileName();
    if (!m_session->path().isEmpty() && !fileName.isEmpty())
        title = QStringLiteral("%1 - ").arg(fileName);
    title += QStringLiteral("%1 %2").arg(QStringLiteral("Mirovane"), versionText());
    // "[*]" is Qt's placeholder for the modified mark; setWindowModified() shows or hides the
    // asterisk there. The item pane's title goes without it and ends in " (2)" instead.
    setWindowTitle(title + QStringLiteral("[*]"));
    if (m_itemPane)
        m_itemPane->setWindowTitle(title + QStringLiteral(" (2)"));
}

void MainWindow::addRecentDocument(const QString &path)
{
    if (path.isEmpty())
        return;
    QString entry = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    // With portable storage the entry is kept relative to the program's folder, so it still fits
    // when the program and its documents move together. recentEntryPath() turns it back into an
    // absolute path.
    if (Settings::current()->storage() == SettingsStorage::PortableIni)
        entry = makeRelativePath(entry, programFolder());
    const auto push = [&entry](QStringList &list, int limit) {
        // Removing the entry before prepending it moves a reopened document to the front instead
        // of listing it twice. A new path on a full menu list makes 8 entries, and the oldest is
        // dropped.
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

void MainWindow::saveRecentDocumentLists()
{
    Settings *settings = Settings::current();
    settings->setValue(QStringLiteral("recent_docs"), m_recentDocs);
    settings->setValue(QStringLiteral("recent_docs_window"), m_recentDocsWindow);
}

void MainWindow::onUpdateRecentDocs()
{
    if (!m_fileRecentDocsMenu)
        return;
    m_fileRecentDocsMenu->clear();
    QSet<QString> added;
    for (const QString &entry : qAsConst(m_recentDocs)) {
        // Entries stored relative (portable mode) are relative to the program's folder, wherever
        // the program was started from.
        const QString path = recentEntryPath(entry);
        // The open document and files that can't be found are only hidden here, not taken out of
        // the stored list, so a file on a drive that comes back is offered again at the next
        // rebuild.
        if (path == m_session->path() || !QFileInfo::exists(path))
            continue;
        // Paths that differ just in case share one key, so "C:\A.transform" and "c:\a.transform"
        // give one entry; the more recent one wins because the list runs newest first.
        const QString key = path.trimmed().toLower();
        if (added.contains(key))
            continue;
        added.insert(key);
        QAction *action = m_fileRecentDocsMenu->addAction(path);
        action->setStatusTip(tr("Open this .transform document."));
        connect(action, &QAction::triggered, this, &MainWindow::onRecentDocSelected);
    }
    if (!added.isEmpty()) {
        m_fileRecentDocsMenu->addSeparator();
        QAction *clear = m_fileRecentDocsMenu->addAction(tr("&Clear Menu"));
        clear->setStatusTip(tr("Clear the recent .transform documents menu."));
        connect(clear, &QAction::triggered, this, &MainWindow::onClearRecentDocSelected);
    }
    m_fileRecentDocsMenu->setEnabled(!added.isEmpty());
    m_fileRecentDocsMenu->menuAction()->setEnabled(!added.isEmpty());

    // The longer list is checked by itself because it outlives Clear Menu: the menu can be empty
    // and disabled while the dialog still has documents to offer.
    bool anyOther = false;
    for (const QString &entry : qAsConst(m_recentDocsWindow)) {
        const QString path = recentEntryPath(entry);
        if (path != m_session->path() && QFileInfo::exists(path)) {
            anyOther = true;
            break;
        }
    }
    m_fileOpenRecentAction->setEnabled(anyOther);
}

void MainWindow::onRecentDocSelected()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    // The entry's text is the path itself, as onUpdateRecentDocs() set it. Shortening or
    // decorating the shown text would change what gets opened.
    const QString path = action->text();
    if (!QFileInfo::exists(path)) {
        showCriticalBox(this, tr("'%1' not found.").arg(path));
        return;
    }
    if (!askSaveChanges())
        return;
    m_viewZoomFitAction->setChecked(true);
    if (!openDocument(path))
        onUpdateRecentDocs();
}

void MainWindow::onClearRecentDocSelected()
{
    // The list behind the Open Recent dialog is left as it is; the menu's own list is the one
    // emptied.
    m_recentDocs.clear();
    saveRecentDocumentLists();
    onUpdateRecentDocs();
}

void MainWindow::onFileNewAction()
{
    if (m_scene->isRunning() || !askSaveChanges())
        return;
    // Stopped before the document is taken apart, so that a timeout already pending can't fire on
    // the emptied one.
    if (m_undoTimer)
        m_undoTimer->stop();
    WaitCursor waitCursor;
    m_session->clearUndo();
    m_session->unlock();
    // The path has to be empty before the menu is rebuilt: the document just left is then no
    // longer skipped as the open one and appears among the recent entries.
    m_session->setPath(QString());
    onUpdateRecentDocs();

    m_logPane->clear();
    m_scene->removeAllItems();
    emit m_scene->nodesDeleted();
    m_actionPane->resetFilters();
    m_actionPane->updateForNodes({});
    m_statusBar->clearItemStatusCounts();
    m_session->batchSettings().clear();
    // A new document starts without the notes of the one before.
    m_session->setNotes(QString());

    refreshAfterGraphChange();
    setWindowModified(true);
    onGraphSelectionChanged();
    updateWindowTitle();
    m_statusBar->updateLocale();
    m_statusBar->updateMemoryUsage();

    const QLocale locale = Settings::current()->locale();
    // QLocale() stands for the current default, so this runs when that default differs from the
    // locale in the settings. The status bar is refreshed a second time because the first pass
    // still used the old default.
    if (locale != QLocale()) {
        QLocale::setDefault(locale);
        setLocale(locale);
        m_statusBar->updateLocale();
        m_statusBar->updateMemoryUsage();
    }
    m_viewZoomFitAction->setChecked(true);
    // Has to follow the steps above, which set the modified mark; otherwise askSaveChanges() would
    // ask about a document that was just created.
    setWindowModified(false);
    removeAutoRecoveryFile();
}

// Asks no save question, since this window keeps its document and the new one runs in a process of
// its own.
void MainWindow::onFileNewWindowAction()
{
    if (m_scene->isRunning())
        return;
    const QString program = QCoreApplication::applicationFilePath();
    if (program.isEmpty())
        return;
    const QStringList arguments{QStringLiteral("-new_window")};
    if (processStarter())
        processStarter()(program, arguments);
    else
        QProcess::startDetached(program, arguments);
}

void MainWindow::onFileOpenAction()
{
    if (m_scene->isRunning() || !askSaveChanges())
        return;
    QString path = QFileDialog::getOpenFileName(
        this, tr("Open"), lastDocDir(), QStringLiteral("%1 (*.%2)").arg(QStringLiteral("Mirovane"), QStringLiteral("transform")),
        nullptr, fileDialogOptions());
    path = QDir::toNativeSeparators(path);
    // Lets waiting events, such as the repaint after the file dialog closes, go through before the
    // load begins.
    QCoreApplication::processEvents();
    if (path.isEmpty())
        return;
    // The recovery file goes only after a successful open; a cancelled dialog or a failed load
    // leaves it in place.
    if (openDocument(path))
        removeAutoRecoveryFile();
}

void MainWindow::onFileOpen(const QString &path)
{
    if (m_scene->isRunning() || !askSaveChanges())
        return;
    if (openDocument(path))
        removeAutoRecoveryFile();
}

void MainWindow::onFileOpenRecentAction()
{
    if (m_scene->isRunning())
        return;
    OpenRecentDialog dialog(this, m_recentDocsWindow, m_session->path());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString path = dialog.selectedPath();
    // Checked again because the dialog ran its own event loop, in which a run may have started
    // since the first check.
    if (path.isEmpty() || m_scene->isRunning() || !askSaveChanges())
        return;
    if (openDocument(path))
        removeAutoRecoveryFile();
}

// Meant for the start, before there is work to lose: unlike onFileOpenRecentAction() it asks no
// save question and doesn't touch the recovery file.
void MainWindow::showOpenRecentAtStart()
{
    if (!isProgramWindow() || !m_fileOpenRecentAction->isEnabled())
        return;
    QString path;
    {
        // The inner scope destroys the dialog before the document is loaded.
        OpenRecentDialog dialog(this, m_recentDocsWindow, m_session->path());
        if (dialog.exec() == QDialog::Accepted)
            path = dialog.selectedPath();
    }
    if (!path.isEmpty())
        openDocument(path);
}

void MainWindow::onFileSaveAction()
{
    if (m_scene->isRunning())
        return;
    if (save())
        removeAutoRecoveryFile();
}

void MainWindow::onFileSaveAsAction()
{
    if (m_scene->isRunning())
        return;
    if (saveAs())
        removeAutoRecoveryFile();
}

void MainWindow::onFileNotesAction()
{
    if (m_scene->isRunning())
        return;
    TextEditDlg dialog(this, tr("Notes"), m_session->notes(), false);
    // Accepting the dialog with the text unchanged doesn't mark the document as modified.
    if (dialog.exec() != QDialog::Accepted || dialog.text() == m_session->notes())
        return;
    m_session->setNotes(dialog.text());
    setWindowModified(true);
}
