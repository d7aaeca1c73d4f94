#include "Game/InGame/enemies/parts/f/PartsEnemyTypeF.h"

#include "Game/InGame/dialogue/DialoguePlayer.h"
#include "Game/InGame/effects/AfterimageTrail.h"
#include "Game/InGame/effects/SpriteShadow.h"
#include "Game/InGame/enemies/base/EnemyPart.h"
#include "Game/InGame/enemies/parts/f/EnemyBehaviour116.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/core/HxUtility.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/sprites/SpriteAnimator.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Color32.h"
#include "Scripting/VorlaEngine/math/Random.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/particles/ParticleSystem.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace Game::InGame {

using VorlaEngine::Color;
using VorlaEngine::Color32;
using VorlaEngine::Object;

namespace {

constexpr int32_t kMoveEasing = 2;
constexpr int32_t kFadeEasing = 4;
// The rise accelerates away and leaves the field for good.
constexpr int32_t kRiseEasing = Easing::kInQuad;
constexpr int32_t kLeaveFadeEasing = 2;
// The parts-enemy flag that holds the trail (it moves on without leaving copies).
constexpr int32_t kHoldTrail = PartsEnemy::kAllFarOffScreen;
constexpr int32_t kActiveFlag = PartsEnemy::kKeepOnScreen;

} // namespace

PartsEnemyTypeF::Statics& PartsEnemyTypeF::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void PartsEnemyTypeF::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.trailColour = Color32::op_Implicit(Color32(100, 0, 127, 200));
    s.trailEndColour = Color::get_clear();
    s.gray = Color::get_gray();
    s.highlight = Color32::op_Implicit(Color32(255, 127, 200, 255));
}

PartsEnemyTypeF::PartsEnemyTypeF()
    : hitPoints(1), stepTimer(0), stepState(0), moveStart(0, 0, 0), moveEnd(0, 0, 0), leaving(false), trailReset(false),
      savedColour(Color::get_gray())
{
    trail = TarnicNew<AfterimageTrail>();
    steps = Array<Ref<ActionQueue::Step>>::New(3);
    queue = TarnicNew<ActionQueue>(3);
}

void PartsEnemyTypeF::Setup()
{
    SetupParts();
    if (!CorePart && PartCount > 0)
        CorePart = Parts[0];
    animator = GetComponentInChildren<SpriteAnimator>(true);
    if (Object::op_Implicit(animator)) {
        animator->Reset();
        mainRenderer = animator->GetRenderer();
    }
    if (Object::op_Implicit(particleRoot))
        particleSystems = particleRoot->GetComponentsInChildren<VorlaEngine::ParticleSystem>(true);
    shadow = GetComponentInChildren<SpriteShadow>(true);
    if (Object::op_Implicit(shadow))
        shadow->Init();
    gun = GetComponentInChildren<EnemyBehaviour116>(true);
    const Statics& s = GetStatics();
    trail->fromColor = s.trailColour;
    trail->toColor = s.trailEndColour;
    trail->duration = kTrailFade;
    steps[kAppear] = TarnicNewDelegate<ActionQueue::Step, &PartsEnemyTypeF::StepAppear>(this);
    steps[kHop] = TarnicNewDelegate<ActionQueue::Step, &PartsEnemyTypeF::StepHop>(this);
    steps[kLeave] = TarnicNewDelegate<ActionQueue::Step, &PartsEnemyTypeF::StepLeave>(this);
}

void PartsEnemyTypeF::Reset()
{
    PartsEnemy::Reset();
    SetHitPoints(hitPoints);
    stepState = 0;
    stepTimer = 0;
    queue->Clear();
    queue->Enqueue(steps[kHop]);
    queue->Enqueue(steps[kAppear]);
    trail->parent = m_CachedTransform->get_parent();
    trail->Restart(m_LocalPosition);
    SetColour(GetStatics().gray);
    if (Object::op_Implicit(animator))
        animator->Play();
    if (Object::op_Implicit(shadow))
        shadow->Reset();
    leaving = false;
    trailReset = false;
    SetFlag(kActiveFlag);
    if (CorePart)
        CorePart->Begin();
}

void PartsEnemyTypeF::SetColour(Color c)
{
    if (Object::op_Implicit(mainRenderer))
        mainRenderer->set_color(c);
}

bool PartsEnemyTypeF::OnUpdate(int32_t, float dt)
{
    const Vector3 before = m_LocalPosition;
    queue->Update(dt);
    if (!IsActive())
        return false;
    if (trailReset) {
        trail->Restart(m_LocalPosition);
        trailReset = false;
    }
    const Vector3 now = m_LocalPosition;
    const Vector3 d = now - before;
    SetPosition(now.x, now.y, now.z);
    Ref<VorlaEngine::Sprite> sprite = Object::op_Implicit(mainRenderer) ? mainRenderer->get_sprite() : nullptr;
    if (Object::op_Implicit(animator))
        animator->Update(d, dt);
    if (Object::op_Implicit(shadow))
        shadow->Update(sprite, dt);
    trail->Advance(d, kTrailSpacing, HasFlag(kHoldTrail), sprite, 0);
    return UpdateParts(dt);
}

void PartsEnemyTypeF::Leave()
{
    if (leaving)
        return;
    queue->Clear();
    queue->Enqueue(steps[kLeave]);
    if (CorePart) {
        CorePart->DisableCollision();
        CorePart->StopBehaviours();
    }
    if (Ref<DialoguePlayer> dialogue = InGameSystem::GetStatics().dialogue)
        dialogue->TriggerNextSection();
    leaving = true;
    stepState = 0;
}

void PartsEnemyTypeF::PickTarget()
{
    const float x = VorlaEngine::Random::Range(-kRangeX, kRangeX);
    const float z = VorlaEngine::Random::Range(-kRangeZ, kRangeZ) + kCentreZ;
    moveEnd = Vector3(x, moveEnd.y, z);
}

bool PartsEnemyTypeF::Glide(float& dt)
{
    stepTimer += dt;
    const Statics& s = GetStatics();
    if (stepTimer < kMoveTime) {
        m_LocalPosition = Easing::EvaluateVector3(kMoveEasing, moveStart, moveEnd, stepTimer / kMoveTime);
        SetColour(Easing::EvaluateColor(kFadeEasing, s.highlight, s.gray, stepTimer / kMoveTime));
        return false;
    }
    dt = stepTimer - kMoveTime;
    m_LocalPosition = moveEnd;
    SetColour(s.gray);
    trailReset = true;
    return true;
}

bool PartsEnemyTypeF::StepAppear(float dt)
{
    if (stepState == 0) {
        moveStart = m_LocalPosition;
        PickTarget();
        stepTimer = 0;
        stepState = 1;
    }
    if (stepState == 1) {
        stepTimer += dt;
        if (stepTimer < kAppearWait)
            return true;
        dt = stepTimer - kAppearWait;
        const Ref<GameCallback> play = HxLib::HxUtility::GetStatics().PlayParticle;
        for (int32_t i = 0; play && particleSystems && i < particleSystems->GetLength(); ++i)
            if (Object::op_Implicit(particleSystems[i]))
                play->Invoke(particleSystems[i]);
        if (CorePart)
            CorePart->EnableCollision(false, 1.0f);
        trailReset = true;
        stepTimer = 0;
        stepState = 2;
    }
    if (!Glide(dt))
        return true;
    if (Ref<DialoguePlayer> dialogue = InGameSystem::GetStatics().dialogue)
        dialogue->TriggerNextSection();
    stepState = 0;
    return false;
}

bool PartsEnemyTypeF::StepHop(float dt)
{
    if (stepState == 0) {
        stepTimer = 0;
        stepState = 1;
    }
    for (;;) {
        if (stepState == 1) {
            stepTimer += dt;
            if (stepTimer < kRestTime)
                return true;
            dt = stepTimer - kRestTime;
            moveStart = m_LocalPosition;
            // The tenth pick is taken however close it lies.
            for (int32_t i = 0; i < kPicks; ++i) {
                PickTarget();
                const Vector3 span = moveEnd - moveStart;
                if (span.get_magnitude() >= kMinHop)
                    break;
            }
            stepTimer = 0;
            stepState = 2;
        }
        if (!Glide(dt))
            return true;
        if (gun)
            gun->Fire(dt, 0);
        stepTimer = 0;
        stepState = 1;
    }
}

bool PartsEnemyTypeF::StepLeave(float dt)
{
    if (stepState == 0) {
        moveStart = m_LocalPosition;
        moveEnd = m_LocalPosition + Vector3(0, 0, kLeaveRise);
        savedColour = Object::op_Implicit(mainRenderer) ? mainRenderer->get_color() : GetStatics().gray;
        stepTimer = 0;
        stepState = 1;
    }
    stepTimer += dt;
    if (stepTimer < kLeaveTime) {
        m_LocalPosition = Easing::EvaluateVector3(kRiseEasing, moveStart, moveEnd, stepTimer / kLeaveTime);
        SetColour(Easing::EvaluateColor(kLeaveFadeEasing, savedColour, GetStatics().highlight, stepTimer / kLeaveTime));
        return true;
    }
    Kill();
    return true;
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::PartsEnemyTypeF, "Game.InGame", "PartsEnemyTypeF", [](TarnicClassBuilder& b) {
    typedef Game::InGame::PartsEnemyTypeF C;
    TarnicAddConstructor<C>(b);
    TARNIC_IMPLEMENTS(b, C, Game::InGame::IEscortEnemy);
    b.Statics<C::Statics>();
    TARNIC_STATIC_FIELD(b, C::Statics, trailColour);
    TARNIC_STATIC_FIELD(b, C::Statics, trailEndColour);
    TARNIC_STATIC_FIELD(b, C::Statics, gray);
    TARNIC_STATIC_FIELD(b, C::Statics, highlight);
    b.StaticConstructor(&C::StaticConstructor);
    b.Field("hitPoints", &C::hitPoints);
    b.Field("particleRoot", &C::particleRoot);
    b.Field("stepTimer", &C::stepTimer, kTarnicFieldPrivate);
    b.Field("stepState", &C::stepState, kTarnicFieldPrivate);
    b.Field("animator", &C::animator, kTarnicFieldPrivate);
    b.Field("moveStart", &C::moveStart, kTarnicFieldPrivate);
    b.Field("moveEnd", &C::moveEnd, kTarnicFieldPrivate);
    b.Field("particleSystems", &C::particleSystems, kTarnicFieldPrivate);
    b.Field("shadow", &C::shadow, kTarnicFieldPrivate);
    b.Field("gun", &C::gun, kTarnicFieldPrivate);
    b.Field("mainRenderer", &C::mainRenderer, kTarnicFieldPrivate);
    b.Field("leaving", &C::leaving, kTarnicFieldPrivate);
    b.Field("trailReset", &C::trailReset, kTarnicFieldPrivate);
    b.Field("trail", &C::trail, kTarnicFieldPrivate);
    b.Field("steps", &C::steps, kTarnicFieldPrivate);
    b.Field("queue", &C::queue, kTarnicFieldPrivate);
    b.Field("savedColour", &C::savedColour, kTarnicFieldPrivate);
    TARNIC_METHOD(b, C, Leave);
    TARNIC_METHOD(b, C, StepAppear);
    TARNIC_METHOD(b, C, StepHop);
    TARNIC_METHOD(b, C, StepLeave);
})
