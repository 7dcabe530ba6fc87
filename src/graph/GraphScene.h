#pragma once

#include "data/CancelToken.h"
#include "graph/ListeningScene.h"
#include "graph/RunMode.h"
#include "settings/FileType.h"
#include "settings/Options.h"
#include "settings/UiOptions.h"

#include <QGraphicsScene>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QStringList>

#include <memory>

class Colors;
class Connection;
class ConnectionGuide;
class ItemFactory;
class QAction;
class QGraphicsView;
class Node;
class NoteNode;
class RunPlan;
class Transform;
class TransformNode;

// The scene that holds one graph: it owns every item and connection, answers questions about
// them, places and names new items, and runs the graph.
class GraphScene : public QGraphicsScene
{
    Q_OBJECT

public:
    static constexpr double GridWidth = 239.4;
    static constexpr double GridHeight = 119.7;
    static constexpr double SceneMargin = 45;

    explicit GraphScene(QObject *parent = nullptr);
    ~GraphScene() override;

    // Polishes now every item that waits for the event loop to polish it. Removing an item that
    // still waits searches the whole list of waiting items, so deleting many fresh items at once
    // (a document closed before the loop ran) would cost the square of their count.
    void polishItems();
    // What the items it connects hold to tell it of their moves and processing (Node::connectToScene):
    // one for the scene, emptied as the scene goes.
    ListeningScene *listeningHandle() const { return m_listeningHandle.data(); }
    // An item of the scene changed its status: statusesChanged follows, once for the changes made
    // together, when the event loop next runs.
    void noteStatusChange();

    void setColors(Colors *colors);
    // Makes the inputs, outputs and charts the scene's commands add (not owned; copies share it).
    void setItemFactory(const ItemFactory *factory) { m_itemFactory = factory; }
    void setUndoHint(const QString &hint);
    QString undoHint() const;
    bool isRunning() const;
    // The scene itself is giving options values: a run binding them to its inputs' columns, or
    // inputs that swapped places swapping their keys. That is no edit, and nothing to announce.
    bool isAdjustingOptions() const { return m_running || m_reorderingInputs; }
    // Asks the run under way to stop: the item it is processing ends its work at its next check
    // (within about a second) and keeps what it held before, and no further item starts. The
    // request belongs to that run and ends with it; asked between runs it does nothing, so it can
    // never hold back a later run.
    void requestStop();
    bool isStopRequested() const;
    // The run under way met a table or a value larger than the program can hold, or memory
    // refused (an allocation that failed), in the work of item (null where the work of several
    // was under way): it ends as a stop ends it. Once over, every item lets its table go (what
    // the run half made among them), item is in Error, and the user is told "Maximum memory
    // exceeded"; the document itself is as it was.
    void endRunForMemory(Node *item);
    // Whether the last run ended so (until the next one starts).
    bool runRanOutOfMemory() const { return m_ranOutOfMemory; }
    // Every item lets its table go and needs updating.
    void clearAllData();
    // The run's stop request, which its items hand to the work that checks it; null between runs.
    const CancelToken *runStopToken() const { return m_runStop.get(); }
    // The plan of the run under way (see RunPlan), made as it starts; null between runs.
    const RunPlan *runPlan() const { return m_runPlan.get(); }
    // Lets the event loop run when half a second has passed since it last ran during processing:
    // for an item whose work goes on without a report of progress.
    void pumpEventsWhenDue();
    bool isSnapToGrid() const;

    // Queries; topmost first unless said otherwise.
    QList<Node *> nodes(bool selectedOnly = false) const;
    // Every node in no particular order, for callers that only count them, gather them into a set
    // or take their extent: putting a large scene in stacking order costs a sort of every item.
    QList<Node *> nodesInAnyOrder() const;
    QList<Node *> nodesOfType(int type, bool selectedOnly = false) const;
    // The nodes of one type as their class, e.g. itemsOf<OutputNode>(Node::OutputType); the caller
    // includes the class's header.
    template <class T>
    QList<T *> itemsOf(int type) const
    {
        QList<T *> items;
        for (Node *node : nodesOfType(type)) {
            if (auto *item = qobject_cast<T *>(node))
                items.append(item);
        }
        return items;
    }
    QList<TransformNode *> transformNodes(bool selectedOnly = false) const;
    QList<NoteNode *> noteNodes(bool selectedOnly = false) const;
    QList<Connection *> connections(bool selectedOnly = false) const;
    QList<Node *> nodesWithStatus(NodeStatus status, bool selectedOnly = false) const;
    QList<Node *> sourceNodes() const;
    Node *nodeById(int id) const;
    // Paths of the inputs that read files, with native separators and without worksheet.
    QStringList filePaths() const;
    // Whether some input reads the same file as path.
    bool isInputPath(const QString &path) const;
    // The view that shows the scene (the first one); null when none does.
    QGraphicsView *graphView() const;
    bool hasTwoUpToDateSelected() const;
    bool hasUpToDateSelection() const;
    QList<Node *> findNodes(const QStringList &words, bool matchAll, bool inNames, bool inComments, bool inOptions,
                            bool inIds, bool inColumnNames, bool inData, bool ofInputs, bool ofTransforms,
                            bool ofOutputs, bool ofCharts, bool ofNotes, Qt::CaseSensitivity cs) const;
    virtual Node *nodeAbove(Node *node) const;
    virtual Node *nodeBelow(Node *node) const;

    // Colours of the scene's table (or the application's when it has none).
    QColor color(ColorRole role, bool raw) const;
    QColor selectionColor() const;
    int gradientEffect() const;
    double connectionThickness() const;

    // Placement and naming of new items.
    QPointF newItemPosition() const;
    QPointF newInputPosition() const;
    void placeWithoutOverlap(Node *node);
    bool overlapsOtherNode(Node *node) const;
    QList<Node *> collidingNodes(Node *node) const;
    QRectF nodesBoundingRect() const;
    void updateSceneRect();
    QString uniqueAlias(const QString &text) const;

    // Connecting: the nodes that may receive a new connection from a node. Connections that
    // would close a cycle, exceed an item's inputs or repeat an existing one are never offered.
    QList<Node *> connectableNodes(Node *from) const;
    bool canConnect(Node *from, Node *to) const;
    // Adds node to the scene and wires its signals.
    void addNode(Node *node);
    // Joins two nodes when the rule above allows it; null otherwise.
    Connection *addConnection(Node *from, Node *to);
    bool isConnecting() const;
    Node *connectFrom() const;
    void startConnection(Node *from);
    void connectTo(Node *to);
    void endConnectionDrag();

    void run(RunMode mode, bool silent);
    // Whether anything looks at the items' tables once a run is over. A console run's scene is
    // never shown: its inputs may then leave out what nothing below them reads, as in a batch run.
    // The tables are not let go early for it: freeing millions of rows costs the console run more
    // than the memory it would give back before the process ends.
    void setTablesUnseenAfterRun(bool on) { m_tablesUnseenAfterRun = on; }
    bool areTablesUnseenAfterRun() const { return m_tablesUnseenAfterRun; }
    // The items a whole run starts from (those reading no other), in the order it processes them.
    QList<Node *> sourcesInRunOrder() const;
    void runChangesIfAutoRun();
    // During a run, true the first time an item asks to hand on to its outputs, false after.
    // Outside a run every call is allowed.
    bool claimHandOn(Node *node);
    // Adds to the rows produced in this run; the setting that counts every row processed is
    // written once when the run ends, since each write of the store syncs it to disk.
    void countRowsProcessed(quint64 rows);

    // ---- Whole-scene undo and multi-item edits (GraphSceneEdit.cpp) ----

    // A fresh copy of every item and connection (items "Needs updating", inputs watching no
    // files), owned by the caller; its QObject parent is this scene's parent.
    GraphScene *clone() const;
    // Same items in the same places with the same settings; selection is not compared.
    bool isSameAs(const GraphScene *other) const;
    // Undo and Redo, as this scene takes the place of live: an item that has a namesake in live of
    // its kind with the same result settings (Node::resultSettings), and whose inputs all kept
    // theirs, takes over that namesake's result; every other item, and so everything below it,
    // needs a run. live is left holding no result.
    void takeResultsOf(GraphScene &live);
    // Deletes every item without emitting the scene's signals.
    void removeAllItems();

    // Deletes the selection, joining the neighbours of a deleted one-input transform.
    void deleteSelected();
    // Removes the selected nodes' connections: Node::Outgoing, Node::Incoming or all.
    void disconnectSelected(int which);
    // How many column options of the transforms at or below the selection a disconnection may reset.
    int columnOptionsAtRisk(bool includeSelected) const;
    // The root of the branch that duplicating would copy; null when the selection is not one branch.
    Node *selectedBranch() const;
    // Copies the nodes of the list and everything below them once each, recording node -> copy.
    void copyBranch(const QList<Node *> &nodes, QHash<Node *, Node *> &copies);

    // Grid: snaps the nodes and separates stacked ones; returns the nodes it moved.
    QList<Node *> snapToGrid(const QList<Node *> &nodes);
    void snapNodeToGrid(Node *node);
    void setSnapToGrid(bool on);
    // What has to follow when the nodes moved (snapping, input order of joins, scene rectangle).
    void nodesMoved(const QList<Node *> &nodes);
    // Moves a new note beside the item it covers, pointing at it.
    void placeNoteBeside(NoteNode *note);
    // The notes that point at the item from close beside it, each with the item's offset from the
    // note: they travel with it when it moves. None for a note.
    QHash<Node *, QPointF> attachedNotes(const Node *item, bool includeSelected) const;

    void selectAll();
    void selectInputByIndex(int index);
    void selectOutputByIndex(int index);
    // Starts (true) or stops watching the file of every input that has watching on.
    void setFileWatching(bool on);

signals:
    // An item's option was given a value outside a run; the item and everything below it already
    // need a run. With startsDelay, auto run runs them once the processing delay has passed;
    // without, the change waits until a run is asked for (a script being typed). The item's panel,
    // when shown, shows the change from here too.
    void optionChanged(Node *node, bool startsDelay);
    void allowUserInteraction(bool allow);
    void showLogMessage(const QString &message);
    void showStatusBarMessage(const QString &message);
    void showTempMessage(const QString &message);
    void showWarningMessage(const QString &message);
    void showProgress(int percentage);
    void completedTransforms();
    void nodeDataChanged(Node *node);
    void nodeProcessed(Node *node);
    void nodeParametersChanged(TransformNode *node);
    void nodesAdded();
    void nodesDeleted();
    void nodesPosChanged();
    void doubleClickNode();
    void transformNodeAddedByUser(const QString &typeName);
    // The items changed under the pointer: a tooltip being shown no longer describes them.
    void toolTipOutdated();
    // Items changed their status (an edit, a run), after noteStatusChange.
    void statusesChanged();

public slots:
    void onPosChanged(const QList<Node *> &nodes);
    void onSourceChanged(Node *node);
    void onProcessingStart(Node *node);
    void onProcessed(Node *node, qreal fractionProcessed);
    void onProcessingEnd(Node *node);
    // A stop ended the item's work before its end: it shows again what it held before.
    void onProcessingStopped(Node *node);
    void onConnectFromSelected();
    void onDuplicateBranch();
    void onHighlightTransformNodes(bool on, int transformType);
    void onCompareDatasets();
    void onCompareHeaders();

protected:
    void drawBackground(QPainter *painter, const QRectF &rect) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;

private:
    Colors *colorTable() const;
    void runSourceWalk(RunMode mode);
    void runSelected();
    // What the log says of a run that ended before its last item: stopped, or out of memory.
    QString stoppedLine() const;
    void clearAfterRunOutOfMemory();
    void tellRunOutOfMemory();
    void logRunSummary(qint64 elapsedMs);
    // GraphSceneEdit.cpp
    void selectByIndex(QList<Node *> candidates, int index);

    QExplicitlySharedDataPointer<ListeningScene> m_listeningHandle;
    bool m_running = false;
    bool m_reorderingInputs = false;
    bool m_statusChangeNoted = false;
    bool m_tablesUnseenAfterRun = false;
    // The stop request of the run under way; null between runs.
    std::unique_ptr<CancelToken> m_runStop;
    bool m_ranOutOfMemory = false;
    QPointer<Node> m_outOfMemoryItem;
    std::unique_ptr<RunPlan> m_runPlan;
    ConnectionGuide *m_connectionGuide = nullptr;
    Node *m_connectFrom = nullptr;
    int m_itemsToProcess = 0;
    int m_itemsProcessed = 0;
    bool m_gridSnapping = true;
    QString m_undoHint;
    Colors *m_colors = nullptr;
    const ItemFactory *m_itemFactory = nullptr;
    bool m_doubleClicked = false;
    QSet<Node *> m_handedOn;
    quint64 m_rowsProcessed = 0;

    // ---- Adding items (GraphSceneAdd.cpp) ----
public:
    // One input per file (per chosen worksheet for workbooks), stacked downwards from centre; a
    // null centre puts them below every item. Blocked extensions are reported once for the call.
    void addInputFiles(const QStringList &paths, QPointF centre);
    // One input holding the text.
    void addClipboardInput(const QString &text, QPointF centre);
    // A new output (or chart) fed by the one selected node (notes aside); nothing unless exactly
    // one is selected.
    void addOutput(const QString &path, FileType type);
    void addChart();
    void addNote(QPointF point, NoteArrowType arrow);
    // A new transform of the prototype's kind fed by the selection, or inserted into the one
    // selected connection. Refuses with a message when the selection does not suit the kind.
    void addTransform(const Transform *prototype);

    // Whether a selection of these counts may feed a new output or chart.
    static bool isSingleSourceSelection(int inputs, int transforms, int outputs, int charts);
    // Whether a selection of these counts may feed (or, as a lone connection, take) the kind.
    static bool canAddTransform(const Transform *prototype, int inputs, int transforms, int outputs, int charts,
                                int notes, int connections);
    // Why a selection of these counts cannot take the kind (two lines).
    static QString addTransformRefusal(const Transform *prototype, int inputs, int transforms, int outputs,
                                       int connections, bool sceneHasTransforms);
    // The warning shown after adding an output of the type holding a table of that size; empty
    // when the table fits the format.
    static QString outputSizeWarning(FileType type, qint64 rows, qint64 columns);

    // A context-menu entry was chosen whose data holds a kind's prototype (as a void pointer): adds
    // that kind as addTransform does; nothing for an entry without one.
    void addTransformOfEntry(const QAction *entry);

private:
    void addInputFile(const QString &path, const QString &sheet, const QPointF &centre, double *offset, int *added);
    void addInputNode(Node *node, const QPointF &centre);
    QWidget *parentWidget() const;
    // The one selected node other than notes (whose selection it drops); null when there is not
    // exactly one.
    Node *selectedSource();
    // Places a new output or chart near centre, fed by source, selected; runs when auto run is on.
    void addAfter(Node *source, Node *item, const QPointF &centre);
    // ---- end of adding items ----
};

// The files in a folder (and, with includeSubfolders, in its subfolders after its own files), each
// with its absolute path, in name order. Sets *limitReached and stops once more than maximum were
// found; returns nothing when *limitReached is already set.
QStringList listFilesInFolder(const QString &folder, int maximum, bool *limitReached, bool includeSubfolders);
