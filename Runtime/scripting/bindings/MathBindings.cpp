// Internal calls of VorlaEngine.Vector3, Quaternion, Matrix4x4 and Mathf: value types arrive
// as pointers to the caller's values and results leave through a pointer to the caller's
// zero-filled local; nothing here keeps state. And those of VorlaEngine.AnimationCurve,
// whose first field m_Ptr owns its native curve from Init to Cleanup.
#include <bit>
#include <cmath>
#include <cstring>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/math/AnimationCurve.h"
#include "Runtime/foundation/math/Matrix3x3.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/math/Quaternion.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/meshes/wind/PerlinNoise.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"

namespace {

static_assert(sizeof(Vector3f) == 12 && sizeof(Quaternionf) == 16 && sizeof(Matrix4x4f) == 64,
              "the managed math values are laid out as the engine's");

constexpr float kPi = 3.14159274f;                            // bits 0x40490FDB
const float kAxisEpsilon = std::bit_cast<float>(0x358637BDu); // 1e-6
constexpr float kDirectionEpsilon = 1e-05f;

// t above 1 becomes 1, then t below 0 becomes 0; NaN passes.
float ClampSlerpT(float t)
{
    if (t > 1.0f)
        t = 1.0f;
    if (t < 0.0f)
        t = 0.0f;
    return t;
}

void Vector3_INTERNAL_CALL_Slerp(const Vector3f* a, const Vector3f* b, float t, Vector3f* value)
{
    *value = Vector3f::Slerp(*a, *b, ClampSlerpT(t));
}

void Vector3_INTERNAL_CALL_SlerpUnclamped(const Vector3f* a, const Vector3f* b, float t, Vector3f* value)
{
    *value = Vector3f::Slerp(*a, *b, t);
}

// The axis need not be unit; a (near) zero axis gives the identity whatever the angle.
void Quaternion_INTERNAL_CALL_AngleAxis(float angle, const Vector3f* axis, Quaternionf* value)
{
    const float length = std::sqrt(axis->x * axis->x + axis->y * axis->y + axis->z * axis->z);
    if (!(length > kAxisEpsilon)) {
        *value = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
        return;
    }
    const float half = (angle / 360.0f + angle / 360.0f) * kPi * 0.5f;
    const float s = std::sin(half);
    const float c = std::cos(half);
    *value = Quaternionf(axis->x * (s / length), axis->y * (s / length), axis->z * (s / length), c);
}

void Quaternion_INTERNAL_CALL_FromToRotation(const Vector3f* from, const Vector3f* to, Quaternionf* value)
{
    *value = Quaternionf::FromToRotation(*from, *to);
}

void Quaternion_INTERNAL_CALL_LookRotation(const Vector3f* forward, const Vector3f* upwards, Quaternionf* value)
{
    Quaternionf result;
    if (!Quaternionf::LookRotation(*forward, *upwards, result)) {
        const float length = Magnitude(*forward);
        if (length > kDirectionEpsilon) {
            // An upwards parallel to forward, or of zero length: turn (0, 0, 1) onto forward.
            const Matrix3x3f turn = FromToRotation(Vector3f(0.0f, 0.0f, 1.0f), *forward / length);
            QuaternionFromMatrix(turn, result);
        } else {
            ReportLogMessage("Look rotation viewing vector is zero", 0, "", 82, kLogModeLog, 0, 0, 0);
            result = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
        }
    }
    *value = result;
}

void Quaternion_INTERNAL_CALL_Slerp(const Quaternionf* a, const Quaternionf* b, float t, Quaternionf* value)
{
    *value = Quaternionf::Slerp(*a, *b, ClampSlerpT(t));
}

void Quaternion_INTERNAL_CALL_SlerpUnclamped(const Quaternionf* a, const Quaternionf* b, float t, Quaternionf* value)
{
    *value = Quaternionf::Slerp(*a, *b, t);
}

// The conjugate, not divided by the squared length.
void Quaternion_INTERNAL_CALL_Inverse(const Quaternionf* q, Quaternionf* value)
{
    *value = Quaternionf(-q->x, -q->y, -q->z, q->w);
}

void Quaternion_INTERNAL_CALL_Internal_ToEulerRad(const Quaternionf* rotation, Vector3f* value)
{
    Quaternionf q = *rotation;
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (length < kDirectionEpsilon)
        q = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    else
        q = Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
    *value = QuaternionToEuler(q, kEulerOrderZXY);
}

void Quaternion_INTERNAL_CALL_Internal_FromEulerRad(const Vector3f* euler, Quaternionf* value)
{
    *value = EulerToQuaternion(*euler, kEulerOrderZXY);
}

// A singular matrix inverts to the zero matrix.
void Matrix4x4_INTERNAL_CALL_Inverse(const Matrix4x4f* m, Matrix4x4f* value)
{
    Matrix4x4f local;
    std::memcpy(local.m_Data, m->m_Data, sizeof(local.m_Data));
    Matrix4x4f inverse;
    local.Invert(inverse);
    std::memcpy(value->m_Data, inverse.m_Data, sizeof(inverse.m_Data));
}

// SetTRS writes every element, straight into the caller's matrix.
void Matrix4x4_INTERNAL_CALL_TRS(const Vector3f* pos, const Quaternionf* q, const Vector3f* s, Matrix4x4f* value)
{
    value->SetTRS(*pos, *q, *s);
}

void Matrix4x4_INTERNAL_CALL_Perspective(float fov, float aspect, float zNear, float zFar, Matrix4x4f* value)
{
    Matrix4x4f local;
    local.SetPerspective(fov, aspect, zNear, zFar);
    std::memcpy(value->m_Data, local.m_Data, sizeof(local.m_Data));
}

// sRGB curves as the scripting API gives them (with exact ends at 1; NaN takes the last branch).
float Mathf_GammaToLinearSpace(float v)
{
    if (v <= 0.04045f)
        return v / 12.92f;
    if (v < 1.0f)
        return std::pow((v + 0.055f) / 1.055f, 2.4f);
    if (v == 1.0f)
        return 1.0f;
    return std::pow(v, 2.2f);
}

float Mathf_LinearToGammaSpace(float v)
{
    if (v <= 0.0f)
        return 0.0f;
    if (v <= 0.0031308f)
        return v * 12.92f;
    if (v < 1.0f)
        return 1.055f * std::pow(v, 0.41666669f) - 0.055f;
    if (v == 1.0f)
        return 1.0f;
    return std::pow(v, 0.45454547f);
}

// The raw noise mapped into about [0, 1].
float Mathf_PerlinNoise(float x, float y)
{
    return (PerlinNoise(x, y) + 0.69f) / 1.483f;
}

AnimationCurve*& CurveSlot(ScriptingObjectPtr curve)
{
    return *static_cast<AnimationCurve**>(ManagedObjectUnbox(curve));
}

AnimationCurve& CurveOrThrow(ScriptingObjectPtr curve)
{
    if (curve == nullptr || CurveSlot(curve) == nullptr)
        ThrowManagedNullReferenceException("GetRef");
    return *CurveSlot(curve);
}

void FreeCurve(AnimationCurve*& slot)
{
    AnimationCurve* curve = slot;
    slot = nullptr;
    if (curve != nullptr)
        VorlaDelete(curve, kMemLabelNewDelete);
}

// A new empty curve (clamped before and after); a curve the receiver held already is freed
// first rather than leaked. Keys with a time or value that is not finite are dropped, the
// rest sorted by time.
void AnimationCurve_Init(ScriptingObjectPtr self, ScriptingArrayPtr keys)
{
    if (self == nullptr)
        ThrowManagedNullReferenceException("GetRef");
    FreeCurve(CurveSlot(self));
    CurveSlot(self) = VorlaNew<AnimationCurve>(kMemLabelNewDelete, kMemLabelDynamicArray);
    if (keys == nullptr)
        return;
    const int32_t count = ManagedArrayLength(keys);
    dynamic_array<Keyframe> finite(kMemLabelDynamicArray);
    finite.Reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const Keyframe& key = *static_cast<const Keyframe*>(ManagedArrayElementAddress(keys, i, sizeof(Keyframe)));
        if (std::isfinite(key.time) && std::isfinite(key.value))
            finite.push_back(key);
    }
    CurveOrThrow(self).Assign(finite.begin(), finite.end());
}

float AnimationCurve_Evaluate(ScriptingObjectPtr self, float time)
{
    return CurveOrThrow(self).Evaluate(time);
}

// The slot is cleared with the free, so a second call frees nothing.
void AnimationCurve_Cleanup(ScriptingObjectPtr self)
{
    if (self != nullptr)
        FreeCurve(CurveSlot(self));
}

} // namespace

void RegisterMathBindings()
{
    RegisterInternalCall("VorlaEngine.AnimationCurve::Cleanup", reinterpret_cast<const void*>(&AnimationCurve_Cleanup));
    RegisterInternalCall("VorlaEngine.AnimationCurve::Evaluate",
                         reinterpret_cast<const void*>(&AnimationCurve_Evaluate));
    RegisterInternalCall("VorlaEngine.AnimationCurve::Init", reinterpret_cast<const void*>(&AnimationCurve_Init));
    RegisterInternalCall("VorlaEngine.Mathf::GammaToLinearSpace",
                         reinterpret_cast<const void*>(&Mathf_GammaToLinearSpace));
    RegisterInternalCall("VorlaEngine.Mathf::LinearToGammaSpace",
                         reinterpret_cast<const void*>(&Mathf_LinearToGammaSpace));
    RegisterInternalCall("VorlaEngine.Mathf::PerlinNoise", reinterpret_cast<const void*>(&Mathf_PerlinNoise));
    RegisterInternalCall("VorlaEngine.Matrix4x4::INTERNAL_CALL_Inverse",
                         reinterpret_cast<const void*>(&Matrix4x4_INTERNAL_CALL_Inverse));
    RegisterInternalCall("VorlaEngine.Matrix4x4::INTERNAL_CALL_Perspective",
                         reinterpret_cast<const void*>(&Matrix4x4_INTERNAL_CALL_Perspective));
    RegisterInternalCall("VorlaEngine.Matrix4x4::INTERNAL_CALL_TRS",
                         reinterpret_cast<const void*>(&Matrix4x4_INTERNAL_CALL_TRS));
    RegisterInternalCall("VorlaEngine.Quaternion::INTERNAL_CALL_AngleAxis",
                         reinterpret_cast<const void*>(&Quaternion_INTERNAL_CALL_AngleAxis));
    RegisterInternalCall("VorlaEngine.Quaternion::INTERNAL_CALL_FromToRotation",
                         reinterpret_cast<const void*>(&Quaternion_INTERNAL_CALL_FromToRotation));
    RegisterInternalCall("VorlaEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad",
                         reinterpret_cast<const void*>(&Quaternion_INTERNAL_CALL_Internal_FromEulerRad));
    RegisterInternalCall("VorlaEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad",
                         reinterpret_cast<const void*>(&Quaternion_INTERNAL_CALL_Internal_ToEulerRad));
    RegisterInternalCall("VorlaEngine.Quaternion::INTERNAL_CALL_Inverse",
                         reinterpret_cast<const void*>(&Quaternion_INTERNAL_CALL_Inverse));
    RegisterInternalCall("VorlaEngine.Quaternion::INTERNAL_CALL_LookRotation",
                         reinterpret_cast<const void*>(&Quaternion_INTERNAL_CALL_LookRotation));
    RegisterInternalCall("VorlaEngine.Quaternion::INTERNAL_CALL_Slerp",
                         reinterpret_cast<const void*>(&Quaternion_INTERNAL_CALL_Slerp));
    RegisterInternalCall("VorlaEngine.Quaternion::INTERNAL_CALL_SlerpUnclamped",
                         reinterpret_cast<const void*>(&Quaternion_INTERNAL_CALL_SlerpUnclamped));
    RegisterInternalCall("VorlaEngine.Vector3::INTERNAL_CALL_Slerp",
                         reinterpret_cast<const void*>(&Vector3_INTERNAL_CALL_Slerp));
    RegisterInternalCall("VorlaEngine.Vector3::INTERNAL_CALL_SlerpUnclamped",
                         reinterpret_cast<const void*>(&Vector3_INTERNAL_CALL_SlerpUnclamped));
}
