#include "Scripting/VorlaEngine/objects/Transform.h"

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/math/MathRegistration.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"

namespace VorlaEngine {

Matrix4x4 Transform::get_worldToLocalMatrix()
{
    Matrix4x4 value = {};
    INTERNAL_get_worldToLocalMatrix(value);
    return value;
}

void Transform::INTERNAL_get_worldToLocalMatrix(Matrix4x4& value)
{
    typedef void (*Native)(Transform*, Matrix4x4*);
    TARNIC_ICALL(Native, "VorlaEngine.Transform::INTERNAL_get_worldToLocalMatrix(VorlaEngine.Matrix4x4&)")
    (this, &value);
}

Vector3 Transform::TransformDirection(Vector3 direction)
{
    Vector3 value = {};
    INTERNAL_CALL_TransformDirection(this, direction, value);
    return value;
}

void Transform::INTERNAL_CALL_TransformDirection(Ref<Transform> self, Vector3& direction, Vector3& value)
{
    typedef void (*Native)(Transform*, Vector3*, Vector3*);
    TARNIC_ICALL(Native,
                 "VorlaEngine.Transform::INTERNAL_CALL_TransformDirection(VorlaEngine.Transform,VorlaEngine.Vector3&,"
                 "VorlaEngine.Vector3&)")
    (self.Get(), &direction, &value);
}

Vector3 Transform::TransformPoint(Vector3 position)
{
    Vector3 value = {};
    INTERNAL_CALL_TransformPoint(this, position, value);
    return value;
}

void Transform::INTERNAL_CALL_TransformPoint(Ref<Transform> self, Vector3& position, Vector3& value)
{
    typedef void (*Native)(Transform*, Vector3*, Vector3*);
    TARNIC_ICALL(Native,
                 "VorlaEngine.Transform::INTERNAL_CALL_TransformPoint(VorlaEngine.Transform,VorlaEngine.Vector3&,"
                 "VorlaEngine.Vector3&)")
    (self.Get(), &position, &value);
}

void Transform::SetLocalPositions(Ref<Array<Ref<Transform>>> transforms, Ref<Array<Vector3>> positions, int32_t count)
{
    typedef void (*Native)(TarnicArray*, TarnicArray*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.Transform::INTERNAL_SetLocalPositions(VorlaEngine.Transform[],"
                         "VorlaEngine.Vector3[],System.Int32)")
    (transforms.Get(), positions.Get(), count);
}

Vector3 Transform::InverseTransformPoint(Vector3 position)
{
    Vector3 value = {};
    INTERNAL_CALL_InverseTransformPoint(this, position, value);
    return value;
}

void Transform::INTERNAL_CALL_InverseTransformPoint(Ref<Transform> self, Vector3& position, Vector3& value)
{
    typedef void (*Native)(Transform*, Vector3*, Vector3*);
    TARNIC_ICALL(
        Native, "VorlaEngine.Transform::INTERNAL_CALL_InverseTransformPoint(VorlaEngine.Transform,VorlaEngine.Vector3&,"
                "VorlaEngine.Vector3&)")
    (self.Get(), &position, &value);
}

Ref<Transform> Transform::get_parentInternal()
{
    typedef Transform* (*Native)(Transform*);
    return TARNIC_ICALL(Native, "VorlaEngine.Transform::get_parentInternal()")(this);
}

void Transform::set_parentInternal(Ref<Transform> value)
{
    typedef void (*Native)(Transform*, Transform*);
    TARNIC_ICALL(Native, "VorlaEngine.Transform::set_parentInternal(VorlaEngine.Transform)")(this, value.Get());
}

void Transform::set_parent(Ref<Transform> value)
{
    if (GetClass() == RectTransform::StaticClass())
        Debug::LogWarning(Ref<System::Object>(tarnic_string_new(
                              "The parent of a RectTransform was set through the parent property, which keeps its "
                              "world position, rotation and scale; SetParent(parent, false) keeps its layout "
                              "values instead.")),
                          Ref<Object>(this));
    set_parentInternal(value);
}

int32_t Transform::get_childCount()
{
    typedef int32_t (*Native)(Transform*);
    return TARNIC_ICALL(Native, "VorlaEngine.Transform::get_childCount()")(this);
}

void Transform::SetParent(Ref<Transform> parent, bool worldPositionStays)
{
    typedef void (*Native)(Transform*, Transform*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.Transform::SetParent(VorlaEngine.Transform,System.Boolean)")
    (this, parent.Get(), worldPositionStays ? 1 : 0);
}

void Transform::Rotate(Vector3 eulerAngles, int32_t relativeTo)
{
    const Quaternion q = Quaternion::Euler(eulerAngles);
    if (relativeTo == kSpaceSelf) {
        set_localRotation(Quaternion::op_Multiply(get_localRotation(), q));
        return;
    }
    // r * (inverse(r) * q * r) = q * r; the rotation is read anew for each factor.
    const Quaternion inverse = Quaternion::Inverse(get_rotation());
    const Quaternion local = Quaternion::op_Multiply(Quaternion::op_Multiply(inverse, q), get_rotation());
    set_rotation(Quaternion::op_Multiply(get_rotation(), local));
}

void Transform::Rotate(Vector3 axis, float angle, int32_t relativeTo)
{
    Vector3 worldAxis = relativeTo == kSpaceSelf ? TransformDirection(axis) : axis;
    INTERNAL_CALL_RotateAroundInternal(this, worldAxis, angle * 0.017453292f);
}

void Transform::LookAt(Vector3 worldPosition)
{
    Vector3 up = Vector3::get_up();
    INTERNAL_CALL_LookAt(this, worldPosition, up);
}

void Transform::SetAsFirstSibling()
{
    typedef void (*Native)(Transform*);
    TARNIC_ICALL(Native, "VorlaEngine.Transform::SetAsFirstSibling()")(this);
}

bool Transform::IsChildOf(Ref<Transform> parent)
{
    typedef int32_t (*Native)(Transform*, Transform*);
    return TARNIC_ICALL(Native, "VorlaEngine.Transform::IsChildOf(VorlaEngine.Transform)")(this, parent.Get()) != 0;
}

Ref<Transform> Transform::GetChild(int32_t index)
{
    typedef Transform* (*Native)(Transform*, int32_t);
    return TARNIC_ICALL(Native, "VorlaEngine.Transform::GetChild(System.Int32)")(this, index);
}

Ref<System::Collections::IEnumerator> Transform::GetEnumerator()
{
    return Ref<System::Collections::IEnumerator>(TarnicNew<Enumerator>(Ref<Transform>(this)));
}

void Transform::INTERNAL_CALL_RotateAroundInternal(Ref<Transform> self, Vector3& axis, float angle)
{
    typedef void (*Native)(Transform*, Vector3*, float);
    TARNIC_ICALL(Native, "VorlaEngine.Transform::INTERNAL_CALL_RotateAroundInternal(VorlaEngine.Transform,"
                         "VorlaEngine.Vector3&,System.Single)")
    (self.Get(), &axis, angle);
}

void Transform::INTERNAL_CALL_LookAt(Ref<Transform> self, Vector3& worldPosition, Vector3& worldUp)
{
    typedef void (*Native)(Transform*, Vector3*, Vector3*);
    TARNIC_ICALL(Native, "VorlaEngine.Transform::INTERNAL_CALL_LookAt(VorlaEngine.Transform,VorlaEngine.Vector3&,"
                         "VorlaEngine.Vector3&)")
    (self.Get(), &worldPosition, &worldUp);
}

Ref<System::Object> Transform::Enumerator::get_Current()
{
    return Ref<System::Object>(m_Parent->GetChild(m_Index).Get());
}

bool Transform::Enumerator::MoveNext()
{
    ++m_Index;
    return m_Index < m_Parent->get_childCount();
}

} // namespace VorlaEngine

using VorlaEngine::Matrix4x4;
using VorlaEngine::Quaternion;
using VorlaEngine::Transform;
using VorlaEngine::Vector3;
typedef Ref<Transform> TransformRef;

TARNIC_DEFINE_CLASS(VorlaEngine::Transform, "VorlaEngine", "Transform", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, Transform, System::Collections::IEnumerable);
    TARNIC_METHOD(b, Transform, get_position);
    TARNIC_METHOD(b, Transform, set_position);
    TARNIC_METHOD(b, Transform, get_localPosition);
    TARNIC_METHOD(b, Transform, set_localPosition);
    TARNIC_METHOD(b, Transform, get_rotation);
    TARNIC_METHOD(b, Transform, set_rotation);
    TARNIC_METHOD(b, Transform, get_localRotation);
    TARNIC_METHOD(b, Transform, set_localRotation);
    TARNIC_METHOD(b, Transform, get_eulerAngles);
    TARNIC_METHOD(b, Transform, set_eulerAngles);
    TARNIC_METHOD(b, Transform, get_localEulerAngles);
    TARNIC_METHOD(b, Transform, set_localEulerAngles);
    TARNIC_METHOD(b, Transform, get_localScale);
    TARNIC_METHOD(b, Transform, set_localScale);
    TARNIC_METHOD(b, Transform, get_lossyScale);
    TARNIC_METHOD(b, Transform, get_worldToLocalMatrix);
    TARNIC_METHOD(b, Transform, get_up);
    TARNIC_METHOD(b, Transform, get_forward);
    TARNIC_METHOD(b, Transform, get_parent);
    TARNIC_METHOD(b, Transform, set_parent);
    TARNIC_METHOD(b, Transform, get_childCount);
    VORLA_OVERLOAD(b, Transform, SetParent, void(Transform::*)(TransformRef));
    VORLA_OVERLOAD(b, Transform, SetParent, void(Transform::*)(TransformRef, bool));
    VORLA_OVERLOAD(b, Transform, Rotate, void(Transform::*)(Vector3));
    VORLA_OVERLOAD(b, Transform, Rotate, void(Transform::*)(float, float, float));
    VORLA_OVERLOAD(b, Transform, Rotate, void(Transform::*)(float, float, float, int32_t));
    VORLA_OVERLOAD(b, Transform, Rotate, void(Transform::*)(Vector3, int32_t));
    VORLA_OVERLOAD(b, Transform, Rotate, void(Transform::*)(Vector3, float));
    VORLA_OVERLOAD(b, Transform, Rotate, void(Transform::*)(Vector3, float, int32_t));
    TARNIC_METHOD(b, Transform, LookAt);
    TARNIC_METHOD(b, Transform, TransformDirection);
    TARNIC_METHOD(b, Transform, TransformPoint);
    TARNIC_METHOD(b, Transform, InverseTransformPoint);
    TARNIC_METHOD(b, Transform, SetAsFirstSibling);
    TARNIC_METHOD(b, Transform, IsChildOf);
    TARNIC_METHOD(b, Transform, GetChild);
    TARNIC_VIRTUAL_METHOD(b, Transform, GetEnumerator);
})
TARNIC_DEFINE_CLASS(VorlaEngine::Transform::Enumerator, "VorlaEngine", "Enumerator", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, Transform::Enumerator, System::Collections::IEnumerator);
    b.DeclaringClass(&Transform::StaticClass);
    b.Field("m_Parent", &Transform::Enumerator::m_Parent, kTarnicFieldPrivate);
    b.Field("m_Index", &Transform::Enumerator::m_Index, kTarnicFieldPrivate);
    TARNIC_VIRTUAL_METHOD(b, Transform::Enumerator, get_Current);
    TARNIC_VIRTUAL_METHOD(b, Transform::Enumerator, MoveNext);
    TARNIC_VIRTUAL_METHOD(b, Transform::Enumerator, Reset);
})
