// GraphicsSettings: the build's graphics options, global manager 6. It names the shader of
// each built-in rendering feature and whether the feature is on, the always-included
// shaders, the shader variant collections warmed up at graphics start-up, the default sprite
// material and the per-tier cascaded-shadow switch. Read-only at run time.
#pragma once

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/objects/managers/GameManager.h"
#include "Runtime/objects/references/PPtr.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"

class Material;
class Shader;

// A stored reference to a shader variant collection (its class is not linked here).
struct ShaderVariantCollectionReference
{
    int32_t instanceID = 0;
    static const char* GetTypeString() { return "PPtr<ShaderVariantCollection>"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { TransferPPtr(instanceID, transfer); }
};

// One feature's shader; a mode of 0 switches the feature off for the users that test it.
struct BuiltinShaderSettings
{
    PPtr<Shader> m_Shader;
    int32_t m_Mode = 1;

    static const char* GetTypeString() { return "BuiltinShaderSettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct PlatformShaderSettings
{
    bool useCascadedShadowMaps = false;

    static const char* GetTypeString() { return "PlatformShaderSettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(useCascadedShadowMaps, "useCascadedShadowMaps");
        transfer.Align();
    }
};

// The built-in shader types the render code asks for.
enum BuiltinShaderType
{
    kBuiltinShaderDeferred = 0,
    kBuiltinShaderDeferredReflections = 1,
    kBuiltinShaderLegacyDeferred = 2,
    kBuiltinShaderScreenSpaceShadows = 3,
    kBuiltinShaderDepthNormals = 4,
    kBuiltinShaderLightHalo = 5,
    kBuiltinShaderLensFlare = 6,
    kBuiltinShaderMotionVectors = 8,
};

// Warms up one shader variant collection; set by the collections' code (a collection that
// was warmed up already is skipped there). Without one the warm-up does nothing.
typedef void (*ShaderVariantCollectionWarmUpFunction)(Object& collection);
void SetShaderVariantCollectionWarmUp(ShaderVariantCollectionWarmUpFunction function);

class GraphicsSettings : public GlobalGameManager
{
    VORLA_OBJECT_CLASS(GraphicsSettings, GlobalGameManager, 30)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    enum
    {
        kTierCount = 3
    };

    GraphicsSettings(MemoryLabel label, CreationMode mode);

    // Class start-up: the render manager and the halo manager, and the warm-up at the end
    // of the player's graphics start-up; clean-up destroys both managers.
    static void InitializeClass();
    static void CleanupClass();

    // The object model's reset: ResetFeatureModes.
    void Reset() override { ResetFeatureModes(); }
    // Every feature mode to 1 and the tier switches off; shaders and lists stay.
    void ResetFeatureModes();

    // The entry of a type (types other than those named give m_Deferred).
    BuiltinShaderSettings& GetBuiltinShaderSettings(int type);
    // Makes or updates the caller's private material for the entry's shader: nothing when
    // the shader does not resolve; an error and the slot left alone when its active
    // subshader has fewer than minPasses passes.
    static void GetBuiltinShaderMaterial(const BuiltinShaderSettings& entry, Material*& slot, int minPasses,
                                         int hideFlags);
    const PlatformShaderSettings& GetTierSettings(int tier) const;
    PlatformShaderSettings& GetTierSettings(int tier);
    PPtr<Material> GetSpritesDefaultMaterial() const { return m_SpritesDefaultMaterial; }
    void SetSpritesDefaultMaterial(PPtr<Material> material) { m_SpritesDefaultMaterial = material; }
    dynamic_array<PPtr<Shader>>& GetAlwaysIncludedShaders() { return m_AlwaysIncludedShaders; }
    dynamic_array<ShaderVariantCollectionReference>& GetPreloadedShaders() { return m_PreloadedShaders; }
    // Warms up every preloaded collection that resolves, in list order.
    void WarmUpPreloadedShaders();

private:
    BuiltinShaderSettings m_Deferred;
    BuiltinShaderSettings m_DeferredReflections;
    BuiltinShaderSettings m_ScreenSpaceShadows;
    BuiltinShaderSettings m_LegacyDeferred;
    BuiltinShaderSettings m_DepthNormals;
    BuiltinShaderSettings m_MotionVectors;
    BuiltinShaderSettings m_LightHalo;
    BuiltinShaderSettings m_LensFlare;
    dynamic_array<PPtr<Shader>> m_AlwaysIncludedShaders;
    dynamic_array<ShaderVariantCollectionReference> m_PreloadedShaders;
    PPtr<Material> m_SpritesDefaultMaterial;
    PlatformShaderSettings m_ShaderSettings_Tier1;
    PlatformShaderSettings m_ShaderSettings_Tier2;
    PlatformShaderSettings m_ShaderSettings_Tier3;
};

// The manager in slot 6; the pointer form is null before the managers are loaded.
GraphicsSettings* GetGraphicsSettingsPtr();
GraphicsSettings& GetGraphicsSettings();
