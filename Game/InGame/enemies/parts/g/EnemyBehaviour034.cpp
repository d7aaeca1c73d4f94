#include "Game/InGame/enemies/parts/g/EnemyBehaviour034.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Game/InGame/projectiles/Shot.h"
#include "Game/framework/math/MathUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Random.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour034::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_ExpiryMover = TarnicNewDelegate<Shot::Mover, &EnemyBehaviour034::Expire>(this);
    m_RingHandler = TarnicNewDelegate<Shot::Handler, &EnemyBehaviour034::BurstIntoRing>(this);
}

void EnemyBehaviour034::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_Timer = delay + 0.016667f;
    m_VolleyCount = 0;
    AimAtPlayer(false, true);
    if (elapsed > PatternFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour034::Update(float dt)
{
    PatternFire::Countdown(m_Timer, dt, m_Busy, [this](float advance) {
        Volley(advance);
        return kInterval;
    });
}

void EnemyBehaviour034::Volley(float advance)
{
    AimAtTarget(false, true);
    const float r1 = VorlaEngine::Random::get_value();
    const float r2 = VorlaEngine::Random::get_value();
    const float width = 60 + 60 * (r1 - 0.5f);
    const float start = -(width + 60 * (r2 - 0.5f)) / 2;
    if (CanFire()) {
        const Vector3 gun = m_GunPortScreenPositions[0];
        Vector3 d = PatternFire::Turned(start, m_GunPortDirections[0]);
        for (int32_t group = 0; group < 2; ++group) {
            Vector3 dir = PatternFire::Turned(-20, d);
            for (int32_t k = 0; k < 3; ++k) {
                if (Shot* orb = PatternFire::TakeShot(gun)) {
                    orb->m_ScratchInts[0] = 5 + k % 2;
                    orb->SetHandlers(m_ExpiryMover, m_RingHandler);
                    if (orb->Init(m_Enemy, kOrbRow, dir, 350, 0, advance))
                        orb->SetValue(kOrbHitPoints, false);
                }
                dir = PatternFire::Turned(20, dir);
            }
            d = PatternFire::Turned(width, d);
        }
    }
    if (++m_VolleyCount >= kVolleys)
        m_Busy = false;
}

void EnemyBehaviour034::Expire(Ref<Shot> orb, float)
{
    if (orb->m_Age >= kOrbLife)
        orb->Cancel(true, 3, 0);
}

void EnemyBehaviour034::BurstIntoRing(Ref<Shot> orb)
{
    Vector3 position = orb->m_FieldPosition;
    Vector3 player;
    if (!PatternFire::NearestPlayer(position, player))
        return;
    Vector3 direction;
    MathUtil::DirectionTo(position, player, direction);
    const int32_t n = orb->m_ScratchInts[0];
    if (n < 1)
        return;
    ShotUtil::FireFan(Ref<Actor>(orb.Get()), kRingRow, position, direction, n, nullptr, 200, 0, 360.0f / n, 0);
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour034, "Game.InGame", "EnemyBehaviour034", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour034;
    TarnicAddConstructor<EnemyBehaviour034>(b);
    b.Field("timer", &EnemyBehaviour034::m_Timer);
    b.Field("volleyCount", &EnemyBehaviour034::m_VolleyCount);
    b.Field("expiryMover", &EnemyBehaviour034::m_ExpiryMover, kTarnicFieldPrivate);
    b.Field("ringHandler", &EnemyBehaviour034::m_RingHandler, kTarnicFieldPrivate);
    TARNIC_METHOD(b, EnemyBehaviour034, Expire);
    TARNIC_METHOD(b, EnemyBehaviour034, BurstIntoRing);
})
