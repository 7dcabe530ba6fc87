/*
 * Shows each comparison as a modal dialog on the stack, so a call returns only once the user
 * closes it.
 */
#include "explore/CompareDialogs.h"

#include "explore/CompareDatasetsDialog.h"
#include "explore/CompareHeadersDialog.h"

void CompareDialogs::compareDatasets(QWidget *parent, const QList<Node *> &nodes)
{
    CompareDatasetsDialog dialog(parent, nodes);
    dialog.exec();
}

void CompareDialogs::compareHeaders(QWidget *parent, const QList<Node *> &nodes)
{
    CompareHeadersDialog dialog(parent, nodes);
    dialog.exec();
}
