/*
 * Routes busy notices to the installed indicator or to a silent one whose begin and end do
 * nothing. A destroyed indicator uninstalls itself.
 */
#include "graph/BusyIndicator.h"

namespace {

BusyIndicator *s_current = nullptr;

} // namespace

BusyIndicator::~BusyIndicator()
{
    if (s_current == this)
        s_current = nullptr;
}

void BusyIndicator::begin()
{
}

void BusyIndicator::end()
{
}

BusyIndicator *BusyIndicator::current()
{
    static BusyIndicator silent;
    return s_current ? s_current : &silent;
}

void BusyIndicator::setCurrent(BusyIndicator *indicator)
{
    s_current = indicator;
}
