#include "Runtime/animation/bindings/AnimationWriteBack.h"

#include "Runtime/animation/bindings/AnimationBindingCache.h"
#include "Runtime/animation/bindings/SceneBindings.h"
#include "Runtime/animation/runtime/ValueArray.h"
#include "Runtime/foundation/math/Quaternion.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/transform/Transform.h"

namespace velmora::animation {

namespace {

constexpr int kAwakeFromAnimation = 16;

Vector3f ToVector3(const math::float4& v)
{
    return Vector3f(v.x, v.y, v.z);
}

Quaternionf ToQuaternion(const math::float4& v)
{
    return Quaternionf(v.x, v.y, v.z, v.w);
}

// Notifies each changed object once per run of adjacent changes.
class PendingAwake
{
public:
    void Changed(Object* target)
    {
        if (target == m_Pending)
            return;
        Flush();
        m_Pending = target;
    }
    void Flush()
    {
        if (m_Pending != nullptr)
            m_Pending->AwakeAfterLoad(kAwakeFromAnimation);
        m_Pending = nullptr;
    }

private:
    Object* m_Pending = nullptr;
};

} // namespace

void WriteFloatValues(const SceneBindings& bindings, const ValueArray& values)
{
    PendingAwake pending;
    for (uint64_t i = 0; i < bindings.floatBindingCount && i < values.m_FloatCount; ++i) {
        const BoundCurve& bound = bindings.floatBindings[i];
        if (bound.targetType != kUnboundTarget && SetBoundFloat(bound, values.m_FloatValues[i]))
            pending.Changed(bound.targetObject);
    }
    pending.Flush();
}

void WritePPtrValues(const SceneBindings& bindings, const ValueArray& values)
{
    PendingAwake pending;
    for (uint64_t i = 0; i < bindings.pptrBindingCount && i < values.m_IntCount; ++i) {
        const BoundCurve& bound = bindings.pptrBindings[i];
        if (bound.targetType != kUnboundTarget && SetBoundPPtr(bound, values.m_IntValues[i]))
            pending.Changed(bound.targetObject);
    }
    pending.Flush();
}

void WriteTransformValues(const SceneBindings& bindings, const ValueArray& values, const Transform* skipTransform)
{
    uint32_t position = 0, rotation = 0, scale = 0;
    for (uint64_t i = 0; i < bindings.transformBindingCount; ++i) {
        const BoundCurve& bound = bindings.transformBindings[i];
        Transform* transform = static_cast<Transform*>(bound.targetObject);
        // A record without a transform (none found, or destroyed) keeps its kind and so
        // still takes its slot.
        uint32_t* slot = nullptr;
        switch (bound.targetType) {
        case kTargetPosition:
            slot = &position;
            break;
        case kTargetRotation:
        case kTargetEulerRotation:
            slot = &rotation;
            break;
        case kTargetScale:
            slot = &scale;
            break;
        default:
            continue;
        }
        const uint32_t index = (*slot)++;
        if (transform == nullptr || transform == skipTransform)
            continue;
        if (bound.targetType == kTargetPosition && index < values.m_PositionCount)
            transform->SetLocalPositionNoNotify(ToVector3(values.m_PositionValues[index]));
        else if (bound.targetType == kTargetScale && index < values.m_ScaleCount)
            transform->SetLocalScaleNoNotify(ToVector3(values.m_ScaleValues[index]));
        else if ((bound.targetType == kTargetRotation || bound.targetType == kTargetEulerRotation) &&
                 index < values.m_QuaternionCount)
            transform->SetLocalRotationNoNotify(ToQuaternion(values.m_QuaternionValues[index]));
    }
}

bool RootHasAnimatedTransform(const SceneBindings& bindings, bool applyRootMotion)
{
    if (applyRootMotion || (bindings.rootPositionSlot == -1 && bindings.rootRotationSlot == -1))
        return bindings.rootScaleSlot != -1;
    return true;
}

void WriteRootTransform(const SceneBindings& bindings, const ValueArray& values, Transform& root,
                        bool applyRootMotion)
{
    if (!applyRootMotion) {
        const int32_t p = bindings.rootPositionSlot;
        if (p != -1 && static_cast<uint32_t>(p) < values.m_PositionCount)
            root.SetLocalPositionNoNotify(ToVector3(values.m_PositionValues[p]));
        const int32_t r = bindings.rootRotationSlot;
        if (r != -1 && static_cast<uint32_t>(r) < values.m_QuaternionCount)
            root.SetLocalRotationNoNotify(ToQuaternion(values.m_QuaternionValues[r]));
    }
    const int32_t s = bindings.rootScaleSlot;
    if (s != -1 && static_cast<uint32_t>(s) < values.m_ScaleCount)
        root.SetLocalScaleNoNotify(ToVector3(values.m_ScaleValues[s]));
    root.FlushPendingChanges();
}

void FlushTransformChanges(Transform& root)
{
    root.FlushPendingChanges();
}

} // namespace velmora::animation
