// Node: what every item holds and does apart from its looks and texts: its id, comment and alias,
// its connections, its status and result table, and the run's side of it: announcing the start and
// end, keeping and restoring the result around a stopped run, progress, messages, releasing the
// tables above, and the memory limit checked as it works.
#include "graph/Node.h"

#include "data/ProcessMemory.h"
#include "graph/ConnectFromNodeOverlayItem.h"
#include "graph/ConnectToNodeOverlayItem.h"
#include "graph/Connection.h"
#include "graph/GraphScene.h"
#include "graph/ItemRepaint.h"
#include "graph/MaxMemoryException.h"
#include "graph/NodeGeometry.h"
#include "graph/NodeLinks.h"
#include "graph/TimingBar.h"
#include "settings/Colors.h"
#include "settings/Prompter.h"
#include "settings/Settings.h"
#include "transform/MadeWhileRead.h"
#include "transform/Transform.h"

#include <QGraphicsView>
#include <QApplication>
#include <QCursor>
#include <QTimerEvent>
#include <QGraphicsSceneMouseEvent>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

int s_idCounter = 0;

template <typename Less>
void sortByPosition(QList<Node *> &nodes, Less less)
{
    struct Entry {
        Node *node;
        QPointF pos;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(nodes.size()));
    for (Node *node : qAsConst(nodes))
        entries.push_back({node, node->pos()});
    // The one-unit tolerance is not transitive, which an introsort may punish by reading past the
    // range; a merge sort stays within it whatever the comparator answers.
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry &a, const Entry &b) { return less(a.pos, b.pos); });
    for (int i = 0; i < nodes.size(); ++i)
        nodes[i] = entries[size_t(i)].node;
}

QWidget *graphParentWidget(GraphScene *graph)
{
    if (QGraphicsView *view = graph->graphView())
        return view->window();
    return nullptr;
}

} // namespace

Node::Node(int id, const QString &comment, const QString &alias)
{
    setZValue(0);
    setFlags(ItemIsMovable | ItemIsSelectable | ItemSendsGeometryChanges);
    setAcceptHoverEvents(true);
    setId(id);
    m_alias = alias.trimmed();
    m_comment = comment;
}

Node::~Node()
{
    fileInSceneIndex(this);
    if (m_extras) {
        delete m_extras->connectFromOverlay;
        delete m_extras->connectToOverlay;
        delete m_extras->timingBar;
    }
}

Node::Extras &Node::extras()
{
    if (!m_extras)
        m_extras = std::make_unique<Extras>();
    return *m_extras;
}

MadeWhileRead &Node::madeWhileRead()
{
    Extras &more = extras();
    if (!more.madeForRun)
        more.madeForRun = std::make_unique<MadeWhileRead>();
    return *more.madeForRun;
}

const MadeWhileRead &Node::madeWhileRead() const
{
    static const MadeWhileRead none;
    return m_extras && m_extras->madeForRun ? *m_extras->madeForRun : none;
}

void Node::madeWhileReadServed()
{
    if (m_extras && m_extras->madeForRun)
        m_extras->madeForRun->runServed();
}

qint64 Node::rowsMadeAhead() const
{
    return m_extras ? m_extras->rowsMadeAhead : 0;
}

void Node::setRowsMadeAhead(qint64 rows)
{
    if (rows != 0 || m_extras)
        extras().rowsMadeAhead = rows;
}

// Qt's spatial index files an item by the area it paints, which takes in the drop shadow of the item
// or of its parent; the shadow is measured in screen pixels, so that area changes with every zoom of
// the canvas, without notice. An item moved after such a change is taken out of the index only where
// its area now lies, and filed anew at the next lookup; deleted before that, it stays filed where its
// area lay before, and a paint there reads the freed item. A lookup now files it properly, and a
// filed item is cleared from every place when it goes.
void Node::fileInSceneIndex(QGraphicsItem *item)
{
    QGraphicsScene *graph = item ? item->scene() : nullptr;
    if (graph && graph->itemIndexMethod() == QGraphicsScene::BspTreeIndex)
        graph->items(QRectF(0, 0, 1, 1));
}

int Node::idCounter()
{
    return s_idCounter;
}

void Node::raiseIdCounterAbove(int id)
{
    if (id >= s_idCounter)
        s_idCounter = id + 1;
}

void Node::resetIdCounter(int value)
{
    s_idCounter = value;
}

QString Node::toolTip(bool wide) const
{
    if (m_preview)
        return QString();
    return toolTipHtml(true, wide, 128, 512, 2048);
}

void Node::setId(int id)
{
    if (id == -1)
        m_id = s_idCounter++;
    else
        m_id = id;
}

int Node::id() const
{
    return m_id;
}

bool Node::isEmpty() const
{
    return !m_dataset || m_dataset->isEmpty();
}

QString Node::comment() const
{
    return m_comment;
}

void Node::setComment(const QString &comment)
{
    m_comment = comment;
}

QPointF Node::center() const
{
    return pos() + boundingRect().center();
}

void Node::setCenter(const QPointF &center)
{
    setPos(center - boundingRect().center());
}

QString Node::displayName() const
{
    return defaultName();
}

QString Node::documentName() const
{
    return defaultName();
}

QString Node::caption() const
{
    return defaultName();
}

int Node::gradientEffect() const
{
    GraphScene *graph = scene();
    return graph ? graph->gradientEffect() : 0;
}

QPointF Node::connectionPoint(int side, double dy, double dx) const
{
    const QRectF box = boundingRect();
    const double y = box.height() / 2 + dy;
    if (side == Outgoing)
        return QPointF(box.width() + dx, y);
    if (side == Incoming)
        return QPointF(-dx, y);
    return QPointF(0, y);
}

void Node::addConnection(Connection *connection)
{
    // Options waiting to be made are made against the inputs they were read with.
    settleOptions();
    if (connection)
        m_connections.append(connection);
}

QList<Connection *> Node::connections(int which) const
{
    if (which == AllConnections)
        return m_connections;
    QList<Connection *> result;
    for (Connection *connection : m_connections) {
        const bool outgoing = connection->startNode() == this;
        const bool incoming = connection->endNode() == this;
        if ((which == Outgoing && outgoing) || (which == Incoming && incoming))
            result.append(connection);
    }
    return result;
}

void Node::removeConnection(Connection *connection)
{
    settleOptions();
    m_connections.removeAll(connection);
}

void Node::deleteConnections(int which)
{
    const QList<Connection *> selected = connections(which);
    for (Connection *connection : selected) {
        if (Node *start = connection->startNode())
            start->removeConnection(connection);
        if (Node *end = connection->endNode())
            end->removeConnection(connection);
        if (connection->scene())
            connection->scene()->removeItem(connection);
        delete connection;
    }
}

void Node::disconnectAndDelete()
{
    const QList<Connection *> outgoing = connections(Outgoing);
    for (Connection *connection : outgoing) {
        Node *end = connection->endNode();
        if (end) {
            end->setStatus(NodeStatus::NeedsUpdating, true);
            end->removeConnection(connection);
        }
        removeConnection(connection);
        delete connection;
    }
    const QList<Connection *> incoming = connections(Incoming);
    for (Connection *connection : incoming) {
        removeConnection(connection);
        if (Node *start = connection->startNode())
            start->removeConnection(connection);
        delete connection;
    }
    // Out of the selection while whole: a selected item that the scene drops in its destructor
    // changes the selection from there, and whoever follows the selection would reach it half
    // destroyed. (The scene itself is left from the destructor, which clears the scene's index of
    // the item wherever it is filed.)
    setSelected(false);
    delete this;
}

void Node::setMoving(bool moving)
{
    m_moving = moving;
}

void Node::announceOptionChange(bool startsDelay)
{
    setStatus(NodeStatus::NeedsUpdating, true);
    if (GraphScene *graph = scene())
        emit graph->optionChanged(this, startsDelay);
    emit optionAnnounced();
}

void Node::setStatus(NodeStatus status, bool propagate)
{
    if (!propagate) {
        if (status != NodeStatus(m_status)) {
            m_status = quint8(status);
            if (GraphScene *graph = listeningScene())
                graph->noteStatusChange();
            repaintIfShown(this);
            for (Connection *connection : connections(Outgoing))
                repaintIfShown(connection);
        }
        return;
    }
    // Visit every downstream item once, in the top-to-bottom order of each item's outputs; a
    // visited set keeps chains of diamonds linear instead of one visit per path.
    QSet<Node *> visited;
    QList<Node *> stack{this};
    while (!stack.isEmpty()) {
        Node *node = stack.takeLast();
        if (visited.contains(node))
            continue;
        visited.insert(node);
        node->setStatus(status, false);
        const QList<Node *> outputs = outputsOf(node, true);
        for (int i = outputs.size() - 1; i >= 0; --i) {
            if (!visited.contains(outputs[i]))
                stack.append(outputs[i]);
        }
    }
}

NodeStatus Node::status() const
{
    return m_preview ? NodeStatus::UpToDate : NodeStatus(m_status);
}

bool Node::isProcessed() const
{
    const NodeStatus current = status();
    return current == NodeStatus::UpToDate || current == NodeStatus::Error;
}

bool Node::inputsUpToDate() const
{
    for (Connection *connection : m_connections) {
        if (connection->endNode() != this)
            continue;
        Node *input = connection->startNode();
        if (input && input->status() != NodeStatus::UpToDate)
            return false;
    }
    return true;
}

const Dataset &Node::dataset() const
{
    // Made here too, so that a reference taken before the item's first run reads its table after.
    if (!m_dataset)
        m_dataset = std::make_unique<Dataset>();
    return *m_dataset;
}

Dataset &Node::dataset()
{
    settleOptionsBelow();
    return ownDataset();
}

Dataset &Node::ownDataset()
{
    if (!m_dataset)
        m_dataset = std::make_unique<Dataset>();
    return *m_dataset;
}

void Node::settleOptionsBelow()
{
    if (Transform::deferredCount() == 0)
        return;
    for (Connection *connection : qAsConst(m_connections)) {
        Node *end = connection->endNode();
        if (end && end != this && connection->startNode() == this)
            end->settleOptions();
    }
}

QStringList Node::columnNames() const
{
    return dataset().columnNames();
}

QStringList Node::columnSamples(int maxRows, int maxLength) const
{
    return dataset().columnSampleTexts(maxRows, maxLength);
}

int Node::columnCount() const
{
    return m_dataset ? m_dataset->columnCount() : 0;
}

int Node::rowCount() const
{
    return m_dataset ? m_dataset->rowCount() : 0;
}

bool Node::hasHeader() const
{
    return m_dataset && m_dataset->hasHeader();
}

void Node::processOutputs(bool recursive, bool releaseInputs)
{
    if (!recursive || status() != NodeStatus::UpToDate)
        return;
    // Within one run an item hands on once: a later call could only repeat walks already made,
    // and on chains of diamonds their number doubles with every diamond.
    GraphScene *graph = scene();
    if (graph && !graph->claimHandOn(this))
        return;
    for (Node *output : outputsOf(this, true))
        output->process(recursive, releaseInputs);
}

void Node::setProgress(double progress)
{
    extras().progress = progress;
}

QString Node::alias() const
{
    return m_alias;
}

void Node::setAlias(const QString &alias)
{
    m_alias = alias.trimmed();
}

void Node::timerEvent(QTimerEvent *event)
{
    if (!m_extras || event->timerId() != m_extras->connectionGuideTimer.timerId()) {
        QGraphicsObject::timerEvent(event);
        return;
    }
    m_extras->connectionGuideTimer.stop();
    onUpdateConnectionGuide();
}

void Node::connectToScene(GraphScene *graph)
{
    m_listeningScene = graph ? graph->listeningHandle() : nullptr;
}

void Node::announceProcessingStart()
{
    // Reports are thinned out over one item's work, not across items: the first report of this
    // work goes through, with its events and a Stop that came in, however soon after the last
    // report of the item before.
    if (m_extras)
        m_extras->lastProgressTime = QDateTime();
    if (GraphScene *graph = listeningScene())
        graph->onProcessingStart(this);
    emit processingStart(this);
}

void Node::announceProcessingEnd()
{
    if (GraphScene *graph = listeningScene())
        graph->onProcessingEnd(this);
    emit processingEnd(this);
}

void Node::announceProcessingStopped()
{
    if (GraphScene *graph = listeningScene())
        graph->onProcessingStopped(this);
}

Node::KeptResult Node::keepResult() const
{
    KeptResult kept;
    if (m_dataset)
        kept.table = *m_dataset;
    if (m_extras) {
        kept.warnings = m_extras->warnings;
        kept.infoMessages = m_extras->infoMessages;
    }
    return kept;
}

void Node::restoreResult(KeptResult kept)
{
    ownDataset() = std::move(kept.table);
    Extras &state = extras();
    state.warnings = std::move(kept.warnings);
    state.infoMessages = std::move(kept.infoMessages);
    setProgress(0.0);
    setStatus(NodeStatus::NeedsUpdating, false);
    repaintIfShown(this);
}

Node::StoppableWork::StoppableWork(Node &node) : m_node(node)
{
    const GraphScene *graph = node.scene();
    node.extras().workStop = graph ? graph->runStopToken() : nullptr;
}

Node::StoppableWork::~StoppableWork()
{
    m_node.extras().workStop = nullptr;
}

void Node::endWorkWhenStopped() const
{
    if (m_extras && m_extras->workStop)
        m_extras->workStop->throwIfCancelled();
}

bool Node::canAddOutputConnection() const
{
    if (connections(Outgoing).size() >= maxOutputs())
        return false;
    GraphScene *graph = scene();
    return graph && !graph->connectableNodes(const_cast<Node *>(this)).isEmpty();
}

void Node::reportProgress(qint64 row, qint64 total, qint64 every, double from, double to)
{
    if (total != 0 && every > 0 && row % every == 0)
        onProcessed(from + (to - from) * double(row) / double(total));
}

bool Node::hasWarnings() const
{
    return m_extras && !m_extras->warnings.isEmpty();
}

QStringList Node::warnings() const
{
    return m_extras ? m_extras->warnings : QStringList();
}

QStringList Node::allWarnings() const
{
    return warnings();
}

QString Node::warningsText(bool dropEmpty, const QString &prefix) const
{
    QStringList lines = allWarnings();
    if (dropEmpty)
        lines.removeAll(QString());
    if (!prefix.isEmpty()) {
        for (QString &line : lines)
            line.prepend(prefix);
    }
    return lines.join(QLatin1Char('\n'));
}

bool Node::hasInfo() const
{
    return m_extras && !m_extras->infoMessages.isEmpty();
}

QStringList Node::infoMessages() const
{
    return m_extras ? m_extras->infoMessages : QStringList();
}

QStringList Node::allInfoMessages() const
{
    return infoMessages();
}

QString Node::infoText(bool dropEmpty) const
{
    QStringList lines = allInfoMessages();
    if (dropEmpty)
        lines.removeAll(QString());
    return lines.join(QLatin1Char('\n'));
}

namespace {

// Where the comment and the count of connections stand in every item's properties.
constexpr int CommentProperty = 2;
constexpr int ConnectionCountProperty = 3;

} // namespace

QVariantList Node::properties() const
{
    // The status is no setting: a snapshot starts as needing a run whatever its item had come to,
    // so an edit that changes nothing after a run still compares equal and leaves no step.
    return {m_id, m_alias, m_comment, m_connections.size()};
}

QVariantList Node::resultSettings() const
{
    QVariantList settings = properties();
    QVariantList inputs;
    for (const Node *input : inputsOf(this, true))
        inputs << input->id();
    settings[CommentProperty] = QVariant();
    settings[ConnectionCountProperty] = inputs;
    return settings;
}

void Node::takeResultOf(Node &live)
{
    // The items below each of them make their waiting options against the tables they were read
    // beside before those go.
    live.settleOptionsBelow();
    settleOptionsBelow();
    if (live.m_dataset) {
        ownDataset() = std::move(*live.m_dataset);
        live.m_dataset->clear();
    } else if (m_dataset) {
        m_dataset->clear();
    }
    setRowRoom(live.rowRoom());
    live.setRowRoom(0);
    if (live.m_extras || m_extras) {
        Extras &mine = extras();
        Extras &theirs = live.extras();
        mine.warnings = std::exchange(theirs.warnings, QStringList());
        mine.infoMessages = std::exchange(theirs.infoMessages, QStringList());
        mine.processingTime = std::exchange(theirs.processingTime, 0);
        mine.lastProcessed = std::exchange(theirs.lastProcessed, QDateTime());
        mine.rowsMadeAhead = std::exchange(theirs.rowsMadeAhead, 0);
    }
    setStatus(NodeStatus(live.m_status), false);
    live.setStatus(NodeStatus::NeedsUpdating, false);
    repaintIfShown(this);
}

void Node::dropResult()
{
    clearData();
    clearMessages();
    setRowsMadeAhead(0);
    setStatus(NodeStatus::NeedsUpdating, false);
}

GraphScene *Node::scene() const
{
    return qobject_cast<GraphScene *>(QGraphicsItem::scene());
}

bool Node::isRunStopped() const
{
    const GraphScene *graph = scene();
    return graph && graph->isStopRequested();
}

void Node::showTimingBar(double fraction)
{
    Extras &state = extras();
    if (!state.timingBar)
        state.timingBar = new TimingBar(this);
    state.timingBar->setFraction(fraction);
    state.timingBar->update();
}

void Node::hideTimingBar()
{
    if (!m_extras)
        return;
    delete m_extras->timingBar;
    m_extras->timingBar = nullptr;
    update();
}

qint64 Node::processingTime() const
{
    return m_extras ? m_extras->processingTime : 0;
}

QDateTime Node::lastProcessed() const
{
    return m_extras ? m_extras->lastProcessed : QDateTime();
}

QStringList Node::optionSummary() const
{
    QStringList result;
    for (const SummaryRow &row : optionList())
        result.append(row.second);
    return result;
}

void Node::addWarning(const QString &warning)
{
    extras().warnings.append(warning);
}

void Node::addWarnings(const QStringList &warnings)
{
    if (!warnings.isEmpty())
        extras().warnings.append(warnings);
}

void Node::addInfo(const QStringList &info)
{
    if (!info.isEmpty())
        extras().infoMessages.append(info);
}

void Node::clearMessages()
{
    if (!m_extras)
        return;
    m_extras->warnings.clear();
    m_extras->infoMessages.clear();
}

void Node::clearData()
{
    settleOptionsBelow();
    if (m_dataset)
        m_dataset->clear();
    setRowRoom(0);
}

void Node::assignColumnIds()
{
    settleOptionsBelow();
    ownDataset().assignColumnIds(m_id);
}

void Node::releaseUpstreamData()
{
    for (Node *input : inputsOf(this, false)) {
        if (input->isReleasable())
            input->clearData();
    }
}

bool Node::isReleasable() const
{
    if (!m_dataset || !m_dataset->hasColumns())
        return false;
    for (Node *consumer : outputsOf(this, false)) {
        if (consumer->status() == NodeStatus::NeedsUpdating)
            return false;
    }
    return true;
}

Dataset Node::takeDataset()
{
    if (!m_dataset)
        return takeOffered(ownDataset());
    return takeOffered(*m_dataset);
}

int Node::cellsAddedInPlaceTo(const Node *) const
{
    return -1;
}

bool Node::isDataNode() const
{
    const int kind = type();
    return kind == InputType || kind == TransformType || kind == OutputType || kind == ChartType;
}

void Node::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
}

void Node::setPreview(bool preview)
{
    m_preview = preview;
}

void Node::setProcessingTime(qint64 milliseconds, const QDateTime &when)
{
    Extras &state = extras();
    state.processingTime = milliseconds;
    state.lastProcessed = when;
}

void Node::onProcessed(double fractionProcessed)
{
    checkMemoryLimit();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    Extras &state = extras();
    if (fractionProcessed < 1.0 && state.lastProgressTime.isValid() && state.lastProgressTime.msecsTo(now) < 250) {
        endWorkWhenStopped();
        return;
    }
    GraphScene *graph = listeningScene();
    if (fractionProcessed == 0.0 || fractionProcessed >= 1.0 || std::abs(fractionProcessed - state.progress) >= 0.02) {
        setProgress(fractionProcessed);
        repaintIfShown(this);
        if (graph)
            graph->onProcessed(this, fractionProcessed);
        emit processed(this, fractionProcessed);
    } else if (graph) {
        // Work that advances slowly still lets the window take its events (at most every half
        // second, as the scene's pump sees to), so that it answers and a Stop comes in.
        graph->pumpEventsWhenDue();
    }
    state.lastProgressTime = now;
    endWorkWhenStopped();
}

void Node::onStillWorking()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    Extras &state = extras();
    if (state.lastProgressTime.isValid() && state.lastProgressTime.msecsTo(now) < 250) {
        endWorkWhenStopped();
        return;
    }
    checkMemoryLimit();
    if (GraphScene *graph = listeningScene())
        graph->pumpEventsWhenDue();
    state.lastProgressTime = now;
    endWorkWhenStopped();
}

void Node::checkMemoryLimit()
{
    Settings *settings = Settings::current();
    const double limit = settings->maxMemoryUsage();
    const double usage = processMemoryGiB();
    if (usage <= limit)
        return;
    const bool withCursor = qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
    if (withCursor)
        QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    double newLimit = limit;
    GraphScene *graph = scene();
    QWidget *parent = graph ? graphParentWidget(graph) : nullptr;
    const bool goOn = Prompter::current()->askRaiseMemoryLimit(parent, usage, limit, &newLimit);
    if (withCursor)
        QApplication::restoreOverrideCursor();
    if (!goOn) {
        // Work on the cores ends at its next look at the run's stop rather than going on.
        if (graph)
            graph->requestStop();
        throw MaxMemoryException();
    }
    Settings::current()->setMaxMemoryUsage(newLimit);
    QCoreApplication::processEvents();
}

void sortNodesLeftToRight(QList<Node *> &nodes)
{
    sortByPosition(nodes, [](const QPointF &a, const QPointF &b) {
        return std::abs(a.x() - b.x()) < 1 ? a.y() < b.y() : a.x() < b.x();
    });
}

void sortNodesTopToBottom(QList<Node *> &nodes)
{
    sortByPosition(nodes, [](const QPointF &a, const QPointF &b) {
        return std::abs(a.y() - b.y()) < 1 ? a.x() < b.x() : a.y() < b.y();
    });
}

void sortNodesByY(QList<Node *> &nodes)
{
    sortByPosition(nodes, [](const QPointF &a, const QPointF &b) { return a.y() < b.y(); });
}

QColor Node::sceneColor(ColorRole role, bool raw) const
{
    const GraphScene *graph = scene();
    return graph ? graph->color(role, raw) : QColor();
}
