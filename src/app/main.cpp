#include "app/Startup.h"

#ifdef MIROVANE_FAST_ALLOCATOR
#include <mimalloc.h>
#endif

int main(int argc, char *argv[])
{
#ifdef MIROVANE_FAST_ALLOCATOR
    // A large read frees and takes memory block after block. Memory freed goes back to the system
    // after a second rather than after a few milliseconds, so that the next block reuses its pages
    // instead of faulting on fresh ones. MIMALLOC_DECOMMIT_DELAY in the environment still decides.
    mi_option_set_default(mi_option_decommit_delay, 1000);
#endif
    return runProgram(argc, argv);
}
