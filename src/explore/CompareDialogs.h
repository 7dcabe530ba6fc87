#pragma once

#include "graph/CompareService.h"

// The comparisons as the program shows them: modal dialogs over the given parent.
class CompareDialogs : public CompareService
{
public:
    void compareDatasets(QWidget *parent, const QList<Node *> &nodes) override;
    void compareHeaders(QWidget *parent, const QList<Node *> &nodes) override;
};
