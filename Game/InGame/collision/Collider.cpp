#include "Game/InGame/collision/Collider.h"

#include <cmath>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

Collider::Collider()
{
    m_Shape = kCircle;
    m_Group = -1;
}

void Collider::SetCircle(float radius)
{
    m_Shape = kCircle;
    m_Size = VorlaEngine::Vector2(0, 0);
    m_BoundingRadius = radius;
    m_Angle = 0;
}

void Collider::SetBox(float width, float height, float angle)
{
    m_Shape = kBox;
    m_Size = VorlaEngine::Vector2(width, height);
    m_BoundingRadius = std::sqrt(width * width + height * height) * 0.5f;
    m_Angle = angle;
}

void Collider::CopyShape(Ref<Collider> other)
{
    m_Shape = other->m_Shape;
    m_Size = other->m_Size;
    m_BoundingRadius = other->m_BoundingRadius;
    m_Angle = other->m_Angle;
}

void Collider::Reset(Ref<ICollisionOwner> owner, int32_t group, Ref<HitHandler> handler)
{
    m_Id.NewSerial();
    m_Enabled = true;
    m_Passive = false;
    m_Owner = owner;
    m_Handler = handler;
    m_Group = group;
    m_Level = 0;
    // A centre left by the previous owner would put an owner that writes only x and y at a
    // stale depth.
    m_Centre = VorlaEngine::Vector3(0, 0, 0);
    SetCircle(10);
}

} // namespace Game::InGame

using Game::InGame::Collider;
using Game::InGame::ICollisionOwner;

TARNIC_DEFINE_INTERFACE(Game::InGame::ICollisionOwner, "Game.InGame", "ICollisionOwner", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, ICollisionOwner, get_OwnerId);
    TARNIC_METHOD(b, ICollisionOwner, get_HitPoints);
    TARNIC_METHOD(b, ICollisionOwner, get_ContactDamage);
    TARNIC_METHOD(b, ICollisionOwner, GetPosition);
    TARNIC_METHOD(b, ICollisionOwner, HasFlag);
    TARNIC_METHOD(b, ICollisionOwner, SetFlag);
    TARNIC_METHOD(b, ICollisionOwner, ClearFlag);
    TARNIC_METHOD(b, ICollisionOwner, SetFlagTo);
    TARNIC_METHOD(b, ICollisionOwner, ClearFlags);
})
TARNIC_DEFINE_CLASS(Game::InGame::Collider::HitHandler, "Game.InGame", "HitHandler", [](TarnicClassBuilder& b) {
    b.DeclaringClass(&Game::InGame::Collider::StaticClass);
    TarnicDelegateMembers<Game::InGame::Collider::HitHandler>(b);
})
TARNIC_DEFINE_CLASS(Game::InGame::Collider, "Game.InGame", "Collider", [](TarnicClassBuilder& b) {
    b.Field("id", &Collider::m_Id);
    b.Field("enabled", &Collider::m_Enabled);
    b.Field("passive", &Collider::m_Passive);
    b.Field("boundingRadius", &Collider::m_BoundingRadius);
    b.Field("size", &Collider::m_Size);
    b.Field("angle", &Collider::m_Angle);
    b.Field("level", &Collider::m_Level);
    b.Field("shape", &Collider::m_Shape);
    b.Field("owner", &Collider::m_Owner);
    b.Field("handler", &Collider::m_Handler);
    b.Field("group", &Collider::m_Group);
    b.Field("centre", &Collider::m_Centre);
    TarnicAddConstructor<Collider>(b);
    TARNIC_METHOD(b, Collider, SetCircle);
    TARNIC_METHOD(b, Collider, SetBox);
    TARNIC_METHOD(b, Collider, CopyShape);
    TARNIC_METHOD(b, Collider, Disable);
    TARNIC_METHOD(b, Collider, Reset);
})
