#pragma once

#include "graph/NodeOverlayItem.h"

// The button on a node's right edge that starts a new connection from it.
class ConnectFromNodeOverlayItem : public NodeOverlayItem
{
    Q_OBJECT

public:
    enum { Type = UserType + 7 };

    explicit ConnectFromNodeOverlayItem(Node *node);

    int type() const override { return Type; }
};
