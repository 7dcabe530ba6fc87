#pragma once

#include <QPointer>
#include <QToolButton>

class Node;

// A small "?" button that shows a help topic: the topic of an item when it has one, else a fixed
// topic. Its owner sets the icon.
class HelpButton : public QToolButton
{
    Q_OBJECT

public:
    HelpButton(QWidget *parent, const QString &topic);
    HelpButton(QWidget *parent, Node *node);

    // The topic a click shows now.
    QString topic() const;

private slots:
    void onClicked();

private:
    void setUp();

    QString m_topic;
    QPointer<Node> m_node;
};
