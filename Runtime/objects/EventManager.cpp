#include "Runtime/objects/EventManager.h"

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/objects/events/EventEntryPool.h"

EventEntry* EventManager::AllocateEntry(ObjectEventCallback callback, void* userData, EventEntry* next)
{
    EventEntry* entry = static_cast<EventEntry*>(AllocateEventEntryBlock());
    entry->userData = userData;
    entry->next = next;
    entry->callback = callback;
    entry->refCount = 1;
    return entry;
}

void EventManager::ReleaseEntry(EventEntry* entry)
{
    if (__atomic_sub_fetch(&entry->refCount, 1, __ATOMIC_ACQ_REL) == 0)
        FreeEventEntryBlock(entry);
}

void EventManager::InvokeEvent(EventEntry* list, Object* sender, int eventType)
{
    if (list == nullptr)
        return;
    // The walk holds a reference on every entry it will visit, so an entry unlinked by a
    // callback (ahead of the walk or behind it) is skipped and freed when the walk passes it.
    dynamic_array<EventEntry*> entries(kMemLabelTempAlloc);
    for (EventEntry* entry = list; entry != nullptr; entry = entry->next) {
        __atomic_add_fetch(&entry->refCount, 1, __ATOMIC_ACQ_REL);
        entries.push_back(entry);
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        EventEntry* entry = entries[i];
        if (__atomic_load_n(&entry->refCount, __ATOMIC_ACQUIRE) > 1)
            entry->callback(entry->userData, sender, eventType);
        ReleaseEntry(entry);
    }
}

void EventManager::ReleaseList(EventEntry*& list)
{
    EventEntry* entry = list;
    list = nullptr;
    while (entry != nullptr) {
        EventEntry* next = entry->next;
        ReleaseEntry(entry);
        entry = next;
    }
}

void Object::AddEvent(ObjectEventCallback callback, void* userData)
{
    m_EventList = EventManager::AllocateEntry(callback, userData, m_EventList);
}

void Object::RemoveEvent(ObjectEventCallback callback, void* userData)
{
    for (EventEntry** link = &m_EventList; *link != nullptr; link = &(*link)->next) {
        EventEntry* entry = *link;
        if (entry->callback == callback && entry->userData == userData) {
            *link = entry->next;
            EventManager::ReleaseEntry(entry);
            return;
        }
    }
}

bool Object::HasEvent(ObjectEventCallback callback, void* userData) const
{
    for (const EventEntry* entry = m_EventList; entry != nullptr; entry = entry->next) {
        if (entry->callback == callback && entry->userData == userData)
            return true;
    }
    return false;
}

void Object::InvokeEvent(int eventType)
{
    EventManager::InvokeEvent(m_EventList, this, eventType);
}
