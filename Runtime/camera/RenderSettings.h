// RenderSettings: the look of one scene, manager context slot 24. Fog, ambient lighting,
// the skybox, halo and flare strengths, the spot cookie and the default reflection become
// global shader state: built-in device vectors for fog and ambient, the fog keywords,
// global textures and vectors, the ambient probe handed to renderers and the default
// reflection of the reflection probes. The installed one is applied when a scene's
// settings wake, on every change of the active scene, and in part by each setter.
#pragma once

#include "Runtime/foundation/math/Color.h"
#include "Runtime/foundation/math/SphericalHarmonicsL2.h"
#include "Runtime/objects/managers/GameManager.h"
#include "Runtime/objects/references/PPtr.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"

class Cubemap;
class Light;
class Material;
class Texture2D;

// The stored reference to the sun light (the light class is not linked here).
struct LightReference
{
    int32_t instanceID = 0;
    static const char* GetTypeString() { return "PPtr<Light>"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { TransferPPtr(instanceID, transfer); }
};

class RenderSettings : public LevelGameManager
{
    VORLA_OBJECT_CLASS(RenderSettings, LevelGameManager, 104)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    enum AmbientMode
    {
        kAmbientSkybox = 0,
        kAmbientTrilight = 1,
        kAmbientFlat = 3,
        kAmbientCustom = 4,
    };
    enum FogMode
    {
        kFogNone = 0,
        kFogLinear = 1,
        kFogExponential = 2,
        kFogExponentialSquared = 3,
    };

    RenderSettings(MemoryLabel label, CreationMode mode);

    // Class start-up: the lighting globals and the active-scene hook; graphics start-up:
    // the built-in textures; clean-up: the lighting globals.
    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass();

    void Reset() override;
    void CheckConsistency() override;
    // Applies the settings when woken with mode 0 while installed in slot 24.
    void AwakeAfterLoad(int mode) override;

    void ApplySceneSettings();
    void ApplyFog();
    // The ambient colours and the indirect specular colour on the device (forward loop).
    void ApplyAmbientToDevice();
    void ComputeAmbientProbe();
    void ComputeIndirectSpecularColor();

    void SetFog(bool fog);
    bool GetFog() const { return m_Fog; }
    void SetFogMode(int mode);
    int GetFogMode() const { return m_FogMode; }
    void SetFogColor(const ColorRGBA& color);
    void SetFogDensity(float density);
    void SetFogStartDistance(float distance);
    void SetFogEndDistance(float distance);
    float GetFogDensity() const { return m_FogDensity; }
    float GetFogStartDistance() const { return m_LinearFogStart; }
    float GetFogEndDistance() const { return m_LinearFogEnd; }
    // 0 with fog off, else 1 - exp(-(density x distance)^2).
    float GetFlareFogFactor(float distance) const;

    void SetSkybox(Material* material);
    Material* GetSkyboxMaterial() const;
    // m_Sun, or the brightest directional light when none is set.
    Light* GetSun() const;
    Texture2D* GetSpotCookie() const;

    const ColorRGBA& GetAmbientSkyColor() const { return m_AmbientSkyColor; }
    const ColorRGBA& GetAmbientEquatorColor() const { return m_AmbientEquatorColor; }
    const ColorRGBA& GetAmbientGroundColor() const { return m_AmbientGroundColor; }
    void SetAmbientColors(const ColorRGBA& sky, const ColorRGBA& equator, const ColorRGBA& ground);
    int GetAmbientMode() const { return m_AmbientMode; }
    void SetAmbientMode(int mode) { m_AmbientMode = mode; }
    float GetAmbientIntensity() const { return m_AmbientIntensity; }
    void SetAmbientIntensity(float intensity) { m_AmbientIntensity = intensity; }
    const SphericalHarmonicsL2& GetAmbientProbe() const { return m_AmbientProbe; }
    void SetAmbientProbe(const SphericalHarmonicsL2& probe) { m_AmbientProbe = probe; }
    const SphericalHarmonicsL2& GetAmbientProbeInUse() const { return m_AmbientProbeInUse; }
    const ColorRGBA& GetIndirectSpecularColor() const { return m_IndirectSpecularColor; }

    float GetHaloStrength() const { return m_HaloStrength; }
    void SetHaloStrength(float strength) { m_HaloStrength = strength; }
    float GetFlareStrength() const { return m_FlareStrength; }
    float GetFlareFadeSpeed() const { return m_FlareFadeSpeed; }
    void SetHaloTexture(Texture2D* texture);
    int GetReflectionBounces() const { return m_ReflectionBounces; }
    void SetReflectionBounces(int bounces) { m_ReflectionBounces = bounces; }
    int GetDefaultReflectionResolution() const { return m_DefaultReflectionResolution; }
    void SetDefaultReflectionResolution(int resolution) { m_DefaultReflectionResolution = resolution; }
    float GetReflectionIntensity() const { return m_ReflectionIntensity; }
    void SetReflectionIntensity(float intensity) { m_ReflectionIntensity = intensity; }
    int GetDefaultReflectionMode() const { return m_DefaultReflectionMode; }
    void SetDefaultReflectionMode(int mode) { m_DefaultReflectionMode = mode; }
    void SetCustomReflection(Cubemap* cubemap);
    void SetGeneratedSkyboxReflection(Cubemap* cubemap);
    int32_t GetGeneratedSkyboxReflectionID() const { return m_GeneratedSkyboxReflection.GetInstanceID(); }
    int32_t GetSpotCookieID() const { return m_SpotCookie.GetInstanceID(); }

private:
    void ApplyDefaultReflection();
    // Stored versions before 7, read against their type tree.
    void ConvertOldData(CheckedReadTransfer& transfer);

    ColorRGBA m_AmbientSkyColor;
    ColorRGBA m_AmbientEquatorColor;
    ColorRGBA m_AmbientGroundColor;
    SphericalHarmonicsL2 m_AmbientProbe;
    float m_AmbientIntensity;
    int32_t m_AmbientMode;
    SphericalHarmonicsL2 m_AmbientProbeInUse;
    float m_HaloStrength;
    float m_FlareStrength;
    float m_FlareFadeSpeed;
    bool m_Fog;
    int32_t m_FogMode;
    ColorRGBA m_FogColor;
    float m_LinearFogStart;
    float m_LinearFogEnd;
    float m_FogDensity;
    PPtr<Texture2D> m_SpotCookie;
    PPtr<Texture2D> m_HaloTexture;
    PPtr<Material> m_SkyboxMaterial;
    float m_ReflectionIntensity;
    int32_t m_DefaultReflectionMode;
    int32_t m_DefaultReflectionResolution;
    int32_t m_ReflectionBounces;
    PPtr<Cubemap> m_CustomReflection;
    PPtr<Cubemap> m_GeneratedSkyboxReflection;
    LightReference m_Sun;
    ColorRGBA m_IndirectSpecularColor;
};

// The manager in slot 24; the pointer form is null while no scene's settings are installed.
RenderSettings* GetRenderSettingsPtr();
RenderSettings& GetRenderSettings();
