#include "Game/InGame/enemies/bosses/i/BossIBehaviours.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/math/Random.h"

namespace Game::InGame {

using VorlaEngine::Quaternion;
using VorlaEngine::Random;
using VorlaEngine::Vector3;

void BossIVolleys::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_Interval = Interval();
}

void BossIVolleys::Begin(float elapsed, float delay)
{
    if (IsOwnerDisabled())
        return;
    m_Busy = true;
    m_VolleyCount = 0;
    m_Accumulator = m_Interval - delay;
    OnBegin();
    if (elapsed > PatternFire::kMinimumStep)
        Update(elapsed);
}

void BossIVolleys::Update(float dt)
{
    PatternFire::Accumulate(m_Accumulator, m_Interval, dt, m_Busy, [this](float advance) {
        if (CanFire())
            FireVolley(advance);
        if (++m_VolleyCount >= Volleys())
            m_Busy = false;
    });
}

void BossIVolleys::TurnAtRandom(float limit)
{
    Direction() = PatternFire::Turned(Random::Range(-limit, limit), Direction());
}

void BossIVolleys::Fan(int32_t row, Vector3 direction, int32_t count, float step, float speed, float advance)
{
    ShotUtil::FireFan(m_Enemy, row, Port(), direction, count, nullptr, speed, 0, step, advance);
}

void EnemyBehaviour102::FireVolley(float advance)
{
    // No aim of its own: the boss steers this gun port between volleys.
    Fan(9, Direction(), 5, 24, 320, advance);
}

void EnemyBehaviour103::FireVolley(float advance)
{
    AimAtPlayer(false, true);
    TurnAtRandom(30);
    Fan(7, Direction(), 5, 20, m_VolleyCount % 2 == 0 ? 260.0f : 320.0f, advance);
}

void EnemyBehaviour104::FireVolley(float advance)
{
    AimAtPlayer(false, true);
    TurnAtRandom(10);
    Fan(8, Direction(), 9, 30, 200, advance);
}

void EnemyBehaviour105::FireVolley(float advance)
{
    AimAlongBody();
    Vector3 d = PatternFire::Turned(Random::Range(-m_Spread, m_Spread), Direction());
    ShotUtil::FireSpecial(m_Enemy, 12, Port(), d, nullptr, 420, 0, advance);
    m_Spread += 0.8f;
}

void EnemyBehaviour106::FireVolley(float advance)
{
    AimAtAngle(false, true, Random::get_value() * 360);
    Fan(3, Direction(), 9, 30, 340, advance);
}

void EnemyBehaviour107::FireVolley(float advance)
{
    AimAt(false, true, Quaternion::AngleAxis(Random::get_value() * 360, Vector3(0, 1, 0)) * m_FrontDirection);
    Fan(25, Direction(), 12, 30, 280, advance);
}

void EnemyBehaviour108::FireVolley(float advance)
{
    AimAtPlayer(false, true);
    TurnAtRandom(10);
    // Four fans one degree apart: every line of the fan is four bullets wide.
    for (int32_t k = 0; k < 4; ++k)
        Fan(6, PatternFire::Turned(-1.5f + static_cast<float>(k), Direction()), 9, 12, 220, advance);
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::BossIVolleys, "Game.InGame", "BossIVolleys", [](TarnicClassBuilder& b) {
    using Game::InGame::BossIVolleys;
    TarnicAddConstructor<BossIVolleys>(b);
    b.Field("volleyCount", &BossIVolleys::m_VolleyCount);
    b.Field("interval", &BossIVolleys::m_Interval);
    b.Field("accumulator", &BossIVolleys::m_Accumulator);
})
TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour105, "Game.InGame", "EnemyBehaviour105", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour105;
    TarnicAddConstructor<EnemyBehaviour105>(b);
    b.Field("spread", &EnemyBehaviour105::m_Spread);
})
#define VORLA_BOSS_I_REGISTER(N)                                                                                       \
    TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour##N, "Game.InGame", "EnemyBehaviour" #N,                           \
                        [](TarnicClassBuilder& b) { TarnicAddConstructor<Game::InGame::EnemyBehaviour##N>(b); })
VORLA_BOSS_I_REGISTER(102)
VORLA_BOSS_I_REGISTER(103)
VORLA_BOSS_I_REGISTER(104)
VORLA_BOSS_I_REGISTER(106)
VORLA_BOSS_I_REGISTER(107)
VORLA_BOSS_I_REGISTER(108)
#undef VORLA_BOSS_I_REGISTER
