#include "Game/InGame/enemies/bosses/f/BossF.h"

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/dialogue/DialoguePlayer.h"
#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/effects/ParticleActors.h"
#include "Game/InGame/enemies/base/BossStepMachine.h"
#include "Game/InGame/enemies/base/EnemyPart.h"
#include "Game/InGame/enemies/bosses/f/EnemyBehaviour094.h"
#include "Game/InGame/enemies/bosses/f/EnemyBehaviour095.h"
#include "Game/InGame/enemies/bosses/f/EnemyBehaviour096.h"
#include "Game/InGame/hud/InGameHud.h"
#include "Game/InGame/stage/StageEnvironment.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/core/FrameworkServices.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/math/MathUtil.h"
#include "Game/framework/math/NoiseWobble.h"
#include "Game/framework/time/TimeController.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/math/Mathf.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/math/Random.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace Game::InGame {

using VorlaEngine::Quaternion;
using Machine_ = BossStepMachine;

namespace {

template <class T> T* At(const Ref<Array<Ref<T>>>& guns, int32_t i)
{
    return guns && i < guns->GetLength() ? guns[i].Get() : nullptr;
}

template <class T> bool Busy(T* gun)
{
    return gun != nullptr && gun->get_IsBusy();
}

} // namespace

BossF::Statics& BossF::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void BossF::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.BurstOffsets = Array<Vector3>::New(5);
    const float star[] = {0, 216, 72, 288, 144};
    for (int32_t i = 0; i < 5; ++i)
        s.BurstOffsets[i] = Quaternion::Euler(0, star[i], 0) * Vector3(60, 0, 0);
}

BossF::BossF()
    : EscapeStartHeight(0), BasePosition(0, 0, 0), PreviousWobble(0, 0, 0), BankAngle(0), BankSpeed(0), PathCursor(),
      WobbleRampActive(false), WobbleRampTime(0), WreckDrift(0), WreckSpin(0)
{
    Wobble = TarnicNew<NoiseWobble>();
    Machine = TarnicNew<BossStepMachine>();
}

EnemyBehaviour094* BossF::Fan(int32_t i)
{
    return At(FanGuns, i);
}
EnemyBehaviour095* BossF::Ring(int32_t i)
{
    return At(RotatingGuns, i);
}
EnemyBehaviour096* BossF::Aimed(int32_t i)
{
    return At(AimedGuns, i);
}

void BossF::Setup()
{
    BossBase::Setup();
    Wobble->m_Speed = 0;
    Wobble->m_Scale = Vector3(60, 0, 10);
    Wobble->m_Amplitude = 0;
    FanGuns = GetComponentsInChildren<EnemyBehaviour094>(true);
    RotatingGuns = GetComponentsInChildren<EnemyBehaviour095>(true);
    AimedGuns = GetComponentsInChildren<EnemyBehaviour096>(true);
    if (FanGuns->GetLength() < 2 || RotatingGuns->GetLength() < 2 || AimedGuns->GetLength() < 2)
        VorlaEngine::Debug::LogError(System::String::Concat(
            get_gameObject()->get_name(),
            tarnic_string_new(": boss F needs two behaviours of each attack kind; the missing ones are skipped")));
    Machine->Bind(Machine_::kEntry, TarnicNewDelegate<ActionQueue::Step, &BossF::StepEntry>(this));
    Machine->Bind(Machine_::kMain, TarnicNewDelegate<ActionQueue::Step, &BossF::StepAttack>(this));
    Machine->Bind(Machine_::kEscape, TarnicNewDelegate<ActionQueue::Step, &BossF::StepEscape>(this));
    Machine->Bind(Machine_::kDestroy, TarnicNewDelegate<ActionQueue::Step, &BossF::StepDestroy>(this));
}

void BossF::Reset()
{
    BossBase::Reset();
    AttachToRoot(true);
    InGameControl& control = GameControl();
    const Vector3 start = EntryPath->get_StartPoint();
    SetPosition(start.x + control.viewOffset.x * 0.5f, start.y + kFieldDrop, start.z);
    BankAngle = BankSpeed = 0;
    PreviousWobble = Vector3(0, 0, 0);
    Model->set_localPosition(Vector3(0, 0, 0));
    Model->set_localEulerAngles(Vector3(0, 0, 0));
    Wobble->m_Speed = 0.15f;
    Wobble->m_Amplitude = 0;
    Wobble->Reseed(0);
    Machine->Start();
    SetFlag(kQuietEnd);
    for (int32_t i = 0; i < PartCount; ++i)
        Parts[i]->Begin();
}

bool BossF::UpdateBoss(int32_t index, float dt)
{
    const Vector3 before = BasePosition;
    Machine->Update(dt);
    InGameControl& control = GameControl();
    SetPosition(BasePosition.x + 0.5f * control.viewOffset.x, BasePosition.y + kFieldDrop, BasePosition.z);
    if (!HasFlag(kDestroyed)) {
        const Vector3 w = Wobble->Sample(dt);
        Model->set_localPosition(w);
        const float d = (BasePosition.x - before.x) + (w.x - PreviousWobble.x);
        PreviousWobble = w;
        const bool fight = control.get_ClockRunning();
        const float threshold = fight ? 0.1f : 1.9f;
        const float bank = fight ? 3.0f : 12.0f;
        const float target = d < -threshold ? bank : (d > threshold ? -bank : 0.0f);
        MathUtil::SmoothDampAngle(BankAngle, BankSpeed, target, 0.4f, dt, 360.0f);
        Model->set_localEulerAngles(Vector3(0, 0, BankAngle));
    }
    return BossBase::UpdateBoss(index, dt);
}

bool BossF::StepEntry(float dt)
{
    BossStepMachine& m = *Machine.Get();
    if (m.State == 0) {
        PathCursor.Reset();
        m.Timer = 0;
        m.State = 1;
        BasePosition = EntryPath->get_StartPoint();
        if (InGameHud* hud = BossHud())
            hud->SetBossGaugeShown(true, 0);
    }
    if (m.State == 1) {
        m.Timer += dt;
        if (m.Timer < kEntryTime) {
            EntryPath->Advance(PathCursor, Easing::OutQuad(0, 1, m.Timer / kEntryTime));
            BasePosition = PathCursor.position;
        } else {
            BasePosition = EntryPath->get_EndPoint();
            m.State = 2;
        }
    }
    if (m.State == 2) {
        InGameHud* hud = BossHud();
        if (hud != nullptr && !hud->IsBossGaugeReady())
            return true;
        for (int32_t i = PartCount - 1; i >= 0; --i)
            Parts[i]->EnableCollision(true, 1.0f);
        ResetPartsColor();
        GameControl().SetClockRunning(true);
        m.State = 0;
        return false;
    }
    return true;
}

void BossF::BeginFans(float rest)
{
    if (EnemyBehaviour094* g = Fan(0))
        g->Begin(rest, 0);
    if (EnemyBehaviour094* g = Fan(1))
        g->Begin(rest, 1.0f);
    for (int32_t i = 0; i < 2; ++i)
        if (EnemyBehaviour096* g = Aimed(i))
            g->Setup(2);
    if (EnemyBehaviour096* g = Aimed(0))
        g->Begin(0, 0.8f);
    if (EnemyBehaviour096* g = Aimed(1))
        g->Begin(0, 1.8f);
}

bool BossF::StepAttack(float dt)
{
    BossStepMachine& m = *Machine.Get();
    const float frame = dt;
    for (bool again = true; again;) {
        again = false;
        switch (m.State) {
        case 0:
            WobbleRampActive = true;
            WobbleRampTime = 0;
            Wobble->Reseed(0);
            BeginFans(0);
            m.Timer = 0;
            m.State = 1;
            again = true;
            break;
        case 1: {
            if (Busy(Fan(1)))
                break;
            m.Timer += dt;
            if (m.Timer < kFanPause)
                break;
            const float rest = m.Timer - kFanPause;
            if (EnemyBehaviour095* g = Ring(1))
                g->Setup(false);
            for (int32_t i = 0; i < 2; ++i) {
                if (EnemyBehaviour095* g = Ring(i))
                    g->Begin(rest, 0);
                if (EnemyBehaviour096* g = Aimed(i))
                    g->Setup(3);
            }
            m.Timer = 0;
            m.State = 2;
            dt = rest;
            again = rest > BossStepMachine::kMinimumRest;
            break;
        }
        case 2: {
            if (Busy(Ring(1)))
                break;
            m.Timer += dt;
            if (m.Timer < kRingPause)
                break;
            const float rest = m.Timer - kRingPause;
            BeginFans(rest);
            m.Timer = 0;
            m.State = 1;
            dt = rest;
            again = rest > BossStepMachine::kMinimumRest;
            break;
        }
        default:
            m.State = 0;
            break;
        }
    }
    if (WobbleRampActive) {
        WobbleRampTime += frame;
        if (WobbleRampTime < kWobbleRamp) {
            Wobble->m_Amplitude = Easing::Linear(0, 1, VorlaEngine::Mathf::Clamp01(WobbleRampTime * 0.5f));
        } else {
            Wobble->m_Amplitude = 1;
            WobbleRampActive = false;
        }
    }
    return true;
}

bool BossF::OnTimeLimit(float, float)
{
    Machine->Switch(BossStepMachine::kEscape);
    EscapeStartHeight = m_Position.z;
    for (int32_t i = 0; i < PartCount; ++i)
        Parts[i]->DisableCollision();
    if (InGameHud* hud = BossHud())
        hud->SetBossGaugeShown(false, 0);
    if (Ref<DialoguePlayer> dialogue = InGameSystem::GetStatics().dialogue)
        dialogue->SkipSection();
    return true;
}

bool BossF::StepEscape(float dt)
{
    BossStepMachine& m = *Machine.Get();
    if (m.State == 0) {
        m.Timer = 0;
        m.State = 1;
    }
    m.Timer += dt;
    if (m.Timer < kEscapeTime) {
        BasePosition.z = EscapeStartHeight + Easing::InQuad(0, kEscapeClimb, m.Timer / kEscapeTime);
    } else {
        BasePosition.z = EscapeStartHeight + kEscapeClimb;
        Kill();
    }
    return true;
}

void BossF::Finish()
{
    if (CorePart) {
        const Vector3 core = CorePart->m_Transform->get_position();
        PlayDestroyEffect(true, true, core.x, core.y, core.z, 0.4f);
    }
    BossBase::Finish();
    if (Ref<DialoguePlayer> dialogue = InGameSystem::GetStatics().dialogue)
        dialogue->TriggerNextSection();
    Machine->Switch(BossStepMachine::kDestroy);
}

bool BossF::Explode(int32_t row, Vector3 at, Vector3 drift, bool debris)
{
    Ref<EffectPool> effects = InGameSystem::GetStatics().effectPool;
    if (!effects)
        return false;
    Ref<Actor> effect;
    if (!effects->Spawn(row, effect, at.x, at.y, at.z))
        return false;
    if (debris) {
        if (auto* burst = dynamic_cast<ParticleBurst*>(effect.Get())) {
            burst->Emit(0, 1, 3, 1);
            burst->SetVelocity(drift);
        }
    } else if (auto* particles = dynamic_cast<ParticleEffect*>(effect.Get())) {
        particles->SetVelocity(drift);
    }
    return true;
}

void BossF::Burst()
{
    InGameControl& control = GameControl();
    Ref<StageEnvironment> stage = InGameSystem::GetStatics().stageEnvironment;
    const Vector3 drift = (stage ? stage->frameDisplacement : Vector3(0, 0, 0)) * -6.0f;
    const Statics& s = GetStatics();
    const Vector3 model = Model->get_position();
    for (int32_t k = 0; k < 2; ++k) {
        const VorlaEngine::Vector2 c = VorlaEngine::Random::get_insideUnitCircle() * 20.0f;
        Vector3 p = Vector3(c.x, 0, c.y) + s.BurstOffsets[VorlaEngine::Random::Range(0, 5)];
        p.z += 55;
        const Vector3 q = control.WorldToViewport(p + model);
        const int32_t row = VorlaEngine::Random::Range(0, 3) == 0 ? kLargeExplosion : kSmallExplosion;
        if (Explode(row, q, drift, false) && k == 0)
            Explode(kDebris, q, drift, true);
    }
    PlayRandomSound();
}

bool BossF::StepDestroy(float dt)
{
    BossStepMachine& m = *Machine.Get();
    bool running = true;
    if (m.State == 0) {
        Wobble->m_Speed = 0;
        const VorlaEngine::Color wreck = DirectionTable::GetStatics().brown;
        SetPartsColor(0, wreck.r, wreck.g, wreck.b, wreck.a);
        m.WreckBegin();
        WreckDrift = BankAngle > 0 ? -30.0f : 30.0f;
        WreckSpin = BankAngle > 0 ? -15.0f : 15.0f;
    } else {
        switch (m.WreckTick(dt, BossStepMachine::kMinimumRest)) {
        case BossStepMachine::kBurst:
            Burst();
            m.WreckAfterBurst();
            break;
        case BossStepMachine::kFinal: {
            if (Ref<TimeController> time = FrameworkServices::GetStatics().time)
                time->SetSlowMotion(nullptr, 0.5f, 0.6f, 0.6f);
            const Vector3 at = Model->get_position() + Vector3(0, 0, 50);
            PlayExplosion(true, true, at.x, at.y, at.z, 0.8f);
            for (int32_t i = 0; i < PartCount; ++i)
                Parts[i]->Disable();
            Kill();
            m.State = 0;
            running = false;
            break;
        }
        default:
            break;
        }
    }
    Model->Rotate(Vector3(0, 0, WreckSpin * dt));
    BasePosition.x += WreckDrift * dt;
    BasePosition.z += kSinkSpeed * dt;
    return running;
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::BossF, "Game.InGame", "BossF", [](TarnicClassBuilder& b) {
    typedef Game::InGame::BossF C;
    b.Statics<C::Statics>();
    b.StaticConstructor(&C::StaticConstructor);
    TARNIC_FIELD(b, C, Model);
    TARNIC_FIELD(b, C, EntryPath);
    TARNIC_FIELD(b, C, EscapeStartHeight);
    TARNIC_FIELD(b, C, BasePosition);
    TARNIC_FIELD(b, C, Wobble);
    TARNIC_FIELD(b, C, PreviousWobble);
    TARNIC_FIELD(b, C, BankAngle);
    TARNIC_FIELD(b, C, BankSpeed);
    TARNIC_FIELD(b, C, PathCursor);
    TARNIC_FIELD(b, C, FanGuns);
    TARNIC_FIELD(b, C, RotatingGuns);
    TARNIC_FIELD(b, C, AimedGuns);
    TARNIC_FIELD(b, C, Machine);
    TARNIC_FIELD(b, C, WobbleRampActive);
    TARNIC_FIELD(b, C, WobbleRampTime);
    TARNIC_FIELD(b, C, WreckDrift);
    TARNIC_FIELD(b, C, WreckSpin);
    TARNIC_METHOD(b, C, StepEntry);
    TARNIC_METHOD(b, C, StepAttack);
    TARNIC_METHOD(b, C, StepEscape);
    TARNIC_METHOD(b, C, StepDestroy);
})
