#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

#include "app/WindowPanes.h"

class AutoRunScheduler;
class DocumentCommands;
class DocumentSession;
class GraphScene;
class MainActions;
class QWidget;

// The File menu's commands around opening and saving: New, New Window, Open, Open Recent, the
// recent-documents menu, Notes, Save, Save As, Batch Process, the "Save changes?" question and the
// window title that names the document.
class FileCommands : public QObject
{
    Q_OBJECT

public:
    // Starts a program as an independent process; File > New Window uses it. Replaceable for tests.
    using ProcessStarter = std::function<bool(const QString &program, const QStringList &arguments)>;

    // window: the parent of the dialogs, whose title names the document. Opening and saving go
    // through documents; New stops the scheduler's delay after an Undo or Redo.
    FileCommands(QWidget *window, DocumentSession *session, MainActions *actions, const WindowPanes &panes,
                 AutoRunScheduler *scheduler, DocumentCommands *documents);

    // Connects the File menu's actions to the commands; the title follows the document's path and
    // the documents' commands emptying the document.
    void connectCommands();
    void addRecentDocument(const QString &path);
    // The recent documents of the File menu and of File > Open Recent, most recent first.
    void loadRecentDocumentLists();
    QStringList recentDocuments() const { return m_recentDocs; }
    QStringList recentDocumentsWindow() const { return m_recentDocsWindow; }
    // True when the window may drop the document (no unsaved changes, saved, or discarded).
    bool askSaveChanges();
    // A document dropped or pasted among files: opened unless a run is in progress or the user
    // keeps the unsaved changes; the recovery copy goes once it is open.
    void openDroppedDocument(const QString &path);
    void saveRecentDocumentLists();
    static void setProcessStarter(ProcessStarter starter);
    // The document's path changed: the title and the recent documents follow.
    void showDocumentPath(const QString &path);
    // The start-up choice among the recent documents ("open_previous_at_start" 2).
    void showOpenRecentAtStart();
    void updateWindowTitle();

public slots:
    void onClearRecentDocSelected();
    void onFileNewAction();
    void onFileNewWindowAction();
    void onFileNotesAction();
    void onFileOpenAction();
    void onFileOpenRecentAction();
    void onFileSaveAction();
    void onFileSaveAsAction();
    // File > Batch Process: the batch dialog, once the document is fit for batch runs.
    void onBatchProcessAction();
    void onUpdateRecentDocs();

signals:
    // New emptied the document: what the window shows of the graph and the selection follows.
    void documentEmptied();

private:
    // The live scene: Undo and Redo put another one in place.
    GraphScene *scene() const;
    // An entry of the recent-documents menu was chosen.
    void openRecentDocument(const QString &path);

    QWidget *m_window;
    DocumentSession *m_session;
    MainActions *m_actions;
    WindowPanes m_panes;
    AutoRunScheduler *m_scheduler;
    DocumentCommands *m_documents;
    QStringList m_recentDocs;
    QStringList m_recentDocsWindow;
};
