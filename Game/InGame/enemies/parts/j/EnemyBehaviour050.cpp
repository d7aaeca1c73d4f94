#include "Game/InGame/enemies/parts/j/EnemyBehaviour050.h"

#include <cmath>

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Game/InGame/projectiles/Shot.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;

namespace {
const float kSpinStep050[2] = {11, -11};
const Vector3 kTwinOffsets050[2] = {Vector3(-8, 0, 0), Vector3(8, 0, 0)};
} // namespace

void EnemyBehaviour050::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_ShotMover = TarnicNewDelegate<Shot::Mover, &EnemyBehaviour050::UpdateSpinShot>(this);
}

void EnemyBehaviour050::Begin(float elapsed, float)
{
    m_Busy = true;
    FireVolley(elapsed);
    m_Busy = false;
}

void EnemyBehaviour050::FireVolley(float advance)
{
    if (!CanFire())
        return;
    Vector3 d = m_GunPortDirections[0];
    const bool right = d.x > 0;
    const Quaternion turn = PatternFire::Turn(right ? -18.0f : 18.0f);
    const Vector3 spacing = PatternFire::Turned(right ? -60.0f : 60.0f, d);
    Vector3 p = m_GunPortScreenPositions[0];
    for (int32_t k = 0; k < 2; ++k) {
        if (Shot* shot = PatternFire::TakeShot(p)) {
            shot->SetValue(20000, true);
            shot->SetHandlers(m_ShotMover, nullptr);
            (*shot->m_ScratchFloats)[2] = d.x > 0 ? kSpinStep050[0] : kSpinStep050[1];
            shot->Init(m_Enemy, 15, d, 350, 0, advance);
        }
        p = p + spacing * 20;
        d = turn * d;
    }
    PatternFire::PlayCue(ShotUtil::kSpecialSoundCue);
}

void EnemyBehaviour050::UpdateSpinShot(Ref<Shot> projectile, float dt)
{
    Shot& s = *projectile;
    Array<float>& f = *s.m_ScratchFloats;
    if (s.m_ScratchCount == 0) {
        f[0] = 0.016667f;
        f[1] = 0.066668f;
        f[3] = 0;
        s.m_ScratchCount = 1;
        m_SpinBase = Quaternion::FromToRotation(m_DownDirection, s.m_Direction);
        if (!(dt > PatternFire::kMinimumStep))
            return;
    }
    for (;;) {
        f[0] -= dt;
        if (f[0] > PatternFire::kMinimumStep)
            return;
        const float o = -f[0];
        f[0] = f[1];
        f[3] += f[2];
        if (std::fabs(f[3]) > kSpinLimit) {
            s.SetHandlers(nullptr, nullptr);
            return;
        }
        const Quaternion rot = PatternFire::Turn(f[3]) * m_SpinBase;
        Vector3 v = rot * m_DownDirection;
        Vector3 back = -v;
        for (const Vector3& t : kTwinOffsets050) {
            const Vector3 q = rot * t + s.m_FieldPosition;
            if (Bullet* bullet = PatternFire::TakeBullet(q))
                bullet->Init(m_Enemy, 2, v, true, true, 200, 0, o);
            if (Bullet* bullet = PatternFire::TakeBullet(q))
                bullet->Init(m_Enemy, 2, back, true, true, 200, 0, o);
        }
        if (!(o > PatternFire::kMinimumStep))
            return;
        dt = o;
    }
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour050, "Game.InGame", "EnemyBehaviour050", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour050;
    TarnicAddConstructor<EnemyBehaviour050>(b);
    b.Field("shotMover", &EnemyBehaviour050::m_ShotMover, kTarnicFieldPrivate);
    b.Field("spinBase", &EnemyBehaviour050::m_SpinBase);
    TARNIC_METHOD(b, EnemyBehaviour050, Aim);
    TARNIC_METHOD(b, EnemyBehaviour050, UpdateSpinShot);
})
