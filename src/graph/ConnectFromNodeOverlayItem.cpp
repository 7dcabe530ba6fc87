/*
 * Hands its node to NodeOverlayItem and adds only its type.
 */
#include "graph/ConnectFromNodeOverlayItem.h"

ConnectFromNodeOverlayItem::ConnectFromNodeOverlayItem(Node *node)
    : NodeOverlayItem(node)
{
}
