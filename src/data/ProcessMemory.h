#pragma once

#include <functional>

// The process's private memory in GiB: anonymous resident plus swapped memory from the proc
// filesystem. Asked at every progress report, so it is read cheaply; it never fails (0 when the
// figure cannot be read).
double processMemoryGiB();

// Replaces the figure, for tests; an empty function restores the real one.
void setProcessMemoryProvider(std::function<double()> provider);
