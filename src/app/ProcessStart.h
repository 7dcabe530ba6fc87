#pragma once

#ifdef MIROVANE_FAST_ALLOCATOR
#include "io/LargeReadMemory.h"

#include <mimalloc.h>

#include <cstdlib>
#endif

// Names the system's time zone file in TZ when TZ is unset, so that the C library reads it once.
// Unset, TZ makes it look at /etc/localtime again (a stat, under its lock) at every conversion of
// a local time, which Qt makes for every date it reads or writes: a column of dates spent most of
// its time there. Qt takes ":/etc/localtime" for the system's zone, so every date and time reads
// and shows as before. The one thing lost: a change of the system's zone while the program runs
// is noticed only at its next start. Returns whether TZ was set here. Call it before any thread
// starts (it changes the environment).
bool useSystemTimeZoneFile();

// What the program and each of its benchmarks set first thing in main, before any thread starts,
// so that the benchmarks measure the program's own conditions.
inline void startProcess()
{
#ifdef MIROVANE_FAST_ALLOCATOR
    // A large read frees and takes memory block after block. Memory freed goes back to the system
    // after a second rather than after a few milliseconds, so that the next block reuses its pages
    // instead of faulting on fresh ones. MIMALLOC_DECOMMIT_DELAY in the environment still decides.
    mi_option_set_default(mi_option_decommit_delay, 1000);
    // Where the system offers them, the heap's segments take 2 MiB pages: a large table's first
    // touch of fresh memory then faults once per 2 MiB rather than once per 4 KiB, which on some
    // machines costs more than the work itself (a document of a hundred thousand items opened in
    // half the time). It costs a few MiB of resident memory. MIMALLOC_LARGE_OS_PAGES still decides.
    mi_option_set_default(mi_option_large_os_pages, 1);
    // From the first large read on, every segment of the heap is committed whole when it is made,
    // the first of each thread too. The allocator otherwise commits a thread's first segment a
    // megabyte at a time, each step a change of the mapping's protection: the mapping is cut into
    // pieces too small for 2 MiB pages (so it faults once per 4 KiB), and each change waits on the
    // lock that every other thread's faults take. Most of a large table's memory comes from such
    // first segments (the threads that read and copy it), so its pages faulted one by one: a read
    // of a million rows faulted five times as often. The cost is resident memory: 2 MiB pages are
    // resident whole, some tens of MiB over a process, which a table of a million rows does not
    // notice but a file of a few megabytes would, so small reads keep the allocator's default.
    // MIMALLOC_EAGER_COMMIT_DELAY in the environment still decides.
    if (!std::getenv("MIMALLOC_EAGER_COMMIT_DELAY"))
        setFirstLargeReadHook([] { mi_option_set(mi_option_eager_commit_delay, 0); });
#endif
    useSystemTimeZoneFile();
}
