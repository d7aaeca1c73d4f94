#include "Runtime/player/RuntimeInitialization.h"

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/foundation/threads/CurrentThread.h"
#include "Runtime/serialization/filesystem/FileSystem.h"

namespace {
// Main thread only: start-up and shut-down run there.
bool s_Initialized = false;
bool s_CleanedUp = false;
} // namespace

void RuntimeInitialize(int argc, const char* const* argv)
{
    (void)argc;
    (void)argv;
    if (s_Initialized)
        return;
    s_Initialized = true;
    // The memory manager's per-thread set-up tells the main thread by this id.
    SetMainThreadID(GetCurrentThreadID());
    InitializeMemory();
    // The handler chain with its local handler; kept for the life of the process because
    // static clean-up may still touch files.
    GetFileSystem();
    ExecuteInitCallbacks();
}

void RuntimeCleanup()
{
    if (!s_Initialized || s_CleanedUp)
        return;
    s_CleanedUp = true;
    ExecuteCleanupCallbacks();
    GetMemoryManager().FrameMaintenance(true);
    // The log's reported-once keys, should the set still exist.
    ClearReportedOnceMessages();
    CleanupMemory();
}
