#include "Runtime/ios/AssetCatalogFileSystem.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "Platform/system/ApplicationFolders.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/utility/PathUtility.h"

namespace {
AssetCatalogFileData* Record(const FileAccessor& file)
{
    return file.native == -1 ? nullptr : reinterpret_cast<AssetCatalogFileData*>(file.native);
}

// No empty, "." or ".." part and no backslash.
bool IsPlainName(const char* name)
{
    if (name[0] == '\0' || std::strchr(name, '\\') != nullptr)
        return false;
    const char* part = name;
    while (true) {
        const char* end = std::strchr(part, '/');
        const size_t length = end != nullptr ? static_cast<size_t>(end - part) : std::strlen(part);
        if (length == 0 || (part[0] == '.' && (length == 1 || (length == 2 && part[1] == '.'))))
            return false;
        if (end == nullptr)
            return true;
        part = end + 1;
    }
}

EngineString RealPath(const char* path)
{
    char* resolved = realpath(path, nullptr);
    EngineString result(resolved != nullptr ? resolved : "");
    std::free(resolved);
    return result;
}
} // namespace

AssetCatalogFileSystemHandler::AssetCatalogFileSystemHandler(const char* prefix, const char* dataFolder)
    : m_Prefix(prefix != nullptr ? prefix : "res:"), m_DataFolder(dataFolder != nullptr ? dataFolder : "")
{
}

AssetCatalogFileSystemHandler::~AssetCatalogFileSystemHandler() {}

const char* AssetCatalogFileSystemHandler::ResolveName(const char* path) const
{
    const char* prefix = m_Prefix.c_str();
    while (*path != '\0' && *prefix != '\0' && *path == *prefix) {
        ++path;
        ++prefix;
    }
    while (*path == '/')
        ++path;
    return path;
}

EngineString AssetCatalogFileSystemHandler::ItemFile(const char* path) const
{
    if (!Claims(path))
        return EngineString();
    const char* name = ResolveName(path);
    if (!IsPlainName(name))
        return EngineString();
    const EngineString folder = RealPath(
        (m_DataFolder.empty() ? PathAppend(GetApplicationFolder(kApplicationFolderBundle), "DataAssets") : m_DataFolder)
            .c_str());
    if (folder.empty())
        return EngineString();
    const EngineString file = RealPath(PathAppend(folder, name).c_str());
    // Links must not lead outside the folder.
    if (file.size() <= folder.size() || std::strncmp(file.c_str(), folder.c_str(), folder.size()) != 0 ||
        file[folder.size()] != '/')
        return EngineString();
    struct stat info;
    if (stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return EngineString();
    return file;
}

bool AssetCatalogFileSystemHandler::Claims(const char* path) const
{
    return path != nullptr && std::strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0;
}

EngineString AssetCatalogFileSystemHandler::ToAbsolutePath(const char* path) const
{
    if (Claims(path))
        return EngineString(path);
    return PathAppend(m_Prefix, path != nullptr ? path : "");
}

bool AssetCatalogFileSystemHandler::Exists(const char* path) const
{
    return !ItemFile(path).empty();
}

bool AssetCatalogFileSystemHandler::IsDirectory(const char*) const
{
    return false;
}

int64_t AssetCatalogFileSystemHandler::Size(const char* path) const
{
    const EngineString file = ItemFile(path);
    struct stat info;
    if (file.empty() || stat(file.c_str(), &info) != 0)
        return -1;
    return static_cast<int64_t>(info.st_size);
}

bool AssetCatalogFileSystemHandler::CreateDir(const char*, EngineString& error)
{
    error = "the asset catalog is read only";
    return false;
}

bool AssetCatalogFileSystemHandler::Delete(const char*, bool)
{
    return false;
}

bool AssetCatalogFileSystemHandler::SetFlags(const char*, uint32_t, uint32_t)
{
    return false;
}

bool AssetCatalogFileSystemHandler::Open(FileAccessor& file, const char* path, int mode)
{
    if (mode != kFileReadMode)
        return false;
    const EngineString item = ItemFile(path);
    if (item.empty())
        return false;
    const int descriptor = open(item.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info;
    if (descriptor < 0 || fstat(descriptor, &info) != 0) {
        if (descriptor >= 0)
            close(descriptor);
        return false;
    }
    AssetCatalogFileData* record = VorlaNew<AssetCatalogFileData>(kMemLabelFile);
    record->descriptor = descriptor;
    record->length = static_cast<uint64_t>(info.st_size);
    file.handler = this;
    file.native = reinterpret_cast<intptr_t>(record);
    return true;
}

bool AssetCatalogFileSystemHandler::Read(FileAccessor& file, uint64_t offset, void* destination, uint64_t size,
                                         uint64_t& bytesRead)
{
    bytesRead = 0;
    AssetCatalogFileData* record = Record(file);
    if (record == nullptr || record->descriptor < 0)
        return false;
    const uint64_t count = offset > record->length ? 0 : std::min(size, record->length - offset);
    uint64_t done = 0;
    while (done < count) {
        const ssize_t got = pread(record->descriptor, static_cast<char*>(destination) + done, count - done,
                                  static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break; // the file shrank underneath: what was read counts
        done += static_cast<uint64_t>(got);
    }
    bytesRead = done;
    record->position = offset + done;
    return true;
}

bool AssetCatalogFileSystemHandler::ReadAtPosition(FileAccessor& file, void* destination, uint64_t size,
                                                   uint64_t& bytesRead)
{
    AssetCatalogFileData* record = Record(file);
    if (record == nullptr) {
        bytesRead = 0;
        return false;
    }
    return Read(file, record->position, destination, size, bytesRead);
}

bool AssetCatalogFileSystemHandler::Write(FileAccessor&, uint64_t, const void*, uint64_t)
{
    return false;
}

int64_t AssetCatalogFileSystemHandler::Length(FileAccessor& file)
{
    AssetCatalogFileData* record = Record(file);
    return record != nullptr ? static_cast<int64_t>(record->length) : -1;
}

bool AssetCatalogFileSystemHandler::Lock(FileAccessor&, int)
{
    return true;
}

void AssetCatalogFileSystemHandler::Close(FileAccessor& file)
{
    AssetCatalogFileData* record = Record(file);
    if (record == nullptr)
        return;
    if (record->descriptor >= 0)
        close(record->descriptor);
    VorlaDelete(record, kMemLabelFile);
    file.native = -1;
    file.handler = nullptr;
}

bool AssetCatalogFileSystemHandler::Seek(FileAccessor& file, int64_t offset, int origin)
{
    AssetCatalogFileData* record = Record(file);
    if (record == nullptr || record->descriptor < 0)
        return false;
    uint64_t target;
    switch (origin) {
    case 1:
        target = static_cast<uint64_t>(offset);
        break;
    case 2:
        target = record->position + static_cast<uint64_t>(offset);
        break;
    case 3:
        target = record->length - static_cast<uint64_t>(offset);
        break;
    default:
        record->position = 0;
        return true;
    }
    // Unsigned: a negative result is a huge one and fails too.
    if (target > record->length)
        return false;
    record->position = target;
    return true;
}

uint64_t AssetCatalogFileSystemHandler::Position(FileAccessor& file) const
{
    const AssetCatalogFileData* record = Record(file);
    return record != nullptr ? record->position : 0;
}
