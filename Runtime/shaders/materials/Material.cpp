#include "Runtime/shaders/materials/Material.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/camera/renderers/MaterialDataHooks.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/callbacks/GlobalCallbacks.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/serialization/transfer/StoredMap.h"
#include "Runtime/shaders/ShaderTags.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/shaders/mapper/ScriptMapper.h"
#include "Runtime/shaders/runtime/RuntimeShader.h"
#include "Runtime/shaders/runtime/ShaderPass.h"
#include "Runtime/textures/Texture.h"

namespace {
const int kEngineMaterialHideFlags = 61;
Material* s_DefaultMaterial = nullptr;
PPtr<Material> s_DefaultStandardMaterial;
PPtr<Material> s_StencilWriteMaterial;

bool Contains(const dynamic_array<int32_t>& ids, int32_t id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

const ShaderPropertySheet* GlobalSheet()
{
    ShaderPassState* state = GetGlobalShaderPassStatePtr();
    return state != nullptr ? &state->properties : nullptr;
}

Material* ResolveMaterial(int32_t instanceID)
{
    Object* object = Object::IDToPointer(instanceID);
    return object != nullptr && IsDerivedFrom(object, Material::kClassID) ? static_cast<Material*>(object) : nullptr;
}

SharedMaterialData* AcquireForSlot(int32_t materialID, int32_t* customRenderQueue)
{
    Material* material = materialID != 0 ? PPtr<Material>(materialID).Get() : nullptr;
    if (material == nullptr)
        material = GetDefaultMaterial();
    if (material == nullptr)
        return nullptr;
    *customRenderQueue = material == s_DefaultMaterial ? -1 : material->GetCustomRenderQueue();
    return material->AcquireSharedMaterialData();
}

bool TryAcquireForSlot(int32_t materialID, SharedMaterialData** out, int32_t* customRenderQueue)
{
    Material* material = materialID != 0 ? ResolveMaterial(materialID) : s_DefaultMaterial;
    if (material == nullptr && materialID == 0) {
        // Before engine graphics made the default material: an empty slot, no data.
        *out = nullptr;
        *customRenderQueue = -1;
        return true;
    }
    *out = material != nullptr ? material->TryAcquireSharedMaterialData() : nullptr;
    if (*out == nullptr)
        return false;
    *customRenderQueue = material == s_DefaultMaterial ? -1 : material->GetCustomRenderQueue();
    return true;
}

void ReleaseForSlot(SharedMaterialData* data)
{
    if (data != nullptr)
        data->Release();
}

// The default material goes with the engine's modules, while objects can still be
// destroyed; the class clean-up covers programs whose modules never clean up. Found by
// instance id, so that a material another clean-up destroyed first is not touched.
int32_t s_DefaultMaterialID = 0;

void DestroyDefaultMaterial()
{
    if (Object* material = s_DefaultMaterialID != 0 ? Object::IDToPointer(s_DefaultMaterialID) : nullptr)
        DestroySingleObject(material);
    s_DefaultMaterial = nullptr;
    s_DefaultMaterialID = 0;
}

void CreateDefaultMaterial()
{
    if (s_DefaultMaterial != nullptr)
        return;
    s_DefaultMaterial = Material::CreateMaterialObject(4, kMemLabelBaseObject);
    s_DefaultMaterial->SetHideFlags(kEngineMaterialHideFlags);
    s_DefaultMaterialID = s_DefaultMaterial->GetInstanceID();
    static bool s_CleanupRegistered = false;
    if (!s_CleanupRegistered) {
        s_CleanupRegistered = true;
        GetGlobalCallbacks().onModulesCleanup.Register(&DestroyDefaultMaterial);
    }
}

void InitializeMaterialClass()
{
    GetEngineCallbacks().onEngineGraphicsInitialized.Register(&CreateDefaultMaterial);
    GetMaterialDataHooks() = MaterialDataHooks{&AcquireForSlot, &TryAcquireForSlot, &ReleaseForSlot};
}

void CleanupMaterialClass()
{
    GetEngineCallbacks().onEngineGraphicsInitialized.Unregister(&CreateDefaultMaterial);
    GetMaterialDataHooks() = MaterialDataHooks{};
    DestroyDefaultMaterial();
    s_DefaultStandardMaterial = PPtr<Material>();
    s_StencilWriteMaterial = PPtr<Material>();
}

bool NameOrder(const char* a, const char* b)
{
    return std::strcmp(a, b) < 0; // byte-wise
}

// A saved map as stored: pairs of name and value, written in name order; read in file
// order, the first of two entries with one id kept.
template <class T, class TransferFunction>
void TransferSavedMap(TransferFunction& transfer, SavedPropertyMap<T>& map, const char* name)
{
    typedef StoredPair<FastPropertyName, T> Pair;
    dynamic_array<Pair> items(kMemLabelTempAlloc);
    if constexpr (TransferFunction::IsWriting()) {
        items.Reserve(map.size());
        for (const auto& [id, value] : map) {
            Pair pair{};
            pair.first.m_Index = id;
            pair.second = value;
            items.push_back(pair);
        }
        std::sort(items.begin(), items.end(),
                  [](const Pair& a, const Pair& b) { return NameOrder(a.first.GetName(), b.first.GetName()); });
    }
    TransferMap(transfer, items, name);
    if constexpr (TransferFunction::IsReading()) {
        map.clear();
        for (const Pair& pair : items) {
            if (pair.first.IsValid())
                map.emplace(pair.first.GetIndex(), pair.second);
        }
    }
}

// "m_SavedProperties" as its own compound.
struct SavedPropertiesField
{
    VorlaPropertySheet& sheet;

    static const char* GetTypeString() { return "VorlaPropertySheet"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        TransferSavedMap<VorlaTexEnv>(transfer, sheet.m_TexEnvs, "m_TexEnvs");
        TransferSavedMap<float>(transfer, sheet.m_Floats, "m_Floats");
        TransferSavedMap<ColorRGBA>(transfer, sheet.m_Colors, "m_Colors");
    }
};
} // namespace

VORLA_IMPLEMENT_OBJECT_CLASS(Material)
VORLA_REGISTER_ENGINE_CLASS(Material, InitializeMaterialClass, nullptr, CleanupMaterialClass);

Material::Material(MemoryLabel label, CreationMode mode)
    : NamedObject(label, mode), m_CustomRenderQueue(-1), m_LightmapFlags(5), m_SharedData(nullptr)
{
}

Material::~Material()
{
    if (m_SharedData != nullptr)
        m_SharedData->Release();
}

Material* Material::CreateMaterialObject(int awakeMode, MemoryLabel label)
{
    Object* object = CreateObjectByClassID(kClassID, 0, label, kCreateAndRegister);
    Material* material = static_cast<Material*>(object);
    material->Reset();
    material->AwakeAfterLoad(awakeMode);
    return material;
}

Material* Material::CreateMaterial(Shader* shader, int hideFlags)
{
    Material* material = CreateMaterialObject(4, kMemLabelBaseObject);
    material->SetHideFlags(hideFlags);
    if (shader != nullptr)
        material->SetName(shader->GetName());
    material->m_Shader = PPtr<Shader>(shader != nullptr ? shader->GetInstanceID() : 0);
    material->EnsureSharedData();
    material->UnshareMaterialData();
    material->m_SharedData->SetShader(shader);
    material->BuildProperties();
    return material;
}

Material* Material::CreateMaterialFromMaterial(const Material& source, int hideFlags)
{
    Material* material = CreateMaterialObject(4, kMemLabelBaseObject);
    material->SetHideFlags(hideFlags);
    material->SetName(source.GetName());
    material->m_Shader = source.m_Shader;
    material->EnsureSharedData();
    material->UnshareMaterialData();
    material->m_SharedData->SetShader(material->m_Shader.Get());
    material->m_SavedProperties.AddMissingFrom(source.m_SavedProperties);
    material->BuildProperties();
    material->CopySettingsFromOther(source);
    return material;
}

SharedMaterialData& Material::EnsureSharedData()
{
    if (m_SharedData == nullptr)
        m_SharedData = new SharedMaterialData();
    return *m_SharedData;
}

void Material::UnshareMaterialData()
{
    SharedMaterialData* current = m_SharedData;
    if (current == nullptr || current->GetRefCount() == 1)
        return;
    SharedMaterialData* copy = new SharedMaterialData(*current);
    current->Release();
    m_SharedData = copy;
}

void Material::EnsureBuilt()
{
    if (m_SharedData == nullptr || !m_SharedData->IsBuilt() || m_SharedData->GetLiveShader() == nullptr)
        BuildProperties();
}

SharedMaterialData& Material::UnsharedBuilt()
{
    EnsureBuilt();
    EnsureSharedData();
    UnshareMaterialData();
    return *m_SharedData;
}

Shader* Material::GetShader() const
{
    Shader* shader = m_Shader.Get();
    return shader != nullptr ? shader : GetDefaultErrorShader();
}

void Material::SetShader(Shader* shader)
{
    m_Shader = PPtr<Shader>(shader != nullptr ? shader->GetInstanceID() : 0);
    ShaderChanged();
}

int32_t Material::GetPassCount() const
{
    Shader* shader = GetShader();
    const ShaderDesc::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr || runtime->activeSubShader < 0 ||
        static_cast<size_t>(runtime->activeSubShader) >= runtime->subShaders.size())
        return 0;
    return static_cast<int32_t>(runtime->subShaders[static_cast<size_t>(runtime->activeSubShader)]->passes.size());
}

int32_t Material::GetActualRenderQueue() const
{
    if (m_CustomRenderQueue >= 0)
        return m_CustomRenderQueue;
    Shader* shader = GetShader();
    return shader != nullptr && shader->GetRuntimeShader() != nullptr ? shader->GetRuntimeShader()->renderQueue : 2000;
}

const ChannelAssigns* Material::SetPass(int passIndex, ShaderPassState& passState, int subShaderIndex, bool)
{
    Shader* shader = GetShader();
    ShaderDesc::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr)
        return nullptr;
    // A wrong index from a script must not read outside the arrays: nothing is drawn.
    if (subShaderIndex < 0 || static_cast<size_t>(subShaderIndex) >= runtime->subShaders.size())
        return nullptr;
    ShaderDesc::SubShader& subShader = *runtime->subShaders[static_cast<size_t>(subShaderIndex)];
    if (passIndex < 0 || static_cast<size_t>(passIndex) >= subShader.passes.size())
        return nullptr;
    EnsureBuilt();
    if (m_SharedData == nullptr || !m_SharedData->IsBuilt())
        return nullptr;
    if (m_SharedData->IsDirty())
        UpdateStateHash();
    ShaderDesc::Pass* pass = subShader.passes[static_cast<size_t>(passIndex)];
    PassKeywordScope scope(passState, m_SharedData->keywords);
    return pass->ApplyPass(m_SharedData->stateHash, &m_SharedData->properties, passState, shader, passIndex, nullptr,
                           nullptr);
}

void Material::BuildProperties()
{
    Shader* shader = GetShader();
    ShaderDesc::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr)
        return;
    EnsureSharedData();
    UnshareMaterialData();
    SharedMaterialData& data = *m_SharedData;
    if (runtime->defaultProperties != nullptr) {
        data.properties = *runtime->defaultProperties;
        m_SavedProperties.AddShaderDefaults(*runtime->defaultProperties);
    } else {
        data.properties.Clear(false);
    }
    m_SavedProperties.ApplyTo(data.properties);
    data.SetShader(shader);
    data.flags |= kSharedMaterialBuilt;
    data.owner = GetInstanceID();
    UpdateStateHash();
}

void Material::UpdateStateHash()
{
    if (m_SharedData == nullptr)
        return;
    UnshareMaterialData();
    SharedMaterialData& data = *m_SharedData;
    data.flags &= static_cast<uint8_t>(~kSharedMaterialDirty);
    data.shadowCasterKey = 0;
    data.stateHash = 0;
    // The shader drawn with (the error shader when m_Shader does not resolve), so that its
    // state sets exist for the hash too.
    Shader* shader = GetShader();
    ShaderDesc::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr || !data.IsBuilt())
        return;
    const ShaderPropertySheet* global = GlobalSheet();
    if (const ShaderDesc::Pass* caster = shader->GetShadowCasterPass()) {
        if (ShaderPassState* state = GetGlobalShaderPassStatePtr())
            data.shadowCasterKey =
                ShaderDesc::ComputePassValuesHash(*caster, data.keywords, &data.properties, *state, shader);
    }
    data.stateHash = ShaderDesc::ComputeStateHash(runtime->statePropertyIds, &data.properties, global);
    runtime->PrepareStateSets(static_cast<int32_t>(data.stateHash), &data.properties, global);
}

void Material::PropertyChanged(int32_t id)
{
    Shader* shader = m_Shader.Get();
    if (shader == nullptr || m_SharedData == nullptr || !m_SharedData->IsBuilt())
        return;
    UnshareMaterialData();
    m_SharedData->SetShader(shader);
    const ShaderDesc::Pass* caster = shader->GetShadowCasterPass();
    const ShaderDesc::RuntimeShader* runtime = shader->GetRuntimeShader();
    if ((caster != nullptr && Contains(caster->usedPropertyIds, id)) ||
        (runtime != nullptr && Contains(runtime->statePropertyIds, id)))
        m_SharedData->flags |= kSharedMaterialDirty;
}

void Material::SetFloat(int32_t id, float value)
{
    auto saved = m_SavedProperties.m_Floats.find(id);
    if (saved != m_SavedProperties.m_Floats.end())
        saved->second = value;
    UnsharedBuilt().properties.SetFloat(id, 0, value);
    PropertyChanged(id);
}

void Material::SetColor(int32_t id, const ColorRGBA& color)
{
    auto saved = m_SavedProperties.m_Colors.find(id);
    if (saved != m_SavedProperties.m_Colors.end())
        saved->second = color;
    UnsharedBuilt().properties.SetVector(id, Vector4f(color.r, color.g, color.b, color.a), 0);
    PropertyChanged(id);
}

void Material::SetTexture(int32_t id, Texture* texture)
{
    auto saved = m_SavedProperties.m_TexEnvs.find(id);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Texture = PPtr<Texture>(texture != nullptr ? texture->GetInstanceID() : 0);
    Shader* shader = m_Shader.Get();
    if (shader != nullptr && shader->GetRuntimeShader() != nullptr)
        UnsharedBuilt().properties.SetTexture(id, texture);
    PropertyChanged(id);
}

void Material::SetTextureScaleOffset(int32_t id, const Vector2f& scale, const Vector2f& offset)
{
    auto saved = m_SavedProperties.m_TexEnvs.find(id);
    if (saved != m_SavedProperties.m_TexEnvs.end()) {
        saved->second.m_Scale = scale;
        saved->second.m_Offset = offset;
    }
    UnsharedBuilt().properties.SetTextureScaleOffset(id, scale.x, scale.y, offset.x, offset.y);
    PropertyChanged(id);
}

void Material::SetMatrix(int32_t id, const Matrix4x4f& matrix)
{
    UnsharedBuilt().properties.SetMatrix(id, matrix, 0);
    PropertyChanged(id);
}

float Material::GetFloat(int32_t id)
{
    EnsureBuilt();
    if (m_SharedData == nullptr)
        return 0.0f;
    const int32_t entry = m_SharedData->properties.FindEntry(kShaderPropFloat, id);
    return entry >= 0 ? m_SharedData->properties.GetFloatValue(entry) : 0.0f;
}

ColorRGBA Material::GetColor(int32_t id)
{
    EnsureBuilt();
    if (m_SharedData == nullptr)
        return ColorRGBA(0, 0, 0, 0);
    const int32_t entry = m_SharedData->properties.FindEntry(kShaderPropVector, id);
    if (entry < 0)
        return ColorRGBA(0, 0, 0, 0);
    const Vector4f v = m_SharedData->properties.GetVectorValue(entry);
    return ColorRGBA(v.x, v.y, v.z, v.w);
}

Texture* Material::GetTexture(int32_t id)
{
    EnsureBuilt();
    auto saved = m_SavedProperties.m_TexEnvs.find(id);
    return saved != m_SavedProperties.m_TexEnvs.end() ? saved->second.m_Texture.Get() : nullptr;
}

bool Material::HasProperty(int32_t id)
{
    EnsureBuilt();
    return m_SharedData != nullptr && m_SharedData->properties.HasProperty(id);
}

void Material::SetKeyword(const char* name, bool enabled)
{
    EnsureSharedData();
    UnshareMaterialData();
    const int index = GetShaderKeywordIndex(name);
    if (m_SharedData->keywords.IsEnabled(index) == enabled)
        return;
    if (enabled)
        m_SharedData->keywords.Enable(index);
    else
        m_SharedData->keywords.Disable(index);
    UpdateKeywordString();
}

void Material::EnableKeyword(const char* name)
{
    SetKeyword(name, true);
}

void Material::DisableKeyword(const char* name)
{
    SetKeyword(name, false);
}

void Material::UpdateKeywordString()
{
    ShaderKeywordSetToString(m_SharedData->keywords, m_ShaderKeywords);
    UnshareMaterialData();
    m_SharedData->flags |= kSharedMaterialDirty;
}

void Material::SetTag(const char* name, const char* value)
{
    const int32_t nameId = ShaderDesc::GetShaderTagID(name);
    const int32_t valueId = value == nullptr || value[0] == '\0' ? -1 : ShaderDesc::GetShaderTagID(value);
    SetTagById(nameId, valueId);
}

void Material::SetTagById(int32_t nameId, int32_t valueId)
{
    EnsureSharedData();
    UnshareMaterialData();
    if (valueId < 0)
        m_SharedData->RemoveTag(nameId);
    else
        m_SharedData->SetTag(nameId, valueId);
}

void Material::ShaderChanged()
{
    m_CustomRenderQueue = -1;
    SetTag("RenderType", "");
    UnshareMaterialData();
    ParseShaderKeywordString(m_ShaderKeywords.c_str(), m_SharedData->keywords);
    BuildProperties();
}

void Material::Reset()
{
    NamedObject::Reset();
    SharedMaterialData& data = EnsureSharedData();
    UnshareMaterialData();
    m_SharedData->properties.Clear(false);
    m_SharedData->flags &= static_cast<uint8_t>(~kSharedMaterialBuilt);
    (void)data;
    m_SavedProperties.Clear();
    m_SharedData->SetShader(m_Shader.Get());
    if (m_Shader.Get() == nullptr && GetDefaultErrorShader() == nullptr)
        return;
    ShaderChanged();
}

void Material::AwakeAfterLoad(int mode)
{
    NamedObject::AwakeAfterLoad(mode);
    EnsureSharedData();
    UnshareMaterialData();
    ParseShaderKeywordString(m_ShaderKeywords.c_str(), m_SharedData->keywords);
    m_SharedData->properties.Clear(false);
    m_SharedData->flags &= static_cast<uint8_t>(~kSharedMaterialBuilt);
    BuildProperties();
}

void Material::CleanupOnMainThread()
{
    if (m_SharedData == nullptr)
        return;
    m_SharedData->flags &= static_cast<uint8_t>(~kSharedMaterialBuilt);
    m_SharedData->Release();
    m_SharedData = nullptr;
}

size_t Material::GetRuntimeMemorySize() const
{
    size_t size = sizeof(Material);
    if (m_SharedData != nullptr && m_SharedData->IsBuilt())
        size += m_SharedData->properties.GetSerializedSize() + 152;
    return size;
}

void Material::InvalidateProperties()
{
    if (m_SharedData == nullptr)
        return;
    UnshareMaterialData();
    m_SharedData->properties.Clear(false);
    m_SharedData->flags &= static_cast<uint8_t>(~kSharedMaterialBuilt);
}

SharedMaterialData* Material::AcquireSharedMaterialData()
{
    EnsureBuilt();
    SharedMaterialData& data = EnsureSharedData();
    if (m_SharedData->IsDirty())
        UpdateStateHash();
    (void)data;
    m_SharedData->AddRef();
    return m_SharedData;
}

SharedMaterialData* Material::TryAcquireSharedMaterialData()
{
    SharedMaterialData* data = m_SharedData;
    if (data == nullptr || !data->IsReady())
        return nullptr;
    data->AddRef();
    return data;
}

void Material::CopySettingsFromOther(const Material& source)
{
    EnsureBuilt();
    m_ShaderKeywords = source.m_ShaderKeywords;
    m_CustomRenderQueue = source.m_CustomRenderQueue;
    m_LightmapFlags = source.m_LightmapFlags;
    EnsureSharedData();
    UnshareMaterialData();
    if (source.m_SharedData != nullptr) {
        m_SharedData->keywords = source.m_SharedData->keywords;
        if (source.m_SharedData != m_SharedData)
            m_SharedData->tags = source.m_SharedData->tags;
    }
}

void Material::CollectDependencies(dynamic_array<int32_t>& instanceIDs) const
{
    instanceIDs.push_back(m_Shader.GetInstanceID());
    for (const auto& [id, env] : m_SavedProperties.m_TexEnvs)
        instanceIDs.push_back(env.m_Texture.GetInstanceID());
}

void Material::ReplaceCachedShader(Shader* shader, Shader* replacement)
{
    if (m_SharedData == nullptr)
        return;
    UnshareMaterialData();
    if (m_SharedData->RefersTo(shader))
        m_SharedData->SetShader(replacement);
}

void Material::AddShaderDefaultsForWrite()
{
    if (m_SharedData != nullptr && m_SharedData->IsBuilt())
        return;
    Shader* shader = m_Shader.Get();
    const ShaderDesc::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime != nullptr && runtime->defaultProperties != nullptr)
        m_SavedProperties.AddShaderDefaults(*runtime->defaultProperties);
}

template <class TransferFunction> void Material::TransferTags(TransferFunction& transfer)
{
    typedef StoredPair<EngineString, EngineString> Pair;
    dynamic_array<Pair> items(kMemLabelTempAlloc);
    if constexpr (TransferFunction::IsWriting()) {
        if (m_SharedData != nullptr) {
            for (const auto& [nameId, valueId] : m_SharedData->tags) {
                Pair pair{};
                pair.first = ShaderDesc::GetShaderTagName(nameId);
                pair.second = ShaderDesc::GetShaderTagName(valueId);
                items.push_back(pair);
            }
        }
        std::sort(items.begin(), items.end(),
                  [](const Pair& a, const Pair& b) { return NameOrder(a.first.c_str(), b.first.c_str()); });
    }
    TransferMap(transfer, items, "stringTagMap");
    if constexpr (TransferFunction::IsReading()) {
        // Name order, the first of two equal names kept.
        std::map<std::string, std::string> byName;
        for (const Pair& pair : items)
            byName.emplace(pair.first.c_str(), pair.second.c_str());
        EnsureSharedData();
        UnshareMaterialData();
        for (const auto& [name, value] : byName)
            m_SharedData->SetTag(ShaderDesc::GetShaderTagID(name.c_str()), ShaderDesc::GetShaderTagID(value.c_str()));
    }
}

template <class TransferFunction> void Material::TransferFields(TransferFunction& transfer)
{
    transfer.SetVersion(6);
    NamedObject::TransferFields(transfer);
    if constexpr (TransferFunction::IsWriting())
        AddShaderDefaultsForWrite();
    transfer.Transfer(m_Shader, "m_Shader");
    if constexpr (TransferFunction::IsRemapping()) {
        for (auto& entry : m_SavedProperties.m_TexEnvs)
            transfer.Transfer(entry.second.m_Texture, "m_Texture");
    } else {
        transfer.Transfer(m_ShaderKeywords, "m_ShaderKeywords");
        transfer.Transfer(m_LightmapFlags, "m_LightmapFlags");
        transfer.Transfer(m_CustomRenderQueue, "m_CustomRenderQueue");
        TransferTags(transfer);
        SavedPropertiesField saved{m_SavedProperties};
        transfer.Transfer(saved, "m_SavedProperties");
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(Material)

Material* GetDefaultMaterial()
{
    if (s_DefaultMaterial == nullptr)
        CreateDefaultMaterial();
    return s_DefaultMaterial;
}

namespace {
// The engine material kept in `slot`, made on the shader on first call (or again when it
// was destroyed).
Material* EngineMaterialOn(PPtr<Material>& slot, Shader* shader)
{
    if (Material* material = slot.Get())
        return material;
    Material* material = Material::CreateMaterial(shader, kEngineMaterialHideFlags);
    slot = PPtr<Material>(material != nullptr ? material->GetInstanceID() : 0);
    return material;
}
} // namespace

Material* GetDefaultStandardMaterial()
{
    if (Material* material = s_DefaultStandardMaterial.Get())
        return material;
    Shader* shader = FindShaderThroughScriptMapper("Standard");
    return EngineMaterialOn(s_DefaultStandardMaterial, shader != nullptr ? shader : GetDefaultErrorShader());
}

Material* GetStencilWriteMaterial()
{
    if (Material* material = s_StencilWriteMaterial.Get())
        return material;
    return EngineMaterialOn(s_StencilWriteMaterial, FindShaderThroughScriptMapper("Hidden/Internal-StencilWrite"));
}

void ReplaceCachedShaderInMaterials(Shader* shader)
{
    dynamic_array<Object*> materials(kMemLabelTempAlloc);
    Object::FindObjectsOfType(Material::kClassID, materials, true);
    Shader* replacement = GetErrorShaderIfLoaded();
    for (Object* object : materials) {
        // A test program may hold class 21 with a stand-in of its own.
        if (Material* material = dynamic_cast<Material*>(object))
            material->ReplaceCachedShader(shader, replacement);
    }
}
