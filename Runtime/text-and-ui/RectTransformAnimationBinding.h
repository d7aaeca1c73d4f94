// The animation binding of rect transforms: the z of the local position, the one value
// of the node that the five serialized layout values do not reach. Registered for class
// 224 under binding kind 28 when the animation module is present.
#pragma once

#include "Runtime/animation/AnimationBinding.h"

namespace UI {

constexpr int32_t kRectTransformBindingKind = 28;
// The value kind of a float property.
constexpr int32_t kAnimationValueFloat = 100002;

class RectTransformPropertyBinding final : public IAnimationBinding
{
public:
    // The local z of a rect transform target; 0 for any other target.
    float GetFloatValue(const BoundCurve& bound) const override;
    // Moves only z (when it differs) and recomputes with notification.
    void SetFloatValue(const BoundCurve& bound, float value) const override;
    void SetPPtrValue(const BoundCurve& bound, int32_t instanceID) const override;
    int32_t GetPPtrValue(const BoundCurve& bound) const override;
    // Only "m_LocalPosition.z" as a float; the attribute is its CRC-32.
    bool GenerateBinding(std::string_view path, bool isPPtrCurve, uint32_t& outAttribute) const override;
    int32_t GetRuntimeAttribute(uint32_t attribute, uint32_t& outValue) const override;
    std::string GetSerializedPropertyPath(uint32_t attribute) const override;
    std::string GetAttributeName(uint32_t attribute) const override;
};

// The CRC-32 of "m_LocalPosition.z".
uint32_t LocalPositionZAttribute();

void RegisterRectTransformAnimationBinding();
void UnregisterRectTransformAnimationBinding();

} // namespace UI
