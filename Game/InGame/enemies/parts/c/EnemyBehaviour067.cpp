#include "Game/InGame/enemies/parts/c/EnemyBehaviour067.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Game/InGame/enemies/behaviours/LeadingCountdown.h"
#include "Game/InGame/enemies/parts/c/BatteryMuzzle.h"
#include "Game/InGame/projectiles/Shot.h"
#include "Game/framework/math/Easing.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour067::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_BurstPause = 1.0000199f;
    m_Interval = 0.16667f;
    m_ShotMover = TarnicNewDelegate<Shot::Mover, &EnemyBehaviour067::UpdateBloomShot>(this);
}

void EnemyBehaviour067::AimDefault()
{
    EnemyBehaviour::AimDefault();
    m_AimMode = 0;
    RefreshGunPorts(true, false);
}

void EnemyBehaviour067::Begin(float elapsed, float delay)
{
    m_AimMode = 2;
    m_Busy = true;
    m_Timer = delay + 0.016667f;
    if (elapsed > LeadingCountdown::kThreshold)
        Update(elapsed);
}

void EnemyBehaviour067::Update(float dt)
{
    LeadingCountdown::RunWith(
        m_Timer, m_Interval, dt, m_Busy,
        [this](float step) {
            if (m_AimMode == 2 && m_BurstCount == 0) {
                TurnTowardPlayer(true, false, step);
            } else if (m_AimMode == 1) {
                m_SpinAngle += 45 * step;
                AimAtAngle(true, false, m_SpinAngle);
            }
        },
        [this](float advance) { FireVolley(advance); });
}

void EnemyBehaviour067::FireVolley(float advance)
{
    PatternFire::PlayCue(kCue);
    AimAtTarget(false, true);
    if (CanFire())
        for (int32_t i = 0; i < m_GunPortCount; ++i) {
            const Vector3 at = m_GunPortScreenPositions[i];
            Shot* shot = PatternFire::TakeShot(at);
            if (shot == nullptr)
                continue;
            shot->SetValue(6000, false);
            shot->SetHandlers(m_ShotMover, nullptr);
            shot->m_ScratchInts[1] = 8 - m_BurstCount;
            shot->Init(m_Enemy, kShotRow, m_GunPortDirections[i], 380, 0, advance);
            BatteryMuzzle::At(at);
        }
    if (++m_BurstCount >= 5) {
        m_BurstCount = 0;
        m_Timer += m_BurstPause;
    }
}

void EnemyBehaviour067::UpdateBloomShot(Ref<Shot> projectile, float dt)
{
    Shot& s = *projectile;
    Array<float>& f = *s.m_ScratchFloats;
    Array<int32_t>& n = *s.m_ScratchInts;
    for (;;) {
        switch (s.m_ScratchCount) {
        case 0:
            n[0] = 0;
            f[0] = 0.20000398f;
            f[1] = 0.083335f;
            f[2] = 0;
            s.m_ScratchCount = 1;
            continue; // the same dt
        case 1:
            f[2] += dt;
            if (f[2] < 0.5f) {
                s.m_Speed = 80 + Easing::OutSine(380, 0, f[2] * 2);
                return;
            }
            s.m_Speed = 0;
            f[2] = 0;
            s.m_ScratchCount = 2;
            dt = s.m_Age - 0.5f;
            break;
        case 2: {
            f[2] = f[2] < kRamp ? f[2] + dt : kRamp;
            s.m_Speed = 80 + Easing::InSine(0, 380, f[2] / kRamp);
            f[0] -= dt;
            if (f[0] > LeadingCountdown::kThreshold)
                return;
            const float o = -f[0];
            f[0] = f[1];
            Vector3 at = s.m_FieldPosition;
            Vector3 d = s.m_Direction;
            ShotUtil::FireFan(m_Enemy, kPairRow, at, d, 2, nullptr, 300, 0, 180, o);
            if (n[0] == 0)
                ShotUtil::FireOne(m_Enemy, kLeadRow, at, d, nullptr, 380, 0, o);
            n[0] += 1;
            if (n[0] >= n[1]) {
                s.m_ScratchCount = 3;
                return;
            }
            dt = o;
            break;
        }
        case 3:
            f[2] += dt;
            if (f[2] >= kRamp) {
                s.m_Speed = 460;
                s.SetHandlers(nullptr, nullptr);
            } else {
                s.m_Speed = 80 + Easing::InSine(0, 380, f[2] / kRamp);
            }
            return;
        default:
            return;
        }
        if (!(dt > LeadingCountdown::kThreshold))
            return;
    }
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour067, "Game.InGame", "EnemyBehaviour067", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour067;
    TarnicAddConstructor<EnemyBehaviour067>(b);
    b.Field("aimMode", &EnemyBehaviour067::m_AimMode);
    b.Field("burstPause", &EnemyBehaviour067::m_BurstPause);
    b.Field("timer", &EnemyBehaviour067::m_Timer);
    b.Field("interval", &EnemyBehaviour067::m_Interval);
    b.Field("burstCount", &EnemyBehaviour067::m_BurstCount);
    b.Field("spinAngle", &EnemyBehaviour067::m_SpinAngle);
    b.Field("shotMover", &EnemyBehaviour067::m_ShotMover, kTarnicFieldPrivate);
    TARNIC_METHOD(b, EnemyBehaviour067, StartSpin);
    TARNIC_METHOD(b, EnemyBehaviour067, UpdateBloomShot);
})
