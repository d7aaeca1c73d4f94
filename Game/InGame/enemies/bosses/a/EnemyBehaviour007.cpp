#include "Game/InGame/enemies/bosses/a/EnemyBehaviour007.h"

#include <limits>

#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/enemies/base/ShotUtil.h"
#include "Game/InGame/projectiles/Shot.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/math/MathUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

void EnemyBehaviour007::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_OrbHandler = TarnicNewDelegate<Shot::Mover, &EnemyBehaviour007::MoveOrb>(this);
}

void EnemyBehaviour007::AimDefault()
{
    EnemyBehaviour::AimDefault();
    m_Mode = 0;
    m_RecoilVelocity = Vector3(0, 0, 0);
}

void EnemyBehaviour007::Command(bool track)
{
    if (IsOwnerDisabled())
        return;
    m_HomePosition = m_BaseTransform->get_localPosition();
    m_BasePosition = m_HomePosition;
    if (track) {
        AimAlongBody();
        m_Mode = 1;
    } else {
        m_Mode = 2;
    }
}

void EnemyBehaviour007::Begin(float elapsed, float)
{
    if (IsOwnerDisabled())
        return;
    m_Busy = true;
    m_RingCount = 0;
    m_FireTimer = kRingInterval;
    AimAlongBody();
    RingStep(elapsed);
    m_RecoilVelocity = m_BodyTransform->get_localRotation() * m_RearDirection * 1000.0f;
    if (elapsed > PatternFire::kMinimumStep)
        Update(elapsed);
}

void EnemyBehaviour007::Update(float dt)
{
    if (m_Mode == 1)
        TurnTowardPlayer(true, true, dt);
    if (!m_Busy)
        return;
    const int32_t mode = m_Mode;
    if (mode == 1 || mode == 2) {
        Vector3 home = m_HomePosition;
        MathUtil::SmoothDampVector3(m_BasePosition, home, m_RecoilVelocity, 0.5f, dt,
                                    std::numeric_limits<float>::infinity());
    }
    if (mode == 2) {
        const float remaining = TurnTowardDirection(true, true, dt, GetBaseBackward());
        if (remaining < 2 && MathUtil::Distance(m_HomePosition, m_BasePosition) < 2) {
            m_BasePosition = m_HomePosition;
            RefreshGunPorts(true, false);
            m_RecoilVelocity = Vector3(0, 0, 0);
            m_Busy = false;
            m_Mode = 0;
        }
    }
    if (mode == 1 || mode == 2)
        m_BaseTransform->set_localPosition(m_BasePosition);
    if (m_RingCount <= 2) {
        m_FireTimer -= dt;
        if (m_FireTimer < PatternFire::kMinimumStep) {
            RingStep(-m_FireTimer);
            m_FireTimer = kRingInterval;
        }
    }
}

void EnemyBehaviour007::RingStep(float advance)
{
    if (m_RingCount == 0 && CanFire()) {
        Vector3 d = PatternFire::Turned(-172.5f, m_GunPortDirections[0]);
        const VorlaEngine::Quaternion step = PatternFire::Turn(15);
        for (int32_t i = 0; i < kOrbs; ++i) {
            const Vector3 gun = m_GunPortScreenPositions[0];
            if (Shot* orb = PatternFire::TakeShot(gun)) {
                // The orb's own state: 0 until its glide target is set; its start point.
                orb->m_ScratchInts[0] = 0;
                orb->m_ScratchFloats[0] = kOrbTravel;
                orb->m_ScratchVector = gun;
                orb->SetHandlers(m_OrbHandler, nullptr);
                orb->Init(m_Enemy, kOrbRow, d, 0, 0, advance);
            }
            d = step * d;
        }
    }
    PatternFire::PlayCue(kRingCue);
    m_RingCount += 1;
}

void EnemyBehaviour007::MoveOrb(Ref<Shot> orb, float)
{
    if (orb->m_ScratchInts[0] == 0) {
        orb->m_ScratchVector2 = orb->m_ScratchVector + orb->m_Direction * orb->m_ScratchFloats[0];
        orb->m_ScratchInts[0] = 1;
    }
    const float age = orb->m_Age;
    if (age < kOrbGlide) {
        orb->m_FieldPosition =
            Easing::EvaluateVector3(kOrbEasing, orb->m_ScratchVector, orb->m_ScratchVector2, age / kOrbGlide);
        return;
    }
    Vector3 position = orb->m_ScratchVector2;
    orb->m_FieldPosition = position;
    Vector3 player;
    if (PatternFire::NearestPlayer(position, player)) {
        Vector3 direction(player.x - position.x, player.y - position.y, 0);
        MathUtil::NormalizeXY(direction);
        for (float speed : {560.0f, 600.0f, 640.0f, 680.0f, 720.0f})
            ShotUtil::FireOne(orb->m_Owner, kBulletRow, position, direction, nullptr, speed, 0, age - kOrbGlide);
    }
    orb->Cancel(true, 3, 0);
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour007, "Game.InGame", "EnemyBehaviour007", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour007;
    TarnicAddConstructor<EnemyBehaviour007>(b);
    b.Field("mode", &EnemyBehaviour007::m_Mode);
    b.Field("homePosition", &EnemyBehaviour007::m_HomePosition);
    b.Field("recoilVelocity", &EnemyBehaviour007::m_RecoilVelocity);
    b.Field("basePosition", &EnemyBehaviour007::m_BasePosition);
    b.Field("ringCount", &EnemyBehaviour007::m_RingCount);
    b.Field("fireTimer", &EnemyBehaviour007::m_FireTimer);
    b.Field("orbHandler", &EnemyBehaviour007::m_OrbHandler, kTarnicFieldPrivate);
    TARNIC_METHOD(b, EnemyBehaviour007, Command);
    TARNIC_METHOD(b, EnemyBehaviour007, MoveOrb);
})
