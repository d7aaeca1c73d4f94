#include "Runtime/lighting/gi/GIDataFiles.h"

#include <cstring>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/utility/ApplicationPaths.h"
#include "Runtime/foundation/utility/CommandLine.h"
#include "Runtime/foundation/utility/PathUtility.h"
#include "Runtime/serialization/filesystem/File.h"
#include "Runtime/serialization/filesystem/FileSystem.h"
#include "Runtime/serialization/transfer/Hash128.h"

namespace {

constexpr const char kArchivePrefix[] = "archive:/";
constexpr size_t kArchivePrefixLength = sizeof(kArchivePrefix) - 1;

bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Drops empty and "." components; false when a ".." component is there.
bool NormalisePath(const char* path, EngineString& out)
{
    EngineString result;
    const char* rest = path;
    if (StartsWith(path, kArchivePrefix)) {
        result = EngineString(kArchivePrefix);
        rest = path + kArchivePrefixLength;
    } else if (path[0] == '/') {
        result = EngineString("/");
    }
    const size_t rootLength = result.size();
    while (*rest != '\0') {
        const char* end = std::strchr(rest, '/');
        const size_t length = end != nullptr ? size_t(end - rest) : std::strlen(rest);
        if (length == 2 && rest[0] == '.' && rest[1] == '.')
            return false;
        if (length > 0 && !(length == 1 && rest[0] == '.')) {
            if (result.size() > rootLength)
                result += "/";
            result += EngineString(rest, length);
        }
        rest += length;
        while (*rest == '/')
            ++rest;
    }
    out = result;
    return true;
}

bool IsInsideFolder(const EngineString& path, const EngineString& folder)
{
    if (folder.empty() || path.size() < folder.size() || std::strncmp(path.c_str(), folder.c_str(), folder.size()) != 0)
        return false;
    return path.size() == folder.size() || path[folder.size()] == '/' || folder.c_str()[folder.size() - 1] == '/';
}

bool TryOpen(File& file, const EngineString& path)
{
    if (path.empty())
        return false;
    // Retrying covers a file that is briefly busy; a file that is not there is not retried.
    if (!FileExists(path.c_str()))
        return false;
    return file.Open(path.c_str(), kFileReadMode, 3);
}

} // namespace

EngineString GetGIFileRelativePath(const Hash128& hash, const char* extension)
{
    const EngineString hex = BytesToHexString(hash.bytes);
    return PathAppendExtension(PathAppend(EngineString(hex.c_str(), 2), hex), extension);
}

EngineString ResolveGIFilePath(const char* folder, const char* relativePath)
{
    EngineString normalised;
    if (!NormalisePath(PathAppend(folder, relativePath).c_str(), normalised) || normalised.empty())
        return EngineString();
    if (StartsWith(normalised.c_str(), kArchivePrefix))
        return normalised;
    FileSystem& fileSystem = GetFileSystem();
    EngineString absolute = fileSystem.IsClaimedByMountedHandler(normalised.c_str())
                                ? normalised
                                : fileSystem.ToAbsolutePath(normalised.c_str());
    EngineString dataFolder;
    if (!NormalisePath(fileSystem.ToAbsolutePath(GetGameDataFolder().c_str()).c_str(), dataFolder) ||
        !NormalisePath(absolute.c_str(), absolute) || !IsInsideFolder(absolute, dataFolder))
        return EngineString();
    return absolute;
}

bool OpenGIFile(File& file, const char* folder, const char* relativePath, int32_t flags)
{
    bool opened = TryOpen(file, ResolveGIFilePath(folder, relativePath));
    if (!opened && StartsWith(folder, kArchivePrefix)) {
        const EngineString lightmaps =
            PathAppend(PathRemoveLastComponent(PathRemoveLastComponent(folder)), "Lightmaps");
        opened = TryOpen(file, ResolveGIFilePath(lightmaps.c_str(), relativePath));
    }
    if (!opened && (flags & kGIFileOpenSilent) == 0)
        ErrorFormat("Failed opening GI file: '%s'.\n", relativePath);
    return opened;
}

const char* GetSolverTypeName(int32_t index)
{
    switch (index) {
    case -1:
    case 5:
        return "neo";
    case 0:
        return "ref";
    case 1:
        return "sse";
    default:
        return "nil";
    }
}

bool MakeSceneGIFolder(const char* scenePath, EngineString& folder)
{
    folder = EngineString();
    if (scenePath == nullptr || scenePath[0] == '\0')
        return false;
    const EngineString joined = PathAppend(PathAppend(PathRemoveLastComponent(scenePath), "GI"),
                                           PathRemoveExtension(PathLastComponent(scenePath)));
    EngineString normalised;
    if (!NormalisePath(joined.c_str(), normalised) || normalised.empty())
        return false;
    // A file below the folder must resolve inside the data (or be an archive path).
    if (ResolveGIFilePath(normalised.c_str(), "00").empty())
        return false;
    folder = normalised;
    return true;
}
