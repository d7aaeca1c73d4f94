// Collection of the objects reachable from an object through the references that
// collectors follow (meta flag 0x40). Ids are resolved with PPtrToObject, so stored
// objects are loaded when needed; the set ends cycles.
#pragma once

#include <cstdint>
#include <functional>
#include <set>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/memory/LabelledStlAllocator.h"
#include "Runtime/serialization/transfer/GenerateIDFunctor.h"

class Object;

typedef std::set<int32_t, std::less<int32_t>, LabelledStlAllocator<int32_t, kMemLabelTempAlloc>> InstanceIDSet;

class IDCollectorFunctor : public GenerateIDFunctor
{
public:
    explicit IDCollectorFunctor(InstanceIDSet& set);

    // An id met with meta flag 0x40 that resolves to an object not yet in the set joins
    // the set, and that object's references are visited in turn. The id is returned as is.
    int32_t GenerateInstanceID(int32_t instanceID, int32_t metaFlags) override;

private:
    // Objects whose references are still to be visited: a work list instead of recursion,
    // so that long chains cannot exhaust the stack.
    dynamic_array<Object*> m_Pending;
    InstanceIDSet& m_Set;
    bool m_Draining;
};

// Adds the object and everything it reaches through 0x40 references to the set.
void CollectReferencedIDs(Object& object, InstanceIDSet& set);
