#pragma once

#include "graph/Node.h"
#include "settings/UiOptions.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QUrl>

class MainWindow;
class Transform;

// What the main window adds to the graph: inputs from files, folders, the clipboard or dropped text,
// outputs and charts below the selection, transforms from the left pane, and notes.
class AddCommands : public QObject
{
    Q_OBJECT

public:
    explicit AddCommands(MainWindow *window);
    void connectCommands();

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

    MainWindow *m_window;
};
