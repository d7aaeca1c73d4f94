#include "Game/InGame/enemies/bosses/j/EnemyBehaviour110.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/bosses/j/BossJPieces.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/projectiles/Shot.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/math/MathUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

namespace {
constexpr float kClosedArms[8] = {-112.5f, -67.5f, 112.5f, 67.5f, -112.5f, -67.5f, 112.5f, 67.5f};
constexpr float kOpenArms[4] = {-162, -18, 162, 18};
} // namespace

EnemyBehaviour110::EnemyBehaviour110() : fanTimer(0), burstTimer(0), opening(false), openingClock(0)
{
    fanAngles = Array<float>::New(kArms);
}

void EnemyBehaviour110::Begin(float elapsed, float delay)
{
    m_Busy = true;
    opening = true;
    openingClock = 0;
    fanTimer = delay + 0.016667f;
    burstTimer = fanTimer + kBurstDelay;
    for (int32_t i = 0; i < kArms; ++i)
        fanAngles[i] = kClosedArms[i];
    AimAtPlayer(false, true);
    if (elapsed > 1e-5f)
        Update(elapsed);
}

void EnemyBehaviour110::Update(float dt)
{
    if (!m_Busy)
        return;
    FanStep(dt);
    BurstStep(dt);
}

void EnemyBehaviour110::FanStep(float dt)
{
    // A countdown whose fans each turn and open by the time given to their pass: the frame's
    // dt, then the overshoot on a repeat.
    float step = dt;
    while (m_Busy) {
        fanTimer -= step;
        if (fanTimer > PatternFire::kMinimumStep)
            return;
        const float advance = -fanTimer;
        fanTimer = kFanInterval;
        Fan(step, advance);
        if (!(advance > PatternFire::kMinimumStep))
            return;
        step = advance;
    }
}

void EnemyBehaviour110::Fan(float dt, float advance)
{
    TurnTowardPlayer(false, true, dt);
    if (opening) {
        openingClock += dt;
        if (openingClock < 1) {
            const float e = Easing::OutQuad(0, 1, openingClock);
            for (int32_t i = 0; i < 4; ++i)
                fanAngles[4 + i] = Easing::Linear(kClosedArms[4 + i], kOpenArms[i], e);
        } else {
            for (int32_t i = 0; i < 4; ++i)
                fanAngles[4 + i] = kOpenArms[i];
            opening = false;
        }
    }
    if (!CanFire())
        return;
    for (int32_t i = 0; i < kArms; ++i)
        BossJPieces::Fire(m_Enemy, kFanRow, m_GunPortScreenPositions[0],
                          PatternFire::Turned(fanAngles[i], m_GunPortDirections[0]), kFanSpeed, advance, true, false);
}

void EnemyBehaviour110::BurstStep(float dt)
{
    PatternFire::Countdown(burstTimer, dt, m_Busy, [this](float advance) {
        AimAtTarget(false, true);
        if (!CanFire())
            return kBurstInterval;
        const Vector3 from = m_GunPortScreenPositions[0];
        Vector3 d = m_DownDirection;
        Vector3 p;
        Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager;
        if (players && players->TryGetPlayerScrolledPosition(0, p, true))
            MathUtil::DirectionTo(from, p, d);
        d = PatternFire::Turned(kBurstStart, d);
        for (int32_t line = 0; line < 2; ++line) {
            for (int32_t i = 0; i < kLineLength; ++i)
                if (Shot* shot =
                        BossJPieces::FireShot(m_Enemy, kLineRow, from, d, kLineSpeed + kLineSpeedStep * i, advance))
                    shot->SetValue(6000, false);
            d = PatternFire::Turned(kBurstTurn, d);
        }
        BossJPieces::PlayShotSound();
        return kBurstInterval;
    });
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour110, "Game.InGame", "EnemyBehaviour110", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour110;
    TarnicAddConstructor<EnemyBehaviour110>(b);
    b.Field("fanTimer", &EnemyBehaviour110::fanTimer);
    b.Field("burstTimer", &EnemyBehaviour110::burstTimer);
    b.Field("fanAngles", &EnemyBehaviour110::fanAngles, kTarnicFieldPrivate);
    b.Field("opening", &EnemyBehaviour110::opening);
    b.Field("openingClock", &EnemyBehaviour110::openingClock);
})
