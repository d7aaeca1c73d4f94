#include "Platform/system/FileBackup.h"

bool SetFileNoBackup(const char* path, bool exclude)
{
    (void)path;
    (void)exclude;
    return true;
}
