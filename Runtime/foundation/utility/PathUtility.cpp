#include "Runtime/foundation/utility/PathUtility.h"

namespace {
// Offset of the last component (after the last "/").
size_t LastComponentStart(StringRef path)
{
    for (size_t i = path.size(); i > 0; --i)
        if (path[i - 1] == '/')
            return i;
    return 0;
}

// Offset of the last "." within the last component, or npos.
size_t ExtensionDot(StringRef path)
{
    size_t start = LastComponentStart(path);
    for (size_t i = path.size(); i > start; --i)
        if (path[i - 1] == '.')
            return i - 1;
    return EngineString::npos;
}
} // namespace

EngineString PathAppend(StringRef a, StringRef b)
{
    if (a.empty())
        return EngineString(b.data(), b.size());
    if (b.empty())
        return EngineString(a.data(), a.size());
    EngineString result;
    result.reserve(a.size() + b.size() + 1);
    result.Append(a.data(), a.size());
    bool aSlash = a.back() == '/';
    bool bSlash = b.front() == '/';
    if (aSlash && bSlash)
        result.Append(b.data() + 1, b.size() - 1);
    else if (aSlash || bSlash)
        result.Append(b.data(), b.size());
    else {
        result.Append("/", 1);
        result.Append(b.data(), b.size());
    }
    return result;
}

EngineString PathAppendExtension(StringRef path, StringRef ext)
{
    EngineString result(path.data(), path.size());
    if (!ext.empty()) {
        result.Append(".", 1);
        result.Append(ext.data(), ext.size());
    }
    return result;
}

EngineString GetPathExtension(StringRef path)
{
    size_t dot = ExtensionDot(path);
    if (dot == EngineString::npos)
        return EngineString();
    return EngineString(path.data() + dot + 1, path.size() - dot - 1);
}

EngineString PathRemoveExtension(StringRef path)
{
    size_t dot = ExtensionDot(path);
    return EngineString(path.data(), dot == EngineString::npos ? path.size() : dot);
}

EngineString PathRemoveLastComponent(StringRef path)
{
    size_t end = path.size();
    while (end > 0 && path[end - 1] == '/')
        --end;
    if (end == 0)
        return EngineString();
    size_t slash = end;
    while (slash > 0 && path[slash - 1] != '/')
        --slash;
    if (slash == 0)
        return EngineString();
    // slash - 1 is the separator; drop it and the separators before it.
    size_t keep = slash - 1;
    while (keep > 0 && path[keep - 1] == '/')
        --keep;
    if (keep == 0)
        return EngineString("/");
    return EngineString(path.data(), keep);
}

EngineString PathLastComponent(StringRef path)
{
    size_t start = LastComponentStart(path);
    return EngineString(path.data() + start, path.size() - start);
}

EngineString PathWithoutFirstComponent(StringRef path)
{
    for (size_t i = 0; i < path.size(); ++i)
        if (path[i] == '/')
            return EngineString(path.data() + i + 1, path.size() - i - 1);
    return EngineString();
}

EngineString PathRemoveLeadingSlash(StringRef path)
{
    if (!path.empty() && path[0] == '/' && !(path.size() > 1 && path[1] == '/'))
        return EngineString(path.data() + 1, path.size() - 1);
    return EngineString(path.data(), path.size());
}

void NormalizeSlashes(EngineString& text)
{
    for (char& c : text)
        if (c == '\\')
            c = '/';
}

EngineString PathSkipPrefix(StringRef path, const char* prefix, size_t prefixLength, bool anchored)
{
    size_t rest = 0;
    if (prefix != nullptr && prefixLength <= path.size()) {
        if (anchored) {
            if (memcmp(path.data(), prefix, prefixLength) == 0)
                rest = prefixLength;
        } else {
            for (size_t i = 0; i + prefixLength <= path.size(); ++i)
                if (memcmp(path.data() + i, prefix, prefixLength) == 0) {
                    rest = i + prefixLength;
                    break;
                }
        }
    }
    while (rest < path.size() && path[rest] == '/')
        ++rest;
    return EngineString(path.data() + rest, path.size() - rest);
}
