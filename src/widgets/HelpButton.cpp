/*
 * Both constructors share setUp(), and a click asks for whatever topic() returns at that moment.
 */
#include "widgets/HelpButton.h"

#include "graph/Node.h"
#include "widgets/HelpRequest.h"

HelpButton::HelpButton(QWidget *parent, const QString &topic) : QToolButton(parent), m_topic(topic)
{
    setUp();
}

HelpButton::HelpButton(QWidget *parent, Node *node) : QToolButton(parent), m_node(node)
{
    setUp();
}

void HelpButton::setUp()
{
    setAutoRaise(true);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QToolButton::clicked, this, &HelpButton::onClicked);
}

QString HelpButton::topic() const
{
    // If the node has been deleted, m_topic is used; it is empty for a button made from a node, so
    // the request is ignored.
    return m_node ? m_node->helpTopic() : m_topic;
}

void HelpButton::onClicked()
{
    requestHelpTopic(this, topic());
}
