#include "Platform/system/ApplicationFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/foundation/threads/Mutex.h"
#include "Runtime/foundation/utility/PathUtility.h"

namespace {
// The name of the application's own folders under the user's folders.
const char kApplicationName[] = "vorla";

Mutex& FoldersMutex()
{
    static Mutex mutex;
    return mutex;
}

EngineString& Override(ApplicationFolder folder)
{
    static EngineString overrides[kApplicationFolderCount];
    return overrides[folder];
}

EngineString HomeFolder()
{
    const char* home = getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return EngineString(home);
    passwd* entry = getpwuid(getuid());
    if (entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/')
        return EngineString(entry->pw_dir);
    return EngineString();
}

EngineString XdgFolder(const char* variable, const char* fallbackUnderHome)
{
    // Relative values are invalid under the XDG rules and are ignored.
    const char* value = getenv(variable);
    if (value != nullptr && value[0] == '/')
        return EngineString(value);
    EngineString home = HomeFolder();
    if (home.empty())
        return home;
    return PathAppend(home, fallbackUnderHome);
}

EngineString ExecutableFolder()
{
    char buffer[4096];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return EngineString();
    return PathRemoveLastComponent(EngineString(buffer, static_cast<size_t>(length)));
}

EngineString DefaultFolder(ApplicationFolder folder)
{
    switch (folder) {
    case kApplicationFolderBundle:
        return ExecutableFolder();
    case kApplicationFolderPersistentData:
    case kApplicationFolderTemporaryCache: {
        EngineString data = GetUserDataFolder();
        if (data.empty())
            return data;
        EngineString own = PathAppend(data, kApplicationName);
        return PathAppend(own, folder == kApplicationFolderPersistentData ? "Documents" : "Caches");
    }
    case kApplicationFolderStreamingAssets: {
        EngineString bundle = GetApplicationFolder(kApplicationFolderBundle);
        if (bundle.empty())
            return bundle;
        return PathAppend(PathAppend(bundle, "Data"), "Raw");
    }
    default:
        return EngineString();
    }
}
} // namespace

void SetApplicationFolder(ApplicationFolder folder, const char* path)
{
    if (folder < 0 || folder >= kApplicationFolderCount)
        return;
    MutexAutoLock lock(FoldersMutex());
    // A reset gives the old path's memory back (an empty string holds none).
    if (path != nullptr && path[0] != '\0')
        Override(folder) = path;
    else
        Override(folder) = EngineString();
}

EngineString GetApplicationFolder(ApplicationFolder folder)
{
    if (folder < 0 || folder >= kApplicationFolderCount)
        return EngineString();
    {
        MutexAutoLock lock(FoldersMutex());
        if (!Override(folder).empty())
            return Override(folder);
    }
    return DefaultFolder(folder);
}

EngineString GetUserDataFolder()
{
    return XdgFolder("XDG_DATA_HOME", ".local/share");
}

EngineString GetUserConfigFolder()
{
    return XdgFolder("XDG_CONFIG_HOME", ".config");
}
