#include "Runtime/shaders/parser/ChannelBindings.h"

#include <cstdio>
#include <cstring>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/shaders/ShaderErrors.h"

namespace ShaderDesc {
namespace {
bool IsValidBinding(int32_t source, int32_t target)
{
    if (source == 0 && target == 0)
        return true;
    if (target == -1 || (target >= 12 && target <= 27))
        return true;
    if ((source == 1 && target == 2) || (source == 2 && target == 1))
        return true;
    return source >= 3 && source <= 7 && target >= 3 && target <= 11;
}

bool Contains(const char* text, const char* part)
{
    return std::strstr(text, part) != nullptr;
}
} // namespace

ChannelBindings::ChannelBindings() : boundTargets(0), usedSources(0)
{
    for (int32_t& source : sources)
        source = -1;
}

bool ChannelBindings::Bind(int32_t source, int32_t target, bool validate, ShaderErrors* errors)
{
    if (validate && !IsValidBinding(source, target)) {
        if (errors != nullptr) {
            char message[64];
            std::snprintf(message, sizeof(message), "Invalid channel binding (%d to %d)", source, target);
            errors->AddError(message, 0, false, false);
        }
        return false;
    }
    // Unvalidated pairs come from compiled records: a target outside the table binds nothing.
    if (target >= 0 && target < kChannelBindingTargetCount) {
        sources[target] = source;
        boundTargets |= int32_t(1u << target);
    }
    usedSources |= int32_t(1u << (static_cast<uint32_t>(source) & 31));
    return true;
}

void ChannelBindings::Merge(const ChannelBindings& other)
{
    for (int target = 0; target < kChannelBindingTargetCount; ++target) {
        const int32_t source = other.sources[target];
        if (source == -1)
            continue;
        sources[target] = source;
        boundTargets |= int32_t(1u << target);
        usedSources |= int32_t(1u << (static_cast<uint32_t>(source) & 31));
    }
}

bool IsSubProgramForOtherPlatform(int32_t rendererCode, const char* platformText)
{
    if (platformText == nullptr || platformText[0] == '\0')
        return false;
    // Renderers that take only the sub-programs naming their platform.
    static const struct
    {
        int32_t rendererCode;
        const char* platform;
    } kPlatformNames[] = {{0, "opengl"},  {1, "d3d9"},  {2, "d3d11"}, {3, "ps3"},
                          {6, "xbox360"}, {12, "psp2"}, {13, "ps4"},  {14, "xboxone"}};
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    bool skip = false;
    for (const auto& entry : kPlatformNames) {
        if (entry.rendererCode == rendererCode)
            skip = !Contains(platformText, entry.platform);
    }
    // The OpenGL ES and OpenGL core renderers: any of the device's shader-platform names.
    if (rendererCode == kGfxRendererOpenGLES20 || rendererCode == kGfxRendererOpenGLES3x ||
        rendererCode == kGfxRendererOpenGLCore) {
        skip = true;
        const int count =
            caps.gles.shaderPlatformCount < kMaxShaderPlatforms ? caps.gles.shaderPlatformCount : kMaxShaderPlatforms;
        for (int i = 0; i < count; ++i) {
            if (caps.gles.shaderPlatforms[i] != nullptr && Contains(platformText, caps.gles.shaderPlatforms[i]))
                skip = false;
        }
    }
    const char* const kTierMarks[] = {"hw_tier01", "hw_tier02", "hw_tier03"};
    for (int tier = 0; tier < 3; ++tier) {
        if (Contains(platformText, kTierMarks[tier]) && caps.activeTier != tier)
            skip = true;
    }
    return skip;
}
} // namespace ShaderDesc
