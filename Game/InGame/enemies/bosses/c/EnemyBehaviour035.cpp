#include "Game/InGame/enemies/bosses/c/EnemyBehaviour035.h"

#include <cmath>

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/math/MathUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

EnemyBehaviour035::EnemyBehaviour035()
{
    m_TurnSign = 1;
}

void EnemyBehaviour035::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_RingMover = TarnicNewDelegate<Bullet::Mover, &EnemyBehaviour035::MoveRingBullet>(this);
}

void EnemyBehaviour035::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_VolleyIndex = 0;
    m_RingCount = 0;
    // The first ring fires `delay` after Begin.
    m_Accumulator = kInterval - delay;
    m_BaseAngle = -3 * kRingSpacing;
    RefreshGunPorts(false, true);
    m_TurnSign = delay > 0 ? -1.0f : 1.0f;
    if (elapsed > PatternFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour035::Update(float dt)
{
    PatternFire::Accumulate(m_Accumulator, kInterval, dt, m_Busy, [this](float advance) { FireVolley(advance); });
}

void EnemyBehaviour035::FireVolley(float advance)
{
    const int32_t k = m_VolleyIndex % 2;
    const float angle = m_BaseAngle + kRingTurn[k] * m_TurnSign * static_cast<float>(m_RingCount);
    if (CanFire()) {
        const VorlaEngine::Quaternion spacing = PatternFire::Turn(kRingSpacing);
        Vector3 d = PatternFire::Turned(angle, m_GunPortDirections[0]);
        for (int32_t i = 0; i < 7; ++i, d = spacing * d) {
            Bullet* bullet = PatternFire::TakeBullet(m_GunPortScreenPositions[0]);
            if (bullet == nullptr)
                continue;
            bullet->m_ScratchFloats[0] = m_RingCount % 2 == 1 ? 50.0f : 0.0f;
            bullet->m_ScratchFloats[1] = 0;
            bullet->SetMover(m_RingMover);
            if (!bullet->Init(m_Enemy, 22, d, false, true, 300, 0, advance))
                continue;
            bullet->SetSortingLayer(kRingLayer);
            if (m_RingCount % 2 == 0)
                PatternFire::Burst(2, bullet->m_FieldPosition, bullet->m_Direction);
        }
    }
    if (++m_RingCount >= kRingsPerVolley[k]) {
        // The next volley starts at this ring's angle, turning the other way.
        m_VolleyIndex = (m_VolleyIndex + 1) % 2;
        m_RingCount = 0;
        m_Accumulator -= kVolleyPause;
        m_BaseAngle = angle;
    }
}

void EnemyBehaviour035::MoveRingBullet(Ref<Bullet> bullet, float dt)
{
    Bullet& b = *bullet;
    const float age = b.m_Age;
    const float phase = age * kPi * 0.6f;
    b.m_Speed = std::cos(phase) * 300;
    b.m_ScratchFloats[1] += b.m_Speed * b.m_Direction.x * dt;
    // The ring drifts across to the other side of the screen as it slows.
    if (age * 0.6f < 1) {
        const bool right = CanFire() && m_GunPortScreenPositions[0].x >= 0;
        b.m_FieldPosition.x =
            b.m_StartPosition.x + Easing::OutQuad(0, right ? -370.0f : 370.0f, age * 0.6f) + b.m_ScratchFloats[1];
    }
    if (b.m_ScratchCount == 0 && phase >= kPi / 2) {
        Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager;
        Vector3 p;
        if (players && players->TryGetPlayerScrolledPosition(0, p, true)) {
            MathUtil::DirectionTo(b.m_FieldPosition, p, b.m_ScratchVector);
            ShotUtil::FireFan(m_Enemy, 17, b.m_FieldPosition, b.m_ScratchVector, 3, nullptr, 500, 0, 24, 0);
        }
        b.m_ScratchCount = 1;
    }
    if (b.m_ScratchCount == 1 && phase >= kPi) {
        b.m_Speed = -(b.m_ScratchFloats[0] + 300);
        b.ChangeRow(8);
        b.SetSortingLayer(Bullet::kHostileLayer);
        b.SetMover(nullptr);
    }
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour035, "Game.InGame", "EnemyBehaviour035", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour035;
    TarnicAddConstructor<EnemyBehaviour035>(b);
    b.Field("volleyIndex", &EnemyBehaviour035::m_VolleyIndex);
    b.Field("ringCount", &EnemyBehaviour035::m_RingCount);
    b.Field("accumulator", &EnemyBehaviour035::m_Accumulator);
    b.Field("baseAngle", &EnemyBehaviour035::m_BaseAngle);
    b.Field("turnSign", &EnemyBehaviour035::m_TurnSign);
    b.Field("ringMover", &EnemyBehaviour035::m_RingMover, kTarnicFieldPrivate);
    TARNIC_METHOD(b, EnemyBehaviour035, MoveRingBullet);
})
