// VorlaEngine.Collision2D: a contact handed to "OnCollisionEnter2D" and its kin, made and
// filled by the 2D physics module from the recipient's side.
#pragma once

#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/physics/ContactPoint.h"

namespace VorlaEngine {

class Collision2D : public System::Object
{
    TARNIC_CLASS(Collision2D, System::Object)

    Ref<Rigidbody2D> m_Rigidbody;
    Ref<Collider2D> m_Collider;
    Ref<Array<ContactPoint2D>> m_Contacts;
    Vector2 m_RelativeVelocity;
    bool m_Enabled;

    bool get_enabled() { return m_Enabled; }
    Ref<Rigidbody2D> get_rigidbody() { return m_Rigidbody; }
    Ref<Collider2D> get_collider() { return m_Collider; }
    Ref<Array<ContactPoint2D>> get_contacts() { return m_Contacts; }
    Vector2 get_relativeVelocity() { return m_RelativeVelocity; }
    // Of the body when there is one, else of the collider.
    Ref<Transform> get_transform();
    Ref<GameObject> get_gameObject();
};

} // namespace VorlaEngine
