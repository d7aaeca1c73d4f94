#include "Game/InGame/enemies/parts/c/EnemyBehaviour065.h"

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/behaviours/LeadingCountdown.h"
#include "Game/InGame/enemies/parts/c/BatteryMuzzle.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Game/InGame/projectiles/Shot.h"
#include "Game/framework/math/Easing.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace Game::InGame {

using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;

namespace {
// The streams' turn per step by gun port, and the twin offsets.
constexpr float kSpinStep065[2] = {11.0f, -11.0f};
const Vector3 kTwinOffsets065[2] = {Vector3(-8, 0, 0), Vector3(8, 0, 0)};
} // namespace

EnemyBehaviour065::EnemyBehaviour065() : m_SpinBase(Quaternion::get_identity()) {}

void EnemyBehaviour065::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_Interval = 2.5000498f;
    m_ShotMover = TarnicNewDelegate<Shot::Mover, &EnemyBehaviour065::UpdateSpinShot>(this);
    SetFanStep(180);
}

void EnemyBehaviour065::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_Timer = delay + 0.016667f;
    if (elapsed > LeadingCountdown::kThreshold)
        Update(elapsed);
}

void EnemyBehaviour065::Update(float dt)
{
    LeadingCountdown::Run(m_Timer, m_Interval, dt, m_Busy, [this](float advance) { FireVolley(advance); });
}

void EnemyBehaviour065::FireVolley(float advance)
{
    PatternFire::PlayCue(kCue);
    AimAt(false, false, m_BodyTransform->get_localRotation() * Vector3(-1, 0, 0));
    if (!CanFire())
        return;
    int32_t ports = m_GunPortCount;
    if (ports > 2) {
        // One turn per gun port is authored for two: the others stay silent.
        if (!m_ExtraPortsReported)
            VorlaEngine::Debug::LogError(
                tarnic_string_new("EnemyBehaviour065: more than two gun ports; only the first two fire"));
        m_ExtraPortsReported = true;
        ports = 2;
    }
    for (int32_t i = 0; i < ports; ++i) {
        const Vector3 at = m_GunPortScreenPositions[i];
        Shot* shot = PatternFire::TakeShot(at);
        if (shot == nullptr)
            continue;
        shot->SetValue(4500, false);
        shot->SetHandlers(m_ShotMover, nullptr);
        shot->m_ScratchFloats[2] = kSpinStep065[i];
        shot->Init(m_Enemy, kShotRow, m_GunPortDirections[i], 0, 0, advance);
        BatteryMuzzle::At(at);
    }
}

void EnemyBehaviour065::UpdateSpinShot(Ref<Shot> projectile, float dt)
{
    Shot& s = *projectile;
    Array<float>& f = *s.m_ScratchFloats;
    if (s.m_ScratchCount == 0) {
        f[0] = 0.016667f;
        f[1] = 0.066668f;
        f[3] = 0;
        s.m_ScratchCount = 1;
        m_SpinBase = Quaternion::FromToRotation(m_DownDirection, s.m_Direction);
    }
    if (s.m_ScratchCount == 1) {
        const float a = s.m_Age;
        if (a < 0.33334f) {
            s.m_Speed = Easing::InSine(0, 400, a / 0.33334f);
            return;
        }
        s.m_Speed = 400;
        s.m_ScratchCount = 2;
        dt = a - 0.33334f;
    }
    for (;;) {
        f[0] -= dt;
        if (f[0] > LeadingCountdown::kThreshold)
            return;
        const float o = -f[0];
        f[0] = f[1];
        f[3] += f[2];
        const Quaternion rot = PatternFire::Turn(f[3]) * m_SpinBase;
        const Vector3 v = rot * m_DownDirection;
        const Vector3 back = -v;
        for (const Vector3& t : kTwinOffsets065) {
            const Vector3 at = s.m_FieldPosition + rot * t;
            for (const Vector3* d : {&v, &back}) {
                Vector3 direction = *d;
                if (Bullet* bullet = PatternFire::TakeBullet(at))
                    bullet->Init(m_Enemy, kStreamRow, direction, true, true, 200, 0, o);
            }
        }
        if (!(o > LeadingCountdown::kThreshold))
            return;
        dt = o;
    }
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour065, "Game.InGame", "EnemyBehaviour065", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour065;
    TarnicAddConstructor<EnemyBehaviour065>(b);
    b.Field("interval", &EnemyBehaviour065::m_Interval);
    b.Field("timer", &EnemyBehaviour065::m_Timer);
    b.Field("spinBase", &EnemyBehaviour065::m_SpinBase);
    b.Field("shotMover", &EnemyBehaviour065::m_ShotMover, kTarnicFieldPrivate);
    b.Field("extraPortsReported", &EnemyBehaviour065::m_ExtraPortsReported, kTarnicFieldPrivate);
    TARNIC_METHOD(b, EnemyBehaviour065, UpdateSpinShot);
})
