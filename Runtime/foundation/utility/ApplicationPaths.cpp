#include "Runtime/foundation/utility/ApplicationPaths.h"

#include "Platform/system/ApplicationFolders.h"
#include "Platform/system/PlatformFileSystem.h"
#include "Runtime/foundation/utility/DirectoryUtility.h"
#include "Runtime/foundation/utility/PathUtility.h"

namespace {
EngineString ExistingOrCreated(ApplicationFolder which)
{
    EngineString folder = GetApplicationFolder(which);
    if (folder.empty() || PlatformDirectoryExists(folder.c_str()))
        return folder;
    if (CreateDirectoryWithParents(folder))
        return folder;
    return EngineString();
}
} // namespace

EngineString GetBundleContentsFolder()
{
    return GetApplicationFolder(kApplicationFolderBundle);
}

EngineString GetGameDataFolder()
{
    return PathAppend(GetBundleContentsFolder(), "Data");
}

EngineString GetStreamingAssetsPath()
{
    return GetApplicationFolder(kApplicationFolderStreamingAssets);
}

EngineString GetSharedDataFolder()
{
    return EngineString("Shared");
}

EngineString GetPersistentDataPath()
{
    return ExistingOrCreated(kApplicationFolderPersistentData);
}

EngineString GetTemporaryCachePath()
{
    return ExistingOrCreated(kApplicationFolderTemporaryCache);
}
