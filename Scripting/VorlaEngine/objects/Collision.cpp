#include "Scripting/VorlaEngine/objects/Collision.h"

#include "Platform/tarnic/TarnicBox.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace VorlaEngine {

Ref<Transform> Collision::get_transform()
{
    if (Object::op_Inequality(m_Rigidbody, nullptr))
        return m_Rigidbody->get_transform();
    return m_Collider->get_transform();
}

Ref<Component> Collision::get_other()
{
    if (Object::op_Inequality(m_Rigidbody, nullptr))
        return Ref<Component>(m_Rigidbody.Get());
    return Ref<Component>(m_Collider.Get());
}

Ref<System::Collections::IEnumerator> Collision::GetEnumerator()
{
    // Fails like the array's own enumerator would on null contacts.
    m_Contacts->get_Length();
    return Ref<System::Collections::IEnumerator>(TarnicNew<ContactEnumerator>(m_Contacts));
}

Ref<System::Object> Collision::ContactEnumerator::get_Current()
{
    return Ref<System::Object>(TarnicBox(m_Contacts[m_Index]));
}

bool Collision::ContactEnumerator::MoveNext()
{
    if (m_Index + 1 >= m_Contacts->get_Length())
        return false;
    ++m_Index;
    return true;
}

} // namespace VorlaEngine

using VorlaEngine::Collision;

TARNIC_DEFINE_CLASS(VorlaEngine::Collision, "VorlaEngine", "Collision", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, Collision, m_Impulse, kTarnicFieldPrivate);
    TARNIC_FIELD(b, Collision, m_RelativeVelocity, kTarnicFieldPrivate);
    TARNIC_FIELD(b, Collision, m_Rigidbody, kTarnicFieldPrivate);
    TARNIC_FIELD(b, Collision, m_Collider, kTarnicFieldPrivate);
    TARNIC_FIELD(b, Collision, m_Contacts, kTarnicFieldPrivate);
    TARNIC_METHOD(b, Collision, get_relativeVelocity);
    TARNIC_METHOD(b, Collision, get_rigidbody);
    TARNIC_METHOD(b, Collision, get_collider);
    TARNIC_METHOD(b, Collision, get_contacts);
    TARNIC_METHOD(b, Collision, get_impulse);
    TARNIC_METHOD(b, Collision, get_transform);
    TARNIC_METHOD(b, Collision, get_other);
    TARNIC_METHOD(b, Collision, GetEnumerator);
    TARNIC_METHOD(b, Collision, get_legacyImpactForce);
    TARNIC_METHOD(b, Collision, get_legacyFrictionForce);
})
TARNIC_DEFINE_CLASS(VorlaEngine::Collision::ContactEnumerator, "VorlaEngine", "ContactEnumerator",
                    [](TarnicClassBuilder& b) {
                        TARNIC_IMPLEMENTS(b, Collision::ContactEnumerator, System::Collections::IEnumerator);
                        b.DeclaringClass(&Collision::StaticClass);
                        b.Field("m_Contacts", &Collision::ContactEnumerator::m_Contacts, kTarnicFieldPrivate);
                        b.Field("m_Index", &Collision::ContactEnumerator::m_Index, kTarnicFieldPrivate);
                        TARNIC_VIRTUAL_METHOD(b, Collision::ContactEnumerator, get_Current);
                        TARNIC_VIRTUAL_METHOD(b, Collision::ContactEnumerator, MoveNext);
                        TARNIC_VIRTUAL_METHOD(b, Collision::ContactEnumerator, Reset);
                    })
