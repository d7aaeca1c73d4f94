#include "Game/InGame/collision/Collider.h"

#include <cmath>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

Collider::Collider()
{
    m_Enabled = false;
    m_Kind = kCircle;
    m_Group = -1;
    m_Index = -1;
}

void Collider::SetBox(float width, float height, float angle)
{
    m_Kind = kBox;
    m_Width = width;
    m_Height = height;
    m_Angle = angle;
    m_Radius = std::sqrt(width * width + height * height) * 0.5f;
}

void Collider::SetCircle(float radius)
{
    m_Kind = kCircle;
    m_Radius = radius;
}

} // namespace Game::InGame

using Game::InGame::Collider;

TARNIC_DEFINE_INTERFACE(Game::InGame::ICollisionOwner, "Game.InGame", "ICollisionOwner",
                        [](TarnicClassBuilder& b) { TARNIC_METHOD(b, Game::InGame::ICollisionOwner, HasFlag); })
TARNIC_DEFINE_CLASS(Game::InGame::Collider, "Game.InGame", "Collider", [](TarnicClassBuilder& b) {
    b.Field("enabled", &Collider::m_Enabled);
    b.Field("kind", &Collider::m_Kind);
    b.Field("angle", &Collider::m_Angle);
    b.Field("depth", &Collider::m_Depth);
    b.Field("x", &Collider::m_X);
    b.Field("y", &Collider::m_Y);
    b.Field("radius", &Collider::m_Radius);
    b.Field("width", &Collider::m_Width);
    b.Field("height", &Collider::m_Height);
    b.Field("group", &Collider::m_Group);
    b.Field("index", &Collider::m_Index);
    b.Field("owner", &Collider::m_Owner);
    b.Field("ownerData", &Collider::m_OwnerData);
    TarnicAddConstructor<Collider>(b);
    TARNIC_METHOD(b, Collider, SetBox);
    TARNIC_METHOD(b, Collider, SetCircle);
    TARNIC_METHOD(b, Collider, Disable);
})
