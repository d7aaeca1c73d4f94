#include "Scripting/VorlaEngine/physics/Colliders.h"

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"

namespace VorlaEngine {

Ref<Rigidbody> Collider::get_attachedRigidbody()
{
    typedef Rigidbody* (*Native)(Collider*);
    return TARNIC_ICALL(Native, "VorlaEngine.Collider::get_attachedRigidbody()")(this);
}

Ref<Rigidbody2D> Collider2D::get_attachedRigidbody()
{
    typedef Rigidbody2D* (*Native)(Collider2D*);
    return TARNIC_ICALL(Native, "VorlaEngine.Collider2D::get_attachedRigidbody()")(this);
}

} // namespace VorlaEngine

TARNIC_DEFINE_CLASS(VorlaEngine::Rigidbody, "VorlaEngine", "Rigidbody", TarnicNoMembers)
TARNIC_DEFINE_CLASS(VorlaEngine::Rigidbody2D, "VorlaEngine", "Rigidbody2D", TarnicNoMembers)
TARNIC_DEFINE_CLASS(VorlaEngine::Collider, "VorlaEngine", "Collider",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, VorlaEngine::Collider, get_attachedRigidbody); })
TARNIC_DEFINE_CLASS(VorlaEngine::CharacterController, "VorlaEngine", "CharacterController", TarnicNoMembers)
TARNIC_DEFINE_CLASS(VorlaEngine::Collider2D, "VorlaEngine", "Collider2D",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, VorlaEngine::Collider2D, get_attachedRigidbody); })
