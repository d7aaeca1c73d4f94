#include "Runtime/physics/2d/Box2DAdapter.h"

#include <algorithm>

#include <box2d/b2_contact_manager.h>
#include <box2d/b2_joint.h>
#include <box2d/b2_world.h>

#include "Runtime/physics/2d/Physics2DTuning.h"
#include "Runtime/physics/2d/Physics2DWorld.h"
#include "Runtime/physics/2d/Rigidbody2D.h"

namespace Box2DAdapter {

Joint2D* GetJoint2D(const b2Joint* joint)
{
    return joint != nullptr ? reinterpret_cast<Joint2D*>(const_cast<b2Joint*>(joint)->GetUserData().pointer) : nullptr;
}

b2Fixture* CreateFixture(b2Body* body, const b2FixtureDef& definition, Collider2D* collider)
{
    b2FixtureDef copy = definition;
    copy.userData.pointer = reinterpret_cast<uintptr_t>(collider);
    copy.restitutionThreshold = GetPhysics2DTuning().velocityThreshold;
    // Box2D resets the mass itself for a fixture with density; the caller applies the
    // engine's rule once its fixtures are in place.
    return body->CreateFixture(&copy);
}

void ApplyEngineMass(b2Body* body)
{
    Rigidbody2D* component = GetRigidbody(body);
    if (component == nullptr || body->GetType() != b2_dynamicBody)
        return;
    b2MassData computed;
    body->GetMassData(&computed);
    if (component->m_UseAutoMass)
        component->m_Mass = std::clamp(computed.mass, 0.0001f, 1000000.0f);
    b2MassData data;
    data.mass = component->m_Mass;
    data.center = component->m_HasCenterOfMass ? b2Vec2(component->m_CenterOfMass.x, component->m_CenterOfMass.y)
                                               : computed.center;
    if (body->IsFixedRotation()) {
        data.I = 0.0f;
    } else if (component->m_HasInertia) {
        data.I = component->m_Inertia;
    } else {
        // Box2D reports the inertia about the body origin; scale the part about the centre.
        const float central = computed.I - computed.mass * b2Dot(computed.center, computed.center);
        data.I = computed.mass > 0.0f ? central * (component->m_Mass / computed.mass) : 1.0f;
    }
    // SetMassData takes the inertia about the centre of mass and shifts it itself.
    data.I += data.mass * b2Dot(data.center, data.center);
    body->SetMassData(&data);
}

void ResetMass(b2Body* body)
{
    body->ResetMassData();
    Rigidbody2D* component = GetRigidbody(body);
    if (component == nullptr)
        return;
    ApplyEngineMass(body);
    component->UpdateConstraints(false);
}

void ApplyVelocityThreshold(float threshold)
{
    b2World* world = GetBox2DWorld();
    if (world == nullptr)
        return;
    for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext())
        for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
            fixture->SetRestitutionThreshold(threshold);
}

void FindNewContacts()
{
    if (b2World* world = GetBox2DWorld())
        const_cast<b2ContactManager&>(world->GetContactManager()).FindNewContacts();
}

} // namespace Box2DAdapter
