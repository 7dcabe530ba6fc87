#pragma once

#include <QGraphicsPathItem>
#include <QList>
#include <QPolygonF>

class Node;

// The arrow that carries one node's table into another. It is registered in both nodes' lists
// and lays itself out: arrows meeting one side of a box are spread along it in the order of
// their directions, each an S-shaped curve with straight stubs and a triangular head.
class Connection : public QGraphicsPathItem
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
    bool isHovered() const { return m_hovered; }
    void setHovered(bool hovered);
    double startOffset() const { return m_startOffset; }
    double endOffset() const { return m_endOffset; }
    double startStub() const { return m_startStub; }
    double endStub() const { return m_endStub; }
    QPolygonF arrowHead() const { return m_arrowHead; }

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

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    QPainterPath shape() const override;

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;

private:
    QColor drawColor() const;

    bool m_hovered = false;
    Node *m_start = nullptr;
    Node *m_end = nullptr;
    QPolygonF m_arrowHead;
    double m_startOffset = 0;
    double m_endOffset = 0;
    double m_startStub = 0;
    double m_endStub = 0;
};

// A triangular arrow head at the end of line: [tip, P1, P2, tip]; baseMiddle, when given,
// receives the middle of the head's base. Angles use the program's own half turn of 3.1412.
QPolygonF arrowHeadPolygon(const QLineF &line, double openingAngle, double sideLength, QPointF *baseMiddle = nullptr);

// The program's values for a full and a half turn (not 2π and π; layouts rely on them).
constexpr double FullTurn = 6.2824;
constexpr double HalfTurn = 3.1412;
