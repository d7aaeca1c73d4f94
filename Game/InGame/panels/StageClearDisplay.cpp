#include "Game/InGame/panels/StageClearDisplay.h"

#include <algorithm>

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/dialogue/DialoguePlayer.h"
#include "Game/InGame/effects/EffectActorHooks.h"
#include "Game/InGame/panels/RendererTints.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/InGame/system/ScoreCounter.h"
#include "Game/app/GameManager.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/save/SaveData.h"
#include "Game/framework/sprites/SpriteText.h"
#include "Game/framework/sprites/SpriteTextB.h"
#include "Game/ui/common/ITouchButton.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace Game::InGame {

using Game::UI::ITouchButton;
using VorlaEngine::Color;
using VorlaEngine::ScriptBehaviour;
using VorlaEngine::Vector3;

namespace {

const Color kGreyButton(0.5f, 0.5f, 0.5f, 1);
const Color kWhiteButton(1, 1, 1, 1);
const Color kNoOverlay(0, 0, 0, 0);

// A text the prefab did not link shows nothing rather than stopping the results.
void ShowResultNumber(Ref<Game::SpriteText> text, int32_t value)
{
    if (text)
        text->SetText(value);
}

void ShowResultNumber(Ref<Game::SpriteTextB> text, int64_t value)
{
    if (text)
        text->SetText(value);
}

} // namespace

StageClearDisplay::Statics& StageClearDisplay::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void StageClearDisplay::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.overlayColor = Color(0, 0, 0, 0.7f);
    s.markerRow1 = Vector3(-251.6f, 86, 0);
    s.markerRow2 = Vector3(-251.6f, -30, 0);
    s.markerRest = Vector3(-400, -142.5f, 0);
    s.clearVoices = Array<int32_t>::New(2);
    s.clearVoices[0] = 135;
    s.clearVoices[1] = 172;
}

StageClearDisplay::StageClearDisplay()
    : m_State(kFadeIn), m_Timer(0), m_CountTarget(0), m_Selected(-1), m_Proceed(false)
{
}

ITouchButton* StageClearDisplay::Button(int32_t index)
{
    return dynamic_cast<ITouchButton*>(m_Buttons[index].Get());
}

int32_t StageClearDisplay::ButtonCount() const
{
    return m_Buttons ? m_Buttons->get_Length() : 0;
}

void StageClearDisplay::SetFaders(float value)
{
    if (!m_Faders)
        return;
    for (int32_t i = 0; i < m_Faders->get_Length(); ++i) {
        if (m_Faders[i])
            m_Faders[i]->SetFloat(value);
    }
}

bool StageClearDisplay::IsDialogueRunning()
{
    Ref<DialoguePlayer> dialogue = InGameSystem::GetStatics().dialogue;
    return dialogue && dialogue->IsRunning();
}

void StageClearDisplay::OnInit()
{
    if (m_Faders) {
        for (int32_t i = 0; i < m_Faders->get_Length(); ++i) {
            if (m_Faders[i])
                m_Faders[i]->Init();
        }
    }
    m_UseWorldPosition = false;
    Ref<Array<Ref<ScriptBehaviour>>> behaviours = GetComponentsInChildren<ScriptBehaviour>(false);
    int32_t count = 0;
    for (int32_t i = 0; i < behaviours->get_Length(); ++i)
        count += dynamic_cast<ITouchButton*>(behaviours[i].Get()) != nullptr ? 1 : 0;
    m_Buttons = Array<Ref<ScriptBehaviour>>::New(count);
    int32_t j = 0;
    for (int32_t i = 0; i < behaviours->get_Length(); ++i) {
        if (ITouchButton* button = dynamic_cast<ITouchButton*>(behaviours[i].Get())) {
            m_Buttons[j] = behaviours[i];
            button->SetIndex(j);
            ++j;
        }
    }
}

void StageClearDisplay::OnActivate(int32_t)
{
    const Statics& s = GetStatics();
    Ref<SaveData> save = GameManager::GetSaveData();
    const int32_t stage = save->stage;
    ShowResultNumber(m_StageIndexText, stage - 1);
    ShowResultNumber(m_StageText, stage);
    ShowResultNumber(m_MaxComboText, 0);
    ShowResultNumber(m_ScoreText, 0);
    // The continue button shows the stage it leads to.
    if (ButtonCount() > kContinueButton)
        Button(kContinueButton)->SetIntValue(stage + 1);

    SetFaders(1);
    m_Overlay->set_color(kNoOverlay);
    m_Marker->set_localPosition(s.markerRest);
    m_ButtonsRenderer->set_enabled(false);
    m_State = kFadeIn;
    m_Timer = 0;
    m_Selected = -1;
    m_Proceed = false;

    m_ButtonA->set_color(kGreyButton);
    m_ButtonAExtra->set_enabled(false);
    m_ButtonB->set_color(kGreyButton);
    m_ButtonBExtra->set_enabled(false);

    if (!save->gameOption) {
        const int32_t mode = save->playMode[0];
        if (mode >= 0 && mode < s.clearVoices->get_Length())
            GameManager::PlayVoice(kVoiceSheet, s.clearVoices[mode], kVoiceChannel);
    } else if (stage >= 1 && stage <= kLastDialogueStage) {
        if (Ref<DialoguePlayer> dialogue = InGameSystem::GetStatics().dialogue)
            dialogue->StartAfterClear();
    }
}

bool StageClearDisplay::OnUpdate(int32_t, float dt)
{
    HandleTouch();
    Step(dt);
    return true;
}

void StageClearDisplay::HandleTouch()
{
    const int32_t flags = GameManager::GetTouchFlags();
    // A single finger that began this frame.
    if ((flags & (kTouchBegan | kTouchMulti)) == kTouchBegan) {
        for (int32_t i = 0; i < ButtonCount(); ++i) {
            if (GameManager::IsTouchInRect(Button(i)->GetTouchRect(), false)) {
                m_Selected = i;
                Button(i)->Press();
                break;
            }
        }
        if (!(m_ButtonsRenderer->get_enabled() && m_Selected >= 0)) {
            if (m_State == kComboCount || m_State == kScoreCount)
                m_Timer = kCountTime;
            else if (m_State == kWaiting && !IsDialogueRunning())
                m_Proceed = true;
        }
    }
    if (m_Selected < 0)
        return;
    ITouchButton* selected = Button(m_Selected);
    if (flags & kTouchDown) {
        if (!GameManager::IsTouchInRect(selected->GetTouchRect(), false) && !selected->IgnoresDragOut()) {
            selected->Release();
            m_Selected = -1;
        } else {
            selected->Hold();
        }
        return;
    }
    if (m_Selected == kContinueButton && m_State == kWaiting) {
        m_Proceed = true;
        if (Ref<DialoguePlayer> dialogue = InGameSystem::GetStatics().dialogue) {
            if (dialogue->IsRunning())
                dialogue->Stop(true);
        }
    } else if (m_State == kComboCount || m_State == kScoreCount) {
        m_Timer = kCountTime;
    }
    selected->Click();
    selected->Release();
    m_Selected = -1;
}

void StageClearDisplay::Step(float dt)
{
    const Statics& s = GetStatics();
    switch (m_State) {
    case kFadeIn: {
        m_Timer += dt;
        const float t = Easing::OutQuad(0, 1, std::min(m_Timer / kFadeTime, 1.0f));
        SetFaders(1 - t);
        m_Overlay->set_color(Color::Lerp(kNoOverlay, s.overlayColor, t));
        if (m_Timer >= kFadeTime) {
            SetFaders(0);
            m_Overlay->set_color(s.overlayColor);
            m_Timer = 0;
            m_CountTarget = InGameSystem::GetStatics().score->get_MaxCombo();
            m_Marker->set_localPosition(s.markerRow1);
            m_State = kComboCount;
        }
        break;
    }
    case kComboCount:
        m_Timer += dt;
        if (m_Timer >= kCountTime) {
            ShowResultNumber(m_MaxComboText, static_cast<int32_t>(m_CountTarget));
            m_Timer = 0;
            m_CountTarget = InGameSystem::GetStatics().score->get_Score();
            m_Marker->set_localPosition(s.markerRow2);
            m_State = kScoreCount;
        } else {
            ShowResultNumber(m_MaxComboText, static_cast<int32_t>(m_CountTarget * m_Timer * 0.5));
        }
        break;
    case kScoreCount:
        m_Timer += dt;
        if (m_Timer >= kCountTime) {
            ShowResultNumber(m_ScoreText, static_cast<int64_t>(m_CountTarget));
            m_Timer = 0;
            m_Marker->set_localPosition(s.markerRest);
            m_ButtonsRenderer->set_enabled(true);
            m_ButtonB->set_color(kWhiteButton);
            m_ButtonBExtra->set_enabled(true);
            m_State = kShowButtons;
        } else {
            ShowResultNumber(m_ScoreText, static_cast<int64_t>(m_CountTarget * m_Timer * 0.5));
        }
        break;
    case kShowButtons:
        m_Timer += dt;
        if (m_Timer >= kButtonDelay) {
            m_ButtonA->set_color(kWhiteButton);
            m_ButtonAExtra->set_enabled(true);
            m_State = kWaiting;
        }
        break;
    case kWaiting:
        if (m_Proceed) {
            InGameSystem::GetStatics().control->ProceedFromResults();
            m_State = kDone;
        }
        break;
    default:
        break;
    }
}

} // namespace Game::InGame

using Game::InGame::StageClearDisplay;

TARNIC_DEFINE_CLASS(Game::InGame::StageClearDisplay, "Game.InGame", "StageClearDisplay", [](TarnicClassBuilder& b) {
    typedef StageClearDisplay::Statics S;
    typedef StageClearDisplay D;
    b.Statics<S>();
    b.StaticConstructor(&StageClearDisplay::StaticConstructor);
    TARNIC_STATIC_FIELD(b, S, clearVoices);
    b.Field("overlay", &D::m_Overlay);
    b.Field("stageIndexText", &D::m_StageIndexText);
    b.Field("stageText", &D::m_StageText);
    b.Field("maxComboText", &D::m_MaxComboText);
    b.Field("scoreText", &D::m_ScoreText);
    b.Field("faders", &D::m_Faders);
    b.Field("marker", &D::m_Marker);
    b.Field("buttonsRenderer", &D::m_ButtonsRenderer);
    b.Field("buttonA", &D::m_ButtonA);
    b.Field("buttonAExtra", &D::m_ButtonAExtra);
    b.Field("buttonB", &D::m_ButtonB);
    b.Field("buttonBExtra", &D::m_ButtonBExtra);
    b.Field("buttons", &D::m_Buttons, kTarnicFieldPrivate);
    b.Field("state", &D::m_State, kTarnicFieldPrivate);
    b.Field("timer", &D::m_Timer, kTarnicFieldPrivate);
    b.Field("countTarget", &D::m_CountTarget, kTarnicFieldPrivate);
    b.Field("selected", &D::m_Selected, kTarnicFieldPrivate);
    b.Field("proceed", &D::m_Proceed, kTarnicFieldPrivate);
    VORLA_EFFECT_ACTOR_HOOKS(StageClearDisplay);
    TARNIC_METHOD(b, StageClearDisplay, get_IsFinished);
})
