#pragma once

#include <algorithm>
#include <limits>

// Room in a container for `needed` items. A container that must grow for them grows at least to
// twice its capacity, so that one filled by many calls, each asking room for its own few items,
// copies itself a few times in all: Qt's reserve of the exact size reallocates on every call.
// A first call on an empty container reserves exactly what it asks.
template <typename Container, typename Size>
void reserveGrowing(Container &container, Size needed)
{
    using Capacity = decltype(container.capacity());
    const Capacity capacity = container.capacity();
    if (needed <= Size(capacity))
        return;
    const Capacity most = std::numeric_limits<Capacity>::max();
    const Capacity doubled = capacity > most / 2 ? most : Capacity(2 * capacity);
    container.reserve(std::max(Capacity(needed), doubled));
}
