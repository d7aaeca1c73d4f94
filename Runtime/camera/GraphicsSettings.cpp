#include "Runtime/camera/GraphicsSettings.h"

#include "Runtime/camera/HaloManager.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/shaders/runtime/RuntimeShader.h"

VORLA_IMPLEMENT_OBJECT_CLASS(GraphicsSettings)
VORLA_REGISTER_ENGINE_CLASS(GraphicsSettings, &GraphicsSettings::InitializeClass, nullptr,
                            &GraphicsSettings::CleanupClass);

namespace {

ShaderVariantCollectionWarmUpFunction gWarmUp = nullptr;

// Run when the player's graphics start-up has loaded the managers.
void WarmUpAfterGraphicsStartUp()
{
    if (GraphicsSettings* settings = GetGraphicsSettingsPtr())
        settings->WarmUpPreloadedShaders();
}

} // namespace

void SetShaderVariantCollectionWarmUp(ShaderVariantCollectionWarmUpFunction function)
{
    gWarmUp = function;
}

// The stream holds the mode before the shader.
template <class TransferFunction> void BuiltinShaderSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Mode, "m_Mode");
    transfer.Transfer(m_Shader, "m_Shader");
}

GraphicsSettings::GraphicsSettings(MemoryLabel label, CreationMode mode)
    : GlobalGameManager(label, mode), m_AlwaysIncludedShaders(kMemLabelRenderer), m_PreloadedShaders(kMemLabelRenderer)
{
}

// Version 7; no older form is converted: an absent key keeps its constructed value.
template <class TransferFunction> void GraphicsSettings::TransferFields(TransferFunction& transfer)
{
    transfer.SetVersion(7);
    transfer.Transfer(m_Deferred, "m_Deferred");
    transfer.Transfer(m_DeferredReflections, "m_DeferredReflections");
    transfer.Transfer(m_ScreenSpaceShadows, "m_ScreenSpaceShadows");
    transfer.Transfer(m_LegacyDeferred, "m_LegacyDeferred");
    transfer.Transfer(m_DepthNormals, "m_DepthNormals");
    transfer.Transfer(m_MotionVectors, "m_MotionVectors");
    transfer.Transfer(m_LightHalo, "m_LightHalo");
    transfer.Transfer(m_LensFlare, "m_LensFlare");
    transfer.Transfer(m_AlwaysIncludedShaders, "m_AlwaysIncludedShaders");
    transfer.Transfer(m_PreloadedShaders, "m_PreloadedShaders");
    transfer.Transfer(m_SpritesDefaultMaterial, "m_SpritesDefaultMaterial");
    transfer.Transfer(m_ShaderSettings_Tier1, "m_ShaderSettings_Tier1");
    transfer.Transfer(m_ShaderSettings_Tier2, "m_ShaderSettings_Tier2");
    transfer.Transfer(m_ShaderSettings_Tier3, "m_ShaderSettings_Tier3");
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(GraphicsSettings)

void GraphicsSettings::InitializeClass()
{
    CreateRenderManager();
    CreateHaloManager();
    GetEngineCallbacks().onPlayerGraphicsInitialized.Register(&WarmUpAfterGraphicsStartUp);
}

void GraphicsSettings::CleanupClass()
{
    GetEngineCallbacks().onPlayerGraphicsInitialized.Unregister(&WarmUpAfterGraphicsStartUp);
    DestroyHaloManager();
    DestroyRenderManager();
}

void GraphicsSettings::ResetFeatureModes()
{
    for (BuiltinShaderSettings* entry : {&m_Deferred, &m_DeferredReflections, &m_ScreenSpaceShadows, &m_LegacyDeferred,
                                         &m_DepthNormals, &m_MotionVectors, &m_LightHalo, &m_LensFlare})
        entry->m_Mode = 1;
    m_ShaderSettings_Tier1.useCascadedShadowMaps = false;
    m_ShaderSettings_Tier2.useCascadedShadowMaps = false;
    m_ShaderSettings_Tier3.useCascadedShadowMaps = false;
}

BuiltinShaderSettings& GraphicsSettings::GetBuiltinShaderSettings(int type)
{
    switch (type) {
    case kBuiltinShaderDeferredReflections:
        return m_DeferredReflections;
    case kBuiltinShaderLegacyDeferred:
        return m_LegacyDeferred;
    case kBuiltinShaderScreenSpaceShadows:
        return m_ScreenSpaceShadows;
    case kBuiltinShaderDepthNormals:
        return m_DepthNormals;
    case kBuiltinShaderLightHalo:
        return m_LightHalo;
    case kBuiltinShaderLensFlare:
        return m_LensFlare;
    case kBuiltinShaderMotionVectors:
        return m_MotionVectors;
    default:
        return m_Deferred;
    }
}

void GraphicsSettings::GetBuiltinShaderMaterial(const BuiltinShaderSettings& entry, Material*& slot, int minPasses,
                                                int hideFlags)
{
    Shader* shader = entry.m_Shader.Get();
    if (shader == nullptr)
        return;
    const ShaderDesc::RuntimeShader* runtime = shader->GetRuntimeShader();
    const int active = shader->GetActiveSubShaderIndex();
    const bool enoughPasses = runtime != nullptr && !runtime->subShaders.empty() && active >= 0 &&
                              static_cast<size_t>(active) < runtime->subShaders.size() &&
                              runtime->subShaders[static_cast<size_t>(active)]->passes.size() >=
                                  static_cast<size_t>(minPasses < 0 ? 0 : minPasses);
    if (!enoughPasses) {
        ErrorFormatObject(shader->GetInstanceID(), "This custom render path shader needs to have at least %i passes.",
                          minPasses);
        return;
    }
    if (slot != nullptr) {
        if (slot->GetShaderInstanceID() != shader->GetInstanceID())
            slot->SetShader(shader);
        return;
    }
    slot = Material::CreateMaterial(shader, hideFlags);
}

const PlatformShaderSettings& GraphicsSettings::GetTierSettings(int tier) const
{
    return tier <= 0 ? m_ShaderSettings_Tier1 : tier == 1 ? m_ShaderSettings_Tier2 : m_ShaderSettings_Tier3;
}

PlatformShaderSettings& GraphicsSettings::GetTierSettings(int tier)
{
    return tier <= 0 ? m_ShaderSettings_Tier1 : tier == 1 ? m_ShaderSettings_Tier2 : m_ShaderSettings_Tier3;
}

void GraphicsSettings::WarmUpPreloadedShaders()
{
    if (gWarmUp == nullptr)
        return;
    for (const ShaderVariantCollectionReference& reference : m_PreloadedShaders) {
        Object* collection = PPtrToObject(reference.instanceID);
        if (collection != nullptr && IsDerivedFrom(collection, 200))
            gWarmUp(*collection);
    }
}

GraphicsSettings* GetGraphicsSettingsPtr()
{
    return static_cast<GraphicsSettings*>(GetManagerPtrFromContext(ManagerContext::kGraphicsSettings));
}

GraphicsSettings& GetGraphicsSettings()
{
    return *GetGraphicsSettingsPtr();
}
