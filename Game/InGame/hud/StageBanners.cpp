#include "Game/InGame/hud/StageBanners.h"

#include <algorithm>
#include <initializer_list>

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/hud/BannerImage.h"
#include "Game/InGame/hud/DisplaySounds.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/app/GameManager.h"
#include "Game/framework/core/GameConfig.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/save/SaveData.h"
#include "Game/framework/ui/UIGradient.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/UI/graphics/Text.h"
#include "Scripting/VorlaEngine/math/Mathf.h"
#include "Scripting/VorlaEngine/math/Random.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"

namespace Game::InGame {

using VorlaEngine::Color;
using VorlaEngine::Mathf;
using VorlaEngine::RectTransform;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

namespace {

// Left-over time shorter than this is dropped at a phase change.
constexpr float kCarryEpsilon = 1e-5f;
const Vector3 kRingAxis(0, 0, -1);

// The in-game state's white transition, restarted (the in-game state is already current).
void RestartWhiteTransition()
{
    GameManager::ChangeState(1, 0.5f, 1, 1, 1, 1);
}

// The save's stage as an index of the five per-stage tables (the hub has checked it).
int32_t StageEntry()
{
    return std::clamp(GameManager::GetSaveData()->stage, 1, DirectionTable::kStageCount) - 1;
}

void BeginPlay()
{
    InGameSystem::GetStatics().control->BeginPlay(true);
}

// A stored reference from a banner to another script of its prefab can arrive empty from the
// loader: such a slot is taken from the component of that class on the prefab object of the
// given name.
template <class T> Ref<T> Named(VorlaEngine::Component& banner, const char* name)
{
    Ref<Array<Ref<T>>> found = banner.GetComponentsInChildren<T>(true);
    Ref<System::String> wanted = tarnic_string_new(name);
    for (int32_t i = 0; i < found->GetLength(); ++i) {
        if (System::String::op_Equality(found[i]->get_gameObject()->get_name(), wanted))
            return found[i];
    }
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------
// StageStartBanner

StageStartBanner::StageStartBanner() : state(0), timer(0)
{
    titleBarHome = Vector2(0, 0);
}

void StageStartBanner::OnInit()
{
    if (!ring)
        ring = Named<VorlaEngine::UI::Graphic>(*this, kRingName);
    if (!title)
        title = Named<VorlaEngine::UI::Text>(*this, kTitleName);
    const char* barNames[2] = {kUpperBarName, kLowerBarName};
    for (int32_t i = 0; bars && i < bars->GetLength() && i < 2; ++i) {
        if (!bars[i])
            bars[i] = Named<UIGradient>(*this, barNames[i]);
    }
    ringTransform = ring->get_transform();
    const int32_t count = bars ? bars->GetLength() : 0;
    barRects = Array<Ref<RectTransform>>::New(count);
    barHomes = Array<Vector2>::New(count);
    for (int32_t i = 0; i < count; ++i) {
        barRects[i] = bars[i]->GetComponent<RectTransform>();
        barHomes[i] = barRects[i]->get_anchoredPosition();
    }
    titleBarRect = titleBar->GetComponent<RectTransform>();
    titleBarHome = titleBarRect->get_anchoredPosition();
}

void StageStartBanner::OnActivate(int32_t)
{
    state = 0;
    timer = 0;
    title->set_color(Color(0, 0, 0, 0));
    ring->set_color(Color(1, 1, 1, 0));
    ringTransform->set_localRotation(GameConfig::GetStatics().rotationIdentity);
    for (int32_t i = 0; i < barRects->GetLength(); ++i) {
        barRects[i]->set_pivot(Vector2(0, 0.5f));
        barRects[i]->set_anchoredPosition(barHomes[i]);
        barRects[i]->set_sizeDelta(Vector2(0, kBarHeight));
    }
    titleBarRect->set_pivot(Vector2(0, 0.5f));
    titleBarRect->set_anchoredPosition(titleBarHome);
    titleBarRect->set_sizeDelta(Vector2(0, kBarHeight));
    title->set_text(DirectionTable::GetStatics().names5[StageEntry()]);
}

void StageStartBanner::SetBarWidths(float width)
{
    for (int32_t i = 0; i < barRects->GetLength(); ++i)
        barRects[i]->set_sizeDelta(Vector2(width, kBarHeight));
}

bool StageStartBanner::OnUpdate(int32_t index, float dt)
{
    timer += dt;
    float duration = 0;
    switch (state) {
    case 0:
        duration = 0.2f;
        if (timer < duration) {
            const float t = Easing::Linear(0, 1, timer / duration);
            SetBarWidths(kBarWidth * t);
            for (int32_t i = 0; i < bars->GetLength(); ++i)
                bars[i]->set_horizontalOffset(t - 1);
            break;
        }
        SetBarWidths(kBarWidth);
        state = 1;
        RestartWhiteTransition();
        break;
    case 1:
        duration = 0.5f;
        if (timer < duration) {
            const float a = Mathf::Clamp01(2 * timer * 1.2f);
            ring->set_color(Color(1, 1, 1, 0.25f * a));
            title->set_color(Color(0, 0, 0, a));
            titleBarRect->set_sizeDelta(Vector2(kTitleBarWidth * Mathf::Clamp01(2 * timer * 1.5f), kBarHeight));
            break;
        }
        state = 2;
        break;
    case 2:
        duration = 0.5f;
        if (timer >= duration)
            state = 3;
        break;
    case 3:
        duration = 0.5f;
        if (timer < duration)
            break;
        BeginPlay();
        // The bars keep their place and from now on shrink towards their far end.
        for (int32_t i = 0; i < barRects->GetLength(); ++i) {
            Ref<RectTransform> rect = barRects[i];
            rect->set_pivot(Vector2(1, 0.5f));
            rect->set_anchoredPosition3D(rect->get_anchoredPosition3D() +
                                         rect->get_localRotation() * Vector3(kBarWidth, 0, 0));
        }
        titleBarRect->set_pivot(Vector2(1, 0.5f));
        titleBarRect->set_anchoredPosition3D(titleBarRect->get_anchoredPosition3D() +
                                             titleBarRect->get_localRotation() * Vector3(kTitleBarWidth, 0, 0));
        state = 4;
        break;
    case 4: {
        duration = 0.2f;
        if (timer >= duration) {
            ringTransform->Rotate(kRingAxis, kRingTurn * dt);
            return false;
        }
        const float v = Easing::InOutQuad(0, 1, timer / duration);
        ring->set_color(Color(1, 1, 1, (1 - v) * 0.25f));
        title->set_color(Color(0, 0, 0, 1 - v));
        const float w = Mathf::Clamp01(1 - 1.4f * timer / duration);
        SetBarWidths(kBarWidth * w);
        titleBarRect->set_sizeDelta(Vector2(kTitleBarWidth * w, kBarHeight));
        break;
    }
    default:
        return false;
    }
    if (timer >= duration) {
        const float rest = timer - duration;
        timer = 0;
        if (rest > kCarryEpsilon)
            return OnUpdate(index, rest);
    }
    if (state >= 1)
        ringTransform->Rotate(kRingAxis, kRingTurn * dt);
    return true;
}

// ---------------------------------------------------------------------------------------
// StageIntroBanner

StageIntroBanner::Statics& StageIntroBanner::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void StageIntroBanner::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    const std::initializer_list<int32_t> lists[DirectionTable::kStageCount] = {
        {113, 151}, {113, 151, 202}, {113, 151}, {113, 151, 186}, {113, 151, 202, 186}};
    s.introVoices = Array<Ref<Array<int32_t>>>::New(DirectionTable::kStageCount);
    for (int32_t i = 0; i < DirectionTable::kStageCount; ++i) {
        Ref<Array<int32_t>> cues = Array<int32_t>::New(static_cast<int32_t>(lists[i].size()));
        int32_t j = 0;
        for (int32_t cue : lists[i])
            cues[j++] = cue;
        s.introVoices[i] = cues;
    }
}

void StageIntroBanner::OnInit()
{
    if (!ringGraphicA)
        ringGraphicA = Named<VorlaEngine::UI::Graphic>(*this, kRingAName);
    if (!ringGraphicB)
        ringGraphicB = Named<VorlaEngine::UI::Graphic>(*this, kRingBName);
    const char* captionNames[2] = {kJapaneseCaptionName, kOtherCaptionName};
    for (int32_t i = 0; captions && i < captions->GetLength() && i < 2; ++i) {
        if (!captions[i])
            captions[i] = Named<VorlaEngine::UI::Graphic>(*this, captionNames[i]);
    }
    for (int32_t i = 0; fillBars && fillRects && i < fillBars->GetLength() && i < fillRects->GetLength(); ++i) {
        if (!fillBars[i])
            fillBars[i] = fillRects[i]->GetComponent<BannerImage>();
    }
    ringA = ringGraphicA->get_transform();
    ringB = ringGraphicB->get_transform();
}

void StageIntroBanner::SetBandAlpha(float alpha)
{
    const Color c(1, 1, 1, alpha);
    ringGraphicB->set_color(c);
    ringGraphicA->set_color(c);
    for (int32_t i = 0; captions && i < captions->GetLength(); ++i)
        captions[i]->set_color(c);
}

void StageIntroBanner::SetFill(float amount)
{
    for (int32_t i = 0; i < fillBars->GetLength(); ++i)
        fillBars[i]->set_fillAmount(amount);
}

void StageIntroBanner::SetFillSize(float width)
{
    for (int32_t i = 0; i < fillRects->GetLength(); ++i)
        fillRects[i]->set_sizeDelta(Vector2(width, kBandHeight));
}

void StageIntroBanner::OnActivate(int32_t)
{
    state = 0;
    timer = 0;
    SetBandAlpha(0);
    const bool japanese = GameManager::GetStatics().SystemLanguage == GameManager::kLanguageJapanese;
    const int32_t captionCount = captions ? captions->GetLength() : 0;
    if (captionCount > kJapaneseCaption)
        captions[kJapaneseCaption]->set_enabled(japanese);
    if (captionCount > kOtherCaption)
        captions[kOtherCaption]->set_enabled(!japanese);
    const VorlaEngine::Quaternion identity = GameConfig::GetStatics().rotationIdentity;
    ringA->set_localRotation(identity);
    ringB->set_localRotation(identity);
    for (int32_t i = 0; i < fillBars->GetLength(); ++i) {
        fillBars[i]->set_fillAmount(0);
        fillBars[i]->set_fillOrigin(1);
    }
    for (int32_t i = 0; i < fillRects->GetLength(); ++i) {
        fillRects[i]->set_sizeDelta(Vector2(kNarrowWidth, kBandHeight));
        fillRects[i]->set_pivot(Vector2(1, 1));
        fillRects[i]->set_anchoredPosition(Vector2(kBandEdge, kBandHeight));
    }
    RestartWhiteTransition();
}

void StageIntroBanner::PlayIntroVoice()
{
    InGameSystem::Statics& hub = InGameSystem::GetStatics();
    if (!hub.introVoiceArmed) {
        hub.introVoiceArmed = true;
        return;
    }
    Ref<Array<int32_t>> cues = GetStatics().introVoices[StageEntry()];
    DisplaySounds::Get().playVoice(cues[VorlaEngine::Random::Range(0, cues->GetLength())], kVoiceChannel);
}

bool StageIntroBanner::OnUpdate(int32_t index, float dt)
{
    timer += dt;
    float duration = 0;
    switch (state) {
    case 0:
        duration = 0.5f;
        if (timer < duration) {
            SetFill(2 * timer);
            break;
        }
        for (int32_t i = 0; i < fillBars->GetLength(); ++i) {
            fillBars[i]->set_fillAmount(1);
            fillBars[i]->set_fillOrigin(0);
        }
        PlayIntroVoice();
        state = 1;
        break;
    case 1:
        duration = 0.4f;
        if (timer < duration) {
            const float t = timer / duration;
            SetFillSize(Easing::Linear(kNarrowWidth, kWideWidth, t));
            SetBandAlpha(Easing::InOutQuad(0, 1, t));
            break;
        }
        // The bars now grow from their left end (their size stays as last set).
        for (int32_t i = 0; i < fillRects->GetLength(); ++i) {
            fillRects[i]->set_pivot(Vector2(0, 1));
            fillRects[i]->set_anchoredPosition(Vector2(-kBandEdge, kBandHeight));
        }
        SetBandAlpha(1);
        state = 2;
        break;
    case 2:
    case 3:
        duration = 0.5f;
        if (timer >= duration)
            state += 1;
        break;
    case 4: {
        duration = 0.25f;
        if (timer >= duration) {
            SetFillSize(kNarrowWidth);
            SetFill(0);
            SetBandAlpha(0);
            ringA->Rotate(kRingAxis, -kRingTurn * dt);
            ringB->Rotate(kRingAxis, kRingTurn * dt);
            return false;
        }
        if (timer > 0.08f) {
            Ref<InGameControl> control = InGameSystem::GetStatics().control;
            if (control->state != InGameControl::kPlaying)
                BeginPlay();
        }
        const float u = 4 * timer;
        SetFill(Easing::OutQuad(1, 0, Mathf::Clamp01(1.3f * u)));
        SetFillSize(Easing::OutQuad(kWideWidth, kNarrowWidth, u));
        SetBandAlpha(Easing::InQuad(1, 0, u));
        break;
    }
    default:
        return false;
    }
    if (timer >= duration) {
        const float rest = timer - duration;
        timer = 0;
        if (rest > kCarryEpsilon)
            return OnUpdate(index, rest);
    }
    ringA->Rotate(kRingAxis, -kRingTurn * dt);
    ringB->Rotate(kRingAxis, kRingTurn * dt);
    return true;
}

} // namespace Game::InGame

using Game::InGame::StageIntroBanner;
using Game::InGame::StageStartBanner;

#define VORLA_BANNER_HOOKS(C)                                                                                          \
    TarnicAddConstructor<C>(b);                                                                                        \
    TARNIC_VIRTUAL_METHOD(b, C, OnInit);                                                                               \
    TARNIC_VIRTUAL_METHOD(b, C, OnRelease);                                                                            \
    TARNIC_VIRTUAL_METHOD(b, C, OnActivate);                                                                           \
    TARNIC_VIRTUAL_METHOD(b, C, OnDeactivate);                                                                         \
    TARNIC_VIRTUAL_METHOD(b, C, OnUpdate)

TARNIC_DEFINE_CLASS(Game::InGame::StageStartBanner, "Game.InGame", "StageStartBanner", [](TarnicClassBuilder& b) {
    b.Field("ring", &StageStartBanner::ring);
    b.Field("title", &StageStartBanner::title);
    b.Field("bars", &StageStartBanner::bars);
    b.Field("titleBar", &StageStartBanner::titleBar);
    b.Field("ringTransform", &StageStartBanner::ringTransform, kTarnicFieldNotSerialized);
    b.Field("barRects", &StageStartBanner::barRects, kTarnicFieldNotSerialized);
    b.Field("barHomes", &StageStartBanner::barHomes, kTarnicFieldNotSerialized);
    b.Field("titleBarRect", &StageStartBanner::titleBarRect, kTarnicFieldNotSerialized);
    b.Field("titleBarHome", &StageStartBanner::titleBarHome, kTarnicFieldNotSerialized);
    b.Field("state", &StageStartBanner::state, kTarnicFieldNotSerialized);
    b.Field("timer", &StageStartBanner::timer, kTarnicFieldNotSerialized);
    VORLA_BANNER_HOOKS(StageStartBanner);
})

TARNIC_DEFINE_CLASS(Game::InGame::StageIntroBanner, "Game.InGame", "StageIntroBanner", [](TarnicClassBuilder& b) {
    typedef StageIntroBanner::Statics S;
    b.Statics<S>();
    TARNIC_STATIC_FIELD(b, S, introVoices);
    b.StaticConstructor(&StageIntroBanner::StaticConstructor);
    b.Field("ringGraphicA", &StageIntroBanner::ringGraphicA);
    b.Field("ringGraphicB", &StageIntroBanner::ringGraphicB);
    b.Field("captions", &StageIntroBanner::captions);
    b.Field("fillBars", &StageIntroBanner::fillBars);
    b.Field("fillRects", &StageIntroBanner::fillRects);
    b.Field("ringA", &StageIntroBanner::ringA, kTarnicFieldNotSerialized);
    b.Field("ringB", &StageIntroBanner::ringB, kTarnicFieldNotSerialized);
    b.Field("state", &StageIntroBanner::state, kTarnicFieldNotSerialized);
    b.Field("timer", &StageIntroBanner::timer, kTarnicFieldNotSerialized);
    VORLA_BANNER_HOOKS(StageIntroBanner);
    TARNIC_METHOD(b, StageIntroBanner, PlayIntroVoice);
})
