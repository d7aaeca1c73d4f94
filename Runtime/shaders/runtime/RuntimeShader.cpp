#include "Runtime/shaders/runtime/RuntimeShader.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/foundation/log/ConsoleOutput.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/shaders/ShaderAscii.h"
#include "Runtime/shaders/ShaderDescModule.h"

namespace ShaderDesc {
namespace {
struct QueueName
{
    const char* name;
    int32_t base;
};
const QueueName kQueueNames[] = {
    {"BACKGROUND", 1000}, {"GEOMETRY", 2000}, {"ALPHATEST", 2450}, {"TRANSPARENT", 3000}, {"OVERLAY", 4000}};

bool TagValueIs(const TagMap& tags, int32_t tag, int32_t value)
{
    const auto it = tags.find(tag);
    return it != tags.end() && it->second == value;
}

bool LightModeTagEquals(const Pass& pass, const char* upperName)
{
    const auto it = pass.tags.find(kTagLightMode);
    if (it == pass.tags.end())
        return false;
    const EngineString value = GetShaderTagName(it->second);
    const size_t length = std::strlen(upperName);
    if (value.size() != length)
        return false;
    for (size_t i = 0; i < length; ++i) {
        if (UpperAscii(value[i]) != upperName[i])
            return false;
    }
    return true;
}

// The parsed Queue tag, or false after logging the text that does not parse.
bool ParseQueueTag(const TagMap& tags, int32_t& queue)
{
    const auto it = tags.find(kTagQueue);
    if (it == tags.end())
        return false;
    const EngineString text = GetShaderTagName(it->second);
    if (ParseRenderQueue(text.c_str(), queue))
        return true;
    EngineString message("Undefined Queue: '");
    message += text;
    message += "'";
    ErrorString(message.c_str());
    return false;
}
} // namespace

bool ParseRenderQueue(const char* text, int32_t& queue)
{
    if (text == nullptr)
        return false;
    EngineString upper(text);
    for (size_t i = 0; i < upper.size(); ++i)
        upper[i] = UpperAscii(upper[i]);
    for (const QueueName& entry : kQueueNames) {
        const size_t length = std::strlen(entry.name);
        if (upper.size() < length || std::strncmp(upper.c_str(), entry.name, length) != 0)
            continue;
        if (upper.size() == length) {
            queue = entry.base;
            return true;
        }
        const char* rest = upper.c_str() + length;
        char* end = nullptr;
        errno = 0;
        const long offset = std::strtol(rest, &end, 10);
        if (end == rest)
            continue;
        const long long sum = static_cast<long long>(entry.base) + offset;
        queue = static_cast<int32_t>(std::min<long long>(std::max<long long>(sum, INT32_MIN), INT32_MAX));
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------
// SubShader

SubShader::SubShader() : passes(kMemLabelShader) {}

SubShader::SubShader(const SubShader& other)
    : passes(kMemLabelShader), passCount(other.passCount), tags(other.tags), lod(other.lod),
      castsShadows(other.castsShadows), shadowCasterPass(other.shadowCasterPass), renderQueue(-1)
{
    for (Pass* pass : other.passes) {
        pass->Retain();
        passes.push_back(pass);
    }
}

SubShader::~SubShader()
{
    for (Pass* pass : passes)
        pass->Release();
}

void SubShader::AddPass(Pass* pass)
{
    if (pass == nullptr)
        return;
    passes.push_back(pass);
    passCount = static_cast<int32_t>(passes.size());
}

void SubShader::AddPassesNamed(const SubShader& source, const char* name)
{
    for (Pass* pass : source.passes) {
        if (std::strcmp(pass->name.c_str(), name) == 0) {
            pass->Retain();
            AddPass(pass);
        }
    }
}

void SubShader::PostLoad()
{
    renderPathMask = 0;
    forwardAddSupportsShadows = false;
    hasPerLightPasses = false;
    bool sawAlways = false;
    for (const Pass* pass : passes) {
        const int32_t mode = pass->setup.lightMode;
        if (LightModeHasRenderPath(mode))
            renderPathMask |= 1 << GetRenderPath(mode);
        if ((renderPathMask & 13) != 0)
            hasPerLightPasses = true;
        if (mode == kLightModeAlways)
            sawAlways = true;
        if (mode == kLightModeForwardBase && (pass->flags & kPassFlagOnlyDirectional) != 0)
            forwardBaseOnlyDirectional = true;
        if (mode == kLightModeForwardAdd) {
            hasForwardAddPass = true;
            bool shadows = pass->tags.find(kTagShadowSupport) != pass->tags.end();
            for (const Program* program : pass->setup.programs)
                shadows = shadows || (program != nullptr && program->UsesShadowKeywords());
            if (shadows)
                forwardAddSupportsShadows = true;
        }
    }
    if (renderPathMask == 0 && sawAlways)
        renderPathMask = (1 << kRenderPathVertex) | (1 << kRenderPathForward);
    shadowCasterPass = FindShadowCasterPass();
    if (TagValueIs(tags, kTagForceNoShadowCasting, kTagTrue))
        castsShadows = false;
    renderQueue = -1;
    int32_t queue;
    if (ParseQueueTag(tags, queue))
        renderQueue = queue;
}

int32_t SubShader::FindShadowCasterPass() const
{
    const size_t count = std::min(passes.size(), static_cast<size_t>(std::max(passCount, 0)));
    for (size_t i = 0; i < count; ++i) {
        if (LightModeTagEquals(*passes[i], "SHADOWCASTER"))
            return static_cast<int32_t>(i);
    }
    return -1;
}

void SubShader::RemovePassAt(size_t index)
{
    passes[index]->Release();
    passes.erase(passes.begin() + index);
    --passCount;
}

bool SubShader::RemoveUnsupportedPasses()
{
    uint32_t removedLightModes = 0, removedPaths = 0;
    bool removedAny = false;
    for (size_t i = 0; i < passes.size();) {
        Pass* pass = passes[i];
        pass->ParseLightModeAndFlags();
        if (pass->IsSupported()) {
            ++i;
            continue;
        }
        const auto tag = pass->tags.find(kTagLightMode);
        if (tag == pass->tags.end() || tag->second == kTagVertex || tag->second == kTagVertexLM ||
            tag->second == kTagVertexLMRGBM)
            return false;
        const int32_t mode = pass->setup.lightMode;
        removedLightModes |= 1u << mode;
        if (LightModeHasRenderPath(mode))
            removedPaths |= 1u << GetRenderPath(mode);
        RemovePassAt(i);
        removedAny = true;
    }
    if (removedAny) {
        // A render path is kept only with all of its passes.
        for (size_t i = 0; i < passes.size();) {
            const int32_t mode = passes[i]->setup.lightMode;
            const bool pathRemoved = LightModeHasRenderPath(mode) && (removedPaths >> GetRenderPath(mode)) & 1;
            if (pathRemoved || ((removedLightModes >> mode) & 1) != 0)
                RemovePassAt(i);
            else
                ++i;
        }
        if (shadowCasterPass != -1)
            shadowCasterPass = FindShadowCasterPass();
    }
    if (!passes.empty())
        return true;
    PrintfConsole("WARNING: Shader ");
    PrintfConsole("Unsupported: '%s' - All passes removed\n", GetCurrentShaderName().c_str());
    return false;
}

// ---------------------------------------------------------------------------------------
// RuntimeShader

RuntimeShader::RuntimeShader() : statePropertyIds(kMemLabelShader)
{
    for (int32_t& entry : renderPathSubShader)
        entry = -1;
}

RuntimeShader::~RuntimeShader()
{
    if (defaultProperties != nullptr)
        defaultProperties->Release();
    for (SubShader* subShader : removedSubShaders)
        VorlaDelete(subShader, kMemLabelShader);
    for (SubShader* subShader : subShaders)
        VorlaDelete(subShader, kMemLabelShader);
}

void RuntimeShader::PostLoad()
{
    static const int32_t kDisableBatchingTag = GetShaderTagID("DisableBatching");
    static const int32_t kLodFadingValue = GetShaderTagID("LodFading");

    hasPerLightPasses = false;
    for (SubShader* subShader : subShaders) {
        subShader->PostLoad();
        hasPerLightPasses = hasPerLightPasses || subShader->hasPerLightPasses;
    }
    const int32_t limit = maximumLOD == -1 ? g_GlobalMaximumShaderLOD : maximumLOD;
    auto qualifies = [limit](const SubShader* subShader) {
        return !subShader->passes.empty() && subShader->lod <= limit;
    };
    activeSubShader = -1;
    for (int path = 0; path < kRenderPathCount; ++path) {
        renderPathSubShader[path] = -1;
        for (size_t i = 0; i < subShaders.size(); ++i) {
            if (!qualifies(subShaders[i]))
                continue;
            if (activeSubShader == -1)
                activeSubShader = static_cast<int32_t>(i);
            if ((subShaders[i]->renderPathMask >> path) & 1) {
                renderPathSubShader[path] = static_cast<int32_t>(i);
                break;
            }
        }
    }
    // A cheaper path already served by an earlier subshader takes over; vertex
    // lightmapped is never dropped this way.
    for (int path = 2; path < kRenderPathCount; ++path) {
        const int32_t chosen = renderPathSubShader[path];
        if (chosen == -1)
            continue;
        for (int lower = 0; lower < path; ++lower) {
            const int32_t other = renderPathSubShader[lower];
            if (other != -1 && other < chosen) {
                renderPathSubShader[path] = -1;
                break;
            }
        }
    }
    if (activeSubShader == -1)
        activeSubShader = 0;

    renderQueue = 2000;
    ignoreProjector = false;
    disableBatching = 0;
    if (static_cast<size_t>(activeSubShader) >= subShaders.size())
        return;
    const TagMap& tags = subShaders[activeSubShader]->tags;
    int32_t queue;
    if (ParseQueueTag(tags, queue))
        renderQueue = queue;
    ignoreProjector = TagValueIs(tags, kTagIgnoreProjector, kTagTrue);
    if (TagValueIs(tags, kDisableBatchingTag, kTagTrue))
        disableBatching = 1;
    else if (TagValueIs(tags, kDisableBatchingTag, kLodFadingValue))
        disableBatching = 2;
}

void RuntimeShader::RemoveUnsupportedSubShaders()
{
    for (size_t i = subShaders.size(); i-- > 0;) {
        if (subShaders[i]->RemoveUnsupportedPasses())
            continue;
        removedSubShaders.push_back(subShaders[i]);
        subShaders.erase(subShaders.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void RuntimeShader::DeleteUnsupportedSubShaders()
{
    RemoveUnsupportedSubShaders();
    for (SubShader* subShader : removedSubShaders)
        VorlaDelete(subShader, kMemLabelShader);
    removedSubShaders.clear();
}

void RuntimeShader::PrepareStateSets(int32_t stateHash, const ShaderPropertySheet* materialSheet,
                                     const ShaderPropertySheet* globalSheet)
{
    for (SubShader* subShader : subShaders) {
        for (Pass* pass : subShader->passes)
            pass->setup.CreateStateSet(stateHash, materialSheet, globalSheet);
    }
}

int32_t RuntimeShader::GetTagValue(int32_t nameId, bool activeOnly) const
{
    if (activeOnly) {
        if (activeSubShader < 0 || static_cast<size_t>(activeSubShader) >= subShaders.size())
            return -1;
        const TagMap& tags = subShaders[activeSubShader]->tags;
        const auto it = tags.find(nameId);
        return it != tags.end() ? it->second : -1;
    }
    for (const SubShader* subShader : subShaders) {
        const auto it = subShader->tags.find(nameId);
        if (it != subShader->tags.end())
            return it->second;
    }
    return -1;
}

int32_t RuntimeShader::GetSubShaderQueue(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= subShaders.size())
        return renderQueue;
    const int32_t own = subShaders[index]->renderQueue;
    return own != -1 ? own : renderQueue;
}

const Pass* RuntimeShader::GetActivePass(int index) const
{
    if (activeSubShader < 0 || static_cast<size_t>(activeSubShader) >= subShaders.size())
        return nullptr;
    const SubShader* subShader = subShaders[activeSubShader];
    return index >= 0 && static_cast<size_t>(index) < subShader->passes.size() ? subShader->passes[index] : nullptr;
}
} // namespace ShaderDesc
