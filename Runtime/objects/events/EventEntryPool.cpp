#include "Runtime/objects/events/EventEntryPool.h"

#include "Runtime/foundation/pool/MemoryPool.h"
#include "Runtime/foundation/startup/StaticObjectHolder.h"

namespace {
class EventManagerPool : public MemoryPool
{
public:
    EventManagerPool() : MemoryPool(kEventEntryBlockSize, kEventEntryBubbleSize, kMemLabelPoolAlloc, 16) {}
};

// A function-local holder, so that objects made by other static initialisers find it.
StaticObject<EventManagerPool>& EventPoolHolder()
{
    static StaticObject<EventManagerPool> holder(kMemLabelManager, "Objects", "EventManager",
                                                 StaticObjectHolder::kCreateAtStartup, 0);
    return holder;
}

[[maybe_unused]] StaticObject<EventManagerPool>& s_EventPoolHolder = EventPoolHolder();
} // namespace

MemoryPool* GetEventEntryPool()
{
    return EventPoolHolder().Get();
}

void* AllocateEventEntryBlock()
{
    StaticObject<EventManagerPool>& holder = EventPoolHolder();
    if (holder.Get() == nullptr)
        holder.Create();
    return holder.Get()->Allocate();
}

void FreeEventEntryBlock(void* block)
{
    if (MemoryPool* pool = GetEventEntryPool())
        pool->Deallocate(block);
}
