// Game.InGame.Collider: one hit shape of the collision system in the play field's x-y plane,
// a circle or a turned box. An owner takes it from the system, writes its centre every frame
// and disables it when done; the system's next sweep of its list takes it back.
#pragma once

#include <cstdint>

#include "Game/InGame/collision/ICollisionOwner.h"
#include "Game/framework/actors/ObjectId.h"
#include "Platform/tarnic/TarnicRef.h"
#include "Platform/tarnic/delegates/TarnicDelegate.h"
#include "Scripting/VorlaEngine/math/Vector2.h"
#include "Scripting/VorlaEngine/math/Vector3.h"

namespace Game::InGame {

class Collider final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(Collider, System::Object)

    static constexpr int32_t kCircle = 0;
    static constexpr int32_t kBox = 1;
    static constexpr int32_t kKind = 8; // the object-id kind of colliders

    // Called on every hit with the collider and the one it touched.
    class HitHandler : public System::DelegateOf<void(Ref<Collider>, Ref<Collider>)>
    {
        TARNIC_DELEGATE(HitHandler, void(Ref<Collider>, Ref<Collider>))
    };

    Collider();

    void SetCircle(float radius);
    // A box of that width, height and angle (degrees); its bounding radius covers the corners.
    void SetBox(float width, float height, float angle);
    void CopyShape(Ref<Collider> other);
    // Gives the collider back: the system's next sweep of its list recycles it.
    void Disable() { m_Enabled = false; }
    // Registration without the list: a fresh serial, enabled, a circle of radius 10 at the
    // origin for the owner and group.
    void Reset(Ref<ICollisionOwner> owner, int32_t group, Ref<HitHandler> handler);

    ObjectId m_Id;
    bool m_Enabled;
    bool m_Passive; // never swept as the active side, still hit
    float m_BoundingRadius;
    VorlaEngine::Vector2 m_Size; // full box lengths; zero for a circle
    float m_Angle;
    float m_Level; // the owner's own value (enemy parts compare it; the hit boxes' depth)
    int32_t m_Shape;
    Ref<ICollisionOwner> m_Owner;
    Ref<HitHandler> m_Handler;
    int32_t m_Group;
    VorlaEngine::Vector3 m_Centre;
};

} // namespace Game::InGame
