#pragma once

#include "graph/NodeOverlayItem.h"

// The button on a node's left edge that ends the connection being drawn at it.
class ConnectToNodeOverlayItem : public NodeOverlayItem
{
    Q_OBJECT

public:
    enum { Type = UserType + 8 };

    explicit ConnectToNodeOverlayItem(Node *node);

    int type() const override { return Type; }
};
