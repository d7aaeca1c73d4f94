#include "Game/InGame/enemies/bosses/e/EnemyBehaviour092.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour092::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_EdgeMover = TarnicNewDelegate<Bullet::Mover, &EnemyBehaviour092::RemoveAtEdge>(this);
}

void EnemyBehaviour092::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_Timer = delay + 0.016667f;
    m_VolleyCount = 0;
    // The burst count is kept: it is 0 whenever the last attack ran to its end.
    m_CycleCount = 0;
    if (elapsed > PatternFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour092::Update(float dt)
{
    if (!m_Busy)
        return;
    m_Timer -= dt;
    // Each volley sets the next timer; the overshoot is taken off it.
    while (m_Busy && m_Timer <= PatternFire::kMinimumStep) {
        const float advance = -m_Timer;
        FireVolley(advance);
        m_Timer -= advance;
    }
}

void EnemyBehaviour092::FireVolley(float advance)
{
    RefreshGunPorts(false, true);
    if (CanFire()) {
        const float a = 4.0f * static_cast<float>(m_VolleyCount) + ((m_BurstCount & 1) != 0 ? 45.0f : 0.0f);
        const Vector3 v = PatternFire::Turned(a, m_DownDirection);
        const Vector3 w = PatternFire::Turned(a, Vector3(1, 0, 0));
        const Vector3 directions[8] = {{v.x, v.y, 0}, {-v.x, v.y, 0}, {-v.x, -v.y, 0}, {v.x, -v.y, 0},
                                       {w.x, w.y, 0}, {-w.x, w.y, 0}, {-w.x, -w.y, 0}, {w.x, -w.y, 0}};
        const float speed = 350.0f - 15.0f * static_cast<float>(m_VolleyCount);
        for (Vector3 d : directions) {
            Bullet* bullet = PatternFire::TakeBullet(m_GunPortScreenPositions[0]);
            if (bullet == nullptr)
                continue;
            bullet->SetMover(m_EdgeMover);
            if (bullet->Init(m_Enemy, 24, d, true, true, speed, 0, advance))
                bullet->SetSortingLayer(kSortingLayer);
        }
        if (m_VolleyCount % 3 == 0) {
            Vector3 d = m_GunPortDirections[0];
            if (m_VolleyCount % 6 == 0)
                d = PatternFire::Turned(13.846154f, d);
            ShotUtil::FireFan(m_Enemy, 3, m_GunPortScreenPositions[0], d, 13, nullptr, 200, 0, 27.692308f, advance);
        }
    }
    if (++m_VolleyCount < 12) {
        m_Timer = 0.016667f; // the next volley comes the next frame
        return;
    }
    m_VolleyCount = 0;
    if (++m_BurstCount < 3) {
        m_Timer = 0.33334f;
        return;
    }
    m_Timer = 2.2556002f;
    m_BurstCount = 0;
    if (++m_CycleCount >= 2)
        m_Busy = false;
}

void EnemyBehaviour092::RemoveAtEdge(Ref<Bullet> bullet, float dt)
{
    (void)dt;
    Bullet& b = *bullet;
    const Vector3 p = b.m_FieldPosition;
    if (b.m_ScratchCount == 0) {
        if (p.x > -336 && p.x < 336 && p.y > -568 && p.y < 568)
            b.m_ScratchCount = 1;
    } else if (b.m_ScratchCount == 1 && (p.x <= -336 || p.x >= 336)) {
        b.Release();
    }
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour092, "Game.InGame", "EnemyBehaviour092", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour092;
    TarnicAddConstructor<EnemyBehaviour092>(b);
    b.Field("timer", &EnemyBehaviour092::m_Timer);
    b.Field("volleyCount", &EnemyBehaviour092::m_VolleyCount);
    b.Field("cycleCount", &EnemyBehaviour092::m_CycleCount);
    b.Field("burstCount", &EnemyBehaviour092::m_BurstCount);
    b.Field("edgeMover", &EnemyBehaviour092::m_EdgeMover, kTarnicFieldPrivate);
    TARNIC_METHOD(b, EnemyBehaviour092, RemoveAtEdge);
})
