#include "Game/InGame/enemies/parts/k/PartsEnemyTypeK.h"

#include <limits>

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/effects/SpriteShadow.h"
#include "Game/InGame/enemies/base/EnemyPart.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/app/GameManager.h"
#include "Game/framework/core/HxUtility.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/math/MathUtil.h"
#include "Game/framework/save/SaveData.h"
#include "Game/framework/sprites/SpriteAnimator.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/particles/ParticleSystem.h"
#include "Scripting/VorlaEngine/rendering/Renderer.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace Game::InGame {

using VorlaEngine::Color;
using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;

PartsEnemyTypeK::Statics& PartsEnemyTypeK::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void PartsEnemyTypeK::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.spriteTint = Color::get_gray();
    s.sideSpacing = Array<float>::New(2);
    s.sideSpacing[0] = 13;
    s.sideSpacing[1] = 16;
    s.bankShift = Array<float>::New(2);
    s.bankShift[0] = 6;
    s.bankShift[1] = 6;
    s.sideYaw = Array<float>::New(2);
    s.sideYaw[0] = 10;
    s.sideYaw[1] = 15;
    s.approachOffset = Quaternion::Euler(0, -20, 0) * Vector3(0, 0, -100);
}

PartsEnemyTypeK::PartsEnemyTypeK()
    : hitPoints(1), patternIndex(0), timer(0), phase(0), approachFrom(0, 0, 0), approachTo(0, 0, 0), hasShadow(false),
      modeIndex(0), exitTarget(-35, 0, 70), anchor(0, 0, 0), driftVelocity(0, 0, 0)
{
}

void PartsEnemyTypeK::Setup()
{
    SetupParts();
    if (!CorePart && PartCount > 0)
        CorePart = Parts[0];
    animators = GetComponentsInChildren<SpriteAnimator>(true);
    const int32_t count = animators ? animators->GetLength() : 0;
    for (int32_t i = 0; i < count && i < 2; ++i)
        animators[i]->Reset();
    shadow = GetComponentInChildren<SpriteShadow>(true);
    hasShadow = VorlaEngine::Object::op_Implicit(shadow);
    if (hasShadow)
        shadow->Init();
    if (VorlaEngine::Object::op_Implicit(body)) {
        particleSystems = body->GetComponentsInChildren<VorlaEngine::ParticleSystem>(true);
        if (body->get_childCount() >= 2) {
            sideA = body->GetChild(0);
            sideB = body->GetChild(1);
        }
    }
    steps = Array<Ref<ActionQueue::Step>>::New(kPatternCount);
    steps[0] = TarnicNewDelegate<ActionQueue::Step, &PartsEnemyTypeK::PathDive>(this);
    steps[1] = TarnicNewDelegate<ActionQueue::Step, &PartsEnemyTypeK::PathQuick>(this);
    steps[2] = TarnicNewDelegate<ActionQueue::Step, &PartsEnemyTypeK::PathSlow>(this);
    steps[3] = TarnicNewDelegate<ActionQueue::Step, &PartsEnemyTypeK::ShotDown>(this);
}

void PartsEnemyTypeK::Reset()
{
    PartsEnemy::Reset();
    SetHitPoints(hitPoints);
    phase = 0;
    patternIndex = 0;
    // The play mode picks the look; anything but 0 or 1 is read as 0.
    Ref<SaveData> save = GameManager::GetSaveData();
    const int32_t mode = save && save->playMode && save->playMode->GetLength() > 0 ? save->playMode[0] : 0;
    modeIndex = mode == 1 ? 1 : 0;
    const Statics& s = GetStatics();
    if (animators && modeIndex < animators->GetLength()) {
        Ref<SpriteAnimator> animator = animators[modeIndex];
        spriteRenderer = animator->GetRenderer();
        if (VorlaEngine::Object::op_Implicit(spriteRenderer))
            spriteRenderer->set_color(s.spriteTint);
        animator->Play();
    }
    if (hasShadow)
        shadow->Reset();
    if (VorlaEngine::Object::op_Implicit(body))
        body->set_localPosition(Vector3(0, 0, kBodyZ));
    const float yaw = s.sideYaw[modeIndex];
    if (VorlaEngine::Object::op_Implicit(sideA))
        sideA->set_localEulerAngles(Vector3(0, yaw + 180, 0));
    if (VorlaEngine::Object::op_Implicit(sideB))
        sideB->set_localEulerAngles(Vector3(0, 180 - yaw, 0));
    if (CorePart)
        CorePart->Begin();
    SetFlag(kKeepOnScreen);
}

bool PartsEnemyTypeK::Launch(int32_t pattern, float dt)
{
    patternIndex = pattern;
    return Tick(0, dt);
}

bool PartsEnemyTypeK::OnUpdate(int32_t, float dt)
{
    const Vector3 before = m_LocalPosition;
    if (patternIndex < 0 || patternIndex >= kPatternCount || !steps[patternIndex]->Invoke(dt))
        return false;
    const Vector3 now = m_LocalPosition;
    SetPosition(now.x, now.y, now.z);
    if (animators && modeIndex < animators->GetLength())
        animators[modeIndex]->Update(now - before, dt);
    if (hasShadow && VorlaEngine::Object::op_Implicit(spriteRenderer))
        shadow->Update(spriteRenderer->get_sprite(), dt);
    const float b = BankAmount();
    const Statics& s = GetStatics();
    if (VorlaEngine::Object::op_Implicit(body))
        body->set_localEulerAngles(Vector3(0, 0, 30 * b));
    const float shift = s.bankShift[modeIndex] * b;
    const float spacing = s.sideSpacing[modeIndex];
    if (VorlaEngine::Object::op_Implicit(sideA))
        sideA->set_localPosition(Vector3(shift - spacing, 0, -3 * b));
    if (VorlaEngine::Object::op_Implicit(sideB))
        sideB->set_localPosition(Vector3(shift + spacing, 0, 3 * b));
    return UpdateParts(dt);
}

float PartsEnemyTypeK::BankAmount()
{
    if (!animators || modeIndex >= animators->GetLength())
        return 0;
    SpriteAnimator& animator = *animators[modeIndex].Get();
    const int32_t span = animator.GetFrameCount() - 1;
    const float frame = span > 0 ? static_cast<float>(animator.GetFrame()) / static_cast<float>(span) : 0.0f;
    switch (animator.GetClip()) {
    case 2:
        return frame;
    case 3:
        return -frame;
    case 4:
        return 1;
    case 5:
        return -1;
    default:
        return 0;
    }
}

void PartsEnemyTypeK::StartParticles()
{
    const Ref<GameCallback> attach = HxLib::HxUtility::GetStatics().PlayParticle;
    for (int32_t i = 0; attach && particleSystems && i < particleSystems->GetLength(); ++i)
        if (VorlaEngine::Object::op_Implicit(particleSystems[i]))
            attach->Invoke(particleSystems[i]);
}

bool PartsEnemyTypeK::PathDive(float dt)
{
    if (phase == 0) {
        approachTo = path->get_StartPoint();
        m_LocalPosition = Vector3(approachTo.x, m_LocalPosition.y, kDiveStartZ);
        approachFrom = m_LocalPosition;
        timer = 0;
        phase = 1;
        StartParticles();
        return true;
    }
    if (phase == 1) {
        timer += dt;
        if (timer < kDiveTime) {
            m_LocalPosition = Easing::EvaluateVector3(kDiveEasing, approachFrom, approachTo, timer / kDiveTime);
        } else {
            m_LocalPosition = approachTo;
            cursor.Reset();
            timer = 0;
            phase = 2;
        }
        return true;
    }
    timer += dt;
    if (timer < 1) {
        path->Advance(cursor, Easing::InSine(0, 1, timer));
        m_LocalPosition = cursor.position;
        return true;
    }
    m_LocalPosition = path->get_EndPoint();
    phase = 0;
    return false;
}

bool PartsEnemyTypeK::PathQuick(float dt)
{
    return FlyPath(dt, kQuickWait, kQuickTime);
}

bool PartsEnemyTypeK::PathSlow(float dt)
{
    return FlyPath(dt, 0, kSlowTime);
}

bool PartsEnemyTypeK::FlyPath(float dt, float wait, float duration)
{
    if (phase == 0) {
        m_LocalPosition = path->get_StartPoint();
        timer = -wait;
        StartParticles();
        cursor.Reset();
        phase = 1;
        return true;
    }
    timer += dt;
    if (timer < 0)
        return true;
    if (timer < duration) {
        path->Advance(cursor, Easing::InSine(0, 1, timer / duration));
        m_LocalPosition = cursor.position;
        return true;
    }
    m_LocalPosition = path->get_EndPoint();
    phase = 0;
    return false;
}

bool PartsEnemyTypeK::ShotDown(float dt)
{
    const Statics& s = GetStatics();
    if (phase == 0) {
        anchor = m_LocalPosition;
        m_LocalPosition = anchor + s.approachOffset;
        timer = -kShotDownWait;
        StartParticles();
        if (VorlaEngine::Object::op_Implicit(glowRenderer))
            glowRenderer->set_enabled(true);
        cursor.Reset();
        phase = 1;
        return true;
    }
    if (phase == 1) {
        timer += dt;
        if (timer < 0)
            return true;
        if (timer < kShotDownSlide) {
            m_LocalPosition = s.approachOffset * (1 - timer / kShotDownSlide) + anchor;
            return true;
        }
        // Shot down by the scene: no points, and no random clear voice over it.
        if (Ref<InGameControl> control = InGameSystem::GetStatics().control)
            control->voiceBlocked = true;
        Destroy(0, 0);
        if (VorlaEngine::Object::op_Implicit(glowRenderer))
            glowRenderer->set_enabled(false);
        if (VorlaEngine::Object::op_Implicit(spriteRenderer))
            spriteRenderer->set_color(DirectionTable::GetStatics().brown);
        driftVelocity = Vector3(0, 0, 0);
        phase = 2;
        return true;
    }
    Vector3 target = exitTarget;
    MathUtil::SmoothDampVector3(m_LocalPosition, target, driftVelocity, kDriftSmoothTime, dt,
                                std::numeric_limits<float>::infinity());
    if (m_LocalPosition.x > kWreckGoneX)
        return true;
    Release();
    return false;
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::PartsEnemyTypeK, "Game.InGame", "PartsEnemyTypeK", [](TarnicClassBuilder& b) {
    typedef Game::InGame::PartsEnemyTypeK C;
    TarnicAddConstructor<C>(b);
    TARNIC_IMPLEMENTS(b, C, Game::InGame::ILaunchedEnemy);
    b.Statics<C::Statics>();
    TARNIC_STATIC_FIELD(b, C::Statics, spriteTint);
    TARNIC_STATIC_FIELD(b, C::Statics, sideSpacing);
    TARNIC_STATIC_FIELD(b, C::Statics, bankShift);
    TARNIC_STATIC_FIELD(b, C::Statics, sideYaw);
    TARNIC_STATIC_FIELD(b, C::Statics, approachOffset);
    b.StaticConstructor(&C::StaticConstructor);
    b.Field("hitPoints", &C::hitPoints);
    b.Field("path", &C::path);
    b.Field("body", &C::body);
    b.Field("glowRenderer", &C::glowRenderer);
    b.Field("patternIndex", &C::patternIndex, kTarnicFieldPrivate);
    b.Field("timer", &C::timer, kTarnicFieldPrivate);
    b.Field("phase", &C::phase, kTarnicFieldPrivate);
    b.Field("animators", &C::animators, kTarnicFieldPrivate);
    b.Field("approachFrom", &C::approachFrom, kTarnicFieldPrivate);
    b.Field("approachTo", &C::approachTo, kTarnicFieldPrivate);
    b.Field("hasShadow", &C::hasShadow, kTarnicFieldPrivate);
    b.Field("shadow", &C::shadow, kTarnicFieldPrivate);
    b.Field("spriteRenderer", &C::spriteRenderer, kTarnicFieldPrivate);
    b.Field("cursor", &C::cursor, kTarnicFieldPrivate);
    b.Field("modeIndex", &C::modeIndex, kTarnicFieldPrivate);
    b.Field("particleSystems", &C::particleSystems, kTarnicFieldPrivate);
    b.Field("sideA", &C::sideA, kTarnicFieldPrivate);
    b.Field("sideB", &C::sideB, kTarnicFieldPrivate);
    b.Field("steps", &C::steps, kTarnicFieldPrivate);
    b.Field("exitTarget", &C::exitTarget, kTarnicFieldPrivate);
    b.Field("anchor", &C::anchor, kTarnicFieldPrivate);
    b.Field("driftVelocity", &C::driftVelocity, kTarnicFieldPrivate);
    TARNIC_METHOD(b, C, Launch);
    TARNIC_METHOD(b, C, PathDive);
    TARNIC_METHOD(b, C, PathQuick);
    TARNIC_METHOD(b, C, PathSlow);
    TARNIC_METHOD(b, C, ShotDown);
})
