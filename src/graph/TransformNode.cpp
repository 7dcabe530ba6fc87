// TransformNode: the item that hosts a transform: it hands the kind its inputs (offering, in a run
// nobody looks at afterwards, the tables it is the last to read), takes the result, reports the
// kind's messages with its own and paints the change marks against its first input.
#include "graph/TransformNode.h"

#include "data/ColorShade.h"
#include "graph/Connection.h"
#include "graph/GraphScene.h"
#include "graph/ItemRepaint.h"
#include "graph/NodeGeometry.h"
#include "graph/NodeLinks.h"
#include "graph/RunMode.h"
#include "settings/Colors.h"
#include "settings/Settings.h"
#include "transform/FilterOperator.h"
#include "transform/GrowsRowsInPlace.h"
#include "transform/MadeColumns.h"
#include "transform/MadeWhileRead.h"
#include "transform/Parameter.h"
#include "transform/RowMaker.h"
#include "transform/Transform.h"
#include "transform/TransformCategory.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QPainter>
#include <QSet>

#include <new>
#include <utility>

TransformNode::TransformNode(int id, const QString &comment, Transform *transform)
    : Node(id, comment, QString())
    , m_transform(transform)
{
    if (m_transform)
        m_transform->setParameterListener(this);
}

void TransformNode::onParameterChanged(Parameter *parameter)
{
    // A run binds options to its inputs' columns as it goes, and inputs that swap places swap their
    // keys: that is the scene's own work, not an edit.
    GraphScene *graph = scene();
    if (graph && graph->isAdjustingOptions())
        return;
    // Whoever changed the option, the result of this item and of everything below it is stale.
    announceOptionChange(!parameter || !parameter->runsOnRequest());
}

TransformNode::TransformNode(Transform *transform)
    : TransformNode(-1, QString(), transform)
{
}

TransformNode::~TransformNode()
{
    if (m_transform)
        m_transform->setParameterListener(nullptr);
}

namespace {

QList<DataNode *> asDataNodes(const QList<Node *> &nodes)
{
    QList<DataNode *> result;
    result.reserve(nodes.size());
    for (Node *node : nodes)
        result.append(node);
    return result;
}

// The column count of each input whose table the run has made already, else -1.
QList<int> knownWidths(const QList<Node *> &inputs)
{
    QList<int> widths;
    widths.reserve(inputs.size());
    for (const Node *input : inputs) {
        const bool made = input->status() == NodeStatus::UpToDate && input->dataset().hasColumns();
        widths.append(made ? input->dataset().columnCount() : -1);
    }
    return widths;
}

// In a run whose tables nobody looks at afterwards, offers the transform each input's table it
// is the last to read, while it runs: the tables releaseUpstreamData would clear once it is done.
// An input connected twice is read twice, and is never offered.
class TableOffer
{
public:
    TableOffer(const QList<Node *> &inputs, bool on, bool releaseInputs)
    {
        if (!on)
            return;
        for (Node *input : inputs) {
            if (inputs.count(input) == 1 && input->isReleasable()) {
                input->setDatasetOffered(true, releaseInputs);
                m_offered.append(input);
            }
        }
    }
    ~TableOffer() { withdraw(); }
    TableOffer(const TableOffer &) = delete;
    TableOffer &operator=(const TableOffer &) = delete;

    // Ends the offer; an item whose table was taken no longer offers it.
    void withdraw()
    {
        for (Node *input : qAsConst(m_offered)) {
            if (!input->offersDataset())
                m_taken.append(input);
            input->setDatasetOffered(false);
        }
        m_offered.clear();
    }
    // The room left in the rows of the kind's result, once it grew in place the rows of the one
    // table it took. Call before the taken tables are cleared.
    int roomLeft(const Transform &transform, const QList<Node *> &inputs) const
    {
        if (m_taken.size() != 1)
            return 0;
        const Node *taken = m_taken.first();
        const int added = cellsAddedInPlace(transform, inputs.indexOf(m_taken.first()), knownWidths(inputs));
        return added >= 0 && added <= taken->rowRoom() ? taken->rowRoom() - added : 0;
    }
    // A table taken left its item only its columns: they go too, as a release would clear them.
    void clearTaken()
    {
        for (Node *input : qAsConst(m_taken))
            input->clearData();
    }
    // The work that took the tables was stopped: their items must read them again.
    void takenNeedUpdating()
    {
        for (Node *input : qAsConst(m_taken)) {
            input->clearData();
            input->setStatus(NodeStatus::NeedsUpdating, false);
        }
    }

private:
    QList<Node *> m_offered;
    QList<Node *> m_taken;
};

} // namespace

Node *TransformNode::clone() const
{
    auto *copy = new TransformNode(id(), comment(), m_transform ? m_transform->clone().release() : nullptr);
    copy->setPos(pos());
    return copy;
}

QString TransformNode::defaultName() const
{
    return m_transform->displayName();
}

QString TransformNode::documentName() const
{
    return m_transform->typeName();
}

QString TransformNode::helpTopic() const
{
    return m_transform->helpTopic();
}

QString TransformNode::description() const
{
    return m_transform->description();
}

QString TransformNode::statusText() const
{
    return m_transform->resultMessage();
}

int TransformNode::maxInputs() const
{
    return m_transform->maxInputs();
}

int TransformNode::minInputs() const
{
    return m_transform->minInputs();
}

bool TransformNode::changesValuesInPlace() const
{
    return m_transform->changesValuesInPlace();
}

bool TransformNode::keepsVerifyResults() const
{
    return m_transform->keepsVerifyResults();
}

QColor TransformNode::borderColor(bool raw) const
{
    return sceneColor(ColorRole::TransformBorder, raw);
}

QColor TransformNode::boxColor(bool raw) const
{
    return sceneColor(ColorRole::TransformBox, raw);
}

QColor TransformNode::textColor(bool raw) const
{
    return sceneColor(ColorRole::TransformText, raw);
}

bool TransformNode::isReady() const
{
    return inputsUpToDate();
}

bool TransformNode::hasWarnings() const
{
    return Node::hasWarnings() || m_transform->hasWarnings();
}

QStringList TransformNode::allWarnings() const
{
    return Node::warnings() + m_transform->warnings();
}

bool TransformNode::hasInfo() const
{
    return Node::hasInfo() || m_transform->hasInfoMessages();
}

QStringList TransformNode::allInfoMessages() const
{
    return Node::infoMessages() + m_transform->infoMessages();
}

QVariantList TransformNode::properties() const
{
    QVariantList result = Node::properties();
    for (Parameter *parameter : m_transform->parameters())
        result << parameter->value();
    return result;
}

void TransformNode::takeResultOf(Node &live)
{
    Node::takeResultOf(live);
    auto *other = qobject_cast<TransformNode *>(&live);
    if (other && other->m_transform && m_transform)
        m_transform->restoreMessages(other->m_transform->takeMessages());
}

void TransformNode::dropResult()
{
    Node::dropResult();
    if (m_transform)
        m_transform->clearMessages();
}

void TransformNode::process(bool recursive, bool releaseInputs)
{
    if (isRunStopped())
        return;
    if (status() != NodeStatus::UpToDate && isReady()) {
        // Given back, should a stop end the work.
        KeptResult kept = keepResult();
        dataset().clear();
        clearMessages();
        setStatus(NodeStatus::Updating, false);
        announceProcessingStart();
        inputsChanged();
        const QList<Node *> inputs = inputsOf(this, true);
        QElapsedTimer timer;
        timer.start();
        setProgress(0.0);
        Transform::LastRunMessages lastRunMessages = m_transform->takeMessages();
        GraphScene *graph = scene();
        TableOffer offer(inputs, releaseInputs || (graph && graph->areTablesUnseenAfterRun()), releaseInputs);
        connect(m_transform.get(), &Transform::processed, this, &Node::onProcessed, Qt::UniqueConnection);
        connect(m_transform.get(), &Transform::stillWorking, this, &Node::onStillWorking, Qt::UniqueConnection);
        const QList<DataNode *> read = asDataNodes(inputs);
        if (!executeUnlessStopped(read)) {
            // Nothing of the stopped work stays: the item is as the run found it. The caches of
            // typed comparisons, which kinds empty at the end of their work, hold texts by where
            // they were stored: they go too.
            clearComparisonCaches();
            offer.withdraw();
            offer.takenNeedUpdating();
            m_transform->restoreMessages(std::move(lastRunMessages));
            restoreResult(std::move(kept));
            announceProcessingStopped();
            return;
        }
        kept = KeptResult();
        lastRunMessages = Transform::LastRunMessages();
        offer.withdraw();
        setRowRoom(offer.roomLeft(*m_transform, inputs));
        const bool error = m_transform->hasError();
        if (!m_transform->keepsDrilldown())
            dataset().clearDrilldown();
        if (!m_transform->keepsVerifyResults())
            dataset().clearVerifyResults();
        assignColumnIds();
        m_transform->checkUnsetOptions();
        setProcessingTime(timer.elapsed(), QDateTime::currentDateTime());
        setStatus(error ? NodeStatus::Error : NodeStatus::UpToDate, false);
        const int minimum = m_transform->minInputs();
        if (inputs.size() < minimum) {
            if (m_transform->maxInputs() == minimum)
                addWarning(QStringLiteral("%1 upstream %2 expected")
                               .arg(minimum)
                               .arg(minimum < 2 ? QStringLiteral("connection") : QStringLiteral("connections")));
            else
                addWarning(QStringLiteral("At least %1 upstream connections expected").arg(minimum));
        }
        if (graph && graph->isRunning())
            graph->countRowsProcessed(quint64(rowCount()));
        else if (Settings *settings = Settings::current())
            settings->setTotalRowsProcessed(settings->totalRowsProcessed() + quint64(rowCount()));
        announceProcessingEnd();
        dataset().releaseStringPools();
        for (Node *output : outputsOf(this, true))
            output->inputsChanged();
        repaintIfShown(this);
        if (releaseInputs)
            releaseUpstreamData();
        else
            offer.clearTaken();
    }
    processOutputs(recursive, releaseInputs);
}

bool TransformNode::executeUnlessStopped(const QList<DataNode *> &inputs)
{
    // The run's stop request reaches the kind for as long as it computes. The kind answers it
    // itself, right after its progress reports have let the window take its events: nothing is
    // thrown through the report's signal.
    // So does what the stream made of the input's rows, which serves this run alone.
    struct Given
    {
        TransformNode &item;
        ~Given()
        {
            item.m_transform->setRunStop(nullptr);
            item.m_transform->setMadeWhileRead(nullptr);
            item.madeWhileReadServed();
        }
    } given{*this};
    const MadeWhileRead &made = std::as_const(*this).madeWhileRead();
    const GraphScene *graph = scene();
    m_transform->setRunStop(graph ? graph->runStopToken() : nullptr);
    m_transform->setMadeWhileRead(&made);
    try {
        if (!takeResultMadeAhead(inputs))
            dataset() = m_transform->execute(inputs);
    } catch (const Cancelled &) {
        return false;
    } catch (const std::bad_alloc &) {
        // A table or value past what one container holds (or memory refused): the work goes as a
        // stopped one does, and the run ends for memory.
        GraphScene *running = scene();
        if (!running || !running->isRunning())
            throw;
        running->endRunForMemory(this);
        return false;
    }
    // Rows made while the input read are the kind's as long as its options read as they did then.
    qint64 rowsMade = 0;
    if (made.maker)
        rowsMade = m_transform->reportMadeBy(*made.maker) ? made.rows : 0;
    else if (made.joined >= 0)
        rowsMade = made.joined;
    setRowsMadeAhead(rowsMade);
    return true;
}

bool TransformNode::takeResultMadeAhead(const QList<DataNode *> &inputs)
{
    const std::shared_ptr<RowMaker> &made = std::as_const(*this).madeWhileRead().maker;
    if (!made || !m_transform->madeByMakerAlone() || inputs.isEmpty() || !inputs.first())
        return false;
    // The input holds the header whose names the maker was started on.
    const RowMaker &maker = *made;
    const Dataset &header = inputs.first()->dataset();
    if (header.rowCount() != 0 || maker.namesGiven().isEmpty() || header.columnNames() != maker.namesGiven())
        return false;
    Dataset result = header;
    placeMadeColumns(result, maker, maker.namesGiven(), maker.namesMade());
    dataset() = std::move(result);
    return true;
}

int TransformNode::rowCount() const
{
    const int held = Node::rowCount();
    return dataset().hasColumns() ? int(held + rowsMadeAhead()) : held;
}

int TransformNode::cellsAddedInPlaceTo(const Node *input) const
{
    const QList<Node *> inputs = inputsOf(this, true);
    Node *node = const_cast<Node *>(input);
    if (!m_transform || inputs.count(node) != 1)
        return -1;
    return cellsAddedInPlace(*m_transform, inputs.indexOf(node), knownWidths(inputs));
}

void TransformNode::inputsChanged()
{
    for (Parameter *parameter : m_transform->parameters())
        parameter->applyPending();
}

void TransformNode::updateColumnReferences(const QHash<int, int> &oldToNewIds)
{
    for (Parameter *parameter : m_transform->parameters())
        parameter->remapColumns(oldToNewIds);
}

void TransformNode::settleOptions()
{
    if (m_transform)
        m_transform->settleParameters();
}

void TransformNode::removeConnection(Connection *connection)
{
    if (connection && connection->endNode() == this) {
        for (Parameter *parameter : m_transform->parameters()) {
            const DataNode *start = connection->startNode();
            if (parameter->columnSource() && parameter->columnSource() == start)
                parameter->clearColumnSource();
        }
    }
    Node::removeConnection(connection);
}

SummaryRows TransformNode::optionList() const
{
    QSet<QString> disabled;
    if (m_transform->hideDisabledOptions()) {
        for (const EnabledOption &state : m_transform->parameterEnabledStates()) {
            if (state.enabled == 0)
                disabled.insert(state.key);
        }
    }
    SummaryRows rows;
    for (Parameter *parameter : m_transform->parameters()) {
        if (!parameter->hasValue() || disabled.contains(parameter->name()))
            continue;
        rows << summaryEntry(parameter->label(), parameter->summary());
    }
    return rows;
}

SummaryRows TransformNode::infoTable(bool brief, bool withOptions) const
{
    SummaryRows rows;
    if (!brief) {
        const QLocale locale;
        rows << summaryEntry(QStringLiteral("Connections in"), locale.toString(connections(Incoming).size()))
             << summaryEntry(QStringLiteral("Connections out"), locale.toString(connections(Outgoing).size()))
             << summaryEntry(QStringLiteral("Transform type"), transformCategoryName(int(m_transform->category()), false))
             << summaryEntry(QStringLiteral("Description"), m_transform->description());
    }
    if (withOptions)
        rows << optionList();
    if (isProcessed())
        rows << summaryEntry(QStringLiteral("Result"), statusDetail());
    return rows;
}

void TransformNode::bindParametersToInputs(bool revalidate)
{
    m_transform->bindParametersToInputs(asDataNodes(inputsOf(this, true)), revalidate);
}

bool TransformNode::orderInputsByPosition()
{
    return m_transform->orderInputsByPosition(asDataNodes(inputsOf(this, true)));
}

bool TransformNode::hasSeveralInputs() const
{
    return connections(Incoming).size() > 1;
}

int TransformNode::columnOptionCount() const
{
    int count = 0;
    for (Parameter *parameter : m_transform->parameters()) {
        if (parameter->isColumnKind())
            ++count;
    }
    return count;
}

QList<TransformNode::ChangeMark> TransformNode::changeMarks() const
{
    QList<ChangeMark> marks;
    if (status() != NodeStatus::UpToDate)
        return marks;
    Settings *settings = Settings::current();
    if (!settings || !settings->showChanges())
        return marks;
    const QList<Node *> inputs = inputsOf(this, true);
    if (inputs.isEmpty())
        return marks;
    const Node *first = inputs.first();
    if (columnCount() > first->columnCount())
        marks << ColumnsAdded;
    else if (columnCount() < first->columnCount())
        marks << ColumnsRemoved;
    if (rowCount() > first->rowCount())
        marks << RowsAdded;
    else if (rowCount() < first->rowCount())
        marks << RowsRemoved;
    return marks;
}

void TransformNode::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    Node::paint(painter, option, widget);
    const QList<ChangeMark> marks = changeMarks();
    if (marks.size() == 1) {
        paintChangeMark(painter, marks.first(), geometry().edgeMarkMiddle);
    } else if (marks.size() == 2) {
        paintChangeMark(painter, marks[0], geometry().edgeMarkAbove);
        paintChangeMark(painter, marks[1], geometry().edgeMarkBelow);
    }
}

void TransformNode::paintChangeMark(QPainter *painter, ChangeMark mark, const QRectF &rect) const
{
    const QRectF r = rect.adjusted(rect.width() * 0.2, rect.height() * 0.2, -rect.width() * 0.2, -rect.height() * 0.2);
    const double l = r.left();
    const double t = r.top();
    const double rt = r.right();
    const double b = r.bottom();
    const double midX = r.center().x();
    const double midY = r.center().y();
    QPolygonF line;
    switch (mark) {
    case RowsAdded: line << QPointF(rt, b) << QPointF(midX, t) << QPointF(l, b); break;
    case RowsRemoved: line << QPointF(l, t) << QPointF(midX, b) << QPointF(rt, t); break;
    case ColumnsRemoved: line << QPointF(rt, t) << QPointF(l, midY) << QPointF(rt, b); break;
    case ColumnsAdded: line << QPointF(l, t) << QPointF(rt, midY) << QPointF(l, b); break;
    }
    const bool light = isLightColor(boxColor(true));
    const bool added = mark == RowsAdded || mark == ColumnsAdded;
    QColor color;
    if (added)
        color = light ? QColor(0x00, 0x80, 0x80) : QColor(0x00, 0xAA, 0xAA);
    else
        color = light ? QColor(0x80, 0x00, 0x80) : QColor(0xAA, 0x00, 0xAA);
    painter->save();
    QPen pen = painter->pen();
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setWidthF(1.5);
    pen.setColor(color);
    painter->setPen(pen);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->drawPolyline(line);
    painter->restore();
}
