#pragma once

#include <QBitmap>
#include <QGraphicsView>
#include <QPixmap>
#include <QPoint>

#include <memory>

class CanvasHost;
class GraphPaneToolTip;
class GraphScene;
class Node;
class QMenu;
class TypeableMenu;

// The centre pane: the view of the document's graph. Besides showing the scene it keeps what the scene
// does not: the zoom (fitting the whole graph, zoom steps, wheel and pinch, zooming onto the
// selection), a magnifying lens under the pointer, the keys typed on the canvas (into a selected note,
// or a letter that opens the menu of transforms), keyboard navigation between items, files and text
// dropped on the canvas, the hint on an empty canvas, the hover tooltip and the context menu.
class GraphPane : public QGraphicsView
{
    Q_OBJECT

public:
    explicit GraphPane(QWidget *parent = nullptr);
    ~GraphPane() override;

    // The window that carries out the context menu's commands and takes dropped files and text; not
    // owned. Without one those entries do nothing and drops are ignored.
    void setHost(CanvasHost *host);
    CanvasHost *host() const { return m_host; }
    GraphScene *graphScene() const;

    // Zoom. With automatic zoom the whole graph stays fitted in the view.
    bool isAutoZoom() const;
    void setAutoZoom(bool on);
    // Steps of the wheel and of a pinch stop at these scales; onZoomIn and onZoomOut do not.
    bool canZoomIn() const;
    bool canZoomOut() const;
    double currentScale() const;
    QRectF visibleSceneRect() const;
    // Shows the rectangle whole, keeping the aspect ratio; automatic zoom is left as it is.
    void zoomToRect(const QRectF &rect);
    // Fits the selected items with a margin, within the scene; nothing without a selection.
    void zoomToSelection();
    // Fits the selected items with a wide margin (after selecting the items of one status).
    void zoomToSelectionWide();
    // One step of a pinch gesture of the given scale factor: in above 1, out otherwise, within the
    // limits. True when the view zoomed.
    bool pinchStep(double scaleFactor);

    // Keyboard navigation from the first selected item; nothing during a run or without a selection.
    void selectNodeAbove();
    void selectNodeBelow();
    void selectFirstInputNode();
    void selectFirstOutputNode();

    // Forgets the tooltip shown, so that the next hover builds its text anew.
    void resetToolTip();
    GraphPaneToolTip *graphToolTip() const { return m_toolTip.get(); }

    // The lens: at most 450 x 225 pixels around the pointer, less in a small viewport.
    bool isMagnifying() const { return m_magnify; }
    static QSize lensSize(const QSize &viewport);
    // The area repainted for the lens around a pointer position (452 x 227 pixels).
    static QRect lensArea(const QPoint &position);
    void updateLensArea();

    // A run locks the canvas, and the lock takes the keyboard focus from it: before the lock it
    // notes whether it has the focus; after, once the run has ended, it takes the focus back, or
    // takes it when it was clicked while locked, as a click on it takes the focus at other times.
    void runStarting();
    void runFinished();

    // The hint painted on a canvas without items.
    static QString emptyCanvasText();

    // The right-click menu at a viewport position, after applying the click to the selection. Runs
    // modally.
    void showContextMenu(const QPoint &pos);
    // The same menu, built but not run; the caller owns it.
    QMenu *createContextMenu(const QPoint &pos);
    // The menu of transforms that a typed letter (or a space) opens at a screen position; modal.
    void showTypedTransformMenu(const QString &typed, const QPoint &globalPos);
    // The same menu, filtered but not run; null when the selection takes no transform. The caller
    // owns it.
    TypeableMenu *createTypedTransformMenu(const QString &typed, const QPoint &globalPos);
    // Whether copying a table of this size asks first (1,000,000 cells or more).
    static bool copyNeedsConfirmation(int rows, int columns);
    // Previews the table of the up-to-date item under the pointer.
    void previewDataUnderCursor();
    void previewDataAt(const QPoint &globalPos);

public slots:
    void onAutoZoom();
    void onZoomToFit();
    void onZoomIn(int sensitivity = 5);
    void onZoomOut(int sensitivity = 5);
    void onNodesAdded();
    void onNodesDeleted();
    void onMagnifyUnderCursor(bool on);
    void onCopyDataSelected();

signals:
    // After every change of the zoom made here.
    void zoomButtonClicked();
    // A character typed on the canvas while exactly one note is selected.
    void typedCharInNote(QChar c);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void fitScene();
    void scaleBy(double factor);
    void zoomWheelStep(int delta);
    void selectAndShow(Node *target);
    Node *firstSelectedNode() const;
    bool hasNodes() const;
    void paintLens();

    CanvasHost *m_host = nullptr;
    bool m_autoZoom = true;
    std::unique_ptr<GraphPaneToolTip> m_toolTip;
    bool m_magnify = false;
    QPoint m_mousePos;
    bool m_mouseInside = true;
    bool m_focusedBeforeRun = false;
    bool m_pressedInRun = false;
    QBitmap m_lensMask;
    QPixmap m_lensPixmap;
};
