// One open serialized file: its header, stored types (with their type trees when the
// file has them), object table and external references, and the reads of its objects
// with the stream, byte-swapped or checked backend. Everything taken from the file is
// checked against the file's size when it is opened; a file that does not fit is
// refused. Released by reference count.
#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/memory/MemoryLabels.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/serialization/files/ExternalFileReference.h"
#include "Runtime/serialization/transfer/ObjectReferenceConversion.h"

class CacheReaderBase;
class Object;
class TypeTree;
struct ResourceImage;

// Results of SerializedFile::InitializeRead.
enum SerializedFileOpenResult : int
{
    kSerializedFileOpened = 0,
    kSerializedFileVersionTooNew = 1,
    kSerializedFileFailed = -1,
};

// Option of InitializeRead that marks the built-in resource files.
const uint32_t kSerializedFileBuiltinResources = 0x1000000;

// The class ids present in a file, one bit each.
struct ClassIDBitSet
{
    static constexpr uint32_t kMinimumBitCount = 328;
    dynamic_array<uint32_t> words{kMemLabelDefault};
    uint32_t bitCount = 0;

    bool Contains(int32_t classID) const
    {
        return classID >= 0 && static_cast<uint32_t>(classID) < bitCount &&
               (words[static_cast<uint32_t>(classID) / 32] >> (static_cast<uint32_t>(classID) % 32) & 1u) != 0;
    }
};

class SerializedFile
{
public:
    struct StoredType
    {
        int32_t classID;
        uint8_t scriptID[16];
        uint8_t typeHash[16];
        TypeTree* tree;      // null when the file stores no type trees
        int8_t comparedTree; // -1 not yet compared, 0 equal to the running code's, 1 differs
        // -1 not yet checked; 1 usable; 0 refused: the stored tree's root names another
        // class, or (without type trees) the type hash differs from the running layout.
        mutable int8_t layoutMatches;
    };
    struct ObjectInfo
    {
        int64_t localID;
        uint64_t byteStart; // from the start of the object data
        uint32_t byteSize;
        uint32_t typeIndex;
        LocalSerializedObjectIdentifier script; // file id -1 and local id 0 when none
    };

    SerializedFile();
    SerializedFile(const SerializedFile&) = delete;
    SerializedFile& operator=(const SerializedFile&) = delete;

    // A new file has one reference; the last Release destroys it (label 37).
    void Retain() { m_RefCount.fetch_add(1); }
    void Release();

    // Opens the file at path through a FileCacherRead of that block size and reads its
    // header and metadata. The file takes the resource images (any may be null). count
    // and the last two values are accepted for the callers' sake and not used.
    int InitializeRead(const char* path, ResourceImage* images[3], size_t cacheBlockSize, int count, uint32_t options,
                       int64_t, int64_t);
    // The same over a block source the caller keeps alive as long as the file.
    int InitializeRead(CacheReaderBase& source, uint32_t options);

    // Reads the object's bytes into object, sets its persistent bit to persistent and
    // reports the stored type tree and whether it differs from the running code's.
    // Nothing happens when the file has no such object.
    void ReadObject(int64_t localID, int mode, bool persistent, const TypeTree** storedTree, bool* typeChanged,
                    Object& object);
    // False when the object is unknown.
    bool GetProduceData(int64_t localID, int32_t& classID, LocalSerializedObjectIdentifier& script,
                        MemoryLabel& label) const;
    bool HasObject(int64_t localID) const { return FindObject(localID) != nullptr; }
    // -1 when the object is unknown.
    int32_t GetClassID(int64_t localID) const;
    // Local ids of the objects whose class has a factory, ascending.
    void GetLoadableLocalIDs(dynamic_array<int64_t>& out) const;
    // 0 when the file has no objects.
    int64_t GetHighestLocalID() const;
    size_t GetObjectCount() const { return m_Objects.size(); }
    const ObjectInfo& GetObjectInfo(size_t index) const { return m_Objects[index]; }

    const dynamic_array<ExternalFileReference>& GetExternalReferences() const { return m_Externals; }
    // Appends a reference to path; returns the new number of external references.
    int AddExternalReference(const char* path);

    // Closes the operating-system handle of a file this object opened itself; a later read
    // opens it again. The persistent manager lets go of the handles of the files it keeps.
    void CloseFileHandle();

    // The file's own keep mark (built-in resources) and the one set by the loader.
    bool IsKept() const { return m_KeptBySelf || m_KeptByLoader; }
    void SetKeptByLoader(bool kept) { m_KeptByLoader = kept; }

    bool HasTypeTrees() const { return m_HasTypeTrees; }
    bool IsSwapped() const { return m_Swap; }
    uint32_t GetFormatVersion() const { return m_FormatVersion; }
    const EngineString& GetEngineVersion() const { return m_EngineVersion; }
    const EngineString& GetPathName() const { return m_Path; }
    const dynamic_array<StoredType>& GetTypes() const { return m_Types; }
    // Objects read with the checked reader (their stored tree differs from the running
    // layout) since the start, over all files: diagnostics and tests.
    static uint64_t GetCheckedReadCount();
    // The class ids of the file's objects (at least kMinimumBitCount bits).
    void GetClassIDBitSet(ClassIDBitSet& out) const;

    // Use Release; public only for the labelled delete.
    ~SerializedFile();

private:
    int ReadHeaderAndMetadata(uint32_t options);
    const ObjectInfo* FindObject(int64_t localID) const;
    bool Refuse(const char* reason);
    // Whether the type's objects may be read: its stored tree's root names the type the
    // running class writes, or without type trees its type hash matches the running layout
    // of the class (sample: an object of it, or null to make one). Logs a refusal once.
    bool LayoutMatches(const StoredType& type, Object* sample) const;

    std::atomic<int> m_RefCount;
    EngineString m_Path;
    CacheReaderBase* m_Source;
    bool m_OwnsSource;
    ResourceImage* m_Images[3];
    uint32_t m_FormatVersion;
    uint32_t m_Options;
    EngineString m_EngineVersion;
    bool m_Swap;
    bool m_HasTypeTrees;
    bool m_KeptBySelf;
    bool m_KeptByLoader;
    uint64_t m_DataOffset;
    dynamic_array<StoredType> m_Types;
    dynamic_array<ObjectInfo> m_Objects; // ascending local id
    dynamic_array<ExternalFileReference> m_Externals;
};
