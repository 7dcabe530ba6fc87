#pragma once

#include "document/DocumentReader.h"
#include "graph/BatchSettings.h"
#include "graph/DocumentHandle.h"

#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>

#include <functional>

class GraphScene;

// One open document and everything that belongs to it rather than to a window: the live scene, the
// path and the lock on that file, the notes, the document's locale, the batch settings, whether
// it has unsaved changes, the undo snapshots and the auto-recovery copy. It needs no widget: a
// window shows it and its commands call it, and a console run or a test can use it alone.
class DocumentSession : public QObject
{
    Q_OBJECT

public:
    explicit DocumentSession(QObject *parent = nullptr);
    ~DocumentSession() override;

    // The live scene; never null. Undo and Redo put a snapshot in its place (sceneReplaced).
    GraphScene *scene() const { return m_scene; }

    // The document's path, absolute with native separators; empty for a new document (and for the
    // recovery copy, which is never held as the document).
    QString path() const { return m_path; }
    void setPath(const QString &path);

    bool isModified() const { return m_modified; }
    void setModified(bool modified);

    QString notes() const { return m_notes; }
    void setNotes(const QString &notes);

    BatchSettings &batchSettings() { return m_batchSettings; }
    const BatchSettings &batchSettings() const { return m_batchSettings; }

    // ---- The lock on the document's file ----
    // Takes the lock on the file, dropping any held before. False with the reason when the file
    // cannot be opened for writing or another process holds it.
    bool lock(const QString &path, QString *errorMessage);
    void unlock();

    // ---- Reading and writing ----
    // Reads the document into the live scene and the batch settings; the notes and the grid
    // snapping follow it. False with the reason in the result.
    bool read(const QString &path, const DocumentReader::Services &services, DocumentReader::Result *result);
    // Writes the document (through the lock when one is held, else atomically). On success the
    // path becomes the document's and the document counts as saved.
    bool write(const QString &path, bool autoRun, QString *errorMessage);
    // Empties the document for one being read or a new one: undo steps, items, batch settings.
    void clear();
    // Frees every item's data, each left needing a run: what is kept when memory runs out.
    void clearAllData();

    // ---- Locale ----
    // Makes the locale the document's: every transform and chart, with everything below them, is
    // run again (at once under auto run) and the document is marked modified. False, changing
    // nothing, when the locale is already in force.
    bool applyLocale(const QLocale &locale);
    // Takes the locale a document was saved with (by name; empty for none) when it differs from the
    // one in force. True when it changed.
    bool adoptLocaleName(const QString &name);

    // ---- Undo ----
    // Receives the steps of every edit (UndoScope) from now on, until another session does.
    void receiveUndoSteps();
    // A snapshot of the document before an edit named by the hint; written to the recovery copy first.
    void prepareUndo(const QString &hint);
    // Drops the step just prepared when the edit changed nothing.
    void finishUndo();
    // Steps back or forward; false when there is no step or a run is under way. The items the step
    // left as they were keep their results (GraphScene::takeResultsOf).
    bool undo();
    bool redo();
    // The names of the steps Undo and Redo would take; empty when there is none.
    bool canUndo() const;
    bool canRedo() const;
    QString undoHint() const;
    QString redoHint() const;
    void clearUndo();
    // The snapshots, newest first; the live scene is among them while an undo is active.
    const QList<GraphScene *> &undoScenes() const { return m_undoScenes; }
    // -1 during normal editing; else the position of the live scene in undoScenes().
    int undoIndex() const { return m_undoIndex; }

    // ---- The auto-recovery copy ----
    // Whether Auto Run is on for this document, as the copy records it; by default the program's answer.
    void setAutoRunSource(std::function<bool()> isAutoRunOn);
    // Writes the copy before an edit: at most once a minute, only for a modified document with items.
    void saveRecoveryCopy();
    // The copy written when the program has to end: auto run off. True when it was written.
    bool saveRecoveryCopyNow();

    static constexpr int MaxUndoScenes = 10;

signals:
    void pathChanged(const QString &path);
    void modifiedChanged(bool modified);
    void notesChanged(const QString &notes);
    void localeChanged(const QLocale &locale);
    // Undo or Redo made another scene the live one. The leaving scene is deleted after the signal
    // when it is no snapshot.
    void sceneReplaced(GraphScene *leaving, GraphScene *arriving);
    // The undo steps or the position among them changed.
    void undoStepsChanged();
    // The recovery copy is being written (for a status message).
    void savingRecoveryCopy();

private:
    void moveToUndoIndex();

    GraphScene *m_scene = nullptr;
    QString m_path;
    bool m_modified = false;
    QString m_notes;
    BatchSettings m_batchSettings;
    DocumentHandle m_lock;
    QList<GraphScene *> m_undoScenes;
    int m_undoIndex = -1;
    // The run of typing (UndoScope::typingRun) whose first keystroke took the snapshot, which its
    // later keystrokes join while it is still the newest step.
    quint64 m_typingRun = 0;
    const GraphScene *m_typingSnapshot = nullptr;
    std::function<bool()> m_isAutoRunOn;
};
