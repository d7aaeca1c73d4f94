#include "Runtime/objects/transfer/IDCollectorFunctor.h"

#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/serialization/transfer/PPtrRemapTransfer.h"
#include "Runtime/serialization/typetree/TypeTree.h"

IDCollectorFunctor::IDCollectorFunctor(InstanceIDSet& set)
    : m_Pending(kMemLabelTempAlloc), m_Set(set), m_Draining(false)
{
}

int32_t IDCollectorFunctor::GenerateInstanceID(int32_t instanceID, int32_t metaFlags)
{
    if ((metaFlags & kMetaFlagCollectedRef) == 0 || instanceID == 0 || m_Set.count(instanceID) != 0)
        return instanceID;
    Object* object = PPtrToObject(instanceID);
    if (object == nullptr)
        return instanceID;
    m_Set.insert(instanceID);
    m_Pending.push_back(object);
    if (m_Draining)
        return instanceID;

    m_Draining = true;
    while (!m_Pending.empty()) {
        Object* next = m_Pending.back();
        m_Pending.pop_back();
        PPtrRemapTransfer transfer(kTransferNoFlags, false);
        transfer.SetGenerateIDFunctor(this);
        next->Transfer(transfer);
    }
    m_Draining = false;
    return instanceID;
}

void CollectReferencedIDs(Object& object, InstanceIDSet& set)
{
    IDCollectorFunctor collector(set);
    collector.GenerateInstanceID(object.GetInstanceID(), kMetaFlagCollectedRef);
}
