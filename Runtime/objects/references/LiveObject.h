// The engine's rule for calling out, and the reference that carries it.
//
// After any call out to a script, a message receiver or a user delegate, the caller holds
// no pointer or reference it took before the call: the callee may have destroyed that
// object, its GameObject, its parent or any asset, immediately or through a batch already
// freed. What the caller still needs after the call it resolves again, by instance id (or
// its own handle), and it stops when that is gone.
//
// LiveObject<T> is that resolution: taken before the call, asked after it. It holds the
// instance id and the address the object had, never touches the object itself (no member
// call, no cast of a freed pointer), and answers null once the object was destroyed, even
// after its memory was freed. Instance ids are never reused, so a later object at the same
// address does not answer for it.
#pragma once

#include <cstdint>

#include "Runtime/objects/BaseObject.h"

template <class T> class LiveObject
{
public:
    explicit LiveObject(T& object) : m_Object(&object), m_InstanceID(object.GetInstanceID()) {}
    // A null pointer gives a reference that is never alive.
    explicit LiveObject(T* object) : m_Object(object), m_InstanceID(object != nullptr ? object->GetInstanceID() : 0) {}

    // The object while it exists, else null.
    T* Get() const
    {
        Object* found = Object::IDToPointer(m_InstanceID);
        return found != nullptr && found == m_Object ? static_cast<T*>(found) : nullptr;
    }
    bool Alive() const { return Get() != nullptr; }
    // The id it was taken with (0 for a null object).
    int32_t GetInstanceID() const { return m_InstanceID; }

private:
    // Converted while the object was alive; compared afterwards, never dereferenced.
    const Object* m_Object;
    int32_t m_InstanceID;
};
