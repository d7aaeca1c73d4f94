#include "Runtime/serialization/bundles/AssetBundleNames.h"

#include <cstring>

#include "Runtime/foundation/utility/PathUtility.h"

namespace {
bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}
} // namespace

EngineString GetBundleFileFolder(const char* firstNodeName)
{
    if (firstNodeName == nullptr)
        return EngineString();
    if (StartsWith(firstNodeName, "CustomAssetBundle") || StartsWith(firstNodeName, "CAB"))
        return EngineString::Concat(EngineString(firstNodeName), "/");
    if (StartsWith(firstNodeName, "BuildPlayer"))
        return EngineString::Concat(PathRemoveExtension(PathLastComponent(firstNodeName)), "/");
    return EngineString();
}

EngineString GetBundleMountPath(const char* firstNodeName)
{
    return EngineString::Concat("archive:/", GetBundleFileFolder(firstNodeName));
}

EngineString GetAssetBundleDisplayName(const char* name)
{
    if (name == nullptr)
        return EngineString();
    const char* scheme = std::strstr(name, "://");
    if (scheme == nullptr)
        return EngineString(name);
    // scheme://[userinfo@]host[:port][/path][?query][#fragment]
    const char* authority = scheme + 3;
    const char* authorityEnd = authority + std::strcspn(authority, "/?#");
    const char* host = authority;
    for (const char* c = authority; c < authorityEnd; ++c)
        if (*c == '@')
            host = c + 1;
    const char* end = host + std::strcspn(host, "?#");
    EngineString shown(name, static_cast<size_t>(authority - name));
    shown += EngineString(host, static_cast<size_t>(end - host));
    return shown;
}
