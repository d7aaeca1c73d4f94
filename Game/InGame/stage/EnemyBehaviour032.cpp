#include "Game/InGame/stage/EnemyBehaviour032.h"

#include <cmath>

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/application/Application.h"
#include "Scripting/VorlaEngine/math/Mathf.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour032::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    // An unset rate (0 or below) counts as 60 frames a second: the timing stays finite.
    const int32_t target = VorlaEngine::Application::get_targetFrameRate();
    const float rate = target > 0 ? static_cast<float>(target) : kDefaultRate;
    m_Pause = 100 / rate;
    m_Interval = 2 / rate;
    m_SpawnMover = TarnicNewDelegate<Bullet::Mover, &EnemyBehaviour032::SpawnFollower>(this);
    m_RampMover = TarnicNewDelegate<Bullet::Mover, &EnemyBehaviour032::RampSpeed>(this);
}

void EnemyBehaviour032::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_SeriesCount = 0;
    m_VolleyCount = 0;
    m_Accumulator = m_Interval - delay;
    m_Turn = delay > 0 ? 3.0f : -3.0f;
    if (elapsed > PatternFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour032::Update(float dt)
{
    PatternFire::Accumulate(m_Accumulator, m_Interval, dt, m_Busy, [this](float advance) { Volley(advance); });
}

void EnemyBehaviour032::Volley(float advance)
{
    if (m_VolleyCount == 0)
        AimAtPlayer(false, true);
    else
        AimAt(false, true, m_AimDirection);
    const int32_t k = m_VolleyCount;
    if (++m_VolleyCount >= kSeriesVolleys) {
        if (++m_SeriesCount >= 2) {
            m_Busy = false;
            return;
        }
        m_VolleyCount = 0;
        m_Accumulator = -m_Pause;
    }
    if (!CanFire())
        return;
    Vector3 d = PatternFire::Turned(-30 - m_Turn * k, m_GunPortDirections[0]);
    for (int32_t i = 0; i < 3; ++i) {
        if (Bullet* bullet = PatternFire::TakeBullet(m_GunPortScreenPositions[0])) {
            bullet->m_ScratchFloats[0] = 0;
            bullet->SetMover(m_SpawnMover);
            if (bullet->Init(m_Enemy, kRow, d, false, true, 400, 0, advance) && m_VolleyCount % 2 == 0)
                PatternFire::Burst(4, bullet->m_FieldPosition, bullet->m_Direction);
        }
        d = PatternFire::Turned(30, d);
    }
}

void EnemyBehaviour032::SpawnFollower(Ref<Bullet> bullet, float)
{
    const float age = bullet->m_Age;
    bullet->m_ScratchFloats[0] = std::cos(static_cast<float>(M_PI) * VorlaEngine::Mathf::Clamp01(age));
    if (bullet->m_ScratchFloats[0] >= PatternFire::kMinimumStep)
        return;
    bullet->SetMover(nullptr);
    if (Bullet* follower = PatternFire::TakeBullet(bullet->m_FieldPosition)) {
        follower->m_ScratchFloats[0] = 500;
        follower->SetMover(m_RampMover);
        Vector3 direction = bullet->m_Direction;
        follower->Init(bullet->m_Owner, kFollowerRow, direction, true, true, 500, 0, age - 1);
    }
}

void EnemyBehaviour032::RampSpeed(Ref<Bullet> bullet, float)
{
    bullet->m_Speed =
        bullet->m_ScratchFloats[0] *
        std::fabs(std::sin(static_cast<float>(M_PI) * 0.5f * VorlaEngine::Mathf::Clamp01(bullet->m_Age * 0.5f)));
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour032, "Game.InGame", "EnemyBehaviour032", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour032;
    TarnicAddConstructor<EnemyBehaviour032>(b);
    b.Field("pause", &EnemyBehaviour032::m_Pause);
    b.Field("seriesCount", &EnemyBehaviour032::m_SeriesCount);
    b.Field("accumulator", &EnemyBehaviour032::m_Accumulator);
    b.Field("interval", &EnemyBehaviour032::m_Interval);
    b.Field("volleyCount", &EnemyBehaviour032::m_VolleyCount);
    b.Field("turn", &EnemyBehaviour032::m_Turn);
    b.Field("spawnMover", &EnemyBehaviour032::m_SpawnMover, kTarnicFieldPrivate);
    b.Field("rampMover", &EnemyBehaviour032::m_RampMover, kTarnicFieldPrivate);
    TARNIC_METHOD(b, EnemyBehaviour032, SpawnFollower);
    TARNIC_METHOD(b, EnemyBehaviour032, RampSpeed);
})
