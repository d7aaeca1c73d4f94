#include "Game/InGame/enemies/parts/c/EnemyBehaviour066.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/behaviours/LeadingCountdown.h"
#include "Game/InGame/enemies/parts/c/BatteryMuzzle.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Game/InGame/projectiles/Shot.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/math/MathUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Mathf.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour066::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_Interval = 0.75001496f;
    m_ShotMover = TarnicNewDelegate<Shot::Mover, &EnemyBehaviour066::UpdateHomingShot>(this);
    m_TargetPoint = m_FrontDirection;
    SetFanStep(180);
}

void EnemyBehaviour066::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_Timer = delay + 0.016667f;
    m_GunPortIndex = 0;
    if (elapsed > LeadingCountdown::kThreshold)
        Update(elapsed);
}

void EnemyBehaviour066::Update(float dt)
{
    LeadingCountdown::Run(m_Timer, m_Interval, dt, m_Busy, [this](float advance) { FireVolley(advance); });
}

void EnemyBehaviour066::FireVolley(float advance)
{
    AimAt(false, false, m_BodyTransform->get_localRotation() * Vector3(-1, 0, 0));
    Vector3 p;
    Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager;
    if (players && players->TryGetPlayerScrolledPosition(0, p, true))
        m_TargetPoint = p;
    if (!CanFire())
        return;
    const int32_t i = m_GunPortIndex < m_GunPortCount ? m_GunPortIndex : 0;
    const Vector3 at = m_GunPortScreenPositions[i];
    if (Shot* shot = PatternFire::TakeShot(at)) {
        shot->SetValue(4500, false);
        shot->SetHandlers(m_ShotMover, nullptr);
        shot->Init(m_Enemy, kShotRow, m_GunPortDirections[i], 0, 0, advance);
        BatteryMuzzle::At(at);
    }
    m_GunPortIndex = (i + 1) % m_GunPortCount;
}

void EnemyBehaviour066::UpdateHomingShot(Ref<Shot> projectile, float dt)
{
    Shot& s = *projectile;
    Array<float>& f = *s.m_ScratchFloats;
    if (s.m_ScratchCount == 0) {
        f[0] = 0.016667f;
        f[1] = 0.050000995f;
        s.m_ScratchVector = s.m_Direction;
        s.m_ScratchVector2 = m_TargetPoint;
        s.m_ScratchCount = 1;
    }
    for (;;) {
        const float age = s.m_Age;
        s.m_Direction = Vector3::Slerp(s.m_ScratchVector, m_DownDirection,
                                       Easing::InSine(0, 0.75f, VorlaEngine::Mathf::Clamp01(age)));
        s.m_Speed = Easing::InSine(0, 600, VorlaEngine::Mathf::Clamp01(age * 2));
        f[0] -= dt;
        if (f[0] > LeadingCountdown::kThreshold)
            return;
        const float o = -f[0];
        f[0] = f[1];
        Vector3 toward;
        MathUtil::DirectionTo(s.m_FieldPosition, s.m_ScratchVector2, toward);
        Vector3 d = PatternFire::Turned(-9, toward);
        for (int32_t k = 0; k < 2; ++k) {
            if (Bullet* bullet = PatternFire::TakeBullet(s.m_FieldPosition))
                if (bullet->Init(m_Enemy, kPairRow, d, true, true, 450, 0, o))
                    bullet->SetSortingLayer(kSortingLayer);
            d = PatternFire::Turned(18, d);
        }
        if (!(o > LeadingCountdown::kThreshold))
            return;
        dt = o;
    }
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour066, "Game.InGame", "EnemyBehaviour066", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour066;
    TarnicAddConstructor<EnemyBehaviour066>(b);
    b.Field("interval", &EnemyBehaviour066::m_Interval);
    b.Field("timer", &EnemyBehaviour066::m_Timer);
    b.Field("gunPortIndex", &EnemyBehaviour066::m_GunPortIndex);
    b.Field("targetPoint", &EnemyBehaviour066::m_TargetPoint);
    b.Field("shotMover", &EnemyBehaviour066::m_ShotMover, kTarnicFieldPrivate);
    TARNIC_METHOD(b, EnemyBehaviour066, UpdateHomingShot);
})
