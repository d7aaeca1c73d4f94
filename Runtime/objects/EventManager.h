// Listener entries attached to objects. An object's list links its entries from the
// most recently added; each entry is counted so that a walk over the list keeps every
// entry alive while callbacks add or remove listeners.
#pragma once

#include <cstdint>

#include "Runtime/objects/BaseObject.h"

struct EventEntry
{
    void* userData;
    EventEntry* next;
    ObjectEventCallback callback;
    int32_t refCount; // 1 while in a list, + 1 during an invocation
};

class EventManager
{
public:
    static EventEntry* AllocateEntry(ObjectEventCallback callback, void* userData, EventEntry* next);
    // Drops one reference; the entry's block is freed at 0.
    static void ReleaseEntry(EventEntry* entry);
    // Calls every entry of the list as it is now; entries removed by an earlier callback
    // of the same walk are skipped, entries added during the walk are not called.
    static void InvokeEvent(EventEntry* list, Object* sender, int eventType);
    // Releases every entry once and clears the list.
    static void ReleaseList(EventEntry*& list);
};
