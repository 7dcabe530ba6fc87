#include "io/LargeReadMemory.h"

#include <cstdlib>

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace {

constexpr long long minimumBytes = 64LL << 20;
constexpr int growthStep = 64 << 20;
constexpr int defaultTopPad = 128 * 1024;
constexpr std::uintptr_t hugePage = std::uintptr_t(2) << 20;

char *currentBreak()
{
    return static_cast<char *>(sbrk(0));
}

} // namespace

LargeReadMemory::LargeReadMemory(long long expectedBytes)
{
    if (expectedBytes < minimumBytes)
        return;
    m_active = mallopt(M_TOP_PAD, growthStep) == 1;
    m_advisedEnd = currentBreak();
}

LargeReadMemory::~LargeReadMemory()
{
    if (!m_active)
        return;
    poll();
    mallopt(M_TOP_PAD, defaultTopPad);
}

void LargeReadMemory::poll()
{
    if (!m_active)
        return;
    char *end = currentBreak();
    if (end <= m_advisedEnd)
        return;
    // Whole huge pages of the new part of the heap only.
    const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(m_advisedEnd) + hugePage - 1) & ~(hugePage - 1);
    const std::uintptr_t to = reinterpret_cast<std::uintptr_t>(end) & ~(hugePage - 1);
    if (to > from)
        madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
    m_advisedEnd = end;
}

#else

LargeReadMemory::LargeReadMemory(long long) {}
LargeReadMemory::~LargeReadMemory() = default;
void LargeReadMemory::poll() {}

#endif
