#include "Game/InGame/enemies/bosses/b/EnemyBehaviour010.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Game/InGame/enemies/bosses/b/BossBFire.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Random.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour010::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_Interval = 0.20000398f;
}

void EnemyBehaviour010::Setup(int32_t volleys, bool positive)
{
    m_VolleyLimit = volleys;
    m_BaseAngle = VorlaEngine::Random::get_value() * 360;
    m_Turn = positive ? 46.0f : -46.0f;
}

void EnemyBehaviour010::Begin(float elapsed, float)
{
    m_Busy = true;
    m_VolleyCount = 0;
    m_Accumulator = 0;
    Volley(elapsed);
    if (elapsed > BossBFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour010::Update(float dt)
{
    PatternFire::Accumulate(m_Accumulator, m_Interval, dt, m_Busy, [this](float advance) { Volley(advance); });
}

void EnemyBehaviour010::Volley(float advance)
{
    AimAtAngle(false, true, m_BaseAngle + m_Turn * static_cast<float>(m_VolleyCount));
    if (CanFire())
        ShotUtil::FireFan(m_Enemy, 6, m_GunPortScreenPositions[0], m_GunPortDirections[0], 4, nullptr, 280, 0, 90,
                          advance);
    if (++m_VolleyCount >= m_VolleyLimit)
        m_Busy = false;
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour010, "Game.InGame", "EnemyBehaviour010", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour010;
    TarnicAddConstructor<EnemyBehaviour010>(b);
    b.Field("volleyCount", &EnemyBehaviour010::m_VolleyCount);
    b.Field("volleyLimit", &EnemyBehaviour010::m_VolleyLimit);
    b.Field("accumulator", &EnemyBehaviour010::m_Accumulator);
    b.Field("interval", &EnemyBehaviour010::m_Interval);
    b.Field("baseAngle", &EnemyBehaviour010::m_BaseAngle);
    b.Field("turn", &EnemyBehaviour010::m_Turn);
    TARNIC_METHOD(b, EnemyBehaviour010, Setup);
})
