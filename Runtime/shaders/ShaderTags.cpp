#include "Runtime/shaders/ShaderTags.h"

#include <cstring>
#include <mutex>

#include "Runtime/GfxDevice/NameIdMap.h"

namespace {
const char* const kBuiltinTags[ShaderDesc::kBuiltinShaderTagCount] = {
    "LIGHTMODE", "SHADOWCASTER",   "SHADOWCOLLECTOR",      "Vertex",          "VertexLM",      "VertexLMRGBM", "true",
    "QUEUE",     "REQUIREOPTIONS", "FORCENOSHADOWCASTING", "IGNOREPROJECTOR", "SHADOWSUPPORT", "PASSFLAGS",
};

// Lowers A-Z only, then compares bytes.
struct CaseInsensitiveLess
{
    static unsigned char Lower(unsigned char c)
    {
        return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c;
    }
    bool operator()(const char* a, const char* b) const
    {
        for (;; ++a, ++b) {
            const unsigned char x = Lower(static_cast<unsigned char>(*a)), y = Lower(static_cast<unsigned char>(*b));
            if (x != y || x == 0)
                return x < y;
        }
    }
};

typedef NameIdMap<CaseInsensitiveLess> TagMap;

// Material reads register tags from loading threads too: one lock guards the table.
std::mutex s_Lock;
TagMap* s_Tags = nullptr;

int32_t RegisterLocked(TagMap& tags, const char* name)
{
    const int32_t known = tags.Find(name);
    if (known != -1)
        return known;
    const int32_t id = static_cast<int32_t>(tags.size());
    tags.Insert(name, id);
    return id;
}

TagMap& TagsLocked()
{
    if (s_Tags == nullptr) {
        s_Tags = VorlaNew<TagMap>(kMemLabelShader);
        for (const char* name : kBuiltinTags)
            RegisterLocked(*s_Tags, name);
    }
    return *s_Tags;
}
} // namespace

namespace ShaderDesc {
void InitShaderTags()
{
    std::lock_guard<std::mutex> lock(s_Lock);
    TagsLocked();
}

void CleanupShaderTags()
{
    std::lock_guard<std::mutex> lock(s_Lock);
    if (s_Tags == nullptr)
        return;
    VorlaDelete(s_Tags, kMemLabelShader);
    s_Tags = nullptr;
}

int32_t GetShaderTagID(const char* name)
{
    std::lock_guard<std::mutex> lock(s_Lock);
    return RegisterLocked(TagsLocked(), name != nullptr ? name : "");
}

EngineString GetShaderTagName(int32_t id)
{
    std::lock_guard<std::mutex> lock(s_Lock);
    if (s_Tags != nullptr) {
        for (const auto& entry : *s_Tags) {
            if (entry.second == id)
                return EngineString(entry.first);
        }
    }
    return EngineString("<unknown tag>");
}
} // namespace ShaderDesc
