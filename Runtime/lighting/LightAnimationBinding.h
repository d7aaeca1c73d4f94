// The animation binding of lights: thirteen float settings driven by their stored paths
// ("m_Color.r", "m_Intensity", "m_Shadows.m_Bias", ...). Writes go through the light's
// setters or its copy on write, so an animated light behaves like one changed by code.
#pragma once

#include <cstdint>

#include "Runtime/animation/AnimationBinding.h"

// The binding kind registered for the Light class.
constexpr int32_t kLightBindingKind = 25;
constexpr int32_t kLightPropertyCount = 13;
// Value type codes of the bound attributes.
constexpr int32_t kLightBoolTypeCode = 100001;
constexpr int32_t kLightFloatTypeCode = 100002;

class LightPropertyBinding : public IAnimationBinding
{
public:
    // Hashes the thirteen paths.
    LightPropertyBinding();

    float GetFloatValue(const BoundCurve& bound) const override;
    void SetFloatValue(const BoundCurve& bound, float value) const override;
    void SetPPtrValue(const BoundCurve&, int32_t) const override {}
    int32_t GetPPtrValue(const BoundCurve&) const override { return 0; }
    // The attribute is the path's CRC-32; true when the path is one of the thirteen.
    bool GenerateBinding(std::string_view path, bool isPPtrCurve, uint32_t& outAttribute) const override;
    // Bool for "m_DrawHalo", float for the others, -1 for an unknown hash.
    int32_t GetRuntimeAttribute(uint32_t attribute, uint32_t& outValue) const override;

private:
    // Index of the hash in the table, -1 when absent.
    int IndexOf(uint32_t hash) const;

    uint32_t m_Hashes[kLightPropertyCount];
};

// Called by Light::InitializeClass and Light::CleanupClass; registration happens only with
// the animation module present, and twice registers once.
void RegisterLightAnimationBinding();
void UnregisterLightAnimationBinding();
