#include "Runtime/serialization/files/SerializedFileWriter.h"

#include <map>

#include "Runtime/foundation/hash/CRC32.h"
#include "Runtime/foundation/hash/SpookyHash.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/transfer/TransferUtility.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/serialization/files/ByteSwapByTypeTree.h"
#include "Runtime/serialization/files/SerializedFileFormat.h"
#include "Runtime/serialization/filesystem/File.h"
#include "Runtime/serialization/transfer/TransferFlags.h"
#include "Runtime/serialization/typetree/TypeTree.h"

using namespace SerializedFileFormat;

struct SerializedFileWriter::Impl
{
    struct Type
    {
        int32_t classID;
        uint8_t scriptID[16];
        TypeTree tree{kMemLabelSerialization};
    };
    struct Entry
    {
        int64_t localID;
        uint32_t typeIndex;
        LocalSerializedObjectIdentifier script;
        dynamic_array<uint8_t> data{kMemLabelSerialization};
    };

    bool writeTypeTrees;
    bool otherByteOrder;
    dynamic_array<Type*> types{kMemLabelSerialization};
    dynamic_array<Entry*> objects{kMemLabelSerialization};
    dynamic_array<ExternalFileReference> externals{kMemLabelSerialization};
    std::map<int32_t, LocalSerializedObjectIdentifier> ids;
};

namespace {
// The writer whose id table answers reference conversions while it serializes an object.
SerializedFileWriter::Impl* gActiveWriter = nullptr;

void WriterInstanceIDToFileAndLocalID(int32_t instanceID, LocalSerializedObjectIdentifier& out)
{
    out = LocalSerializedObjectIdentifier();
    auto it = gActiveWriter->ids.find(instanceID);
    if (it != gActiveWriter->ids.end())
        out = it->second;
}

int32_t NoInstanceID(const LocalSerializedObjectIdentifier&)
{
    return 0;
}

uint64_t AlignUp(uint64_t value, uint64_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}
} // namespace

SerializedFileWriter::SerializedFileWriter(bool writeTypeTrees, bool otherByteOrder)
    : m_Impl(VorlaNew<Impl>(kMemLabelSerialization))
{
    m_Impl->writeTypeTrees = writeTypeTrees;
    m_Impl->otherByteOrder = otherByteOrder;
}

SerializedFileWriter::~SerializedFileWriter()
{
    for (Impl::Type* type : m_Impl->types)
        VorlaDelete(type, kMemLabelSerialization);
    for (Impl::Entry* entry : m_Impl->objects)
        VorlaDelete(entry, kMemLabelSerialization);
    VorlaDelete(m_Impl, kMemLabelSerialization);
}

int32_t SerializedFileWriter::AddExternalReference(const ExternalFileReference& reference)
{
    m_Impl->externals.push_back(reference);
    return static_cast<int32_t>(m_Impl->externals.size());
}

void SerializedFileWriter::MapInstanceID(int32_t instanceID, int32_t fileID, int64_t localID)
{
    LocalSerializedObjectIdentifier identifier;
    identifier.localSerializedFileIndex = fileID;
    identifier.localIdentifierInFile = localID;
    m_Impl->ids[instanceID] = identifier;
}

namespace {
ScriptClassNameOfObject gScriptClassNameOfObject = nullptr;
} // namespace

void SetScriptClassNameOfObjectFunction(ScriptClassNameOfObject function)
{
    gScriptClassNameOfObject = function;
}

bool SerializedFileWriter::AddObject(int64_t localID, Object& object, LocalSerializedObjectIdentifier script)
{
    if (localID == 0) {
        ErrorString("A serialized object cannot have the local id 0.");
        return false;
    }
    if (object.GetInstanceID() != 0)
        MapInstanceID(object.GetInstanceID(), 0, localID);

    Impl::Entry* entry = VorlaNew<Impl::Entry>(kMemLabelSerialization);
    entry->localID = localID;
    entry->script = script;

    // References are written through this writer's table, then the persistent manager's
    // conversions (if any) come back.
    gActiveWriter = m_Impl;
    SetObjectReferenceConversion(&WriterInstanceIDToFileAndLocalID, &NoInstanceID);
    WriteObjectToVector(object, &entry->data, kTransferSerializedFile);
    gActiveWriter = nullptr;
    RestoreObjectReferenceConversion();

    const int32_t classID = object.GetClassIDVirtual();
    uint8_t scriptID[16] = {};
    char scriptClass[1024];
    if (gScriptClassNameOfObject != nullptr && gScriptClassNameOfObject(object, scriptClass, sizeof(scriptClass))) {
        uint64_t hash1 = 0;
        uint64_t hash2 = 0;
        SpookyHash128(scriptClass, std::strlen(scriptClass), hash1, hash2);
        std::memcpy(scriptID, &hash1, 8);
        std::memcpy(scriptID + 8, &hash2, 8);
    }
    uint32_t typeIndex = 0;
    while (typeIndex < m_Impl->types.size() && (m_Impl->types[typeIndex]->classID != classID ||
                                                std::memcmp(m_Impl->types[typeIndex]->scriptID, scriptID, 16) != 0))
        ++typeIndex;
    if (typeIndex == m_Impl->types.size()) {
        Impl::Type* type = VorlaNew<Impl::Type>(kMemLabelSerialization);
        type->classID = classID;
        std::memcpy(type->scriptID, scriptID, 16);
        GenerateTypeTree(object, type->tree, kTransferSerializedFile);
        m_Impl->types.push_back(type);
    }
    entry->typeIndex = typeIndex;
    if (m_Impl->otherByteOrder &&
        !ByteSwapByTypeTree(entry->data.data(), entry->data.size(), m_Impl->types[typeIndex]->tree)) {
        ErrorFormat("The object %lld cannot be written in the other byte order: its type tree does not describe its "
                    "data.",
                    static_cast<long long>(localID));
        VorlaDelete(entry, kMemLabelSerialization);
        return false;
    }
    m_Impl->objects.push_back(entry);
    return true;
}

bool SerializedFileWriter::WriteToMemory(dynamic_array<uint8_t>& out) const
{
    const bool fileBigEndian = NativeIsBigEndian() != m_Impl->otherByteOrder;
    const bool swap = m_Impl->otherByteOrder;

    dynamic_array<uint8_t> metadata(kMemLabelTempAlloc);
    MetadataWriter meta(metadata, swap);
    const uint32_t versionLength = static_cast<uint32_t>(std::strlen(kEngineVersion));
    meta.U32(versionLength);
    meta.Bytes(kEngineVersion, versionLength);
    meta.Align4();
    meta.U8(m_Impl->writeTypeTrees ? 1 : 0);
    meta.Align4();
    meta.U32(static_cast<uint32_t>(m_Impl->types.size()));
    for (const Impl::Type* type : m_Impl->types) {
        uint8_t hash[16];
        HashTypeTree(type->tree, hash);
        meta.I32(type->classID);
        meta.Bytes(type->scriptID, 16);
        meta.Bytes(hash, 16);
        if (m_Impl->writeTypeTrees)
            WriteTypeTree(meta, type->tree);
    }
    meta.U32(static_cast<uint32_t>(m_Impl->objects.size()));
    uint64_t dataPosition = 0;
    for (const Impl::Entry* entry : m_Impl->objects) {
        dataPosition = AlignUp(dataPosition, kObjectAlignment);
        meta.I64(entry->localID);
        meta.U64(dataPosition);
        meta.U32(static_cast<uint32_t>(entry->data.size()));
        meta.U32(entry->typeIndex);
        meta.I32(entry->script.localSerializedFileIndex);
        meta.I64(entry->script.localIdentifierInFile);
        dataPosition += entry->data.size();
    }
    meta.U32(static_cast<uint32_t>(m_Impl->externals.size()));
    for (const ExternalFileReference& reference : m_Impl->externals) {
        meta.U32(static_cast<uint32_t>(reference.pathName.size()));
        meta.Bytes(reference.pathName.data(), reference.pathName.size());
        meta.Align4();
        meta.Bytes(reference.guid, 16);
        meta.I32(reference.type);
    }

    const uint64_t dataOffset = AlignUp(kHeaderSize + metadata.size(), kDataAlignment);
    const uint64_t fileSize = dataOffset + dataPosition;
    out.clear();
    out.resize(static_cast<size_t>(fileSize));
    uint8_t* bytes = out.data();
    std::memcpy(bytes, kSignature, 4);
    WriteBigEndian32(bytes + kVersionOffset, kCurrentVersion);
    WriteBigEndian32(bytes + kMetadataSizeOffset, static_cast<uint32_t>(metadata.size()));
    WriteBigEndian32(bytes + kMetadataCRCOffset,
                     CRC32Finish(CRC32Update(CRC32Begin(), metadata.data(), metadata.size())));
    WriteBigEndian64(bytes + kFileSizeOffset, fileSize);
    WriteBigEndian64(bytes + kDataOffsetOffset, dataOffset);
    bytes[kByteOrderOffset] = fileBigEndian ? kBigEndian : kLittleEndian;
    std::memcpy(bytes + kHeaderSize, metadata.data(), metadata.size());
    uint64_t position = 0;
    for (const Impl::Entry* entry : m_Impl->objects) {
        position = AlignUp(position, kObjectAlignment);
        std::memcpy(bytes + dataOffset + position, entry->data.data(), entry->data.size());
        position += entry->data.size();
    }
    return true;
}

bool SerializedFileWriter::WriteToFile(const char* path) const
{
    dynamic_array<uint8_t> bytes(kMemLabelTempAlloc);
    WriteToMemory(bytes);
    File file;
    if (!file.Open(path, kFileWriteMode) || !file.Write(bytes.data(), bytes.size())) {
        ErrorFormat("The serialized file '%s' could not be written.", path != nullptr ? path : "");
        return false;
    }
    file.Close();
    return true;
}
