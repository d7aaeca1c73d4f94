#include "Runtime/camera/RenderSettings.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <type_traits>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/math/ColorSpaceConversion.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/lighting/Light.h"
#include "Runtime/lighting/LightCulling.h"
#include "Runtime/lighting/LightManager.h"
#include "Runtime/lighting/LightProbeProxyVolume.h"
#include "Runtime/lighting/Skybox.h"
#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/settings/ActiveColorSpace.h"
#include "Runtime/settings/BuiltinResourceTable.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/textures/Cubemap.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/builtin/BuiltinTextures.h"

VORLA_IMPLEMENT_OBJECT_CLASS(RenderSettings)
VORLA_REGISTER_ENGINE_CLASS(RenderSettings, &RenderSettings::InitializeClass, &RenderSettings::PostInitializeClass,
                            &RenderSettings::CleanupClass);

namespace {

// Single-precision constants by their bits, so every build holds the same values.
const float k0_212 = std::bit_cast<float>(0x3E591687u);
const float k0_227 = std::bit_cast<float>(0x3E6872B0u);
const float k0_259 = std::bit_cast<float>(0x3E849BA6u);
const float k0_114 = std::bit_cast<float>(0x3DE978D5u);
const float k0_133 = std::bit_cast<float>(0x3E083127u);
const float k0_047 = std::bit_cast<float>(0x3D408312u);
const float k0_043 = std::bit_cast<float>(0x3D3020C5u);
const float k0_035 = std::bit_cast<float>(0x3D0F5C29u);
const float k0_01 = std::bit_cast<float>(0x3C23D70Au);
// 1/ln 2 and its square root: exp2-based fog factors of the shaders.
const float kInvLn2 = 1.442695f;
const float kSqrtInvLn2 = 1.2011224f;

// The device's built-in vectors the settings write.
const BuiltinShaderVectorParam kVecLightModelAmbient = static_cast<BuiltinShaderVectorParam>(33);
const BuiltinShaderVectorParam kVecFogStart = static_cast<BuiltinShaderVectorParam>(79);
const BuiltinShaderVectorParam kVecFogEnd = static_cast<BuiltinShaderVectorParam>(80);
const BuiltinShaderVectorParam kVecFogDensity = static_cast<BuiltinShaderVectorParam>(81);
const BuiltinShaderVectorParam kVecFogColor = static_cast<BuiltinShaderVectorParam>(82);
const BuiltinShaderVectorParam kVecFogParams = static_cast<BuiltinShaderVectorParam>(83);
const BuiltinShaderVectorParam kVecAmbientSky = static_cast<BuiltinShaderVectorParam>(94);
const BuiltinShaderVectorParam kVecAmbientEquator = static_cast<BuiltinShaderVectorParam>(95);
const BuiltinShaderVectorParam kVecAmbientGround = static_cast<BuiltinShaderVectorParam>(96);
const BuiltinShaderVectorParam kVecIndirectSpecColor = static_cast<BuiltinShaderVectorParam>(107);

// The built-in keyword indices of "FOG_LINEAR", "FOG_EXP" and "FOG_EXP2".
const int kFogKeywords[3] = {17, 18, 19};

const char kSpotCookieName[] = "Soft.psd";

// Global shader property names, resolved once at start-up.
FastPropertyName gLightTextureB0("_LightTextureB0");
FastPropertyName gLightTexture0("_LightTexture0");
FastPropertyName gShadowMapTexture("_ShadowMapTexture");
FastPropertyName gLightAsQuad("_LightAsQuad");
FastPropertyName gLightPos("_LightPos");
FastPropertyName gLightDir("_LightDir");
FastPropertyName gLightColor("_LightColor");
FastPropertyName gLightmapHDR("vorla_Lightmap_HDR");
FastPropertyName gDynamicLightmapHDR("vorla_DynamicLightmap_HDR");
FastPropertyName gHaloFalloff("_HaloFalloff");

ColorRGBA GammaToLinear(const ColorRGBA& c)
{
    return ColorRGBA(GammaToLinearSpace(c.r), GammaToLinearSpace(c.g), GammaToLinearSpace(c.b), c.a);
}

// In the active colour space: converted to linear when it is linear, else as stored.
ColorRGBA InActiveColorSpace(const ColorRGBA& c)
{
    return GetActiveColorSpace() == 1 ? GammaToLinear(c) : c;
}

void SetDeviceVector(BuiltinShaderVectorParam param, const Vector4f& value)
{
    if (IsGfxDevicePresent())
        GetGfxDevice().GetBuiltinParamValues().SetVectorParam(param, value);
}

Vector4f ToVector(const ColorRGBA& c)
{
    return Vector4f(c.r, c.g, c.b, c.a);
}

Vector4f Splat(float value)
{
    return Vector4f(value, value, value, value);
}

// The built-in spot cookie; none without a built-in resource file that holds it.
int32_t BuiltinSpotCookieID()
{
    Object* cookie = GetBuiltinResourceTable().FindResource(Texture2D::kClassID, kSpotCookieName);
    return cookie != nullptr ? cookie->GetInstanceID() : 0;
}

// The installed manager again, whenever another scene becomes active.
void ApplyInstalledSettings(int, int)
{
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->ApplySceneSettings();
}

} // namespace

RenderSettings::RenderSettings(MemoryLabel label, CreationMode mode)
    : LevelGameManager(label, mode), m_AmbientSkyColor(), m_AmbientEquatorColor(), m_AmbientGroundColor(),
      m_AmbientProbe(), m_AmbientIntensity(1.0f), m_AmbientMode(kAmbientSkybox), m_AmbientProbeInUse(),
      m_HaloStrength(0.5f), m_FlareStrength(1.0f), m_FlareFadeSpeed(3.0f), m_Fog(false),
      m_FogMode(kFogExponentialSquared), m_FogColor(), m_LinearFogStart(0.0f), m_LinearFogEnd(300.0f),
      m_FogDensity(k0_01), m_ReflectionIntensity(1.0f), m_DefaultReflectionMode(0), m_DefaultReflectionResolution(128),
      m_ReflectionBounces(1), m_IndirectSpecularColor(0.0f, 0.0f, 0.0f, 1.0f)
{
}

// Version 7, after the manager base (which stores nothing).
template <class TransferFunction> void RenderSettings::TransferFields(TransferFunction& transfer)
{
    transfer.SetVersion(7);
    transfer.Transfer(m_Fog, "m_Fog", 0x800);
    transfer.Align();
    transfer.Transfer(m_FogColor, "m_FogColor", 0x800);
    transfer.Transfer(m_FogMode, "m_FogMode", 0x800);
    transfer.Transfer(m_FogDensity, "m_FogDensity", 0x800);
    transfer.Transfer(m_LinearFogStart, "m_LinearFogStart", 0x800);
    transfer.Transfer(m_LinearFogEnd, "m_LinearFogEnd", 0x800);
    transfer.Transfer(m_AmbientSkyColor, "m_AmbientSkyColor");
    transfer.Transfer(m_AmbientEquatorColor, "m_AmbientEquatorColor");
    transfer.Transfer(m_AmbientGroundColor, "m_AmbientGroundColor");
    transfer.Transfer(m_AmbientIntensity, "m_AmbientIntensity");
    transfer.Transfer(m_AmbientMode, "m_AmbientMode");
    transfer.Align();
    transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial", 0x800);
    transfer.Transfer(m_HaloStrength, "m_HaloStrength");
    transfer.Transfer(m_FlareStrength, "m_FlareStrength");
    transfer.Transfer(m_FlareFadeSpeed, "m_FlareFadeSpeed");
    transfer.Transfer(m_HaloTexture, "m_HaloTexture");
    transfer.Transfer(m_SpotCookie, "m_SpotCookie");
    transfer.Transfer(m_DefaultReflectionMode, "m_DefaultReflectionMode");
    transfer.Transfer(m_DefaultReflectionResolution, "m_DefaultReflectionResolution");
    transfer.Transfer(m_ReflectionBounces, "m_ReflectionBounces");
    transfer.Transfer(m_ReflectionIntensity, "m_ReflectionIntensity");
    transfer.Transfer(m_CustomReflection, "m_CustomReflection", 0x800);
    transfer.Transfer(m_AmbientProbe, "m_AmbientProbe");
    transfer.Transfer(m_GeneratedSkyboxReflection, "m_GeneratedSkyboxReflection", 0x800);
    transfer.Transfer(m_Sun, "m_Sun");
    transfer.Transfer(m_IndirectSpecularColor, "m_IndirectSpecularColor");
    if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
        ConvertOldData(transfer);
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(RenderSettings)

// "m_Ambient" reads as "m_AmbientLight" and "m_AmbientSkyboxAmount" as "m_AmbientIntensity"
// through the engine's field renames.
void RenderSettings::ConvertOldData(CheckedReadTransfer& transfer)
{
    if (transfer.IsVersionAtMost(1)) {
        transfer.Transfer(m_AmbientSkyColor, "m_AmbientLight");
        m_AmbientEquatorColor = m_AmbientSkyColor;
        m_AmbientGroundColor = m_AmbientSkyColor;
        m_AmbientMode = kAmbientFlat;
    }
    if (transfer.IsVersionAtMost(4) && m_AmbientMode == kAmbientFlat)
        m_AmbientSkyColor = m_AmbientEquatorColor;
    if (transfer.IsVersionAtMost(5)) {
        if (m_AmbientMode != kAmbientTrilight && GetActiveColorSpace() == 1)
            m_AmbientIntensity = LinearToGammaSpace(m_AmbientIntensity);
        m_ReflectionIntensity = LinearToGammaSpace(m_ReflectionIntensity);
    }
    if (transfer.IsVersionAtMost(6)) {
        m_AmbientSkyColor = m_AmbientSkyColor * m_AmbientIntensity;
        m_AmbientEquatorColor = m_AmbientEquatorColor * m_AmbientIntensity;
        m_AmbientGroundColor = m_AmbientGroundColor * m_AmbientIntensity;
    }
}

void RenderSettings::InitializeClass()
{
    CreateLightManager();
    CreateLightProbeProxyVolumeManager();
    CreateReflectionProbes();
    GetEngineCallbacks().onActiveSceneChanged.Register(&ApplyInstalledSettings);
}

void RenderSettings::PostInitializeClass()
{
    // The built-in textures need the device; tools and device-less tests go without them.
    if (IsGfxDevicePresent())
        InitializeBuiltinTextures();
}

void RenderSettings::CleanupClass()
{
    GetEngineCallbacks().onActiveSceneChanged.Unregister(&ApplyInstalledSettings);
    DestroyReflectionProbes();
    ReleaseSkyboxVertexBuffers();
    DestroyLightProbeProxyVolumeManager();
    DestroyLightManager();
}

void RenderSettings::Reset()
{
    LevelGameManager::Reset();
    m_Fog = false;
    m_FogMode = kFogExponentialSquared;
    m_FogColor = ColorRGBA(0.5f, 0.5f, 0.5f, 1.0f);
    m_LinearFogStart = 0.0f;
    m_LinearFogEnd = 300.0f;
    m_FogDensity = k0_01;
    m_AmbientSkyColor = ColorRGBA(k0_212, k0_227, k0_259, 1.0f);
    m_AmbientEquatorColor = ColorRGBA(k0_114, 0.125f, k0_133, 1.0f);
    m_AmbientGroundColor = ColorRGBA(k0_047, k0_043, k0_035, 1.0f);
    m_AmbientIntensity = 1.0f;
    m_AmbientMode = kAmbientSkybox;
    m_HaloStrength = 0.5f;
    m_FlareStrength = 1.0f;
    m_FlareFadeSpeed = 3.0f;
    m_SpotCookie.SetInstanceID(BuiltinSpotCookieID());
    m_HaloTexture = PPtr<Texture2D>();
    m_CustomReflection = PPtr<Cubemap>();
    m_DefaultReflectionMode = 0;
    m_DefaultReflectionResolution = 128;
    m_ReflectionBounces = 1;
    m_ReflectionIntensity = 1.0f;
    m_IndirectSpecularColor = ColorRGBA(0.0f, 0.0f, 0.0f, 1.0f);
}

void RenderSettings::CheckConsistency()
{
    LevelGameManager::CheckConsistency();
    m_FogDensity = std::clamp(m_FogDensity, 0.0f, 1.0f);
    m_HaloStrength = std::clamp(m_HaloStrength, 0.0f, 1.0f);
    if (m_DefaultReflectionResolution < 3)
        m_DefaultReflectionResolution = 2;
    if (m_LinearFogEnd < m_LinearFogStart + 0.01f)
        m_LinearFogEnd = m_LinearFogStart + 0.01f;
    m_ReflectionBounces = std::clamp<int32_t>(m_ReflectionBounces, 1, 5);
}

void RenderSettings::AwakeAfterLoad(int mode)
{
    LevelGameManager::AwakeAfterLoad(mode);
    if (mode == 0 && GetManagerPtrFromContext(ManagerContext::kRenderSettings) == this)
        ApplySceneSettings();
}

void RenderSettings::ApplySceneSettings()
{
    if (ShaderPassState* state = GetGlobalShaderPassStatePtr()) {
        ShaderPropertySheet& globals = state->properties;
        globals.SetTexture(gLightTextureB0.GetIndex(), GetAttenuationTexture());
        Texture2D* white = GetWhiteTexture();
        globals.SetTexture(gLightTexture0.GetIndex(), white);
        globals.SetTexture(gShadowMapTexture.GetIndex(), white);
        globals.SetFloat(gLightAsQuad.GetIndex(), 0, 0.0f);
        globals.SetVector(gLightPos.GetIndex(), Vector4f(0.0f, 0.0f, 0.0f, 1.0f), 0);
        globals.SetVector(gLightDir.GetIndex(), Vector4f(0.0f, 0.0f, 1.0f, 0.0f), 0);
        for (const FastPropertyName& name : {gLightColor, gLightmapHDR, gDynamicLightmapHDR})
            globals.SetVector(name.GetIndex(), Vector4f(0.0f, 0.0f, 0.0f, 0.0f), 0);
    }
    if (m_SpotCookie.Get() == nullptr)
        m_SpotCookie.SetInstanceID(BuiltinSpotCookieID());
    ComputeAmbientProbe();
    ApplyFog();
    if (ShaderPassState* state = GetGlobalShaderPassStatePtr()) {
        Texture2D* halo = m_HaloTexture.Get();
        state->properties.SetTexture(gHaloFalloff.GetIndex(), halo != nullptr ? halo : GetHaloTexture());
    }
    if (LightManager* lights = GetLightManagerPtr())
        lights->RefreshHalosAndFlares();
    ApplyDefaultReflection();
    ComputeIndirectSpecularColor();
}

void RenderSettings::ApplyDefaultReflection()
{
    const PPtr<Cubemap>& reflection = m_DefaultReflectionMode == 0 ? m_GeneratedSkyboxReflection : m_CustomReflection;
    GetReflectionProbes().SetDefaultReflection(reflection.GetInstanceID(), m_ReflectionIntensity);
}

void RenderSettings::ComputeAmbientProbe()
{
    if ((m_AmbientMode == kAmbientSkybox && GetSkyboxMaterial() != nullptr) || m_AmbientMode == kAmbientCustom) {
        m_AmbientProbeInUse = m_AmbientProbe;
        return;
    }
    const ColorRGBA sky = GammaToLinear(m_AmbientSkyColor);
    const ColorRGBA equator = GammaToLinear(m_AmbientEquatorColor);
    const ColorRGBA ground = GammaToLinear(m_AmbientGroundColor);
    const bool flat = m_AmbientMode == kAmbientSkybox || m_AmbientMode == kAmbientFlat;
    const ColorRGBA base = flat ? sky : equator;
    const ColorRGBA below = flat ? sky : ground;
    m_AmbientProbeInUse.Clear();
    m_AmbientProbeInUse.AddConstantTerm(base);
    m_AmbientProbeInUse.AddDirectionalTerm(Vector3f(0.0f, 1.0f, 0.0f), sky - base);
    m_AmbientProbeInUse.AddDirectionalTerm(Vector3f(0.0f, -1.0f, 0.0f), below - base);
}

void RenderSettings::ApplyFog()
{
    const int mode = m_Fog ? m_FogMode : kFogNone;
    float start = 10000.0f, end = 20000.0f, density = 0.0f;
    Vector4f params(0.0f, 0.0f, 0.0f, 0.0f);
    if (mode != kFogNone) {
        start = m_LinearFogStart;
        end = m_LinearFogEnd;
        density = m_FogDensity;
        params.x = density * kSqrtInvLn2;
        params.y = density * kInvLn2;
        const float range = end - start;
        if (mode == kFogLinear && std::fabs(range) > 0.0001f) {
            params.z = -1.0f / range;
            params.w = end / range;
        }
    }
    SetDeviceVector(kVecFogStart, Splat(start));
    SetDeviceVector(kVecFogEnd, Splat(end));
    SetDeviceVector(kVecFogDensity, Splat(density));
    SetDeviceVector(kVecFogParams, params);
    SetDeviceVector(kVecFogColor, ToVector(InActiveColorSpace(m_FogColor)));
    if (ShaderPassState* state = GetGlobalShaderPassStatePtr()) {
        for (int keyword : kFogKeywords)
            state->keywords.Disable(keyword);
        if (mode >= kFogLinear && mode <= kFogExponentialSquared)
            state->keywords.Enable(kFogKeywords[mode - 1]);
    }
}

void RenderSettings::ApplyAmbientToDevice()
{
    const ColorRGBA sky = InActiveColorSpace(m_AmbientSkyColor);
    SetDeviceVector(kVecLightModelAmbient, ToVector(sky * 0.5f));
    SetDeviceVector(kVecAmbientSky, ToVector(sky));
    SetDeviceVector(kVecAmbientEquator, ToVector(InActiveColorSpace(m_AmbientEquatorColor)));
    SetDeviceVector(kVecAmbientGround, ToVector(InActiveColorSpace(m_AmbientGroundColor)));
    SetDeviceVector(kVecIndirectSpecColor, ToVector(m_IndirectSpecularColor));
}

void RenderSettings::ComputeIndirectSpecularColor()
{
    if (GetSkyboxMaterial() == nullptr) {
        m_IndirectSpecularColor = ColorRGBA(0.0f, 0.0f, 0.0f, 1.0f);
        return;
    }
    const float intensity = m_ReflectionIntensity;
    ColorRGBA color(m_AmbientProbe.GetCoefficient(0, 0) * intensity, m_AmbientProbe.GetCoefficient(1, 0) * intensity,
                    m_AmbientProbe.GetCoefficient(2, 0) * intensity, intensity);
    if (GetActiveColorSpace() == 0) {
        color.r = LinearToGammaSpace(color.r);
        color.g = LinearToGammaSpace(color.g);
        color.b = LinearToGammaSpace(color.b);
    }
    m_IndirectSpecularColor = color;
}

void RenderSettings::SetFog(bool fog)
{
    m_Fog = fog;
    ApplyFog();
}

void RenderSettings::SetFogMode(int mode)
{
    m_FogMode = mode;
    ApplyFog();
}

void RenderSettings::SetFogColor(const ColorRGBA& color)
{
    m_FogColor = color;
    ApplyFog();
}

void RenderSettings::SetFogDensity(float density)
{
    m_FogDensity = density;
    ApplyFog();
}

void RenderSettings::SetFogStartDistance(float distance)
{
    m_LinearFogStart = distance;
    ApplyFog();
}

void RenderSettings::SetFogEndDistance(float distance)
{
    m_LinearFogEnd = distance;
    ApplyFog();
}

float RenderSettings::GetFlareFogFactor(float distance) const
{
    if (!m_Fog)
        return 0.0f;
    const float d = m_FogDensity * distance;
    return 1.0f - std::exp(-(d * d));
}

void RenderSettings::SetSkybox(Material* material)
{
    m_SkyboxMaterial.SetInstanceID(material != nullptr ? material->GetInstanceID() : 0);
    if (GetSkyboxMaterial() == nullptr) {
        if (m_GeneratedSkyboxReflection.Get() != nullptr)
            m_GeneratedSkyboxReflection = PPtr<Cubemap>();
        ApplyDefaultReflection();
    }
    ComputeIndirectSpecularColor();
}

Material* RenderSettings::GetSkyboxMaterial() const
{
    return m_SkyboxMaterial.Get();
}

Light* RenderSettings::GetSun() const
{
    if (Object* sun = PPtrToObject(m_Sun.instanceID); sun != nullptr && IsDerivedFrom(sun, Light::kClassID))
        return static_cast<Light*>(sun);
    LightManager* lights = GetLightManagerPtr();
    return lights != nullptr ? lights->FindBrightestDirectionalLight() : nullptr;
}

Texture2D* RenderSettings::GetSpotCookie() const
{
    return m_SpotCookie.Get();
}

void RenderSettings::SetAmbientColors(const ColorRGBA& sky, const ColorRGBA& equator, const ColorRGBA& ground)
{
    m_AmbientSkyColor = sky;
    m_AmbientEquatorColor = equator;
    m_AmbientGroundColor = ground;
}

void RenderSettings::SetHaloTexture(Texture2D* texture)
{
    m_HaloTexture.SetInstanceID(texture != nullptr ? texture->GetInstanceID() : 0);
}

void RenderSettings::SetCustomReflection(Cubemap* cubemap)
{
    m_CustomReflection.SetInstanceID(cubemap != nullptr ? cubemap->GetInstanceID() : 0);
}

void RenderSettings::SetGeneratedSkyboxReflection(Cubemap* cubemap)
{
    m_GeneratedSkyboxReflection.SetInstanceID(cubemap != nullptr ? cubemap->GetInstanceID() : 0);
}

RenderSettings* GetRenderSettingsPtr()
{
    Object* manager = GetManagerPtrFromContext(ManagerContext::kRenderSettings);
    return manager != nullptr && IsDerivedFrom(manager, RenderSettings::kClassID)
               ? static_cast<RenderSettings*>(manager)
               : nullptr;
}

RenderSettings& GetRenderSettings()
{
    return *GetRenderSettingsPtr();
}
