#include "Runtime/lighting/Light.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "Runtime/camera/BitField.h"
#include "Runtime/camera/HaloManager.h"
#include "Runtime/camera/QualitySettings.h"
#include "Runtime/camera/RenderSettings.h"
#include "Runtime/camera/commandbuffers/RenderingCommandBuffer.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/math/ColorBytes.h"
#include "Runtime/foundation/math/ColorSpaceConversion.h"
#include "Runtime/lighting/Flare.h"
#include "Runtime/lighting/FlareManager.h"
#include "Runtime/lighting/LightAnimationBinding.h"
#include "Runtime/lighting/LightManager.h"
#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/serialization/transfer/RenamedFieldTable.h"
#include "Runtime/settings/ActiveColorSpace.h"
#include "Runtime/textures/Texture.h"

VORLA_IMPLEMENT_OBJECT_CLASS(Light)
VORLA_REGISTER_ENGINE_CLASS(Light, &Light::InitializeClass, nullptr, &Light::CleanupClass);

namespace {

constexpr int32_t kCubemapClassID = 89;
constexpr int32_t kFlareClassID = 121;
constexpr float kPi = 3.1415927f;

// The flare reference: an instance id stored as "PPtr<Flare>".
struct StoredFlareReference
{
    int32_t& instanceID;
    static const char* GetTypeString() { return "PPtr<Flare>"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { TransferPPtr(instanceID, transfer); }
};

void OnTransformChanged(Object* receiver, int, MessagePayload*)
{
    static_cast<Light*>(receiver)->TransformChanged();
}

float Luminance(const ColorRGBA& c)
{
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

} // namespace

template <class TransferFunction> void ShadowSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Type, "m_Type");
    transfer.Transfer(m_Resolution, "m_Resolution");
    transfer.Transfer(m_CustomResolution, "m_CustomResolution");
    transfer.Transfer(m_Strength, "m_Strength");
    transfer.Transfer(m_Bias, "m_Bias");
    transfer.Transfer(m_NormalBias, "m_NormalBias");
    transfer.Transfer(m_NearPlane, "m_NearPlane");
}

SharedLightData::SharedLightData() : commandBuffers(new CommandBufferEventLists(kLightCommandBufferEventCount)) {}

SharedLightData::SharedLightData(const SharedLightData& other)
    : ownerInstanceID(other.ownerInstanceID), m_Color(other.m_Color), m_CullingMask(other.m_CullingMask),
      m_Type(other.m_Type), m_Intensity(other.m_Intensity), m_Range(other.m_Range), m_AreaSize(other.m_AreaSize),
      m_SpotAngle(other.m_SpotAngle), m_CookieSize(other.m_CookieSize), cotanHalfSpotAngle(other.cotanHalfSpotAngle),
      invCosHalfSpotAngle(other.invCosHalfSpotAngle), m_RenderMode(other.m_RenderMode),
      m_Lightmapping(other.m_Lightmapping), hasCookie(other.hasCookie), m_DrawHalo(other.m_DrawHalo),
      m_BakedIndex(other.m_BakedIndex), m_Cookie(other.m_Cookie), m_Shadows(other.m_Shadows),
      evaluation(other.evaluation), linearColor(other.linearColor), areaLightRange(other.areaLightRange),
      commandBuffers(new CommandBufferEventLists(kLightCommandBufferEventCount)), localToWorld(other.localToWorld),
      worldToLocal(other.worldToLocal)
{
    // Command buffers have no copy of their own: the new record references the same ones.
    commandBuffers->AddBuffersOf(*other.commandBuffers);
}

SharedLightData::~SharedLightData()
{
    delete commandBuffers;
}

void SharedLightData::Reset()
{
    m_Color = ColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
    m_CullingMask = 0xFFFFFFFFu;
    m_Type = kLightPoint;
    m_Intensity = 1.0f;
    m_Range = 10.0f;
    m_AreaSize = Vector2f(1.0f, 1.0f);
    m_SpotAngle = 30.0f;
    m_CookieSize = 10.0f;
    cotanHalfSpotAngle = 3.7320508f;
    invCosHalfSpotAngle = 1.0352762f;
    m_RenderMode = 0;
    m_Lightmapping = kLightmappingRealtime;
    hasCookie = false;
    m_DrawHalo = false;
    m_Shadows = ShadowSettings();
    linearColor = ColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
    areaLightRange = 7.0533686f;
}

void SharedLightData::Validate()
{
    // A cookie that does not resolve, or of the wrong kind for the type, is dropped.
    if (!m_Cookie.IsNull()) {
        Texture* cookie = m_Cookie.Get();
        if (cookie == nullptr) {
            m_Cookie = PPtr<Texture>();
        } else {
            const bool cube = IsDerivedFrom(cookie, kCubemapClassID);
            if ((m_Type == kLightPoint) != cube) {
                m_Cookie = PPtr<Texture>();
            } else if (m_Type == kLightSpot && cookie->GetDataWidth() != cookie->GetDataHeight()) {
                ErrorStringObject("Spotlight cookies must be square (width and height must be equal)", ownerInstanceID);
                m_Cookie = PPtr<Texture>();
            }
        }
    }
    m_Type = std::clamp(m_Type, int32_t(kLightSpot), int32_t(kLightArea));
    const int32_t mode = m_Lightmapping;
    if ((mode & 7) == 0 || (mode & (mode - 1)) != 0)
        m_Lightmapping = kLightmappingRealtime;
    m_Range = std::max(m_Range, 0.0f);
    m_AreaSize.x = std::max(m_AreaSize.x, 0.0f);
    m_AreaSize.y = std::max(m_AreaSize.y, 0.0f);
    m_SpotAngle = std::max(std::min(m_SpotAngle, 179.0f), 1.0f);
    m_CookieSize = std::max(m_CookieSize, 0.0f);
    m_Shadows.m_Bias = std::clamp(m_Shadows.m_Bias, 0.0f, 10.0f);
    m_Shadows.m_NormalBias = std::clamp(m_Shadows.m_NormalBias, 0.0f, 3.0f);
    m_Shadows.m_NearPlane = std::clamp(m_Shadows.m_NearPlane, std::min(0.01f * m_Range, 0.1f), 10.0f);
    m_Shadows.m_Strength = std::clamp(m_Shadows.m_Strength, 0.0f, 1.0f);
}

void SharedLightData::Precalc()
{
    hasCookie = m_Cookie.Get() != nullptr;
    const float intensity = m_Intensity;
    linearColor = ColorRGBA(GammaToLinearSpace(m_Color.r * intensity), GammaToLinearSpace(m_Color.g * intensity),
                            GammaToLinearSpace(m_Color.b * intensity), m_Color.a * intensity);
    const float half = m_SpotAngle * 0.5f / 360.0f * 2.0f * kPi;
    cotanHalfSpotAngle = std::cos(half) / std::sin(half);
    invCosHalfSpotAngle = 1.0f / std::cos(half);
    // Intensities below 0.005 would take the root of a negative number: the range is 0.
    areaLightRange = std::max(m_AreaSize.x, m_AreaSize.y) * 0.5f * std::sqrt(std::max(intensity / 0.005f - 1.0f, 0.0f));

    LightEvaluation& e = evaluation;
    const bool linear = GetActiveColorSpace() == 1;
    for (int i = 0; i < 3; ++i) {
        const float c = m_Color[i] * intensity;
        e.color[i] = linear ? GammaToLinearSpace(c) : c;
    }
    e.color[3] = intensity * m_Color.a;
    e.range = GetRange();
    e.type = m_Type;
    const Vector3f position = localToWorld.GetPosition();
    const Vector3f forward = localToWorld.GetAxisZ();
    auto setVector = [](float* out, const Vector3f& v, float w) {
        out[0] = v.x;
        out[1] = v.y;
        out[2] = v.z;
        out[3] = w;
    };
    switch (m_Type) {
    case kLightSpot:
        setVector(e.position, position, 1.0f);
        setVector(e.spotDirection, forward, 0.0f);
        e.attenuation = 25.0f / (e.range * e.range);
        e.spotAngle = m_SpotAngle;
        break;
    case kLightDirectional:
        setVector(e.position, forward, 0.0f);
        setVector(e.spotDirection, Vector3f(1.0f, 0.0f, 0.0f), 0.0f);
        e.attenuation = 0.0f;
        e.spotAngle = -1.0f;
        break;
    case kLightPoint:
        setVector(e.position, position, 1.0f);
        setVector(e.spotDirection, Vector3f(1.0f, 0.0f, 0.0f), 0.0f);
        e.attenuation = 25.0f / (e.range * e.range);
        e.spotAngle = -1.0f;
        break;
    case kLightArea:
        break;
    default:
        ErrorStringObject("Unsupported light type", ownerInstanceID);
        break;
    }
}

void SharedLightData::SetTransform(const Transform& transform)
{
    localToWorld = transform.GetLocalToWorldMatrixWithoutScale();
    worldToLocal = transform.GetWorldToLocalMatrixWithoutScale();
}

int32_t GetLightShadowResolution(const SharedLightData& light)
{
    if (light.m_Shadows.m_Resolution != -1)
        return light.m_Shadows.m_Resolution;
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent().shadowResolution : 0;
}

void Light::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnTransformChanged, &OnTransformChanged, kOnTransformChanged.parameterClassID);
    RegisterFieldRename("Light", "m_IndirectIntensity", "m_BounceIntensity");
    RegisterLightAnimationBinding();
}

void Light::CleanupClass()
{
    UnregisterLightAnimationBinding();
}

Light::Light(MemoryLabel label, CreationMode mode) : Behaviour(label, mode), m_Data(new SharedLightData())
{
    SetEnabled(true);
}

Light::~Light()
{
    if (m_Data != nullptr)
        m_Data->Release();
    m_Data = nullptr;
}

template <class TransferFunction> void Light::TransferFields(TransferFunction& transfer)
{
    constexpr bool kChecked = std::is_same_v<TransferFunction, CheckedReadTransfer>;
    if constexpr (TransferFunction::IsReading()) {
        UnshareLightData();
    } else if constexpr (TransferFunction::IsRemapping()) {
        if (transfer.GetWriteBack())
            UnshareLightData();
    }
    Behaviour::TransferFields(transfer);
    transfer.SetVersion(7);
    SharedLightData& d = *m_Data;
    StoredFlareReference flare{m_Flare};
    if constexpr (TransferFunction::IsRemapping()) {
        transfer.Transfer(d.m_Cookie, "m_Cookie");
        transfer.Transfer(flare, "m_Flare");
    } else {
        transfer.Transfer(d.m_Type, "m_Type", 0x800);
        transfer.Transfer(d.m_Color, "m_Color", 0x800);
        transfer.Transfer(d.m_Intensity, "m_Intensity");
        transfer.Transfer(d.m_Range, "m_Range", 0x800);
        transfer.Transfer(d.m_SpotAngle, "m_SpotAngle", 0x800);
        bool cookieSizeStored = true;
        if constexpr (kChecked)
            cookieSizeStored = !transfer.IsVersionAtMost(2);
        if (cookieSizeStored)
            transfer.Transfer(d.m_CookieSize, "m_CookieSize");
        else
            d.m_CookieSize = d.m_SpotAngle * 2.0f;
        transfer.Transfer(d.m_Shadows, "m_Shadows");
        transfer.Transfer(d.m_Cookie, "m_Cookie");
        transfer.Transfer(d.m_DrawHalo, "m_DrawHalo", 0x800);
        transfer.Align();
        bool bakedIndexStored = true;
        if constexpr (kChecked)
            bakedIndexStored = !transfer.IsVersionAtMost(6);
        if (bakedIndexStored) {
            transfer.Transfer(d.m_BakedIndex, "m_BakedIndex", 0x800001);
        } else if constexpr (kChecked) {
            bool lightmapped = d.m_BakedIndex >= 0;
            transfer.Transfer(lightmapped, "m_ActuallyLightmapped");
            d.m_BakedIndex = lightmapped ? -1 : -2;
        }
        transfer.Align();
        transfer.Transfer(flare, "m_Flare");
        transfer.Transfer(d.m_RenderMode, "m_RenderMode");
        BitField cullingMask{d.m_CullingMask};
        transfer.Transfer(cullingMask, "m_CullingMask");
        d.m_CullingMask = cullingMask.m_Bits;
        transfer.Transfer(d.m_Lightmapping, "m_Lightmapping");
        transfer.Transfer(d.m_AreaSize, "m_AreaSize", 0x200000);
        transfer.Transfer(m_BounceIntensity, "m_BounceIntensity");
        if constexpr (kChecked) {
            if (transfer.IsVersionAtMost(5)) {
                d.m_Intensity *= 2.0f;
                if (GetActiveColorSpace() == 1)
                    d.m_Intensity = LinearToGammaSpace(d.m_Intensity);
            }
        }
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(Light)

void Light::UnshareLightData()
{
    if (m_Data->GetRefCount() == 1)
        return;
    SharedLightData* copy = new SharedLightData(*m_Data);
    m_Data->Release();
    m_Data = copy;
}

SharedLightData& Light::GetWritableLightData()
{
    UnshareLightData();
    return *m_Data;
}

void Light::CleanupOnMainThread()
{
    if (m_Data != nullptr) {
        m_Data->commandBuffers->RemoveAll();
        m_Data->Release();
        m_Data = nullptr;
    }
    Behaviour::CleanupOnMainThread();
}

void Light::AwakeAfterLoad(int mode)
{
    Behaviour::AwakeAfterLoad(mode);
    UnshareLightData();
    m_Data->ownerInstanceID = GetInstanceID();
    // What was read is brought into range whatever the reader; unresolved references are
    // dropped.
    m_Data->Validate();
    if (m_Flare != 0) {
        Object* flare = PPtrToObject(m_Flare);
        if (flare == nullptr || !IsDerivedFrom(flare, kFlareClassID))
            m_Flare = 0;
    }
    if ((mode & 1) == 0 && GetEnabled() && GetGameObjectPtr() != nullptr && GetGameObjectPtr()->IsActive())
        if (Transform* transform = GetTransformPtr())
            m_Data->SetTransform(*transform);
    Precalc();
}

void Light::CheckConsistency()
{
    Behaviour::CheckConsistency();
    UnshareLightData();
    m_Data->Validate();
}

void Light::Reset()
{
    Behaviour::Reset();
    UnshareLightData();
    m_Data->Reset();
    m_BounceIntensity = 1.0f;
}

void Light::Precalc()
{
    UnshareLightData();
    m_Data->Precalc();
    UpdateHalo();
    UpdateFlare();
}

void Light::SetColor(const ColorRGBA& color)
{
    UnshareLightData();
    m_Data->m_Color = color;
    Precalc();
}

void Light::SetIntensity(float intensity)
{
    // Written so that a NaN stays out as well.
    const float clamped = intensity > 0.0f ? (intensity < 8.0f ? intensity : 8.0f) : 0.0f;
    UnshareLightData();
    m_Data->m_Intensity = clamped;
    Precalc();
}

void Light::SetShadows(int32_t type)
{
    UnshareLightData();
    m_Data->m_Shadows.m_Type = type;
}

void Light::SetType(int32_t type)
{
    UnshareLightData();
    m_Data->m_Type = type;
    m_Data->Validate();
    Precalc();
}

void Light::SetRange(float range)
{
    UnshareLightData();
    m_Data->m_Range = range > 0.0f ? range : 0.0f;
    Precalc();
}

void Light::SetSpotAngle(float angle)
{
    UnshareLightData();
    m_Data->m_SpotAngle = angle;
    m_Data->Validate();
    Precalc();
}

void Light::SetDrawHalo(bool drawHalo)
{
    UnshareLightData();
    m_Data->m_DrawHalo = drawHalo;
    UpdateHalo();
}

void Light::SetBakedIndex(int32_t index)
{
    UnshareLightData();
    m_Data->m_BakedIndex = index;
}

void Light::SetLightmapping(int32_t mode)
{
    UnshareLightData();
    m_Data->m_Lightmapping = mode;
    m_Data->Validate();
}

void Light::SetRenderMode(int32_t mode)
{
    UnshareLightData();
    m_Data->m_RenderMode = mode;
}

void Light::SetCullingMask(uint32_t mask)
{
    UnshareLightData();
    m_Data->m_CullingMask = mask;
}

void Light::SetShadowNearPlane(float nearPlane)
{
    UnshareLightData();
    m_Data->m_Shadows.m_NearPlane = nearPlane;
}

bool Light::IsShownInScene()
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive() && GetEnabled();
}

void Light::UpdateHalo()
{
    if (m_Data == nullptr)
        return;
    HaloManager* halos = GetHaloManagerPtr();
    if (m_Data->m_DrawHalo && IsShownInScene() && halos != nullptr) {
        if (m_HaloHandle == 0) {
            m_HaloHandle = halos->AddHalo();
            if (m_HaloHandle == 0)
                return;
        }
        const RenderSettings* settings = GetRenderSettingsPtr();
        const float strength = settings != nullptr ? settings->GetHaloStrength() : 0.5f;
        const SharedLightData& d = *m_Data;
        const ColorRGBA color = d.m_Color * d.m_Intensity * LinearToGammaSpace(strength);
        const float extent = d.m_Type == kLightArea ? std::max(d.m_AreaSize.x, d.m_AreaSize.y) : d.m_Range;
        halos->UpdateHalo(m_HaloHandle, d.localToWorld.GetPosition(), ColorBytes::FromColorRGBA(color),
                          1u << GetGameObjectPtr()->GetLayer(), this, strength * extent);
        return;
    }
    if (m_HaloHandle != 0) {
        if (halos != nullptr)
            halos->DeleteHalo(m_HaloHandle);
        m_HaloHandle = 0;
    }
}

void Light::UpdateFlare()
{
    if (m_Data == nullptr)
        return;
    const Flare* flare = m_Flare != 0 ? PPtr<Flare>(m_Flare).Get() : nullptr;
    if (flare != nullptr && IsShownInScene()) {
        FlareManager& flares = GetFlareManager();
        if (m_FlareHandle == -1)
            m_FlareHandle = flares.AddFlare();
        const RenderSettings* settings = GetRenderSettingsPtr();
        const SharedLightData& d = *m_Data;
        const bool directional = d.m_Type == kLightDirectional;
        // Layers 1 and 2 never hide a light's flare.
        flares.UpdateFlare(m_FlareHandle, flare, directional ? d.localToWorld.GetAxisZ() : d.localToWorld.GetPosition(),
                           directional, d.m_Color * d.m_Intensity, 1u << GetGameObjectPtr()->GetLayer(), 6u,
                           settings != nullptr ? settings->GetFlareStrength() : 1.0f,
                           settings != nullptr ? settings->GetFlareFadeSpeed() : 3.0f);
        return;
    }
    RemoveFlare();
}

void Light::SetFlare(int32_t flareID)
{
    m_Flare = flareID;
    UpdateFlare();
}

void Light::RemoveFlare()
{
    if (m_FlareHandle != -1)
        if (FlareManager* flares = GetFlareManagerPtr())
            flares->DeleteFlare(m_FlareHandle);
    m_FlareHandle = -1;
}

void Light::TransformChanged()
{
    if (!IsAddedToManager() || m_Data == nullptr)
        return;
    UnshareLightData();
    if (Transform* transform = GetTransformPtr())
        m_Data->SetTransform(*transform);
    Precalc();
}

void Light::AddToManager()
{
    UnshareLightData();
    if (Transform* transform = GetTransformPtr())
        m_Data->SetTransform(*transform);
    if (LightManager* lights = GetLightManagerPtr())
        lights->AddLight(*this);
    UpdateHalo();
    UpdateFlare();
}

void Light::RemoveFromManager()
{
    if (LightManager* lights = GetLightManagerPtr())
        lights->RemoveLight(*this);
    if (m_HaloHandle != 0) {
        if (HaloManager* halos = GetHaloManagerPtr())
            halos->DeleteHalo(m_HaloHandle);
        m_HaloHandle = 0;
    }
    RemoveFlare();
}

float GetLightLuminance(const SharedLightData& light)
{
    return light.m_Intensity * Luminance(light.m_Color);
}

bool Light::IsValidToRender() const
{
    const SharedLightData& light = *m_Data;
    if (light.m_Type == kLightPoint)
        return light.m_Range >= 1e-8f;
    if (light.m_Type == kLightSpot)
        return !(light.m_Range < 0.001f || light.m_SpotAngle < 0.001f);
    return true;
}
