// Shader tags: every tag name and value string maps to an id through one table that
// ignores ASCII letter case. The first thirteen strings have fixed ids ("LIGHTMODE" 0 ...
// "QUEUE" 7 ... "PASSFLAGS" 12).
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "Runtime/foundation/memory/LabelledStlAllocator.h"
#include "Runtime/foundation/strings/EngineString.h"

namespace ShaderDesc {
enum BuiltinShaderTag : int32_t
{
    kTagLightMode = 0,
    kTagShadowCaster = 1,
    kTagShadowCollector = 2,
    kTagVertex = 3,
    kTagVertexLM = 4,
    kTagVertexLMRGBM = 5,
    kTagTrue = 6,
    kTagQueue = 7,
    kTagRequireOptions = 8,
    kTagForceNoShadowCasting = 9,
    kTagIgnoreProjector = 10,
    kTagShadowSupport = 11,
    kTagPassFlags = 12,
    kBuiltinShaderTagCount = 13
};

// The tags of a subshader or pass: name id -> value id, one entry per name.
typedef std::map<int32_t, int32_t, std::less<int32_t>,
                 LabelledStlAllocator<std::pair<const int32_t, int32_t>, kMemLabelShader>>
    TagMap;

// Creates the table with the thirteen fixed strings (a second call does nothing) and frees it.
void InitShaderTags();
void CleanupShaderTags();
// The id of the string ignoring letter case; a new string gets the next id. Safe from any
// thread.
int32_t GetShaderTagID(const char* name);
// The string first registered for the id; "<unknown tag>" for an id never handed out.
EngineString GetShaderTagName(int32_t id);
} // namespace ShaderDesc
