#include "Game/InGame/player/Player.h"

#include <cmath>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

Player::Player()
{
    m_FingerId = -1;
    m_UnitsPerPixel = 0.01f;
    m_AutoSpeed = 1;
    m_SpecialEnabled = true;
    m_SpecialStock = 99;
    m_ViewportPosition = Vector3(0.5f, 0.5f, 0);
}

void Player::OnActivate(int32_t)
{
    m_StateFlags &= ~kOutOfPlay;
    m_FingerId = -1;
    m_Target = m_Position;
}

void Player::OnDeactivate()
{
    m_FingerId = -1;
    m_Firing = false;
}

bool Player::OnUpdate(int32_t, float)
{
    return !HasFlag(kOutOfPlay);
}

void Player::OnTouchBegan(int32_t fingerId, Vector2 position)
{
    m_FingerId = fingerId;
    m_TouchPosition = position;
}

void Player::OnTouchHeld(int32_t fingerId, Vector2 position)
{
    if (fingerId == m_FingerId)
        m_TouchPosition = position;
}

void Player::OnTouchMoved(int32_t fingerId, Vector2 position)
{
    if (fingerId != m_FingerId)
        return;
    m_Target.x += (position.x - m_TouchPosition.x) * m_UnitsPerPixel;
    m_Target.z += (position.y - m_TouchPosition.y) * m_UnitsPerPixel;
    m_TouchPosition = position;
}

bool Player::OnTouchEnded(int32_t fingerId)
{
    if (fingerId != m_FingerId || m_FingerId < 0)
        return false;
    m_FingerId = -1;
    if (!m_FireOption)
        m_Firing = false;
    return true;
}

bool Player::TriggerSpecial(bool forced)
{
    if (HasFlag(kOutOfPlay) || !m_SpecialEnabled || (!forced && m_SpecialStock <= 0))
        return false;
    if (!forced)
        --m_SpecialStock;
    ++m_Specials;
    return true;
}

void Player::SetAngle(float degrees)
{
    m_Angle = std::fmod(degrees, 360.0f);
}

void Player::StartControl(float x, float y, float z)
{
    m_Controlled = true;
    m_Target = Vector3(x, y, z);
}

void Player::StartAutoMove(float x, float y, float z, float speed)
{
    m_Controlled = false;
    m_Target = Vector3(x, y, z);
    m_AutoSpeed = speed;
}

void Player::UpdateMovement(float dt)
{
    Vector3 next = m_Target;
    if (!m_Controlled) {
        const Vector3 d = m_Target - m_Position;
        const float distance = d.get_magnitude();
        const float step = m_AutoSpeed * dt;
        if (distance > step && distance > 0)
            next = m_Position + d * (step / distance);
    }
    SetPosition(next.x, next.y, next.z);
}

} // namespace Game::InGame

using Game::InGame::Player;

TARNIC_DEFINE_CLASS(Game::InGame::Player, "Game.InGame", "Player", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, Player, Game::InGame::ICollisionOwner);
    b.Field("stateFlags", &Player::m_StateFlags);
    b.Field("hitPoints", &Player::m_HitPoints);
    b.Field("contactDamage", &Player::m_ContactDamage);
    b.Field("fingerId", &Player::m_FingerId);
    b.Field("viewportPosition", &Player::m_ViewportPosition);
    b.Field("touchPosition", &Player::m_TouchPosition);
    b.Field("target", &Player::m_Target);
    b.Field("unitsPerPixel", &Player::m_UnitsPerPixel);
    b.Field("autoSpeed", &Player::m_AutoSpeed);
    b.Field("controlled", &Player::m_Controlled);
    b.Field("firing", &Player::m_Firing);
    b.Field("fireOption", &Player::m_FireOption);
    b.Field("specialEnabled", &Player::m_SpecialEnabled);
    b.Field("specialStock", &Player::m_SpecialStock);
    b.Field("specials", &Player::m_Specials);
    b.Field("bank", &Player::m_Bank);
    b.Field("angle", &Player::m_Angle);
    b.Field("notifications", &Player::m_Notifications);
    TarnicAddConstructor<Player>(b);
    TARNIC_METHOD(b, Player, HasFlag);
    TARNIC_METHOD(b, Player, GetFingerId);
    TARNIC_METHOD(b, Player, NotifyListeners);
    TARNIC_METHOD(b, Player, OnTouchBegan);
    TARNIC_METHOD(b, Player, OnTouchHeld);
    TARNIC_METHOD(b, Player, OnTouchMoved);
    TARNIC_METHOD(b, Player, OnTouchEnded);
    TARNIC_METHOD(b, Player, TriggerSpecial);
    TARNIC_METHOD(b, Player, SetFiring);
    TARNIC_METHOD(b, Player, SetBank);
    TARNIC_METHOD(b, Player, SetAngle);
    TARNIC_METHOD(b, Player, StartControl);
    TARNIC_METHOD(b, Player, StartAutoMove);
    TARNIC_METHOD(b, Player, UpdateMovement);
})
