#include "Game/InGame/enemies/parts/j/EnemyBehaviour060.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Game/InGame/projectiles/Shot.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour060::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_ShotMover = TarnicNewDelegate<Shot::Mover, &EnemyBehaviour060::UpdateTrailShot>(this);
}

void EnemyBehaviour060::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_PairCount = 0;
    m_PairTimer = delay + 0.016667f;
    m_FanCount = 0;
    m_FanTimer = m_PairTimer;
    if (elapsed > PatternFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour060::Update(float dt)
{
    if (!m_Busy)
        return;
    FirePair(dt);
    FireFanPhase(dt);
}

void EnemyBehaviour060::FirePair(float dt)
{
    for (;;) {
        if (m_PairCount >= kPairs) {
            if (!m_FanPhase)
                m_Busy = false;
            return;
        }
        m_PairTimer -= dt;
        if (m_PairTimer > PatternFire::kMinimumStep)
            return;
        const float advance = -m_PairTimer;
        m_PairTimer = 1.0000199f;
        m_FanCount = 0;
        m_FanPhase = true;
        AimAtPlayer(false, true);
        if (CanFire()) {
            Vector3 d = PatternFire::Turned(-15, m_GunPortDirections[0]);
            for (float sense : {10.0f, -10.0f}) {
                if (Shot* shot = PatternFire::TakeShot(m_GunPortScreenPositions[0])) {
                    (*shot->m_ScratchFloats)[0] = sense;
                    (*shot->m_ScratchInts)[0] = 0;
                    shot->m_ScratchVector = d;
                    shot->SetHandlers(m_ShotMover, nullptr);
                    shot->Init(m_Enemy, 12, d, 280, 0, advance);
                    shot->SetValue(4500, false);
                }
                d = PatternFire::Turned(30, d);
            }
            PatternFire::PlayCue(ShotUtil::kSpecialSoundCue);
        }
        m_PairCount += 1;
        if (!(advance > PatternFire::kMinimumStep))
            return;
        dt = advance;
    }
}

void EnemyBehaviour060::FireFanPhase(float dt)
{
    while (m_FanPhase) {
        m_FanTimer -= dt;
        if (m_FanTimer > PatternFire::kMinimumStep)
            return;
        const float advance = -m_FanTimer;
        AimAtPlayer(false, true);
        m_FanTimer = 0.16667f;
        if (CanFire())
            ShotUtil::FireFan(m_Enemy, 16, m_GunPortScreenPositions[0], m_GunPortDirections[0], 9, nullptr, 250, 0, 40,
                              advance);
        m_FanCount += 1;
        if (m_FanCount >= 2)
            m_FanPhase = false;
        if (!(advance > PatternFire::kMinimumStep))
            return;
        dt = advance;
    }
}

void EnemyBehaviour060::UpdateTrailShot(Ref<Shot> projectile, float)
{
    Shot& s = *projectile;
    if (s.m_Age < kTrailInterval)
        return;
    Vector3 at = s.m_FieldPosition;
    ShotUtil::FireOne(m_Enemy, 24, at, s.m_ScratchVector, nullptr, 150, 0, s.m_Age - kTrailInterval);
    // The age serves as the emission timer.
    s.m_Age -= kTrailInterval;
    s.m_ScratchVector = PatternFire::Turned((*s.m_ScratchFloats)[0], s.m_ScratchVector);
    Array<int32_t>& n = *s.m_ScratchInts;
    n[0] += 1;
    if (n[0] >= kTrailBullets)
        s.SetHandlers(nullptr, nullptr);
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour060, "Game.InGame", "EnemyBehaviour060", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour060;
    TarnicAddConstructor<EnemyBehaviour060>(b);
    b.Field("pairCount", &EnemyBehaviour060::m_PairCount);
    b.Field("pairTimer", &EnemyBehaviour060::m_PairTimer);
    b.Field("fanCount", &EnemyBehaviour060::m_FanCount);
    b.Field("fanTimer", &EnemyBehaviour060::m_FanTimer);
    b.Field("fanPhase", &EnemyBehaviour060::m_FanPhase);
    b.Field("shotMover", &EnemyBehaviour060::m_ShotMover, kTarnicFieldPrivate);
    TARNIC_METHOD(b, EnemyBehaviour060, UpdateTrailShot);
})
