#pragma once

#include "graph/Node.h"
#include "settings/UiOptions.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QUrl>

class DocumentCommands;
class DocumentSession;
class FileCommands;
class GraphScene;
class QWidget;
class Transform;

// What the main window adds to the graph: inputs from files, folders, the clipboard or dropped text,
// outputs and charts below the selection, transforms from the left pane, and notes.
class AddCommands : public QObject
{
    Q_OBJECT

public:
    // window: the parent of the questions asked. A document found among the files added is opened
    // through file (which asks to save the one open) and documents.
    AddCommands(QWidget *window, DocumentSession *session, FileCommands *file, DocumentCommands *documents);

    // The scene point carried by a context-menu action that sent a command; (0, 0) otherwise.
    static QPointF actionScenePos(QObject *sender);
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
    void addNote(NoteArrowType arrow);
    void onAddNoteAuto();
    void onAddNoteAbove();
    void onAddNoteBelow();
    void onAddNoteLeft();
    void onAddNoteRight();

private:
    void addNoteAt(NoteArrowType arrow, QPointF position);
    // The live scene: Undo and Redo put another one in place.
    GraphScene *scene() const;

    QWidget *m_window;
    DocumentSession *m_session;
    FileCommands *m_file;
    DocumentCommands *m_documents;
};
