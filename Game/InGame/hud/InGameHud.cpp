#include "Game/InGame/hud/InGameHud.h"

#include <algorithm>
#include <cmath>

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/dialogue/PortraitAnimator.h"
#include "Game/InGame/effects/DisplayPool.h"
#include "Game/InGame/hud/HudGauge.h"
#include "Game/InGame/hud/HudMeter.h"
#include "Game/InGame/hud/RotatingGaugeRing.h"
#include "Game/InGame/hud/SpriteRevealGroup.h"
#include "Game/InGame/hud/SpriteTextDisplay.h"
#include "Game/InGame/system/InGameSettings.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/InGame/system/ScoreCounter.h"
#include "Game/framework/sprites/SpriteText.h"
#include "Game/framework/sprites/SpriteTextB.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Color32.h"
#include "Scripting/VorlaEngine/math/Random.h"
#include "Scripting/VorlaEngine/objects/Object.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Renderer.h"

namespace Game::InGame {

using VorlaEngine::Color;
using VorlaEngine::Color32;
using VorlaEngine::Vector3;

namespace {

const Color kWhite(1, 1, 1, 1);
constexpr float kFlashHold = 0.2f;
constexpr float kFlashRate = 1.3f;
constexpr float kFlashLength = 2.0f;
constexpr float kFlashPi = 3.14159265f;

template <class T> bool Alive(const Ref<T>& object)
{
    return VorlaEngine::Object::op_Implicit(object);
}

} // namespace

InGameHud::Statics& InGameHud::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void InGameHud::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.FlashColor = Color32::op_Implicit(Color32(255, 0, 0, 255));
    s.GaugeColor = Color32::op_Implicit(Color32(255, 48, 181, 127));
    s.GaugeModeColor = Color32::op_Implicit(Color32(149, 194, 255, 127));
    s.ComboModeColor = Color32::op_Implicit(Color32(255, 255, 60, 255));
    s.ComboAltColor = Color32::op_Implicit(Color32(149, 194, 255, 255));
}

InGameHud::InGameHud()
    : m_FillId(0), m_ColorId(0), m_IsPaused(false), m_ModeFlags(0), m_ComboGauge(0), m_FlashTimer(0), m_FlashState(0),
      m_RevealGroupCount(0), m_IsShaking(false), m_ShakeTime(0), m_ShakeAmplitude(0), m_ShakeTargetCount(0)
{
    m_GaugeTint = GetStatics().GaugeColor;
}

float InGameHud::GaugeMax()
{
    return InGameSystem::GetStatics().settings->comboGaugeMax;
}

void InGameHud::ApplyFill()
{
    if (!m_Block)
        return;
    m_Block->SetFloat(m_FillId, m_ComboGauge / GaugeMax());
    if (Alive(m_ComboGaugeRenderer))
        m_ComboGaugeRenderer->SetPropertyBlock(m_Block);
}

void InGameHud::SetGaugeTint(Color color)
{
    m_GaugeTint = color;
    if (m_Block)
        m_Block->SetColor(m_ColorId, color);
}

void InGameHud::SetComboColor(Color color)
{
    if (m_ComboDisplay)
        m_ComboDisplay->SetColor(color.r, color.g, color.b, color.a);
}

void InGameHud::Init()
{
    m_FillId = VorlaEngine::Shader::PropertyToID(tarnic_string_new(kFillProperty));
    m_ColorId = VorlaEngine::Shader::PropertyToID(tarnic_string_new(kColorProperty));
    m_ShakeTargetCount = m_ShakeTargets ? m_ShakeTargets->get_Length() : 0;

    m_Block = TarnicNew<VorlaEngine::MaterialPropertyBlock>();
    m_Block->SetFloat(m_FillId, 0);
    SetGaugeTint(GetStatics().GaugeColor);
    if (Alive(m_ComboGaugeRenderer))
        m_ComboGaugeRenderer->SetPropertyBlock(m_Block);

    m_ComboDisplay->Init();
    m_PowerGauge->Init();
    m_BossGauge->Init();
    m_GaugeRing->Init();
    m_Portrait->Init();

    m_RevealGroups = GetComponentsInChildren<SpriteRevealGroup>(true);
    m_RevealGroupCount = m_RevealGroups ? m_RevealGroups->get_Length() : 0;
    for (int32_t i = 0; i < m_RevealGroupCount; ++i)
        m_RevealGroups[i]->Init();

    m_ScoreText->Init();
    m_BestText->Init();
    m_LivesText->Init();
    Refresh();
}

void InGameHud::Refresh()
{
    Ref<ScoreCounter> score = InGameSystem::GetStatics().score;
    m_ScoreText->SetText(0);
    m_BestText->SetText(static_cast<int64_t>(score->get_Best()));
    m_LivesText->SetText(score->get_Lives());
    m_LivesText->SetColor(kWhite);
    m_FlashTimer = 0;
    m_FlashState = 0;

    m_PowerGauge->Reset();
    for (int32_t i = 0; i < m_RevealGroupCount; ++i)
        m_RevealGroups[i]->Reset();
    m_BossGauge->Reset(false);

    m_ComboGauge = 0;
    ApplyFill();

    m_ComboDisplay->Reset();
    m_ModeFlags = 0;
    m_IsShaking = false;
    m_ShakeTime = 0;
    m_ShakeAmplitude = 0;
    RestShakeTargets();

    m_Portrait->Reset();
    m_GaugeRing->Reset();
}

void InGameHud::Update(float dt, float realDt)
{
    InGameSystem::Statics& hub = InGameSystem::GetStatics();
    if (m_ModeFlags == 0 && m_ComboGauge > 0) {
        m_ComboGauge -= dt;
        if (m_ComboGauge <= 0) {
            m_ComboGauge = 0;
            m_ComboDisplay->StartCountdown();
        }
        ApplyFill();
    }
    StepFlash(dt);

    Ref<ScoreCounter> score = hub.score;
    m_ComboDisplay->SetValue(score->get_Combo());
    m_ScoreText->SetText(static_cast<int64_t>(score->get_Score()));
    if (m_ScoreText->GetValue() > m_BestText->GetValue())
        m_BestText->SetText(m_ScoreText->GetValue());
    m_LivesText->SetText(score->get_Lives());

    m_ComboDisplay->Update(m_ModeFlags == 0, dt);
    m_PowerGauge->Update(realDt);
    m_BossGauge->Update(dt);
    m_GaugeRing->Update(realDt);
    m_Portrait->Update(dt);
    for (int32_t i = 0; i < m_RevealGroupCount; ++i)
        m_RevealGroups[i]->Update(dt);

    StepShake(dt);
}

void InGameHud::StepFlash(float dt)
{
    const Statics& s = GetStatics();
    switch (m_FlashState) {
    case 1: {
        Ref<InGameControl> control = InGameSystem::GetStatics().control;
        // A controller without its ramp effect (cameras not set up) counts as ramp off.
        if (control && control->rampEffect && control->IsEffectEnabled()) {
            const Color c = Color::Lerp(kWhite, s.FlashColor, control->get_RampValue());
            SetComboColor(c);
            m_LivesText->SetColor(c);
        } else {
            SetComboColor(kWhite);
            m_LivesText->SetColor(kWhite);
            m_FlashTimer = 0;
            m_FlashState = 2;
        }
        break;
    }
    case 2:
        m_FlashTimer += dt;
        if (m_FlashTimer >= kFlashHold) {
            m_FlashTimer = 0;
            m_FlashState = 3;
        }
        break;
    case 3:
        m_FlashTimer += dt * kFlashRate;
        if (m_FlashTimer < kFlashLength) {
            m_LivesText->SetColor(Color::Lerp(kWhite, s.FlashColor, std::fabs(std::sin(m_FlashTimer * kFlashPi))));
        } else {
            m_LivesText->SetColor(kWhite);
            m_FlashState = 0;
        }
        break;
    default:
        break;
    }
}

void InGameHud::RestShakeTargets()
{
    for (int32_t i = 0; i < m_ShakeTargetCount; ++i)
        m_ShakeTargets[i]->set_localPosition(Vector3(0, 0, 0));
}

void InGameHud::StepShake(float dt)
{
    if (!m_IsShaking)
        return;
    m_ShakeTime -= dt;
    if (m_ShakeTime < kRest) {
        RestShakeTargets();
        m_IsShaking = false;
        return;
    }
    if (dt < kRest) {
        // Paused: at rest, the shake goes on afterwards.
        RestShakeTargets();
        return;
    }
    for (int32_t i = 0; i < m_ShakeTargetCount; ++i) {
        const VorlaEngine::Vector2 r = VorlaEngine::Random::get_insideUnitCircle();
        m_ShakeTargets[i]->set_localPosition(Vector3(r.x * m_ShakeAmplitude, r.y * m_ShakeAmplitude, 0));
    }
}

void InGameHud::AddComboHit()
{
    if (m_ModeFlags != 0)
        return;
    InGameSystem::GetStatics().score->AddCombo(1);
    const float gain = InGameSystem::GetStatics().settings->comboGaugeGain;
    m_ComboGauge = std::clamp(m_ComboGauge + gain, 0.0f, GaugeMax());
    ApplyFill();
    m_ComboDisplay->StopCountdown();
}

void InGameHud::ResetComboGauge()
{
    m_ComboGauge = 0;
    SetGaugeTint(GetStatics().GaugeColor);
    ApplyFill();
}

bool InGameHud::IsComboGaugeFull()
{
    return m_ComboGauge == GaugeMax();
}

void InGameHud::SetBossGaugeShown(bool show, float startTime)
{
    if (m_BossGauge->IsVisible() == show)
        return;
    if (show)
        m_BossGauge->Show(startTime);
    else
        m_BossGauge->Hide(startTime);
}

bool InGameHud::IsBossGaugeShown()
{
    return m_BossGauge->IsVisible();
}

bool InGameHud::IsBossGaugeReady()
{
    return m_BossGauge->IsShown();
}

void InGameHud::SetBossGaugeValue(float value)
{
    m_BossGauge->SetValue(value);
}

void InGameHud::SetBossStageMarks(Ref<Array<int32_t>> stageHitPoints, int32_t total, int32_t current)
{
    m_BossGauge->SetDividers(stageHitPoints, total, current);
}

void InGameHud::SetPowerLevel(int32_t level, bool flag, float fraction)
{
    // A HUD authored without the gauge leaves the craft's energy undisplayed.
    if (m_PowerGauge)
        m_PowerGauge->SetLevel(level, flag, fraction);
}

void InGameHud::SetPowerValue(bool flag, float value)
{
    SetPowerLevel(static_cast<int32_t>(value / kPowerStep), flag, std::fmod(value, kPowerStep));
}

void InGameHud::ResetPowerGauge()
{
    if (m_PowerGauge)
        m_PowerGauge->Reset();
}

void InGameHud::RefreshPowerGauge()
{
    if (m_PowerGauge)
        m_PowerGauge->RefreshDrivers();
}

bool InGameHud::IsPowerGaugeFull()
{
    return m_PowerGauge && m_PowerGauge->get_IsFull();
}

void InGameHud::ShowPause()
{
    if (m_IsPaused)
        return;
    m_IsPaused = true;
    if (Ref<DisplayPool> displays = InGameSystem::GetStatics().displayPool)
        displays->SpawnAt(kPauseMenu, 0, 0, 0);
    m_GaugeRing->SwitchSet(true);
}

bool InGameHud::HidePause(bool withEffect)
{
    if (!m_IsPaused)
        return false;
    m_IsPaused = false;
    if (Ref<DisplayPool> displays = InGameSystem::GetStatics().displayPool) {
        if (withEffect)
            displays->SpawnAt(kResumeCountdown, 0, 0, 0);
        displays->DeactivateRow(kPauseMenu);
    }
    m_GaugeRing->SwitchSet(false);
    return true;
}

void InGameHud::Shake(float duration, float amplitude)
{
    m_IsShaking = duration > kRest;
    m_ShakeTime = duration;
    m_ShakeAmplitude = amplitude;
}

void InGameHud::SetRingActive(bool active)
{
    m_GaugeRing->SetActive(active);
}

void InGameHud::SetModeFlag(bool clear, int32_t bit)
{
    const Statics& s = GetStatics();
    if (clear) {
        m_ModeFlags &= ~bit;
        SetGaugeTint(s.GaugeColor);
        if (bit == kModeReveal) {
            for (int32_t i = 0; i < m_RevealGroupCount; ++i)
                m_RevealGroups[i]->StartFadeOut();
        }
    } else {
        m_ModeFlags |= bit;
        SetGaugeTint(s.GaugeModeColor);
    }
    if ((m_ModeFlags & kModeReveal) != 0) {
        SetComboColor(s.ComboModeColor);
        for (int32_t i = 0; i < m_RevealGroupCount; ++i)
            m_RevealGroups[i]->StartReveal();
    } else if ((m_ModeFlags & kModeAlternate) != 0) {
        SetComboColor(s.ComboAltColor);
    } else {
        SetComboColor(kWhite);
    }
    if (m_Block && Alive(m_ComboGaugeRenderer))
        m_ComboGaugeRenderer->SetPropertyBlock(m_Block);
}

void InGameHud::ShowPortrait(int32_t portraitIndex, bool plateA, bool highlight)
{
    m_Portrait->Show(portraitIndex, plateA, highlight);
}

void InGameHud::HidePortrait()
{
    m_Portrait->Close();
}

bool InGameHud::IsPortraitVisible()
{
    return m_Portrait->IsWindowVisible();
}

bool InGameHud::IsPanelShown()
{
    return m_Portrait && m_Portrait->IsWindowVisible();
}

} // namespace Game::InGame

using Game::InGame::InGameHud;
using Game::InGame::InGameHudData;

TARNIC_DEFINE_CLASS(Game::InGame::InGameHudData, "Game.InGame", "InGameHudData",
                    [](TarnicClassBuilder& b) { TarnicAddConstructor<InGameHudData>(b); })
TARNIC_DEFINE_CLASS(Game::InGame::InGameHud, "Game.InGame", "InGameHud", [](TarnicClassBuilder& b) {
    typedef InGameHud::Statics S;
    typedef InGameHud H;
    b.Statics<S>();
    b.StaticConstructor(&InGameHud::StaticConstructor);
    b.Field("shakeTargets", &H::m_ShakeTargets);
    b.Field("scoreText", &H::m_ScoreText);
    b.Field("bestText", &H::m_BestText);
    b.Field("livesText", &H::m_LivesText);
    b.Field("powerGauge", &H::m_PowerGauge);
    b.Field("bossGauge", &H::m_BossGauge);
    b.Field("comboDisplay", &H::m_ComboDisplay);
    b.Field("comboGaugeRenderer", &H::m_ComboGaugeRenderer);
    b.Field("gaugeRing", &H::m_GaugeRing);
    b.Field("portrait", &H::m_Portrait);
    b.Field("fillId", &H::m_FillId, kTarnicFieldPrivate);
    b.Field("colorId", &H::m_ColorId, kTarnicFieldPrivate);
    b.Field("isPaused", &H::m_IsPaused, kTarnicFieldPrivate);
    b.Field("modeFlags", &H::m_ModeFlags, kTarnicFieldPrivate);
    b.Field("comboGauge", &H::m_ComboGauge, kTarnicFieldPrivate);
    b.Field("flashTimer", &H::m_FlashTimer, kTarnicFieldPrivate);
    b.Field("flashState", &H::m_FlashState, kTarnicFieldPrivate);
    b.Field("block", &H::m_Block, kTarnicFieldPrivate);
    b.Field("revealGroups", &H::m_RevealGroups, kTarnicFieldPrivate);
    b.Field("revealGroupCount", &H::m_RevealGroupCount, kTarnicFieldPrivate);
    b.Field("isShaking", &H::m_IsShaking, kTarnicFieldPrivate);
    b.Field("shakeTime", &H::m_ShakeTime, kTarnicFieldPrivate);
    b.Field("shakeAmplitude", &H::m_ShakeAmplitude, kTarnicFieldPrivate);
    b.Field("shakeTargetCount", &H::m_ShakeTargetCount, kTarnicFieldPrivate);
    b.Field("gaugeTint", &H::m_GaugeTint, kTarnicFieldPrivate);
    TarnicAddConstructor<H>(b);
    TARNIC_METHOD(b, H, Init);
    TARNIC_METHOD(b, H, Refresh);
    TARNIC_METHOD(b, H, AddComboHit);
    TARNIC_METHOD(b, H, SetGaugeValue);
    TARNIC_METHOD(b, H, ResetComboGauge);
    TARNIC_METHOD(b, H, IsComboGaugeFull);
    TARNIC_METHOD(b, H, IsNormalMode);
    TARNIC_METHOD(b, H, StartLivesFlash);
    TARNIC_METHOD(b, H, SetBossGaugeShown);
    TARNIC_METHOD(b, H, IsBossGaugeShown);
    TARNIC_METHOD(b, H, IsBossGaugeReady);
    TARNIC_METHOD(b, H, SetBossGaugeValue);
    TARNIC_METHOD(b, H, SetBossStageMarks);
    TARNIC_METHOD(b, H, SetPowerLevel);
    TARNIC_METHOD(b, H, SetPowerValue);
    TARNIC_METHOD(b, H, ResetPowerGauge);
    TARNIC_METHOD(b, H, RefreshPowerGauge);
    TARNIC_METHOD(b, H, IsPowerGaugeFull);
    TARNIC_METHOD(b, H, ShowPause);
    TARNIC_METHOD(b, H, HidePause);
    TARNIC_METHOD(b, H, Shake);
    TARNIC_METHOD(b, H, SetRingActive);
    TARNIC_METHOD(b, H, SetModeFlag);
    TARNIC_METHOD(b, H, SetStateFlag);
    TARNIC_METHOD(b, H, ShowPortrait);
    TARNIC_METHOD(b, H, HidePortrait);
    TARNIC_METHOD(b, H, IsPortraitVisible);
    TARNIC_METHOD(b, H, IsPanelShown);
})
