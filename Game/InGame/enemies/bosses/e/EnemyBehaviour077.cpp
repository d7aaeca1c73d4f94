#include "Game/InGame/enemies/bosses/e/EnemyBehaviour077.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Game/InGame/projectiles/Shot.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour077::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_ShotMover = TarnicNewDelegate<Shot::Mover, &EnemyBehaviour077::ShedSideBullets>(this);
}

void EnemyBehaviour077::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_Timer = delay + 0.016667f;
    m_VolleyCount = 0;
    RefreshGunPorts(false, true);
    if (elapsed > PatternFire::kMinimumStep && m_Busy)
        Update(elapsed);
}

void EnemyBehaviour077::Update(float dt)
{
    PatternFire::Countdown(m_Timer, dt, m_Busy, [this](float advance) {
        Shot* shot = CanFire() ? PatternFire::TakeShot(m_GunPortScreenPositions[0]) : nullptr;
        if (shot != nullptr) {
            shot->m_ScratchFloats[0] = m_VolleyCount % 2 == 0 ? 0.016667f : 0.18333699f;
            shot->SetHandlers(m_ShotMover, nullptr);
            if (shot->Init(m_Enemy, kCarrierRow, m_GunPortDirections[0], 380.0f, 0, advance))
                shot->SetValue(4500, false);
        }
        if (++m_VolleyCount >= kCarriers)
            m_Busy = false;
        return kInterval;
    });
}

void EnemyBehaviour077::ShedSideBullets(Ref<Shot> projectile, float dt)
{
    if (!projectile)
        return;
    float& wait = projectile->m_ScratchFloats[0];
    // Each overshoot carries into the next shedding, so a long frame sheds every one due.
    for (;;) {
        wait -= dt;
        if (wait > PatternFire::kMinimumStep)
            return;
        const float c = wait;
        Vector3 left(-1, 0, 0);
        Vector3 right(1, 0, 0);
        Vector3 p = projectile->m_FieldPosition + Vector3(0, 10, 0);
        for (int32_t i = 0; i < 3; ++i) {
            ShotUtil::FireOne(m_Enemy, kBulletRow, p, left, nullptr, 150.0f, 0, -c);
            ShotUtil::FireOne(m_Enemy, kBulletRow, p, right, nullptr, 150.0f, 0, -c);
            p.y -= 10.0f;
        }
        wait = kInterval;
        if (!(c < -PatternFire::kMinimumStep))
            return;
        dt = -c;
    }
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour077, "Game.InGame", "EnemyBehaviour077", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour077;
    TarnicAddConstructor<EnemyBehaviour077>(b);
    b.Field("timer", &EnemyBehaviour077::m_Timer);
    b.Field("volleyCount", &EnemyBehaviour077::m_VolleyCount);
    b.Field("shotMover", &EnemyBehaviour077::m_ShotMover, kTarnicFieldPrivate);
    TARNIC_METHOD(b, EnemyBehaviour077, ShedSideBullets);
})
