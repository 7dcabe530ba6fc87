// Adding items to the scene: inputs for files, folders, sheets and pasted text; outputs and
// charts after the selected item; notes beside their arrows; and transforms, with the reason a
// kind cannot be added to the selection as it stands.
#include "graph/GraphScene.h"

#include "graph/BusyIndicator.h"
#include "graph/Connection.h"
#include "graph/ItemFactory.h"
#include "graph/Node.h"
#include "graph/NodeLinks.h"
#include "graph/NoteNode.h"
#include "graph/TransformNode.h"
#include "graph/UndoScope.h"
#include "settings/AppContext.h"
#include "settings/Colors.h"
#include "settings/Settings.h"
#include "transform/Transform.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsView>
#include <QPointer>
#include <QSet>

#include <climits>
#include <cmath>

namespace {

// Puts new items into the scene and joins them to what is selected. Input files and pasted text
// clear the selection and pass each new node through addInputNode. Outputs and charts ask
// selectedSource for the one item that feeds them, then share addAfter, which places, connects and
// selects. addTransform counts the selection and lets canAddTransform decide; it then either shows
// the text of addTransformRefusal or builds a node that is fed by the selected items or set into
// one selected connection. Where a run follows, nodesAdded goes out before runChangesIfAutoRun.
const QString InputTip = QStringLiteral("tip_input_button");
const QString OutputTip = QStringLiteral("tip_output_button");
const QString TransformShortcutTip = QStringLiteral("tip_transform_shortcut");

// A list of Node pointers does not convert to a list of their base type, so each pointer is
// converted singly. The order is kept, because createParameters receives the inputs in it.
QList<DataNode *> asDataNodeList(const QList<Node *> &nodes)
{
    QList<DataNode *> result;
    result.reserve(nodes.size());
    for (Node *node : nodes)
        result.append(node);
    return result;
}

// Walks one folder and calls itself for subfolders. alreadyFound counts the files gathered before
// this call, so the limit holds for the whole tree. With a maximum of 10 and 8 files in the top
// folder, a subfolder starts at 8, and its third file makes 11 and raises the flag.
QStringList listFolder(const QString &folder, int maximum, bool *limitReached, bool includeSubfolders,
                       QSet<QString> *visited, int alreadyFound)
{
    QStringList result;
    if (*limitReached)
        return result;
    // A folder reached twice (through a link back up the tree) is listed once, so that a loop of
    // links cannot recurse without end.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    // The canonical path is empty when the folder does not exist; such a folder is not recorded as
    // visited.
    if (!canonical.isEmpty()) {
        if (visited->contains(canonical))
            return result;
        visited->insert(canonical);
    }
    const QDir::Filters filters =
        includeSubfolders ? (QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot) : QDir::Files;
    // Files come before subfolders, each group by name, so a limit that is reached cuts off the
    // deeper folders first.
    const QFileInfoList entries = QDir(folder).entryInfoList(filters, QDir::Name | QDir::DirsLast);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir()) {
            result += listFolder(entry.absoluteFilePath(), maximum, limitReached, true, visited,
                                 alreadyFound + result.size());
        } else {
            result.append(entry.absoluteFilePath());
        }
        // A flag raised in a subfolder ends the loops of the folders above it too.
        if (*limitReached)
            break;
        // Exactly maximum files do not raise the flag. One more does, and that extra file stays in
        // the result.
        if (alreadyFound + result.size() > maximum) {
            *limitReached = true;
            break;
        }
    }
    return result;
}

} // namespace

// limitReached may be null. When given, it must come in as false: it is not reset here, and a flag
// already true yields an empty list.
QStringList listFilesInFolder(const QString &folder, int maximum, bool *limitReached, bool includeSubfolders)
{
    bool localFlag = false;
    bool *flag = limitReached ? limitReached : &localFlag;
    QSet<QString> visited;
    return listFolder(folder, maximum, flag, includeSubfolders, &visited, 0);
}

// The first view stands in as the parent for dialogs; it is null while no view shows the scene.
QWidget *GraphScene::parentWidget() const
{
    const QList<QGraphicsView *> all = views();
    return all.isEmpty() ? nullptr : all.first();
}

// ---------------------------------------------------------------------------------------------
// Inputs

void GraphScene::addInputFiles(const QStringList &paths, QPointF centre)
{
    if (paths.isEmpty())
        return;
    // A null point means that no place was given, so the exact position (0, 0) cannot be asked
    // for.
    if (centre.isNull())
        centre = newInputPosition();
    clearSelection();
    // Shared by all files and sheets of this call: each input added moves it on, so that the
    // inputs form a column instead of lying on one spot.
    double offset = 0;
    int added = 0;
    QStringList blocked;
    Settings *settings = Settings::current();
    for (const QString &path : paths) {
        // Blocked files are gathered and named in one warning after the loop; the other files are
        // still added.
        if (settings->isInputExtensionBlocked(path)) {
            blocked.append(path);
            continue;
        }
        const FileType type = settings->inputFormatForExtension(parentWidget(), path, FileType::NoType, true);
        switch (type) {
        case FileType::ExcelXlsx:
        case FileType::ExcelXls: {
            // Leaves the switch only; the loop goes on with the next path.
            if (!m_itemFactory)
                break;
            const QStringList sheets = m_itemFactory->worksheetsToRead(parentWidget(), type, path);
            // Each chosen sheet becomes an input of its own, all from the same path. The busy
            // indicator starts only here, after the sheets have been settled.
            for (const QString &sheet : sheets) {
                BusyIndicator::Scope busy;
                addInputFile(path, sheet, centre, &offset, &added);
                AppContext::current()->pumpEvents();
            }
            break;
        }
        // These formats give no input, and neither does a file left without a type; they are
        // passed over without a warning.
        case FileType::Yaml:
        case FileType::Html:
        case FileType::Markdown:
        case FileType::NoType:
            break;
        default: {
            BusyIndicator::Scope busy;
            addInputFile(path, QString(), centre, &offset, &added);
            AppContext::current()->pumpEvents();
            break;
        }
        }
    }
    if (!blocked.isEmpty()) {
        emit showWarningMessage(
            QStringLiteral("The files extensions of the following are blocked in 'Preferences>Input Extensions':\n%1")
                .arg(blocked.join(QLatin1Char('\n'))));
    }
    // One signal and one run serve the whole batch, and neither happens when no file became an
    // input.
    if (added > 0) {
        emit nodesAdded();
        runChangesIfAutoRun();
    }
}

// Adds one input below those already added. offset and added belong to addInputFiles and change
// only when a node was really made, so a skipped file leaves no gap in the column.
void GraphScene::addInputFile(const QString &path, const QString &sheet, const QPointF &centre, double *offset,
                              int *added)
{
    const FileType type = Settings::current()->inputFormatForExtension(parentWidget(), path, FileType::NoType, true);
    if (type == FileType::NoType || !m_itemFactory)
        return;
    Node *input = m_itemFactory->newFileInput(type, path, sheet, uniqueAlias(path));
    addInputNode(input, QPointF(centre.x(), centre.y() + *offset));
    *offset += GridWidth;
    ++*added;
}

// Does not clear the selection: the callers do that once beforehand, so that all inputs of one
// batch end up selected together. The node is centred before it is snapped, since snapping starts
// from its present centre.
void GraphScene::addInputNode(Node *node, const QPointF &centre)
{
    addItem(node);
    node->setCenter(centre);
    if (m_gridSnapping)
        snapNodeToGrid(node);
    node->setSelected(true);
    updateSceneRect();
    node->connectToScene(this);
    Settings::current()->setFlag(InputTip);
}

void GraphScene::addClipboardInput(const QString &text, QPointF centre)
{
    if (!m_itemFactory)
        return;
    if (centre.isNull())
        centre = newInputPosition();
    clearSelection();
    addInputNode(m_itemFactory->newClipboardInput(guessInputType(text), text), centre);
    emit nodesAdded();
    runChangesIfAutoRun();
}

// ---------------------------------------------------------------------------------------------
// Outputs and notes

QString GraphScene::outputSizeWarning(FileType type, qint64 rows, qint64 columns)
{
    if (type == FileType::ExcelXlsx && (rows > 1048576 || columns > 16384)) {
        return QStringLiteral("The output dataset exceeds the maximum size for an Excel .xlsx file of %1 rows x %2 "
                              "columns. It may be truncated by Excel.")
            .arg(1048576)
            .arg(16384);
    }
    if (type == FileType::ExcelXls && (rows > 65536 || columns > 256)) {
        return QStringLiteral("The output dataset exceeds the maximum size for an Excel .xls file of %1 rows x %2 "
                              "columns. It may be truncated by Excel. The Excel .xlsx format supports larger files.")
            .arg(65536)
            .arg(256);
    }
    return QString();
}

// Gives the one selected item that is not a note, or null when there is none or more than one.
// Notes are deselected only once a source is certain, so a refused call leaves the selection as it
// was.
Node *GraphScene::selectedSource()
{
    // Notes feed nothing: a note selected beside the source is left out, as the main window
    // does when it accepts the selection.
    Node *source = nullptr;
    QList<Node *> notes;
    for (Node *node : nodes(true)) {
        if (node->type() == Node::NoteType) {
            notes.append(node);
            continue;
        }
        if (source)
            return nullptr;
        source = node;
    }
    if (source) {
        for (Node *note : qAsConst(notes))
            note->setSelected(false);
    }
    return source;
}

void GraphScene::addOutput(const QString &path, FileType type)
{
    Node *source = selectedSource();
    if (!source || !m_itemFactory)
        return;
    // Guarded, because the run started in addAfter comes before the last use: if the node is
    // deleted meanwhile, the pointer turns null and the size check is skipped.
    QPointer<Node> output;
    {
        BusyIndicator::Scope busy;
        UndoScope scope(QStringLiteral("add output"));
        // Asked for while the source is still selected; the selection is cleared only afterwards.
        const QPointF centre = newItemPosition();
        clearSelection();
        const QString worksheet = isExcelFileType(type) ? QStringLiteral("Mirovane") : QString();
        output = m_itemFactory->newOutput(type, path, worksheet, uniqueAlias(path));
        addAfter(source, output, centre);
        Settings::current()->setFlag(OutputTip);
    }
    // Checked once the step has closed: only a run above has filled the output's table.
    if (output) {
        const QString warning = outputSizeWarning(type, output->dataset().rowCount(), output->dataset().columnCount());
        if (!warning.isEmpty())
            emit showWarningMessage(warning);
    }
}

void GraphScene::addChart()
{
    Node *source = selectedSource();
    if (!source || !m_itemFactory)
        return;
    BusyIndicator::Scope busy;
    UndoScope scope(QStringLiteral("add chart"));
    const QPointF centre = newItemPosition();
    clearSelection();
    addAfter(source, m_itemFactory->newChart(uniqueAlias(QStringLiteral("chart"))), centre);
}

// Shared end of addOutput and addChart, which open the undo step and clear the selection first.
// The item gets its final place before the connection is made, and the attachments are then spread
// at both ends.
void GraphScene::addAfter(Node *source, Node *item, const QPointF &centre)
{
    addItem(item);
    item->setCenter(centre);
    item->connectToScene(this);
    placeWithoutOverlap(item);
    addItem(new Connection(source, item));
    Connection::spreadAttachments({source, item});
    item->setSelected(true);
    updateSceneRect();
    emit nodesAdded();
    runChangesIfAutoRun();
}

// point is the spot the arrow points at, not the note's own centre. With y growing downwards, an
// Up arrow at (100, 100) puts the centre at (100, 100 + GridHeight). No run follows, as a note
// feeds nothing.
void GraphScene::addNote(QPointF point, NoteArrowType arrow)
{
    UndoScope scope(QStringLiteral("add note"));
    clearSelection();
    auto *note = new NoteNode();
    addItem(note);
    note->setArrow(int(arrow));
    // The note sits one grid step away from the side its arrow points to.
    switch (arrow) {
    case NoteArrowType::Up: point.ry() += GridHeight; break;
    case NoteArrowType::Right: point.rx() -= GridWidth; break;
    case NoteArrowType::Down: point.ry() -= GridHeight; break;
    case NoteArrowType::Left: point.rx() += GridWidth; break;
    case NoteArrowType::None: break;
    }
    note->setCenter(point);
    note->connectToScene(this);
    if (m_gridSnapping)
        snapNodeToGrid(note);
    // Without an arrow the note may have landed on an item. It is then moved to a free side and
    // given an arrow towards that item: on an input the left side is tried first, with a Right
    // arrow. If no side is free it returns to where it was.
    if (arrow == NoteArrowType::None)
        placeNoteBeside(note);
    note->setSelected(true);
    updateSceneRect();
    emit nodesAdded();
}

// ---------------------------------------------------------------------------------------------
// Transforms

bool GraphScene::isSingleSourceSelection(int inputs, int transforms, int outputs, int charts)
{
    return inputs + transforms == 1 && outputs + charts == 0;
}

// Either the selected inputs and transforms feed the new one and their number must lie within its
// range, or a single connection is selected without them. A kind that needs exactly 2 inputs
// accepts two selected items but not one connection. Connections selected beside items do not
// count.
bool GraphScene::canAddTransform(const Transform *prototype, int inputs, int transforms, int outputs, int charts,
                                 int notes, int connections)
{
    if (!prototype || notes > 0 || outputs > 0 || charts > 0)
        return false;
    const int n = inputs + transforms;
    // Inserted into a connection, the transform gets exactly one input: a kind that needs more
    // would be left short of inputs.
    if (connections == 1 && n == 0)
        return prototype->minInputs() <= 1 && prototype->maxInputs() >= 1;
    return n >= prototype->minInputs() && n <= prototype->maxInputs();
}

// Builds two sentences, what is selected and what is needed. For 2 inputs and 1 transform the
// first reads "Selected: 2 Inputs, 1 Transform."
QString GraphScene::addTransformRefusal(const Transform *prototype, int inputs, int transforms, int outputs,
                                        int connections, bool sceneHasTransforms)
{
    QString summary;
    if (inputs == 0 && transforms == 0 && outputs == 0 && connections == 0) {
        summary = QStringLiteral("No items selected.");
    } else {
        QStringList parts;
        auto part = [&parts](int count, const char *one, const char *many) {
            if (count > 0)
                parts.append(QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many)));
        };
        part(connections, "Connection", "Connections");
        part(inputs, "Input", "Inputs");
        part(transforms, "Transform", "Transforms");
        part(outputs, "Output", "Outputs");
        summary = QStringLiteral("Selected: %1.").arg(parts.join(QStringLiteral(", ")));
    }
    const int min = prototype ? prototype->minInputs() : 0;
    const int max = prototype ? prototype->maxInputs() : 0;
    // Transforms are offered as a source only when the scene has some, and a connection only for
    // kinds that take exactly one input.
    QString words = QStringLiteral("Input");
    if (sceneHasTransforms)
        words = (min == 1 && max == 1) ? QStringLiteral("Input, Transform or Connection")
                                       : QStringLiteral("Input or Transform");
    QString required;
    // The cases go from narrow to wide. 1 and 1 give "just 1 Input item", 2 and 2 "just 2 Input
    // items", 2 and INT_MAX "at least 2 Input items", and 1 and 3 "1 to 3 Input items". INT_MAX
    // stands for no upper limit and must not reach the last form.
    if (min == 1 && max == 1)
        required = QStringLiteral("just %1 %2 %3").arg(1).arg(words, QStringLiteral("item"));
    else if (min == max)
        required = QStringLiteral("just %1 %2 %3").arg(min).arg(words, QStringLiteral("items"));
    else if (max == INT_MAX)
        required = QStringLiteral("at least %1 %2 %3")
                       .arg(min)
                       .arg(words, min == 1 ? QStringLiteral("item") : QStringLiteral("items"));
    else
        required = QStringLiteral("%1 to %2 %3 items").arg(min).arg(max).arg(words);
    // Both texts go in with one arg call, so a "%2" inside a display name is not taken for a place
    // to fill.
    return summary
           + QStringLiteral("\nTo add a '%1' transform you need to first select %2 in the Center pane.")
                 .arg(prototype ? prototype->displayName() : QString(), required);
}

// The prototype is only read and cloned, never put into the scene. Nothing changes before the
// check has passed, so a refusal leaves no undo step behind.
void GraphScene::addTransform(const Transform *prototype)
{
    if (!prototype)
        return;
    int inputs = 0;
    int transforms = 0;
    int outputs = 0;
    int charts = 0;
    int notes = 0;
    QList<Node *> selectedNodes = nodes(true);
    for (Node *node : qAsConst(selectedNodes)) {
        switch (node->type()) {
        case Node::InputType: ++inputs; break;
        case Node::TransformType: ++transforms; break;
        case Node::OutputType: ++outputs; break;
        case Node::ChartType: ++charts; break;
        case Node::NoteType: ++notes; break;
        default: break;
        }
    }
    const QList<Connection *> selectedConnections = connections(true);
    const int transformsInScene = transformNodes(false).size();
    if (!canAddTransform(prototype, inputs, transforms, outputs, charts, notes, selectedConnections.size())) {
        emit showWarningMessage(addTransformRefusal(prototype, inputs, transforms, outputs,
                                                    selectedConnections.size(), transformsInScene > 0));
        return;
    }

    BusyIndicator::Scope busy;
    UndoScope scope(QStringLiteral("add '%1'").arg(prototype->displayName()));
    const QPointF centre = newItemPosition();
    QList<Node *> feeding = selectedNodes;
    // The feeding items are sorted by height, so their vertical order, not the order of selection,
    // decides the order of the inputs.
    sortNodesByY(feeding);
    // The same case as the connection branch of canAddTransform. With items selected as well,
    // those feed the transform and the connection stays as it is.
    const bool insertion = selectedNodes.isEmpty() && selectedConnections.size() == 1;
    Node *target = nullptr;
    QList<Node *> moved;
    QList<Node *> shifted;
    // Notes that travel with a shifted node: (note, node, offset of the node from the note).
    struct TravellingNote {
        Node *note;
        Node *node;
        QPointF offset;
    };
    QList<TravellingNote> travelling;
    if (insertion) {
        Connection *connection = selectedConnections.first();
        Node *start = connection->startNode();
        target = connection->endNode();
        feeding = {start};
        target->setStatus(NodeStatus::NeedsUpdating, true);
        // Both ends must let go of the connection before it is deleted, or they would keep a
        // pointer to freed memory.
        start->removeConnection(connection);
        target->removeConnection(connection);
        delete connection;
        bool taken = false;
        // Notes do not block the place, but anything else does, including another connection that
        // crosses it.
        for (QGraphicsItem *item : items(centre, Qt::IntersectsItemShape)) {
            if (item->type() != Node::NoteType) {
                taken = true;
                break;
            }
        }
        // Makes room by moving the target and everything below it one grid place to the right.
        if (taken) {
            QList<Node *> downstream = downstreamOf(target, false).values();
            sortNodesLeftToRight(downstream);
            downstream.prepend(target);
            // All notes are looked up before any node moves, since attachment depends on how near
            // a note stands. In a joint loop a node already moved could lose its notes or pick up
            // others.
            for (Node *node : qAsConst(downstream)) {
                const QHash<Node *, QPointF> notesOfNode = attachedNotes(node, true);
                for (auto it = notesOfNode.constBegin(); it != notesOfNode.constEnd(); ++it)
                    travelling.append({it.key(), node, it.value()});
            }
            for (Node *node : qAsConst(downstream))
                node->setPos(node->pos() + QPointF(GridWidth, 0));
            shifted = downstream;
            moved = downstream;
        }
    }

    clearSelection();
    // The clone gets its parameters from the feeding items first; release then hands it over to
    // the new node.
    std::unique_ptr<Transform> transform = prototype->clone();
    transform->createParameters(asDataNodeList(feeding), true);
    auto *transformNode = new TransformNode(transform.release());
    addItem(transformNode);
    transformNode->setCenter(centre);
    // The new transform goes first, so it takes its place before the shifted nodes, which follow
    // from left to right.
    moved.prepend(transformNode);

    for (Node *node : qAsConst(moved))
        placeWithoutOverlap(node);
    // Done after the overlap pass, so the notes follow that move as well as the shift. For a node
    // at (240, 0) with a note at (240, -60) the offset is (0, 60); once the node stands at (360,
    // 0), the note goes to (360, -60).
    for (const TravellingNote &entry : qAsConst(travelling))
        entry.note->setPos(entry.node->pos() - entry.offset);
    if (m_gridSnapping) {
        for (Node *node : snapToGrid(moved)) {
            if (!moved.contains(node))
                moved.append(node);
        }
    }

    for (Node *input : qAsConst(feeding))
        addItem(new Connection(input, transformNode));
    if (insertion) {
        // The target lost its input with the old connection. Now that the new transform feeds it,
        // the parameters of a target that is a transform are bound to its inputs again.
        addItem(new Connection(transformNode, target));
        if (target->type() == Node::TransformType)
            static_cast<TransformNode *>(target)->bindParametersToInputs(false);
    }

    // Must come after the connections: it follows them to find transforms with several inputs
    // whose input order changes with the new positions.
    nodesMoved(moved);
    QList<Node *> spread = insertion ? QList<Node *>{feeding.first()} + shifted : feeding;
    spread.append(transformNode);
    Connection::spreadAttachments(spread);

    transformNode->setSelected(true);
    updateSceneRect();
    transformNode->connectToScene(this);
    emit nodesAdded();
    emit transformNodeAddedByUser(transformNode->transform()->typeName());
    runChangesIfAutoRun();

    // Counts every transform in the scene, the new one included. Without a view there is nowhere
    // to show the tip, so it is left out.
    if (transformNodes(false).size() >= 6) {
        if (QWidget *view = parentWidget()) {
            AppContext::current()->showTipOnce(
                view, TransformShortcutTip, QStringLiteral("Keyboard shortcut"),
                QStringLiteral("Add a new transform quickly by typing a few letters of it's name."), 20000);
            view->setFocus();
        }
    }
}

void GraphScene::addTransformOfEntry(const QAction *entry)
{
    // The entry must carry a Transform pointer stored as void *, since the cast back cannot check
    // the type. An entry without such data gives null and is ignored.
    const auto *prototype = static_cast<const Transform *>(entry->data().value<void *>());
    if (prototype)
        addTransform(prototype);
}
