#pragma once

#include <memory>
#include <utility>
#include <vector>

// Leaves what it allocates uninitialised, so that a table of millions of entries is first touched
// by the threads that fill it rather than zeroed on one. Only for entries that are written before
// they are read.
template <typename T>
struct UninitialisedAllocator : std::allocator<T>
{
    template <typename U>
    struct rebind
    {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <typename U>
    UninitialisedAllocator(const UninitialisedAllocator<U> &) noexcept
    {
    }
    template <typename U>
    void construct(U *p) noexcept
    {
        ::new (static_cast<void *>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U *p, Args &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
};

// A vector whose resize leaves the new entries for the caller to fill.
template <typename T>
using FilledVector = std::vector<T, UninitialisedAllocator<T>>;
