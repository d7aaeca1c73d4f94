#include "Game/InGame/enemies/bosses/b/EnemyBehaviour012.h"

#include <cmath>

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/bosses/b/BossBFire.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Game/InGame/projectiles/BulletPool.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/actors/ObjectId.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/math/MathUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Vector2.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

namespace {

const VorlaEngine::Vector2 kOrbitRadiusKeys[4] = {{-10, -20}, {-140, -70}, {-80, 0}, {60, 140}};

} // namespace

EnemyBehaviour012::EnemyBehaviour012()
{
    m_Bullets = Array<ObjectId>::New(kBulletCount);
    m_Alive = Array<bool>::New(kBulletCount);
    m_Radius = VorlaEngine::Vector2(1, 1);
    m_RightSide = true;
    m_DriftDirection = Vector3(0, -1, 0);
}

void EnemyBehaviour012::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_RightSide = m_OwnTransform->get_position().x >= m_EnemyTransform->get_position().x;
}

void EnemyBehaviour012::Begin(float elapsed, float wait)
{
    m_Busy = true;
    m_PhaseTime = 0;
    m_Phase = 0;
    m_FirstWait = wait;
    if (elapsed > BossBFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour012::Update(float dt)
{
    if (!m_Busy)
        return;
    float left = 0;
    m_PhaseTime += dt;
    switch (m_Phase) {
    case 0:
        if (m_PhaseTime < m_FirstWait)
            return;
        left = m_PhaseTime - m_FirstWait;
        Spawn(left);
        m_Phase = 1;
        break;
    case 1:
        if (m_PhaseTime < 0.5f) {
            m_Radius = Easing::EvaluateVector2(2, kOrbitRadiusKeys[0], kOrbitRadiusKeys[1], m_PhaseTime * 2);
            break;
        }
        left = m_PhaseTime - 0.5f;
        m_PhaseTime = 0;
        m_Radius = kOrbitRadiusKeys[1];
        m_Phase = 2;
        break;
    case 2:
        if (m_PhaseTime < 0.3f) {
            m_Tilt = Easing::InQuad(10, 0, m_PhaseTime / 0.3f);
            m_Radius = Easing::EvaluateVector2(7, kOrbitRadiusKeys[1], kOrbitRadiusKeys[2], m_PhaseTime / 0.3f);
            break;
        }
        left = m_PhaseTime - 0.3f;
        m_PhaseTime = 0;
        m_DriftDirection = m_RightSide ? Vector3(-1, 0, 0) : Vector3(1, 0, 0);
        m_DriftSpeed = 100;
        m_Radius = kOrbitRadiusKeys[2];
        m_Phase = 3;
        break;
    default:
        if (m_PhaseTime < 0.5f) {
            m_Tilt = Easing::InOutQuad(0, -30, m_PhaseTime * 2);
            m_Radius = Easing::EvaluateVector2(8, kOrbitRadiusKeys[2], kOrbitRadiusKeys[3], m_PhaseTime / 0.8f);
            m_SpinSpeed = Easing::InQuad(2, 0, m_PhaseTime * 2);
            break;
        }
        m_Radius = Easing::EvaluateVector2(8, kOrbitRadiusKeys[2], kOrbitRadiusKeys[3], m_PhaseTime / 0.8f);
        left = m_PhaseTime - 0.5f;
        m_PhaseTime = 0;
        m_SpinSpeed = 0;
        m_DriftSpeed = 0;
        Release();
        if (++m_CycleCount >= kCycles) {
            m_Busy = false;
        } else {
            m_FirstWait = 0;
            m_Phase = 0;
        }
        break;
    }
    Place(dt - left);
    if (left > BossBFire::kMinimumStep)
        Update(left);
}

Bullet* EnemyBehaviour012::Held(int32_t i)
{
    if (!m_Alive[i])
        return nullptr;
    // Only the bullet this slot spawned, in the same life: one cleared and issued again to
    // another shooter has a new id.
    Ref<BulletPool> pool = InGameSystem::GetStatics().projectilePool;
    Ref<Actor> item;
    Bullet* bullet = nullptr;
    if (pool && pool->TryGet(m_Bullets[i], item))
        bullet = TarnicIsInst<Bullet>(item.Get());
    if (bullet == nullptr || bullet->IsVanishing()) {
        m_Alive[i] = false;
        return nullptr;
    }
    return bullet;
}

void EnemyBehaviour012::Place(float t)
{
    if (!CanFire())
        return;
    m_GunPortScreenPositions[0] = m_GunPortScreenPositions[0] + m_DriftDirection * (m_DriftSpeed * t);
    m_SpinAngle += m_SpinSpeed * t;
    const Vector3 axis = m_RightSide ? Vector3(0, 0, -1) : Vector3(0, 0, 1);
    const VorlaEngine::Quaternion tilt = VorlaEngine::Quaternion::AngleAxis(m_Tilt, axis);
    for (int32_t i = 0; i < kBulletCount; ++i) {
        Bullet* bullet = Held(i);
        if (bullet == nullptr)
            continue;
        float b = static_cast<float>(i) * 0.3926991f + m_SpinAngle;
        if (!m_RightSide)
            b = -b;
        bullet->m_FieldPosition =
            m_GunPortScreenPositions[0] + tilt * Vector3(m_Radius.x * std::cos(b), m_Radius.y * std::sin(b), 0);
    }
}

void EnemyBehaviour012::Spawn(float advance)
{
    m_PhaseTime = 0;
    m_SpinSpeed = 2;
    m_SpinAngle = 0;
    m_Radius = kOrbitRadiusKeys[0];
    m_Tilt = 10;
    m_DriftSpeed = 140;
    m_DriftDirection = m_DownDirection;
    AimAtAngle(false, true, 0);
    if (!CanFire())
        return;
    for (int32_t i = 0; i < kBulletCount; ++i) {
        // A slot whose bullet the pool cannot supply is empty: it never keeps the bullet of an
        // earlier cycle, which may by now belong to another shooter.
        m_Alive[i] = false;
        Bullet* bullet = PatternFire::TakeBullet(m_GunPortScreenPositions[0]);
        if (bullet == nullptr)
            continue;
        m_Bullets[i] = bullet->m_Id;
        m_Alive[i] = bullet->Init(m_Enemy, 9, m_DownDirection, true, true, 0, 0, advance);
        if (m_Alive[i])
            bullet->SetSortingLayer(BossBFire::kUpperLayer);
    }
}

void EnemyBehaviour012::Release()
{
    Vector3 player;
    Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager;
    const bool found = players && players->TryGetPlayerScrolledPosition(0, player, true);
    for (int32_t i = 0; i < kBulletCount; ++i) {
        Bullet* bullet = Held(i);
        if (bullet == nullptr)
            continue;
        Vector3 direction = m_DownDirection;
        if (found && MathUtil::DirectionTo(bullet->m_FieldPosition, player, direction) < BossBFire::kMinimumStep)
            direction = m_DownDirection;
        bullet->m_Direction = direction;
        bullet->m_Speed = 850;
        m_Alive[i] = false;
    }
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour012, "Game.InGame", "EnemyBehaviour012", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour012;
    TarnicAddConstructor<EnemyBehaviour012>(b);
    b.Field("bullets", &EnemyBehaviour012::m_Bullets);
    b.Field("alive", &EnemyBehaviour012::m_Alive);
    b.Field("phaseTime", &EnemyBehaviour012::m_PhaseTime);
    b.Field("phase", &EnemyBehaviour012::m_Phase);
    b.Field("cycleCount", &EnemyBehaviour012::m_CycleCount);
    b.Field("radius", &EnemyBehaviour012::m_Radius);
    b.Field("spinSpeed", &EnemyBehaviour012::m_SpinSpeed);
    b.Field("spinAngle", &EnemyBehaviour012::m_SpinAngle);
    b.Field("tilt", &EnemyBehaviour012::m_Tilt);
    b.Field("rightSide", &EnemyBehaviour012::m_RightSide);
    b.Field("firstWait", &EnemyBehaviour012::m_FirstWait);
    b.Field("driftDirection", &EnemyBehaviour012::m_DriftDirection);
    b.Field("driftSpeed", &EnemyBehaviour012::m_DriftSpeed);
})
