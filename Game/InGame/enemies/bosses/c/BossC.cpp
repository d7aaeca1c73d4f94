#include "Game/InGame/enemies/bosses/c/BossC.h"

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/dialogue/DialoguePlayer.h"
#include "Game/InGame/enemies/base/EnemyPart.h"
#include "Game/InGame/enemies/bosses/c/EnemyGroups.h"
#include "Game/InGame/hud/InGameHud.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/core/FrameworkServices.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/math/MathUtil.h"
#include "Game/framework/math/NoiseWobble.h"
#include "Game/framework/save/SaveData.h"
#include "Game/framework/sound/SoundService.h"
#include "Game/framework/time/TimeController.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/application/Application.h"
#include "Scripting/VorlaEngine/math/Mathf.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/math/Random.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/RenderSettings.h"

namespace Game::InGame {

using VorlaEngine::Mathf;
using VorlaEngine::Quaternion;

namespace {

constexpr int32_t kBossCMusicSheet = 1;
constexpr int32_t kBossCFightMusic = 6;
constexpr int32_t kBossCEngineCue = 254;
constexpr int32_t kBossCEngineChannel = 4;
constexpr int32_t kBossCTurnCue = 250;
constexpr int32_t kBossCDefeatCue = 109;
constexpr float kBossCShadowDistance = 1000.0f;
constexpr float kBossCEntryTime = 4.0f;
constexpr float kBossCSwayScale = 40.0f;
constexpr float kBossCCalmScale = 15.0f;
const VorlaEngine::Vector3 kBossCFightPlace(0, -748.246f, 0);

int32_t BossCPlayMode()
{
    Ref<SaveData> save = FrameworkServices::GetStatics().saveData;
    return save && save->playMode && save->playMode->GetLength() > 0 ? save->playMode[0] : 0;
}

bool BossCGameOption()
{
    Ref<SaveData> save = FrameworkServices::GetStatics().saveData;
    return save && save->gameOption;
}

template <class T> T& BossCDeref(const Ref<T>& ref)
{
    if (!ref)
        tarnic_codegen_raise_null_reference_exception();
    return *ref.Get();
}

// The control's kept effect i, or null when the control or the effect pool cannot give one.
Ref<Actor> BossCKeptEffect(InGameControl& control, int32_t i)
{
    if (!control.keptEffects || i >= control.keptEffects->GetLength() || !InGameSystem::GetStatics().effectPool)
        return nullptr;
    return control.GetPooledObject(i);
}

bool BossCIsFinished(const Ref<Actor>& effect)
{
    return !effect || !VorlaEngine::Object::op_Implicit(effect) || !effect->IsActive();
}

} // namespace

BossC::BossC()
    : StepPhase(0), StepTimer(0), Sliding(false), SlideParam(0), SlideFrom(0, 0, 0), SlideTo(0, 0, 0),
      SlideLead(0, 0, 1), SlideTrail(0, 0, 1), SlideTension(0), SlideBias(0), BankState(0), LeftUnitBase(0, 0, 0),
      RightUnitBase(0, 0, 0)
{
    Actions = TarnicNew<ActionQueue>(kStepCount);
    LeftWobble = TarnicNew<NoiseWobble>();
    RightWobble = TarnicNew<NoiseWobble>();
    Steps = Array<Ref<ActionQueue::Step>>::New(kStepCount);
}

// ---------------------------------------------------------------------------------------
// Lifecycle

void BossC::OnInit()
{
    Setup();
    if (!CorePart && PartCount > 0)
        CorePart = Parts[0];
    Steps[kEntry] = TarnicNewDelegate<ActionQueue::Step, &BossC::StepEntry>(this);
    Steps[kStage1] = TarnicNewDelegate<ActionQueue::Step, &BossC::StepStage1>(this);
    Steps[kStage2] = TarnicNewDelegate<ActionQueue::Step, &BossC::StepStage2>(this);
    Steps[kStage3] = TarnicNewDelegate<ActionQueue::Step, &BossC::StepStage3>(this);
    Steps[kStage4] = TarnicNewDelegate<ActionQueue::Step, &BossC::StepStage4>(this);
    Steps[kStage5] = TarnicNewDelegate<ActionQueue::Step, &BossC::StepStage5>(this);
    Steps[kDefeat] = TarnicNewDelegate<ActionQueue::Step, &BossC::StepDefeat>(this);
    VorlaEngine::Transform& left = BossCDeref(LeftUnit);
    VorlaEngine::Transform& right = BossCDeref(RightUnit);
    LeftGroupC = left.GetComponentInChildren<EnemyGroupC>(true);
    BossCDeref(LeftGroupC).Setup();
    RightGroupC = right.GetComponentInChildren<EnemyGroupC>(true);
    BossCDeref(RightGroupC).Setup();
    LeftGroupA = left.GetComponentInChildren<EnemyGroupA>(true);
    BossCDeref(LeftGroupA).Setup();
    RightGroupA = right.GetComponentInChildren<EnemyGroupA>(true);
    BossCDeref(RightGroupA).Setup();
    LeftGroupB = left.GetComponentInChildren<EnemyGroupB>(true);
    BossCDeref(LeftGroupB).Setup();
    RightGroupB = right.GetComponentInChildren<EnemyGroupB>(true);
    BossCDeref(RightGroupB).Setup();
    for (NoiseWobble* w : {LeftWobble.Get(), RightWobble.Get()}) {
        w->m_Speed = 0.2f;
        w->m_Scale = Vector3(0, 0, 0);
    }
}

void BossC::OnActivate(int32_t)
{
    Reset();
    Actions->Clear();
    for (int32_t i = kStage5; i >= kEntry; --i)
        Actions->Enqueue(Steps[i]);
    for (NoiseWobble* w : {LeftWobble.Get(), RightWobble.Get()}) {
        w->Reseed(0);
        w->m_Scale.z = kBossCSwayScale;
    }
    LeftUnitBase = Vector3(-kUnitX, kUnitY, 0);
    RightUnitBase = Vector3(kUnitX, kUnitY, 0);
    LeftUnit->set_localPosition(LeftUnitBase);
    RightUnit->set_localPosition(RightUnitBase);
    LeftUnit->set_localRotation(Quaternion::get_identity());
    RightUnit->set_localRotation(Quaternion::get_identity());
    Sliding = false;
    StepPhase = 0;
    StepTimer = 0;
    BankState = 0;
    DefeatEffect = nullptr;
    for (int32_t i = 0; i < PartCount; ++i)
        Parts[i]->Begin();
    LeftGroupC->Reset();
    RightGroupC->Reset();
    LeftGroupA->Reset();
    RightGroupA->Reset();
    LeftGroupB->Reset();
    RightGroupB->Reset();
    VorlaEngine::QualitySettings::set_shadowDistance(kBossCShadowDistance);
}

void BossC::OnDeactivate()
{
    Stop();
    GameControl().SetBehaviourEnabled(false);
}

bool BossC::OnUpdate(int32_t index, float dt)
{
    Actions->Update(dt);
    LeftGroupC->UpdateActions(dt);
    RightGroupC->UpdateActions(dt);
    LeftGroupA->UpdateActions(dt);
    RightGroupA->UpdateActions(dt);
    LeftGroupB->UpdateActions(dt);
    RightGroupB->UpdateActions(dt);
    if (Sliding) {
        const float oldX = m_LocalPosition.x;
        const float x =
            MathUtil::TcbSegment(SlideFrom, SlideLead, SlideTo, SlideTrail, SlideTension, SlideBias, SlideParam).x;
        SetX(x);
        // The first tenth of the curve keeps the bank StartSlide gave.
        if (SlideParam > 0.1f) {
            if (BankState == 1 && x < oldX) {
                BankState = 2;
                SetPlayerBank(2);
            }
            if (BankState == 2 && x > oldX) {
                BankState = 1;
                SetPlayerBank(1);
            }
        }
    }
    Vector3 left = LeftUnitBase + LeftWobble->Sample(dt);
    Vector3 right = RightUnitBase + RightWobble->Sample(dt);
    if (dt > kStill && VorlaEngine::Time::get_frameCount() % 4 == 0) {
        left.y += VorlaEngine::Random::Range(0.0f, 2.0f);
        right.y += VorlaEngine::Random::Range(0.0f, 2.0f);
    }
    LeftUnit->set_localPosition(left);
    RightUnit->set_localPosition(right);
    SetPosition(m_LocalPosition.x, m_LocalPosition.y, m_LocalPosition.z);
    if (StageParented)
        GameControl().stagePositionOffset.x = -m_LocalPosition.x;
    return UpdateBoss(index, dt);
}

void BossC::OnDestroyed(int32_t attacker)
{
    Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager;
    if (players && !players->IsPlayerAlive())
        return;
    Vector3 flash(0, 0, 0);
    float strength = 0.4f;
    switch (StageIndex) {
    case 0:
        flash = LeftGroupC->Break();
        break;
    case 1:
        flash = RightGroupC->Break();
        break;
    case 2:
        flash = LeftGroupA->Break(attacker);
        break;
    case 3:
        flash = RightGroupA->Break(attacker);
        break;
    default: {
        LeftGroupB->Collapse(28, 0.4f);
        RightGroupB->Collapse(-28, 0.4f);
        Actions->Clear();
        Actions->Enqueue(Steps[kDefeat]);
        StepPhase = 0;
        StepTimer = 0;
        const Vector3 s = InGameControl::WorldToScreen(ViewCamera, m_CachedTransform->get_position());
        Vector3 q(0, 0, 0);
        if (players && players->TryGetNearestPlayerPosition(q, false, s.x, s.y, s.z)) {
            // The part of 0 and 5 nearer the craft on the virtual screen.
            EnemyPart& a = BossPart(0);
            EnemyPart& b = BossPart(5);
            const bool first =
                (a.m_ScreenPosition - q).get_sqrMagnitude() < (b.m_ScreenPosition - q).get_sqrMagnitude();
            flash = (first ? a : b).m_Transform->get_position();
        }
        strength = 0.8f;
        if (BossCPlayMode() == 0)
            if (Ref<DialoguePlayer> dialogue = InGameSystem::GetStatics().dialogue)
                dialogue->TriggerNextSection();
        break;
    }
    }
    PlayDestroyEffect(true, true, flash.x, flash.y, flash.z, strength);
    Finish();
}

// ---------------------------------------------------------------------------------------
// Glides

EnemyPart& BossC::BossPart(int32_t i)
{
    return BossCDeref(Parts[i]);
}

void BossC::SetPlayerBank(int32_t index)
{
    if (Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager)
        players->SetPlayerBank(index);
}

void BossC::SetLeftScale(float z)
{
    LeftWobble->m_Scale.z = z;
}

void BossC::SetRightScale(float z)
{
    RightWobble->m_Scale.z = z;
}

void BossC::StartSlide(float targetX, float lead, float trail, float tension, float bias)
{
    Sliding = true;
    SlideParam = 0;
    const float x = m_LocalPosition.x;
    SlideFrom = Vector3(x, 0, 0);
    SlideTo = Vector3(targetX, 0, 0);
    SlideLead = Vector3(x + lead, 0, 0);
    SlideTrail = Vector3(targetX + trail, 0, 0);
    SlideTension = tension;
    SlideBias = bias;
    // With the steps' tensions (above 1) a negative lead makes x grow first: bank 1.
    BankState = lead < 0 ? 1 : (lead > 0 ? 2 : 0);
    SetPlayerBank(BankState);
}

void BossC::EndSlide()
{
    Sliding = false;
    SetX(SlideTo.x);
    SetPlayerBank(0);
}

// ---------------------------------------------------------------------------------------
// Steps

bool BossC::StepEntry(float dt)
{
    InGameControl& control = GameControl();
    switch (StepPhase) {
    case 0:
        StepTimer = 0;
        RightUnitBase.z = -400;
        if (InGameHud* hud = BossHud())
            hud->SetBossGaugeShown(true, 0);
        if (Ref<SoundService> sound = FrameworkServices::GetStatics().sound)
            sound->PlayBgm(kBossCMusicSheet, kBossCFightMusic);
        if (!BossCGameOption())
            InGameSystem::PlayVoice(BossBase::GetStatics().AnnounceCues[BossCPlayMode()], 0);
        StepPhase = 1;
        return StepEntry(dt);
    case 1: {
        StepTimer += dt;
        if (control.IsPlaying() && StepTimer > 1.8f && !FrameworkServices::IsSoundPlaying(kBossCEngineChannel))
            FrameworkServices::PlaySoundOnChannel(kEffectSheet, kBossCEngineCue, kBossCEngineChannel);
        if (StepTimer < kBossCEntryTime) {
            m_LocalPosition.z += 3000 * dt;
            RightUnitBase.z += 500 * dt;
            return true;
        }
        control.SetClockRunning(true);
        if (Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager)
            players->SetMode(true);
        BossPart(3).EnableCollision(false, 1.0f);
        AttachToRoot(true);
        m_CachedTransform->set_localRotation(Quaternion::get_identity());
        SetPosition(kBossCFightPlace.x, kBossCFightPlace.y, kBossCFightPlace.z);
        LeftUnitBase.z = RightUnitBase.z = 2200;
        const float over = StepTimer - kBossCEntryTime;
        StepPhase = 2;
        StepTimer = 0;
        SetPlayerBank(1);
        return Again(&BossC::StepEntry, over);
    }
    default: {
        StepTimer += dt;
        if (StepTimer < 1.5f) {
            const float e = Easing::OutQuad(0, 1, StepTimer / 1.5f);
            SetX(kUnitX * e);
            LeftUnitBase.z = Easing::Linear(2200, 1200, e);
            return true;
        }
        SetX(kUnitX);
        LeftUnitBase.z = 1200;
        SetPlayerBank(0);
        StepPhase = 0;
        StepTimer = 0;
        return false;
    }
    }
}

bool BossC::StepStage1(float dt)
{
    switch (StepPhase) {
    case 0:
        LeftGroupC->BeginLeft();
        StepPhase = 1;
        StepTimer = 0;
        return true;
    case 1:
        StepTimer += dt;
        if (StepTimer < 1.4f && StageIndex == 0) {
            SetLeftScale(Easing::Linear(kBossCSwayScale, kBossCCalmScale, StepTimer / 1.4f));
            return true;
        }
        SetLeftScale(kBossCCalmScale);
        StepPhase = 2;
        StepTimer = 0;
        return StepStage1(0);
    case 2:
        if (StageIndex < 1)
            return true;
        SetPlayerBank(2);
        StepPhase = 3;
        StepTimer = 0;
        SetRightScale(kBossCCalmScale);
        BossPart(8).EnableCollision(false, 1.0f);
        return true;
    default: {
        StepTimer += dt;
        if (StepTimer < 2.5f) {
            const float u = StepTimer / 2.5f;
            SetX(Easing::OutQuad(kUnitX, -100, u));
            LeftUnitBase.z = Easing::InOutQuad(1200, -400, u);
            RightUnitBase.z = Easing::InOutQuad(2200, 1200, u);
            return true;
        }
        SetX(-100);
        SetPlayerBank(0);
        LeftUnitBase.z = -400;
        RightUnitBase.z = 1200;
        LeftGroupC->Stop();
        StepPhase = 0;
        StepTimer = 0;
        return false;
    }
    }
}

bool BossC::StepStage2(float dt)
{
    switch (StepPhase) {
    case 0:
        RightGroupC->BeginRight();
        StepPhase = 1;
        StepTimer = 0;
        return true;
    case 1:
        if (StageIndex == 1) {
            StepTimer += dt;
            if (StepTimer < 1.0f) {
                SetLeftScale(Easing::Linear(kBossCCalmScale, kBossCSwayScale, StepTimer));
                LeftUnitBase.z = Easing::InOutQuad(-400, 400, StepTimer);
                return true;
            }
            BossPart(0).EnableCollision(false, 1.0f);
            BossPart(1).EnableCollision(false, 1.0f);
            const VorlaEngine::Color lit = DirectionTable::GetStatics().white;
            for (int32_t i = 0; i < 3; ++i)
                BossPart(i).SetColor(EnemyPart::kColorFade, lit);
        }
        SetLeftScale(kBossCSwayScale);
        LeftUnitBase.z = 400;
        StepPhase = 2;
        StepTimer = 0;
        return StepStage2(0);
    case 2:
        if (StageIndex < 2)
            return true;
        StartSlide(-56, -10, 1, 20, 1);
        StepPhase = 3;
        StepTimer = 0;
        return true;
    default: {
        StepTimer += dt;
        if (StepTimer < 2.5f) {
            const float u = StepTimer / 2.5f;
            LeftUnitBase.z = Easing::OutCubic(400, 1000, u);
            RightUnitBase.z = Easing::InOutQuad(1200, -680, u);
            SlideParam = Easing::OutQuad(0, 1, u);
            if (u > 0.5f && !LeftGroupA->IsStarted())
                LeftGroupA->BeginLeft();
            return true;
        }
        LeftUnitBase.z = 1000;
        RightUnitBase.z = -680;
        EndSlide();
        RightGroupC->Stop();
        StepPhase = 0;
        StepTimer = 0;
        return false;
    }
    }
}

bool BossC::StepStage3(float dt)
{
    switch (StepPhase) {
    case 0:
        StepPhase = 1;
        StepTimer = 0;
        return true;
    case 1:
        StepTimer += dt;
        if (StepTimer < 1.4f && StageIndex == 2) {
            SetLeftScale(Easing::Linear(kBossCSwayScale, kBossCCalmScale, StepTimer / 1.4f));
            return true;
        }
        SetLeftScale(kBossCCalmScale);
        StepPhase = 2;
        StepTimer = 0;
        return StepStage3(0);
    case 2:
        if (StageIndex < 3)
            return true;
        StartSlide(47, 95, -1, 8, 1);
        StepPhase = 3;
        StepTimer = 0;
        return true;
    default: {
        StepTimer += dt;
        if (StepTimer < 2.5f) {
            const float u = StepTimer / 2.5f;
            LeftUnitBase.z = Easing::OutQuad(1000, -680, Mathf::Clamp01(2 * u));
            RightUnitBase.z = Easing::InOutQuad(-680, 1000, u);
            SlideParam = Easing::OutQuad(0, 1, u);
            if (u > 0.5f && !RightGroupA->IsStarted())
                RightGroupA->BeginRight();
            return true;
        }
        LeftUnitBase.z = -680;
        RightUnitBase.z = 1000;
        EndSlide();
        LeftGroupA->Stop();
        StepPhase = 0;
        StepTimer = 0;
        return false;
    }
    }
}

bool BossC::StepStage4(float dt)
{
    if (StepPhase < 2) {
        StepPhase = 2;
        StepTimer = 0;
    }
    if (StepPhase == 2) {
        if (StageIndex < 4)
            return true;
        StartSlide(0, -90, 1, 8, 1);
        StepPhase = 3;
        StepTimer = 0;
        return true;
    }
    StepTimer += dt;
    if (StepTimer < 1.0f) {
        RightUnitBase.z = Easing::OutQuad(1000, -680, StepTimer);
        LeftUnitBase.z = Easing::InOutQuad(-680, -850, StepTimer);
        SlideParam = Easing::OutQuad(0, 1, StepTimer * 0.7f * 1.2f);
        return true;
    }
    RightUnitBase.z = -680;
    LeftUnitBase.z = -850;
    RightGroupA->Stop();
    FrameworkServices::PlaySoundOnChannel(kEffectSheet, kBossCTurnCue, kBossCEngineChannel);
    // The glide goes on: the last stage's step completes it.
    StepPhase = 0;
    StepTimer = 0;
    return false;
}

bool BossC::StepStage5(float dt)
{
    if (StepPhase != 0)
        return true;
    StepTimer += dt;
    if (StepTimer < 1.0f) {
        LeftUnitBase.z = Easing::OutCubic(-850, 400, StepTimer);
        RightUnitBase.z = Easing::InOutQuad(-680, 400, StepTimer);
        SlideParam = Easing::OutQuad(0, 1, Mathf::Clamp01((StepTimer * 0.3f + 0.7f) * 1.2f));
        if (SlideParam == 1.0f && BankState != 0) {
            BankState = 0;
            SetPlayerBank(0);
        }
        return true;
    }
    LeftUnitBase.z = RightUnitBase.z = 400;
    RightGroupB->Begin();
    LeftGroupB->Begin();
    EndSlide();
    StepPhase = 1;
    return true;
}

bool BossC::StepDefeat(float dt)
{
    InGameControl& control = GameControl();
    bool going = true;
    switch (StepPhase) {
    case 0:
        m_Age = 0;
        StepPhase = 1;
        StepTimer = 0;
        break;
    case 1:
        StepTimer += dt;
        if (StepTimer >= 2.6f) {
            const float over = StepTimer - 2.6f;
            StepPhase = 2;
            StepTimer = 0;
            return Again(&BossC::StepDefeat, over);
        }
        break;
    case 2:
        StepTimer += dt;
        if (StepTimer >= 0.33334f) {
            DefeatEffect = BossCKeptEffect(control, 1);
            StepPhase = 3;
            return Again(&BossC::StepDefeat, StepTimer - 0.33334f);
        }
        break;
    case 3:
        if (!BossCIsFinished(DefeatEffect))
            break;
        {
            DefeatEffect = BossCKeptEffect(control, 2);
            if (Ref<TimeController> time = FrameworkServices::GetStatics().time)
                time->SetSlowMotion(nullptr, 0.5f, 2, 1);
            control.Shake(false, 1.20002389f, 20);
            const Vector3 body = m_CachedTransform->get_position();
            if (VorlaEngine::Object::op_Implicit(ViewCamera))
                control.StartScreenWave(ViewCamera->WorldToViewportPoint(body), 1.6f);
            const Vector3 p = control.WorldToViewport(body);
            const float radius = CorePart ? CorePart->GetHitBoxSize() * 0.5f : 0.0f;
            SpawnEffect(false, 40, 30, p.x, p.y, p.z, radius, 1.3f);
            FrameworkServices::PlaySound(kEffectSheet, kBossCDefeatCue);
            LeftGroupB->Stop();
            RightGroupB->Stop();
            StepPhase = 4;
        }
        break;
    default:
        if (!BossCIsFinished(DefeatEffect))
            break;
        control.StageClear();
        going = false;
        break;
    }
    // Unclamped: after 5 s the units keep sinking past 0.
    LeftUnitBase.z = RightUnitBase.z = Easing::OutQuad(400, 0, m_Age / 5.0f);
    if (!going)
        StepPhase = 0;
    return going;
}

} // namespace Game::InGame

using Game::InGame::BossC;

TARNIC_DEFINE_CLASS(BossC, "Game.InGame", "BossC", [](TarnicClassBuilder& b) {
    typedef BossC C;
    TARNIC_FIELD(b, C, LeftUnit);
    TARNIC_FIELD(b, C, RightUnit);
    b.Field("Actions", &C::Actions, kTarnicFieldPrivate);
    b.Field("StepPhase", &C::StepPhase, kTarnicFieldPrivate);
    b.Field("StepTimer", &C::StepTimer, kTarnicFieldPrivate);
    b.Field("Sliding", &C::Sliding, kTarnicFieldPrivate);
    b.Field("SlideParam", &C::SlideParam, kTarnicFieldPrivate);
    b.Field("BankState", &C::BankState, kTarnicFieldPrivate);
    b.Field("Steps", &C::Steps, kTarnicFieldPrivate);
    TARNIC_METHOD(b, C, StartSlide);
    TARNIC_METHOD(b, C, EndSlide);
    TARNIC_METHOD(b, C, StepEntry);
    TARNIC_METHOD(b, C, StepStage1);
    TARNIC_METHOD(b, C, StepStage2);
    TARNIC_METHOD(b, C, StepStage3);
    TARNIC_METHOD(b, C, StepStage4);
    TARNIC_METHOD(b, C, StepStage5);
    TARNIC_METHOD(b, C, StepDefeat);
})
