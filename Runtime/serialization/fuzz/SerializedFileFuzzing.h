// The serialized-file fuzzing harness: a node class with strings, arrays, references and
// aligned scalars, the header fix-up that lets mutated files past the size and checksum
// tests, and the read of one input. Shared by the fuzz target and the seed-corpus tests.
// Holds definitions: include it from exactly one source file of a program.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/foundation/hash/CRC32.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/EditorExtension.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/serialization/cache/MemoryCacheReader.h"
#include "Runtime/serialization/files/SerializedFile.h"
#include "Runtime/serialization/files/SerializedFileFormat.h"
#include "Runtime/serialization/transfer/CheckedReadTransfer.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"
#include "Runtime/serialization/transfer/PPtrTransfer.h"

struct FuzzRef
{
    int32_t instanceID = 0;
    static const char* GetTypeString() { return "PPtr<Object>"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { TransferPPtr(instanceID, transfer); }
};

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

// Starts what the reader needs: the init callbacks, the node class (and any the caller
// registers in registerMoreClasses), the converters.
inline void InitializeSerializedFileFuzzing(void (*registerMoreClasses)() = nullptr)
{
    ExecuteInitCallbacks();
    RegisterClassID(FuzzNode::kClassID, &FuzzNode::RegisterTypeOnce, nullptr, nullptr, nullptr);
    if (registerMoreClasses != nullptr)
        registerMoreClasses();
    InitializeClassRegistry();
    RegisterAllConverters();
}

// Inputs whose last (reserved, unread) header byte is odd keep their header as it is, so
// the size and checksum refusals stay covered.
const size_t kFuzzKeepHeaderByte = SerializedFileFormat::kHeaderSize - 1;

// Rewrites the header's file size to size and, when the stated metadata fits, its CRC to
// that of the metadata bytes. Returns whether the header was rewritten.
inline bool FixSerializedFileHeader(uint8_t* bytes, size_t size)
{
    using namespace SerializedFileFormat;
    if (size < kHeaderSize || (bytes[kFuzzKeepHeaderByte] & 1) != 0)
        return false;
    WriteBigEndian64(bytes + kFileSizeOffset, size);
    const uint32_t metadataSize = ReadBigEndian32(bytes + kMetadataSizeOffset);
    if (metadataSize <= size - kHeaderSize)
        WriteBigEndian32(bytes + kMetadataCRCOffset,
                         CRC32Finish(CRC32Update(CRC32Begin(), bytes + kHeaderSize, metadataSize)));
    return true;
}

// Opens the bytes as a serialized file (header fixed up first) and, when it opens, reads
// up to 64 of its objects into nodes. Returns the open result.
inline int FuzzSerializedFile(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes(kMemLabelTempAlloc);
    bytes.AssignRange(data, data + size);
    FixSerializedFileHeader(bytes.data(), bytes.size());
    MemoryCacheReader source(bytes);
    SerializedFile* file = VorlaNew<SerializedFile>(kMemLabelSerialization);
    const int result = file->InitializeRead(source, 0);
    if (result == kSerializedFileOpened) {
        for (size_t i = 0; i < file->GetObjectCount() && i < 64; ++i) {
            Object* node = CreateObjectByClassID(FuzzNode::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
            file->ReadObject(file->GetObjectInfo(i).localID, 1, false, nullptr, nullptr, *node);
            DestroySingleObject(node);
        }
    }
    file->Release();
    return result;
}
