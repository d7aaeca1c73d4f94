// The thin layer over the stock Box2D library: what the engine needs of it beyond its
// public interface (the engine's mass rule after every fixture or type change, the
// velocity threshold on every fixture, finding new contacts at once) and the user-data
// casts between Box2D objects and their components.
#pragma once

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>

class Collider2D;
class Rigidbody2D;
class Joint2D;

namespace Box2DAdapter {

inline Rigidbody2D* GetRigidbody(const b2Body* body)
{
    return body != nullptr ? reinterpret_cast<Rigidbody2D*>(const_cast<b2Body*>(body)->GetUserData().pointer) : nullptr;
}
inline Collider2D* GetCollider(const b2Fixture* fixture)
{
    return fixture != nullptr ? reinterpret_cast<Collider2D*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer)
                              : nullptr;
}
Joint2D* GetJoint2D(const b2Joint* joint);

// A fixture on the body with the collider as user data and the pushed velocity threshold;
// the body's mass is not reset (see ResetMass).
b2Fixture* CreateFixture(b2Body* body, const b2FixtureDef& definition, Collider2D* collider);
// Box2D's own reset, then the engine's rule when the body belongs to a rigid body: its mass
// settings through SetMassData, then Rigidbody2D::UpdateConstraints.
void ResetMass(b2Body* body);
// The engine's rule alone (after Box2D reset the mass data itself).
void ApplyEngineMass(b2Body* body);
// Every fixture of the world takes the threshold.
void ApplyVelocityThreshold(float threshold);
// The contact manager pairs new proxies now instead of in the next step.
void FindNewContacts();

} // namespace Box2DAdapter
