// VorlaEngine.Collision: a contact handed to "OnCollisionEnter" and its kin, made and filled
// by the 3D physics module from the recipient's side: the other party's body and collider,
// the relative velocity and the contacts.
#pragma once

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/collections/TarnicEnumerable.h"
#include "Scripting/VorlaEngine/physics/ContactPoint.h"

namespace VorlaEngine {

class Collision : public System::Object
{
    TARNIC_CLASS(Collision, System::Object)

    // Walks the contacts array, each contact boxed.
    class ContactEnumerator final : public System::Object, public virtual System::Collections::IEnumerator
    {
        TARNIC_CLASS_WITH_CTORS(ContactEnumerator, System::Object)
        explicit ContactEnumerator(Ref<Array<ContactPoint>> contacts) : m_Contacts(contacts), m_Index(-1) {}

        Ref<System::Object> get_Current() override;
        bool MoveNext() override;
        void Reset() override { m_Index = -1; }

        Ref<Array<ContactPoint>> m_Contacts;
        int32_t m_Index;
    };

    Vector3 m_Impulse;
    Vector3 m_RelativeVelocity;
    Ref<Rigidbody> m_Rigidbody;
    Ref<Collider> m_Collider;
    Ref<Array<ContactPoint>> m_Contacts;

    Vector3 get_relativeVelocity() { return m_RelativeVelocity; }
    Ref<Rigidbody> get_rigidbody() { return m_Rigidbody; }
    Ref<Collider> get_collider() { return m_Collider; }
    Ref<Array<ContactPoint>> get_contacts() { return m_Contacts; }
    Vector3 get_impulse() { return m_Impulse; }
    // The body's Transform, else the collider's (a null collider throws).
    Ref<Transform> get_transform();
    // Obsolete: "Please use Collision.rigidbody, Collision.transform or Collision.collider
    // instead". The body when there is one, else the collider.
    Ref<Component> get_other();
    // The contacts' enumerator (null contacts throw).
    Ref<System::Collections::IEnumerator> GetEnumerator();
    // Obsolete: "Use Collision.relativeVelocity instead.".
    Vector3 get_legacyImpactForce() { return m_RelativeVelocity; }
    // Obsolete: always zero.
    Vector3 get_legacyFrictionForce() { return Vector3::get_zero(); }
};

} // namespace VorlaEngine
