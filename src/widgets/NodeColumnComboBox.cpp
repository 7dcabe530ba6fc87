/*
 * Fills the combo from a graph node, putting an empty sample beside the extra first name so that
 * names and samples stay aligned.
 */
#include "widgets/NodeColumnComboBox.h"

#include "data/SignalsBlocker.h"
#include "graph/Node.h"

NodeColumnComboBox::NodeColumnComboBox(QWidget *parent) : ColumnComboBox(parent)
{
    setNode(nullptr);
    setCurrentIndex(0);
}

void NodeColumnComboBox::setNode(const Node *node)
{
    SignalsBlocker blocker;
    blocker.add(this);
    const int previous = currentIndex();
    const int previousCount = count();
    QStringList names{tr("<None selected>")};
    QStringList samples{QString()};
    if (node) {
        names += node->columnNames();
        samples += node->columnSamples(3, 20);
    }
    // The entry is kept by position, not name; an empty combo reports -1 and gets entry 0.
    const int index = previous >= 0 && previous < previousCount ? previous : 0;
    setItems(names, samples, index);
}
