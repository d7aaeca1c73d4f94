// Rigidbody2D (class 50): the component that gives its GameObject a dynamic, kinematic or
// static Box2D body. This system does not register the class (a program that wants rigid
// bodies registers it); the manager reads and writes the fields below. The body exists
// while the component's GameObject is active; the colliders of the GameObject and of the
// children without a body of their own attach their fixtures to it.
#pragma once

#include <cstdint>

#include "Runtime/foundation/math/Quaternion.h"
#include "Runtime/foundation/math/Vector2.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/objects/gameobject/Component.h"
#include "Runtime/physics/2d/IntrusiveList2D.h"

class b2Body;
class b2Joint;
class Rigidbody2D;

// What the manager keeps of a body between steps for interpolation and pending changes.
struct Rigidbody2DRecord
{
    ListNode2D<Rigidbody2DRecord> links; // the interpolated-bodies list
    Rigidbody2D* owner = nullptr;
    Vector3f startPosition;
    Quaternionf startRotation;
    Vector3f writtenPosition;
    Quaternionf writtenRotation;
    Vector3f simulatedPosition;
    Quaternionf simulatedRotation;
    Vector2f pendingVelocity;
    float pendingAngularVelocity = 0.0f; // radians per second
    bool writing = false;
    bool poseValid = false;
    bool hasPendingVelocity = false;
    bool hasPendingAngularVelocity = false;
};

class Rigidbody2D : public Component
{
    VORLA_OBJECT_CLASS(Rigidbody2D, Component, 50)

public:
    enum BodyType
    {
        kDynamic = 0,
        kKinematic = 1,
        kStatic = 2,
    };
    enum Interpolation
    {
        kNoInterpolation = 0,
        kInterpolate = 1,
        kExtrapolate = 2,
    };
    enum Constraints
    {
        kFreezePositionX = 1,
        kFreezePositionY = 2,
        kFreezeRotation = 4,
    };

    Rigidbody2D(MemoryLabel label, CreationMode mode);
    ~Rigidbody2D() override;

    // Registers the transform-change handler: a pose set from outside moves the body.
    static void InitializeClass();

    void AwakeAfterLoad(int mode) override;
    void Deactivate(int mode) override;
    void PrepareDestroy() override;

    b2Body* GetBody() const { return m_Body; }
    bool IsBodyActive() const;

    void SetBodyType(int type);
    int GetBodyType() const { return m_BodyType; }
    void SetMass(float mass);
    float GetMass() const { return m_Mass; }
    void SetUseAutoMass(bool automatic);
    bool GetUseAutoMass() const { return m_UseAutoMass; }
    void SetGravityScale(float scale);
    float GetGravityScale() const { return m_GravityScale; }
    void SetInterpolation(int mode);
    int GetInterpolation() const { return m_Interpolation; }
    void SetConstraints(int constraints);
    int GetConstraints() const { return m_Constraints; }
    // The velocities reach the body after the next step (pending changes).
    void SetVelocity(const Vector2f& velocity);
    void SetAngularVelocity(float radiansPerSecond);
    void SetDrag(float linear, float angular);
    float GetLinearDrag() const { return m_LinearDrag; }
    float GetAngularDrag() const { return m_AngularDrag; }

    // Fixed rotation from the constraints; the X and Y constraint joints are rebuilt
    // (left destroyed when keepJoints).
    void UpdateConstraints(bool keepJoints);
    // Tells the joints on the body that it changed and recreates the enabled ones.
    void NotifyJoints();
    // The transform's pose moves the body there (when the manager is not writing it).
    void OnTransformChanged(int mask);

    b2Joint* GetConstraintJoint(int axis) const { return m_ConstraintJoints[axis]; }

    // Mass settings read by the mass reset.
    float m_Mass;
    bool m_UseAutoMass;
    bool m_HasInertia; // m_Inertia replaces the computed inertia
    float m_Inertia;
    bool m_HasCenterOfMass; // m_CenterOfMass replaces the computed centre
    Vector2f m_CenterOfMass;

    Rigidbody2DRecord m_Record;
    ListNode2D<Rigidbody2D> m_BodyListNode;
    int m_BodyListIndex; // 0..63

private:
    void CreateBody();
    void DestroyBody();
    // Rebuilds the colliders of the GameObject's subtree (they move to or from this body).
    void RecreateColliders();

    b2Body* m_Body;
    int m_BodyType;
    float m_GravityScale;
    float m_LinearDrag;
    float m_AngularDrag;
    int m_Interpolation;
    int m_Constraints;
    b2Joint* m_ConstraintJoints[2];
};
