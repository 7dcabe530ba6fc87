#pragma once

#include <QtGlobal>

#include <malloc.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MIROVANE_HEAP_OF_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define MIROVANE_HEAP_OF_SANITIZER 1
#endif
#ifdef MIROVANE_HEAP_OF_SANITIZER
#include <sanitizer/allocator_interface.h>
#endif

// Bytes the allocator has handed out and not taken back, over every arena: what a structure
// holds, read before and after it is made, without a timed measure. Under the address sanitizer,
// whose allocator the C library's counts do not see, the sanitizer's own count.
inline qint64 heapBytesInUse()
{
#ifdef MIROVANE_HEAP_OF_SANITIZER
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks) + qint64(info.hblkhd);
#endif
}
