#include "Game/InGame/enemies/bosses/e/EnemyBehaviour076.h"

#include <cmath>

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Random.h"

namespace Game::InGame {

using VorlaEngine::Random;
using VorlaEngine::Vector3;

float EnemyBehaviour076::SpiralSpeed(int32_t k)
{
    const float x = static_cast<float>(k) * 3.1415927f / 59.0f;
    const float s = static_cast<float>(std::sin(static_cast<double>(x)));
    return 100.0f * s + 90.0f;
}

void EnemyBehaviour076::Begin(float elapsed, float delay)
{
    if (IsOwnerDisabled())
        return;
    m_Busy = true;
    const float t = delay + 0.016667f;
    m_SprayCount = 0;
    m_SprayTimer = t;
    m_SpiralCount = 0;
    m_SpiralTimer = t;
    m_SpiralBase = Random::get_value() * 360.0f;
    m_ArmCount = 0;
    m_ArmTimer = t;
    m_ArmBase = Random::get_value() * 360.0f;
    if (elapsed > PatternFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour076::Update(float dt)
{
    if (!m_Busy)
        return;
    FireSpiral(dt);
    FireSpray(dt);
    FireArms(dt);
}

void EnemyBehaviour076::FireSpiral(float dt)
{
    m_SpiralTimer -= dt;
    if (m_SpiralTimer > PatternFire::kMinimumStep)
        return;
    const float a = -m_SpiralTimer;
    AimAtTarget(false, true);
    if (CanFire()) {
        for (int32_t k = 0; k < 60; ++k) {
            const float angle = 9.0f * static_cast<float>(k) + m_SpiralBase + 90.0f * static_cast<float>(m_SpiralCount);
            Vector3 d = PatternFire::Turned(angle, m_DownDirection);
            if (Bullet* bullet = PatternFire::TakeBullet(m_GunPortScreenPositions[0]))
                if (bullet->Init(m_Enemy, 8, d, false, true, SpiralSpeed(k), 0, a))
                    bullet->SetSortingLayer(kLowerLayer);
        }
    }
    if (m_SpiralCount++ == 3) {
        m_SpiralCount = 0;
        m_SpiralBase = Random::get_value() * 360.0f;
        m_SpiralTimer += kSpiralPause;
    } else {
        m_SpiralTimer += kSpiralInterval;
    }
}

void EnemyBehaviour076::FireSpray(float dt)
{
    m_SprayTimer -= dt;
    if (m_SprayTimer > PatternFire::kMinimumStep)
        return;
    const float a = -m_SprayTimer;
    AimAtPlayer(false, true);
    if (CanFire()) {
        const float v = kSpraySpeeds[m_SprayCount % 3];
        Vector3 wide = PatternFire::Turned(Random::Range(-180.0f, 180.0f), m_GunPortDirections[0]);
        if (Bullet* bullet = PatternFire::TakeBullet(m_GunPortScreenPositions[0]))
            if (bullet->Init(m_Enemy, 3, wide, false, true, v, 0, a))
                bullet->SetSortingLayer(kUpperLayer);
        Vector3 narrow = PatternFire::Turned(Random::Range(-70.0f, 70.0f), m_GunPortDirections[0]);
        if (Bullet* bullet = PatternFire::TakeBullet(m_GunPortScreenPositions[0]))
            if (bullet->Init(m_Enemy, 2, narrow, false, true, v, 0, a))
                bullet->SetSortingLayer(kUpperLayer);
    }
    ++m_SprayCount;
    m_SprayTimer += kSprayInterval;
}

void EnemyBehaviour076::FireArms(float dt)
{
    m_ArmTimer -= dt;
    if (m_ArmTimer > PatternFire::kMinimumStep)
        return;
    const float a = -m_ArmTimer;
    AimAtTarget(false, true);
    if (CanFire()) {
        const float start = m_ArmBase + 90.0f * static_cast<float>(m_ArmCount);
        for (int32_t k = 0; k < 60; ++k) {
            Vector3 d = PatternFire::Turned(9.0f * static_cast<float>(k) + start, m_DownDirection);
            if (Bullet* bullet = PatternFire::TakeBullet(m_GunPortScreenPositions[0])) {
                bullet->StartFade(0.7f, 0.4f);
                bullet->Init(m_Enemy, 24, d, false, true, 100.0f + 4.0f * static_cast<float>(k), 0, a);
            }
        }
        for (int32_t k = 0; k < 60; ++k) {
            Vector3 d = PatternFire::Turned(9.0f * (static_cast<float>(k) + 0.5f) + start, m_DownDirection);
            if (Bullet* bullet = PatternFire::TakeBullet(m_GunPortScreenPositions[0]))
                bullet->Init(m_Enemy, 9, d, false, true, 120.0f + 4.0f * static_cast<float>(k), 0, a);
        }
    }
    ++m_ArmCount;
    m_ArmTimer += kArmInterval;
    m_ArmBase += Random::get_value() * 5.0f;
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour076, "Game.InGame", "EnemyBehaviour076", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour076;
    TarnicAddConstructor<EnemyBehaviour076>(b);
    b.Field("sprayCount", &EnemyBehaviour076::m_SprayCount);
    b.Field("sprayTimer", &EnemyBehaviour076::m_SprayTimer);
    b.Field("spiralBase", &EnemyBehaviour076::m_SpiralBase);
    b.Field("spiralCount", &EnemyBehaviour076::m_SpiralCount);
    b.Field("spiralTimer", &EnemyBehaviour076::m_SpiralTimer);
    b.Field("armBase", &EnemyBehaviour076::m_ArmBase);
    b.Field("armCount", &EnemyBehaviour076::m_ArmCount);
    b.Field("armTimer", &EnemyBehaviour076::m_ArmTimer);
})
