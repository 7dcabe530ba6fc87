#pragma once

#include <exception>

// The one exception type of the program: raised from a progress report when the user chooses to
// stop at the memory limit. It unwinds through the transform, the item and the run to the
// application's event barrier, which ends the program in order.
class MaxMemoryException : public std::exception
{
public:
    const char *what() const noexcept override { return "Maximum memory exceeded"; }
};
