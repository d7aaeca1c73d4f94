// The runtime form of a shader: ordered subshaders (first preferred), each an ordered list
// of shared passes with tags, and what is decided on them after conversion: the active
// subshader for the level of detail, the subshader of each render path, the render queue,
// and the removal of subshaders and passes the device cannot run.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/memory/LabelledStlAllocator.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/shaders/ShaderTags.h"
#include "Runtime/shaders/runtime/ShaderPass.h"

class Shader;
class ShaderPropertySheet;
template <class T> class PPtr;

namespace ShaderDesc {
// Queue text ("Geometry+1", "transparent-100", "Overlay"): true and the queue, or false.
bool ParseRenderQueue(const char* text, int32_t& queue);

class SubShader
{
public:
    SubShader();
    // A fallback copy: the same passes (one more reference each), tags, lod, shadow casting
    // and shadow-caster pass; render paths and lighting flags cleared, no queue of its own.
    SubShader(const SubShader& other);
    ~SubShader();
    SubShader& operator=(const SubShader&) = delete;

    // Appends a pass, taking over the caller's reference.
    void AddPass(Pass* pass);
    // Appends every pass of `source` named exactly `name`, with a reference each.
    void AddPassesNamed(const SubShader& source, const char* name);
    void PostLoad();
    // Removes passes the device cannot run; false when the subshader cannot run at all.
    bool RemoveUnsupportedPasses();
    int32_t FindShadowCasterPass() const;

    dynamic_array<Pass*> passes;
    int32_t passCount = 0;
    TagMap tags;
    int32_t lod = 0;
    int32_t renderPathMask = 0;
    bool hasForwardAddPass = false;
    bool forwardBaseOnlyDirectional = false;
    bool forwardAddSupportsShadows = false;
    bool hasPerLightPasses = false;
    bool castsShadows = true;
    int32_t shadowCasterPass = -1;
    int32_t renderQueue = -1;

private:
    void RemovePassAt(size_t index);
};

class RuntimeShader
{
public:
    typedef std::vector<SubShader*, LabelledStlAllocator<SubShader*, kMemLabelShader>> SubShaderList;
    typedef std::pair<EngineString, EngineString> Dependency;

    RuntimeShader();
    ~RuntimeShader();
    RuntimeShader(const RuntimeShader&) = delete;
    RuntimeShader& operator=(const RuntimeShader&) = delete;

    // After conversion: appends copies of the fallback shader's subshaders, then looks the
    // dependencies up and drops what cannot run (the shader lookup's, with `searchMode`
    // searching only the dependency list).
    void ResolveFallback(dynamic_array<PPtr<Shader>>& dependencyShaders, bool searchMode);
    void ResolveDependencies(dynamic_array<PPtr<Shader>>& dependencyShaders, bool searchMode);
    void PostLoad();
    void RemoveUnsupportedSubShaders();
    void DeleteUnsupportedSubShaders();
    void PrepareStateSets(int32_t stateHash, const ShaderPropertySheet* materialSheet,
                          const ShaderPropertySheet* globalSheet);
    // With activeOnly the tag's value in the active subshader, else in the first subshader
    // that has it; -1 when none.
    int32_t GetTagValue(int32_t nameId, bool activeOnly) const;
    int32_t GetSubShaderQueue(int index) const;
    // The pass of the active subshader at the index, or null.
    const Pass* GetActivePass(int index) const;

    SubShaderList subShaders;
    SubShaderList removedSubShaders;
    int32_t renderPathSubShader[kRenderPathCount];
    int32_t activeSubShader = -1;
    int32_t renderQueue = 2000;
    int32_t maximumLOD = -1;
    bool ignoreProjector = false;
    int32_t disableBatching = 0; // 0 never, 1 always, 2 while LOD fading
    bool hasPerLightPasses = false;
    dynamic_array<int32_t> statePropertyIds;
    ShaderPropertySheet* defaultProperties = nullptr; // owned
    EngineString name;
    EngineString fallbackName;
    std::vector<Dependency, LabelledStlAllocator<Dependency, kMemLabelShader>> dependencies;
};
} // namespace ShaderDesc
