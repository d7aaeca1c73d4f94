#include "Game/InGame/enemies/bosses/h/BossH.h"

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/effects/ParticleActors.h"
#include "Game/InGame/enemies/base/BossStepMachine.h"
#include "Game/InGame/enemies/base/EnemyPart.h"
#include "Game/InGame/hud/InGameHud.h"
#include "Game/InGame/stage/StageEnvironment.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/core/FrameworkServices.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/math/NoiseWobble.h"
#include "Game/framework/time/TimeController.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/math/Random.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace Game::InGame {

using VorlaEngine::Quaternion;

namespace {

// An effect of the row at a point, moving with the velocity; nothing when the pool has none free.
template <class T> void Spawn(int32_t row, VorlaEngine::Vector3 at, VorlaEngine::Vector3 velocity)
{
    Ref<EffectPool> effects = InGameSystem::GetStatics().effectPool;
    Ref<Actor> effect;
    if (!effects || !effects->Spawn(row, effect, at.x, at.y, at.z))
        return;
    if (T* moving = TarnicIsInst<T>(effect.Get()))
        moving->SetVelocity(velocity);
}

} // namespace

BossH::Statics& BossH::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void BossH::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.StartPosition = Vector3(0, kDrop, kStartHeight);
    s.BurstOffsets = Array<Vector3>::New(5);
    const float star[] = {0, 216, 72, 288, 144};
    for (int32_t i = 0; i < 5; ++i)
        s.BurstOffsets[i] = Quaternion::Euler(0, star[i], 0) * Vector3(100, 0, 0);
}

BossH::BossH() : BasePosition(0, 0, 0), EscapeStartHeight(0)
{
    Wobble = TarnicNew<NoiseWobble>();
    Machine = TarnicNew<BossStepMachine>();
}

void BossH::Setup()
{
    BossBase::Setup();
    Wobble->m_Speed = 0.08f;
    Wobble->m_Scale = Vector3(80, 0, 60);
    Wobble->m_Amplitude = 1.0f;
    Machine->Bind(BossStepMachine::kEntry, TarnicNewDelegate<ActionQueue::Step, &BossH::StepEntry>(this));
    Machine->Bind(BossStepMachine::kMain, TarnicNewDelegate<ActionQueue::Step, &BossH::StepHold>(this));
    Machine->Bind(BossStepMachine::kEscape, TarnicNewDelegate<ActionQueue::Step, &BossH::StepEscape>(this));
    Machine->Bind(BossStepMachine::kDestroy, TarnicNewDelegate<ActionQueue::Step, &BossH::StepDestroy>(this));
    StageCallback = TarnicNewDelegate<StageEnvironment::PointListener, &BossH::OnStagePoint>(this);
}

void BossH::Reset()
{
    BossBase::Reset();
    Wobble->m_Speed = 0.08f;
    Wobble->Reseed(0);
    if (Model)
        Model->set_localPosition(Vector3(0, 0, 0));
    Machine->Start();
    if (Ref<StageEnvironment> stage = InGameSystem::GetStatics().stageEnvironment)
        stage->pointListener = static_cast<StageEnvironment::PointListener*>(StageCallback.Get());
    SetFlag(kFlags);
    for (int32_t i = 0; i < PartCount; ++i)
        Parts[i]->Begin();
    if (TurnRoot)
        TurnRoot->set_localEulerAngles(Vector3(0, 0, 0));
}

void BossH::Stop()
{
    // Only its own listener: another boss may have taken the stage's since.
    if (Ref<StageEnvironment> stage = InGameSystem::GetStatics().stageEnvironment)
        if (stage->pointListener.Get() == StageCallback.Get())
            stage->pointListener = nullptr;
    BossBase::Stop();
}

bool BossH::UpdateBoss(int32_t index, float dt)
{
    Machine->Update(dt);
    const Vector3 p = BasePosition + Wobble->Sample(dt);
    InGameControl& control = GameControl();
    if (!control.stageRoot || !Model)
        tarnic_codegen_raise_null_reference_exception();
    const float roll = control.stageRoot->get_localEulerAngles().z;
    const Quaternion q = Quaternion::Euler(0, 0, -roll);
    Model->set_localRotation(q);
    Model->set_localPosition(q * Vector3(p.x, kDrop - control.stagePositionOffset.y, p.z));
    return BossBase::UpdateBoss(index, dt);
}

void BossH::OnStagePoint(int32_t point, float)
{
    if (point == kEscapePoint)
        BeginEscape();
}

void BossH::BeginEscape()
{
    Machine->Switch(BossStepMachine::kEscape);
    for (int32_t i = 0; i < PartCount; ++i)
        Parts[i]->DisableCollision();
    if (InGameHud* hud = BossHud())
        hud->SetBossGaugeShown(false, 0);
}

void BossH::Finish()
{
    if (CorePart) {
        const Vector3 core = CorePart->m_Transform->get_position();
        PlayDestroyEffect(true, true, core.x, core.y, core.z, 0.4f);
    }
    BossBase::Finish();
    Machine->Switch(BossStepMachine::kDestroy);
}

bool BossH::StepEntry(float dt)
{
    BossStepMachine& m = *Machine.Get();
    InGameControl& control = GameControl();
    if (m.State == 0) {
        AttachToRoot(false);
        SetPosition(0, 0, 0);
        BasePosition = GetStatics().StartPosition;
        if (InGameHud* hud = BossHud())
            hud->SetBossGaugeShown(true, 0);
        m.Timer = 0;
        m.State = 1;
    }
    if (m.State == 1) {
        m.Timer += dt;
        if (m.Timer < kRiseTime) {
            BasePosition.z = Easing::OutQuad(kStartHeight, kHoldHeight, m.Timer);
            control.stagePositionOffset.y = Easing::OutQuad(0, kLift, m.Timer);
        } else {
            BasePosition.z = kHoldHeight;
            control.stagePositionOffset.y = kLift;
            m.Timer = 0;
            m.State = 2;
        }
    }
    if (m.State == 2) {
        m.Timer += dt;
        if (m.Timer < kTurnTime) {
            TurnRoot->set_localRotation(
                Quaternion::AngleAxis(Easing::InOutQuad(0, 180, m.Timer * 2), BossBase::UpAxis()));
            return true;
        }
        TurnRoot->set_localEulerAngles(Vector3(0, 180, 0));
        InGameHud* hud = BossHud();
        if (hud != nullptr && !hud->IsBossGaugeReady())
            return true;
        if (PartCount > 0)
            Parts[0]->EnableCollision(false, 1.0f);
        ResetPartsColor();
        control.SetClockRunning(true);
        m.State = 0;
        return false;
    }
    return true;
}

bool BossH::StepHold(float)
{
    return true;
}

bool BossH::StepEscape(float dt)
{
    BossStepMachine& m = *Machine.Get();
    if (m.State == 0) {
        m.Timer = 0;
        m.State = 1;
        EscapeStartHeight = BasePosition.z;
    }
    m.Timer += dt;
    if (m.Timer < kEscapeTime)
        BasePosition.z = Easing::InQuad(EscapeStartHeight, kEscapeHeight, m.Timer);
    else
        Kill();
    return true;
}

void BossH::Burst()
{
    FrameworkServices::PlaySound(kEffectSheet, kBurstCue);
    InGameControl& control = GameControl();
    Ref<StageEnvironment> stage = InGameSystem::GetStatics().stageEnvironment;
    const Quaternion turn = m_CachedTransform->get_rotation();
    const Vector3 drift = turn * ((stage ? stage->frameDisplacement : Vector3(0, 0, 0)) * -1.0f);
    const Statics& s = GetStatics();
    const Vector3 model = Model->get_position();
    for (int32_t k = 0; k < 2; ++k) {
        const VorlaEngine::Vector2 c = VorlaEngine::Random::get_insideUnitCircle();
        const Vector3 o = s.BurstOffsets[VorlaEngine::Random::Range(0, 5)] + Vector3(c.x * 80, 0, c.y * 80 + 80);
        const Vector3 at = control.WorldToViewport(model + turn * o);
        const int32_t row = VorlaEngine::Random::Range(0, 2) == 0 ? kLargeExplosion : kSmallExplosion;
        Spawn<ParticleEffect>(row, at, drift * -2.0f);
        Spawn<ParticleBurst>(kDebris, at, drift);
    }
}

void BossH::Fragments()
{
    const Statics& s = GetStatics();
    const Vector3 model = Model->get_position();
    for (int32_t i = 0; i < 5; ++i) {
        const VorlaEngine::Vector2 c = VorlaEngine::Random::get_insideUnitCircle() * 100.0f;
        const Vector3 at = model + s.BurstOffsets[VorlaEngine::Random::Range(0, 5)] + Vector3(c.x, 0, c.y);
        Spawn<ParticleEffect>(kFragment, at, s.BurstOffsets[i] * 20.0f);
    }
}

bool BossH::StepDestroy(float dt)
{
    BossStepMachine& m = *Machine.Get();
    BasePosition.z += kSinkSpeed * dt;
    if (m.State == 0) {
        const VorlaEngine::Color wreck = DirectionTable::GetStatics().brown;
        SetPartsColor(0, wreck.r, wreck.g, wreck.b, wreck.a);
        Wobble->m_Speed = 0;
        m.WreckBegin();
        return true;
    }
    switch (m.WreckTick(dt, 0)) {
    case BossStepMachine::kBurst:
        Burst();
        m.WreckAfterBurst();
        return true;
    case BossStepMachine::kFinal: {
        if (Ref<TimeController> time = FrameworkServices::GetStatics().time)
            time->SetSlowMotion(nullptr, 0.5f, 0.6f, 0.6f);
        const Vector3 at = Model->get_position();
        PlayExplosion(true, true, at.x, at.y, at.z, 1.0f);
        Fragments();
        for (int32_t i = 0; i < PartCount; ++i)
            Parts[i]->Disable();
        Kill();
        m.State = 0;
        return false;
    }
    default:
        return true;
    }
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::BossH, "Game.InGame", "BossH", [](TarnicClassBuilder& b) {
    typedef Game::InGame::BossH C;
    b.Statics<C::Statics>();
    b.StaticConstructor(&C::StaticConstructor);
    TARNIC_FIELD(b, C, Model);
    TARNIC_FIELD(b, C, TurnRoot);
    TARNIC_FIELD(b, C, BasePosition);
    TARNIC_FIELD(b, C, Wobble);
    TARNIC_FIELD(b, C, Machine);
    TARNIC_FIELD(b, C, StageCallback);
    TARNIC_FIELD(b, C, EscapeStartHeight);
    TARNIC_METHOD(b, C, OnStagePoint);
    TARNIC_METHOD(b, C, StepEntry);
    TARNIC_METHOD(b, C, StepHold);
    TARNIC_METHOD(b, C, StepEscape);
    TARNIC_METHOD(b, C, StepDestroy);
})
