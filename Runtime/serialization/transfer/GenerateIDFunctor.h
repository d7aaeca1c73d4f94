// Visitor of object references: receives each instance id with the current meta flags
// and returns the id to store (when the remap transfer writes back).
#pragma once

#include <cstddef>
#include <cstdint>

class GenerateIDFunctor
{
public:
    virtual ~GenerateIDFunctor() {}
    virtual int32_t GenerateInstanceID(int32_t instanceID, int32_t metaFlags) = 0;
};

// A remap table of (from, to) pairs sorted ascending by from, as cloning builds it.
struct InstanceIDRemapPair
{
    int32_t from;
    int32_t to;
};

class RemapFunctorTempRemapTable : public GenerateIDFunctor
{
public:
    RemapFunctorTempRemapTable(const InstanceIDRemapPair* pairs, size_t count) : m_Pairs(pairs), m_Count(count) {}

    // The mapped id, or the id unchanged when the table does not hold it.
    int32_t GenerateInstanceID(int32_t instanceID, int32_t metaFlags) override;
    // The same lookup: the pair for the id, or null.
    const InstanceIDRemapPair* Find(int32_t instanceID) const;

private:
    const InstanceIDRemapPair* m_Pairs;
    size_t m_Count;
};
