#include "Game/InGame/enemies/parts/l/PartsEnemyTypeL.h"

#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/effects/SpriteActors.h"
#include "Game/InGame/effects/SpriteShadow.h"
#include "Game/InGame/enemies/base/EnemyPart.h"
#include "Game/InGame/enemies/base/EnemyPool.h"
#include "Game/InGame/enemies/base/ILaunchedEnemy.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/core/HxUtility.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/math/MathUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Color32.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/particles/ParticleSystem.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace Game::InGame {

using VorlaEngine::Color;
using VorlaEngine::Color32;
using VorlaEngine::Vector3;

PartsEnemyTypeL::Statics& PartsEnemyTypeL::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void PartsEnemyTypeL::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.trailColour = Color32::op_Implicit(Color32(100, 0, 127, 200));
    s.trailEndColour = Color::get_clear();
    s.flightColour = Color32::op_Implicit(Color32(255, 127, 200, 255));
}

PartsEnemyTypeL::PartsEnemyTypeL()
    : hitPoints(1), timer(0), phase(0), trailDistance(kTrailSpacing),
      trailRotation(VorlaEngine::Quaternion::get_identity()), lastTrailPoint(0, 0, 0)
{
}

void PartsEnemyTypeL::Setup()
{
    SetupParts();
    if (!CorePart && PartCount > 0)
        CorePart = Parts[0];
    shadow = GetComponentInChildren<SpriteShadow>(true);
    if (VorlaEngine::Object::op_Implicit(shadow))
        shadow->Init();
    if (VorlaEngine::Object::op_Implicit(spriteRenderer))
        trailRotation = spriteRenderer->get_transform()->get_rotation();
    if (VorlaEngine::Object::op_Implicit(particleRoot))
        particleSystems = particleRoot->GetComponentsInChildren<VorlaEngine::ParticleSystem>(true);
}

void PartsEnemyTypeL::Reset()
{
    PartsEnemy::Reset();
    SetHitPoints(hitPoints);
    phase = 0;
    trailDistance = kTrailSpacing;
    if (VorlaEngine::Object::op_Implicit(shadow))
        shadow->Reset();
    const Vector3 start = path->get_StartPoint();
    SetPosition(start.x, start.y, start.z);
    if (CorePart)
        CorePart->Begin();
    SetFlag(kKeepOnScreen);
}

bool PartsEnemyTypeL::OnUpdate(int32_t, float dt)
{
    const Vector3 before = m_LocalPosition;
    if (!Fly(dt))
        return false;
    const Vector3 now = m_LocalPosition;
    SetPosition(now.x, now.y, now.z);
    if (VorlaEngine::Object::op_Implicit(shadow) && VorlaEngine::Object::op_Implicit(spriteRenderer))
        shadow->Update(spriteRenderer->get_sprite(), dt);
    // A still frame has no direction (and must not divide by its zero length).
    Vector3 direction = now - before;
    if (MathUtil::LengthXZ(direction) > 0)
        trailDistance += MathUtil::NormalizeXZ(direction);
    else
        direction = Vector3(0, 0, 0);
    DropTrail(direction);
    return UpdateParts(dt);
}

void PartsEnemyTypeL::DropTrail(Vector3 direction)
{
    const Statics& s = GetStatics();
    Ref<EffectPool> effects = InGameSystem::GetStatics().effectPool;
    while (trailDistance > kTrailSpacing) {
        trailDistance -= kTrailSpacing;
        const Vector3 point = lastTrailPoint + direction * kTrailSpacing;
        if (HasFlag(kNoTrail))
            break;
        Ref<Actor> actor;
        if (effects && effects->m_ActiveList && kTrailKind < effects->m_RowCount &&
            effects->Spawn(kTrailKind, actor, point.x, point.y, point.z))
            if (Ref<SpritePart> part = TarnicIsInst<SpritePart>(actor.Get())) {
                part->ShowAndFade(VorlaEngine::Object::op_Implicit(spriteRenderer) ? spriteRenderer->get_sprite()
                                                                                   : nullptr,
                                  kTrailEasing, s.trailColour, s.trailEndColour, kTrailFade);
                part->SetLocalRotation(trailRotation);
            }
        lastTrailPoint = point;
    }
}

bool PartsEnemyTypeL::Fly(float dt)
{
    if (phase == 0) {
        const Vector3 start = path->get_StartPoint();
        m_LocalPosition = start;
        lastTrailPoint = start;
        timer = -kStartWait;
        const Ref<GameCallback> attach = HxLib::HxUtility::GetStatics().PlayParticle;
        for (int32_t i = 0; attach && particleSystems && i < particleSystems->GetLength(); ++i)
            if (VorlaEngine::Object::op_Implicit(particleSystems[i]))
                attach->Invoke(particleSystems[i]);
        Ref<EnemyPool> enemies = InGameSystem::GetStatics().enemyPool;
        Ref<Actor> escort;
        if (enemies && enemies->m_ActiveList && kEscortKind < enemies->m_RowCount &&
            enemies->Spawn(kEscortKind, escort, 0, 0, 0))
            if (ILaunchedEnemy* k = dynamic_cast<ILaunchedEnemy*>(escort.Get()))
                k->Launch(kEscortPattern, dt);
        cursor.Reset();
        phase = 2;
        if (!(dt > 1e-5f))
            return true;
    }
    timer += dt;
    if (timer < 0)
        return true;
    if (VorlaEngine::Object::op_Implicit(spriteRenderer))
        spriteRenderer->set_color(GetStatics().flightColour);
    if (timer < kFlightTime) {
        path->Advance(cursor, Easing::InSine(0, 1, timer / kFlightTime));
        m_LocalPosition = cursor.position;
        return true;
    }
    m_LocalPosition = path->get_EndPoint();
    phase = 0;
    return false;
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::PartsEnemyTypeL, "Game.InGame", "PartsEnemyTypeL", [](TarnicClassBuilder& b) {
    typedef Game::InGame::PartsEnemyTypeL C;
    TarnicAddConstructor<C>(b);
    TARNIC_IMPLEMENTS(b, C, Game::InGame::IPlacedEnemy);
    b.Statics<C::Statics>();
    TARNIC_STATIC_FIELD(b, C::Statics, trailColour);
    TARNIC_STATIC_FIELD(b, C::Statics, trailEndColour);
    TARNIC_STATIC_FIELD(b, C::Statics, flightColour);
    b.StaticConstructor(&C::StaticConstructor);
    b.Field("hitPoints", &C::hitPoints);
    b.Field("path", &C::path);
    b.Field("spriteRenderer", &C::spriteRenderer);
    b.Field("particleRoot", &C::particleRoot);
    b.Field("timer", &C::timer, kTarnicFieldPrivate);
    b.Field("phase", &C::phase, kTarnicFieldPrivate);
    b.Field("trailDistance", &C::trailDistance, kTarnicFieldPrivate);
    b.Field("shadow", &C::shadow, kTarnicFieldPrivate);
    b.Field("cursor", &C::cursor, kTarnicFieldPrivate);
    b.Field("particleSystems", &C::particleSystems, kTarnicFieldPrivate);
    b.Field("trailRotation", &C::trailRotation, kTarnicFieldPrivate);
    b.Field("lastTrailPoint", &C::lastTrailPoint, kTarnicFieldPrivate);
    TARNIC_METHOD(b, C, Fly);
    TARNIC_METHOD(b, C, ApplyEntry);
    TARNIC_METHOD(b, C, StartMovement);
    TARNIC_METHOD(b, C, SetupGun);
})
