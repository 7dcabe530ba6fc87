#include "graph/UndoScope.h"

namespace {

bool stepOpen = false;
std::function<void(const QString &)> prepareHandler;
std::function<void()> finishHandler;

} // namespace

UndoScope::UndoScope(const QString &hint)
{
    start(hint);
}

UndoScope::~UndoScope()
{
    finish();
}

void UndoScope::start(const QString &hint)
{
    if (stepOpen)
        return;
    if (prepareHandler)
        prepareHandler(hint);
    stepOpen = true;
}

void UndoScope::finish()
{
    stepOpen = false;
    if (finishHandler)
        finishHandler();
}

bool UndoScope::isOpen()
{
    return stepOpen;
}

bool UndoScope::hasHandlers()
{
    return prepareHandler && finishHandler;
}

void UndoScope::setHandlers(std::function<void(const QString &)> prepare, std::function<void()> finish)
{
    prepareHandler = std::move(prepare);
    finishHandler = std::move(finish);
}
