#include "Runtime/shaders/assets/ShaderLookup.h"

#include <cstring>

#include "Runtime/foundation/log/ConsoleOutput.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/shaders/ShaderDescModule.h"
#include "Runtime/shaders/runtime/RuntimeShader.h"

namespace {
ShaderByNameFunction s_ShaderByName = nullptr;

struct LegacyName
{
    const char* oldName;
    const char* currentName;
};

// Rows whose current name is "Legacy Shaders/" followed by the old name.
const char* const kPrefixedLegacyNames[] = {"Diffuse",
                                            "Bumped Specular",
                                            "Bumped Diffuse",
                                            "VertexLit",
                                            "Parallax Specular",
                                            "Parallax Diffuse",
                                            "Specular",
                                            "Diffuse Detail",
                                            "Decal",
                                            "Reflective/Bumped Diffuse",
                                            "Reflective/VertexLit",
                                            "Reflective/Parallax Specular",
                                            "Reflective/Parallax Diffuse",
                                            "Reflective/Specular",
                                            "Reflective/Diffuse",
                                            "Reflective/Bumped VertexLit",
                                            "Reflective/Bumped Specular",
                                            "Reflective/Bumped Unlit",
                                            "Self-Illumin/Bumped Diffuse",
                                            "Self-Illumin/Parallax Specular",
                                            "Self-Illumin/Parallax Diffuse",
                                            "Self-Illumin/Specular",
                                            "Self-Illumin/Diffuse",
                                            "Self-Illumin/Bumped Specular",
                                            "Self-Illumin/VertexLit",
                                            "Transparent/Bumped Diffuse",
                                            "Transparent/VertexLit",
                                            "Transparent/Parallax Specular",
                                            "Transparent/Parallax Diffuse",
                                            "Transparent/Specular",
                                            "Transparent/Diffuse",
                                            "Transparent/Bumped Specular",
                                            "Transparent/Cutout/VertexLit",
                                            "Transparent/Cutout/Soft Edge Unlit",
                                            "Transparent/Cutout/Specular",
                                            "Transparent/Cutout/Diffuse",
                                            "Transparent/Cutout/Bumped Specular",
                                            "Transparent/Cutout/Bumped Diffuse"};

const LegacyName kLegacyNames[] = {
    {"RenderFX/Skybox Cubed", "Skybox/Cubemap"},
    {"RenderFX/Skybox", "Skybox/6 Sided"},
    {" VertexLit", "Legacy Shaders/VertexLit"},
    {" Diffuse", "Legacy Shaders/Diffuse"},
    {" Glossy", "Legacy Shaders/Specular"},
    {" Bumped", "Legacy Shaders/Bumped Diffuse"},
    {" BumpedSpecular", "Legacy Shaders/Bumped Specular"},
    {"ParallaxBump/Diffuse", "Legacy Shaders/Parallax Diffuse"},
    {"ParallaxBump/Specular", "Legacy Shaders/Parallax Specular"},
    {"Alpha/VertexLit", "Legacy Shaders/Transparent/VertexLit"},
    {"Alpha/Diffuse", "Legacy Shaders/Transparent/Diffuse"},
    {"Alpha/Glossy", "Legacy Shaders/Transparent/Specular"},
    {"Alpha/Bumped", "Legacy Shaders/Transparent/Bumped Diffuse"},
    {"Alpha/BumpedSpecular", "Legacy Shaders/Transparent/Bumped Specular"},
    {"ParallaxBump/AlphaDiffuse", "Legacy Shaders/Transparent/Parallax Diffuse"},
    {"ParallaxBump/AlphaSpecular", "Legacy Shaders/Transparent/Parallax Specular"},
    {"Reflective/Glossy", "Legacy Shaders/Reflective/Specular"},
    {"Reflective/Bumped", "Legacy Shaders/Reflective/Bumped Diffuse"},
    {"Reflective/BumpedSpecular", "Legacy Shaders/Reflective/Bumped Specular"},
    {"ParallaxBump/ReflectDiffuse", "Legacy Shaders/Reflective/Parallax Diffuse"},
    {"ParallaxBump/ReflectSpecular", "Legacy Shaders/Reflective/Parallax Specular"},
    {"Lightmapped/Glossy", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/BumpedSpecular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Lightmapped/VertexLit", "Legacy Shaders/Lightmapped/VertexLit"},
    {"Lightmapped/Diffuse", "Legacy Shaders/Lightmapped/Diffuse"},
    {"Lightmapped/Specular", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped Diffuse", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/Bumped Specular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Diffuse Fast", "Legacy Shaders/Diffuse Fast"},
    {"Self-Illumin/Glossy", "Legacy Shaders/Self-Illumin/Specular"},
    {"Self-Illumin/Bumped", "Legacy Shaders/Self-Illumin/Bumped Diffuse"},
    {"Self-Illumin/BumpedSpecular", "Legacy Shaders/Self-Illumin/Bumped Specular"},
    {"ParallaxBump/IlluminDiffuse", "Legacy Shaders/Self-Illumin/Parallax Diffuse"},
    {"ParallaxBump/IlluminSpecular", "Legacy Shaders/Self-Illumin/Parallax Specular"},
    {" DiffuseDetail", "Legacy Shaders/Diffuse Detail"},
    {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
    {" Decal", "Legacy Shaders/Decal"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Nature/Terrain/Diffuse"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass"}};

// The prefixed rows' current names, made once.
const EngineString* PrefixedLegacyNames()
{
    static const EngineString* const names = [] {
        const size_t count = sizeof(kPrefixedLegacyNames) / sizeof(kPrefixedLegacyNames[0]);
        EngineString* made = new EngineString[count];
        for (size_t i = 0; i < count; ++i)
            made[i] = EngineString("Legacy Shaders/") + kPrefixedLegacyNames[i];
        return made;
    }();
    return names;
}

// Parses a shader whose text changed, keeping the name of the shader being worked on.
void FinishParsing(Shader& shader)
{
    if (!shader.NeedsParsing())
        return;
    const EngineString saved = GetCurrentShaderName();
    shader.ParseAndPostLoad();
    GetCurrentShaderName() = saved;
}

bool SameName(const EngineString& name, const char* other)
{
    return other != nullptr && name.size() == std::strlen(other) && std::memcmp(name.c_str(), other, name.size()) == 0;
}
} // namespace

const char* GetLegacyShaderName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (size_t i = 0; i < sizeof(kPrefixedLegacyNames) / sizeof(kPrefixedLegacyNames[0]); ++i) {
        if (std::strcmp(name, kPrefixedLegacyNames[i]) == 0)
            return PrefixedLegacyNames()[i].c_str();
    }
    for (const LegacyName& row : kLegacyNames) {
        if (std::strcmp(name, row.oldName) == 0)
            return row.currentName;
    }
    return nullptr;
}

void SetShaderByNameFunction(ShaderByNameFunction function)
{
    s_ShaderByName = function;
}

Shader* FindShaderForDependency(const char* name, Shader::DependencyList& list, bool searchListOnly)
{
    const EngineString saved = GetCurrentShaderName();
    Shader* result = nullptr;
    if (searchListOnly) {
        const char* legacy = GetLegacyShaderName(name);
        for (size_t i = 0; i < list.size() && result == nullptr; ++i) {
            Shader* candidate = list[i].Get();
            if (candidate == nullptr)
                continue;
            FinishParsing(*candidate);
            const EngineString& candidateName = candidate->GetParsedName();
            if (SameName(candidateName, name) || SameName(candidateName, legacy))
                result = candidate;
        }
    } else if (s_ShaderByName != nullptr) {
        result = s_ShaderByName(name);
    }
    GetCurrentShaderName() = saved;

    if (result == nullptr)
        return nullptr;
    FinishParsing(*result);
    if (!searchListOnly) {
        bool present = false;
        for (const PPtr<Shader>& entry : list)
            present = present || entry.GetInstanceID() == result->GetInstanceID();
        if (!present)
            list.push_back(PPtr<Shader>(result->GetInstanceID()));
    }
    return result;
}

namespace ShaderDesc {
void RuntimeShader::ResolveFallback(Shader::DependencyList& dependencyShaders, bool searchMode)
{
    if (fallbackName.empty())
        return;
    Shader* fallback = FindShaderForDependency(fallbackName.c_str(), dependencyShaders, searchMode);
    if (fallback == nullptr) {
        PrintfConsole("Shader '%s': fallback shader '%s' not found\n", GetCurrentShaderName().c_str(),
                      fallbackName.c_str());
        return;
    }
    const RuntimeShader* other = fallback->GetRuntimeShader();
    if (other == nullptr) {
        PrintfConsole("Shader '%s': failed to set fallback shader '%s'\n", GetCurrentShaderName().c_str(),
                      fallbackName.c_str());
        return;
    }
    // A fallback on the shared default model has nothing of its own to lend (and may be
    // this very list's owner when the error shader falls back).
    if (other == this)
        return;
    const size_t count = other->subShaders.size();
    for (size_t i = 0; i < count; ++i)
        subShaders.push_back(VorlaNew<SubShader>(kMemLabelShader, *other->subShaders[i]));
}

void RuntimeShader::ResolveDependencies(Shader::DependencyList& dependencyShaders, bool searchMode)
{
    for (const Dependency& dependency : dependencies) {
        if (FindShaderForDependency(dependency.second.c_str(), dependencyShaders, searchMode) == nullptr)
            PrintfConsole("Shader '%s': dependency '%s' shader '%s' not found\n", GetCurrentShaderName().c_str(),
                          dependency.first.c_str(), dependency.second.c_str());
    }
    DeleteUnsupportedSubShaders();
    for (SubShader* subShader : subShaders) {
        for (Pass* pass : subShader->passes)
            pass->setup.CollectPropertyBindings(defaultProperties, statePropertyIds);
    }
}
} // namespace ShaderDesc
