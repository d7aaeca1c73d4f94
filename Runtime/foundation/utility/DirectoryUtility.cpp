#include "Runtime/foundation/utility/DirectoryUtility.h"

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/utility/CommandLine.h"
#include "Runtime/foundation/utility/PathUtility.h"
#include "Runtime/serialization/filesystem/FileSystem.h"

namespace {
// path is absolute for its file system (a disk path or a mounted handler's path).
bool CreateWithParents(const EngineString& path)
{
    FileSystemEntry entry(path.c_str());
    if (path.empty() || entry.IsDirectory())
        return true;
    const EngineString parent = PathRemoveLastComponent(path);
    if (!DirectoryExists(parent.c_str())) {
        if (parent.empty())
            return true;
        // The parent must be a directory afterwards, or the path cannot be made.
        if (!CreateWithParents(parent) || !DirectoryExists(parent.c_str()))
            return false;
    }
    if (entry.Exists())
        return false; // a file is in the way
    EngineString error;
    return entry.CreateDirectory(error);
}
} // namespace

bool CreateDirectoryWithParents(StringRef pathRef)
{
    EngineString path(pathRef.data(), pathRef.size());
    if (path.empty())
        return true;
    // Relative paths are taken where the file system takes them (inside the data
    // folder), so that every parent up to the root is created.
    return CreateWithParents(GetFileSystem().ToAbsolutePath(path.c_str()));
}

EngineString CreateTemporaryCacheDirectory(StringRef base, int attempts)
{
    for (int attempt = 0; attempt < attempts; ++attempt) {
        uint8_t identifier[16];
        GenerateUUID(identifier);
        EngineString candidate(base.data(), base.size());
        candidate += GUIDToString(identifier);
        FileSystemEntry entry(candidate.c_str());
        if (entry.Exists()) {
            WarningFormat("Temporary cache directory '%s' exists", candidate.c_str());
            continue;
        }
        EngineString error;
        if (entry.CreateDirectory(error))
            return candidate;
        WarningFormat("Failed to create temporary cache directory '%s'", candidate.c_str());
    }
    return EngineString();
}
