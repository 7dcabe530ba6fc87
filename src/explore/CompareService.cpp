/*
 * Hands callers the comparison service in use and supplies modal dialogs as the default behaviour.
 * An installed service takes precedence until another pointer replaces it.
 */
#include "explore/CompareService.h"

#include "explore/CompareDatasetsDialog.h"
#include "explore/CompareHeadersDialog.h"

namespace {

CompareService *s_current = nullptr;

} // namespace

CompareService::~CompareService() = default;

void CompareService::compareDatasets(QWidget *parent, const QList<Node *> &nodes)
{
    CompareDatasetsDialog dialog(parent, nodes);
    dialog.exec();
}

void CompareService::compareHeaders(QWidget *parent, const QList<Node *> &nodes)
{
    CompareHeadersDialog dialog(parent, nodes);
    dialog.exec();
}

CompareService *CompareService::current()
{
    static CompareService dialogs;
    return s_current ? s_current : &dialogs;
}

// The bare pointer is kept, so the service must outlive its installation.
void CompareService::setCurrent(CompareService *service)
{
    s_current = service;
}
