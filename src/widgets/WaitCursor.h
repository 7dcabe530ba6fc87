#pragma once

// Shows the wait cursor while any WaitCursor is alive anywhere in the process. Nested guards set the
// cursor once, at the outermost construction, and remove it once, at the outermost destruction. A
// guard never removes an override cursor that another part of the program set. GUI thread only.
class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();

    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

    // The number of guards alive.
    static int nesting();

private:
    static void updateOverrideCursor();
};
