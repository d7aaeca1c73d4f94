#include "Game/framework/sprites/RectTarget.h"

#include "Game/framework/core/GameConfig.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace Game {

RectTarget::RectTarget() : m_Size(1.0f, 1.0f) {}

void RectTarget::Init(int32_t id)
{
    m_Transform = get_transform();
    m_Id = id;
}

VorlaEngine::Rect RectTarget::GetRect()
{
    const VorlaEngine::Vector3 position = m_Transform->get_position();
    return VorlaEngine::Rect(position.x - m_Size.x * 0.5f, position.y - m_Size.y * 0.5f, m_Size.x, m_Size.y);
}

VorlaEngine::Color RectTarget::GetColor()
{
    return GameConfig::GetStatics().colorWhite;
}

} // namespace Game

using Game::RectTarget;

TARNIC_DEFINE_CLASS(Game::RectTarget, "Game", "RectTarget", [](TarnicClassBuilder& b) {
    b.Field("size", &RectTarget::m_Size);
    b.Field("cachedTransform", &RectTarget::m_Transform, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("id", &RectTarget::m_Id, kTarnicFieldPrivate);
    TARNIC_METHOD(b, RectTarget, Init);
    TARNIC_METHOD(b, RectTarget, GetId);
    TARNIC_METHOD(b, RectTarget, SetId);
    TARNIC_METHOD(b, RectTarget, GetRect);
    TARNIC_METHOD(b, RectTarget, GetColor);
    TARNIC_VIRTUAL_METHOD(b, RectTarget, IsLocked);
    TARNIC_VIRTUAL_METHOD(b, RectTarget, GetOffset);
    TARNIC_VIRTUAL_METHOD(b, RectTarget, GetPriority);
    TARNIC_VIRTUAL_METHOD(b, RectTarget, OnTargeted);
    TARNIC_VIRTUAL_METHOD(b, RectTarget, OnReleased);
    TARNIC_VIRTUAL_METHOD(b, RectTarget, OnHit);
    TARNIC_VIRTUAL_METHOD(b, RectTarget, OnEnter);
    TARNIC_VIRTUAL_METHOD(b, RectTarget, OnLeave);
    TARNIC_VIRTUAL_METHOD(b, RectTarget, Refresh);
})
