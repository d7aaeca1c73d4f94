#include "Runtime/serialization/PersistentManager.h"

#include <algorithm>
#include <cstring>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/utility/PathUtility.h"
#include "Runtime/foundation/utility/StringUtility.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/serialization/async/AsyncReadManager.h"
#include "Runtime/serialization/files/ResourceImage.h"
#include "Runtime/serialization/files/SerializedFile.h"
#include "Runtime/serialization/filesystem/File.h"
#include "Runtime/serialization/filesystem/FileSystem.h"
#include "Runtime/serialization/loading/InstanceIDRemapper.h"
#include "Runtime/serialization/loading/PersistentManagerInternals.h"
#include "Runtime/serialization/transfer/CheckedReadTransfer.h"

namespace {
PersistentManager* gPersistentManager = nullptr;

const size_t kCacheBlockSize = 7168;

std::string LowerCase(const char* path)
{
    std::string lower(path != nullptr ? path : "");
    for (char& c : lower)
        c = ToLowerAscii(c);
    return lower;
}

void ConvertToFile(int32_t instanceID, LocalSerializedObjectIdentifier& out)
{
    GetPersistentManager().InstanceIDToFileAndLocalID(instanceID, out);
}

int32_t ConvertToInstanceID(const LocalSerializedObjectIdentifier& identifier)
{
    return GetPersistentManager().FileAndLocalIDToInstanceID(identifier);
}

Object* ReadObjectLoader(int32_t instanceID)
{
    return GetPersistentManager().ReadObject(instanceID);
}

Object* ProduceForReferenceLoader(int32_t instanceID)
{
    return GetPersistentManager().ProduceObjectForReference(instanceID);
}

// Reads "path.suffix" whole when it exists.
ResourceImage* ReadResourceImage(const EngineString& path, const char* suffix)
{
    const EngineString imagePath = PathAppendExtension(path, suffix);
    const int64_t size = FileSize(imagePath.c_str());
    if (size < 0 || !FileExists(imagePath.c_str()))
        return nullptr;
    ResourceImage* image = VorlaNew<ResourceImage>(kMemLabelResource);
    image->data.resize_uninitialized(static_cast<size_t>(size));
    if (size > 0 && !ReadWholeFile(imagePath.c_str(), image->data.data(), 0, static_cast<uint64_t>(size))) {
        ErrorFormat("The resource file '%s' could not be read.", imagePath.c_str());
        VorlaDelete(image, kMemLabelResource);
        return nullptr;
    }
    return image;
}
} // namespace

PersistentManager::PersistentManager()
    : m_Tables(VorlaNew<PersistentManagerTables>(kMemLabelSerialization)),
      m_Remapper(VorlaNew<InstanceIDRemapper>(kMemLabelSerialization)),
      m_Queue(VorlaNew<IntegrationQueue>(kMemLabelSerialization)), m_ActiveReadFile(-1), m_ActiveWriteFile(-1)
{
    gPersistentManager = this;
    SetObjectReferenceConversion(&ConvertToFile, &ConvertToInstanceID);
    SetReferenceLoaders(&ReadObjectLoader, &ProduceForReferenceLoader);
    RegisterAllConverters();
}

PersistentManager::~PersistentManager()
{
    {
        MutexAutoLock lock(m_Mutex);
        for (StreamSlot& slot : m_Tables->slots)
            CloseSlot(slot, true);
        VorlaDelete(m_Remapper, kMemLabelSerialization);
        m_Remapper = nullptr;
        ClearAllConverters();
    }
    for (Object* object : m_Queue->dropped)
        DeleteObjectStorage(object);
    VorlaDelete(m_Queue, kMemLabelSerialization);
    VorlaDelete(m_Tables, kMemLabelSerialization);
    if (gPersistentManager == this) {
        gPersistentManager = nullptr;
        SetObjectReferenceConversion(nullptr, nullptr);
        SetReferenceLoaders(nullptr, nullptr);
    }
}

void PersistentManager::AddFileTables()
{
    m_Tables->slots.push_back(StreamSlot());
    m_Tables->globalToLocal.emplace_back();
    m_Tables->localToGlobal.emplace_back();
}

void PersistentManager::CloseSlot(StreamSlot& slot, bool freeDestroyedIDs)
{
    if (slot.stream != nullptr) {
        slot.stream->Release();
        slot.stream = nullptr;
    }
    if (freeDestroyedIDs && slot.destroyedIDs != nullptr) {
        VorlaDelete(slot.destroyedIDs, kMemLabelSerialization);
        slot.destroyedIDs = nullptr;
    }
}

bool PersistentManager::IsDestroyed(const StreamSlot& slot, int64_t localID) const
{
    if (slot.destroyedIDs == nullptr)
        return false;
    for (int64_t id : *slot.destroyedIDs) {
        if (id == localID)
            return true;
    }
    return false;
}

void PersistentManager::SetPathAlias(const char* from, const char* to)
{
    MutexAutoLock lock(m_Mutex);
    if (to == nullptr || to[0] == '\0')
        m_Tables->aliases.erase(from);
    else
        m_Tables->aliases[from] = to;
}

EngineString PersistentManager::ResolvePathAlias(const char* path)
{
    MutexAutoLock lock(m_Mutex);
    auto it = m_Tables->aliases.find(path != nullptr ? path : "");
    if (it != m_Tables->aliases.end())
        return EngineString(it->second.c_str());
    return GetFileSystem().ToAbsolutePath(path);
}

// Paths named by a file's external references come from outside (bundles, downloads):
// they may name a path alias or a path inside the folders the player knows, never an
// absolute path, a drive or a parent folder.
bool PersistentManager::IsLoadableExternalPath(const EngineString& path)
{
    if (m_Tables->aliases.count(path.c_str()) != 0)
        return true;
    if (path.empty() || path[0] == '/' || path[0] == '\\')
        return false;
    if (GetFileSystem().IsClaimedByMountedHandler(path.c_str()))
        return path.c_str()[0] != '\0' && std::strstr(path.c_str(), "..") == nullptr;
    if (std::strchr(path.c_str(), ':') != nullptr || std::strchr(path.c_str(), '\\') != nullptr)
        return false;
    const char* component = path.c_str();
    while (component != nullptr) {
        if (component[0] == '.' && component[1] == '.' && (component[2] == '/' || component[2] == '\0'))
            return false;
        component = std::strchr(component, '/');
        if (component != nullptr)
            ++component;
    }
    return true;
}

void PersistentManager::BuildNameSpaceTables(int32_t fileIndex)
{
    SerializedFile* file = m_Tables->slots[fileIndex].stream;
    const dynamic_array<ExternalFileReference>& externals = file->GetExternalReferences();
    for (size_t i = 0; i < externals.size(); ++i) {
        const int32_t localFileID = static_cast<int32_t>(i + 1);
        if (!IsLoadableExternalPath(externals[i].pathName)) {
            WarningFormat("The serialized file '%s' refers to the file '%s', which is not a path the player loads; "
                          "its references stay empty.",
                          PathIndexToPathName(fileIndex).c_str(), externals[i].pathName.c_str());
            continue;
        }
        const int32_t global = InsertExternalReference(externals[i], true);
        m_Tables->globalToLocal[fileIndex][global] = localFileID;
        m_Tables->localToGlobal[fileIndex][localFileID] = global;
    }
    m_Tables->globalToLocal[fileIndex][fileIndex] = 0;
    m_Tables->localToGlobal[fileIndex][0] = fileIndex;
}

void PersistentManager::ClearNameSpaceTables(int32_t fileIndex)
{
    m_Tables->globalToLocal[fileIndex].clear();
    m_Tables->localToGlobal[fileIndex].clear();
}

StreamSlot& PersistentManager::GetStreamOpenIfNeeded(int32_t fileIndex)
{
    StreamSlot& slot = m_Tables->slots[fileIndex];
    if (slot.stream != nullptr || slot.refused)
        return slot;
    const EngineString path = PathIndexToPathName(fileIndex);
    if (path.empty())
        return slot;
    const EngineString resolved = ResolvePathAlias(path.c_str());
    if (!FileExists(resolved.c_str()))
        return slot;
    const uint32_t options =
        (path.Equals("library/vorla default resources") || path.Equals("library/vorla editor resources"))
            ? kSerializedFileBuiltinResources
            : 0;
    SerializedFile* file = VorlaNew<SerializedFile>(kMemLabelSerialization);
    ResourceImage* images[3] = {ReadResourceImage(resolved, "resG"), ReadResourceImage(resolved, "res"), nullptr};
    slot.loadResult = file->InitializeRead(resolved.c_str(), images, kCacheBlockSize, 2, options, 0, -1);
    if (slot.loadResult != kSerializedFileOpened) {
        // Refused once (and logged once): not opened again on every access.
        file->Release();
        slot.refused = true;
        return slot;
    }
    slot.stream = file;
    // The file's external references may add paths, and with them slots: the slot is
    // looked up again rather than returned through a reference the growth has moved.
    BuildNameSpaceTables(fileIndex);
    return m_Tables->slots[fileIndex];
}

bool PersistentManager::LoadExternalStream(const char* pathName, const char* realPath, uint32_t options, int64_t a,
                                           int64_t b)
{
    MutexAutoLock lock(m_Mutex);
    const int32_t index = GetOrAddPathIndex(pathName, true);
    StreamSlot& slot = m_Tables->slots[index];
    if (slot.stream != nullptr) {
        ErrorString("Tryng to load a stream which is already loaded.");
        return false;
    }
    if (!FileExists(realPath))
        return false;
    SerializedFile* file = VorlaNew<SerializedFile>(kMemLabelSerialization);
    const int result = file->InitializeRead(realPath, nullptr, kCacheBlockSize, 2, options, a, b);
    if (result != kSerializedFileOpened) {
        file->Release();
        return false;
    }
    file->SetKeptByLoader(true);
    slot.stream = file;
    slot.loadResult = result;
    BuildNameSpaceTables(index);
    MutexAutoLock pathLock(m_LoadedPathMutex);
    m_Tables->loadedPaths.insert(pathName);
    return true;
}

SerializedFile* PersistentManager::FindSerializedFile(const char* path)
{
    const int32_t index = GetOrAddPathIndex(path, true);
    return index < 0 ? nullptr : GetStreamOpenIfNeeded(index).stream;
}

bool PersistentManager::IsFileOpen(const char* path)
{
    MutexAutoLock lock(m_Mutex);
    const int32_t index = GetOrAddPathIndex(path, false);
    return index >= 0 && m_Tables->slots[index].stream != nullptr;
}

bool PersistentManager::IsStreamLoaded(const char* path)
{
    MutexAutoLock lock(m_LoadedPathMutex);
    return m_Tables->loadedPaths.count(path != nullptr ? path : "") != 0;
}

void PersistentManager::UnloadStream(const char* path, bool freeDestroyedIDs)
{
    MutexAutoLock lock(m_Mutex);
    const int32_t index = GetOrAddPathIndex(path, false);
    if (index < 0)
        return;
    // An explicit unload lets a refused file be tried again (it may have been replaced).
    m_Tables->slots[index].refused = false;
    if (m_Tables->slots[index].stream == nullptr)
        return;
    CloseSlot(m_Tables->slots[index], freeDestroyedIDs);
    ClearNameSpaceTables(index);
    MutexAutoLock pathLock(m_LoadedPathMutex);
    m_Tables->loadedPaths.erase(path);
}

void PersistentManager::UnloadUnkeptFiles()
{
    MutexAutoLock lock(m_Mutex);
    int closed = 0;
    int kept = 0;
    for (size_t i = 0; i < m_Tables->slots.size(); ++i) {
        StreamSlot& slot = m_Tables->slots[i];
        if (slot.stream == nullptr)
            continue;
        if (slot.stream->IsKept() || (slot.destroyedIDs != nullptr && !slot.destroyedIDs->empty())) {
            // A kept file stays known (its objects, its destroyed ones) but lets go of its
            // descriptor until it is read again: hundreds of loaded files would otherwise
            // hold hundreds of descriptors.
            slot.stream->CloseFileHandle();
            ++kept;
            continue;
        }
        CloseSlot(slot, true);
        ClearNameSpaceTables(static_cast<int32_t>(i));
        ++closed;
    }
    ReportLogMessageFormat(kLogModeLog | kLogModeNoStackTrace, 0, __LINE__,
                           "Unloading %d Unused Serialized files (Serialized files now loaded: %d)\n", closed, kept);
}

EngineString PersistentManager::GetLoadError(const char* path)
{
    const int32_t index = GetOrAddPathIndex(path, true);
    if (index < 0)
        return FormatString("Unknown error occurred while loading '%s'.", path != nullptr ? path : "");
    const StreamSlot& slot = GetStreamOpenIfNeeded(index);
    if (slot.loadResult == kSerializedFileVersionTooNew)
        return FormatString("Failed to load '%s' because its serialized file version is higher than what this "
                            "version of Vorla supports.",
                            path);
    if (slot.loadResult == kSerializedFileFailed)
        return FormatString("Unknown error occurred while loading '%s'.", path);
    return EngineString();
}

void PersistentManager::GetLoadableLocalIDs(const char* path, dynamic_array<int64_t>& out)
{
    MutexAutoLock lock(m_Mutex);
    const int32_t index = GetOrAddPathIndex(path, true);
    const StreamSlot& slot = GetStreamOpenIfNeeded(index);
    if (slot.stream == nullptr)
        return;
    dynamic_array<int64_t> all(kMemLabelTempAlloc);
    slot.stream->GetLoadableLocalIDs(all);
    for (int64_t localID : all) {
        if (!IsDestroyed(slot, localID))
            out.push_back(localID);
    }
}

void PersistentManager::GetLocalIDsAndClassIDs(const char* path, dynamic_array<int64_t>& localIDs,
                                               dynamic_array<int32_t>& classIDs)
{
    MutexAutoLock lock(m_Mutex);
    const size_t first = localIDs.size();
    GetLoadableLocalIDs(path, localIDs);
    SerializedFile* file = m_Tables->slots[GetOrAddPathIndex(path, true)].stream;
    for (size_t i = first; i < localIDs.size(); ++i)
        classIDs.push_back(file->GetClassID(localIDs[i]));
}

int32_t PersistentManager::PathAndLocalIDToInstanceID(const char* path, int64_t localID)
{
    MutexAutoLock lock(m_Mutex);
    SerializedObjectID identifier;
    identifier.serializedFileIndex = GetOrAddPathIndex(path, true);
    identifier.localIdentifierInFile = localID;
    return m_Remapper->SerializedObjectIDToInstanceID(identifier);
}

int32_t PersistentManager::PathAndLocalIDToClassID(const char* path, int64_t localID)
{
    MutexAutoLock lock(m_Mutex);
    SerializedFile* file = GetSerializedFileForObject(GetOrAddPathIndex(path, true), localID);
    return file != nullptr ? file->GetClassID(localID) : -1;
}

bool PersistentManager::InstanceIDToSerializedObjectID(int32_t instanceID, SerializedObjectID& out)
{
    MutexAutoLock lock(m_Mutex);
    return m_Remapper->InstanceIDToSerializedObjectID(instanceID, out);
}

int32_t PersistentManager::GetSerializedClassID(int32_t instanceID)
{
    MutexAutoLock lock(m_Mutex);
    SerializedObjectID identifier;
    if (!m_Remapper->InstanceIDToSerializedObjectID(instanceID, identifier))
        return -1;
    SerializedFile* file = GetSerializedFileForObject(identifier.serializedFileIndex, identifier.localIdentifierInFile);
    return file != nullptr ? file->GetClassID(identifier.localIdentifierInFile) : -1;
}

bool PersistentManager::IsObjectAvailable(int32_t instanceID)
{
    const int32_t classID = GetSerializedClassID(instanceID);
    if (classID < 0)
        return false;
    const ClassTypeInfo* type = FindTypeInfoByClassID(classID);
    return type != nullptr && !type->isAbstract;
}

SerializedFile* PersistentManager::GetSerializedFileForObject(int32_t fileIndex, int64_t localID)
{
    if (fileIndex < 0 || static_cast<size_t>(fileIndex) >= m_Tables->slots.size())
        return nullptr;
    StreamSlot& slot = GetStreamOpenIfNeeded(fileIndex);
    if (slot.stream == nullptr || !slot.stream->HasObject(localID) || IsDestroyed(slot, localID))
        return nullptr;
    return slot.stream;
}

int32_t PersistentManager::ResolveInFile(int32_t fileIndex, const LocalSerializedObjectIdentifier& identifier)
{
    if (identifier.localIdentifierInFile == 0)
        return 0;
    MutexAutoLock lock(m_Mutex);
    SerializedObjectID global;
    global.serializedFileIndex = fileIndex;
    global.localIdentifierInFile = identifier.localIdentifierInFile;
    if (identifier.localSerializedFileIndex != 0) {
        if (fileIndex < 0 || static_cast<size_t>(fileIndex) >= m_Tables->localToGlobal.size())
            return 0;
        const std::map<int32_t, int32_t>& table = m_Tables->localToGlobal[fileIndex];
        auto it = table.find(identifier.localSerializedFileIndex);
        if (it == table.end())
            return 0;
        global.serializedFileIndex = it->second;
    }
    return m_Remapper->SerializedObjectIDToInstanceID(global);
}

int32_t PersistentManager::FileAndLocalIDToInstanceID(const LocalSerializedObjectIdentifier& identifier)
{
    MutexAutoLock lock(m_Mutex);
    return ResolveInFile(m_ActiveReadFile, identifier);
}

void PersistentManager::InstanceIDToFileAndLocalID(int32_t instanceID, LocalSerializedObjectIdentifier& out)
{
    out = LocalSerializedObjectIdentifier();
    MutexAutoLock lock(m_Mutex);
    SerializedObjectID identifier;
    if (instanceID == 0 || m_ActiveWriteFile < 0 || !m_Remapper->InstanceIDToSerializedObjectID(instanceID, identifier))
        return;
    std::map<int32_t, int32_t>& toLocal = m_Tables->globalToLocal[m_ActiveWriteFile];
    auto it = toLocal.find(identifier.serializedFileIndex);
    int32_t localFileID;
    if (it != toLocal.end()) {
        localFileID = it->second;
    } else {
        SerializedFile* writeFile = m_Tables->slots[m_ActiveWriteFile].stream;
        if (writeFile == nullptr)
            return;
        localFileID = writeFile->AddExternalReference(PathIndexToPathName(identifier.serializedFileIndex).c_str());
        toLocal[identifier.serializedFileIndex] = localFileID;
        m_Tables->localToGlobal[m_ActiveWriteFile][localFileID] = identifier.serializedFileIndex;
    }
    out.localSerializedFileIndex = localFileID;
    out.localIdentifierInFile = identifier.localIdentifierInFile;
}

void PersistentManager::MakeObjectUnpersistent(int32_t instanceID, int mode)
{
    Object* object = Object::IDToPointer(instanceID);
    if (object != nullptr && !object->IsPersistent())
        return;
    MutexAutoLock lock(m_Mutex);
    SerializedObjectID identifier;
    if (mode == kDestroyFromFile && m_Remapper->InstanceIDToSerializedObjectID(instanceID, identifier) &&
        identifier.serializedFileIndex >= 0 &&
        static_cast<size_t>(identifier.serializedFileIndex) < m_Tables->slots.size()) {
        StreamSlot& slot = m_Tables->slots[identifier.serializedFileIndex];
        if (slot.stream != nullptr) {
            if (slot.destroyedIDs == nullptr)
                slot.destroyedIDs = VorlaNew<dynamic_array<int64_t>>(kMemLabelSerialization, kMemLabelSerialization);
            slot.destroyedIDs->push_back(identifier.localIdentifierInFile);
        }
    }
    m_Remapper->RemoveInstanceID(instanceID);
    if (object != nullptr)
        object->SetIsPersistent(false);
}

bool PersistentManager::ForgetInstanceIDsOfFile(const char* path)
{
    MutexAutoLock lock(m_Mutex);
    const int32_t index = GetOrAddPathIndex(path, false);
    if (index < 0)
        return false;
    m_Remapper->RemoveFile(index);
    return true;
}

void PersistentManager::GetInstanceIDsLoadedFromPath(const char* path, dynamic_array<int32_t>& out)
{
    MutexAutoLock lock(m_Mutex);
    const int32_t index = GetOrAddPathIndex(path, false);
    if (index < 0)
        return;
    dynamic_array<int32_t> ids(kMemLabelTempAlloc);
    m_Remapper->GetInstanceIDsOfFile(index, ids);
    LockInstanceIDMap();
    for (int32_t id : ids) {
        if (Object::IDToPointer(id) != nullptr)
            out.push_back(id);
    }
    UnlockInstanceIDMap();
    std::sort(out.begin(), out.end());
}

struct PathNamePersistentManager::Paths
{
    std::map<std::string, int32_t> indexByLowerCase;
    std::vector<EngineString> names;
};

PathNamePersistentManager::PathNamePersistentManager() : m_Paths(VorlaNew<Paths>(kMemLabelSerialization)) {}

PathNamePersistentManager::~PathNamePersistentManager()
{
    VorlaDelete(m_Paths, kMemLabelSerialization);
}

int32_t PathNamePersistentManager::InsertExternalReference(const ExternalFileReference& reference, bool create)
{
    return GetOrAddPathIndex(reference.pathName.c_str(), create);
}

int32_t PathNamePersistentManager::GetOrAddPathIndex(const char* path, bool create)
{
    const std::string lower = LowerCase(path);
    auto it = m_Paths->indexByLowerCase.find(lower);
    if (it != m_Paths->indexByLowerCase.end())
        return it->second;
    if (!create)
        return -1;
    const int32_t index = static_cast<int32_t>(m_Paths->names.size());
    m_Paths->names.emplace_back(path != nullptr ? path : "");
    m_Paths->indexByLowerCase[lower] = index;
    AddFileTables();
    return index;
}

EngineString PathNamePersistentManager::PathIndexToPathName(int32_t fileIndex)
{
    if (fileIndex < 0 || static_cast<size_t>(fileIndex) >= m_Paths->names.size())
        return EngineString();
    return m_Paths->names[fileIndex];
}

void CreatePersistentManager()
{
    if (gPersistentManager == nullptr)
        VorlaNew<PathNamePersistentManager>(kMemLabelManager);
}

void DestroyPersistentManager()
{
    if (gPersistentManager != nullptr) {
        PathNamePersistentManager* manager = static_cast<PathNamePersistentManager*>(gPersistentManager);
        VorlaDelete(manager, kMemLabelManager);
    }
    gPersistentManager = nullptr;
    DestroyAsyncReadManager();
}

PersistentManager* GetPersistentManagerPtr()
{
    return gPersistentManager;
}

PersistentManager& GetPersistentManager()
{
    return *gPersistentManager;
}

void RestoreObjectReferenceConversion()
{
    if (gPersistentManager != nullptr)
        SetObjectReferenceConversion(&ConvertToFile, &ConvertToInstanceID);
    else
        SetObjectReferenceConversion(nullptr, nullptr);
}
