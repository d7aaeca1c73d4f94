#include "Runtime/shaders/mapper/ScriptMapper.h"

#include <cstring>

#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/serialization/transfer/StoredMap.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/shaders/assets/ShaderLookup.h"

namespace {
// The hide flags of the objects the engine makes for its own use.
const int kEngineShaderHideFlags = 61;

typedef StoredPair<PPtr<Shader>, EngineString> ShaderNamePair;
} // namespace

bool ShaderNameOrder::operator()(const EngineString& a, const EngineString& b) const
{
    const size_t common = a.size() < b.size() ? a.size() : b.size();
    const int order = std::memcmp(a.c_str(), b.c_str(), common);
    return order != 0 ? order < 0 : a.size() < b.size();
}

bool NameToObjectMap::Add(PPtr<Shader> shader, const EngineString& name)
{
    return m_ObjectToName.emplace(shader.GetInstanceID(), name).second;
}

void NameToObjectMap::Clear()
{
    m_ObjectToName.clear();
    m_NameToObject.clear();
}

void NameToObjectMap::RebuildIndex()
{
    m_NameToObject.clear();
    for (const auto& [instanceID, name] : m_ObjectToName)
        m_NameToObject.emplace(name, PPtr<Shader>(instanceID));
}

Shader* NameToObjectMap::Find(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    Shader* result = nullptr;
    const auto range = m_NameToObject.equal_range(EngineString(name));
    for (auto it = range.first; it != range.second; ++it) {
        Shader* shader = it->second.Get();
        if (shader == nullptr)
            continue;
        // An ordinary shader replaces what was found before it; an engine one only an
        // empty result.
        if (result == nullptr || (shader->GetHideFlags() & kEngineShaderHideFlags) != kEngineShaderHideFlags)
            result = shader;
    }
    return result;
}

template <class TransferFunction> void NameToObjectMap::Transfer(TransferFunction& transfer)
{
    dynamic_array<ShaderNamePair> items(kMemLabelTempAlloc);
    // Filled before reads too: a checked read that does not find the field keeps the map.
    items.Reserve(m_ObjectToName.size());
    for (const auto& [instanceID, name] : m_ObjectToName)
        items.push_back(ShaderNamePair{PPtr<Shader>(instanceID), name});
    TransferMap(transfer, items, "m_ObjectToName");
    if constexpr (TransferFunction::IsReading() || TransferFunction::IsRemapping()) {
        m_ObjectToName.clear();
        for (const ShaderNamePair& pair : items)
            Add(pair.first, pair.second);
        RebuildIndex();
    }
}

VORLA_IMPLEMENT_OBJECT_CLASS(ScriptMapper)

namespace {
void InitializeScriptMapperClass()
{
    SetShaderByNameFunction(&FindShaderThroughScriptMapper);
}

void CleanupScriptMapperClass()
{
    SetShaderByNameFunction(nullptr);
}
} // namespace

VORLA_REGISTER_ENGINE_CLASS(ScriptMapper, InitializeScriptMapperClass, nullptr, CleanupScriptMapperClass);

template <class TransferFunction> void ScriptMapper::TransferFields(TransferFunction& transfer)
{
    // The managers' bases store nothing of their own.
    if ((transfer.GetFlags() & kSkipShaderMapOption) == 0 || m_PreloadShaders)
        transfer.Transfer(m_Shaders, "m_Shaders");
    transfer.Transfer(m_PreloadShaders, "m_PreloadShaders");
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(ScriptMapper)

Shader* ScriptMapper::FindShader(const char* name) const
{
    if (Shader* shader = m_Shaders.Find(name))
        return shader;
    const char* current = GetLegacyShaderName(name);
    return current != nullptr ? m_Shaders.Find(current) : nullptr;
}

void ScriptMapper::AddShader(Shader& shader)
{
    AddShader(PPtr<Shader>(shader.GetInstanceID()), shader.GetParsedName());
}

void ScriptMapper::AddShader(PPtr<Shader> shader, const EngineString& name)
{
    m_Shaders.Add(shader, name);
    m_Shaders.RebuildIndex();
}

ScriptMapper* GetScriptMapperPtr()
{
    return static_cast<ScriptMapper*>(GetManagerFromContext(ManagerContext::kScriptMapper));
}

ScriptMapper& GetScriptMapper()
{
    return *GetScriptMapperPtr();
}

Shader* FindShaderThroughScriptMapper(const char* name)
{
    const ScriptMapper* mapper = GetScriptMapperPtr();
    return mapper != nullptr ? mapper->FindShader(name) : nullptr;
}
