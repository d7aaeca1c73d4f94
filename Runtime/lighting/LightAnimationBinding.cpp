#include "Runtime/lighting/LightAnimationBinding.h"

#include "Runtime/animation/AnimationInterface.h"
#include "Runtime/foundation/hash/CRC32.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/lighting/Light.h"

namespace {

enum LightProperty
{
    kColorR = 0,
    kColorG,
    kColorB,
    kColorA,
    kCookieSize,
    kDrawHalo,
    kIntensity,
    kRange,
    kShadowStrength,
    kShadowBias,
    kShadowNormalBias,
    kShadowNearPlane,
    kSpotAngle,
};

constexpr std::string_view kPaths[kLightPropertyCount] = {
    "m_Color.r",
    "m_Color.g",
    "m_Color.b",
    "m_Color.a",
    "m_CookieSize",
    "m_DrawHalo",
    "m_Intensity",
    "m_Range",
    "m_Shadows.m_Strength",
    "m_Shadows.m_Bias",
    "m_Shadows.m_NormalBias",
    "m_Shadows.m_NearPlane",
    "m_SpotAngle",
};

LightPropertyBinding* gBinding = nullptr;
IAnimation* gRegisteredWith = nullptr;

uint32_t PathHash(std::string_view path)
{
    return CRC32Finish(CRC32Update(CRC32Begin(), path.data(), path.size()));
}

Light* TargetLight(const BoundCurve& bound)
{
    return static_cast<Light*>(static_cast<Behaviour*>(static_cast<Component*>(bound.targetObject)));
}

} // namespace

LightPropertyBinding::LightPropertyBinding()
{
    for (int i = 0; i < kLightPropertyCount; ++i)
        m_Hashes[i] = PathHash(kPaths[i]);
}

int LightPropertyBinding::IndexOf(uint32_t hash) const
{
    for (int i = 0; i < kLightPropertyCount; ++i)
        if (m_Hashes[i] == hash)
            return i;
    return -1;
}

bool LightPropertyBinding::GenerateBinding(std::string_view path, bool isPPtrCurve, uint32_t& outAttribute) const
{
    outAttribute = PathHash(path);
    return !isPPtrCurve && IndexOf(outAttribute) >= 0;
}

int32_t LightPropertyBinding::GetRuntimeAttribute(uint32_t attribute, uint32_t& outValue) const
{
    outValue = attribute;
    const int index = IndexOf(attribute);
    if (index < 0)
        return -1;
    return index == kDrawHalo ? kLightBoolTypeCode : kLightFloatTypeCode;
}

float LightPropertyBinding::GetFloatValue(const BoundCurve& bound) const
{
    const int index = IndexOf(bound.attribute);
    const Light* light = TargetLight(bound);
    if (index < 0 || light == nullptr || light->GetSharedLightData() == nullptr)
        return 0.0f;
    const SharedLightData& d = light->GetLightData();
    switch (index) {
    case kColorR:
    case kColorG:
    case kColorB:
    case kColorA:
        return d.m_Color[index - kColorR];
    case kCookieSize:
        return d.m_CookieSize;
    case kDrawHalo:
        return d.m_DrawHalo ? 1.0f : 0.0f;
    case kIntensity:
        return d.m_Intensity;
    case kRange:
        return d.GetRange();
    case kShadowStrength:
        return d.m_Shadows.m_Strength;
    case kShadowBias:
        return d.m_Shadows.m_Bias;
    case kShadowNormalBias:
        return d.m_Shadows.m_NormalBias;
    case kShadowNearPlane:
        return d.m_Shadows.m_NearPlane;
    default:
        return d.m_SpotAngle;
    }
}

void LightPropertyBinding::SetFloatValue(const BoundCurve& bound, float value) const
{
    const int index = IndexOf(bound.attribute);
    Light* light = TargetLight(bound);
    if (index < 0 || light == nullptr || light->GetSharedLightData() == nullptr)
        return;
    switch (index) {
    case kColorR:
    case kColorG:
    case kColorB:
    case kColorA: {
        ColorRGBA color = light->GetLightData().m_Color;
        color[index - kColorR] = value;
        light->SetColor(color);
        break;
    }
    case kCookieSize:
        light->GetWritableLightData().m_CookieSize = value;
        light->CheckConsistency();
        light->Precalc();
        break;
    case kDrawHalo:
        light->SetDrawHalo(value != 0.0f);
        break;
    case kIntensity:
        light->SetIntensity(value);
        break;
    case kRange:
        light->SetRange(value);
        break;
    case kShadowStrength:
        light->GetWritableLightData().m_Shadows.m_Strength = value;
        break;
    case kShadowBias:
        light->GetWritableLightData().m_Shadows.m_Bias = value;
        break;
    case kShadowNormalBias:
        light->GetWritableLightData().m_Shadows.m_NormalBias = value;
        break;
    case kShadowNearPlane:
        light->GetWritableLightData().m_Shadows.m_NearPlane = value;
        break;
    default:
        light->GetWritableLightData().m_SpotAngle = value;
        light->CheckConsistency();
        light->Precalc();
        break;
    }
}

void RegisterLightAnimationBinding()
{
    IAnimation* animation = GetAnimationInterface();
    if (animation == nullptr || gRegisteredWith != nullptr)
        return;
    gBinding = VorlaNew<LightPropertyBinding>(kMemLabelAnimation);
    animation->RegisterBinding(Light::kClassID, kLightBindingKind, gBinding);
    gRegisteredWith = animation;
}

void UnregisterLightAnimationBinding()
{
    if (gRegisteredWith == nullptr)
        return;
    gRegisteredWith->UnregisterBinding(Light::kClassID, kLightBindingKind);
    gRegisteredWith = nullptr;
    VorlaDelete(gBinding, kMemLabelAnimation);
    gBinding = nullptr;
}
