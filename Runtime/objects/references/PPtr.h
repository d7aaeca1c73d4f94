// PPtr<T>: a typed object reference held as the target's instance id (never a raw
// pointer), so it survives loading and unloading. Resolving it goes through the
// instance-id map and, for stored objects, the persistent manager; the class test
// against T happens only when it is dereferenced as T.
#pragma once

#include <cstdint>
#include <cstdio>

#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/serialization/transfer/PPtrTransfer.h"

class Object;

// "PPtr<ClassName>" for a registered class id (the class's registered name).
const char* PPtrTypeStringForClass(int32_t classID, char* buffer, size_t size);

template <class T> class PPtr
{
public:
    PPtr() = default;
    explicit PPtr(int32_t instanceID) : m_InstanceID(instanceID) {}

    int32_t GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int32_t instanceID) { m_InstanceID = instanceID; }
    bool IsNull() const { return m_InstanceID == 0; }

    // The target as T, or null when it is absent or of another class.
    T* Get() const
    {
        Object* object = PPtrToObject(m_InstanceID);
        if (object == nullptr || !IsDerivedFrom(object, T::kClassID))
            return nullptr;
        return static_cast<T*>(object);
    }
    operator T*() const { return Get(); }
    T* operator->() const { return Get(); }

    bool operator==(const PPtr& other) const { return m_InstanceID == other.m_InstanceID; }
    bool operator!=(const PPtr& other) const { return m_InstanceID != other.m_InstanceID; }

    static const char* GetTypeString()
    {
        static char buffer[96];
        static const char* name = PPtrTypeStringForClass(T::kClassID, buffer, sizeof(buffer));
        return name;
    }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferPPtr(m_InstanceID, transfer);
    }

private:
    int32_t m_InstanceID = 0;
};
