// ScriptMapper (class 94, global manager slot 4): the shaders of the build by name, stored
// in "globalgamemanagers". Code that asks for a built-in shader by name ("Hidden/CubeBlend",
// a fallback named in a shader's text) finds it here; old names of built-in shaders find
// their current ones through the legacy name table.
#pragma once

#include <cstdint>
#include <map>

#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/objects/managers/GameManager.h"
#include "Runtime/objects/references/PPtr.h"

class Shader;

// Byte-wise order, the shorter first on a common prefix.
struct ShaderNameOrder
{
    bool operator()(const EngineString& a, const EngineString& b) const;
};

// Shader instance id -> name (each shader once, in id order), with the name index rebuilt
// from it: name -> shader, equal names in the map's order.
class NameToObjectMap
{
public:
    typedef std::map<int32_t, EngineString> ObjectToName;
    typedef std::multimap<EngineString, PPtr<Shader>, ShaderNameOrder> NameToObjectIndex;

    // Adds the pair unless the shader is present already (the first name is kept).
    bool Add(PPtr<Shader> shader, const EngineString& name);
    void Clear();
    void RebuildIndex();
    // Of the shaders named exactly `name` that resolve, the last one that is not an engine
    // object (hide flags 61), else the first found; null when none resolves.
    Shader* Find(const char* name) const;

    const ObjectToName& GetObjectToName() const { return m_ObjectToName; }
    ObjectToName& GetObjectToName() { return m_ObjectToName; }
    const NameToObjectIndex& GetIndex() const { return m_NameToObject; }

    static const char* GetTypeString() { return "NameToObjectMap"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    ObjectToName m_ObjectToName;
    NameToObjectIndex m_NameToObject;
};

class ScriptMapper : public GlobalGameManager
{
    VORLA_OBJECT_CLASS(ScriptMapper, GlobalGameManager, 94)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    // Transfers with this option leave the map out unless m_PreloadShaders is set.
    static const int32_t kSkipShaderMapOption = 0x02000000;

    ScriptMapper(MemoryLabel label, CreationMode mode) : GlobalGameManager(label, mode) {}

    // The shader of the name, else of its current name in the legacy table; null when none.
    Shader* FindShader(const char* name) const;
    // Adds a shader under its name (a shader already mapped keeps its first name).
    void AddShader(Shader& shader);
    void AddShader(PPtr<Shader> shader, const EngineString& name);

    const NameToObjectMap& GetShaders() const { return m_Shaders; }
    bool GetPreloadShaders() const { return m_PreloadShaders; }
    void SetPreloadShaders(bool preload) { m_PreloadShaders = preload; }

private:
    NameToObjectMap m_Shaders;
    bool m_PreloadShaders = false;
};

// The manager of context slot 4, or null.
ScriptMapper* GetScriptMapperPtr();
// The shader of the name through the mapper, null without a mapper.
Shader* FindShaderThroughScriptMapper(const char* name);
ScriptMapper& GetScriptMapper();
