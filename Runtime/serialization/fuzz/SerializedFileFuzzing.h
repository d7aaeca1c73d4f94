// The serialized-file fuzzing harness: a node class with strings, arrays, references and
// aligned scalars beside the engine's own classes (game objects, transforms, managers),
// the header fix-up that lets mutated files past the size and checksum tests, and the
// load of one input as the player loads a file: through the persistent manager, read and
// integrated (repaired and woken). Shared by the fuzz target and the seed-corpus tests.
// Holds definitions: include it from exactly one source file of a program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "Runtime/foundation/hash/CRC32.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/EditorExtension.h"
#include "Runtime/objects/InstanceIDMap.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/serialization/PersistentManager.h"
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

// Starts what loading needs, as the player does: the init callbacks, the engine's classes
// and the node class (and any the caller registers in registerMoreClasses), the class
// callbacks (the active game-object lists), the manager context, the converters.
inline void InitializeSerializedFileFuzzing(void (*registerMoreClasses)() = nullptr)
{
    ExecuteInitCallbacks();
    RegisterEngineClasses();
    RegisterClassID(FuzzNode::kClassID, &FuzzNode::RegisterTypeOnce, nullptr, nullptr, nullptr);
    if (registerMoreClasses != nullptr)
        registerMoreClasses();
    InitializeClassRegistry();
    InitializeMessageRegistry(); // before the class callbacks register handlers
    CallClassInitializeCallbacks();
    InitializeManagerContext();
    RegisterAllConverters();
}

// Inputs whose last header byte (reserved, must be zero) is odd keep their header as it
// is, so the size and checksum refusals stay covered; the byte is cleared either way.
const size_t kFuzzKeepHeaderByte = SerializedFileFormat::kHeaderSize - 1;

// Rewrites the header's file size to size and, when the stated metadata fits, its CRC to
// that of the metadata bytes. Returns whether the header was rewritten.
inline bool FixSerializedFileHeader(uint8_t* bytes, size_t size)
{
    using namespace SerializedFileFormat;
    if (size < kHeaderSize)
        return false;
    const bool keep = (bytes[kFuzzKeepHeaderByte] & 1) != 0;
    bytes[kFuzzKeepHeaderByte] = 0;
    if (keep)
        return false;
    WriteBigEndian64(bytes + kFileSizeOffset, size);
    const uint32_t metadataSize = ReadBigEndian32(bytes + kMetadataSizeOffset);
    if (metadataSize <= size - kHeaderSize)
        WriteBigEndian32(bytes + kMetadataCRCOffset,
                         CRC32Finish(CRC32Update(CRC32Begin(), bytes + kHeaderSize, metadataSize)));
    return true;
}

// The file each input is written to (one per process).
inline const std::string& FuzzFilePath()
{
    static const std::string path = [] {
        const char* folder = std::getenv("TMPDIR");
        return std::string(folder != nullptr && folder[0] != '\0' ? folder : "/tmp") + "/vorla-fuzz-" +
               std::to_string(static_cast<long>(getpid())) + ".serialized";
    }();
    return path;
}

// Frees every live object: what the input loaded, and what the repair made for it (the
// program holds no other objects). Ids of a fresh persistent manager start again from
// the bottom, so nothing of one input may outlive it.
inline void DestroyAllObjects()
{
    dynamic_array<Object*> objects(kMemLabelTempAlloc);
    if (InstanceIDMap* map = GetInstanceIDMap()) {
        for (const auto& entry : *map)
            objects.push_back(entry.second);
    }
    for (Object* object : objects) {
        if (object->GetClassID() == GameObject::kClassID) {
            GameObject& gameObject = *static_cast<GameObject*>(object);
            gameObject.isDestroying = true;
            gameObject.UnlinkFromActiveList();
        }
    }
    for (Object* object : objects)
        DestroySingleObject(object);
}

// Writes the bytes (header fixed up first) to a file and loads it through a fresh
// persistent manager as the player loads a file: every loadable object is read and the
// batch integrated; afterLoad (when given) then uses what loaded before it is freed.
// Returns the open result.
inline int FuzzSerializedFile(const uint8_t* data, size_t size, void (*afterLoad)() = nullptr)
{
    dynamic_array<uint8_t> bytes(kMemLabelTempAlloc);
    bytes.AssignRange(data, data + size);
    FixSerializedFileHeader(bytes.data(), bytes.size());
    const std::string& path = FuzzFilePath();
    if (FILE* out = std::fopen(path.c_str(), "wb")) {
        const size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
        if (written != bytes.size())
            return kSerializedFileFailed;
    } else {
        return kSerializedFileFailed;
    }

    CreatePersistentManager();
    PersistentManager& manager = GetPersistentManager();
    manager.LoadWholeFileAndIntegrate(path.c_str());
    const StreamSlot& slot = manager.GetStreamOpenIfNeeded(manager.GetOrAddPathIndex(path.c_str(), true));
    const int result = slot.stream != nullptr ? kSerializedFileOpened : slot.loadResult;
    if (afterLoad != nullptr)
        afterLoad();
    DestroyAllObjects();
    DestroyPersistentManager();
    std::remove(path.c_str());
    return result;
}
