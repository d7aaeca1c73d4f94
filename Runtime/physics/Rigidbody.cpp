#include "Runtime/physics/Rigidbody.h"

#include <cmath>

#include "Platform/physx/PxRigidActor.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/physics/Collider.h"
#include "Runtime/physics/PhysicsKitMath.h"
#include "Runtime/physics/PhysicsManager.h"
#include "Runtime/physics/PhysicsVehicle.h"
#include "Runtime/physics/PhysicsWorld.h"

// The class registers no code in this build (its id stays described); tests register it.
VORLA_IMPLEMENT_OBJECT_CLASS(Rigidbody)

using physx::PxQuat;
using physx::PxTransform;
using physx::PxVec3;

namespace {

float& Axis(PxVec3& v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

// The nearest body other than leaving on the collider's GameObject or its parents.
Rigidbody* NextBodyAbove(const Collider& collider, const Rigidbody& leaving)
{
    for (Transform* transform = collider.GetTransformPtr(); transform != nullptr; transform = transform->GetParent()) {
        GameObject* gameObject = transform->GetGameObjectPtr();
        if (gameObject == nullptr)
            continue;
        for (size_t i = 0; i < gameObject->GetComponentCount(); ++i) {
            Component* component = gameObject->GetComponentAtIndex(i);
            if (component != nullptr && component != &leaving && IsDerivedFrom(component, Rigidbody::kClassID))
                return static_cast<Rigidbody*>(component);
        }
    }
    return nullptr;
}

// The body went while these colliders stay in the active hierarchy (the body alone was
// destroyed or removed): each one is rebuilt on the next body above it, or on a static
// actor of its own. Colliders leaving with their GameObject are not rebuilt. Ids, not
// pointers: the exit messages sent while the shapes went may have changed the scene.
void RecreateReleasedColliders(const dynamic_array<int32_t>& colliders, const Rigidbody& leaving)
{
    for (int32_t id : colliders) {
        Object* object = Object::IDToPointer(id);
        if (object == nullptr || !IsDerivedFrom(object, Collider::kClassID))
            continue;
        Collider* collider = static_cast<Collider*>(object);
        GameObject* gameObject = collider->GetGameObjectPtr();
        if (gameObject == nullptr || gameObject->isDestroying || !gameObject->IsActive() || !collider->GetEnabled() ||
            collider->GetShape() != nullptr)
            continue;
        collider->Create(NextBodyAbove(*collider, leaving));
    }
}

} // namespace

bool IsValidRotation(const Quaternionf& q)
{
    if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w))
        return false;
    return std::fabs(std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w) - 1.0f) < 0.01f;
}

uint8_t GetCollisionDetectionFlag(const Rigidbody& body)
{
    return body.GetCollisionDetection();
}

Rigidbody::Rigidbody(MemoryLabel label, CreationMode mode)
    : Component(label, mode), m_Actor(nullptr), m_Vehicle(nullptr), m_Mass(1.0f), m_KinematicTargets(true),
      m_AutomaticInertiaTensor(true), m_AutomaticCentreOfMass(true), m_Kinematic(false), m_Constraints(0),
      m_CollisionDetection(1), m_Interpolation(kNoInterpolation), m_State(0), m_ExtraPairFlags(0), m_FilterWord2(0)
{
    m_WriteBackNode.body = this;
    m_InterpolationNode.body = this;
}

Rigidbody::~Rigidbody()
{
    ReleaseActor();
}

void Rigidbody::AwakeAfterLoad(int mode)
{
    Component::AwakeAfterLoad(mode);
    if (m_Actor == nullptr && GetGameObjectPtr() != nullptr && GetGameObjectPtr()->IsActive())
        CreateActor();
}

void Rigidbody::Deactivate(int mode)
{
    ReleaseActor();
    Component::Deactivate(mode);
}

void Rigidbody::CreateActor()
{
    physx::PxPhysics* physics = GetKitPhysics();
    physx::PxScene* scene = GetPhysicsScene();
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (physics == nullptr || scene == nullptr || manager == nullptr)
        return;
    Transform& transform = *GetGameObjectPtr()->GetTransform();
    Vector3f position;
    Quaternionf rotation;
    transform.GetPositionAndRotation(position, rotation);
    m_Actor = physics->createRigidDynamic(PxTransform(ToKit(position), ToKit(rotation)));
    m_Actor->userData = this;
    m_Actor->setSleepThreshold(manager->GetSleepThreshold());
    m_Actor->setSolverIterationCounts(static_cast<uint32_t>(manager->GetSolverIterationCount()),
                                      static_cast<uint32_t>(manager->GetSolverVelocityIterations()));
    m_Actor->setMass(m_Mass);
    if (m_Kinematic)
        m_Actor->setRigidBodyFlag(physx::PxRigidBodyFlag::eKINEMATIC, true);
    scene->addActor(*m_Actor);
    GameObject& gameObject = *GetGameObjectPtr();
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i) {
        Component* component = gameObject.GetComponentAtIndex(i);
        if (component != nullptr && IsDerivedFrom(component, Collider::kClassID)) {
            Collider* collider = static_cast<Collider*>(component);
            if (collider->GetEnabled())
                collider->Create(this);
        }
    }
    UpdateMassDistribution();
    manager->AddBody(m_WriteBackNode, GetInstanceID());
    if (m_Interpolation != kNoInterpolation)
        manager->AddInterpolatedBody(m_InterpolationNode);
}

void Rigidbody::ReleaseActor()
{
    m_WriteBackNode.Unlink();
    m_InterpolationNode.Unlink();
    if (m_Actor == nullptr)
        return;
    physx::PxRigidDynamic* actor = m_Actor;
    dynamic_array<int32_t> released(kMemLabelTempAlloc);
    if (GetKitPhysics() != nullptr) {
        // The colliders let go of their shapes first; the actor takes none with it.
        physx::PxShape* shape = nullptr;
        while (actor->getShapes(&shape, 1) == 1) {
            Collider* collider = static_cast<Collider*>(shape->userData);
            if (collider != nullptr && collider->GetShape() == shape) {
                released.push_back(collider->GetInstanceID());
                collider->ReleaseShape();
            } else {
                shape->release();
            }
        }
        m_Actor = nullptr;
        actor->release();
    }
    m_Actor = nullptr;
    RecreateReleasedColliders(released, *this);
}

void Rigidbody::SetMass(float mass)
{
    m_Mass = mass;
    if (m_Actor != nullptr)
        UpdateMassDistribution();
}

void Rigidbody::SetKinematic(bool kinematic)
{
    m_Kinematic = kinematic;
    if (m_Actor != nullptr) {
        m_Actor->setRigidBodyFlag(physx::PxRigidBodyFlag::eKINEMATIC, kinematic);
        UpdateMassDistribution();
    }
}

void Rigidbody::SetInterpolation(int mode)
{
    m_Interpolation = static_cast<uint8_t>(mode);
    PhysicsManager* manager = GetPhysicsManagerPtr();
    if (mode == kNoInterpolation)
        m_InterpolationNode.Unlink();
    else if (m_Actor != nullptr && manager != nullptr && !m_InterpolationNode.IsLinked())
        manager->AddInterpolatedBody(m_InterpolationNode);
}

Vector3f Rigidbody::GetPosition() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->getGlobalPose().p) : Vector3f();
}

Quaternionf Rigidbody::GetRotation() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->getGlobalPose().q) : Quaternionf();
}

Vector3f Rigidbody::GetVelocity() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->getLinearVelocity()) : Vector3f();
}

Vector3f Rigidbody::GetAngularVelocity() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->getAngularVelocity()) : Vector3f();
}

bool Rigidbody::IsSleeping() const
{
    return m_Actor != nullptr && m_Actor->isSleeping();
}

Vector3f Rigidbody::GetCentreOfMass() const
{
    return m_Actor != nullptr ? FromKit(m_Actor->getCMassLocalPose().p) : Vector3f();
}

void Rigidbody::SetPose(const PxVec3* position, const PxQuat* rotation)
{
    if (m_Actor == nullptr)
        return;
    PxTransform pose = m_Actor->getGlobalPose();
    if (position != nullptr)
        pose.p = *position;
    if (rotation != nullptr)
        pose.q = *rotation;
    if (m_Kinematic) {
        MoveTarget(position, rotation);
        m_State &= ~1;
    } else if (m_Interpolation != kNoInterpolation) {
        m_InterpolationNode.skip = 1;
    }
    m_Actor->setGlobalPose(pose);
}

void Rigidbody::MoveTarget(const PxVec3* position, const PxQuat* rotation)
{
    if (m_Actor == nullptr || !m_KinematicTargets)
        return;
    PxTransform target;
    if (!m_Actor->getKinematicTarget(target))
        target = m_Actor->getGlobalPose();
    if (position != nullptr)
        target.p = *position;
    if (rotation != nullptr)
        target.q = *rotation;
    m_Actor->setKinematicTarget(target);
}

void Rigidbody::SetPosition(const Vector3f& position)
{
    const PxVec3 p = ToKit(position);
    SetPose(&p, nullptr);
}

void Rigidbody::SetRotation(const Quaternionf& rotation)
{
    if (!IsValidRotation(rotation)) {
        ErrorStringObject("Rotation quaternions must be unit length.", GetInstanceID());
        return;
    }
    const PxQuat q = ToKit(rotation);
    SetPose(nullptr, &q);
}

void Rigidbody::MovePosition(const Vector3f& position)
{
    const PxVec3 p = ToKit(position);
    MoveTarget(&p, nullptr);
}

void Rigidbody::MoveRotation(const Quaternionf& rotation)
{
    const PxQuat q = ToKit(rotation);
    MoveTarget(nullptr, &q);
}

void Rigidbody::SetVelocity(const Vector3f& velocity)
{
    if (m_Actor == nullptr)
        return;
    PxVec3 v = ToKit(velocity);
    for (int axis = 0; axis < 3; ++axis)
        if (m_Constraints & (kFreezePositionX << axis))
            Axis(v, axis) = 0.0f;
    m_Actor->setLinearVelocity(v);
}

void Rigidbody::SetAngularVelocity(const Vector3f& velocity)
{
    if (m_Actor == nullptr)
        return;
    PxVec3 v = ToKit(velocity);
    for (int axis = 0; axis < 3; ++axis)
        if (m_Constraints & (kFreezeRotationX << axis))
            Axis(v, axis) = 0.0f;
    m_Actor->setAngularVelocity(v);
}

void Rigidbody::UpdateMassDistribution()
{
    if (m_Actor == nullptr)
        return;
    if (m_Kinematic) {
        m_Actor->setMass(m_Mass);
        return;
    }
    if (m_AutomaticCentreOfMass || m_AutomaticInertiaTensor) {
        const uint32_t count = m_Actor->getNbShapes();
        bool solid = false;
        for (uint32_t i = 0; i < count; ++i) {
            physx::PxShape* shape = nullptr;
            m_Actor->getShapes(&shape, 1, i);
            solid = solid || (shape->getFlags() & physx::PxShapeFlag::eTRIGGER_SHAPE) == 0;
        }
        if (solid) {
            const PxTransform centre = m_Actor->getCMassLocalPose();
            const PxVec3 tensor = m_Actor->getMassSpaceInertiaTensor();
            physx::PxRigidBodyExt::updateMassAndInertia(*m_Actor, m_Mass, m_AutomaticCentreOfMass ? nullptr : &centre.p,
                                                        false);
            if (!m_AutomaticInertiaTensor) {
                PxTransform pose = m_Actor->getCMassLocalPose();
                pose.q = centre.q;
                m_Actor->setCMassLocalPose(pose);
                m_Actor->setMassSpaceInertiaTensor(tensor);
            }
            if (m_Vehicle != nullptr)
                UpdateWheelSprungMasses(*this, *m_Vehicle, m_Mass);
            if (m_Constraints != 0)
                ApplyConstraints();
            return;
        }
        if (m_AutomaticCentreOfMass)
            m_Actor->setCMassLocalPose(PxTransform(PxVec3(), m_Actor->getCMassLocalPose().q));
        if (m_AutomaticInertiaTensor) {
            m_Actor->setMass(m_Mass);
            m_Actor->setMassSpaceInertiaTensor(PxVec3(1.0f, 1.0f, 1.0f));
            if (m_Constraints != 0)
                ApplyConstraints();
        }
    }
    if (m_Vehicle != nullptr)
        UpdateWheelSprungMasses(*this, *m_Vehicle, m_Mass);
}

void Rigidbody::ApplyConstraints()
{
    if (m_Actor == nullptr || GetGameObjectPtr() == nullptr)
        return;
    const PxTransform c = m_Actor->getCMassLocalPose();
    Vector3f position;
    Quaternionf rotation;
    GetGameObjectPtr()->GetTransform()->GetPositionAndRotation(position, rotation);
    const PxTransform t(ToKit(position), ToKit(rotation));
    const PxTransform p = m_Actor->getGlobalPose();
    PxVec3 velocity = m_Actor->getLinearVelocity();
    PxVec3 fromTransform = t.p + t.q.rotate(c.p);
    PxVec3 centre = p.p + p.q.rotate(c.p);
    for (int axis = 0; axis < 3; ++axis) {
        if (m_Constraints & (kFreezePositionX << axis)) {
            Axis(centre, axis) = Axis(fromTransform, axis);
            Axis(velocity, axis) = 0.0f;
        }
    }
    if (!m_Kinematic)
        m_Actor->setLinearVelocity(velocity, false);
    if (m_Constraints & (kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ)) {
        const PxQuat frame = p.q * c.q;
        PxVec3 w = frame.rotateInv(m_Actor->getAngularVelocity());
        PxVec3 tensor = m_Actor->getMassSpaceInertiaTensor();
        bool changed = false;
        for (int axis = 0; axis < 3; ++axis) {
            if ((m_Constraints & (kFreezeRotationX << axis)) && Axis(tensor, axis) > 0.0f) {
                Axis(tensor, axis) = 0.0f;
                Axis(w, axis) = 0.0f;
                changed = true;
            }
        }
        if (changed) {
            m_Actor->setMassSpaceInertiaTensor(tensor);
            if (!m_Kinematic)
                m_Actor->setAngularVelocity(frame.rotate(w), true);
        }
    }
    m_Actor->setGlobalPose(PxTransform(centre - p.q.rotate(c.p), p.q), false);
}
