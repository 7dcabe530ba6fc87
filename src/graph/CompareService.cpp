/*
 * Passes comparison requests to the installed service, or to a silent one that ignores them. A
 * service uninstalls itself when destroyed, so current() is not left dangling.
 */
#include "graph/CompareService.h"

namespace {

CompareService *s_current = nullptr;

} // namespace

CompareService::~CompareService()
{
    if (s_current == this)
        s_current = nullptr;
}

void CompareService::compareDatasets(QWidget *, const QList<Node *> &)
{
}

void CompareService::compareHeaders(QWidget *, const QList<Node *> &)
{
}

CompareService *CompareService::current()
{
    static CompareService silent;
    return s_current ? s_current : &silent;
}

void CompareService::setCurrent(CompareService *service)
{
    s_current = service;
}
