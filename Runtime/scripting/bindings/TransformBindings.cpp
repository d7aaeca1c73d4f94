// Internal calls of VorlaEngine.Transform: each converts its receiver (a null or destroyed
// one throws System.NullReferenceException) and performs one operation of the Transform.
// Values cross by address.
#include <algorithm>

#include "Runtime/foundation/math/Matrix3x3.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/math/Quaternion.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"

namespace {

Transform& SelfTransform(ScriptingObjectPtr self)
{
    return ManagedToNativeOrThrow<Transform>(self);
}

void Transform_INTERNAL_get_position(ScriptingObjectPtr self, Vector3f* value)
{
    *value = SelfTransform(self).GetPosition();
}

void Transform_INTERNAL_set_position(ScriptingObjectPtr self, const Vector3f* value)
{
    SelfTransform(self).SetPosition(*value);
}

void Transform_INTERNAL_get_localPosition(ScriptingObjectPtr self, Vector3f* value)
{
    *value = SelfTransform(self).GetLocalPosition();
}

void Transform_INTERNAL_set_localPosition(ScriptingObjectPtr self, const Vector3f* value)
{
    SelfTransform(self).SetLocalPosition(*value);
}

// The two calls an object tracking its world position makes after each move, in one.
void Transform_INTERNAL_SetLocalPositionGetPosition(ScriptingObjectPtr self, const Vector3f* value, Vector3f* world)
{
    Transform& transform = SelfTransform(self);
    transform.SetLocalPosition(*value);
    *world = transform.GetPosition();
}

// Array order; a null or destroyed transform is skipped, and the count is cut to both
// arrays' lengths. The wrappers are read ahead, and each transform is fetched as its
// wrapper is converted, so that the writes find them in the cache.
void Transform_INTERNAL_SetLocalPositions(ScriptingArrayPtr transforms, ScriptingArrayPtr positions, int32_t count)
{
    if (transforms == nullptr || positions == nullptr)
        return;
    count = std::min({count, ManagedArrayLength(transforms), ManagedArrayLength(positions)});
    if (count <= 0)
        return;
    const auto* wrappers =
        static_cast<ScriptingObjectPtr const*>(ManagedArrayElementAddress(transforms, 0, sizeof(ScriptingObjectPtr)));
    const auto* values = static_cast<const Vector3f*>(ManagedArrayElementAddress(positions, 0, sizeof(Vector3f)));
    constexpr int32_t kChunk = 128;
    constexpr int32_t kWrapperAhead = 8;
    ::Transform* natives[kChunk];
    for (int32_t start = 0; start < count; start += kChunk) {
        const int32_t n = std::min(kChunk, count - start);
        for (int32_t j = 0; j < n; ++j) {
            const int32_t i = start + j;
            if (i + kWrapperAhead < count)
                __builtin_prefetch(wrappers[i + kWrapperAhead]);
            ScriptingObjectPtr wrapper = wrappers[i];
            auto* native = wrapper != nullptr ? static_cast<::Transform*>(ManagedObjectGetNativePtr(wrapper)) : nullptr;
            if (native != nullptr)
                __builtin_prefetch(native);
            natives[j] = native;
        }
        ::Transform::SetLocalPositions(natives, values + start, static_cast<size_t>(n));
    }
}

void Transform_INTERNAL_get_rotation(ScriptingObjectPtr self, Quaternionf* value)
{
    *value = SelfTransform(self).GetRotation();
}

void Transform_INTERNAL_set_rotation(ScriptingObjectPtr self, const Quaternionf* value)
{
    SelfTransform(self).SetRotation(*value);
}

void Transform_INTERNAL_get_localRotation(ScriptingObjectPtr self, Quaternionf* value)
{
    *value = SelfTransform(self).GetLocalRotation();
}

void Transform_INTERNAL_set_localRotation(ScriptingObjectPtr self, const Quaternionf* value)
{
    SelfTransform(self).SetLocalRotation(*value);
}

void Transform_INTERNAL_get_localScale(ScriptingObjectPtr self, Vector3f* value)
{
    *value = SelfTransform(self).GetLocalScale();
}

void Transform_INTERNAL_set_localScale(ScriptingObjectPtr self, const Vector3f* value)
{
    SelfTransform(self).SetLocalScale(*value);
}

void Transform_INTERNAL_get_lossyScale(ScriptingObjectPtr self, Vector3f* value)
{
    *value = SelfTransform(self).GetLossyWorldScale();
}

void Transform_INTERNAL_get_worldToLocalMatrix(ScriptingObjectPtr self, Matrix4x4f* value)
{
    *value = SelfTransform(self).GetWorldToLocalMatrix();
}

ScriptingObjectPtr Transform_get_parentInternal(ScriptingObjectPtr self)
{
    return GetManagedWrapper(SelfTransform(self).GetParent());
}

// A null or destroyed parent makes the transform a root.
void Transform_set_parentInternal(ScriptingObjectPtr self, ScriptingObjectPtr parent)
{
    Transform& transform = SelfTransform(self);
    transform.SetParent(static_cast<Transform*>(ManagedObjectGetNativePtr(parent)), true);
}

void Transform_SetParent(ScriptingObjectPtr self, ScriptingObjectPtr parent, int32_t worldPositionStays)
{
    Transform& transform = SelfTransform(self);
    transform.SetParent(static_cast<Transform*>(ManagedObjectGetNativePtr(parent)), ManagedBoolean(worldPositionStays));
}

// The axis is in world space and the angle in radians.
void Transform_INTERNAL_CALL_RotateAroundInternal(ScriptingObjectPtr self, const Vector3f* axis, float angle)
{
    SelfTransform(self).RotateAroundInternal(*axis, angle);
}

// Faces the target with the up vector; a target along the up vector turns the forward axis
// straight at it, and the transform's own position changes nothing.
void Transform_INTERNAL_CALL_LookAt(ScriptingObjectPtr self, const Vector3f* target, const Vector3f* up)
{
    Transform& transform = SelfTransform(self);
    const Vector3f direction = *target - transform.GetPosition();
    Quaternionf rotation(0.0f, 0.0f, 0.0f, 1.0f);
    if (!Quaternionf::LookRotation(direction, *up, rotation)) {
        const float length = Magnitude(direction);
        if (!(length > 0.00001f))
            return;
        QuaternionFromMatrix(FromToRotation(Vector3f(0.0f, 0.0f, 1.0f), direction / length), rotation);
    }
    transform.SetRotation(rotation);
}

void Transform_INTERNAL_CALL_TransformDirection(ScriptingObjectPtr self, const Vector3f* direction, Vector3f* value)
{
    *value = SelfTransform(self).TransformDirection(*direction);
}

void Transform_INTERNAL_CALL_TransformPoint(ScriptingObjectPtr self, const Vector3f* point, Vector3f* value)
{
    *value = SelfTransform(self).TransformPoint(*point);
}

void Transform_INTERNAL_CALL_InverseTransformPoint(ScriptingObjectPtr self, const Vector3f* point, Vector3f* value)
{
    *value = SelfTransform(self).InverseTransformPoint(*point);
}

int32_t Transform_get_childCount(ScriptingObjectPtr self)
{
    return static_cast<int32_t>(SelfTransform(self).GetChildCount());
}

void Transform_SetAsFirstSibling(ScriptingObjectPtr self)
{
    SelfTransform(self).SetSiblingIndex(0);
}

int32_t Transform_IsChildOf(ScriptingObjectPtr self, ScriptingObjectPtr parent)
{
    Transform& transform = SelfTransform(self);
    return transform.IsChildOf(SelfTransform(parent)) ? 1 : 0;
}

ScriptingObjectPtr Transform_GetChild(ScriptingObjectPtr self, int32_t index)
{
    Transform& transform = SelfTransform(self);
    if (index < 0 || static_cast<size_t>(index) >= transform.GetChildCount())
        ThrowVorlaException("Transform child out of bounds");
    return GetManagedWrapper(transform.GetChild(static_cast<size_t>(index)));
}

} // namespace

void RegisterTransformBindings()
{
    RegisterBinding("VorlaEngine.Transform::INTERNAL_get_position", &Transform_INTERNAL_get_position);
    RegisterBinding("VorlaEngine.Transform::INTERNAL_set_position", &Transform_INTERNAL_set_position);
    RegisterBinding("VorlaEngine.Transform::INTERNAL_get_localPosition", &Transform_INTERNAL_get_localPosition);
    RegisterBinding("VorlaEngine.Transform::INTERNAL_set_localPosition", &Transform_INTERNAL_set_localPosition);
    RegisterBinding("VorlaEngine.Transform::INTERNAL_SetLocalPositions", &Transform_INTERNAL_SetLocalPositions);
    RegisterBinding("VorlaEngine.Transform::INTERNAL_SetLocalPositionGetPosition",
                    &Transform_INTERNAL_SetLocalPositionGetPosition);
    RegisterBinding("VorlaEngine.Transform::INTERNAL_get_rotation", &Transform_INTERNAL_get_rotation);
    RegisterBinding("VorlaEngine.Transform::INTERNAL_set_rotation", &Transform_INTERNAL_set_rotation);
    RegisterBinding("VorlaEngine.Transform::INTERNAL_get_localRotation", &Transform_INTERNAL_get_localRotation);
    RegisterBinding("VorlaEngine.Transform::INTERNAL_set_localRotation", &Transform_INTERNAL_set_localRotation);
    RegisterBinding("VorlaEngine.Transform::INTERNAL_get_localScale", &Transform_INTERNAL_get_localScale);
    RegisterBinding("VorlaEngine.Transform::INTERNAL_set_localScale", &Transform_INTERNAL_set_localScale);
    RegisterBinding("VorlaEngine.Transform::INTERNAL_get_lossyScale", &Transform_INTERNAL_get_lossyScale);
    RegisterBinding("VorlaEngine.Transform::INTERNAL_get_worldToLocalMatrix",
                    &Transform_INTERNAL_get_worldToLocalMatrix);
    RegisterBinding("VorlaEngine.Transform::get_parentInternal", &Transform_get_parentInternal);
    RegisterBinding("VorlaEngine.Transform::set_parentInternal", &Transform_set_parentInternal);
    RegisterBinding("VorlaEngine.Transform::SetParent", &Transform_SetParent);
    RegisterBinding("VorlaEngine.Transform::INTERNAL_CALL_RotateAroundInternal",
                    &Transform_INTERNAL_CALL_RotateAroundInternal);
    RegisterBinding("VorlaEngine.Transform::INTERNAL_CALL_LookAt", &Transform_INTERNAL_CALL_LookAt);
    RegisterBinding("VorlaEngine.Transform::INTERNAL_CALL_TransformDirection",
                    &Transform_INTERNAL_CALL_TransformDirection);
    RegisterBinding("VorlaEngine.Transform::INTERNAL_CALL_TransformPoint", &Transform_INTERNAL_CALL_TransformPoint);
    RegisterBinding("VorlaEngine.Transform::INTERNAL_CALL_InverseTransformPoint",
                    &Transform_INTERNAL_CALL_InverseTransformPoint);
    RegisterBinding("VorlaEngine.Transform::get_childCount", &Transform_get_childCount);
    RegisterBinding("VorlaEngine.Transform::SetAsFirstSibling", &Transform_SetAsFirstSibling);
    RegisterBinding("VorlaEngine.Transform::IsChildOf", &Transform_IsChildOf);
    RegisterBinding("VorlaEngine.Transform::GetChild", &Transform_GetChild);
}
