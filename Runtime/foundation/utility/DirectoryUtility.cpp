#include "Runtime/foundation/utility/DirectoryUtility.h"

#include "Platform/system/PlatformFileSystem.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/utility/CommandLine.h"
#include "Runtime/foundation/utility/PathUtility.h"

bool CreateDirectoryWithParents(StringRef pathRef)
{
    EngineString path(pathRef.data(), pathRef.size());
    if (path.empty() || PlatformDirectoryExists(path.c_str()))
        return true;
    EngineString parent = PathRemoveLastComponent(path);
    if (parent.empty() || PlatformDirectoryExists(parent.c_str())) {
        // A single relative component is created in the current directory.
        if (PlatformPathExists(path.c_str()))
            return false;
        return PlatformCreateDirectory(path.c_str());
    }
    if (!CreateDirectoryWithParents(parent))
        return false;
    if (PlatformPathExists(path.c_str()) && !PlatformDirectoryExists(path.c_str()))
        return false;
    return PlatformCreateDirectory(path.c_str());
}

EngineString CreateTemporaryCacheDirectory(StringRef base, int attempts)
{
    for (int attempt = 0; attempt < attempts; ++attempt) {
        uint8_t identifier[16];
        GenerateUUID(identifier);
        EngineString candidate(base.data(), base.size());
        candidate += GUIDToString(identifier);
        if (PlatformPathExists(candidate.c_str())) {
            WarningFormat("Temporary cache directory '%s' exists", candidate.c_str());
            continue;
        }
        if (PlatformCreateDirectory(candidate.c_str()))
            return candidate;
        WarningFormat("Failed to create temporary cache directory '%s'", candidate.c_str());
    }
    return EngineString();
}
