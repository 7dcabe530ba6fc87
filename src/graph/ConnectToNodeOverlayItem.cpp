/*
 * Hands its node to NodeOverlayItem and differs by its type.
 */
#include "graph/ConnectToNodeOverlayItem.h"

ConnectToNodeOverlayItem::ConnectToNodeOverlayItem(Node *node)
    : NodeOverlayItem(node)
{
}
