#include "data/ProcessMemory.h"

#include <QElapsedTimer>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::function<double()> &provider()
{
    static std::function<double()> current;
    return current;
}

// Value in kB of one "Name:   123 kB" line of the status text; 0 when absent.
long long statusField(const char *text, const char *name)
{
    const char *at = std::strstr(text, name);
    if (!at)
        return 0;
    return std::strtoll(at + std::strlen(name), nullptr, 10);
}

double readProcStatusGiB()
{
    // The descriptor stays open: a positioned read of it regenerates the text without the cost
    // of opening the file at every progress report.
    static int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char buffer[4096];
    const ssize_t length = ::pread(fd, buffer, sizeof(buffer) - 1, 0);
    if (length <= 0)
        return 0;
    buffer[length] = '\0';
    const long long kib = statusField(buffer, "RssAnon:") + statusField(buffer, "VmSwap:");
    return double(kib) / (1024.0 * 1024.0);
}

} // namespace

double processMemoryGiB()
{
    if (provider())
        return provider()();
    // Progress reports can come thousands of times a second; a figure a few milliseconds old is
    // as good for a limit counted in GiB.
    static QElapsedTimer age;
    static double cached = 0;
    if (!age.isValid() || age.elapsed() >= 5) {
        cached = readProcStatusGiB();
        age.start();
    }
    return cached;
}

void setProcessMemoryProvider(std::function<double()> replacement)
{
    provider() = std::move(replacement);
}
