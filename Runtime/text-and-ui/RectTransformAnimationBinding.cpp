#include "Runtime/text-and-ui/RectTransformAnimationBinding.h"

#include "Runtime/animation/AnimationInterface.h"
#include "Runtime/foundation/hash/CRC32.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/text-and-ui/RectTransform.h"

namespace UI {

namespace {

constexpr std::string_view kLocalPositionZ = "m_LocalPosition.z";

RectTransformPropertyBinding* gBinding = nullptr;
IAnimation* gRegisteredWith = nullptr;

RectTransform* TargetRectTransform(const BoundCurve& bound)
{
    if (bound.targetObject == nullptr || !IsDerivedFrom(bound.targetObject, RectTransform::kClassID))
        return nullptr;
    return static_cast<RectTransform*>(bound.targetObject);
}

} // namespace

uint32_t LocalPositionZAttribute()
{
    static const uint32_t attribute =
        CRC32Finish(CRC32Update(CRC32Begin(), kLocalPositionZ.data(), kLocalPositionZ.size()));
    return attribute;
}

float RectTransformPropertyBinding::GetFloatValue(const BoundCurve& bound) const
{
    const RectTransform* target = TargetRectTransform(bound);
    return target != nullptr ? target->GetLocalPosition().z : 0.0f;
}

void RectTransformPropertyBinding::SetFloatValue(const BoundCurve& bound, float value) const
{
    RectTransform* target = TargetRectTransform(bound);
    if (target == nullptr)
        return;
    const Vector3f position = target->GetLocalPosition();
    if (position.z == value)
        return;
    target->SetLocalPositionNoNotify(Vector3f(position.x, position.y, value));
    // Awake mode 16 recomputes and notifies.
    target->AwakeAfterLoad(16);
}

void RectTransformPropertyBinding::SetPPtrValue(const BoundCurve&, int32_t) const {}

int32_t RectTransformPropertyBinding::GetPPtrValue(const BoundCurve&) const
{
    return 0;
}

bool RectTransformPropertyBinding::GenerateBinding(std::string_view path, bool isPPtrCurve,
                                                   uint32_t& outAttribute) const
{
    if (path != kLocalPositionZ || isPPtrCurve)
        return false;
    outAttribute = LocalPositionZAttribute();
    return true;
}

int32_t RectTransformPropertyBinding::GetRuntimeAttribute(uint32_t attribute, uint32_t& outValue) const
{
    (void)outValue;
    return attribute == LocalPositionZAttribute() ? kAnimationValueFloat : -1;
}

std::string RectTransformPropertyBinding::GetSerializedPropertyPath(uint32_t) const
{
    return std::string(kLocalPositionZ);
}

std::string RectTransformPropertyBinding::GetAttributeName(uint32_t attribute) const
{
    return attribute == LocalPositionZAttribute() ? std::string(kLocalPositionZ) : std::string();
}

void RegisterRectTransformAnimationBinding()
{
    IAnimation* animation = GetAnimationInterface();
    if (animation == nullptr || gRegisteredWith != nullptr)
        return;
    gBinding = VorlaNew<RectTransformPropertyBinding>(kMemLabelAnimation);
    animation->RegisterBinding(RectTransform::kClassID, kRectTransformBindingKind, gBinding);
    gRegisteredWith = animation;
}

void UnregisterRectTransformAnimationBinding()
{
    if (gRegisteredWith == nullptr)
        return;
    gRegisteredWith->UnregisterBinding(RectTransform::kClassID, kRectTransformBindingKind);
    gRegisteredWith = nullptr;
    VorlaDelete(gBinding, kMemLabelAnimation);
    gBinding = nullptr;
}

} // namespace UI
