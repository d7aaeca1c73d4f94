#include "Platform/system/PlatformFileSystem.h"

#include <sys/stat.h>

bool PlatformPathExists(const char* path)
{
    struct stat info;
    return path != nullptr && path[0] != '\0' && stat(path, &info) == 0;
}

bool PlatformDirectoryExists(const char* path)
{
    struct stat info;
    return path != nullptr && path[0] != '\0' && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool PlatformCreateDirectory(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return false;
    // A directory made meanwhile by someone else counts as made.
    mkdir(path, 0755);
    return PlatformDirectoryExists(path);
}
