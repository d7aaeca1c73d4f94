// The rigid body component (class 54; this build registers no code for it, tests do): the
// engine's view of a kit dynamic actor, kept consistent with its Transform, constraints,
// kinematic state and interpolation.
#pragma once

#include "Runtime/foundation/math/Quaternion.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/objects/gameobject/Component.h"
#include "Runtime/physics/PhysicsLists.h"

namespace physx {
class PxRigidDynamic;
struct PxVec3;
struct PxQuat;
} // namespace physx

struct PhysicsVehicle;

// Finite components and a length within 0.01 of 1.
bool IsValidRotation(const Quaternionf& rotation);

class Rigidbody : public Component
{
    VORLA_OBJECT_CLASS(Rigidbody, Component, 54)

public:
    enum Constraints
    {
        kFreezePositionX = 2,
        kFreezePositionY = 4,
        kFreezePositionZ = 8,
        kFreezeRotationX = 0x10,
        kFreezeRotationY = 0x20,
        kFreezeRotationZ = 0x40,
    };
    enum Interpolation
    {
        kNoInterpolation = 0,
        kInterpolate = 1,
        kExtrapolate = 2,
    };

    Rigidbody(MemoryLabel label, CreationMode mode);
    ~Rigidbody() override;

    // Creates the actor at the Transform's pose with the GameObject's colliders (active
    // and enabled) and lists it with the manager; Deactivate takes it out. Colliders that
    // stay active when the body goes (it alone was destroyed) are rebuilt on the next
    // body above them, or as static colliders.
    void AwakeAfterLoad(int mode) override;
    void Deactivate(int mode) override;

    physx::PxRigidDynamic* GetActor() const { return m_Actor; }
    BodyNode* GetInterpolationNode() { return m_Interpolation != kNoInterpolation ? &m_InterpolationNode : nullptr; }

    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    Vector3f GetVelocity() const;
    Vector3f GetAngularVelocity() const;
    bool IsSleeping() const;
    Vector3f GetCentreOfMass() const;

    void SetPosition(const Vector3f& position);
    // A rotation failing IsValidRotation is refused with an error and changes nothing.
    void SetRotation(const Quaternionf& rotation);
    void MovePosition(const Vector3f& position);
    void MoveRotation(const Quaternionf& rotation);
    void SetVelocity(const Vector3f& velocity);
    void SetAngularVelocity(const Vector3f& velocity);

    void UpdateMassDistribution();
    void ApplyConstraints();

    float GetMass() const { return m_Mass; }
    void SetMass(float mass);
    int32_t GetConstraints() const { return m_Constraints; }
    void SetConstraints(int32_t constraints) { m_Constraints = constraints; }
    bool GetKinematic() const { return m_Kinematic; }
    void SetKinematic(bool kinematic);
    void SetKinematicTargets(bool enabled) { m_KinematicTargets = enabled; }
    void SetAutomaticMass(bool centre, bool tensor)
    {
        m_AutomaticCentreOfMass = centre;
        m_AutomaticInertiaTensor = tensor;
    }
    int GetInterpolation() const { return m_Interpolation; }
    void SetInterpolation(int mode);
    int32_t GetStateWord() const { return m_State; }
    void SetStateWord(int32_t state) { m_State = state; }
    uint8_t GetCollisionDetection() const { return m_CollisionDetection; }
    // The filter words the body asks of its colliders' shapes: extra pair flags (word0's
    // upper bits) and word2.
    uint32_t GetExtraPairFlags() const { return m_ExtraPairFlags; }
    void SetExtraPairFlags(uint32_t flags) { m_ExtraPairFlags = flags; }
    uint32_t GetFilterWord2() const { return m_FilterWord2; }
    void SetFilterWord2(uint32_t word) { m_FilterWord2 = word; }
    PhysicsVehicle* GetVehicle() const { return m_Vehicle; }
    void SetVehicle(PhysicsVehicle* vehicle) { m_Vehicle = vehicle; }

private:
    void CreateActor();
    void ReleaseActor();
    // The pose (or kinematic target) with the given parts replaced.
    void SetPose(const physx::PxVec3* position, const physx::PxQuat* rotation);
    void MoveTarget(const physx::PxVec3* position, const physx::PxQuat* rotation);

    physx::PxRigidDynamic* m_Actor;
    PhysicsVehicle* m_Vehicle;
    float m_Mass;
    bool m_KinematicTargets;
    bool m_AutomaticInertiaTensor;
    bool m_AutomaticCentreOfMass;
    bool m_Kinematic;
    int32_t m_Constraints;
    uint8_t m_CollisionDetection;
    uint8_t m_Interpolation;
    int32_t m_State;
    uint32_t m_ExtraPairFlags;
    uint32_t m_FilterWord2;
    BodyNode m_WriteBackNode;
    BodyNode m_InterpolationNode;
};

// The collision-detection byte of a body.
uint8_t GetCollisionDetectionFlag(const Rigidbody& body);
