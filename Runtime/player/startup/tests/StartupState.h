// What the test program's start-up left: whether each step succeeded, the data written,
// the messages logged and how often the hooks it installed ran.
#pragma once

#include <string>
#include <vector>

struct StartupState
{
    bool dataWritten = false;
    bool engineStarted = false;
    bool graphicsStarted = false;
    bool firstLevelLoaded = false;
    int framesRun = 0;
    std::string bundleFolder;
    std::vector<std::string> errors;
    // The time manager's frame count when a background job's main-thread continuation ran
    // (-1: it did not run on the main thread).
    int continuationFrame = -1;
    // Calls of the hooks in slots 0, 1, 6, 10, 11 and 19.
    int hookCalls[6] = {};
};

extern StartupState gStartup;
// The stack-trace settings the test's player settings hold, per log type.
extern const int kStoredStackTraceTypes[6];
extern const int kFilledSlots[6];
