#include "Game/InGame/enemies/behaviours/EnemyBehaviour085.h"

#include <limits>

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Game/InGame/projectiles/BulletPool.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Mathf.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour085::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_RunnerMover = TarnicNewDelegate<Bullet::Mover, &EnemyBehaviour085::RunEdges>(this);
}

void EnemyBehaviour085::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_Timer = delay + 0.016667f;
    m_VolleyCount = 0;
    m_Firing = true;
    m_LastCarrierId = ObjectId::get_None();
    m_WaveActive = false;
    m_WaveTick = false;
    m_WaveTimer = 0.016667f;
    m_EndWave = 0;
    m_SideWave = 0;
    if (elapsed > PatternFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour085::Update(float dt)
{
    if (!m_Busy)
        return;
    FireCarriers(dt);
    StepWave(dt);
}

void EnemyBehaviour085::FireCarriers(float dt)
{
    if (m_Firing)
        PatternFire::Countdown(m_Timer, dt, m_Firing, [this](float advance) {
            FireVolley(advance);
            return kCarrierInterval;
        });
    if (m_Firing)
        return;
    Ref<BulletPool> pool = InGameSystem::GetStatics().projectilePool;
    if (!pool || !pool->IsAlive(m_LastCarrierId))
        m_Busy = false;
}

void EnemyBehaviour085::StepWave(float dt)
{
    m_WaveTick = false;
    if (!m_WaveActive)
        return;
    m_WaveTimer -= dt;
    if (m_WaveTimer > PatternFire::kMinimumStep)
        return;
    m_WaveTimer += kWaveInterval;
    m_WaveTick = true;
    m_EndWave = VorlaEngine::Mathf::Clamp(m_EndWave + 0.7f, 0.0f, 141.0f);
    m_SideWave = VorlaEngine::Mathf::Clamp(m_SideWave + 0.7f, 0.0f, 120.0f);
}

void EnemyBehaviour085::FireVolley(float advance)
{
    AimAt(false, false, Vector3(1, 0, 0));
    if (!CanFire())
        return;
    Bullet* carrier = PatternFire::TakeBullet(m_GunPortScreenPositions[0]);
    if (carrier == nullptr)
        return;
    carrier->SetMover(m_RunnerMover);
    carrier->StartFade(std::numeric_limits<float>::infinity(), 1);
    if (carrier->Init(m_Enemy, kCarrierRow, m_GunPortDirections[0], true, true, 270, 0, advance)) {
        PatternFire::PlayCue(kCue);
        carrier->SetSortingLayer(kSortingLayer);
    }
    if (++m_VolleyCount >= kCarrierCount)
        m_Firing = false;
}

void EnemyBehaviour085::RunEdges(Ref<Bullet> carrier, float)
{
    Bullet& c = *carrier;
    Vector3& p = c.m_FieldPosition;
    float& s = c.m_ScratchFloats[0];
    const int32_t state = c.m_ScratchCount;
    const Vector3 up(0, 1, 0);
    // Once firing has stopped, a carrier on its first run, or one at a corner, flies straight on.
    if (!m_Firing && state == 0) {
        c.SetMover(nullptr);
        return;
    }
    const bool atCorner = (state == 0 && p.x >= kEdgeX) || (state == 1 && p.y <= -kEdgeY) ||
                          (state == 2 && p.x <= -kEdgeX) || (state == 3 && p.y >= kEdgeY);
    if (atCorner && !m_Firing) {
        c.SetMover(nullptr);
        return;
    }
    switch (state) {
    case 0:
        if (p.x >= kEdgeX) {
            m_WaveActive = true;
            s = 0;
            p.y -= p.x - kEdgeX;
            p.x = kEdgeX;
            c.m_Direction = Vector3(0, -1, 0);
            c.m_ScratchCount = 1;
            m_LastCarrierId = c.m_Id;
        }
        break;
    case 1:
        if (p.y > -kEdgeY) {
            if (p.y < kEdgeY && m_WaveTick) {
                Drop(c, kSideRow, PatternFire::Turned(m_SideWave + 90 + s, up));
                s += 1.2f;
            }
        } else {
            s = 0;
            p.x += p.y + kEdgeY;
            p.y = -kEdgeY;
            c.m_Direction = Vector3(-1, 0, 0);
            c.m_ScratchCount = 2;
        }
        break;
    case 2:
        if (p.x > -kEdgeX) {
            if (m_WaveTick) {
                Drop(c, kEndRow, PatternFire::Turned(m_EndWave + s, Vector3(0, -1, 0)));
                s += 2.1f;
            }
        } else {
            s = 0;
            p.y -= p.x + kEdgeX;
            p.x = -kEdgeX;
            c.m_Direction = up;
            c.m_ScratchCount = 3;
        }
        break;
    case 3:
        if (p.y < kEdgeY) {
            if (m_WaveTick) {
                Drop(c, kSideRow, PatternFire::Turned(m_SideWave + 270 + s, up));
                s += 1.2f;
            }
        } else {
            s = 0;
            p.x += p.y - kEdgeY;
            p.y = kEdgeY;
            c.m_Direction = Vector3(1, 0, 0);
            c.m_ScratchCount = 4;
        }
        break;
    case 4:
        // Along the top; past the corner it runs off to the right and leaves at the bounds.
        if (p.x < kEdgeX && m_WaveTick) {
            Drop(c, kEndRow, PatternFire::Turned(m_EndWave + s, up));
            s += 2.1f;
        }
        break;
    default:
        break;
    }
}

void EnemyBehaviour085::Drop(Bullet& carrier, int32_t row, Vector3 direction)
{
    Bullet* bullet = PatternFire::TakeBullet(carrier.m_FieldPosition);
    if (bullet == nullptr)
        return;
    bullet->SetFlags(Bullet::kNoGlow);
    if (bullet->Init(m_Enemy, row, direction, true, true, 400, 0, 0))
        bullet->SetSortingLayer(kSortingLayer);
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour085, "Game.InGame", "EnemyBehaviour085", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour085;
    TarnicAddConstructor<EnemyBehaviour085>(b);
    b.Field("timer", &EnemyBehaviour085::m_Timer);
    b.Field("volleyCount", &EnemyBehaviour085::m_VolleyCount);
    b.Field("firing", &EnemyBehaviour085::m_Firing);
    b.Field("lastCarrierId", &EnemyBehaviour085::m_LastCarrierId);
    b.Field("sideWave", &EnemyBehaviour085::m_SideWave);
    b.Field("waveActive", &EnemyBehaviour085::m_WaveActive);
    b.Field("waveTick", &EnemyBehaviour085::m_WaveTick);
    b.Field("waveTimer", &EnemyBehaviour085::m_WaveTimer);
    b.Field("endWave", &EnemyBehaviour085::m_EndWave);
    b.Field("runnerMover", &EnemyBehaviour085::m_RunnerMover, kTarnicFieldPrivate);
    TARNIC_METHOD(b, EnemyBehaviour085, IsFiring);
    TARNIC_METHOD(b, EnemyBehaviour085, FireCarriers);
    TARNIC_METHOD(b, EnemyBehaviour085, StepWave);
    TARNIC_METHOD(b, EnemyBehaviour085, FireVolley);
    TARNIC_METHOD(b, EnemyBehaviour085, RunEdges);
})
