#include "Runtime/serialization/filesystem/PrefixedFileSystemHandler.h"

#include <cstring>

PrefixedFileSystemHandler::PrefixedFileSystemHandler(const char* prefix)
    : m_Prefix(prefix), m_PrefixLength(std::strlen(prefix))
{
}

bool PrefixedFileSystemHandler::Claims(const char* path) const
{
    return path != nullptr && std::strncmp(path, m_Prefix, m_PrefixLength) == 0 &&
           (path[m_PrefixLength] == '\0' || path[m_PrefixLength] == '/');
}

EngineString PrefixedFileSystemHandler::ToAbsolutePath(const char* path) const
{
    return EngineString(path != nullptr ? path : "");
}

bool PrefixedFileSystemHandler::PathKey(const char* path, Key& key) const
{
    if (!Claims(path))
        return false;
    key.clear();
    const char* rest = path + m_PrefixLength;
    while (*rest != '\0') {
        while (*rest == '/')
            ++rest;
        const char* end = rest;
        while (*end != '\0' && *end != '/')
            ++end;
        const size_t length = static_cast<size_t>(end - rest);
        if (length == 0)
            break;
        if (rest[0] == '.' && (length == 1 || (length == 2 && rest[1] == '.')))
            return false;
        if (!key.empty())
            key.push_back('/');
        key.append(rest, length);
        rest = end;
    }
    return true;
}
