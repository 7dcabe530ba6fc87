#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "app/WindowPanes.h"
#include "settings/FileType.h"

class ConsoleReport;
class DocumentSession;
class GraphScene;
class InputNode;
class MainActions;
class QWidget;

// Opening and saving the window's document: the lock and the questions around it, missing inputs, the
// policy for documents that write files when they open, and Save As.
class DocumentCommands : public QObject
{
    Q_OBJECT

public:
    // window: the parent of the questions asked. fileArguments: the "-file" arguments of the
    // command line, for the first document opened; report: where their errors go.
    DocumentCommands(QWidget *window, DocumentSession *session, MainActions *actions, const WindowPanes &panes,
                     const QStringList &fileArguments, ConsoleReport *report);
    // Connects the right pane's warning about outputs writing one file to the command.
    void connectCommands();

    bool applyOpenAutoRunPolicy(const QString &path, bool *autoRun);
    // The opened document's locale (by name; empty for none) becomes the default and the window's
    // when it differs, with the status bar following; with warn the user is told, unless the
    // preferences turned the notice off.
    void applyOpenedDocumentLocale(const QString &localeName, bool warn);
    bool askMissingInputFiles();
    // Clears every item's table and sets it to "Needs updating" (the exception barrier).
    void clearAllData();
    // Disables every file-writing output and chart (after asking when ask is set). True when some
    // item changed.
    bool disableFileWritingOutputs(bool ask, const QString &documentPath);
    // Opens a document: lock, read, missing inputs, file-writing outputs, auto run; the "-file"
    // arguments apply to the first document opened.
    bool openDocument(const QString &path);
    // The proposed path of Save As.
    QString proposedSavePath() const;
    // Called by the document reader once the file is recognised: empties the window's document
    // (documentEmptied follows).
    void resetForNewDocument();
    // Save: Save As for an untitled document.
    bool save();
    bool saveAs();
    // Writes the document to the path (atomically, keeping the lock); false after telling the user.
    bool saveDocument(const QString &path);
    bool takeDocumentLock(const QString &path, bool askToGoOn);
    // Warns about files that more than one item writes.
    void warnDuplicateOutputFiles();
    // One line per file-writing output, then per file-writing chart, each group in text order; at
    // most maxLines lines, the last one "...+%1 more" when some were cut.
    QStringList writtenFileList(int maxLines) const;

signals:
    // The document was emptied for the one being read: what the window shows of the graph, the
    // selection and the title follows.
    void documentEmptied();

private:
    // The worksheet of the workbook that replaces a missing input's file (one sheet; empty when the
    // user chose none).
    QString chooseReplacementSheet(const InputNode *input, FileType type, const QString &file);
    // The live scene: Undo and Redo put another one in place.
    GraphScene *scene() const;

    QWidget *m_window;
    // The window deletes its session before its commands: the exception barrier's clearAllData may
    // come in between.
    QPointer<DocumentSession> m_session;
    MainActions *m_actions;
    WindowPanes m_panes;
    // Handed over once: they apply to the first document opened only.
    QStringList m_fileArguments;
    ConsoleReport *m_report;
};
