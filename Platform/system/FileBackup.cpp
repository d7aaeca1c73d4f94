#include "Platform/system/FileBackup.h"

#include <sys/xattr.h>

#include <cerrno>

namespace {
const char kNoBackupAttribute[] = "user.com.apple.MobileBackup";
}

bool SetFileNoBackup(const char* path, bool exclude)
{
    if (path == nullptr)
        return false;
    const unsigned char one = 1;
    const int result = exclude ? setxattr(path, kNoBackupAttribute, &one, 1, 0) : removexattr(path, kNoBackupAttribute);
    return result == 0 || errno == ENOTSUP;
}
