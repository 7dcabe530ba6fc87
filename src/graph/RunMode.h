#pragma once

// The kinds of run the scene offers; passed by the caller, never stored.
enum RunMode {
    RunEverything = 0,
    RunChanges = 1,
    RunSelected = 2,
    RunBatch = 3
};
