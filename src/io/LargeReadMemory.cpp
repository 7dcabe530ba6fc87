#include "io/LargeReadMemory.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace {

// Reads expecting at least this many bytes of table are large.
constexpr long long minimumBytes = 64LL << 20;

std::atomic<void (*)()> firstLargeReadHook{nullptr};

void largeReadBegins(long long expectedBytes)
{
    if (expectedBytes < minimumBytes)
        return;
    static std::once_flag once;
    if (void (*hook)() = firstLargeReadHook.load(std::memory_order_acquire))
        std::call_once(once, hook);
}

std::atomic<long long> hugePageBytes{0};
std::atomic<long long> givenBackBytes{0};

} // namespace

bool LargeReadMemory::isLarge(long long expectedBytes)
{
    return expectedBytes >= minimumBytes;
}

long long AdvisedMemory::hugePageBytesAdvised()
{
    return hugePageBytes.load();
}

long long bytesGivenBack()
{
    return givenBackBytes.load();
}

void setFirstLargeReadHook(void (*hook)())
{
    firstLargeReadHook.store(hook, std::memory_order_release);
}

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <set>

namespace {

constexpr long long growthStep = 64LL << 20;
// The heap grows at most this much at once, however large the estimate.
constexpr long long maximumStep = 1LL << 30;
constexpr int defaultTopPad = 128 * 1024;
constexpr int defaultMmapThreshold = 128 * 1024;
// Blocks up to this size (row lists, lookup tables) come from the advised heap too rather than
// from mappings of their own, whose 4 KiB pages no advice reaches.
constexpr int largeBlock = 32 << 20;
constexpr std::uintptr_t hugePage = std::uintptr_t(2) << 20;

constexpr std::uintptr_t upToHugePage(std::uintptr_t value)
{
    return (value + hugePage - 1) & ~(hugePage - 1);
}

constexpr std::uintptr_t downToHugePage(std::uintptr_t value)
{
    return value & ~(hugePage - 1);
}

char *currentBreak()
{
    return static_cast<char *>(sbrk(0));
}

// The C library's heaps of threads other than the first: mappings of this size, aligned to it.
constexpr std::uintptr_t threadHeapBytes = std::uintptr_t(64) << 20;

} // namespace

LargeReadMemory::LargeReadMemory(long long expectedBytes, Heap heap)
{
    largeReadBegins(expectedBytes);
    if (expectedBytes < minimumBytes)
        return;
    if (heap == Heap::Threads) {
        // The threads' heaps grow in whole steps too (at most one mapping of theirs at a time),
        // large blocks come from them rather than from mappings of their own, and
        // adviseThreadHeap() advises them. The main heap, which holds only the text in flight,
        // is not advised: its pages stay small.
        m_threadsOnly = mallopt(M_TOP_PAD, int(threadHeapBytes)) == 1;
        if (m_threadsOnly)
            mallopt(M_MMAP_THRESHOLD, largeBlock);
        return;
    }
    // One step of the expected size: the heap grows once, and the whole step is advised before
    // the table touches it.
    const long long step = std::min(std::max(expectedBytes, growthStep), maximumStep);
    m_active = mallopt(M_TOP_PAD, int(step)) == 1;
    if (!m_active)
        return;
    mallopt(M_MMAP_THRESHOLD, largeBlock);
    m_advisedEnd = currentBreak();
    // A request just larger than the free top of the heap makes it grow by the step now; freed at
    // once, it leaves the step as free top, which is advised here while still untouched.
    const struct mallinfo2 info = mallinfo2();
    if (info.keepcost + 4096 < size_t(largeBlock)) {
        void *grow = malloc(info.keepcost + 4096);
        free(grow);
    }
    poll();
}

LargeReadMemory::~LargeReadMemory()
{
    if (m_threadsOnly) {
        mallopt(M_TOP_PAD, defaultTopPad);
        mallopt(M_MMAP_THRESHOLD, defaultMmapThreshold);
    }
    if (!m_active)
        return;
    poll();
    mallopt(M_TOP_PAD, defaultTopPad);
    mallopt(M_MMAP_THRESHOLD, defaultMmapThreshold);
}

void LargeReadMemory::poll()
{
    if (!m_active)
        return;
    char *end = currentBreak();
    if (end <= m_advisedEnd)
        return;
    // Whole huge pages of the new part of the heap only.
    const std::uintptr_t from = upToHugePage(reinterpret_cast<std::uintptr_t>(m_advisedEnd));
    const std::uintptr_t to = downToHugePage(reinterpret_cast<std::uintptr_t>(end));
    if (to > from)
        madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
    m_advisedEnd = end;
}

namespace {

// The threads' heaps advised so far, by their start.
std::mutex advisedMutex;
std::set<std::uintptr_t> advisedHeaps;

} // namespace

void LargeReadMemory::adviseThreadHeap()
{
    void *probe = malloc(64);
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(probe);
    free(probe);
    // The main heap lies below the program break and is advised by poll().
    if (address <= reinterpret_cast<std::uintptr_t>(currentBreak()))
        return;
    const std::uintptr_t heap = address & ~(threadHeapBytes - 1);
    {
        std::lock_guard<std::mutex> lock(advisedMutex);
        if (!advisedHeaps.insert(heap).second)
            return;
    }
    // Parts of the range beyond the heap's mapping are refused; the heap itself is advised.
    madvise(reinterpret_cast<void *>(heap), threadHeapBytes, MADV_HUGEPAGE);
}

void LargeReadMemory::endThreadHeapAdvice()
{
    // What other threads allocate on these heaps later (a transform's rows, a writer's blocks)
    // goes in small pages again: huge pages half filled on every thread would add tens of
    // megabytes beside a table of hundreds.
    std::lock_guard<std::mutex> lock(advisedMutex);
    for (std::uintptr_t heap : advisedHeaps)
        madvise(reinterpret_cast<void *>(heap), threadHeapBytes, MADV_NOHUGEPAGE);
    advisedHeaps.clear();
}

AdvisedMemory::AdvisedMemory(size_t bytes, bool hugePages)
{
    // Whole huge pages, on a boundary of one: the mapping has a huge page to spare.
    const size_t rounded = upToHugePage(bytes);
    void *mapped = mmap(nullptr, rounded + hugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return;
    const std::uintptr_t start = upToHugePage(reinterpret_cast<std::uintptr_t>(mapped));
    m_hugePages = hugePages && madvise(reinterpret_cast<void *>(start), rounded, MADV_HUGEPAGE) == 0;
    if (m_hugePages)
        hugePageBytes += static_cast<long long>(rounded);
    m_mapping = mapped;
    m_data = reinterpret_cast<char *>(start);
    m_size = rounded;
}

AdvisedMemory::~AdvisedMemory()
{
    if (m_mapping)
        munmap(m_mapping, m_size + hugePage);
}

void AdvisedMemory::giveBack(char *from, size_t bytes)
{
    giveBackPages(from, bytes);
}

void AdvisedMemory::prepare(char *from, size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(from) & ~(page - 1);
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(from) + bytes;
    // Refused by an older system: the pages then fault one by one as before.
    if (!m_hugePages && end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)from;
    (void)bytes;
#endif
}

void giveBackPages(char *from, size_t bytes)
{
    const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(from) + page - 1) & ~(page - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(from) + bytes) & ~(page - 1);
    if (end > begin && madvise(reinterpret_cast<void *>(begin), end - begin, MADV_DONTNEED) == 0)
        givenBackBytes += static_cast<long long>(end - begin);
}

#else

AdvisedMemory::AdvisedMemory(size_t bytes, bool) : m_data(static_cast<char *>(std::malloc(bytes))), m_size(m_data ? bytes : 0) {}
AdvisedMemory::~AdvisedMemory() { std::free(m_data); }
void AdvisedMemory::giveBack(char *, size_t) {}
void AdvisedMemory::prepare(char *, size_t) {}
void giveBackPages(char *, size_t) {}

LargeReadMemory::LargeReadMemory(long long expectedBytes, Heap)
{
    largeReadBegins(expectedBytes);
}
void LargeReadMemory::endThreadHeapAdvice() {}
void LargeReadMemory::adviseThreadHeap() {}
LargeReadMemory::~LargeReadMemory() = default;
void LargeReadMemory::poll() {}

#endif
