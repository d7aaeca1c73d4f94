#include "Game/InGame/enemies/bosses/e/EnemyBehaviour081.h"

#include <cmath>
#include <limits>

#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/projectiles/Bullet.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/math/Easing.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace Game::InGame {

using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;

void EnemyBehaviour081::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_BloomMover = TarnicNewDelegate<Bullet::Mover, &EnemyBehaviour081::BloomBullet>(this);
    m_EdgeMover = TarnicNewDelegate<Bullet::Mover, &EnemyBehaviour081::RemoveAtEdge>(this);
}

void EnemyBehaviour081::Setup(Ref<VorlaEngine::Transform> rotor)
{
    m_Rotor = rotor;
}

bool EnemyBehaviour081::HasRotor()
{
    if (m_Rotor)
        return true;
    if (!m_NoRotorReported) {
        m_NoRotorReported = true;
        VorlaEngine::Debug::LogWarning(tarnic_string_new("EnemyBehaviour081: no rotor to turn (Setup not called)"),
                                       get_gameObject());
    }
    return false;
}

void EnemyBehaviour081::TurnRotor(float degrees)
{
    if (HasRotor())
        m_Rotor->set_localRotation(Quaternion::AngleAxis(degrees, Vector3(0, 0, 1)));
}

void EnemyBehaviour081::Begin(float elapsed, float delay)
{
    m_Busy = true;
    m_Timer = delay + 0.016667f;
    m_VolleyCount = 0;
    m_Phase = 0;
    m_PhaseTime = 0;
    m_StartAngle = HasRotor() ? m_Rotor->get_localEulerAngles().z : 0.0f;
    m_EndAngle = m_StartAngle + std::fmod(360.0f - m_StartAngle, 360.0f);
    if (elapsed > PatternFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour081::Update(float dt)
{
    if (!m_Busy)
        return;
    if (m_Phase == 0) {
        m_PhaseTime += dt;
        if (m_PhaseTime < 1.0f) {
            TurnRotor(Easing::OutQuad(m_StartAngle, m_EndAngle, m_PhaseTime));
            return;
        }
        TurnRotor(m_EndAngle);
        m_Phase = 1;
        return;
    }
    PatternFire::Countdown(m_Timer, dt, m_Busy, [this](float advance) {
        TurnRotor(0);
        FireVolley(advance);
        if (++m_VolleyCount >= 3)
            m_Busy = false;
        return kInterval;
    });
    TurnRotor(Easing::InOutQuad(0, 120, 1.0f - m_Timer / kInterval));
}

void EnemyBehaviour081::FireVolley(float advance)
{
    AimAt(false, true, m_FrontDirection);
    if (!CanFire())
        return;
    const Vector3 at = m_GunPortScreenPositions[0];
    PatternFire::PlayCue(261);
    if (Ref<EffectPool> effects = InGameSystem::GetStatics().effectPool)
        effects->SpawnAt(kFlashEffect, at.x, at.y, at.z);
    const Vector3 base = m_VolleyCount % 2 == 1 ? Vector3(0, 1, 0) : m_DownDirection;
    Vector3 d = PatternFire::Turned(-144.0f, base);
    for (int32_t i = 0; i < 5; ++i) {
        Bullet* star = PatternFire::TakeBullet(at);
        if (star == nullptr)
            return; // an exhausted pool ends the star
        star->SetMover(m_BloomMover);
        star->m_ScratchFloats[0] = 0;
        star->m_ScratchInts[0] = 0;
        star->m_ScratchInts[1] = i;
        // A fade that never ends: the carrier never collides.
        star->StartFade(std::numeric_limits<float>::infinity(), 1);
        star->Init(m_Enemy, kStarRow, d, true, true, 0, 0, advance);
        d = PatternFire::Turned(72.0f, d);
    }
}

void EnemyBehaviour081::BloomBullet(Ref<Bullet> bullet, float dt)
{
    if (!bullet)
        return;
    Bullet& b = *bullet;
    const float t = std::fmin(std::fmax(b.m_Age / kBloomTime, 0.0f), 1.0f);
    b.m_Speed = Easing::OutSine(0, 1, t) * 150.0f;
    b.m_ScratchFloats[0] -= dt;
    if (b.m_ScratchFloats[0] > 0)
        return;
    const int32_t n = b.m_ScratchInts[0];
    const float k = 10.0f * static_cast<float>(b.m_ScratchInts[1]);
    const Vector3 c = b.m_Direction;
    const Vector3 plus = PatternFire::Turned(k, c);
    const Vector3 minus = PatternFire::Turned(-k, c);
    const Vector3 directions[4] = {plus, minus, plus * -1.0f, minus * -1.0f};
    for (Vector3 d : directions) {
        Bullet* spray = PatternFire::TakeBullet(b.m_FieldPosition);
        if (spray == nullptr)
            continue;
        spray->SetMover(m_EdgeMover);
        if (spray->Init(m_Enemy, kSprayRow, d, n % 2 == 0, true, 100.0f, 0, 0))
            spray->SetSortingLayer(kUpperLayer);
    }
    b.m_ScratchFloats[0] = kSprayInterval;
    b.m_ScratchInts[0] = n + 1;
}

void EnemyBehaviour081::RemoveAtEdge(Ref<Bullet> bullet, float)
{
    if (bullet && (bullet->m_FieldPosition.x <= -kEdge || bullet->m_FieldPosition.x >= kEdge))
        bullet->Release();
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour081, "Game.InGame", "EnemyBehaviour081", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour081;
    TarnicAddConstructor<EnemyBehaviour081>(b);
    b.Field("rotor", &EnemyBehaviour081::m_Rotor);
    b.Field("startAngle", &EnemyBehaviour081::m_StartAngle);
    b.Field("endAngle", &EnemyBehaviour081::m_EndAngle);
    b.Field("phase", &EnemyBehaviour081::m_Phase);
    b.Field("phaseTime", &EnemyBehaviour081::m_PhaseTime);
    b.Field("timer", &EnemyBehaviour081::m_Timer);
    b.Field("volleyCount", &EnemyBehaviour081::m_VolleyCount);
    b.Field("bloomMover", &EnemyBehaviour081::m_BloomMover, kTarnicFieldPrivate);
    b.Field("edgeMover", &EnemyBehaviour081::m_EdgeMover, kTarnicFieldPrivate);
    b.Field("noRotorReported", &EnemyBehaviour081::m_NoRotorReported, kTarnicFieldPrivate);
    TARNIC_METHOD(b, EnemyBehaviour081, Setup);
    TARNIC_METHOD(b, EnemyBehaviour081, BloomBullet);
    TARNIC_METHOD(b, EnemyBehaviour081, RemoveAtEdge);
})
