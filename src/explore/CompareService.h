#pragma once

#include <QList>

class Node;
class QWidget;

// Opens the comparisons of the selected items. The scene asks through the current service, so
// that tests and other front ends can put their own in place of the modal dialogs.
class CompareService
{
public:
    virtual ~CompareService();

    // Modal comparison of the items' tables, row by row.
    virtual void compareDatasets(QWidget *parent, const QList<Node *> &nodes);
    // Modal comparison of the items' column names.
    virtual void compareHeaders(QWidget *parent, const QList<Node *> &nodes);

    // The service in use; never null (without one installed, the dialogs).
    static CompareService *current();
    // Installs a service (not owned; null restores the dialogs).
    static void setCurrent(CompareService *service);
};
