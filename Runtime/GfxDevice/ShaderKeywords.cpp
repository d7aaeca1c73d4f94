#include "Runtime/GfxDevice/ShaderKeywords.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "Runtime/GfxDevice/NameIdMap.h"
#include "Runtime/foundation/log/LogAssert.h"

namespace {
const char* const kBuiltinKeywords[kBuiltinShaderKeywordCount] = {
    "SPOT",
    "DIRECTIONAL",
    "DIRECTIONAL_COOKIE",
    "POINT",
    "POINT_COOKIE",
    "SHADOWS_DEPTH",
    "SHADOWS_SCREEN",
    "SHADOWS_CUBE",
    "SHADOWS_SOFT",
    "SHADOWS_SPLIT_SPHERES",
    "SHADOWS_SINGLE_CASCADE",
    "LIGHTMAP_OFF",
    "LIGHTMAP_ON",
    "DIRLIGHTMAP_COMBINED",
    "DIRLIGHTMAP_SEPARATE",
    "DYNAMICLIGHTMAP_OFF",
    "DYNAMICLIGHTMAP_ON",
    "FOG_LINEAR",
    "FOG_EXP",
    "FOG_EXP2",
    "_EMISSION",
    "VERTEXLIGHT_ON",
    "SOFTPARTICLES_ON",
    "VORLA_HDR_ON",
    "LOD_FADE_PERCENTAGE",
    "LOD_FADE_CROSSFADE",
    "INSTANCING_ON",
    "VORLA_SINGLE_PASS_STEREO",
    "ETC1_EXTERNAL_ALPHA",
};

typedef NameIdMap<CStringLess> KeywordMap;

// Loading threads register keywords while the main thread does: one lock guards the map.
std::mutex s_Lock;
KeywordMap* s_Keywords = nullptr;

int RegisterLocked(KeywordMap& keywords, const char* name)
{
    const int32_t known = keywords.Find(name);
    if (known != -1)
        return known;
    const int count = static_cast<int>(keywords.size());
    if (count >= kShaderKeywordCount) {
        EngineString message;
        char head[512];
        std::snprintf(head, sizeof(head),
                      "Maximum number (%i) of shader keywords exceeded, keyword %s will be ignored.\nYou will have to "
                      "delete some shaders or make them use less keywords.\nKeywords used in project now:",
                      kShaderKeywordCount, name);
        message.Append(head);
        for (const auto& entry : keywords) {
            message.Append(" ");
            message.Append(entry.first);
        }
        ReportLogMessageOnce(message, kLogModeError, 0);
        return kShaderKeywordCount - 1;
    }
    keywords.Insert(name, count);
    return count;
}

KeywordMap& KeywordsLocked()
{
    if (s_Keywords == nullptr) {
        s_Keywords = VorlaNew<KeywordMap>(kMemLabelShader);
        for (const char* name : kBuiltinKeywords)
            RegisterLocked(*s_Keywords, name);
    }
    return *s_Keywords;
}
} // namespace

int ShaderKeywordSet::Count() const
{
    return std::popcount(words[0]) + std::popcount(words[1]) + std::popcount(words[2]) + std::popcount(words[3]);
}

void InitShaderKeywords()
{
    std::lock_guard<std::mutex> lock(s_Lock);
    KeywordsLocked();
}

void CleanupShaderKeywords()
{
    std::lock_guard<std::mutex> lock(s_Lock);
    if (s_Keywords == nullptr)
        return;
    VorlaDelete(s_Keywords, kMemLabelShader);
    s_Keywords = nullptr;
}

int GetShaderKeywordIndex(const char* name)
{
    std::lock_guard<std::mutex> lock(s_Lock);
    return RegisterLocked(KeywordsLocked(), name != nullptr ? name : "");
}

const char* GetShaderKeywordName(int index)
{
    std::lock_guard<std::mutex> lock(s_Lock);
    for (const auto& entry : KeywordsLocked()) {
        if (entry.second == index)
            return entry.first;
    }
    return "";
}

void ParseShaderKeywordString(const char* text, ShaderKeywordSet& set)
{
    set.Reset();
    if (text == nullptr)
        return;
    const size_t length = std::strlen(text);
    const size_t scratchSize = length + 16;
    alignas(16) char stackScratch[2000];
    char* scratch = scratchSize < sizeof(stackScratch)
                        ? stackScratch
                        : static_cast<char*>(VORLA_MALLOC_ALIGNED(kMemLabelTempAlloc, scratchSize, 16));
    size_t position = 0;
    while (position <= length) {
        const char* space = std::strchr(text + position, ' ');
        const size_t end = space != nullptr ? static_cast<size_t>(space - text) : length;
        if (end > position) {
            std::memcpy(scratch, text + position, end - position);
            scratch[end - position] = '\0';
            set.Enable(GetShaderKeywordIndex(scratch));
        }
        position = end + 1;
    }
    if (scratch != stackScratch)
        VORLA_FREE(kMemLabelTempAlloc, scratch);
}

void GetShaderKeywordNames(const ShaderKeywordSet& set, dynamic_array<const char*>& names)
{
    names.clear();
    names.Reserve(static_cast<size_t>(set.Count()));
    for (int i = 0; i < kShaderKeywordCount; ++i) {
        if (set.IsEnabled(i))
            names.push_back(GetShaderKeywordName(i));
    }
    std::sort(names.begin(), names.end(), CStringLess());
}

void ShaderKeywordSetToString(const ShaderKeywordSet& set, EngineString& text)
{
    dynamic_array<const char*> names(kMemLabelTempAlloc);
    GetShaderKeywordNames(set, names);
    size_t length = 0;
    for (const char* name : names)
        length += std::strlen(name) + 1;
    text.clear();
    text.reserve(length == 0 ? 0 : length - 1);
    for (size_t i = 0; i < names.size(); ++i) {
        if (i != 0)
            text.Append(" ");
        text.Append(names[i]);
    }
}
