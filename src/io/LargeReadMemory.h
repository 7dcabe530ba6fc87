#pragma once

#include <cstddef>

// Makes the heap grow in large steps backed by transparent huge pages while a large read fills
// a table, then restores the allocator's defaults. Reading a big file allocates hundreds of
// megabytes of small cells; with 4 KiB pages every first touch of fresh memory is a page fault,
// which on virtual machines costs more than parsing the file. The guard only advises the kernel:
// where huge pages are unavailable nothing changes.
//
// Call poll() now and then while the read runs (once per input chunk): it advises the memory the
// heap gained since the last call.
class LargeReadMemory
{
public:
    // Which heap the table grows on: the main one (a read on the calling thread) or those of
    // other threads (a read in blocks on several threads).
    enum class Heap { Main, Threads };
    explicit LargeReadMemory(long long expectedBytes, Heap heap = Heap::Main);
    ~LargeReadMemory();
    LargeReadMemory(const LargeReadMemory &) = delete;
    LargeReadMemory &operator=(const LargeReadMemory &) = delete;

    void poll();

    // The same for a thread other than the first: the C library gives each such thread heaps of
    // its own, mapped apart from the main one. Advises the heap the calling thread allocates
    // from now; call it now and then while the thread fills its part of a table.
    static void adviseThreadHeap();
    // Once the threads that filled a table are done: their heaps take small pages again.
    static void endThreadHeapAdvice();

    // Whether a read expecting this many bytes of table is large: it alone has its memory
    // advised, and its buffers take huge pages.
    static bool isLarge(long long expectedBytes);

private:
    bool m_active = false;
    bool m_threadsOnly = false;
    char *m_advisedEnd = nullptr;
};

// What the program's allocator is to do from the first large read on, set by the program as it
// starts (the library does not know which allocator the program links). The hook runs once, on
// the thread whose read first expects a large table, before the table's memory is taken.
void setFirstLargeReadHook(void (*hook)());

// The whole pages of [from, from + bytes), a part of a block that the caller alone holds and will
// not read again, go back to the system; they read as zeros if touched again.
void giveBackPages(char *from, size_t bytes);
// The bytes of the whole pages given back so far, by the process: for tests.
long long bytesGivenBack();

// A block of memory taken straight from the system for buffers that a read fills again and
// again, advised for huge pages where there are any and asked for: each fresh small page would
// cost a fault, and a read that starts many threads at once is held up by the faults of the
// thread feeding them. A huge page goes back to the system only once all of it is given back, so
// a small read's buffers keep small pages: each part given back goes at once, a few megabytes
// less beside its table. Freed whole with the object.
class AdvisedMemory
{
public:
    explicit AdvisedMemory(size_t bytes, bool hugePages = true);
    ~AdvisedMemory();
    AdvisedMemory(const AdvisedMemory &) = delete;
    AdvisedMemory &operator=(const AdvisedMemory &) = delete;

    // The whole pages of [from, from + bytes), a part of this memory no longer needed, go back to
    // the system; they read as zeros if touched again.
    void giveBack(char *from, size_t bytes);

    // In small pages, the pages of [from, from + bytes), about to be written, are made at once:
    // one call rather than a fault for each page. Nothing in huge pages, which fault rarely.
    void prepare(char *from, size_t bytes);

    // Null when the memory could not be had.
    char *data() const { return m_data; }
    size_t size() const { return m_size; }

    // Bytes of such memory advised for huge pages since the process started: for tests.
    static long long hugePageBytesAdvised();

private:
    void *m_mapping = nullptr;
    char *m_data = nullptr;
    size_t m_size = 0;
    bool m_hugePages = false;
};
