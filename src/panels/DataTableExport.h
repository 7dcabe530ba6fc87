#pragma once

#include "io/TableWriter.h"

#include <QString>

class Node;
class QWidget;

// The panels' export of a node's table: the type comes from the path's extension (the user is
// asked over parent when the extension has none). Fails for an empty path, no node, no type or a
// failed write; the caller shows the outcome.
WriteResult writeDataTableToFile(QWidget *parent, const Node *node, const QString &path);
