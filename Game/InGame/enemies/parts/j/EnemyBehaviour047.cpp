#include "Game/InGame/enemies/parts/j/EnemyBehaviour047.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/behaviours/LeadingCountdown.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Game/InGame/projectiles/Shot.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/math/MathUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Random.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour047::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_ShotMover = TarnicNewDelegate<Shot::Mover, &EnemyBehaviour047::UpdateBurstShot>(this);
}

void EnemyBehaviour047::Setup(bool ringMode, float startDelay, float angle)
{
    m_StartDelay = startDelay;
    m_RingMode = ringMode;
    AimAtAngle(false, true, angle);
    const float s = m_GunPortDirections[0].x > 0 ? 10.0f : -10.0f;
    m_StepTurn = PatternFire::Turn(s);
    m_StartAngle = s * 11 * -0.5f;
    if (ringMode)
        m_StartAngle += VorlaEngine::Random::Range(-60.0f, 60.0f);
    m_GunPortDirections[0] = PatternFire::Turned(m_StartAngle, m_GunPortDirections[0]);
}

void EnemyBehaviour047::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_ShotCount = 0;
    m_Timer = m_StartDelay + 0.016667f + delay;
    if (elapsed > LeadingCountdown::kThreshold)
        Update(elapsed);
}

void EnemyBehaviour047::Update(float dt)
{
    LeadingCountdown::Run(m_Timer, m_Interval, dt, m_Busy, [this](float advance) {
        if (m_RingMode) {
            FireRing(advance);
            m_Busy = false;
            return;
        }
        FireStep(advance);
        if (m_ShotCount >= kSingleShots)
            m_Busy = false;
    });
}

bool EnemyBehaviour047::FireShell(Vector3 direction, float advance)
{
    Shot* shot = PatternFire::TakeShot(m_GunPortScreenPositions[0]);
    if (shot == nullptr)
        return false;
    shot->SetValue(4500, false);
    shot->SetHandlers(m_ShotMover, nullptr);
    return shot->Init(m_Enemy, kShotRow, direction, 520, -800, advance);
}

void EnemyBehaviour047::FireRing(float advance)
{
    AimAtTarget(false, true);
    if (!CanFire())
        return;
    Vector3 d = PatternFire::Turned(m_StartAngle, m_GunPortDirections[0]);
    for (int32_t k = 0; k < kRingShots; ++k) {
        if (FireShell(d, advance))
            PatternFire::PlayCue(94);
        d = m_StepTurn * d;
    }
}

void EnemyBehaviour047::FireStep(float advance)
{
    AimAtTarget(false, true);
    if (CanFire()) {
        Vector3 d = PatternFire::Turned(m_StartAngle, m_GunPortDirections[0]);
        for (int32_t k = 0; k < m_ShotCount; ++k)
            d = m_StepTurn * d;
        if (FireShell(d, advance))
            PatternFire::PlayCue(261);
    }
    m_ShotCount += 1;
}

void EnemyBehaviour047::UpdateBurstShot(Ref<Shot> projectile, float)
{
    Shot& s = *projectile;
    if (s.m_Speed > 0)
        return;
    const Vector3 at = s.m_FieldPosition;
    s.SetHandlers(nullptr, nullptr);
    s.Cancel(true, 3, 0);
    Vector3 direction = m_DownDirection;
    Vector3 p;
    Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager;
    if (players && players->TryGetPlayerScrolledPosition(0, p, true))
        MathUtil::DirectionTo(at, p, direction);
    for (int32_t k = 0; k < 5; ++k) {
        if (Bullet* bullet = PatternFire::TakeBullet(at)) {
            bullet->Init(m_Enemy, kBurstRow, direction, true, true, 400 + 50.0f * k, 0, 0);
            bullet->SetSortingLayer(kBurstSortingLayer);
        }
    }
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour047, "Game.InGame", "EnemyBehaviour047", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour047;
    TarnicAddConstructor<EnemyBehaviour047>(b);
    b.Field("ringMode", &EnemyBehaviour047::m_RingMode);
    b.Field("shotCount", &EnemyBehaviour047::m_ShotCount);
    b.Field("timer", &EnemyBehaviour047::m_Timer);
    b.Field("interval", &EnemyBehaviour047::m_Interval);
    b.Field("startDelay", &EnemyBehaviour047::m_StartDelay);
    b.Field("stepTurn", &EnemyBehaviour047::m_StepTurn);
    b.Field("startAngle", &EnemyBehaviour047::m_StartAngle);
    b.Field("shotMover", &EnemyBehaviour047::m_ShotMover, kTarnicFieldPrivate);
    TARNIC_METHOD(b, EnemyBehaviour047, Setup);
    TARNIC_METHOD(b, EnemyBehaviour047, UpdateBurstShot);
})
