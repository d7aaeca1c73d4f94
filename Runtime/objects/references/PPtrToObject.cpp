#include "Runtime/objects/references/PPtrToObject.h"

#include "Runtime/objects/BaseObject.h"

namespace {
ReferenceLoaderFunction gReadObject = nullptr;
ReferenceLoaderFunction gProduceForReference = nullptr;
} // namespace

void SetReferenceLoaders(ReferenceLoaderFunction readObject, ReferenceLoaderFunction produceForReference)
{
    gReadObject = readObject;
    gProduceForReference = produceForReference;
}

Object* PPtrToObject(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    if (Object* object = Object::IDToPointer(instanceID))
        return object;
    return LoadObjectFromPersistentManager(instanceID);
}

Object* LoadObjectFromPersistentManager(int32_t instanceID)
{
    if (instanceID <= 0 || gReadObject == nullptr)
        return nullptr;
    return gReadObject(instanceID);
}

Object* ResolveReferenceWhileReading(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    if (gProduceForReference != nullptr)
        return gProduceForReference(instanceID);
    return FindObjectThreadSafe(instanceID, true);
}
