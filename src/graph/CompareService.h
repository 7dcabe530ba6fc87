#pragma once

#include <QList>

class Node;
class QWidget;

// Opens the comparisons of the selected items. The scene asks through the current service, so that
// the program can show its dialogs and tests can record the requests; without a service installed
// nothing is shown.
class CompareService
{
public:
    virtual ~CompareService();

    // Modal comparison of the items' tables, row by row.
    virtual void compareDatasets(QWidget *parent, const QList<Node *> &nodes);
    // Modal comparison of the items' column names.
    virtual void compareHeaders(QWidget *parent, const QList<Node *> &nodes);

    // The service in use; never null.
    static CompareService *current();
    // Installs a service (not owned; null restores the silent default).
    static void setCurrent(CompareService *service);
};
