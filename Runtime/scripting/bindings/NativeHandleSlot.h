// The record behind a managed handle class (a managed object whose first field holds the
// address of a native record it owns or views): the slot itself, the record or the "GetRef"
// null-reference exception, and the clean-up that frees an owned record once.
#pragma once

#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"

template <class T> T*& NativeHandleSlot(ScriptingObjectPtr handle)
{
    return *static_cast<T**>(ManagedObjectUnbox(handle));
}

// A null handle or a handle without record throws System.NullReferenceException "GetRef".
template <class T> T& NativeHandleOrThrow(ScriptingObjectPtr handle)
{
    if (handle == nullptr || NativeHandleSlot<T>(handle) == nullptr)
        ThrowManagedNullReferenceException("GetRef");
    return *NativeHandleSlot<T>(handle);
}

// A raw record pointer handed to a static call; null throws "GetRef".
template <class T> T& NativeRecordOrThrow(void* record)
{
    if (record == nullptr)
        ThrowManagedNullReferenceException("GetRef");
    return *static_cast<T*>(record);
}

// Stores a new record (label kMemLabelNewDelete) in the handle's slot.
template <class T> void NativeHandleInit(ScriptingObjectPtr self)
{
    if (self == nullptr)
        ThrowManagedNullReferenceException("GetRef");
    NativeHandleSlot<T>(self) = VorlaNew<T>(kMemLabelNewDelete);
}

// Clears the slot before the free, so a second call (an explicit one, then the finalizer's)
// frees nothing; a null handle frees nothing.
template <class T> void NativeHandleCleanup(ScriptingObjectPtr self)
{
    if (self == nullptr)
        return;
    T* record = NativeHandleSlot<T>(self);
    NativeHandleSlot<T>(self) = nullptr;
    if (record != nullptr)
        VorlaDelete(record, kMemLabelNewDelete);
}
