// The base of the joint components (class 57; this build registers no code for it, tests
// do): a kit joint between the GameObject's body and a connected body (or the world),
// which breaks above its break force and is then destroyed after "OnJointBreak".
#pragma once

#include "Runtime/objects/gameobject/Component.h"

namespace physx {
class PxJoint;
}

class Rigidbody;

class Joint : public Component
{
    VORLA_OBJECT_CLASS(Joint, Component, 57)

public:
    Joint(MemoryLabel label, CreationMode mode) : Component(label, mode) {}
    ~Joint() override;

    // Joins the body to connected (null: the world); the kit joint's user data is this.
    void CreateKitJoint(Rigidbody& body, Rigidbody* connected);
    void ReleaseKitJoint();
    physx::PxJoint* GetKitJoint() const { return m_Joint; }
    void Deactivate(int mode) override;

    float breakForce = 3.4e38f;
    // The force the joint broke with, stored before "OnJointBreak".
    float brokenForce = 0.0f;

private:
    physx::PxJoint* m_Joint = nullptr;
};
