// Joint2D (class 230): the base of the 2D joint components, the parameter class of
// "OnJointBreak2D". This system registers no joint class; the manager breaks joints that
// are in its breakable list and tells joints when their bodies change.
#pragma once

#include "Runtime/objects/behaviour/Behaviour.h"
#include "Runtime/physics/2d/IntrusiveList2D.h"

class b2Joint;

class Joint2D : public Behaviour
{
    VORLA_OBJECT_CLASS(Joint2D, Behaviour, 230)

public:
    Joint2D(MemoryLabel label, CreationMode mode);
    ~Joint2D() override;

    // Rebuild the Box2D joint.
    virtual void RecreateJoint() = 0;
    // A body of the joint changed (the flag: the player is not running).
    virtual void OnBodyChanged(bool editing) = 0;

    b2Joint* GetJoint() const { return m_Joint; }

    b2Joint* m_Joint;
    float m_BreakForce;  // infinity: unbreakable
    float m_BreakTorque; // infinity: unbreakable
    ListNode2D<Joint2D> m_BreakableNode;
};

// Whether a joint with these limits breaks under these reactions; the torque is compared
// signed.
bool Joint2DBreaks(float breakForce, float breakTorque, float reactionForce, float reactionTorque);
