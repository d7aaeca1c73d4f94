#include "Runtime/physics/Joint.h"

#include "Platform/physx/PxRigidActor.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/physics/PhysicsWorld.h"
#include "Runtime/physics/Rigidbody.h"

VORLA_IMPLEMENT_ABSTRACT_OBJECT_CLASS(Joint)

Joint::~Joint()
{
    ReleaseKitJoint();
}

void Joint::CreateKitJoint(Rigidbody& body, Rigidbody* connected)
{
    ReleaseKitJoint();
    physx::PxPhysics* physics = GetKitPhysics();
    physx::PxScene* scene = GetPhysicsScene();
    if (physics == nullptr || scene == nullptr || body.GetActor() == nullptr)
        return;
    m_Joint =
        physx::PxFixedJointCreate(*physics, body.GetActor(), connected != nullptr ? connected->GetActor() : nullptr);
    if (m_Joint == nullptr)
        return;
    m_Joint->userData = this;
    m_Joint->setBreakForce(breakForce, breakForce);
    scene->addJoint(*m_Joint);
}

void Joint::ReleaseKitJoint()
{
    if (m_Joint != nullptr && GetKitPhysics() != nullptr)
        m_Joint->release();
    m_Joint = nullptr;
}

void Joint::Deactivate(int mode)
{
    ReleaseKitJoint();
    Component::Deactivate(mode);
}
