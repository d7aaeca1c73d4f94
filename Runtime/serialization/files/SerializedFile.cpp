#include "Runtime/serialization/files/SerializedFile.h"

#include <algorithm>

#include "Runtime/foundation/hash/CRC32.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/transfer/TransferUtility.h"
#include "Runtime/serialization/async/AsyncReadManager.h"
#include "Runtime/serialization/files/ResourceImage.h"
#include "Runtime/serialization/files/SerializedFileFormat.h"
#include "Runtime/serialization/filesystem/FileCacherRead.h"
#include "Runtime/serialization/transfer/CheckedReadTransfer.h"
#include "Runtime/serialization/transfer/StreamReadTransfer.h"
#include "Runtime/serialization/typetree/TypeTree.h"

using namespace SerializedFileFormat;

namespace {
std::atomic<uint64_t> gCheckedReads{0};

bool IsZeroScriptID(const uint8_t id[16])
{
    for (int i = 0; i < 16; ++i) {
        if (id[i] != 0)
            return false;
    }
    return true;
}
} // namespace

SerializedFile::SerializedFile()
    : m_RefCount(1), m_Source(nullptr), m_OwnsSource(false), m_Images{nullptr, nullptr, nullptr}, m_FormatVersion(0),
      m_Options(0), m_Swap(false), m_HasTypeTrees(false), m_KeptBySelf(false), m_KeptByLoader(false), m_DataOffset(0),
      m_Types(kMemLabelSerialization), m_Objects(kMemLabelSerialization), m_Externals(kMemLabelSerialization)
{
}

SerializedFile::~SerializedFile()
{
    for (StoredType& type : m_Types)
        VorlaDelete(type.tree, kMemLabelSerialization);
    for (ResourceImage*& image : m_Images)
        VorlaDelete(image, kMemLabelResource);
    if (m_OwnsSource)
        VorlaDelete(m_Source, kMemLabelSerialization);
}

void SerializedFile::Release()
{
    if (m_RefCount.fetch_sub(1) == 1)
        VorlaDelete(this, kMemLabelSerialization);
}

int SerializedFile::InitializeRead(const char* path, ResourceImage* images[3], size_t cacheBlockSize, int,
                                   uint32_t options, int64_t, int64_t)
{
    for (int i = 0; i < 3; ++i)
        m_Images[i] = images != nullptr ? images[i] : nullptr;
    m_Path = path != nullptr ? path : "";
    m_Source = VorlaNew<FileCacherRead>(kMemLabelSerialization, m_Path.c_str(), cacheBlockSize);
    m_OwnsSource = true;
    return ReadHeaderAndMetadata(options);
}

int SerializedFile::InitializeRead(CacheReaderBase& source, uint32_t options)
{
    m_Path = source.PathName();
    m_Source = &source;
    m_OwnsSource = false;
    return ReadHeaderAndMetadata(options);
}

void SerializedFile::CloseFileHandle()
{
    // The close is served after the reads already queued for the file; the cached blocks
    // stay valid.
    if (m_OwnsSource && m_Source != nullptr)
        GetAsyncReadManager().CloseFile(m_Source->PathName());
}

bool SerializedFile::Refuse(const char* reason)
{
    ErrorFormat("The serialized file '%s' cannot be opened: %s.", m_Path.c_str(), reason);
    return false;
}

int SerializedFile::ReadHeaderAndMetadata(uint32_t options)
{
    m_Options = options;
    m_KeptBySelf = (options & kSerializedFileBuiltinResources) != 0;
    const uint64_t fileLength = m_Source->FileLength();
    uint8_t header[kHeaderSize];
    if (fileLength < kHeaderSize) {
        Refuse("it is shorter than its header");
        return kSerializedFileFailed;
    }
    m_Source->ReadDirect(header, 0, kHeaderSize);
    if (m_Source->HasFailed()) {
        Refuse("it could not be read");
        return kSerializedFileFailed;
    }
    if (std::memcmp(header, kSignature, 4) != 0) {
        Refuse("it is not a serialized file");
        return kSerializedFileFailed;
    }
    m_FormatVersion = ReadBigEndian32(header + kVersionOffset);
    if (m_FormatVersion > kCurrentVersion)
        return kSerializedFileVersionTooNew;
    if (m_FormatVersion == 0) {
        Refuse("its format version is 0");
        return kSerializedFileFailed;
    }
    const uint32_t metadataSize = ReadBigEndian32(header + kMetadataSizeOffset);
    const uint32_t metadataCRC = ReadBigEndian32(header + kMetadataCRCOffset);
    const uint64_t storedFileSize = ReadBigEndian64(header + kFileSizeOffset);
    m_DataOffset = ReadBigEndian64(header + kDataOffsetOffset);
    const uint8_t byteOrder = header[kByteOrderOffset];
    if (storedFileSize != fileLength) {
        Refuse("its size differs from the size in its header (truncated or extended)");
        return kSerializedFileFailed;
    }
    if (metadataSize > fileLength - kHeaderSize || m_DataOffset < kHeaderSize + metadataSize ||
        m_DataOffset > fileLength) {
        Refuse("its metadata or data offset does not fit the file");
        return kSerializedFileFailed;
    }
    if (byteOrder != kLittleEndian && byteOrder != kBigEndian) {
        Refuse("its byte order mark is unknown");
        return kSerializedFileFailed;
    }
    for (size_t i = kByteOrderOffset + 1; i < kHeaderSize; ++i) {
        if (header[i] != 0) {
            Refuse("its reserved header bytes are not zero");
            return kSerializedFileFailed;
        }
    }
    if (m_DataOffset % kDataAlignment != 0) {
        Refuse("its object data does not start on a 16-byte boundary");
        return kSerializedFileFailed;
    }
    m_Swap = (byteOrder == kBigEndian) != NativeIsBigEndian();

    dynamic_array<uint8_t> metadata(kMemLabelTempAlloc);
    metadata.resize_uninitialized(metadataSize);
    if (metadataSize > 0)
        m_Source->ReadDirect(metadata.data(), kHeaderSize, metadataSize);
    if (m_Source->HasFailed()) {
        Refuse("it could not be read");
        return kSerializedFileFailed;
    }
    if (CRC32Finish(CRC32Update(CRC32Begin(), metadata.data(), metadata.size())) != metadataCRC) {
        Refuse("its metadata checksum does not match (the file is damaged)");
        return kSerializedFileFailed;
    }

    MetadataReader in(metadata.data(), metadata.size(), m_Swap);
    const uint32_t versionLength = in.U32();
    if (versionLength > kMaxEngineVersionLength || versionLength > in.Remaining()) {
        Refuse("its engine version is malformed");
        return kSerializedFileFailed;
    }
    m_EngineVersion.resize(versionLength);
    in.Bytes(m_EngineVersion.data(), versionLength);
    in.Align4();
    const uint8_t hasTypeTrees = in.U8();
    in.Align4();
    if (hasTypeTrees > 1) {
        Refuse("its type-tree flag is neither 0 nor 1");
        return kSerializedFileFailed;
    }
    m_HasTypeTrees = hasTypeTrees != 0;

    const uint32_t typeCount = in.U32();
    if (in.Failed() || typeCount > in.Remaining() / kTypeRecordMinSize) {
        Refuse("its type count does not fit the metadata");
        return kSerializedFileFailed;
    }
    m_Types.Reserve(typeCount);
    for (uint32_t i = 0; i < typeCount; ++i) {
        StoredType type;
        type.classID = in.I32();
        in.Bytes(type.scriptID, 16);
        in.Bytes(type.typeHash, 16);
        type.tree = nullptr;
        type.comparedTree = -1;
        type.layoutMatches = -1;
        for (const StoredType& earlier : m_Types) {
            if (earlier.classID == type.classID && std::memcmp(earlier.scriptID, type.scriptID, 16) == 0) {
                Refuse("it stores the same type twice");
                return kSerializedFileFailed;
            }
        }
        m_Types.push_back(type);
        if (m_HasTypeTrees) {
            TypeTree* tree = VorlaNew<TypeTree>(kMemLabelSerialization, kMemLabelSerialization);
            m_Types.back().tree = tree;
            const char* error = "";
            if (!ReadTypeTree(in, *tree, error)) {
                Refuse(error);
                return kSerializedFileFailed;
            }
        }
    }

    const uint32_t objectCount = in.U32();
    if (in.Failed() || objectCount > in.Remaining() / kObjectRecordSize) {
        Refuse("its object count does not fit the metadata");
        return kSerializedFileFailed;
    }
    const uint64_t dataSize = fileLength - m_DataOffset;
    m_Objects.Reserve(objectCount);
    for (uint32_t i = 0; i < objectCount; ++i) {
        ObjectInfo info;
        info.localID = in.I64();
        info.byteStart = in.U64();
        info.byteSize = in.U32();
        info.typeIndex = in.U32();
        info.script.localSerializedFileIndex = in.I32();
        info.script.localIdentifierInFile = in.I64();
        if (info.byteStart % kObjectAlignment != 0) {
            Refuse("an object's data is not on an 8-byte boundary");
            return kSerializedFileFailed;
        }
        if (info.byteStart > dataSize || info.byteSize > dataSize - info.byteStart) {
            Refuse("an object's data lies outside the file");
            return kSerializedFileFailed;
        }
        if (info.typeIndex >= typeCount) {
            Refuse("an object names a type the file does not have");
            return kSerializedFileFailed;
        }
        if (info.localID == 0) {
            Refuse("an object has the local id 0");
            return kSerializedFileFailed;
        }
        m_Objects.push_back(info);
    }
    std::sort(m_Objects.begin(), m_Objects.end(),
              [](const ObjectInfo& a, const ObjectInfo& b) { return a.localID < b.localID; });
    for (size_t i = 1; i < m_Objects.size(); ++i) {
        if (m_Objects[i].localID == m_Objects[i - 1].localID) {
            Refuse("two objects have the same local id");
            return kSerializedFileFailed;
        }
    }

    const uint32_t externalCount = in.U32();
    if (in.Failed() || externalCount > in.Remaining() / kExternalRecordMinSize) {
        Refuse("its external reference count does not fit the metadata");
        return kSerializedFileFailed;
    }
    m_Externals.Reserve(externalCount);
    for (uint32_t i = 0; i < externalCount; ++i) {
        ExternalFileReference reference;
        const uint32_t length = in.U32();
        if (length > in.Remaining()) {
            Refuse("an external reference's path does not fit the metadata");
            return kSerializedFileFailed;
        }
        reference.pathName.resize(length);
        in.Bytes(reference.pathName.data(), length);
        in.Align4();
        in.Bytes(reference.guid, 16);
        reference.type = in.I32();
        if (in.Failed())
            break;
        // Kinds 0 to 3; a reference of kind 0 (a file by path) carries no identifier.
        if (reference.type < 0 || reference.type > kExternalReferenceLastKind ||
            (reference.type == 0 && !IsZeroScriptID(reference.guid))) {
            Refuse("an external reference has an unknown kind or identifier");
            return kSerializedFileFailed;
        }
        m_Externals.push_back(reference);
    }
    if (in.Failed()) {
        Refuse("its metadata is truncated");
        return kSerializedFileFailed;
    }
    return kSerializedFileOpened;
}

const SerializedFile::ObjectInfo* SerializedFile::FindObject(int64_t localID) const
{
    const ObjectInfo* end = m_Objects.end();
    const ObjectInfo* it = std::lower_bound(m_Objects.begin(), end, localID,
                                            [](const ObjectInfo& info, int64_t id) { return info.localID < id; });
    return it != end && it->localID == localID ? it : nullptr;
}

bool SerializedFile::GetProduceData(int64_t localID, int32_t& classID, LocalSerializedObjectIdentifier& script,
                                    MemoryLabel& label) const
{
    const ObjectInfo* info = FindObject(localID);
    if (info == nullptr || !LayoutMatches(m_Types[info->typeIndex], nullptr))
        return false;
    classID = m_Types[info->typeIndex].classID;
    script = info->script;
    label = kMemLabelBaseObject;
    return true;
}

int32_t SerializedFile::GetClassID(int64_t localID) const
{
    const ObjectInfo* info = FindObject(localID);
    return info != nullptr ? m_Types[info->typeIndex].classID : -1;
}

void SerializedFile::GetLoadableLocalIDs(dynamic_array<int64_t>& out) const
{
    for (const ObjectInfo& info : m_Objects) {
        const ClassTypeInfo* type = FindTypeInfoByClassID(m_Types[info.typeIndex].classID);
        if (type != nullptr && type->factory != nullptr && !type->isAbstract)
            out.push_back(info.localID);
    }
}

int64_t SerializedFile::GetHighestLocalID() const
{
    return m_Objects.empty() ? 0 : m_Objects.back().localID;
}

int SerializedFile::AddExternalReference(const char* path)
{
    ExternalFileReference reference;
    reference.pathName = path != nullptr ? path : "";
    m_Externals.push_back(reference);
    return static_cast<int>(m_Externals.size());
}

namespace {
template <class Backend>
bool StreamRead(Backend& transfer, CacheReaderBase& source, uint64_t start, uint64_t size, ResourceImage** images,
                Object& object, uint64_t& end)
{
    BufferedCacheReader& reader = transfer.GetCacheReader();
    reader.InitRead(source, start, size);
    reader.SetResourceImages(images[0], images[1], images[2]);
    object.Transfer(transfer);
    const bool failed = reader.HasFailed();
    end = reader.EndRead();
    return !failed;
}
} // namespace

bool SerializedFile::LayoutMatches(const StoredType& type, Object* sample) const
{
    if (!IsZeroScriptID(type.scriptID))
        return true; // a script type's layout is its script's
    if (type.layoutMatches >= 0)
        return type.layoutMatches != 0;
    const ClassTypeInfo* info = FindTypeInfoByClassID(type.classID);
    Object* made = nullptr;
    if (sample == nullptr && info != nullptr && info->factory != nullptr && !info->isAbstract)
        sample = made = info->factory(kMemLabelBaseObject, kCreateUnregistered);
    if (sample == nullptr)
        return true;        // nothing of the class can be made or read anyway
    type.layoutMatches = 1; // provisional: class code run below may come back here
    TypeTree current(kMemLabelTempAlloc);
    GenerateTypeTree(*sample, current, kTransferSerializedFile);
    if (made != nullptr)
        DeleteObjectStorage(made);
    if (m_HasTypeTrees) {
        // The stored root names the type the running class writes.
        type.layoutMatches = TypeTreeNamesEqual(type.tree->Root().Type(), current.Root().Type()) ? 1 : 0;
        if (type.layoutMatches == 0)
            ErrorFormat("The objects of class %s (%d) in '%s' are not read: their stored type tree describes "
                        "'%s'.",
                        ClassIDToString(type.classID), type.classID, m_Path.c_str(), type.tree->Root().Type());
    } else {
        // Without trees the data can only be read as the running layout: its hash must match.
        uint8_t hash[16];
        HashTypeTree(current, hash);
        type.layoutMatches = std::memcmp(hash, type.typeHash, 16) == 0 ? 1 : 0;
        if (type.layoutMatches == 0)
            ErrorFormat("The objects of class %s (%d) in '%s' are not read: the file stores no type trees and its "
                        "type hash differs from this build's layout of the class.",
                        ClassIDToString(type.classID), type.classID, m_Path.c_str());
    }
    return type.layoutMatches != 0;
}

void SerializedFile::ReadObject(int64_t localID, int, bool persistent, const TypeTree** storedTree, bool* typeChanged,
                                Object& object)
{
    const ObjectInfo* info = FindObject(localID);
    if (info == nullptr)
        return;
    StoredType& type = m_Types[info->typeIndex];
    // The object is checked when it is of the stored class (a caller may read it into
    // another class on purpose).
    if (object.GetClassIDVirtual() == type.classID && !LayoutMatches(type, &object))
        return;
    if (type.tree != nullptr && type.comparedTree < 0) {
        TypeTree current(kMemLabelTempAlloc);
        GenerateTypeTree(object, current, kTransferSerializedFile);
        type.comparedTree = TypeTreesEqual(*type.tree, current) ? 0 : 1;
    }
    const bool differs = type.comparedTree == 1;
    const int32_t flags = kTransferSerializedFile | (m_Swap ? kTransferSwapEndianess : 0);
    const uint64_t start = m_DataOffset + info->byteStart;
    const MemoryLabel label = object.GetMemoryLabel();
    // Set before the read: version rules of the classes test it while they read.
    object.SetIsPersistent(persistent);
    bool ok;
    uint64_t end = start + info->byteSize;
    if (differs) {
        gCheckedReads.fetch_add(1, std::memory_order_relaxed);
        CheckedReadTransfer transfer;
        BufferedCacheReader& reader = transfer.Setup(flags, label, static_cast<int64_t>(start),
                                                     static_cast<int64_t>(info->byteSize), type.tree->Root());
        reader.InitRead(*m_Source, start, info->byteSize);
        reader.SetResourceImages(m_Images[0], m_Images[1], m_Images[2]);
        object.Transfer(transfer);
        ok = !reader.HasFailed();
        reader.EndRead();
    } else if (m_Swap) {
        SwappedStreamReadTransfer transfer(flags, label);
        ok = StreamRead(transfer, *m_Source, start, info->byteSize, m_Images, object, end);
    } else {
        StreamReadTransfer transfer(flags, label);
        ok = StreamRead(transfer, *m_Source, start, info->byteSize, m_Images, object, end);
    }
    if (!ok)
        ErrorFormat("The object %lld of '%s' could not be read: its data is corrupted.",
                    static_cast<long long>(localID), m_Path.c_str());
    else if (end != start + info->byteSize)
        ErrorFormat("The object %lld of '%s' read %llu bytes where %u are stored.", static_cast<long long>(localID),
                    m_Path.c_str(), static_cast<unsigned long long>(end - start), info->byteSize);
    if (storedTree != nullptr)
        *storedTree = type.tree;
    if (typeChanged != nullptr)
        *typeChanged = differs;
}

uint64_t SerializedFile::GetCheckedReadCount()
{
    return gCheckedReads.load(std::memory_order_relaxed);
}

void SerializedFile::GetClassIDBitSet(ClassIDBitSet& out) const
{
    uint32_t bitCount = ClassIDBitSet::kMinimumBitCount;
    for (size_t i = 0; i < m_Objects.size(); ++i) {
        const uint32_t typeIndex = m_Objects[i].typeIndex;
        const int32_t classID = typeIndex < m_Types.size() ? m_Types[typeIndex].classID : -1;
        if (classID >= 0 && static_cast<uint32_t>(classID) >= bitCount)
            bitCount = static_cast<uint32_t>(classID) + 1;
    }
    out.bitCount = bitCount;
    out.words.clear();
    out.words.resize((bitCount + 31) / 32);
    for (size_t w = 0; w < out.words.size(); ++w)
        out.words[w] = 0;
    for (size_t i = 0; i < m_Objects.size(); ++i) {
        const uint32_t typeIndex = m_Objects[i].typeIndex;
        const int32_t classID = typeIndex < m_Types.size() ? m_Types[typeIndex].classID : -1;
        if (classID >= 0)
            out.words[static_cast<uint32_t>(classID) / 32] |= 1u << (static_cast<uint32_t>(classID) % 32);
    }
}
