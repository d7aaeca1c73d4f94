#include "Runtime/physics/2d/Rigidbody2D.h"

#include <algorithm>
#include <cmath>

#include <box2d/b2_body.h>
#include <box2d/b2_joint.h>
#include <box2d/b2_wheel_joint.h>
#include <box2d/b2_world.h>

#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/physics/2d/Box2DAdapter.h"
#include "Runtime/physics/2d/Collider2D.h"
#include "Runtime/physics/2d/Joint2D.h"
#include "Runtime/physics/2d/Physics2DGeometry.h"
#include "Runtime/physics/2d/Physics2DManager.h"
#include "Runtime/physics/2d/Physics2DWorld.h"

VORLA_IMPLEMENT_OBJECT_CLASS(Rigidbody2D)

namespace {

b2BodyType ToBox2DType(int type)
{
    switch (type) {
    case Rigidbody2D::kKinematic:
        return b2_kinematicBody;
    case Rigidbody2D::kStatic:
        return b2_staticBody;
    default:
        return b2_dynamicBody;
    }
}

void OnTransformChangedHandler(Object* receiver, int, MessagePayload* data)
{
    static_cast<Rigidbody2D*>(receiver)->OnTransformChanged(data != nullptr ? data->intValue : 0);
}

// The colliders of the subtree, gathered before any is rebuilt (a rebuild may change
// nothing of the hierarchy, but the list is read once either way).
void CollectColliders(Transform& root, dynamic_array<Collider2D*>& out)
{
    GameObject* gameObject = root.GetGameObjectPtr();
    if (gameObject != nullptr)
        for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
            if (IsDerivedFrom(gameObject->GetComponentClassIDAtIndex(i), Collider2D::kClassID))
                out.push_back(static_cast<Collider2D*>(gameObject->GetComponentAtIndex(i)));
    for (size_t i = 0; i < root.GetChildCount(); ++i)
        CollectColliders(*root.GetChild(i), out);
}

} // namespace

Rigidbody2D::Rigidbody2D(MemoryLabel label, CreationMode mode)
    : Component(label, mode), m_Mass(1.0f), m_UseAutoMass(false), m_HasInertia(false), m_Inertia(0.0f),
      m_HasCenterOfMass(false), m_CenterOfMass(0.0f, 0.0f), m_BodyListIndex(0), m_Body(nullptr), m_BodyType(kDynamic),
      m_GravityScale(1.0f), m_LinearDrag(0.0f), m_AngularDrag(0.05f), m_Interpolation(kNoInterpolation),
      m_Constraints(0), m_ConstraintJoints{nullptr, nullptr}
{
    m_Record.owner = this;
    m_Record.links.owner = &m_Record;
    m_BodyListNode.owner = this;
}

Rigidbody2D::~Rigidbody2D()
{
    DestroyBody();
}

void Rigidbody2D::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnTransformChanged, &OnTransformChangedHandler,
                           kOnTransformChanged.parameterClassID);
}

void Rigidbody2D::AwakeAfterLoad(int mode)
{
    Component::AwakeAfterLoad(mode);
    if (m_Body == nullptr && m_GameObject != nullptr && m_GameObject->IsActive())
        CreateBody();
}

void Rigidbody2D::Deactivate(int mode)
{
    Component::Deactivate(mode);
    DestroyBody();
}

void Rigidbody2D::PrepareDestroy()
{
    Component::PrepareDestroy();
    DestroyBody();
}

bool Rigidbody2D::IsBodyActive() const
{
    return m_Body != nullptr && m_Body->IsEnabled();
}

void Rigidbody2D::CreateBody()
{
    b2World* world = GetBox2DWorld();
    Transform* transform = GetTransformPtr();
    if (world == nullptr || transform == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    b2BodyDef definition;
    definition.type = ToBox2DType(m_BodyType);
    definition.position.Set(position.x, position.y);
    definition.angle = ZAngleOfRotation(rotation);
    definition.gravityScale = m_GravityScale;
    definition.linearDamping = m_LinearDrag;
    definition.angularDamping = m_AngularDrag;
    definition.fixedRotation = (m_Constraints & kFreezeRotation) != 0;
    definition.userData.pointer = reinterpret_cast<uintptr_t>(this);
    m_Body = world->CreateBody(&definition);
    m_Record.simulatedPosition = m_Record.writtenPosition = m_Record.startPosition = position;
    m_Record.simulatedRotation = m_Record.writtenRotation = m_Record.startRotation = rotation;
    m_Record.poseValid = false;
    if (Physics2DManager* manager = GetCurrentPhysics2DManager())
        manager->AddBody(*this);
    RecreateColliders();
    Box2DAdapter::ResetMass(m_Body);
}

void Rigidbody2D::DestroyBody()
{
    if (m_Body == nullptr)
        return;
    b2World* world = GetBox2DWorld();
    if (Physics2DManager* manager = GetCurrentPhysics2DManager())
        manager->RemoveBody(*this);
    m_Record.links.Unlink();
    if (world == nullptr) {
        m_Body = nullptr;
        return;
    }
    for (b2Joint*& joint : m_ConstraintJoints) {
        if (joint != nullptr)
            world->DestroyJoint(joint);
        joint = nullptr;
    }
    // The colliders on the body let go of their fixtures first; afterwards they find their
    // new body (an ancestor's or the ground) unless they are leaving too.
    dynamic_array<Collider2D*> colliders(kMemLabelTempAlloc);
    for (b2Fixture* fixture = m_Body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext()) {
        Collider2D* collider = Box2DAdapter::GetCollider(fixture);
        if (collider != nullptr && std::find(colliders.begin(), colliders.end(), collider) == colliders.end())
            colliders.push_back(collider);
    }
    // Box2D destroys the joints of a body with it; the joint components let go of theirs
    // first, so that none keeps a pointer into the destroyed body.
    dynamic_array<Joint2D*> joints(kMemLabelTempAlloc);
    for (b2JointEdge* edge = m_Body->GetJointList(); edge != nullptr; edge = edge->next)
        if (Joint2D* joint = Box2DAdapter::GetJoint2D(edge->joint))
            if (std::find(joints.begin(), joints.end(), joint) == joints.end())
                joints.push_back(joint);
    for (Joint2D* joint : joints) {
        if (joint->m_Joint != nullptr)
            world->DestroyJoint(joint->m_Joint);
        joint->m_Joint = nullptr;
        joint->m_BreakableNode.Unlink();
    }
    b2Body* body = m_Body;
    // A GameObject switching off ends its contacts silently; a body removed from an active
    // one reports them (they begin again on the colliders' new body without a new enter).
    const bool reportExit = m_GameObject != nullptr && m_GameObject->IsActive();
    for (Collider2D* collider : colliders)
        collider->DestroyShapes(reportExit);
    m_Body = nullptr;
    world->DestroyBody(body);
    for (Collider2D* collider : colliders)
        collider->Recreate(true, 0);
    for (Joint2D* joint : joints)
        joint->OnBodyChanged(!IsPlayerRunning());
}

void Rigidbody2D::RecreateColliders()
{
    Transform* transform = GetTransformPtr();
    if (transform == nullptr)
        return;
    dynamic_array<Collider2D*> colliders(kMemLabelTempAlloc);
    CollectColliders(*transform, colliders);
    for (Collider2D* collider : colliders)
        collider->Recreate(true, 0);
}

void Rigidbody2D::SetBodyType(int type)
{
    m_BodyType = type;
    if (m_Body == nullptr)
        return;
    m_Body->SetType(ToBox2DType(type));
    Box2DAdapter::ResetMass(m_Body);
}

void Rigidbody2D::SetMass(float mass)
{
    m_Mass = mass;
    m_UseAutoMass = false;
    if (m_Body != nullptr)
        Box2DAdapter::ResetMass(m_Body);
}

void Rigidbody2D::SetUseAutoMass(bool automatic)
{
    m_UseAutoMass = automatic;
    if (m_Body != nullptr)
        Box2DAdapter::ResetMass(m_Body);
}

void Rigidbody2D::SetGravityScale(float scale)
{
    m_GravityScale = scale;
    if (m_Body != nullptr)
        m_Body->SetGravityScale(scale);
}

void Rigidbody2D::SetInterpolation(int mode)
{
    m_Interpolation = mode;
    if (Physics2DManager* manager = GetCurrentPhysics2DManager())
        manager->MarkInterpolationListStale();
}

void Rigidbody2D::SetConstraints(int constraints)
{
    m_Constraints = constraints;
    if (m_Body != nullptr)
        Box2DAdapter::ResetMass(m_Body);
}

void Rigidbody2D::SetVelocity(const Vector2f& velocity)
{
    m_Record.pendingVelocity = velocity;
    m_Record.hasPendingVelocity = true;
}

void Rigidbody2D::SetAngularVelocity(float radiansPerSecond)
{
    m_Record.pendingAngularVelocity = radiansPerSecond;
    m_Record.hasPendingAngularVelocity = true;
}

void Rigidbody2D::SetDrag(float linear, float angular)
{
    m_LinearDrag = linear;
    m_AngularDrag = angular;
    if (m_Body != nullptr) {
        m_Body->SetLinearDamping(linear);
        m_Body->SetAngularDamping(angular);
    }
}

void Rigidbody2D::UpdateConstraints(bool keepJoints)
{
    if (m_Body == nullptr)
        return;
    b2World* world = GetBox2DWorld();
    const bool fixedRotation = (m_Constraints & kFreezeRotation) != 0;
    if (m_Body->IsFixedRotation() != fixedRotation) {
        // Box2D resets the mass data when the flag changes; the engine's rule follows.
        m_Body->SetFixedRotation(fixedRotation);
        Box2DAdapter::ApplyEngineMass(m_Body);
    }
    for (b2Joint*& joint : m_ConstraintJoints) {
        if (joint != nullptr)
            world->DestroyJoint(joint);
        joint = nullptr;
    }
    if (!IsPlayerRunning())
        Box2DAdapter::FindNewContacts();
    if (keepJoints)
        return;
    const b2Vec2 axes[2] = {b2Vec2(0.0f, 1.0f), b2Vec2(1.0f, 0.0f)};
    for (int axis = 0; axis < 2; ++axis) {
        if ((m_Constraints & (1 << axis)) == 0)
            continue;
        b2WheelJointDef definition;
        definition.Initialize(GetGroundBody(), m_Body, m_Body->GetWorldCenter(), axes[axis]);
        definition.collideConnected = true;
        definition.enableMotor = false;
        b2LinearStiffness(definition.stiffness, definition.damping, 0.0f, 0.7f, definition.bodyA, definition.bodyB);
        m_ConstraintJoints[axis] = world->CreateJoint(&definition);
    }
}

void Rigidbody2D::NotifyJoints()
{
    if (m_Body == nullptr)
        return;
    // Gathered first: recreating a joint changes the body's joint list.
    dynamic_array<Joint2D*> joints(kMemLabelTempAlloc);
    for (b2JointEdge* edge = m_Body->GetJointList(); edge != nullptr; edge = edge->next)
        if (Joint2D* joint = Box2DAdapter::GetJoint2D(edge->joint))
            joints.push_back(joint);
    for (Joint2D* joint : joints) {
        joint->OnBodyChanged(!IsPlayerRunning());
        GameObject* gameObject = joint->GetGameObjectPtr();
        if (gameObject != nullptr && gameObject->IsActive() && joint->GetEnabled())
            joint->RecreateJoint();
    }
}

void Rigidbody2D::OnTransformChanged(int mask)
{
    (void)mask;
    Transform* transform = GetTransformPtr();
    if (m_Body == nullptr || m_Record.writing || transform == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    m_Body->SetTransform(b2Vec2(position.x, position.y), ZAngleOfRotation(rotation));
    m_Body->SetAwake(true);
    m_Record.simulatedPosition = m_Record.writtenPosition = position;
    m_Record.simulatedRotation = m_Record.writtenRotation = rotation;
    m_Record.poseValid = false;
}
