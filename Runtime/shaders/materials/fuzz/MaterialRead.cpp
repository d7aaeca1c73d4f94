// Feeds arbitrary bytes as the stored form of a material (saved property maps, tags,
// keywords), read with the plain, byte-swapped or checked reader (chosen by the first
// byte), then woken on the null device, written back and destroyed. Whatever the bytes
// hold, nothing is read outside them and the material stays usable.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/objects/transfer/TransferUtility.h"
#include "Runtime/serialization/cache/MemoryCacheReader.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"
#include "Runtime/serialization/typetree/TypeTree.h"
#include "Runtime/shaders/materials/Material.h"

namespace {
TypeTree* s_Tree = nullptr;

Material* NewMaterial()
{
    return static_cast<Material*>(
        CreateObjectByClassID(Material::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ExecuteInitCallbacks();
    RegisterEngineClasses();
    InitializeClassRegistry();
    InitializeMessageRegistry();
    InitializeManagerContext();
    CallClassInitializeCallbacks();
    static GfxDeviceNull device;
    SetGfxDevice(&device);
    Material* material = NewMaterial();
    s_Tree = new TypeTree(kMemLabelTempAlloc);
    GenerateTypeTree(*material, *s_Tree, 0);
    DestroySingleObject(material);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t mode = data[0] % 3;
    dynamic_array<uint8_t> stored(kMemLabelTempAlloc);
    stored.resize_uninitialized(size - 1);
    if (size > 1)
        std::memcpy(stored.data(), data + 1, size - 1);

    Material* material = NewMaterial();
    MemoryCacheReader source(stored);
    if (mode == 0) {
        StreamReadTransfer transfer(0, kMemLabelTempAlloc);
        transfer.GetCacheReader().InitRead(source, 0, stored.size());
        material->Transfer(transfer);
        transfer.GetCacheReader().EndRead();
    } else if (mode == 1) {
        SwappedStreamReadTransfer transfer(kTransferSwapEndianess, kMemLabelTempAlloc);
        transfer.GetCacheReader().InitRead(source, 0, stored.size());
        material->Transfer(transfer);
        transfer.GetCacheReader().EndRead();
    } else {
        CheckedReadTransfer transfer;
        BufferedCacheReader& reader =
            transfer.Setup(0, kMemLabelTempAlloc, 0, static_cast<int32_t>(stored.size()), s_Tree->Root());
        reader.InitRead(source, 0, stored.size());
        material->Transfer(transfer);
        reader.EndRead();
    }
    material->AwakeAfterLoad(0);
    material->SetFloat(FastPropertyName("_VorlaFuzz").GetIndex(), 1.0f);
    material->EnableKeyword("VORLA_FUZZ");

    dynamic_array<uint8_t> written(kMemLabelTempAlloc);
    {
        MemoryCacheWriter sink(written);
        StreamWriteTransfer transfer(0);
        transfer.GetCacheWriter().InitWrite(sink);
        material->Transfer(transfer);
        transfer.GetCacheWriter().CompleteWriting();
    }
    DestroySingleObject(material);
    return 0;
}
