#include "Game/InGame/enemies/behaviours/EnemyBehaviour112.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/behaviours/SplitShot.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/math/MathUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Random.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour112::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_BulletMover = TarnicNewDelegate<Bullet::Mover, &EnemyBehaviour112::SplitAtEdge>(this);
}

void EnemyBehaviour112::Begin(float, float delay)
{
    m_Busy = true;
    m_Timer = delay + 0.016667f;
}

void EnemyBehaviour112::Update(float dt)
{
    PatternFire::Countdown(m_Timer, dt, m_Busy, [this](float advance) {
        AimAtAngle(false, true, 180 + VorlaEngine::Random::Range(-5.0f, 5.0f));
        if (!CanFire())
            return kInterval;
        Vector3 d = PatternFire::Turned(kVolleyStart, m_GunPortDirections[0]);
        const VorlaEngine::Quaternion turn = PatternFire::Turn(kVolleyTurn);
        for (int32_t i = 0; i < 3; ++i) {
            SplitShot::FireParent(m_Enemy, m_GunPortScreenPositions[0], d, m_BulletMover, 750, advance);
            d = turn * d;
        }
        return kInterval;
    });
}

void EnemyBehaviour112::SplitAtEdge(Ref<Bullet> bullet, float)
{
    const float y = bullet->m_FieldPosition.y;
    if (!(y < kBottom || y > kTop))
        return;
    const float back = SplitShot::StepBack(*bullet, 1, y > kTop ? kTop : kBottom);
    Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager;
    Vector3 p;
    if (players && players->TryGetPlayerScrolledPosition(0, p, true)) {
        Vector3 toward;
        MathUtil::DirectionTo(bullet->m_FieldPosition, p, toward);
        bullet->m_Direction = toward;
    }
    SplitShot::Split(*bullet, PatternFire::Turned(kSplitStart, bullet->m_Direction), PatternFire::Turn(kSplitTurn), 3,
                     m_BulletMover, kChildRow, kChildRow, back);
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour112, "Game.InGame", "EnemyBehaviour112", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour112;
    TarnicAddConstructor<EnemyBehaviour112>(b);
    b.Field("timer", &EnemyBehaviour112::m_Timer);
    b.Field("bulletMover", &EnemyBehaviour112::m_BulletMover, kTarnicFieldPrivate);
    TARNIC_METHOD(b, EnemyBehaviour112, SplitAtEdge);
})
