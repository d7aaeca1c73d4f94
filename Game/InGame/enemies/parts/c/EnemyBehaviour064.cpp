#include "Game/InGame/enemies/parts/c/EnemyBehaviour064.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/behaviours/LeadingCountdown.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Game/InGame/projectiles/Shot.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/math/Easing.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace Game::InGame {

using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;

namespace {
const Vector3 kTwinOffsets064[2] = {Vector3(-8, 0, 0), Vector3(8, 0, 0)};
} // namespace

void EnemyBehaviour064::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_Interval = 2.5000498f;
    m_ShotMover = TarnicNewDelegate<Shot::Mover, &EnemyBehaviour064::UpdateRingShot>(this);
    SetFanStep(180);
}

void EnemyBehaviour064::AimDefault()
{
    EnemyBehaviour::AimDefault();
    m_Spinning = false;
    m_SpinAngle = 90;
    RefreshGunPorts(true, false);
}

void EnemyBehaviour064::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_Timer = delay + 0.016667f;
    if (elapsed > LeadingCountdown::kThreshold)
        Update(elapsed);
}

void EnemyBehaviour064::Update(float dt)
{
    LeadingCountdown::RunWith(
        m_Timer, m_Interval, dt, m_Busy,
        [this](float step) {
            if (!m_Spinning)
                return;
            m_SpinAngle += 45 * step;
            AimAtAngle(true, false, m_SpinAngle);
        },
        [this](float advance) { FireVolley(advance); });
}

void EnemyBehaviour064::FireVolley(float advance)
{
    PatternFire::PlayCue(kCue);
    AimAt(false, false, m_BodyTransform->get_localRotation() * m_FrontDirection);
    if (!CanFire())
        return;
    for (int32_t i = 0; i < m_GunPortCount; ++i) {
        Shot* shot = PatternFire::TakeShot(m_GunPortScreenPositions[i]);
        if (shot == nullptr)
            continue;
        shot->SetValue(4500, false);
        shot->SetHandlers(m_ShotMover, nullptr);
        shot->Init(m_Enemy, kShotRow, m_GunPortDirections[i], 0, 0, advance);
    }
}

void EnemyBehaviour064::UpdateRingShot(Ref<Shot> projectile, float dt)
{
    Shot& s = *projectile;
    Array<float>& f = *s.m_ScratchFloats;
    if (s.m_ScratchCount == 0) {
        f[0] = 0.016667f;
        f[1] = 0.75001496f;
        s.m_ScratchCount = 1;
    }
    if (s.m_ScratchCount == 1) {
        const float a = s.m_Age;
        if (a < 0.33334f) {
            s.m_Speed = Easing::InSine(0, 400, a / 0.33334f);
            return;
        }
        s.m_Speed = 400;
        s.m_ScratchCount = 2;
        dt = a - 0.33334f;
    }
    // Each ring is due 0.65001297 s after the last: the step after one counts the new timer
    // down by what is left of 0.10000199.
    for (int32_t pass = 0; pass < 2; ++pass) {
        f[0] -= dt;
        if (f[0] > LeadingCountdown::kThreshold)
            return;
        const float o = f[0];
        f[0] = f[1];
        const float advance = 0.10000199f - o;
        Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager;
        Vector3 p;
        if (players && players->TryGetPlayerScrolledPosition(0, p, true)) {
            Quaternion rot = PatternFire::Turn(kRingStart);
            const Quaternion step = PatternFire::Turn(kRingStep);
            for (int32_t k = 0; k < 26; ++k) {
                Vector3 d = rot * m_DownDirection;
                for (const Vector3& t : kTwinOffsets064)
                    if (Bullet* bullet = PatternFire::TakeBullet(s.m_FieldPosition + rot * t))
                        bullet->Init(m_Enemy, kRingRow, d, true, true, 160, 0, advance);
                rot = step * rot;
            }
        }
        dt = advance;
    }
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour064, "Game.InGame", "EnemyBehaviour064", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour064;
    TarnicAddConstructor<EnemyBehaviour064>(b);
    b.Field("spinning", &EnemyBehaviour064::m_Spinning);
    b.Field("interval", &EnemyBehaviour064::m_Interval);
    b.Field("timer", &EnemyBehaviour064::m_Timer);
    b.Field("spinAngle", &EnemyBehaviour064::m_SpinAngle);
    b.Field("shotMover", &EnemyBehaviour064::m_ShotMover, kTarnicFieldPrivate);
    TARNIC_METHOD(b, EnemyBehaviour064, StartSpin);
    TARNIC_METHOD(b, EnemyBehaviour064, UpdateRingShot);
})
