#include "Runtime/serialization/archive/AssetBundleFileSystem.h"

#include <cstring>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/serialization/archive/ArchiveStorageReader.h"
#include "Runtime/serialization/filesystem/FileSystem.h"

namespace {
// An open node: its archive (referenced) and where the node lies in the data.
struct OpenArchiveFile
{
    OpenArchiveFile(ArchiveStorageReader* r, uint64_t o, uint64_t s) : reader(r), offset(o), size(s) {}
    ArchiveStorageReader* reader;
    uint64_t offset;
    uint64_t size;
};

OpenArchiveFile* OpenFileOf(const FileAccessor& file)
{
    return reinterpret_cast<OpenArchiveFile*>(file.native);
}
} // namespace

AssetBundleFileSystem::AssetBundleFileSystem() : PrefixedFileSystemHandler("archive:") {}

AssetBundleFileSystem::~AssetBundleFileSystem()
{
    WriteLockScope lock(m_Lock);
    while (!m_Archives.empty())
        RemoveLocked(m_Archives.end() - 1);
}

bool AssetBundleFileSystem::IsTakenLocked(const Key& path) const
{
    if (m_Files.count(path) != 0 || m_Directories.count(path) != 0)
        return true;
    for (size_t slash = path.find('/'); slash != Key::npos; slash = path.find('/', slash + 1)) {
        if (m_Files.count(path.substr(0, slash)) != 0)
            return true;
    }
    return false;
}

void AssetBundleFileSystem::AddDirectoriesLocked(const Key& path, int change)
{
    // Every folder on the path: "a", "a/b", ... up to the path's parent.
    for (size_t slash = path.find('/'); slash != Key::npos; slash = path.find('/', slash + 1)) {
        DirectoryMap::iterator it = m_Directories.emplace(path.substr(0, slash), 0).first;
        if ((it->second += change) <= 0)
            m_Directories.erase(it);
    }
}

bool AssetBundleFileSystem::MountArchive(ArchiveStorageReader* reader)
{
    if (reader == nullptr || !reader->IsDirectoryRead()) {
        ErrorString("Cannot mount an archive whose directory has not been read");
        return false;
    }
    const ArchiveString& folderName = reader->GetMountFolder();
    // An empty folder mounts the nodes directly under "archive:/".
    if (!folderName.empty() && !IsValidArchivePath(folderName.c_str(), folderName.size())) {
        ErrorFormat("Cannot mount archive '%s': the mount folder '%s' is not a valid relative path",
                    reader->GetPath().c_str(), folderName.c_str());
        return false;
    }
    const Key folder(folderName.c_str());
    const dynamic_array<ArchiveNode>& nodes = reader->GetNodes();
    WriteLockScope lock(m_Lock);
    for (const MountedArchive& mounted : m_Archives) {
        if (mounted.reader == reader) {
            ErrorFormat("Archive '%s' is already mounted", reader->GetPath().c_str());
            return false;
        }
    }
    // Every node path must be free, also among the archive's own nodes.
    NodeMap added;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const Key path = folder.empty() ? Key(nodes[i].path.c_str()) : folder + "/" + nodes[i].path.c_str();
        bool taken = IsTakenLocked(path) || added.count(path) != 0;
        // A node that is a folder of another node of this archive, or the reverse.
        for (size_t slash = path.find('/'); !taken && slash != Key::npos; slash = path.find('/', slash + 1))
            taken = added.count(path.substr(0, slash)) != 0;
        const Key below = path + "/";
        NodeMap::const_iterator next = added.lower_bound(below);
        taken = taken || (next != added.end() && next->first.compare(0, below.size(), below) == 0);
        if (taken) {
            ErrorFormat("Cannot mount archive '%s': the path 'archive:/%s' is already in use",
                        reader->GetPath().c_str(), path.c_str());
            return false;
        }
        added.emplace(path, MountedNode{reader, i});
    }
    reader->AddRef();
    m_Archives.push_back(MountedArchive{reader, folder});
    for (const auto& entry : added)
        AddDirectoriesLocked(entry.first, 1);
    if (!folder.empty())
        AddDirectoriesLocked(folder + "/", 1);
    m_Files.insert(added.begin(), added.end());
    return true;
}

void AssetBundleFileSystem::RemoveLocked(ArchiveList::iterator mounted)
{
    ArchiveStorageReader* reader = mounted->reader;
    for (NodeMap::iterator it = m_Files.begin(); it != m_Files.end();) {
        if (it->second.reader == reader) {
            AddDirectoriesLocked(it->first, -1);
            it = m_Files.erase(it);
        } else {
            ++it;
        }
    }
    if (!mounted->folder.empty())
        AddDirectoriesLocked(mounted->folder + "/", -1);
    m_Archives.erase(mounted);
    reader->Release();
}

bool AssetBundleFileSystem::UnmountArchive(ArchiveStorageReader* reader)
{
    WriteLockScope lock(m_Lock);
    for (ArchiveList::iterator it = m_Archives.begin(); it != m_Archives.end(); ++it) {
        if (it->reader == reader) {
            RemoveLocked(it);
            return true;
        }
    }
    return false;
}

bool AssetBundleFileSystem::Exists(const char* path) const
{
    Key key;
    if (!PathKey(path, key))
        return false;
    ReadLockScope lock(m_Lock);
    return key.empty() || m_Files.count(key) != 0 || m_Directories.count(key) != 0;
}

bool AssetBundleFileSystem::IsDirectory(const char* path) const
{
    Key key;
    if (!PathKey(path, key))
        return false;
    ReadLockScope lock(m_Lock);
    return key.empty() || m_Directories.count(key) != 0;
}

int64_t AssetBundleFileSystem::Size(const char* path) const
{
    Key key;
    if (!PathKey(path, key))
        return -1;
    ReadLockScope lock(m_Lock);
    NodeMap::const_iterator it = m_Files.find(key);
    if (it != m_Files.end())
        return static_cast<int64_t>(it->second.reader->GetNodes()[it->second.node].size);
    return key.empty() || m_Directories.count(key) != 0 ? 0 : -1;
}

bool AssetBundleFileSystem::CreateDir(const char*, EngineString& error)
{
    error = "the archive file system is read-only";
    return false;
}

bool AssetBundleFileSystem::Delete(const char*, bool)
{
    return false;
}

bool AssetBundleFileSystem::SetFlags(const char*, uint32_t, uint32_t)
{
    return false;
}

bool AssetBundleFileSystem::Open(FileAccessor& file, const char* path, int mode)
{
    Key key;
    if (mode != kFileReadMode || !PathKey(path, key))
        return false;
    ReadLockScope lock(m_Lock);
    NodeMap::const_iterator it = m_Files.find(key);
    if (it == m_Files.end())
        return false;
    ArchiveStorageReader* reader = it->second.reader;
    const ArchiveNode& node = reader->GetNodes()[it->second.node];
    reader->AddRef();
    reader->AcquireFileUse();
    file.handler = this;
    file.native = reinterpret_cast<intptr_t>(VorlaNew<OpenArchiveFile>(kMemLabelFile, reader, node.offset, node.size));
    return true;
}

bool AssetBundleFileSystem::Read(FileAccessor& file, uint64_t offset, void* destination, uint64_t size,
                                 uint64_t& bytesRead)
{
    bytesRead = 0;
    OpenArchiveFile* open = OpenFileOf(file);
    if (open == nullptr)
        return false;
    if (offset >= open->size)
        return true;
    if (size > open->size - offset)
        size = open->size - offset;
    uint8_t* out = static_cast<uint8_t*>(destination);
    while (bytesRead < size) {
        uint64_t got = 0;
        if (!open->reader->ReadDecompressed(open->offset + offset + bytesRead, size - bytesRead, out + bytesRead, got))
            return false;
        if (got == 0)
            break;
        bytesRead += got;
    }
    return true;
}

bool AssetBundleFileSystem::Write(FileAccessor&, uint64_t, const void*, uint64_t)
{
    return false;
}

int64_t AssetBundleFileSystem::Length(FileAccessor& file)
{
    OpenArchiveFile* open = OpenFileOf(file);
    return open != nullptr ? static_cast<int64_t>(open->size) : -1;
}

bool AssetBundleFileSystem::Lock(FileAccessor& file, int)
{
    return OpenFileOf(file) != nullptr;
}

void AssetBundleFileSystem::Close(FileAccessor& file)
{
    OpenArchiveFile* open = OpenFileOf(file);
    if (open != nullptr) {
        open->reader->ReleaseFileUse();
        open->reader->Release();
        VorlaDelete(open, kMemLabelFile);
    }
    file.native = -1;
    file.handler = nullptr;
}

AssetBundleFileSystem& GetAssetBundleFileSystem()
{
    // Created on first use and kept to the end of the process, like the chain that
    // points at it.
    static AssetBundleFileSystem* fileSystem = [] {
        AssetBundleFileSystem* created = VorlaNew<AssetBundleFileSystem>(kMemLabelFile);
        GetFileSystem().MountHandler(created);
        return created;
    }();
    return *fileSystem;
}
