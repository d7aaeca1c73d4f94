// VorlaEngine.Transform: position, rotation and scale of a GameObject in its hierarchy,
// the hierarchy itself and the conversions between local and world space. Value types
// cross to the engine by address; the rest is computed here with Quaternion and Vector3.
#pragma once

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/collections/TarnicEnumerable.h"
#include "Scripting/VorlaEngine/math/Matrix4x4.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/objects/Component.h"

// The value properties: inline, so that a caller's value reaches the internal call through
// one stack slot written and read with the same widths (an out-of-line call packs a
// by-value Vector3 into registers through memory, and the narrow store of a changed
// component then stalls the wide load that packs it).
#define VORLA_TRANSFORM_GETTER(Type, name)                                                                             \
    Type get_##name()                                                                                                  \
    {                                                                                                                  \
        Type value;                                                                                                    \
        INTERNAL_get_##name(value);                                                                                    \
        return value;                                                                                                  \
    }                                                                                                                  \
    void INTERNAL_get_##name(Type& value)                                                                              \
    {                                                                                                                  \
        typedef void (*Native)(Transform*, Type*);                                                                     \
        TARNIC_ICALL(Native, "VorlaEngine.Transform::INTERNAL_get_" #name "(VorlaEngine." #Type "&)")(this, &value);   \
    }
#define VORLA_TRANSFORM_PROPERTY(Type, name)                                                                           \
    VORLA_TRANSFORM_GETTER(Type, name)                                                                                 \
    void set_##name(Type value)                                                                                        \
    {                                                                                                                  \
        INTERNAL_set_##name(value);                                                                                    \
    }                                                                                                                  \
    void INTERNAL_set_##name(Type& value)                                                                              \
    {                                                                                                                  \
        typedef void (*Native)(Transform*, Type*);                                                                     \
        TARNIC_ICALL(Native, "VorlaEngine.Transform::INTERNAL_set_" #name "(VorlaEngine." #Type "&)")(this, &value);   \
    }

namespace VorlaEngine {

enum Space : int32_t
{
    kSpaceWorld = 0,
    kSpaceSelf = 1,
};

class Transform : public Component, public virtual System::Collections::IEnumerable
{
    TARNIC_CLASS(Transform, Component)

    // Iterates over the children, reading the child count anew at every step.
    class Enumerator final : public System::Object, public virtual System::Collections::IEnumerator
    {
        TARNIC_CLASS_WITH_CTORS(Enumerator, System::Object)
        explicit Enumerator(Ref<Transform> outer) : m_Parent(outer), m_Index(-1) {}

        Ref<System::Object> get_Current() override;
        bool MoveNext() override;
        void Reset() override { m_Index = -1; }

        Ref<Transform> m_Parent;
        int32_t m_Index;
    };

    VORLA_TRANSFORM_PROPERTY(Vector3, position)
    VORLA_TRANSFORM_PROPERTY(Vector3, localPosition)
    VORLA_TRANSFORM_PROPERTY(Quaternion, rotation)
    VORLA_TRANSFORM_PROPERTY(Quaternion, localRotation)
    VORLA_TRANSFORM_PROPERTY(Vector3, localScale)
    VORLA_TRANSFORM_GETTER(Vector3, lossyScale)
    Vector3 get_eulerAngles() { return get_rotation().get_eulerAngles(); }
    void set_eulerAngles(Vector3 value) { set_rotation(Quaternion::Euler(value)); }
    Vector3 get_localEulerAngles() { return get_localRotation().get_eulerAngles(); }
    void set_localEulerAngles(Vector3 value) { set_localRotation(Quaternion::Euler(value)); }
    Matrix4x4 get_worldToLocalMatrix();
    Vector3 get_up() { return Quaternion::op_Multiply(get_rotation(), Vector3::get_up()); }
    Vector3 get_forward() { return Quaternion::op_Multiply(get_rotation(), Vector3::get_forward()); }
    Ref<Transform> get_parent() { return get_parentInternal(); }
    // A null or destroyed parent makes a root; the world pose is kept. A RectTransform
    // warns first: UI elements usually want SetParent(parent, false).
    void set_parent(Ref<Transform> value);
    int32_t get_childCount();

    void SetParent(Ref<Transform> parent) { SetParent(parent, true); }
    void SetParent(Ref<Transform> parent, bool worldPositionStays);
    void Rotate(Vector3 eulerAngles) { Rotate(eulerAngles, kSpaceSelf); }
    void Rotate(float xAngle, float yAngle, float zAngle) { Rotate(Vector3(xAngle, yAngle, zAngle), kSpaceSelf); }
    void Rotate(float xAngle, float yAngle, float zAngle, int32_t relativeTo)
    {
        Rotate(Vector3(xAngle, yAngle, zAngle), relativeTo);
    }
    void Rotate(Vector3 eulerAngles, int32_t relativeTo);
    void Rotate(Vector3 axis, float angle) { Rotate(axis, angle, kSpaceSelf); }
    void Rotate(Vector3 axis, float angle, int32_t relativeTo);
    void LookAt(Vector3 worldPosition);
    Vector3 TransformDirection(Vector3 direction);
    Vector3 TransformPoint(Vector3 position);
    Vector3 InverseTransformPoint(Vector3 position);
    void SetAsFirstSibling();
    bool IsChildOf(Ref<Transform> parent);
    Ref<Transform> GetChild(int32_t index);
    Ref<System::Collections::IEnumerator> GetEnumerator() override;

    Ref<Transform> get_parentInternal();
    void set_parentInternal(Ref<Transform> value);
    void INTERNAL_get_worldToLocalMatrix(Matrix4x4& value);
    static void INTERNAL_CALL_RotateAroundInternal(Ref<Transform> self, Vector3& axis, float angle);
    static void INTERNAL_CALL_LookAt(Ref<Transform> self, Vector3& worldPosition, Vector3& worldUp);
    static void INTERNAL_CALL_TransformDirection(Ref<Transform> self, Vector3& direction, Vector3& value);
    static void INTERNAL_CALL_TransformPoint(Ref<Transform> self, Vector3& position, Vector3& value);
    static void INTERNAL_CALL_InverseTransformPoint(Ref<Transform> self, Vector3& position, Vector3& value);
    // set_localPosition(value) and then get_position(), in one call.
    Vector3 SetLocalPositionGetPosition(Vector3 value)
    {
        Vector3 world;
        INTERNAL_SetLocalPositionGetPosition(value, world);
        return world;
    }
    void INTERNAL_SetLocalPositionGetPosition(Vector3& value, Vector3& world)
    {
        typedef void (*Native)(Transform*, Vector3*, Vector3*);
        TARNIC_ICALL(Native, "VorlaEngine.Transform::INTERNAL_SetLocalPositionGetPosition(VorlaEngine.Vector3&,"
                             "VorlaEngine.Vector3&)")
        (this, &value, &world);
    }
    // set_localPosition(positions[i]) on transforms[i] for each i below count, in order, in
    // one call (a null or destroyed transform is skipped; count is cut to both lengths).
    static void SetLocalPositions(Ref<Array<Ref<Transform>>> transforms, Ref<Array<Vector3>> positions, int32_t count);
};

} // namespace VorlaEngine

#undef VORLA_TRANSFORM_PROPERTY
#undef VORLA_TRANSFORM_GETTER
