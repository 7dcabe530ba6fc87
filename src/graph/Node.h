#pragma once

#include "data/CancelToken.h"
#include "data/Dataset.h"
#include "graph/ListeningScene.h"
#include "settings/Options.h"
#include "transform/DataNode.h"

#include <QDateTime>
#include <QGraphicsObject>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QStringList>
#include <QBasicTimer>
#include <QVariantList>

#include <memory>

class Connection;
class ConnectFromNodeOverlayItem;
enum class ColorRole : int;
class ConnectToNodeOverlayItem;
class GraphScene;
struct MadeWhileRead;
struct NodeGeometry;
class QGraphicsDropShadowEffect;
class TimingBar;

// Which icon an item shows beside its box.
enum NodeStatusIcon {
    StatusIconEmpty = 0,
    StatusIconUpdating = 1,
    StatusIconUpToDate = 2,
    StatusIconWarnings = 3,
    StatusIconError = 4,
    StatusIconNeedsUpdate = 5
};

// One (label, value) row of a tooltip or summary table; the value is HTML.
using SummaryRow = QPair<QString, QString>;
using SummaryRows = QList<SummaryRow>;

// Base of every canvas item. It holds the item's identity, processing state, result table and
// connections and drives the processing contract that the run and every kind follow. A kind
// answers the questions of the first block below and may change the virtual functions of the
// second; nothing else is virtual. The graph's shape around an item is read in NodeLinks.h, where
// the parts of its box lie in NodeGeometry.h. Drawing lives in NodePaint.cpp, texts in
// NodeTexts.cpp.
class Node : public QGraphicsObject, public DataNode
{
    Q_OBJECT

public:
    enum { InputType = UserType + 1, TransformType, OutputType, NoteType, ChartType };
    enum ConnectionSide { Outgoing = 0, Incoming = 1, AllConnections = 2 };

    static constexpr double BoxWidth = 180.0;
    static constexpr double BoxHeight = 90.0;

    Node(int id, const QString &comment, const QString &alias);
    ~Node() override;

    // Process-wide id counter: the next id a new item takes.
    static int idCounter();
    // Raises the counter to one more than id when it is not above it already (document reading).
    static void raiseIdCounterAbove(int id);
    // For tests: start the counter again at value.
    static void resetIdCounter(int value = 0);
    // Called by an item of the canvas about to be deleted: has the scene's index file it where it is
    // now, so that the deletion clears every place the index holds it.
    static void fileInSceneIndex(QGraphicsItem *item);

    // ---- What every kind answers ----
    virtual Node *clone() const = 0;
    QString defaultName() const override = 0;
    virtual QString description() const = 0;
    virtual QString helpTopic() const = 0;
    virtual QString statusText() const = 0;
    virtual QColor borderColor(bool raw) const = 0;
    virtual QColor boxColor(bool raw) const = 0;
    virtual QColor textColor(bool raw) const = 0;
    virtual bool isReady() const = 0;
    virtual int maxInputs() const = 0;
    virtual int maxOutputs() const = 0;
    // Makes the item's result from its inputs' (see processOutputs and the processing contract in
    // announceProcessingStart).
    virtual void process(bool recursive, bool releaseInputs) = 0;
    // The inputs were connected, disconnected or reordered.
    virtual void inputsChanged() = 0;
    virtual void updateColumnReferences(const QHash<int, int> &oldToNewIds) = 0;
    virtual SummaryRows infoTable(bool brief, bool wide) const = 0;
    virtual SummaryRows optionList() const = 0;

    // ---- What a kind may change; the base answers for the others ----
    // The name in lists and messages (inputs and outputs add their file), and in documents
    // (a transform stores its kind's name): the default name unless a kind says otherwise.
    virtual QString displayName() const;
    virtual QString documentName() const;
    // The canvas tool tip (a note shows its text).
    virtual QString toolTip(bool wide) const;
    // A note keeps its text as its comment and sizes itself to it.
    virtual void setComment(const QString &comment);
    // Whether the result is empty (a chart looks at its input).
    virtual bool isEmpty() const;
    // Marks the item and, with propagate, everything below it (a chart redraws).
    virtual void setStatus(NodeStatus status, bool propagate);
    // A note is never processed: no status, no icon.
    NodeStatus status() const override;
    virtual NodeStatusIcon statusIcon() const;
    virtual bool isProcessable() const { return true; }
    // The box's corners: 0 rounded (inputs, outputs), 1 nearly square (transforms, charts).
    virtual int shapeKind() const { return 0; }
    // The result's rows and header, and the size texts: an input, output or transform counts the
    // rows it wrote or made ahead without holding them; a chart tells its series and points.
    virtual int rowCount() const;
    bool hasHeader() const override;
    QString shortSizeText() const override;
    virtual QString sizeTextCopy() const;
    // The messages of the last processing (a transform adds its kind's own, after the item's);
    // as one text, each message after the prefix, joined by line ends.
    virtual bool hasWarnings() const;
    virtual QStringList allWarnings() const;
    QString warningsText(bool dropEmpty, const QString &prefix) const;
    virtual bool hasInfo() const;
    virtual QStringList allInfoMessages() const;
    QString infoText(bool dropEmpty) const;
    // The item's settings, which the document's comparison and undo read (an edit that changed
    // nothing leaves no step).
    virtual QVariantList properties() const;
    // What the item's result is made of, which Undo and Redo compare to tell whether the item put
    // in its place may keep its result: the settings without the comment, which no result reads,
    // and with the ids of the items it reads, in the order it reads them, in place of the count of
    // its connections, which its outgoing ones change too.
    QVariantList resultSettings() const;
    // Takes over the result of live, an item of the same kind with the same result settings whose
    // inputs kept theirs (Undo and Redo): its table (moved, not copied), messages, status, and what
    // the kind keeps of its last run. live is left as a fresh copy is: no table, no messages,
    // "Needs updating".
    virtual void takeResultOf(Node &live);
    // Lets go of the result: no table, no messages, "Needs updating".
    virtual void dropResult();
    // Starts or stops reacting to changes of the files the item reads; only inputs read any.
    virtual void setWatchActive(bool) {}
    // Makes the options a transform read from a document still holds as stored pairs (see
    // Transform::deferParameters); items without options have nothing to make.
    virtual void settleOptions() {}
    // A transform's options let go of the input the connection brought.
    virtual void removeConnection(Connection *connection);
    // From now on the scene hears of the item's moves and processing (see announceProcessingStart);
    // an input starts watching its file.
    virtual void connectToScene(GraphScene *scene);
    // What this item adds in place to each row of the given input's table when it takes it over
    // (see GrowsRowsInPlace); -1 when it never does.
    virtual int cellsAddedInPlaceTo(const Node *input) const;
    // What a run's pipeline made of the inputs' rows for the item's next run (a transform's; see
    // MadeWhileRead): made at the first hand-over, none before.
    MadeWhileRead &madeWhileRead();
    const MadeWhileRead &madeWhileRead() const;

    // ---- Identity, texts and messages ----
    void setId(int id);
    int id() const override;
    QString comment() const;
    QString alias() const;
    void setAlias(const QString &alias);
    QPointF center() const;
    void setCenter(const QPointF &center);
    QString typeName() const;
    QString caption() const;
    QString processedLogLine() const;
    QString toolTipHtml(bool brief, bool wide, int wrapAt, int elideAt, int maxLength) const;
    QString sizeText() const;
    double canvasY() const override { return y(); }
    QStringList warnings() const;
    QStringList infoMessages() const;
    QString statusDetail() const;
    QStringList optionSummary() const;
    SummaryRows summaryHtml(bool brief) const;
    SummaryRows messagesHtml(bool brief, bool wide) const;
    SummaryRows fileInfoHtml(const QString &path, bool readable, bool writable) const;
    // The colour of a role in the scene's table; invalid while the item is in no scene.
    QColor sceneColor(ColorRole role, bool raw) const;
    int gradientEffect() const;
    // Where the item's connections meet it: on the right (Outgoing) or left (Incoming) edge,
    // halfway down plus dy, dx outside the box.
    QPointF connectionPoint(int side, double dy, double dx) const;
    // Where the parts of every item's box lie.
    static const NodeGeometry &geometry();

    // ---- Connections (the graph's shape around an item: graph/NodeLinks.h) ----
    void addConnection(Connection *connection);
    QList<Connection *> connections(int which = AllConnections) const;
    void deleteConnections(int which);
    void disconnectAndDelete();
    bool canAddOutputConnection() const;
    void showConnectToOverlay();
    void hideConnectFromOverlay();
    void hideConnectToOverlay();

    // ---- The result table and the run ----
    void setMoving(bool moving);
    // One of the item's options was given a value, by its panel or, for a transform, by the option
    // itself: the item and everything below it need a run, the scene tells whoever runs its changes
    // (auto run's scheduler; after the processing delay with startsDelay, else only when a run is
    // asked for), and the item tells the panel showing it (optionAnnounced).
    void announceOptionChange(bool startsDelay);
    bool isProcessed() const;
    bool inputsUpToDate() const;
    const Dataset &dataset() const override;
    Dataset &dataset();
    QStringList columnNames() const;
    QStringList columnSamples(int maxRows, int maxLength) const;
    QString columnSummary(const QList<ColumnId> &ids, int maxNames) const override;
    int columnCount() const override;
    void setProgress(double progress);
    void reportProgress(qint64 row, qint64 total, qint64 every, double from, double to);
    GraphScene *scene() const;
    // True when the run this item belongs to has been asked to stop; process() then starts nothing.
    bool isRunStopped() const;
    void showTimingBar(double fraction);
    void hideTimingBar();
    qint64 processingTime() const;
    QDateTime lastProcessed() const;

    // QGraphicsItem
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    // Messages of the last processing.
    void addWarning(const QString &warning);
    void addWarnings(const QStringList &warnings);
    void addInfo(const QStringList &info);
    void clearMessages();

    void clearData();
    void assignColumnIds();
    // Batch runs: inputs whose consumers have all run give up their tables.
    void releaseUpstreamData();
    // Whether releaseUpstreamData, called by a consumer, would clear this item's table now: it has
    // one, and no item below waits to run.
    bool isReleasable() const;
    Dataset takeDataset() override;

    bool isDataNode() const;
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return m_highlighted; }
    bool isMoving() const { return m_moving; }
    void setPreview(bool preview);
    bool isPreview() const { return m_preview; }
    double progress() const { return m_extras ? m_extras->progress : 0.0; }
    // The notes that travel with this item while it moves are those pointing at it now (see
    // GraphScene::attachedNotes). A caller that knows no note to stand near says so, and the
    // item takes none without looking.
    void captureAttachedNotes(bool notesNear = true);
    // Those notes that are still on this item's canvas, each with the item's position less the
    // note's: a move of the item to p puts each note at p less its offset.
    QList<QPair<Node *, QPointF>> travellingNotes() const;
    ConnectFromNodeOverlayItem *connectFromOverlay() const { return m_extras ? m_extras->connectFromOverlay : nullptr; }
    ConnectToNodeOverlayItem *connectToOverlay() const { return m_extras ? m_extras->connectToOverlay : nullptr; }
    TimingBar *timingBar() const { return m_extras ? m_extras->timingBar : nullptr; }
    // Whether the item holds a table of its own or any of the state that running, showing or
    // handling it makes; an item read from a document and never run, shown nor touched holds none.
    bool holdsTable() const { return m_dataset != nullptr; }
    bool holdsExtras() const { return m_extras != nullptr; }

signals:
    // The item's options changed (announceOptionChange): its panel shows the change.
    void optionAnnounced();
    void nodePosChanged(QList<Node *> nodes);
    void processingStart(Node *node);
    void processingEnd(Node *node);
    void processed(Node *node, double fractionProcessed);

public slots:
    void onProcessed(double fractionProcessed);
    // The item's work goes on without a new fraction: as a progress report that reports nothing,
    // it checks the memory limit, lets the window take its events when they are due and ends
    // stoppable work once its run is asked to stop; at most every 250 ms.
    void onStillWorking();

protected slots:
    void onUpdateConnectionGuide();

protected:
    // The run served by what was made for it (MadeWhileRead::runServed), where anything was; and
    // the rows of the item's last result written on as they were made, which its table does not
    // hold.
    void madeWhileReadServed();
    qint64 rowsMadeAhead() const;
    void setRowsMadeAhead(qint64 rows);
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
    void timerEvent(QTimerEvent *event) override;

    // Each kind announces the start and the end of its processing through these: the scene the
    // item was connected to hears first, then the matching signal goes out. The scene is called
    // rather than connected to the signals: four connections per item weigh about a kilobyte,
    // and a document may hold a hundred thousand items.
    void announceProcessingStart();
    void announceProcessingEnd();
    // A stop ended the work begun with announceProcessingStart: the item took back what it held
    // before (keepResult) and now shows that again.
    void announceProcessingStopped();

    // What an item held before it began to work for a run: its table (shared, not copied) and
    // its messages. A stop that ends the work gives them back, with the status "Needs updating",
    // so that the item is as if the run had not reached it.
    struct KeptResult
    {
        Dataset table;
        QStringList warnings;
        QStringList infoMessages;
    };
    KeptResult keepResult() const;
    void restoreResult(KeptResult kept);

    // For as long as one lives, the item works for the run that started it: its own progress
    // reports (onProcessed, onStillWorking) end the work by throwing Cancelled once the run is
    // asked to stop. Whoever makes one catches Cancelled around the work.
    class StoppableWork
    {
    public:
        explicit StoppableWork(Node &node);
        ~StoppableWork();
        StoppableWork(const StoppableWork &) = delete;
        StoppableWork &operator=(const StoppableWork &) = delete;

    private:
        Node &m_node;
    };

    // The last step of processing: when recursive and up to date, passes the call on to the
    // output items, top to bottom. Every kind ends its process() with it.
    void processOutputs(bool recursive, bool releaseInputs);

    // Stamps the end of one processing: time taken and when it ended.
    void setProcessingTime(qint64 milliseconds, const QDateTime &when);

    // Painting pieces shared by the kinds.
    // Saves the painter, turns antialiasing on, shades the drop shadow from the scene's colours
    // and sets the border pen for the selected, highlighted, hovered or plain item. Returns the
    // box inside the border; the caller restores the painter when done.
    QRectF beginBoxPaint(QPainter *painter);
    void paintBox(QPainter *painter);

private:
    void checkMemoryLimit();
    // Throws Cancelled when the item works stoppably and its run has been asked to stop.
    void endWorkWhenStopped() const;
    // Shows the drop shadow in the colour given, or none for an invalid colour.
    void shadeShadow(QColor color);
    void paintTitle(QPainter *painter, const QFont &baseFont);
    bool paintComment(QPainter *painter, const QFont &baseFont, const QRectF &box);
    void paintSizeOrProgress(QPainter *painter, const QFont &baseFont, bool withComment);
    // Before this item's table changes: the items below it make their waiting options against
    // the table they were read beside.
    void settleOptionsBelow();

    // What only an item that ran, was shown or was handled needs, made at its first use: a
    // document may hold a hundred thousand items that are never run nor looked at, and these
    // weigh more than the rest of the item.
    struct Extras
    {
        qint64 processingTime = 0;
        QDateTime lastProcessed;
        QStringList warnings;
        QStringList infoMessages;
        QGraphicsDropShadowEffect *shadow = nullptr;
        ConnectFromNodeOverlayItem *connectFromOverlay = nullptr;
        ConnectToNodeOverlayItem *connectToOverlay = nullptr;
        double progress = 0;
        QDateTime lastProgressTime;
        // The run's stop request while the item works stoppably (StoppableWork), else null.
        const CancelToken *workStop = nullptr;
        TimingBar *timingBar = nullptr;
        // The notes that travel with this item while it moves, each with the item's offset from
        // it. Kept from one move to the next, across edits that may delete a note or take it off
        // the canvas.
        QList<QPair<QPointer<Node>, QPointF>> attachedNotes;
        // Single shot, started on hovering. A plain timer rather than a timer object: a document
        // may hold a great many items.
        QBasicTimer connectionGuideTimer;
        std::unique_ptr<MadeWhileRead> madeForRun;
        qint64 rowsMadeAhead = 0;
    };
    Extras &extras();
    // The table, made when missing, without settling the options below (see dataset()).
    Dataset &ownDataset();

    // The scene told of moves and processing: none until connectToScene, and none once it is gone.
    GraphScene *listeningScene() const { return m_listeningScene ? m_listeningScene->scene : nullptr; }

    // The item's table, made when first asked for; until then the item counts as holding none.
    mutable std::unique_ptr<Dataset> m_dataset;
    std::unique_ptr<Extras> m_extras;
    QString m_alias;
    QString m_comment;
    QList<Connection *> m_connections;
    QExplicitlySharedDataPointer<ListeningScene> m_listeningScene;
    // The small members last, unpadded: a kind's own small members take the room left after them
    // (a note is then 128 bytes, the size the heap hands out, where 8 more would take 160).
    int m_id = -1;
    quint8 m_status = quint8(NodeStatus::NeedsUpdating);
    bool m_hovered = false;
    bool m_highlighted = false;
    bool m_moving = false;
    bool m_preview = false;
};

// Orderings of node lists, in place. Items less than one unit apart on the minor axis count as
// one column (left to right) or one row (top to bottom).
void sortNodesLeftToRight(QList<Node *> &nodes);
void sortNodesTopToBottom(QList<Node *> &nodes);
void sortNodesByY(QList<Node *> &nodes);

// Texts shared by every kind.
QString nodeTypeName(int type, bool withAccelerator);
QString shortNumber(qint64 n, int base);
SummaryRow summaryEntry(const QString &label, const QString &value, bool red = false, bool escape = true);

// HSV values of the four stops (0, 0.4999, 0.5, 1) of a box's gradient for a fill of the given
// value at a gradient level from 1 to 10: lighter above the middle, darker below.
QList<int> gradientStopValues(int value, int level);

void paintStatusIcon(QPainter *painter, const QRectF &rect, NodeStatusIcon icon);
QPixmap statusIconPixmap(NodeStatusIcon icon, int size);
