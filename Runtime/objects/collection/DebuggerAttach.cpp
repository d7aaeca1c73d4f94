#include "Runtime/objects/collection/DebuggerAttach.h"

#include <atomic>
#include <cstdlib>

namespace {
std::atomic<bool> gGiveChanceToAttachDebugger{false};
} // namespace

void CheckGiveChanceToAttachDebugger()
{
    if (gGiveChanceToAttachDebugger.load(std::memory_order_relaxed))
        return;
    if (std::getenv("VORLA_GIVE_CHANCE_TO_ATTACH_DEBUGGER") != nullptr)
        gGiveChanceToAttachDebugger.store(true, std::memory_order_relaxed);
}

bool GetGiveChanceToAttachDebugger()
{
    return gGiveChanceToAttachDebugger.load(std::memory_order_relaxed);
}
