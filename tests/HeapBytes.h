#pragma once

#include <QtGlobal>

#include <malloc.h>

// Bytes the allocator has handed out and not taken back, over every arena: what a structure
// holds, read before and after it is made, without a timed measure.
inline qint64 heapBytesInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks) + qint64(info.hblkhd);
}
