#pragma once

#include <QGraphicsObject>
#include <QPoint>
#include <QPointer>
#include <QString>

class QGraphicsItem;
class QGraphicsView;

// The hover tooltip of the graph view: the item under the pointer describes itself. The text of an
// item is built once and kept until reset, so that hovering on costs nothing.
class GraphPaneToolTip
{
public:
    explicit GraphPaneToolTip(QGraphicsView *view);
    virtual ~GraphPaneToolTip();

    // pos in the view's viewport, globalPos on the screen; detailed asks for the long form.
    void showAt(const QPoint &pos, const QPoint &globalPos, bool detailed);
    // Forgets the item and its text, so that the next hover builds the text anew.
    void reset();

    QGraphicsObject *item() const { return m_item; }
    QString text() const { return m_text; }

    // The text an item under the pointer shows; empty for items that pass the pointer on.
    static QString textFor(QGraphicsItem *item, bool detailed, bool *describes);

private:
    QGraphicsView *m_view;
    // Guarded: items come and go under the pointer (overlays on every hover), and a new item at a
    // freed item's address must not inherit its text.
    QPointer<QGraphicsObject> m_item;
    QString m_text;
};
