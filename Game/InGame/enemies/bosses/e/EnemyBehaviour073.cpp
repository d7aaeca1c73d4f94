#include "Game/InGame/enemies/bosses/e/EnemyBehaviour073.h"

#include <limits>

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour073::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_CarrierMover = TarnicNewDelegate<Bullet::Mover, &EnemyBehaviour073::ShedVerticalPairs>(this);
}

void EnemyBehaviour073::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_Timer = delay + 0.016667f;
    m_VolleyCount = 0;
    if (elapsed > PatternFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour073::Update(float dt)
{
    PatternFire::Countdown(m_Timer, dt, m_Busy, [this](float advance) {
        FireVolley(advance);
        if (++m_VolleyCount >= 7)
            m_Busy = false;
        return 1.0000199f;
    });
}

void EnemyBehaviour073::FireVolley(float advance)
{
    AimAt(false, true, m_FrontDirection);
    if (!CanFire())
        return;
    for (float side : {1.0f, -1.0f}) {
        Bullet* carrier = PatternFire::TakeBullet(m_GunPortScreenPositions[0]);
        if (carrier == nullptr)
            continue;
        Vector3 d(side, 0, 0);
        carrier->SetMover(m_CarrierMover);
        carrier->m_ScratchInts[0] = 0;
        carrier->m_ScratchFloats[0] = 0;
        // Never collides: it only carries the pairs.
        carrier->StartFade(std::numeric_limits<float>::infinity(), 1);
        carrier->Init(m_Enemy, 22, d, true, true, 180, 0, advance);
    }
}

void EnemyBehaviour073::ShedVerticalPairs(Ref<Bullet> carrier, float dt)
{
    Bullet& c = *carrier;
    c.m_ScratchFloats[0] -= dt;
    if (c.m_ScratchFloats[0] > PatternFire::kMinimumStep)
        return;
    for (float dy : {1.0f, -1.0f}) {
        Bullet* bullet = PatternFire::TakeBullet(c.m_FieldPosition);
        Vector3 d(0, dy, 0);
        if (bullet != nullptr)
            bullet->Init(m_Enemy, 24, d, true, true, 200, 0, 0);
    }
    const int32_t n = c.m_ScratchInts[0] + 1;
    c.m_ScratchFloats[0] += n > 1 ? 0.33334f : 0.066668f;
    c.m_ScratchInts[0] = n % 2;
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour073, "Game.InGame", "EnemyBehaviour073", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour073;
    TarnicAddConstructor<EnemyBehaviour073>(b);
    b.Field("timer", &EnemyBehaviour073::m_Timer);
    b.Field("volleyCount", &EnemyBehaviour073::m_VolleyCount);
    b.Field("carrierMover", &EnemyBehaviour073::m_CarrierMover, kTarnicFieldPrivate);
    TARNIC_METHOD(b, EnemyBehaviour073, ShedVerticalPairs);
})
