#pragma once

#include "canvas/CanvasHost.h"
#include "graph/Node.h"
#include "settings/UiOptions.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QUrl>

class ActionPane;
class DocumentCommands;
class DocumentSession;
class FileCommands;
class GraphScene;
class QAction;
class QWidget;
class Transform;

// What the main window adds to the graph: inputs from files, folders, the clipboard or dropped text,
// outputs and charts below the selection, transforms from the left pane, and notes.
class AddCommands : public QObject
{
    Q_OBJECT

public:
    // window: the parent of the questions asked. The palette is the left pane, whose buttons add
    // items. A document found among the files added is opened through file (which asks to save the
    // one open) and documents.
    AddCommands(QWidget *window, DocumentSession *session, ActionPane *palette, FileCommands *file,
                DocumentCommands *documents);
    // Connects the palette's buttons to the commands.
    void connectCommands();
    // A context-menu entry of the canvas that this answers goes to its command; false for others.
    bool connectCanvasEntry(CanvasHost::Command command, QAction *entry);
    // Inputs from local files and folders (folders are searched, at most 1000 files); a document
    // among them is opened instead.
    void addInputFiles(const QList<QUrl> &urls, QPointF position);
    // The clipboard's files or text as inputs.
    void pasteData(QPointF position);
    // Text dropped on the canvas as one input.
    void addClipboardData(const QString &text, QPointF position);

public slots:
    void onInputDataFromFile();
    void onInputFromClipboard();
    void onOutputDataToFile();
    void onOutputDataToChart();
    void onAddedTransform(Transform *prototype);
    // A note at the automatic place (the canvas's middle or beside the selection).
    void addNote(NoteArrowType arrow);

private:
    // The scene point a context-menu entry carries: where the menu was opened; (0, 0) without one.
    static QPointF entryScenePos(const QAction *entry);
    void inputDataFromFileAt(QPointF position);
    void inputFromClipboardAt(QPointF position);
    void addNoteAt(NoteArrowType arrow, QPointF position);
    // The live scene: Undo and Redo put another one in place.
    GraphScene *scene() const;

    QWidget *m_window;
    DocumentSession *m_session;
    ActionPane *m_palette;
    FileCommands *m_file;
    DocumentCommands *m_documents;
};
