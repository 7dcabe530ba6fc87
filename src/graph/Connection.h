#pragma once

#include <QGraphicsItem>
#include <QList>
#include <QPainterPath>
#include <QPolygonF>

class Node;

// The arrow that carries one node's table into another. It is registered in both nodes' lists
// and lays itself out: arrows meeting one side of a box are spread along it in the order of
// their directions, each an S-shaped curve with straight stubs and a triangular head.
//
// The arrow keeps the few points its layout finds and makes its path of them when asked (to paint
// it, to hit it): a document may hold a hundred thousand arrows that no view ever shows, and a
// path held by each weighs some hundreds of bytes more than its points.
class Connection : public QGraphicsItem
{
public:
    enum { Type = UserType + 16 };

    Connection(Node *start, Node *end);
    ~Connection() override;

    int type() const override { return Type; }

    Node *startNode() const { return m_start; }
    Node *endNode() const { return m_end; }
    Node *node(int which) const;
    int startNodeId() const;
    int endNodeId() const;
    void setHovered(bool hovered);
    double startOffset() const { return m_startOffset; }
    double endOffset() const { return m_endOffset; }
    double startStub() const { return m_startStub; }
    double endStub() const { return m_endStub; }
    // The head: [tip, one corner, the other, tip]; empty until the arrow is laid out.
    QPolygonF arrowHead() const;
    // The curve and the head, as the arrow is drawn; empty until it is laid out.
    QPainterPath path() const;

    // Unregisters itself from both nodes (a transform then forgets the options bound to the
    // start node) and deletes itself.
    void removeAndDelete();
    // Forgets both nodes without telling them, for a scene deleting everything: what is left of
    // the connection then points at nothing, whichever of its items goes first.
    void releaseNodes()
    {
        m_start = nullptr;
        m_end = nullptr;
    }

    static void spreadAttachments(const QList<Node *> &nodes);
    static void spreadAttachmentsOf(Node *node);
    void updatePath();

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    QPainterPath shape() const override;

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;

private:
    // Where the layout put the arrow, in the arrow's coordinates.
    struct Layout
    {
        QPointF start;        // the curve leaves the start item here
        QPointF startControl; // the end of the stub leaving the start item
        QPointF endControl;   // the end of the stub reaching the end item
        QPointF tip;          // the head's point, at the end item
        QPointF headCorner1;
        QPointF headCorner2;
    };
    QColor drawColor() const;
    static QPainterPath pathOf(const Layout &layout);
    static QPainterPath shapeOf(const QPainterPath &path);

    Node *m_start = nullptr;
    Node *m_end = nullptr;
    Layout m_layout;
    // The outline's extent, found once per layout: the scene asks for it far more often than the
    // arrow moves.
    QRectF m_bounds;
    double m_startOffset = 0;
    double m_endOffset = 0;
    // The stubs' lengths are whole numbers (see spreadAttachments): held as such, with the flags
    // beside them, an arrow takes 192 bytes, the size the heap hands out, where 200 took 224.
    int m_startStub = 0;
    int m_endStub = 0;
    bool m_hovered = false;
    bool m_laidOut = false;
};

// A triangular arrow head at the end of line: [tip, P1, P2, tip]; baseMiddle, when given,
// receives the middle of the head's base. Angles use the program's own half turn of 3.1412.
QPolygonF arrowHeadPolygon(const QLineF &line, double openingAngle, double sideLength, QPointF *baseMiddle = nullptr);

// The program's values for a full and a half turn (not 2π and π; layouts rely on them).
constexpr double FullTurn = 6.2824;
constexpr double HalfTurn = 3.1412;
