#include "Runtime/serialization/filesystem/LocalFileSystemHandler.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Runtime/foundation/utility/ApplicationPaths.h"
#include "Runtime/foundation/utility/PathUtility.h"

namespace {
bool StatPath(const char* path, struct stat& info)
{
    return path != nullptr && path[0] != '\0' && ::stat(path, &info) == 0;
}

bool DeleteRecursively(const EngineString& path)
{
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0)
        return false;
    if (!S_ISDIR(info.st_mode))
        return ::unlink(path.c_str()) == 0;
    DIR* directory = ::opendir(path.c_str());
    if (directory == nullptr)
        return false;
    bool ok = true;
    while (dirent* entry = ::readdir(directory)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        ok = DeleteRecursively(PathAppend(path, entry->d_name)) && ok;
    }
    ::closedir(directory);
    return ::rmdir(path.c_str()) == 0 && ok;
}
} // namespace

bool LocalFileSystemHandler::Claims(const char*) const
{
    return true;
}

EngineString LocalFileSystemHandler::ToAbsolutePath(const char* path) const
{
    if (path == nullptr || path[0] == '\0')
        return EngineString();
    if (path[0] == '/')
        return EngineString(path);
    EngineString base = GetGameDataFolder();
    if (base.empty() || base[0] != '/') {
        char cwd[4096];
        if (::getcwd(cwd, sizeof(cwd)) != nullptr)
            base = PathAppend(cwd, base);
    }
    return PathAppend(base, path);
}

bool LocalFileSystemHandler::Exists(const char* path) const
{
    struct stat info;
    return StatPath(path, info);
}

bool LocalFileSystemHandler::IsDirectory(const char* path) const
{
    struct stat info;
    return StatPath(path, info) && S_ISDIR(info.st_mode);
}

int64_t LocalFileSystemHandler::Size(const char* path) const
{
    struct stat info;
    if (!StatPath(path, info))
        return -1;
    return S_ISDIR(info.st_mode) ? 0 : static_cast<int64_t>(info.st_size);
}

bool LocalFileSystemHandler::CreateDir(const char* path, EngineString& error)
{
    if (::mkdir(path, 0755) == 0)
        return true;
    error = std::strerror(errno);
    return false;
}

bool LocalFileSystemHandler::Delete(const char* path, bool recursive)
{
    if (path == nullptr || path[0] == '\0')
        return false;
    if (recursive)
        return DeleteRecursively(EngineString(path));
    return ::unlink(path) == 0 || ::rmdir(path) == 0;
}

bool LocalFileSystemHandler::SetFlags(const char* path, uint32_t, uint32_t)
{
    // The local disk keeps no engine flags (backup exclusion and the like); the call
    // succeeds for paths that exist.
    return Exists(path);
}

bool LocalFileSystemHandler::Open(FileAccessor& file, const char* path, int mode)
{
    const int flags = mode == kFileWriteMode ? (O_WRONLY | O_CREAT | O_TRUNC) : O_RDONLY;
    const int descriptor = ::open(path, flags | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return false;
    struct stat info;
    if (::fstat(descriptor, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(descriptor);
        return false;
    }
    file.handler = this;
    file.native = descriptor;
    return true;
}

bool LocalFileSystemHandler::Read(FileAccessor& file, uint64_t offset, void* destination, uint64_t size,
                                  uint64_t& bytesRead)
{
    bytesRead = 0;
    uint8_t* out = static_cast<uint8_t*>(destination);
    while (bytesRead < size) {
        const ssize_t got = ::pread(static_cast<int>(file.native), out + bytesRead, size - bytesRead,
                                    static_cast<off_t>(offset + bytesRead));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            break;
        bytesRead += static_cast<uint64_t>(got);
    }
    return true;
}

bool LocalFileSystemHandler::Write(FileAccessor& file, uint64_t offset, const void* source, uint64_t size)
{
    const uint8_t* in = static_cast<const uint8_t*>(source);
    uint64_t written = 0;
    while (written < size) {
        const ssize_t put =
            ::pwrite(static_cast<int>(file.native), in + written, size - written, static_cast<off_t>(offset + written));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        written += static_cast<uint64_t>(put);
    }
    return true;
}

int64_t LocalFileSystemHandler::Length(FileAccessor& file)
{
    struct stat info;
    if (::fstat(static_cast<int>(file.native), &info) != 0)
        return -1;
    return static_cast<int64_t>(info.st_size);
}

bool LocalFileSystemHandler::Lock(FileAccessor& file, int value)
{
    return ::flock(static_cast<int>(file.native), value) == 0;
}

void LocalFileSystemHandler::Close(FileAccessor& file)
{
    if (file.native >= 0)
        ::close(static_cast<int>(file.native));
    file.native = -1;
    file.handler = nullptr;
}
