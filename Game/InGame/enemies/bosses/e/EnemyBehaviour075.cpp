#include "Game/InGame/enemies/bosses/e/EnemyBehaviour075.h"

#include <limits>

#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Game/InGame/projectiles/BulletPool.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/math/MathUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

namespace {

constexpr int32_t kChargeEffect = 21;

} // namespace

EnemyBehaviour075::EnemyBehaviour075()
{
    m_Satellites = Array<ObjectId>::New(kSatelliteCount);
    m_Held = Array<bool>::New(kSatelliteCount);
}

void EnemyBehaviour075::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_EdgeMover = TarnicNewDelegate<Bullet::Mover, &EnemyBehaviour075::RemoveAtEdge>(this);
}

void EnemyBehaviour075::AimDefault()
{
    EnemyBehaviour::AimDefault();
    Empty();
}

void EnemyBehaviour075::Empty()
{
    for (int32_t i = 0; i < kSatelliteCount; ++i)
        m_Held[i] = false;
}

Bullet* EnemyBehaviour075::Held(int32_t i)
{
    if (!m_Held[i])
        return nullptr;
    // The id names the bullet in this life only: one cleared and issued again has a new id.
    Ref<BulletPool> pool = InGameSystem::GetStatics().projectilePool;
    Ref<Actor> item;
    Bullet* bullet = nullptr;
    if (pool && pool->TryGet(m_Satellites[i], item))
        bullet = TarnicIsInst<Bullet>(item.Get());
    if (bullet == nullptr || bullet->IsVanishing()) {
        m_Held[i] = false;
        return nullptr;
    }
    return bullet;
}

void EnemyBehaviour075::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_Timer = delay + 0.016667f;
    m_SpinAngle = 0;
    m_PhaseTime = 0;
    m_Phase = 0;
    m_Radius = 0;
    m_VolleyCount = 0;
    m_PulseIndex = 0;
    RefreshGunPorts(false, true);
    Empty();
    if (CanFire()) {
        const Vector3 gun = m_GunPortScreenPositions[0];
        Vector3 d = PatternFire::Turned(45, m_DownDirection);
        const VorlaEngine::Quaternion turn = PatternFire::Turn(90);
        for (int32_t i = 0; i < kSatelliteCount; ++i, d = turn * d) {
            Bullet* satellite = PatternFire::TakeBullet(gun);
            if (satellite == nullptr)
                continue; // the slot stays empty
            satellite->StartFade(std::numeric_limits<float>::infinity(), 1);
            if (!satellite->Init(m_Enemy, 22, d, false, true, 0, 0, elapsed))
                continue;
            m_Satellites[i] = satellite->m_Id;
            m_Held[i] = true;
        }
        Ref<EffectPool> effects = InGameSystem::GetStatics().effectPool;
        if (effects && kChargeEffect < effects->m_RowCount)
            effects->SpawnAt(kChargeEffect, gun.x, gun.y, gun.z);
        PatternFire::PlayCue(ShotUtil::kSpecialSoundCue);
    }
    if (elapsed > PatternFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour075::Update(float dt)
{
    if (!m_Busy)
        return;
    m_PhaseTime += dt;
    m_SpinAngle += 116.5f * dt;
    if (m_Phase == 1) {
        PatternFire::Countdown(m_Timer, dt, m_Busy, [this](float advance) {
            FireVolley(advance);
            if (++m_VolleyCount >= 96)
                Stop();
            return 0.033334f;
        });
    } else if (m_PhaseTime < kOpenTime) {
        m_Radius = Easing::OutQuad(0, 280, m_PhaseTime / kOpenTime);
    } else {
        m_Phase = 1;
        m_Radius = 280;
    }
    if (m_Busy)
        Place();
}

void EnemyBehaviour075::Place()
{
    if (!CanFire())
        return;
    const Vector3 gun = m_GunPortScreenPositions[0];
    for (int32_t j = 0; j < 4; ++j) {
        const float base = 90.0f * static_cast<float>(j);
        // The outer circle turns clockwise, the inner one the other way.
        if (Bullet* outer = Held(j))
            outer->m_FieldPosition = gun + PatternFire::Turned(base + m_SpinAngle, Vector3(0, -m_Radius, 0));
        if (Bullet* inner = Held(4 + j))
            inner->m_FieldPosition = gun + PatternFire::Turned(base - m_SpinAngle, Vector3(0, -0.85f * m_Radius, 0));
    }
}

void EnemyBehaviour075::FireVolley(float advance)
{
    if (!CanFire())
        return;
    const Vector3 gun = m_GunPortScreenPositions[0];
    for (int32_t i = 0; i < kSatelliteCount; ++i) {
        Bullet* satellite = Held(i);
        if (satellite == nullptr)
            continue;
        const Vector3 at = satellite->m_FieldPosition;
        Vector3 in;
        MathUtil::DirectionTo(at, gun, in);
        if (m_PulseIndex <= 5) {
            if (Bullet* bullet = PatternFire::TakeBullet(at)) {
                bullet->SetMover(m_EdgeMover);
                bullet->StartFade(1.19f, 0.5f);
                bullet->Init(m_Enemy, 24, in, true, true, 200, 0, advance);
            }
        }
        Vector3 out = PatternFire::Turned(-30, -in);
        if (i >= 4)
            out = PatternFire::Turned(60, out);
        if (Bullet* bullet = PatternFire::TakeBullet(at)) {
            bullet->SetMover(m_EdgeMover);
            if (bullet->Init(m_Enemy, 3, out, true, true, 120, 0, advance))
                bullet->SetSortingLayer(kSortingLayer);
        }
    }
    m_PulseIndex = m_PulseIndex == 7 ? 0 : m_PulseIndex + 1;
}

void EnemyBehaviour075::Stop()
{
    if (m_Busy) {
        for (int32_t i = 0; i < kSatelliteCount; ++i)
            if (Bullet* satellite = Held(i))
                satellite->Cancel(true, Bullet::kNoItem, 0);
        Empty();
    }
    m_Busy = false;
}

void EnemyBehaviour075::RemoveAtEdge(Ref<Bullet> bullet, float dt)
{
    (void)dt;
    const float x = bullet->m_FieldPosition.x;
    if (x <= -336 || x >= 336)
        bullet->Release();
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour075, "Game.InGame", "EnemyBehaviour075", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour075;
    TarnicAddConstructor<EnemyBehaviour075>(b);
    b.Field("timer", &EnemyBehaviour075::m_Timer);
    b.Field("volleyCount", &EnemyBehaviour075::m_VolleyCount);
    b.Field("pulseIndex", &EnemyBehaviour075::m_PulseIndex);
    b.Field("phase", &EnemyBehaviour075::m_Phase);
    b.Field("radius", &EnemyBehaviour075::m_Radius);
    b.Field("spinAngle", &EnemyBehaviour075::m_SpinAngle);
    b.Field("phaseTime", &EnemyBehaviour075::m_PhaseTime);
    b.Field("satellites", &EnemyBehaviour075::m_Satellites, kTarnicFieldPrivate);
    b.Field("held", &EnemyBehaviour075::m_Held, kTarnicFieldPrivate);
    b.Field("edgeMover", &EnemyBehaviour075::m_EdgeMover, kTarnicFieldPrivate);
    TARNIC_METHOD(b, EnemyBehaviour075, RemoveAtEdge);
})
