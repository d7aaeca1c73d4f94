// Feeds arbitrary bytes to the 2D settings reader: the stored Physics2DSettings read with
// the stream reader in the file's own byte order and in the other one, repaired and woken
// as loading does, then every pair of layers is looked up in the collision matrix, as the
// contact filter does, and the tuning values are pushed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/physics/2d/Physics2DSettings.h"
#include "Runtime/serialization/cache/MemoryCacheReader.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"
#include "Runtime/serialization/transfer/StreamReadTransfer.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ExecuteInitCallbacks();
    RegisterEngineClasses();
    InitializeClassRegistry();
    return 0;
}

namespace {
template <class Transfer> void ReadSettings(dynamic_array<uint8_t>& bytes)
{
    Physics2DSettings* settings = static_cast<Physics2DSettings*>(
        CreateObjectByClassID(Physics2DSettings::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    settings->Reset();
    {
        MemoryCacheReader source(bytes);
        Transfer transfer(0, kMemLabelTempAlloc);
        transfer.GetCacheReader().InitRead(source, 0, bytes.size());
        settings->Transfer(transfer);
        transfer.GetCacheReader().EndRead();
    }
    settings->CheckConsistency();
    settings->AwakeAfterLoad(0);
    if (settings->m_LayerCollisionMatrix.size() < Physics2DSettings::kLayerCount)
        std::abort(); // the loaded matrix always covers every layer
    if (settings->m_VelocityIterations < 1 || settings->m_PositionIterations < 1 ||
        !(settings->m_TimeToSleep >= 0.0001f) || !(settings->m_MinPenetrationForPenalty <= 1.0f))
        std::abort(); // repaired values stay in range
    int ignored = 0;
    for (int a = 0; a < Physics2DSettings::kLayerCount; ++a)
        for (int b = 0; b < Physics2DSettings::kLayerCount; ++b)
            ignored += settings->GetIgnoreLayerCollision(a, b) ? 1 : 0;
    (void)ignored;
    DestroySingleObject(settings);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes(kMemLabelTempAlloc);
    bytes.AssignRange(data, data + size);
    ReadSettings<StreamReadTransfer>(bytes);
    ReadSettings<SwappedStreamReadTransfer>(bytes);
    return 0;
}
