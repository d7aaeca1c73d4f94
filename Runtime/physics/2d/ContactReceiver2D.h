// ContactReceiver2D: the interface of a component that takes the contacts of the colliders
// on its GameObject (a collider marked used-by-receiver sends them here). This system
// registers no receiver; a component class derives from Behaviour and from this interface.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/physics/2d/IntrusiveList2D.h"

class b2Body;
class b2Contact;
class b2Fixture;
class Collider2D;

// A contact seen from one of its colliders (self).
struct ContactEntry2D
{
    b2Body* selfBody;
    Collider2D* selfCollider;
    b2Fixture* selfFixture;
    int32_t selfChildIndex;
    b2Body* otherBody;
    Collider2D* otherCollider;
    b2Fixture* otherFixture;
    int32_t otherChildIndex;
    b2Contact* contact;
    uint8_t selfIsFixtureA;
};

class ContactReceiver2D
{
public:
    ContactReceiver2D();
    virtual ~ContactReceiver2D();

    virtual void OnContactBegin(const ContactEntry2D& entry) = 0;
    virtual void OnContactPreSolve(const ContactEntry2D& entry) = 0;
    // Once per world step while the receiver holds contacts.
    virtual void Step(float dt) = 0;
    virtual bool StoresContacts() = 0;
    virtual bool RejectsAllCollisions() = 0;

    // Whether the receiver is enabled (the component's enabled state).
    virtual bool IsReceiverEnabled() const = 0;

    dynamic_array<ContactEntry2D> m_Contacts;
    bool m_UseColliderMask;
    uint32_t m_ColliderMask;
    ListNode2D<ContactReceiver2D> m_ReceiverNode; // the manager's contact receivers
};
