// Feeds arbitrary bytes to the serialized-file reader as a whole file; when it opens,
// every stored object is read into a node class with strings, arrays, references and
// aligned scalars (through the stream, swapped or checked backend as the file asks).
#include <cstddef>
#include <cstdint>

#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/EditorExtension.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/serialization/cache/MemoryCacheReader.h"
#include "Runtime/serialization/files/SerializedFile.h"
#include "Runtime/serialization/transfer/CheckedReadTransfer.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"
#include "Runtime/serialization/transfer/PPtrTransfer.h"

namespace {
struct FuzzRef
{
    int32_t instanceID = 0;
    static const char* GetTypeString() { return "PPtr<Object>"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { TransferPPtr(instanceID, transfer); }
};
} // namespace

class FuzzNode : public EditorExtension
{
    VORLA_OBJECT_CLASS(FuzzNode, EditorExtension, 7)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    FuzzNode(MemoryLabel label, CreationMode mode) : EditorExtension(label, mode) {}

    EngineString m_Name;
    int32_t m_Value = 0;
    bool m_Flag = false;
    int16_t m_Small = 0;
    double m_Weight = 0.0;
    int64_t m_Big = 0;
    FuzzRef m_Parent;
    dynamic_array<FuzzRef> m_Children;
    dynamic_array<int16_t> m_Shorts;
};

VORLA_IMPLEMENT_OBJECT_CLASS(FuzzNode)

template <class TransferFunction> void FuzzNode::TransferFields(TransferFunction& transfer)
{
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(m_Value, "m_Value");
    transfer.Transfer(m_Flag, "m_Flag");
    transfer.Align();
    transfer.Transfer(m_Small, "m_Small");
    transfer.Align();
    transfer.Transfer(m_Weight, "m_Weight");
    transfer.Transfer(m_Big, "m_Big");
    transfer.Transfer(m_Parent, "m_Parent");
    transfer.Transfer(m_Children, "m_Children");
    transfer.Transfer(m_Shorts, "m_Shorts");
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(FuzzNode)

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ExecuteInitCallbacks();
    RegisterClassID(FuzzNode::kClassID, &FuzzNode::RegisterTypeOnce, nullptr, nullptr, nullptr);
    InitializeClassRegistry();
    RegisterAllConverters();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes(kMemLabelTempAlloc);
    bytes.AssignRange(data, data + size);
    MemoryCacheReader source(bytes);
    SerializedFile* file = VorlaNew<SerializedFile>(kMemLabelSerialization);
    if (file->InitializeRead(source, 0) == kSerializedFileOpened) {
        for (size_t i = 0; i < file->GetObjectCount() && i < 64; ++i) {
            Object* node = CreateObjectByClassID(FuzzNode::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
            file->ReadObject(file->GetObjectInfo(i).localID, 1, false, nullptr, nullptr, *node);
            DestroySingleObject(node);
        }
    }
    file->Release();
    return 0;
}
