// VorlaEngine.Collider and VorlaEngine.Collider2D with the body each is attached to, and the
// class shells of the bodies and the character controller, so that the engine can make
// wrappers of them.
#pragma once

#include "Scripting/VorlaEngine/objects/Behaviour.h"
#include "Scripting/VorlaEngine/objects/Component.h"

namespace VorlaEngine {

class Rigidbody : public Component
{
    TARNIC_CLASS(Rigidbody, Component)
};

class Rigidbody2D : public Component
{
    TARNIC_CLASS(Rigidbody2D, Component)
};

class Collider : public Component
{
    TARNIC_CLASS(Collider, Component)

    // The body on the collider's GameObject or the nearest parent's; null when none.
    Ref<Rigidbody> get_attachedRigidbody();
};

class CharacterController : public Collider
{
    TARNIC_CLASS(CharacterController, Collider)
};

class Collider2D : public Behaviour
{
    TARNIC_CLASS(Collider2D, Behaviour)

    // The body of the collider's fixture, else the first body on its GameObject or up its
    // parents; null when none.
    Ref<Rigidbody2D> get_attachedRigidbody();
};

} // namespace VorlaEngine
