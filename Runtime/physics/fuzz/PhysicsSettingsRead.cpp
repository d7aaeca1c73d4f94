// Feeds arbitrary bytes to the physics settings reader: the stored PhysicsManager read
// with the stream reader in the file's own byte order and in the other one, with the kit
// loaded, then awoken (gravity and bounce threshold to the scene, the default material
// resolved); every layer pair is then tested against the matrix it read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/physics/PhysicsManager.h"
#include "Runtime/physics/PhysicsWorld.h"
#include "Runtime/serialization/cache/MemoryCacheReader.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"
#include "Runtime/serialization/transfer/StreamReadTransfer.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ExecuteInitCallbacks();
    RegisterEngineClasses();
    InitializeClassRegistry();
    InitializeMessageRegistry();
    InitializeManagerContext();
    CallClassInitializeCallbacks();
    FinishMessageRegistration();
    if (!IsPhysicsKitLoaded())
        std::abort();
    return 0;
}

namespace {
template <class Transfer> void ReadPhysicsManager(dynamic_array<uint8_t>& bytes)
{
    PhysicsManager* manager = static_cast<PhysicsManager*>(
        CreateObjectByClassID(PhysicsManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    manager->Reset();
    {
        MemoryCacheReader source(bytes);
        Transfer transfer(0, kMemLabelTempAlloc);
        transfer.GetCacheReader().InitRead(source, 0, bytes.size());
        manager->Transfer(transfer);
        transfer.GetCacheReader().EndRead();
    }
    SetManagerInContext(ManagerContext::kPhysicsManager, manager);
    manager->AwakeAfterLoad(0);
    if (manager->GetLayerCollisionMatrix().size() < PhysicsManager::kLayerCount)
        std::abort(); // the layer test reads a word for every layer
    if (!(manager->GetDefaultContactOffset() > 0.0f) || manager->GetSolverIterationCount() < 1 ||
        manager->GetSolverIterationCount() > 255)
        std::abort();
    int ignored = 0;
    for (int a = 0; a < PhysicsManager::kLayerCount; ++a)
        for (int b = 0; b < PhysicsManager::kLayerCount; ++b)
            ignored += manager->GetIgnoreCollision(a, b) ? 1 : 0;
    (void)ignored;
    SetManagerInContext(ManagerContext::kPhysicsManager, nullptr);
    DestroySingleObject(manager);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes(kMemLabelTempAlloc);
    bytes.AssignRange(data, data + size);
    ReadPhysicsManager<StreamReadTransfer>(bytes);
    ReadPhysicsManager<SwappedStreamReadTransfer>(bytes);
    return 0;
}
