#pragma once

// The kinds of run the scene offers; passed by the caller, never stored.
enum RunMode {
    RunEverything = 0,
    RunChanges = 1,
    RunSelected = 2,
    RunBatch = 3
};

// Process-wide stop request. The stop command sets it; the run and the items' processing only
// read it. Whoever starts a run on the user's behalf clears it before and after the run.
extern bool stopRequested;
