#pragma once

#include "widgets/ColumnComboBox.h"

class Node;

// A column combo filled from an item of the graph, with "<None selected>" as entry 0.
class NodeColumnComboBox : public ColumnComboBox
{
public:
    explicit NodeColumnComboBox(QWidget *parent = nullptr);

    // Refills the entries from the node's columns (only "<None selected>" without a node), keeping the
    // current entry when it still exists. Emits nothing.
    void setNode(const Node *node);
};
