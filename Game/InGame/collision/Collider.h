// Game.InGame.Collider: one hit shape of the collision system on the 640 x 1136 virtual
// screen, a circle or an angled box, owned while enabled.
#pragma once

#include <cstdint>

#include "Game/InGame/collision/ICollisionOwner.h"
#include "Platform/tarnic/TarnicRef.h"

namespace Game::InGame {

class Collider final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(Collider, System::Object)

    static constexpr int32_t kCircle = 0;
    static constexpr int32_t kBox = 1;

    Collider();

    // A box of that width, height and angle (degrees); its bounding radius covers the corners.
    void SetBox(float width, float height, float angle);
    void SetCircle(float radius);
    // Gives the collider back to the free pool.
    void Disable() { m_Enabled = false; }

    bool m_Enabled;
    int32_t m_Kind;
    float m_Angle;
    float m_Depth;
    float m_X;
    float m_Y;
    float m_Radius;
    float m_Width;
    float m_Height;
    int32_t m_Group;
    int32_t m_Index;
    Ref<ICollisionOwner> m_Owner;
    Ref<System::Object> m_OwnerData;
};

} // namespace Game::InGame
