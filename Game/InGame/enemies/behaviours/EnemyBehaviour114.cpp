#include "Game/InGame/enemies/behaviours/EnemyBehaviour114.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/behaviours/SplitShot.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Random.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour114::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_BulletMover = TarnicNewDelegate<Bullet::Mover, &EnemyBehaviour114::ReboundAtEdge>(this);
}

void EnemyBehaviour114::Begin(float, float delay)
{
    m_Busy = true;
    m_Timer = delay + 0.016667f;
    m_VolleyCount = 0;
}

void EnemyBehaviour114::Update(float dt)
{
    PatternFire::Countdown(m_Timer, dt, m_Busy, [this](float advance) {
        AimAtAngle(false, true, 180 + VorlaEngine::Random::Range(-5.0f, 5.0f));
        if (CanFire()) {
            Vector3 d = PatternFire::Turned(kVolleyStart, m_GunPortDirections[0]);
            const VorlaEngine::Quaternion turn = PatternFire::Turn(kVolleyTurn);
            for (int32_t line = 0; line < 4; ++line) {
                for (int32_t k = 0; k < 5; ++k)
                    SplitShot::FireParent(m_Enemy, m_GunPortScreenPositions[0], d, m_BulletMover,
                                          250.0f + 8.0f * static_cast<float>(k), advance);
                d = turn * d;
            }
        }
        if (++m_VolleyCount >= kVolleys)
            Stop();
        return kInterval;
    });
}

void EnemyBehaviour114::ReboundAtEdge(Ref<Bullet> bullet, float)
{
    const float y = bullet->m_FieldPosition.y;
    if (!(y < -kBand || y > kBand))
        return;
    const float back = SplitShot::StepBack(*bullet, 1, y > kBand ? kBand : -kBand);
    // The first generation turns back the way it came; later ones bounce off the band.
    if (bullet->m_ScratchInts[0] <= 0)
        bullet->m_Direction.x = -bullet->m_Direction.x;
    bullet->m_Direction.y = -bullet->m_Direction.y;
    SplitShot::Split(*bullet, PatternFire::Turned(kSplitStart, bullet->m_Direction), PatternFire::Turn(kSplitTurn), 2,
                     m_BulletMover, SplitShot::kParentRow, kLastRow, back);
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour114, "Game.InGame", "EnemyBehaviour114", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour114;
    TarnicAddConstructor<EnemyBehaviour114>(b);
    b.Field("timer", &EnemyBehaviour114::m_Timer);
    b.Field("volleyCount", &EnemyBehaviour114::m_VolleyCount);
    b.Field("bulletMover", &EnemyBehaviour114::m_BulletMover, kTarnicFieldPrivate);
    TARNIC_METHOD(b, EnemyBehaviour114, ReboundAtEdge);
})
