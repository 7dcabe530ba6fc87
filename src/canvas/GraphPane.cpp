// GraphPane: the view of the graph: zoom (fitting, steps, wheel and pinch, onto the selection),
// keyboard navigation between items, the magnifying lens, the hint on an empty canvas, the mouse,
// wheel and key events, files and text dropped on the canvas, the hover tooltip, the context menu
// and the menu of transforms that a typed letter opens.
#include "canvas/GraphPane.h"

#include "canvas/CanvasHost.h"
#include "canvas/GraphPaneToolTip.h"
#include "canvas/SelectionCounts.h"
#include "graph/Connection.h"
#include "graph/GraphScene.h"
#include "graph/Node.h"
#include "graph/NodeLinks.h"
#include "graph/NoteNode.h"
#include "panels/DataPreviewDialog.h"
#include "settings/AppContext.h"
#include "settings/Prompter.h"
#include "settings/Settings.h"
#include "transform/Transform.h"
#include "transforms/AllTransforms.h"
#include "widgets/BalloonTip.h"
#include "widgets/InterfaceHelpers.h"
#include "widgets/TypeableMenu.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDragEnterEvent>
#include <QGestureEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPinchGesture>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// Limits that canZoomIn and canZoomOut compare with. They gate the start of a pinch or wheel step;
// fitting does not consult them.
constexpr double MaxScale = 3;
constexpr double MinScale = 0.1;
// A graph smaller than this is shown at the scale of one this size, so that a single small item is
// not blown up to fill the view.
constexpr double MinFitWidth = 658.8;
constexpr double MinFitHeight = 329.4;
// Full size of the lens in viewport pixels. lensArea holds numbers derived from it, which must
// change along with it.
constexpr int LensWidth = 450;
constexpr int LensHeight = 225;
// Copying this many cells or more asks first.
constexpr qint64 CopyConfirmCells = 1000000;

// Relies on the node types being consecutive values, with InputType the lowest and ChartType the
// highest. A type added outside that range would not count as a node here.
bool isNodeType(int type)
{
    return type >= Node::InputType && type <= Node::ChartType;
}

// Null for no item and for items that are not nodes, such as connections. The type test has to
// come first, since static_cast checks nothing.
Node *asNode(QGraphicsItem *item)
{
    if (!item || !isNodeType(item->type()))
        return nullptr;
    return static_cast<Node *>(item->toGraphicsObject());
}

QString nativeKeyText(const char *key)
{
    return QKeySequence(QLatin1String(key)).toString(QKeySequence::NativeText);
}

// An entry whose shortcut is shown in the menu and works only while the menu has the focus.
QAction *addEntry(QMenu *menu, const QString &text, const char *shortcut, const QString &statusTip)
{
    QAction *action = menu->addAction(text);
    if (shortcut) {
        action->setShortcut(QKeySequence(QLatin1String(shortcut)));
        action->setShortcutContext(Qt::WidgetShortcut);
    }
    action->setStatusTip(statusTip);
    return action;
}

// The entry carries its prototype as a void pointer, so whoever reads the data back must ask for
// exactly that type. The prototype still belongs to the registry; deleting the menu leaves it
// alone.
QAction *addTransformEntry(QMenu *menu, const Transform *prototype)
{
    QAction *action = menu->addAction(prototype->displayName());
    action->setStatusTip(prototype->description());
    action->setData(QVariant::fromValue<void *>(const_cast<Transform *>(prototype)));
    return action;
}

} // namespace

GraphPane::GraphPane(QWidget *parent)
    : QGraphicsView(parent)
    , m_toolTip(std::make_unique<GraphPaneToolTip>(this))
{
    setObjectName(QStringLiteral("GraphPane"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setHorizontalStretch(1);
    policy.setVerticalStretch(1);
    setSizePolicy(policy);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // Zoom steps keep the centre of the view in place; wheelEvent switches to the mouse position
    // for the length of its step.
    setTransformationAnchor(QGraphicsView::AnchorViewCenter);
    setDragMode(QGraphicsView::RubberBandDrag);
    // Without tracking, moves would arrive only while a button is held, and the lens could not
    // follow the pointer.
    setMouseTracking(true);
    // Grabbed on the viewport because that is where the gesture events arrive; viewportEvent
    // handles them.
    viewport()->grabGesture(Qt::PinchGesture);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
}

// Defined here, where GraphPaneToolTip is a complete type, as deleting it through the unique_ptr
// requires.
GraphPane::~GraphPane() = default;

// The host may be null: the context menu then lacks the window's actions, its command entries are
// connected to nothing, and drops are not passed on.
void GraphPane::setHost(CanvasHost *host)
{
    m_host = host;
}

// Null when no scene is set or the scene is of another class, so callers test the result.
GraphScene *GraphPane::graphScene() const
{
    return qobject_cast<GraphScene *>(scene());
}

// ---------------------------------------------------------------------------------------------
// Zoom

bool GraphPane::isAutoZoom() const
{
    return m_autoZoom;
}

// Turning it on fits the scene at once; turning it off leaves the current zoom as it is.
void GraphPane::setAutoZoom(bool on)
{
    m_autoZoom = on;
    onAutoZoom();
}

// scaleBy, onZoomIn and onZoomOut do not test the limits themselves, so this check is left to
// their callers.
bool GraphPane::canZoomIn() const
{
    return currentScale() < MaxScale;
}

bool GraphPane::canZoomOut() const
{
    return currentScale() > MinScale;
}

// One matrix element is enough because the view is scaled by the same factor in both directions
// and never rotated.
double GraphPane::currentScale() const
{
    return transform().m11();
}

QRectF GraphPane::visibleSceneRect() const
{
    return mapToScene(viewport()->rect()).boundingRect();
}

void GraphPane::zoomToRect(const QRectF &rect)
{
    fitInView(rect, Qt::KeepAspectRatio);
    emit zoomButtonClicked();
}

// Fits the whole scene, first widening a small one evenly on both sides so that it stays centred.
// A scene of 100 x 40 grows by 279.4 left and right and by 144.7 above and below, to 658.8 x
// 329.4.
void GraphPane::fitScene()
{
    QRectF r = sceneRect();
    if (r.width() < MinFitWidth) {
        const double grow = (MinFitWidth - r.width()) / 2;
        r.adjust(-grow, 0, grow, 0);
    }
    if (r.height() < MinFitHeight) {
        const double grow = (MinFitHeight - r.height()) / 2;
        r.adjust(0, -grow, 0, grow);
    }
    fitInView(r, Qt::KeepAspectRatio);
    emit zoomButtonClicked();
}

// The hook for whatever changes the view's size or the scene's contents; it does nothing once the
// user has chosen a zoom.
void GraphPane::onAutoZoom()
{
    if (m_autoZoom)
        fitScene();
}

// Switches automatic fitting on as well, so the scene keeps fitting after later resizes and
// additions.
void GraphPane::onZoomToFit()
{
    m_autoZoom = true;
    fitScene();
}

// The common path of the steps by command, wheel and pinch. It ends automatic fitting, as the next
// resize would otherwise undo the user's zoom.
void GraphPane::scaleBy(double factor)
{
    m_autoZoom = false;
    scale(factor, factor);
    emit zoomButtonClicked();
}

void GraphPane::onZoomIn(int sensitivity)
{
    scaleBy(zoomStepFactor(sensitivity));
}

// Uses the reciprocal of the zoom-in factor, so a step in and a step out at the same sensitivity
// cancel out.
void GraphPane::onZoomOut(int sensitivity)
{
    scaleBy(1 / zoomStepFactor(sensitivity));
}

// Only the direction of the pinch counts, not its size: each call is one fixed step, and 1.25 and
// 0.8 are reciprocals, so in and out cancel. The result tells whether the view was scaled; at the
// limit it is false.
bool GraphPane::pinchStep(double scaleFactor)
{
    if (scaleFactor > 1 && canZoomIn()) {
        scaleBy(1.25);
        return true;
    }
    if (scaleFactor <= 1 && canZoomOut()) {
        scaleBy(0.8);
        return true;
    }
    return false;
}

// A negative delta zooms in and a positive one out; wheelEvent sets the sign to suit the user's
// setting. A delta of 0, as from purely sideways scrolling, does nothing.
void GraphPane::zoomWheelStep(int delta)
{
    const double factor = zoomStepFactor(Settings::current()->mouseWheelSensitivity());
    if (delta < 0 && canZoomIn())
        scaleBy(factor);
    else if (delta > 0 && canZoomOut())
        scaleBy(1 / factor);
}

// Shows the selected nodes with a margin and ends automatic fitting. An empty selection changes
// nothing, not even that flag.
void GraphPane::zoomToSelection()
{
    const GraphScene *graph = graphScene();
    if (!graph)
        return;
    const QList<Node *> selected = graph->nodes(true);
    if (selected.isEmpty())
        return;
    m_autoZoom = false;
    QRectF r;
    for (const Node *node : selected)
        r |= node->sceneBoundingRect();
    // A single node of 100 x 40 gives a rectangle of 280 x 130. The margin is then cut at the
    // scene's edge, so no space outside the scene is shown on its account.
    r.adjust(-90, -45, 90, 45);
    r &= sceneRect();
    fitInView(r, Qt::KeepAspectRatio);
    emit zoomButtonClicked();
}

// Like zoomToSelection but with twice the margin and no cut at the scene's edge, so more of the
// surroundings shows: a node of 100 x 40 gives 460 x 220.
void GraphPane::zoomToSelectionWide()
{
    const GraphScene *graph = graphScene();
    if (!graph)
        return;
    QRectF r;
    for (const Node *node : graph->nodes(true))
        r |= node->sceneBoundingRect();
    // Catches the empty selection too, whose united rectangle is null.
    if (r.width() <= 0 || r.height() <= 0)
        return;
    r.adjust(-180, -90, 180, 90);
    m_autoZoom = false;
    fitInView(r, Qt::KeepAspectRatio);
    emit zoomButtonClicked();
}

// Fits first and scrolls second, as fitting changes what is visible. The scrolling matters when
// automatic fitting is off and the new node lies outside the view. The full repaint removes the
// empty-canvas hint, which is painted over the viewport and is not an item of the scene.
void GraphPane::onNodesAdded()
{
    onAutoZoom();
    if (const Node *first = firstSelectedNode())
        ensureVisible(first, 50, 50);
    viewport()->update();
}

// The full repaint lets the empty-canvas hint appear when the last node has gone.
void GraphPane::onNodesDeleted()
{
    onAutoZoom();
    viewport()->update();
}

// ---------------------------------------------------------------------------------------------
// Selection and navigation

Node *GraphPane::firstSelectedNode() const
{
    const GraphScene *graph = graphScene();
    if (!graph)
        return nullptr;
    const QList<Node *> selected = graph->nodes(true);
    return selected.isEmpty() ? nullptr : selected.first();
}

// Makes the target the sole selection and scrolls it into view with a margin of 50 pixels. A null
// target leaves the selection alone, so the callers can pass on a search that found no neighbour.
void GraphPane::selectAndShow(Node *target)
{
    GraphScene *graph = graphScene();
    if (!graph || !target)
        return;
    graph->clearSelection();
    target->setSelected(true);
    ensureVisible(target, 50, 50);
    QToolTip::hideText();
}

// Starts from the first selected node when several are selected. During a run the starting node
// counts as null, so the keys move nothing.
void GraphPane::selectNodeAbove()
{
    const GraphScene *graph = graphScene();
    Node *node = graph && !graph->isRunning() ? firstSelectedNode() : nullptr;
    if (node)
        selectAndShow(graph->nodeAbove(node));
}

void GraphPane::selectNodeBelow()
{
    const GraphScene *graph = graphScene();
    Node *node = graph && !graph->isRunning() ? firstSelectedNode() : nullptr;
    if (node)
        selectAndShow(graph->nodeBelow(node));
}

// Sorting from top to bottom makes "first" mean the topmost input on the canvas rather than the
// order in which the connections were made.
void GraphPane::selectFirstInputNode()
{
    const GraphScene *graph = graphScene();
    Node *node = graph && !graph->isRunning() ? firstSelectedNode() : nullptr;
    if (!node)
        return;
    QList<Node *> inputs = inputsOf(node, false);
    sortNodesTopToBottom(inputs);
    if (!inputs.isEmpty())
        selectAndShow(inputs.first());
}

void GraphPane::selectFirstOutputNode()
{
    const GraphScene *graph = graphScene();
    Node *node = graph && !graph->isRunning() ? firstSelectedNode() : nullptr;
    if (!node)
        return;
    QList<Node *> outputs = outputsOf(node, false);
    sortNodesTopToBottom(outputs);
    if (!outputs.isEmpty())
        selectAndShow(outputs.first());
}

void GraphPane::resetToolTip()
{
    m_toolTip->reset();
}

// ---------------------------------------------------------------------------------------------
// The lens

QSize GraphPane::lensSize(const QSize &viewport)
{
    // A narrow viewport is handled first and keeps the lens twice as wide as high: 300 pixels of
    // width give 300 x 150. With enough width but less than 225 pixels of height, only the height
    // shrinks.
    if (viewport.width() < LensWidth)
        return QSize(viewport.width(), viewport.width() / 2);
    if (viewport.height() < LensHeight)
        return QSize(LensWidth, viewport.height());
    return QSize(LensWidth, LensHeight);
}

// The full-size lens with one spare pixel on each side for its outline. QRect includes both corner
// points, so this is 452 x 227 around a lens of 450 x 225. It also covers the smaller lenses that
// lensSize gives narrow viewports.
QRect GraphPane::lensArea(const QPoint &position)
{
    return QRect(QPoint(position.x() - 226, position.y() - 113), QPoint(position.x() + 225, position.y() + 113));
}

void GraphPane::updateLensArea()
{
    viewport()->update(lensArea(m_mousePos));
}

// The cached mask and pixmap are dropped at every call and rebuilt by the next paintLens, so they
// take no memory while the lens is off.
void GraphPane::onMagnifyUnderCursor(bool on)
{
    m_lensMask = QBitmap();
    m_lensPixmap = QPixmap();
    if (on != m_magnify) {
        m_magnify = on;
        viewport()->update();
    }
}

// Renders the part of the view around the pointer, enlarged, into a pixmap with rounded corners,
// then draws that over the viewport. It must run inside paintEvent, after the scene has been
// painted.
void GraphPane::paintLens()
{
    const QSize size = lensSize(viewport()->size());
    const int w = size.width();
    const int h = size.height();
    if (w <= 0 || h <= 0)
        return;
    const int x = m_mousePos.x();
    const int y = m_mousePos.y();
    const QRect lens(x - w / 2, y - h / 2, w, h);

    // Magnification relative to the current view. The further the view is zoomed out, the stronger
    // it gets, but it is at least 3. With h = 225 and a scale of 0.1 it is 0.909 / 0.1 = 9.09,
    // which shows items at about 0.9 of full size; at a scale of 0.5 it would be 1.82 and becomes
    // 3.
    double m = h / 247.5;
    const double scale = currentScale();
    if (scale < 1 && scale > 0.001)
        m /= scale;
    m = std::max(3.0, m);
    // The area under the lens in viewport pixels: at 9.09 the lens of 450 x 225 shows 50 x 25
    // pixels of the view, at 3 it shows 150 x 75.
    const int sh = int(std::lround(h / m));
    const int sw = int(std::lround(w / m));
    const QRect source(x - sw / 2, y - sh / 2, sw, sh);

    const int radius = h / 20;
    // The mask depends on nothing but the size, so it is kept between paints and redrawn when the
    // viewport changes the lens size. Bits of color1 stay visible, bits of color0 are cut away.
    if (m_lensMask.isNull() || m_lensMask.size() != size) {
        m_lensMask = QBitmap(size);
        m_lensMask.fill(Qt::color0);
        QPainter maskPainter(&m_lensMask);
        maskPainter.setPen(Qt::NoPen);
        maskPainter.setBrush(Qt::color1);
        maskPainter.drawRoundedRect(QRect(QPoint(0, 0), size), radius, radius);
    }
    if (m_lensPixmap.isNull() || m_lensPixmap.size() != size)
        m_lensPixmap = QPixmap(size);

    // A new pixmap has undefined contents and the kept one still holds the last picture, so it is
    // filled before rendering. A scene without a background brush gets the palette's base colour.
    const QBrush background = scene() ? scene()->backgroundBrush() : QBrush();
    m_lensPixmap.fill(background.style() == Qt::NoBrush ? palette().color(QPalette::Base) : background.color());
    {
        // The inner block ends this painter before setMask is called, since a pixmap's mask must
        // not be set while it is being painted on.
        QPainter lensPainter(&m_lensPixmap);
        lensPainter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        render(&lensPainter, QRectF(0, 0, w, h), source, Qt::KeepAspectRatio);
    }
    m_lensPixmap.setMask(m_lensMask);

    QPainter painter(viewport());
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.drawPixmap(lens.topLeft(), m_lensPixmap);
    painter.setPen(Qt::gray);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(lens, radius, radius);
}

// ---------------------------------------------------------------------------------------------
// Painting and events

QString GraphPane::emptyCanvasText()
{
    return tr("ADD YOUR DATA\ndrag files here; or\nclick [%1] or [%2] buttons").arg(tr("From File"), tr("From Clipboard"));
}

// Looks at the item types rather than for an empty scene, because a scene may hold items that are
// not nodes.
bool GraphPane::hasNodes() const
{
    const QGraphicsScene *graph = scene();
    if (!graph)
        return false;
    const QList<QGraphicsItem *> all = graph->items(Qt::AscendingOrder);
    return std::any_of(all.begin(), all.end(), [](const QGraphicsItem *item) { return isNodeType(item->type()); });
}

// The lens and the hint come after the base class, so they lie on top of the scene.
void GraphPane::paintEvent(QPaintEvent *event)
{
    QGraphicsView::paintEvent(event);
    if (m_magnify && m_mouseInside)
        paintLens();
    if (!hasNodes())
        paintCenteredMessage(viewport(), emptyCanvasText(), false);
}

void GraphPane::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    onAutoZoom();
}

// Scrolling moves the pixels already on the viewport, the painted lens among them, so the whole
// viewport is repainted to leave no shifted copy behind.
void GraphPane::scrollContentsBy(int dx, int dy)
{
    QGraphicsView::scrollContentsBy(dx, dy);
    if (m_magnify)
        viewport()->update();
}

// Has to be called before the canvas is disabled: a disabled widget loses the focus, and hasFocus
// would then be false in any case.
void GraphPane::runStarting()
{
    m_focusedBeforeRun = hasFocus();
    m_pressedInRun = false;
}

// Gives the canvas the focus if it had it before the run or was clicked during it; with neither,
// the focus stays where it is. A click decides the reason passed on when both apply.
void GraphPane::runFinished()
{
    if (m_pressedInRun || m_focusedBeforeRun) {
        // Once the run has ended for whoever started it: the item panel gives its field the focus
        // back as its run ends, after the window's lock is lifted.
        const Qt::FocusReason reason = m_pressedInRun ? Qt::MouseFocusReason : Qt::OtherFocusReason;
        QMetaObject::invokeMethod(
            this,
            [this, reason] {
                // Tested when the queued call is delivered, as the canvas may have been disabled
                // again by then. With the pane as context object, the call is dropped if the pane
                // is destroyed first.
                if (isEnabled())
                    setFocus(reason);
            },
            Qt::QueuedConnection);
    }
    m_focusedBeforeRun = m_pressedInRun = false;
}

bool GraphPane::viewportEvent(QEvent *event)
{
    // A locked canvas is given no press (nor the focus a press gives): the press is noted for
    // the end of the lock.
    if (!isEnabled() && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick))
        m_pressedInRun = true;
    if (event->type() == QEvent::ToolTip) {
        // The hover's tooltip event reaches the viewport. The base handling would ask the scene's
        // items for tooltips of their own, find none and hide this one.
        const int tips = Settings::current()->showCenterPaneTips();
        if (tips != 0 && isInteractive()) {
            const auto *help = static_cast<QHelpEvent *>(event);
            m_toolTip->showAt(help->pos(), help->globalPos(), tips == 2);
        }
        return true;
    }
    // Each reported change of the pinch's scale factor gives one zoom step. The event still goes
    // on to the base class afterwards.
    if (event->type() == QEvent::Gesture && isInteractive()) {
        auto *gestures = static_cast<QGestureEvent *>(event);
        if (auto *pinch = static_cast<QPinchGesture *>(gestures->gesture(Qt::PinchGesture))) {
            if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged)
                pinchStep(pinch->property("scaleFactor").toReal());
        }
    }
    return QGraphicsView::viewportEvent(event);
}

void GraphPane::mousePressEvent(QMouseEvent *event)
{
    if (!isEnabled())
        return;
    QGraphicsView::mousePressEvent(event);
    if (m_magnify)
        updateLensArea();
}

// The base class gets the release first, so a drag or rubber band is finished before the menu
// opens. The menu runs its own event loop until it is closed, and only then is the lens area
// repainted.
void GraphPane::mouseReleaseEvent(QMouseEvent *event)
{
    if (!isEnabled())
        return;
    QGraphicsView::mouseReleaseEvent(event);
    if (event->button() == Qt::RightButton) {
        showContextMenu(event->pos());
        if (m_magnify)
            updateLensArea();
    }
}

// The area is marked twice, once for the old position to erase the lens and once for the new one
// to draw it. The position is also tracked while the lens is off, so that it appears under the
// pointer when switched on.
void GraphPane::mouseMoveEvent(QMouseEvent *event)
{
    QGraphicsView::mouseMoveEvent(event);
    if (m_magnify)
        updateLensArea();
    m_mousePos = event->pos();
    if (m_magnify)
        updateLensArea();
}

void GraphPane::enterEvent(QEvent *event)
{
    QGraphicsView::enterEvent(event);
    m_mouseInside = true;
    if (m_magnify)
        updateLensArea();
}

void GraphPane::leaveEvent(QEvent *event)
{
    QGraphicsView::leaveEvent(event);
    m_mouseInside = false;
    if (m_magnify)
        updateLensArea();
}

// Chooses between scrolling and zooming. In mode 0 the wheel scrolls, and zooms with Ctrl or the
// middle button held; in modes 1 and 2 it is the other way round.
void GraphPane::wheelEvent(QWheelEvent *event)
{
    if (!isInteractive())
        return;
    const bool swap = (event->modifiers() & Qt::ControlModifier) || (event->buttons() & Qt::MiddleButton);
    int mode = Settings::current()->mouseWheelBehaviour();
    bool zoom = false;
    // Mode 0 continues as mode 1 so that its zoom has the same direction. Any other value makes
    // the wheel do nothing.
    switch (mode) {
    case 0:
        zoom = swap;
        mode = 1;
        break;
    case 1:
    case 2:
        zoom = !swap;
        break;
    default:
        return;
    }
    if (!zoom) {
        QGraphicsView::wheelEvent(event);
        return;
    }
    // The point under the mouse stays in place for this step; the centre anchor is put back right
    // after it for the other zooms.
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    const int delta = event->angleDelta().y();
    // Rolling the wheel forward gives a positive delta. Mode 1 negates it, so +120 becomes -120
    // and zooms in; in mode 2 the same turn zooms out.
    zoomWheelStep(mode == 1 ? -delta : delta);
    setTransformationAnchor(QGraphicsView::AnchorViewCenter);
    event->accept();
}

// Keys are ignored while the view is not interactive. That includes the time Shift holds the view
// in hand-drag mode, so the auto-repeat of Shift does not enter that mode again.
void GraphPane::keyPressEvent(QKeyEvent *event)
{
    if (!isInteractive())
        return;
    // Combinations with these modifiers are commands, not typing, so they bypass the note and the
    // transform menu.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        QGraphicsView::keyPressEvent(event);
        return;
    }
    GraphScene *graph = graphScene();
    const int key = event->key();
    if (graph && graph->noteNodes(true).size() == 1) {
        // Keys without a character of their own (Shift, arrows, function keys) have codes from
        // 0x01000000 on, whose low bits would read as spaces and punctuation.
        if (key > 0 && key < 0x01000000) {
            // Qt's key code for a letter is its upper-case character whatever Shift says, so the
            // case is taken from the modifier: the A key gives a, and A with Shift.
            QChar c(ushort(key & 0xffff));
            c = (event->modifiers() & Qt::ShiftModifier) ? c.toUpper() : c.toLower();
            if (c.isLetterOrNumber() || c == QLatin1Char(' ') || c.isPunct() || c.isSymbol())
                emit typedCharInNote(c);
        }
    } else if (graph && (key == Qt::Key_Space || (key >= Qt::Key_A && key <= Qt::Key_Z))) {
        // The menu opens at the centre of the first selected node or, without one, of the first
        // selected connection. With neither selected there is no place for a transform and no
        // menu.
        QPointF position;
        bool found = true;
        if (const Node *first = firstSelectedNode()) {
            position = first->center();
        } else {
            const QList<Connection *> connections = graph->connections(true);
            if (connections.isEmpty())
                found = false;
            else
                position = connections.first()->sceneBoundingRect().center();
        }
        if (found) {
            const QString typed = key == Qt::Key_Space ? QStringLiteral(" ") : QString(QChar(ushort(key)));
            showTypedTransformMenu(typed, viewport()->mapToGlobal(mapFromScene(position)));
        }
    } else if (key == Qt::Key_Shift) {
        // Holding Shift turns the mouse into a hand that drags the canvas, provided there is
        // something to scroll and no button is down, so that a drag under way is not disturbed.
        // Interaction is switched off so that the drag moves the view and not the items.
        const QScrollBar *h = horizontalScrollBar();
        const QScrollBar *v = verticalScrollBar();
        const bool scrollable = h->maximum() != h->minimum() || v->maximum() != v->minimum();
        if (scrollable && QApplication::mouseButtons() == Qt::NoButton) {
            setInteractive(false);
            setDragMode(QGraphicsView::ScrollHandDrag);
        }
    }
    QGraphicsView::keyPressEvent(event);
}

// Leaves hand-drag mode. The drag mode is tested as well because interaction can be off for
// another reason, and must then stay off.
void GraphPane::keyReleaseEvent(QKeyEvent *event)
{
    QGraphicsView::keyReleaseEvent(event);
    if (!isInteractive() && dragMode() == QGraphicsView::ScrollHandDrag) {
        setDragMode(QGraphicsView::RubberBandDrag);
        setInteractive(true);
        return;
    }
    // The menu key acts like a right click on the centre of the first selected node, which is why
    // the point is mapped to view coordinates.
    if (isInteractive() && event->key() == Qt::Key_Menu) {
        if (const Node *first = firstSelectedNode())
            showContextMenu(mapFromScene(first->center()));
    }
}

// ---------------------------------------------------------------------------------------------
// Drag and drop

void GraphPane::dragEnterEvent(QDragEnterEvent *event)
{
    QGraphicsView::dragEnterEvent(event);
    const QMimeData *data = event->mimeData();
    if (data && (data->hasUrls() || data->hasText()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// The scene ignores a drag that no item under the pointer takes, so it is accepted again after the
// base call; without this the empty canvas would refuse drops.
void GraphPane::dragMoveEvent(QDragMoveEvent *event)
{
    QGraphicsView::dragMoveEvent(event);
    event->acceptProposedAction();
}

void GraphPane::dropEvent(QDropEvent *event)
{
    // Nothing is added during a run.
    if (!isInteractive())
        return;
    QGraphicsView::dropEvent(event);
    const QPointF position = mapToScene(event->pos());
    const QMimeData *data = event->mimeData();
    if (!data)
        return;
    // Addresses win over text, as a drag often offers both forms of the same thing; it is then
    // passed on once, as files.
    if (data->hasUrls()) {
        event->acceptProposedAction();
        if (m_host)
            m_host->dropFiles(data->urls(), position);
    } else if (data->hasText()) {
        event->acceptProposedAction();
        if (m_host)
            m_host->dropText(data->text(), position);
    }
}

// ---------------------------------------------------------------------------------------------
// Menus, copying and the preview

QMenu *GraphPane::createContextMenu(const QPoint &pos)
{
    GraphScene *graph = graphScene();
    if (!graph)
        return nullptr;
    const QPointF q = mapToScene(pos);
    QGraphicsItem *item = graph->itemAt(q, transform());
    // A click on a node's button or bar counts as a click on the node.
    if (item)
        item = item->topLevelItem();
    // A click on empty canvas clears the selection and a click on an unselected item selects just
    // that one. A click on one of several selected items keeps them all, so the menu applies to
    // the whole group.
    if (!item) {
        graph->clearSelection();
    } else if (!item->isSelected()) {
        graph->clearSelection();
        item->setSelected(true);
    }

    const QList<Node *> selected = graph->nodes(true);
    const SelectionCounts counts = SelectionCounts::of(selected, graph->connections(true).size());
    bool anyIncoming = false;
    bool anyOutgoing = false;
    for (const Node *node : selected) {
        anyIncoming = anyIncoming || !node->connections(Node::Incoming).isEmpty();
        anyOutgoing = anyOutgoing || !node->connections(Node::Outgoing).isEmpty();
    }
    const Node *single = selected.size() == 1 ? selected.first() : nullptr;
    const bool canConnect = single && single->canAddOutputConnection();
    const QVariant point = QVariant::fromValue(q);

    auto *menu = new QMenu(this);
    // Leaves the work to the window, which connects the entry to its own command; without a host
    // the entry is shown but does nothing.
    const auto command = [this](QAction *entry, CanvasHost::Command which) {
        if (m_host)
            m_host->connectCommand(which, entry);
    };
    // Adds the window's own action, not a copy. The menu does not take ownership of it, so the
    // action survives when the menu is deleted.
    const auto windowAction = [this, menu](CanvasHost::WindowAction which) {
        if (!m_host)
            return;
        if (QAction *action = m_host->windowAction(which))
            menu->addAction(action);
    };

    QAction *fullscreen = addEntry(menu, tr("Show fullscreen"), "F11", tr("Show selected item fullscreen."));
    fullscreen->setEnabled(selected.size() == 1);
    command(fullscreen, CanvasHost::Command::ShowFullscreen);
    menu->addSeparator();
    QAction *help = addEntry(menu, tr("Help"), "F1", QString());
    help->setIcon(QIcon(themedPixmap(QStringLiteral("help-button@2x.png"))));
    command(help, CanvasHost::Command::Help);
    menu->addSeparator();

    QMenu *inputMenu = menu->addMenu(nodeTypeName(Node::InputType, true));
    QAction *fromFile = addEntry(inputMenu, tr("From File"), "Alt+I",
                                 tr("Input a dataset from a file. (%1)\n\nCSV/Excel/fixed width/JSON/plain text/TSV/"
                                    "vCard/XML formats are supported.")
                                     .arg(nativeKeyText("Alt+I")));
    fromFile->setData(point);
    command(fromFile, CanvasHost::Command::InputFromFile);
    QAction *fromClipboard =
        addEntry(inputMenu, tr("From Clipboard"), "Alt+Shift+I",
                 tr("Input a dataset from the clipboard. (%1)\n\nCSV/Excel/fixed width/JSON/plain text/TSV/vCard/XML "
                    "formats are supported.")
                     .arg(nativeKeyText("Alt+Shift+I")));
    fromClipboard->setData(point);
    command(fromClipboard, CanvasHost::Command::InputFromClipboard);

    QMenu *transformMenu = menu->addMenu(nodeTypeName(Node::TransformType, true));
    bool anyTransform = false;
    const auto &prototypes = transformRegistry().prototypes();
    // Category 0 lists every transform that is not hidden, the others just their own. A transform
    // of category 3 therefore has an entry in menu 0 and another in menu 3.
    for (int category = 0; category <= 6; ++category) {
        QMenu *categoryMenu =
            transformMenu->addMenu(tr("%1 transforms").arg(transformCategoryName(category, true)));
        bool anyInCategory = false;
        for (const auto &prototype : prototypes) {
            if (prototype->isHidden())
                continue;
            if (category != 0 && int(prototype->category()) != category)
                continue;
            QAction *entry = addTransformEntry(categoryMenu, prototype.get());
            // A kind that does not suit the selection is shown greyed here, and a category without
            // a usable kind is greyed as a whole. The menu opened by typing leaves such kinds out
            // instead.
            const bool allowed = counts.canAdd(prototype.get());
            entry->setEnabled(allowed);
            anyInCategory = anyInCategory || allowed;
            // The scene is the connection's context, so the connection ends if the scene is
            // deleted while the menu exists.
            connect(entry, &QAction::triggered, graph, [graph, entry] { graph->addTransformOfEntry(entry); });
        }
        categoryMenu->setEnabled(anyInCategory);
        anyTransform = anyTransform || anyInCategory;
    }
    transformMenu->setEnabled(anyTransform);

    QMenu *outputMenu = menu->addMenu(nodeTypeName(Node::OutputType, true));
    QAction *toFile = addEntry(outputMenu, tr("To File"), "Alt+O",
                               tr("Output a dataset to a file. (%1)\n\nCSV/Excel/HTML/JSON/Markdown/plain text/TSV/"
                                  "vCard/XML/YAML formats are supported.\n\nSelect 1 Input/Transform item in the "
                                  "center pane and then click this button to add an Output.")
                                   .arg(nativeKeyText("Alt+O")));
    command(toFile, CanvasHost::Command::OutputToFile);
    QAction *toChart = addEntry(outputMenu, tr("To Chart"), "Alt+C",
                                tr("Output a dataset to a chart. (%1)\n\nSelect 1 input/transform item in the center "
                                   "pane and then click this button to add a chart.")
                                    .arg(nativeKeyText("Alt+C")));
    command(toChart, CanvasHost::Command::OutputToChart);
    const bool singleSource = counts.isSingleSource();
    outputMenu->setEnabled(singleSource);
    toFile->setEnabled(singleSource);
    toChart->setEnabled(singleSource);

    QMenu *noteMenu = menu->addMenu(nodeTypeName(Node::NoteType, true));
    const struct {
        const char *text;
        const char *tip;
        CanvasHost::Command command;
    } notes[] = {
        {"Aut&o", "Add a Note item to the current position. Position automatically.", CanvasHost::Command::NoteAuto},
        {"&Above", "Add a Note item above the current position.", CanvasHost::Command::NoteAbove},
        {"&Right", "Add a Note item right of the current position.", CanvasHost::Command::NoteRight},
        {"&Below", "Add a Note item below the current position.", CanvasHost::Command::NoteBelow},
        {"&Left", "Add a Note item left of the current position.", CanvasHost::Command::NoteLeft},
    };
    // Each note entry carries the clicked scene point, as the two input entries do, so the window
    // can place the note relative to it.
    for (const auto &note : notes) {
        QAction *entry = addEntry(noteMenu, tr(note.text), nullptr, tr(note.tip));
        entry->setData(point);
        command(entry, note.command);
    }

    // With automatic running on, the two run commands are left out of the menu altogether.
    if (!AppContext::current()->isAutoRunOn()) {
        menu->addSeparator();
        windowAction(CanvasHost::WindowAction::RunChanges);
        windowAction(CanvasHost::WindowAction::RunSelected);
    }
    menu->addSeparator();

    QAction *copy = addEntry(menu, tr("Cop&y Data"), nullptr, tr("Copy data from selected item to the clipboard."));
    // Needs exactly one selected node that holds data, has been processed and has at least one
    // column; a table without rows can still be copied.
    copy->setEnabled(single && single->isDataNode() && single->isProcessed() && single->columnCount() > 0);
    connect(copy, &QAction::triggered, this, &GraphPane::onCopyDataSelected);
    menu->addSeparator();

    QAction *duplicate = addEntry(menu, tr("Duplicate &Branch"), "Ctrl+D", tr("Duplicate the selected branch."));
    duplicate->setEnabled(graph->selectedBranch() != nullptr);
    connect(duplicate, &QAction::triggered, graph, &GraphScene::onDuplicateBranch);
    menu->addSeparator();

    windowAction(CanvasHost::WindowAction::ZoomSelected);
    menu->addSeparator();
    windowAction(CanvasHost::WindowAction::CompareHeaders);
    windowAction(CanvasHost::WindowAction::CompareData);
    menu->addSeparator();

    QAction *connectEntry = addEntry(menu, tr("&Connect..."), nullptr, tr("Connect from the selected item."));
    connectEntry->setEnabled(canConnect);
    connect(connectEntry, &QAction::triggered, graph, &GraphScene::onConnectFromSelected);
    QAction *disconnect = addEntry(menu, tr("Di&sconnect"), nullptr, tr("Disconnect selected items."));
    // Enabled by a connection on either side of any selected node, while the two entries below
    // need one on their own side.
    disconnect->setEnabled(anyIncoming || anyOutgoing);
    command(disconnect, CanvasHost::Command::Disconnect);
    QAction *upstream =
        addEntry(menu, tr("Disconnect &Upstream"), nullptr, tr("Disconnect connections to selected items."));
    upstream->setEnabled(anyIncoming);
    command(upstream, CanvasHost::Command::DisconnectUpstream);
    QAction *downstream =
        addEntry(menu, tr("Disconnect Do&wnstream"), nullptr, tr("Disconnect connections from selected items."));
    downstream->setEnabled(anyOutgoing);
    command(downstream, CanvasHost::Command::DisconnectDownstream);
    menu->addSeparator();
    windowAction(CanvasHost::WindowAction::Delete);
    return menu;
}

// exec blocks until the menu is closed, so the entries exist while the chosen one is carried out;
// the unique_ptr deletes the menu afterwards.
void GraphPane::showContextMenu(const QPoint &pos)
{
    std::unique_ptr<QMenu> menu(createContextMenu(pos));
    if (menu)
        menu->exec(viewport()->mapToGlobal(pos));
}

// Builds the menu of transforms that can be added now, already filtered by the typed text. It has
// no parent, so the caller has to delete it.
TypeableMenu *GraphPane::createTypedTransformMenu(const QString &typed, const QPoint &globalPos)
{
    GraphScene *graph = graphScene();
    if (!graph)
        return nullptr;
    const SelectionCounts counts = SelectionCounts::ofScene(graph);
    // One input, transform or connection is enough for a menu. A single output or chart rules it
    // out, even next to an input.
    if (counts.outputs > 0 || counts.charts > 0 || counts.inputs + counts.transforms + counts.connections == 0)
        return nullptr;
    auto *menu = new TypeableMenu(globalPos, QString(), nullptr, typed);
    for (const auto &prototype : transformRegistry().prototypes()) {
        if (prototype->isHidden() || !counts.canAdd(prototype.get()))
            continue;
        QAction *entry = addTransformEntry(menu, prototype.get());
        connect(entry, &QAction::triggered, graph, [graph, entry] { graph->addTransformOfEntry(entry); });
    }
    // Called after the loop, so that the text typed so far is applied to the complete list.
    menu->applyFilter();
    return menu;
}

// Blocks until the menu is closed. The tip on this shortcut is marked as shown only if a menu
// really came up.
void GraphPane::showTypedTransformMenu(const QString &typed, const QPoint &globalPos)
{
    std::unique_ptr<TypeableMenu> menu(createTypedTransformMenu(typed, globalPos));
    if (!menu)
        return;
    menu->exec(globalPos);
    markBalloonTipShown(QStringLiteral("tip_transform_shortcut"));
}

// The limit itself already asks: 1000 x 1000 cells need a confirmation, 999 x 1000 do not.
bool GraphPane::copyNeedsConfirmation(int rows, int columns)
{
    // Counted in 64 bits: a product past the range of int must not skip the question.
    return qint64(rows) * qint64(columns) >= CopyConfirmCells;
}

// Reads the selection afresh when triggered and copies nothing unless exactly one node is
// selected. Declining the question leaves the clipboard as it was.
void GraphPane::onCopyDataSelected()
{
    const GraphScene *graph = graphScene();
    if (!graph)
        return;
    const QList<Node *> selected = graph->nodes(true);
    if (selected.size() != 1)
        return;
    const Dataset &dataset = selected.first()->dataset();
    if (copyNeedsConfirmation(dataset.rowCount(), dataset.columnCount())) {
        const QString question = tr("Are you sure you want to copy %1 rows x %2 cols into the clipboard?")
                                     .arg(dataset.rowCount())
                                     .arg(dataset.columnCount());
        if (!Prompter::current()->askWarningOkCancel(this, question, false))
            return;
    }
    // The clipboard takes ownership of the new mime data object, so it must not be deleted here.
    QApplication::clipboard()->setMimeData(dataset.toMimeData(int(Settings::current()->copyDataAs())));
}

void GraphPane::previewDataUnderCursor()
{
    previewDataAt(QCursor::pos());
}

// Takes a global position so that previewDataUnderCursor can pass the cursor's place directly. It
// shows nothing unless the item hit is a data node whose results are up to date, so stale data is
// never previewed.
void GraphPane::previewDataAt(const QPoint &globalPos)
{
    const QGraphicsScene *graph = scene();
    if (!graph)
        return;
    const QPointF point = mapToScene(mapFromGlobal(globalPos));
    const Node *node = asNode(graph->itemAt(point, QTransform()));
    if (!node || !node->isDataNode() || node->status() != NodeStatus::UpToDate)
        return;
    const QString title = tr("%1 (%2)").arg(node->defaultName(), node->sizeText());
    // The dialog is modal and lives on the stack: exec returns when it is closed, and it is
    // destroyed right after.
    DataPreviewDialog preview(this, globalPos, title, node->dataset());
    preview.exec();
}
