// Feeds arbitrary bytes to the input settings reader: the stored InputManager (its axes
// with their key names) read with the stream reader in the file's own byte order and in
// the other one, then awoken, which resolves every key name with KeyNameToCode. The
// resolved keys are pressed and each axis is read by its name as scripts do. The input's
// first line is also resolved as a key name by itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/player/input/InputManager.h"
#include "Runtime/player/input/KeyCodes.h"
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
template <class Transfer> void ReadInputManager(dynamic_array<uint8_t>& bytes)
{
    InputManager* input = static_cast<InputManager*>(
        CreateObjectByClassID(InputManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    input->Reset();
    {
        MemoryCacheReader source(bytes);
        Transfer transfer(0, kMemLabelTempAlloc);
        transfer.GetCacheReader().InitRead(source, 0, bytes.size());
        input->Transfer(transfer);
        transfer.GetCacheReader().EndRead();
    }
    input->AwakeAfterLoad(0);
    for (const InputAxis& axis : input->GetAxes()) {
        for (int32_t key : axis.keys)
            input->SetKeyState(key, true);
    }
    float total = 0.0f;
    for (const InputAxis& axis : input->GetAxes())
        total += input->GetAxis(axis.m_Name.c_str()) + (input->GetButton(axis.m_Name.c_str()) ? 1.0f : 0.0f);
    (void)total;
    DestroySingleObject(input);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t* lineEnd = static_cast<const uint8_t*>(std::memchr(data, '\n', size));
    const std::string name(reinterpret_cast<const char*>(data), lineEnd != nullptr ? lineEnd - data : size);
    const int32_t code = KeyNameToCode(name.c_str());
    if (code < 0 || code >= kKeyCodeCount)
        std::abort(); // every name resolves to a key code or to "none" (0)
    dynamic_array<uint8_t> bytes(kMemLabelTempAlloc);
    bytes.AssignRange(data, data + size);
    ReadInputManager<StreamReadTransfer>(bytes);
    ReadInputManager<SwappedStreamReadTransfer>(bytes);
    return 0;
}
