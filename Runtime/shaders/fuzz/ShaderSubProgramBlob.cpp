// Feeds arbitrary bytes as the decompressed sub-program blob of a stored shader whose text
// names blob entries 0-3 (two variants per stage): the bytes are compressed, stored in the
// shader's layout, read back with the stream reader and parsed at awake on the null device.
// Whatever the entries hold, the shader loads (from its text records where they fail).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/serialization/cache/MemoryCacheReader.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"
#include "Runtime/shaders/assets/Shader.h"

namespace {
const char kText[] = "Shader \"Vorla/Fuzz\" { SubShader { Pass {"
                     " Program \"vp\" { SubProgram { GpuProgramIndex 0 } SubProgram { GpuProgramIndex 2 } }"
                     " Program \"fp\" { SubProgram { GpuProgramIndex 1 } SubProgram { GpuProgramIndex 3 } } } } }";

// The stored text part of the shader (name, text, path), written once.
dynamic_array<uint8_t>* s_TextPart = nullptr;

void Append(dynamic_array<uint8_t>& out, const void* data, size_t size)
{
    const size_t at = out.size();
    out.resize_uninitialized(at + size);
    if (size != 0)
        std::memcpy(out.data() + at, data, size);
}

void AppendWord(dynamic_array<uint8_t>& out, uint32_t value)
{
    Append(out, &value, 4);
}

void Align(dynamic_array<uint8_t>& out)
{
    while (out.size() % 4 != 0)
        out.push_back(0);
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
    SetGfxDevice(VorlaNew<GfxDeviceNull>(kMemLabelGfxDevice));

    // A shader writes its text part, then 16 bytes: no blob, no dependencies, baked.
    Shader* shader =
        static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    shader->TextAsset::SetScript(EngineString(kText), false);
    s_TextPart = new dynamic_array<uint8_t>(kMemLabelTempAlloc);
    MemoryCacheWriter sink(*s_TextPart);
    StreamWriteTransfer transfer(0);
    transfer.GetCacheWriter().InitWrite(sink);
    shader->Transfer(transfer);
    transfer.GetCacheWriter().CompleteWriting();
    s_TextPart->resize_uninitialized(s_TextPart->size() - 16);
    DestroySingleObject(shader);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> blob(kMemLabelTempAlloc);
    Append(blob, data, size);
    const dynamic_array<uint8_t> compressed = CompressSubProgramBlob(blob);

    dynamic_array<uint8_t> stored(*s_TextPart);
    AppendWord(stored, static_cast<uint32_t>(size));
    AppendWord(stored, static_cast<uint32_t>(compressed.size()));
    Append(stored, compressed.data(), compressed.size());
    Align(stored);
    AppendWord(stored, 0); // dependencies
    stored.push_back(1);   // baked
    Align(stored);

    Shader* shader =
        static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    MemoryCacheReader source(stored);
    StreamReadTransfer transfer(0, kMemLabelTempAlloc);
    transfer.GetCacheReader().InitRead(source, 0, stored.size());
    shader->Transfer(transfer);
    transfer.GetCacheReader().EndRead();
    shader->AwakeOnLoadingThread();
    shader->AwakeAfterLoad(0);
    // The text has both stages: the entries decide only which variants exist.
    if (shader->HasSubProgramBlob() || std::strcmp(shader->GetName(), "Vorla/Fuzz") != 0)
        __builtin_trap();
    DestroySingleObject(shader);
    return 0;
}
