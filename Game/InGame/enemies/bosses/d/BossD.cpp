#include "Game/InGame/enemies/bosses/d/BossD.h"

#include <cmath>
#include <limits>

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/dialogue/DialoguePlayer.h"
#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/enemies/base/EnemyPart.h"
#include "Game/InGame/enemies/base/EnemyPool.h"
#include "Game/InGame/enemies/bosses/d/EnemyBehaviour046.h"
#include "Game/InGame/hud/InGameHud.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/stage/StageEnvironment.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/core/FrameworkServices.h"
#include "Game/framework/effects/PostEffect.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/math/MathUtil.h"
#include "Game/framework/math/NoiseWobble.h"
#include "Game/framework/save/SaveData.h"
#include "Game/framework/sound/SoundService.h"
#include "Game/framework/time/TimeController.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/math/Random.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/Light.h"
#include "Scripting/VorlaEngine/rendering/RenderSettings.h"

namespace Game::InGame {

using VorlaEngine::Color;
using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;

namespace {

constexpr float kBossDTiny = 1e-5f;
constexpr float kInf = std::numeric_limits<float>::infinity();
const Color kFlareOff(0, 0, 0, 0);

enum : int32_t
{
    kAttackLoop = 0,
    kOpening = 1,
    kRegroup = 2,
    kAttack = 3,
    kDefeat = 4,
};

int32_t BossDPlayMode()
{
    Ref<SaveData> save = FrameworkServices::GetStatics().saveData;
    return save && save->playMode && save->playMode->GetLength() > 0 ? save->playMode[0] : 0;
}

void NextDialogue()
{
    if (Ref<DialoguePlayer> dialogue = InGameSystem::GetStatics().dialogue)
        dialogue->TriggerNextSection();
}

Ref<Actor> Pooled(int32_t i)
{
    Ref<InGameControl> control = InGameSystem::GetStatics().control;
    if (!control || !control->keptEffects || i >= control->keptEffects->GetLength() ||
        !InGameSystem::GetStatics().effectPool)
        return nullptr;
    return control->GetPooledObject(i);
}

// The stage's numbered events of the defeat: as the boss begins to fall, once it is gone.
constexpr int32_t kFallEvent = 1;
constexpr int32_t kFallenEvent = 3;

void RunStageEvent(int32_t index)
{
    if (Ref<StageEnvironment> stage = InGameSystem::GetStatics().stageEnvironment)
        stage->RunEvent(index);
}

bool Finished(const Ref<Actor>& effect)
{
    return !effect || !VorlaEngine::Object::op_Implicit(effect) || !effect->IsActive();
}

// The screen overlay's colour is the control's colour effect's; without one there is none.
bool HasScreenColour(const InGameControl& control)
{
    return static_cast<bool>(control.colourOverlay);
}

// The remainder of a / b keeping a's sign.
float Reduce(float a, float b)
{
    return std::fmod(a, b);
}

} // namespace

BossD::Statics& BossD::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void BossD::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.ScreenTint = Color(151 / 255.0f, 96 / 255.0f, 170 / 255.0f, 1);
    s.SinkTarget = Vector3(0, -700, -350);
    s.DefeatOffsets = Array<Vector3>::New(5);
    const float turns[] = {0, 216, 72, 288, 144};
    for (int32_t i = 0; i < 5; ++i)
        s.DefeatOffsets[i] = Quaternion::Euler(0, turns[i], 0) * Vector3(80, 0, 0);
}

BossD::BossD()
    : IdleWobbleScale(30, 0, 30), FinalWobbleScale(200, 0, 80), IdleWobbleSpeed(0.2f), FinalWobbleSpeed(0.1f),
      FinalTilt(Quaternion::Euler(30, 0, 0)), SwayVelocity(0, 0, 0), SwayAngles(0, 0, 0), SwayTarget(0, 0, 0),
      SwaySmoothVelocity(0, 0, 0), Yaw(0), YawSpeed(0), YawTarget(0), YawSmoothVelocity(0), Phase(0), StepTime(0),
      BurstTimer(0), Pattern(0), PatternIndex(0), SpinAngle(0), SpinSpeed(20), SpinSmoothVelocity(0), AttackCount(0),
      SavedModelRotation(Quaternion::get_identity()), SavedLightRotation(Quaternion::get_identity()), BurstCount(0),
      SinkStart(0, 0, 0), SinkTime(3.6667397f), DefeatSpin(0, 0, 0)
{
    Queue = TarnicNew<ActionQueue>(5);
    Satellites = Array<ObjectId>::New(kSatelliteCount);
    BodyWobble = TarnicNew<NoiseWobble>();
    FrameWobble = TarnicNew<NoiseWobble>();
    PatternsStage0 = Array<int32_t>::New(4);
    PatternsStage1 = Array<int32_t>::New(4);
    for (int32_t i = 0; i < 4; ++i) {
        PatternsStage0[i] = 1 + i;
        PatternsStage1[i] = 5 + i;
    }
}

void BossD::OnInit()
{
    Setup();
    if (VorlaEngine::Object::op_Implicit(Flare)) {
        FlareColour = Flare->get_color();
        FlareFlashColour = Color(FlareColour.r * 2, FlareColour.g * 2, FlareColour.b * 2, FlareColour.a * 2);
    }
    StepTable = Array<Ref<ActionQueue::Step>>::New(5);
    StepTable[kAttackLoop] = TarnicNewDelegate<ActionQueue::Step, &BossD::AttackLoop>(this);
    StepTable[kOpening] = TarnicNewDelegate<ActionQueue::Step, &BossD::Opening>(this);
    StepTable[kRegroup] = TarnicNewDelegate<ActionQueue::Step, &BossD::Regroup>(this);
    StepTable[kAttack] = TarnicNewDelegate<ActionQueue::Step, &BossD::Attack>(this);
    StepTable[kDefeat] = TarnicNewDelegate<ActionQueue::Step, &BossD::Defeat>(this);
    FinalGun = GetComponentInChildren<EnemyBehaviour046>(true);
}

void BossD::EnterFightFrame()
{
    Ref<InGameControl> control = InGameSystem::GetStatics().control;
    if (!control || !VorlaEngine::Object::op_Implicit(control->stageRoot))
        return;
    if (!VorlaEngine::Object::op_Implicit(FightFrame))
        FightFrame = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Boss D Fight Frame"))->get_transform();
    FightFrame->SetParent(control->stageRoot, false);
    FightFrame->set_localPosition(Vector3(0, kFrameHeight, kFrameAhead));
    FightFrame->set_localRotation(Quaternion::get_identity());
    FightFrame->set_localScale(Vector3(kFrameScale, kFrameScale, kFrameScale));
    // The entry position stays the local position; the cached world position follows.
    SetParent(FightFrame, false);
    SetPosition(m_LocalPosition.x, m_LocalPosition.y, m_LocalPosition.z);
}

void BossD::OnActivate(int32_t)
{
    Reset();
    EnterFightFrame();
    Queue->Clear();
    Queue->Enqueue(StepTable[kAttackLoop]);
    Queue->Enqueue(StepTable[kOpening]);
    AttackCount = Phase = PatternIndex = 0;
    StepTime = 0;
    SetFlag(0x82000);
    if (Model)
        ResetFacing(Model);
    if (Frame)
        Frame->set_localEulerAngles(Vector3(0, 0, 0));
    BodyWobble->Reseed(0);
    BodyWobble->m_Speed = IdleWobbleSpeed;
    BodyWobble->m_Scale = IdleWobbleScale;
    BodyWobble->m_Amplitude = 1;
    FrameWobble->Reseed(0);
    FrameWobble->m_RotationSpeed = 0.4f;
    FrameWobble->m_RotationScale = Vector3(1, 1, 1);
    FrameWobble->m_RotationAmplitude = 10;
    SwayVelocity = SwayAngles = SwayTarget = SwaySmoothVelocity = Vector3(0, 0, 0);
    Yaw = YawSpeed = YawTarget = YawSmoothVelocity = 0;
    SpinAngle = SpinSpeed = 0;
    SpinSmoothVelocity = 20;
    for (int32_t i = 0; i < PartCount; ++i)
        Parts[i]->Begin();
    if (Ref<StageEnvironment> stage = InGameSystem::GetStatics().stageEnvironment)
        if (VorlaEngine::Object::op_Implicit(stage->mainLightTransform)) {
            SavedLightRotation = stage->mainLightTransform->get_localRotation();
            stage->mainLightTransform->set_localEulerAngles(Vector3(120, 0, 0));
        }
    if (VorlaEngine::Object::op_Implicit(Flare))
        Flare->set_color(kFlareOff);
    if (Ref<InGameControl> control = InGameSystem::GetStatics().control) {
        // The background camera's extra effect blits through its material: without one it
        // stays off (it would fail every frame).
        auto* extra = TarnicIsInst<PostEffect>(control->backgroundExtra.Get());
        if (extra != nullptr && VorlaEngine::Object::op_Implicit(extra->m_Material))
            control->SetBehaviourEnabled(true);
        if (VorlaEngine::Object::op_Implicit(control->backgroundCamera))
            control->backgroundCamera->set_clearFlags(2);
    }
    FrameworkServices::PlaySoundOnChannel(kEffectSheet, 256, 4);
    VorlaEngine::QualitySettings::set_shadowDistance(1500);
}

void BossD::OnDeactivate()
{
    Stop();
    ReleaseSatellites();
    if (Ref<StageEnvironment> stage = InGameSystem::GetStatics().stageEnvironment)
        if (VorlaEngine::Object::op_Implicit(stage->mainLightTransform))
            stage->mainLightTransform->set_localRotation(SavedLightRotation);
    if (Ref<InGameControl> control = InGameSystem::GetStatics().control) {
        if (control->backgroundExtra)
            control->SetBehaviourEnabled(false);
        if (VorlaEngine::Object::op_Implicit(control->backgroundCamera))
            control->backgroundCamera->set_clearFlags(1);
        if (HasScreenColour(*control))
            control->SetScreenColor(control->get_ScreenColor());
    }
}

bool BossD::OnUpdate(int32_t index, float dt)
{
    Queue->Update(dt);
    if (HasFlag(kDestroyed)) {
        EaseSpin(0, 2, 20, dt);
    } else {
        if (Body)
            Body->set_localPosition(BodyWobble->Sample(dt));
        YawTarget += YawSpeed * dt;
        MathUtil::SmoothDamp(Yaw, YawSmoothVelocity, YawTarget, 0.6f, dt, kInf);
        SwayTarget = SwayTarget + SwayVelocity * dt;
        MathUtil::SmoothDamp(SwayAngles.x, SwaySmoothVelocity.x, SwayTarget.x, 0.6f, dt, kInf);
        MathUtil::SmoothDamp(SwayAngles.y, SwaySmoothVelocity.y, SwayTarget.y, 0.6f, dt, kInf);
        MathUtil::SmoothDamp(SwayAngles.z, SwaySmoothVelocity.z, SwayTarget.z, 0.6f, dt, kInf);
        const Vector3 w = FrameWobble->SampleRotation(dt);
        if (Frame)
            Frame->set_localRotation(Quaternion::Euler(w.x, w.y, w.z) *
                                     Quaternion::Euler(SwayAngles.x, SwayAngles.y, SwayAngles.z) *
                                     Quaternion::AngleAxis(Yaw, UpAxis()));
        if (StageIndex < StageCount - 1 && Model)
            AimAtPlayer(Model, dt);
    }
    SpinAngle += SpinSpeed * dt;
    if (Spinner)
        Spinner->set_localEulerAngles(Vector3(0, 90, SpinAngle));
    return UpdateBoss(index, dt);
}

void BossD::OnDestroyed(int32_t attacker)
{
    Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager;
    if (players && !players->IsPlayerAlive())
        return;
    Finish();
    const Vector3 body = Body ? Body->get_position() : m_LocalPosition;
    if (StageIndex < StageCount) {
        Queue->Clear();
        Queue->Enqueue(StepTable[kAttackLoop]);
        AttackCount = Phase = PatternIndex = 0;
        SwayVelocity = SwaySmoothVelocity = Vector3(0, 0, 0);
        ReduceSway();
        YawTarget = YawSpeed = 0;
        if (StageCount == StageIndex + 1) {
            if (Model)
                SavedModelRotation = Model->get_localRotation();
            SwayTarget = Vector3(-30, 0, 0);
        } else {
            Queue->Enqueue(StepTable[kRegroup]);
            SwayTarget = Vector3(0, 0, 0);
        }
        DestroySatellites(attacker);
        PlayDestroyEffect(true, true, body.x, body.y, body.z, 0.4f);
        for (int32_t i = 0; i < PartCount; ++i) {
            Parts[i]->Begin();
            Parts[i]->EnableCollision(true, 1.0f);
        }
        NextDialogue();
        return;
    }
    const Vector3 core = CorePart ? CorePart->get_transform()->get_position() : body;
    PlayDestroyEffect(true, true, core.x, core.y, core.z, 0.8f);
    DestroySatellites(attacker);
    Queue->Clear();
    Queue->Enqueue(StepTable[kDefeat]);
    AttackCount = Phase = 0;
    SetPartsColor(0, 0.2f, 0.2f, 0.2f, 1);
    if (BossDPlayMode() == 0)
        NextDialogue();
}

ISatellite* BossD::SatelliteAt(int32_t i)
{
    Ref<EnemyPool> pool = InGameSystem::GetStatics().enemyPool;
    Ref<Actor> actor;
    if (!pool || Satellites[i].GetRaw() == 0 || !pool->TryGet(Satellites[i], actor) || !actor)
        return nullptr;
    return TarnicIsInst<ISatellite>(actor.Get());
}

void BossD::LaunchSatellites(bool enter)
{
    Ref<EnemyPool> pool = InGameSystem::GetStatics().enemyPool;
    for (int32_t i = 0; i < kSatelliteCount; ++i) {
        Satellites[i] = ObjectId();
        Ref<Actor> actor;
        if (!pool || !pool->Spawn(kSatelliteRow, actor, 0, 0, 0) || !actor)
            continue;
        ISatellite* satellite = TarnicIsInst<ISatellite>(actor.Get());
        if (satellite == nullptr) {
            VorlaEngine::Debug::LogWarning(
                tarnic_string_new("BossD: the enemy-pool row of the satellites holds no satellite"), get_gameObject());
            actor->Deactivate();
            continue;
        }
        Satellites[i] = actor->m_Id;
        if (VorlaEngine::Object::op_Implicit(FightFrame) && FightFrame->get_parent())
            if (auto* drone = TarnicIsInst<PartsEnemy>(actor.Get())) {
                drone->SetParent(FightFrame, false);
                drone->SetPosition(drone->m_LocalPosition.x, drone->m_LocalPosition.y, drone->m_LocalPosition.z);
            }
        satellite->SetHost(this, i);
        if (enter)
            satellite->StartStep(0, AttackCount);
    }
}

void BossD::OrderAll(int32_t step)
{
    for (int32_t i = 0; i < kSatelliteCount; ++i)
        if (ISatellite* s = SatelliteAt(i))
            s->StartStep(step, AttackCount);
}

bool BossD::AllSatellitesIdle()
{
    for (int32_t i = 0; i < kSatelliteCount; ++i)
        if (ISatellite* s = SatelliteAt(i))
            if (!s->IsIdle())
                return false;
    return true;
}

void BossD::DestroySatellites(int32_t attacker)
{
    for (int32_t i = 0; i < kSatelliteCount; ++i)
        if (ISatellite* s = SatelliteAt(i))
            if (auto* enemy = dynamic_cast<PartsEnemy*>(s))
                enemy->Destroy(attacker, 0);
}

void BossD::ReleaseSatellites()
{
    for (int32_t i = 0; i < kSatelliteCount; ++i) {
        if (ISatellite* s = SatelliteAt(i))
            if (auto* actor = dynamic_cast<Actor*>(s))
                actor->Deactivate();
        Satellites[i] = ObjectId();
    }
}

void BossD::ReduceSway()
{
    SwayAngles = Vector3(Reduce(SwayAngles.x, 180), Reduce(SwayAngles.y, 180), Reduce(SwayAngles.z, 180));
    SwayTarget = Vector3(Reduce(SwayTarget.x, 180), Reduce(SwayTarget.y, 180), Reduce(SwayTarget.z, 180));
    Yaw = Reduce(Yaw, 90);
}

void BossD::EaseSpin(float target, float smooth, float limit, float dt)
{
    MathUtil::SmoothDamp(SpinSpeed, SpinSmoothVelocity, target, smooth, dt, limit);
}

void BossD::SetPattern(int32_t pattern)
{
    OrderAll(pattern);
    ReduceSway();
    struct Sway
    {
        Vector3 velocity, target;
        float yawSpeed;
    };
    static const Sway kSways[10] = {
        {{0, 0, 0}, {0, 0, 0}, 0},    {{135, 0, 0}, {180, 0, 0}, 0}, {{-135, 0, 0}, {0, 0, 0}, 0},
        {{0, 0, 135}, {0, 0, 90}, 0}, {{0, 160, 0}, {0, 0, 0}, 0},   {{0, 0, 0}, {-60, 0, 0}, -120},
        {{-135, 0, 0}, {0, 0, 0}, 0}, {{0, 0, 135}, {0, 0, 0}, 0},   {{0, 0, -135}, {0, 0, 0}, 0},
        {{0, 0, 0}, {-45, 0, 0}, 0},
    };
    if (pattern < 1 || pattern > 9)
        return;
    SwayVelocity = kSways[pattern].velocity;
    SwayTarget = kSways[pattern].target;
    YawSpeed = kSways[pattern].yawSpeed;
    YawTarget = 0;
    if (pattern == 9 && FinalGun)
        FinalGun->Begin(0, kFinalGunDelay);
}

bool BossD::AttackLoop(float)
{
    Queue->Enqueue(StepTable[kAttack]);
    if (StageIndex == 0) {
        Pattern = PatternsStage0[PatternIndex];
        PatternIndex = (PatternIndex + 1) % PatternsStage0->GetLength();
    } else if (StageIndex == 1) {
        Pattern = PatternsStage1[PatternIndex];
        PatternIndex = (PatternIndex + 1) % PatternsStage1->GetLength();
    } else if (StageIndex == 2) {
        Pattern = 9;
    }
    Phase = 0;
    StepTime = 0;
    AttackCount += 1;
    return true;
}

bool BossD::Opening(float dt)
{
    for (;;) {
        switch (Phase) {
        case 0:
            SetFlag(kUntouchable);
            LaunchSatellites(false);
            Phase = 1;
            StepTime = 0;
            return true;
        case 1:
            StepTime += dt;
            if (StepTime < 0.2f)
                return true;
            dt = StepTime - 0.2f;
            StepTime = 0;
            Phase = 2;
            break;
        case 2:
            StepTime += dt;
            if (VorlaEngine::Object::op_Implicit(Flare))
                Flare->set_color(StepTime < 0.3f ? Color::Lerp(kFlareOff, FlareFlashColour, StepTime / 0.3f)
                                                 : FlareFlashColour);
            if (StepTime < 0.3f)
                return true;
            dt = StepTime - 0.3f;
            StepTime = 0;
            Phase = 4;
            break;
        case 4: {
            StepTime += dt;
            if (StepTime < 1.5f)
                return true;
            dt = StepTime - 1.5f;
            StepTime = 0;
            IntroEffect = Pooled(4);
            if (InGameHud* hud = BossHud())
                hud->SetBossGaugeShown(true, dt);
            if (Ref<SoundService> sound = FrameworkServices::GetStatics().sound)
                sound->PlayBgm(1, 6);
            NextDialogue();
            Ref<Array<int32_t>> cues = BossBase::GetStatics().AnnounceCues;
            if (cues && FrameworkServices::GetStatics().saveData && BossDPlayMode() < cues->GetLength())
                InGameSystem::PlayVoice(cues[BossDPlayMode()], 0);
            SpinSmoothVelocity = 0;
            Phase = 3;
            break;
        }
        case 3: {
            StepTime += dt;
            EaseSpin(20, 0.7f, kInf, dt);
            if (VorlaEngine::Object::op_Implicit(Flare))
                Flare->set_color(Color::Lerp(FlareFlashColour, FlareColour, std::fmin(1.0f, StepTime / 1.8f)));
            // The intro effect holds the opening for its run, at most kIntroWait: the kept effect
            // it is (the stage's sprite pair fader) stands active and idle until a stage event
            // commands it, and held the opening, the gauge's fight and every hit for ever.
            if (!Finished(IntroEffect) && StepTime < kIntroWait)
                return true;
            InGameHud* hud = BossHud();
            if (hud != nullptr && !hud->IsBossGaugeShown())
                return true;
            if (VorlaEngine::Object::op_Implicit(Flare))
                Flare->set_color(FlareColour);
            OrderAll(0);
            FrameworkServices::PlaySoundOnChannel(kEffectSheet, 250, 4);
            Phase = 5;
            return true;
        }
        default: {
            EaseSpin(20, 0.7f, kInf, dt);
            if (!AllSatellitesIdle())
                return true;
            SpinSpeed = 20;
            for (int32_t i = 0; i < PartCount; ++i)
                Parts[i]->EnableCollision(true, 1.0f);
            ResetPartsColor();
            if (Ref<InGameControl> control = InGameSystem::GetStatics().control)
                control->SetClockRunning(true);
            if (Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager)
                players->SetMode(true);
            ClearFlag(0x11);
            Phase = 0;
            return false;
        }
        }
        if (!(dt > kBossDTiny))
            return true;
    }
}

bool BossD::Attack(float dt)
{
    switch (Phase) {
    case 0:
        SetPattern(Pattern);
        StepTime = 0;
        Phase = StageIndex < StageCount - 1 ? 1 : 4;
        return true;
    case 1:
        if (AllSatellitesIdle()) {
            Phase = 3;
            StepTime = 0;
        }
        return true;
    case 3:
        StepTime += dt;
        if (StepTime < 0.8f)
            return true;
        Phase = 0;
        return false;
    case 4: {
        StepTime += dt;
        if (StepTime < 2) {
            const float t = Easing::OutQuad(0, 1, StepTime * 0.5f);
            if (Model)
                Model->set_localRotation(Quaternion::Slerp(SavedModelRotation, FinalTilt, t));
            BodyWobble->m_Speed = Easing::Linear(IdleWobbleSpeed, FinalWobbleSpeed, t);
            BodyWobble->m_Scale = Easing::LerpVector3(IdleWobbleScale, FinalWobbleScale, t);
            Ref<InGameControl> control = InGameSystem::GetStatics().control;
            if (control && HasScreenColour(*control))
                control->SetScreenColor(Color::Lerp(control->get_ScreenColor(), GetStatics().ScreenTint,
                                                    Easing::InCubic(0, 1, StepTime * 0.5f)));
            return true;
        }
        if (Model)
            Model->set_localRotation(FinalTilt);
        BodyWobble->m_Speed = FinalWobbleSpeed;
        BodyWobble->m_Scale = FinalWobbleScale;
        Phase = 5;
        return true;
    }
    default:
        return true;
    }
}

bool BossD::Regroup(float dt)
{
    switch (Phase) {
    case 0:
        if (StageIndex < StageCount - 1) {
            FrameWobble->m_RotationSpeed = 0.1f;
        } else {
            FrameWobble->m_RotationSpeed = 0.2f;
            if (Model)
                Model->set_localEulerAngles(Vector3(40, 0, 0));
        }
        Phase = 4;
        StepTime = 0;
        return true;
    case 4:
        StepTime += dt;
        if (StepTime < 1.5f)
            return true;
        LaunchSatellites(true);
        FrameworkServices::PlaySoundOnChannel(kEffectSheet, 250, 4);
        Phase = 5;
        return true;
    default:
        if (!AllSatellitesIdle())
            return true;
        Phase = 0;
        return false;
    }
}

bool BossD::Defeat(float dt)
{
    SetFlag(kUntouchable);
    InGameControl& control = GameControl();
    switch (Phase) {
    case 0:
        Phase = 1;
        StepTime = 0;
        BurstTimer = 0.016667f;
        SinkStart = Body ? Body->get_localPosition() : Vector3(0, 0, 0);
        SinkTime = 3.6667397f;
        BurstCount = 0;
        RunStageEvent(kFallEvent);
        break;
    case 1: {
        BurstTimer -= dt;
        if (BurstTimer > kBossDTiny)
            break;
        const Vector3 core = CorePart ? CorePart->get_transform()->get_position() : m_LocalPosition;
        Ref<EffectPool> effects = InGameSystem::GetStatics().effectPool;
        for (int32_t e = 0; e < 2; ++e) {
            const VorlaEngine::Vector2 j = VorlaEngine::Random::get_insideUnitCircle() * 100;
            const int32_t k = VorlaEngine::Random::Range(0, 5);
            const Vector3 p = control.WorldToViewport(core + GetStatics().DefeatOffsets[k] + Vector3(j.x, 0, j.y));
            // The debris comes with the first explosion of even bursts, the second of odd ones.
            if (e == BurstCount % 2)
                SpawnEffect(false, 1, 0, p.x, p.y, p.z, 30, 1.0f);
            if (effects)
                effects->SpawnAt(VorlaEngine::Random::Range(0, 3) == 0 ? 5 : 4, p.x, p.y, p.z);
        }
        PlayRandomSound();
        BurstCount += 1;
        if (BurstCount < 20) {
            BurstTimer += 0.133336f;
        } else {
            BurstTimer += 0.50000995f;
            Phase = 2;
        }
        break;
    }
    case 2:
        BurstTimer -= dt;
        if (BurstTimer <= kBossDTiny) {
            DefeatEffect = Pooled(1);
            Phase = 3;
        }
        break;
    case 3: {
        if (!Finished(DefeatEffect))
            break;
        DefeatEffect = Pooled(2);
        if (Ref<TimeController> time = FrameworkServices::GetStatics().time)
            time->SetSlowMotion(nullptr, 0.5f, 2, 1);
        control.Shake(false, 1.2000239f, 20);
        const Vector3 body = Body ? Body->get_position() : m_LocalPosition;
        if (VorlaEngine::Object::op_Implicit(ViewCamera))
            control.StartScreenWave(ViewCamera->WorldToViewportPoint(body), 1.6f);
        const Vector3 p = control.WorldToViewport(body);
        SpawnEffect(false, 40, 30, p.x, p.y, p.z, CorePart ? CorePart->GetHitBoxSize() * 0.5f : 30, 1.3f);
        FrameworkServices::PlaySound(kEffectSheet, 109);
        if (HasScreenColour(control))
            control.SetScreenColor(control.get_ScreenColor());
        if (CorePart)
            CorePart->Disable();
        get_gameObject()->SetActive(false);
        RunStageEvent(kFallenEvent);
        Phase = 4;
        break;
    }
    default:
        if (!Finished(DefeatEffect))
            break;
        control.StageClear();
        return false;
    }
    StepTime += dt;
    if (StepTime < SinkTime && Body)
        Body->set_localPosition(Easing::EvaluateVector3(4, SinkStart, GetStatics().SinkTarget, StepTime / SinkTime));
    if (Body)
        Body->Rotate(DefeatSpin * dt);
    return true;
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::BossD, "Game.InGame", "BossD", [](TarnicClassBuilder& b) {
    using Game::InGame::BossD;
    TarnicAddConstructor<BossD>(b);
    TARNIC_IMPLEMENTS(b, BossD, Game::InGame::ISatelliteHost);
    b.Statics<BossD::Statics>();
    b.StaticConstructor(&BossD::StaticConstructor);
    b.Field("IdleWobbleScale", &BossD::IdleWobbleScale);
    b.Field("FinalWobbleScale", &BossD::FinalWobbleScale);
    b.Field("IdleWobbleSpeed", &BossD::IdleWobbleSpeed);
    b.Field("FinalWobbleSpeed", &BossD::FinalWobbleSpeed);
    b.Field("FinalTilt", &BossD::FinalTilt);
    b.Field("Body", &BossD::Body);
    b.Field("Model", &BossD::Model);
    b.Field("Frame", &BossD::Frame);
    b.Field("Spinner", &BossD::Spinner);
    b.Field("Flare", &BossD::Flare);
    b.Field("Queue", &BossD::Queue, kTarnicFieldPrivate);
    b.Field("Satellites", &BossD::Satellites, kTarnicFieldPrivate);
    b.Field("FinalGun", &BossD::FinalGun, kTarnicFieldPrivate);
    b.Field("BodyWobble", &BossD::BodyWobble, kTarnicFieldPrivate);
    b.Field("FrameWobble", &BossD::FrameWobble, kTarnicFieldPrivate);
    b.Field("Phase", &BossD::Phase, kTarnicFieldPrivate);
    b.Field("StepTime", &BossD::StepTime, kTarnicFieldPrivate);
    b.Field("Pattern", &BossD::Pattern, kTarnicFieldPrivate);
    b.Field("PatternIndex", &BossD::PatternIndex, kTarnicFieldPrivate);
    b.Field("AttackCount", &BossD::AttackCount, kTarnicFieldPrivate);
    b.Field("StepTable", &BossD::StepTable, kTarnicFieldPrivate);
    b.Field("PatternsStage0", &BossD::PatternsStage0, kTarnicFieldPrivate);
    b.Field("PatternsStage1", &BossD::PatternsStage1, kTarnicFieldPrivate);
    b.Field("FightFrame", &BossD::FightFrame, kTarnicFieldPrivate);
    TARNIC_METHOD(b, BossD, AllSatellitesIdle);
    TARNIC_METHOD(b, BossD, SetPattern);
    TARNIC_METHOD(b, BossD, AttackLoop);
    TARNIC_METHOD(b, BossD, Opening);
    TARNIC_METHOD(b, BossD, Regroup);
    TARNIC_METHOD(b, BossD, Attack);
    TARNIC_METHOD(b, BossD, Defeat);
})
