#include "Game/InGame/enemies/bosses/b/EnemyBehaviour018.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Game/InGame/enemies/bosses/b/BossBFire.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour018::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_Interval = 0.266672f;
    m_TurnSmoothTime = 0.4f;
}

void EnemyBehaviour018::Setup(int32_t pairs)
{
    m_VolleyLimit = pairs;
}

void EnemyBehaviour018::Begin(float elapsed, float)
{
    m_Busy = true;
    m_VolleyCount = 0;
    m_Speed = 300;
    m_Accumulator = 0;
    if (elapsed > BossBFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour018::Update(float dt)
{
    PatternFire::Accumulate(m_Accumulator, m_Interval, dt, m_Busy, [this](float advance) {
        if (CanFire())
            ShotUtil::FireSpecialFan(m_Enemy, 12, m_GunPortScreenPositions[0], m_GunPortDirections[0], 2, nullptr,
                                     m_Speed, 0, 20, advance);
        if (++m_VolleyCount >= m_VolleyLimit)
            m_Busy = false;
    });
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour018, "Game.InGame", "EnemyBehaviour018", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour018;
    TarnicAddConstructor<EnemyBehaviour018>(b);
    b.Field("volleyCount", &EnemyBehaviour018::m_VolleyCount);
    b.Field("volleyLimit", &EnemyBehaviour018::m_VolleyLimit);
    b.Field("speed", &EnemyBehaviour018::m_Speed);
    b.Field("accumulator", &EnemyBehaviour018::m_Accumulator);
    b.Field("interval", &EnemyBehaviour018::m_Interval);
    TARNIC_METHOD(b, EnemyBehaviour018, Setup);
})
