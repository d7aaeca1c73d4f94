#include "Game/ui/title/TitleScreen.h"

#include <string>

#include "Game/app/GameManager.h"
#include "Game/framework/core/GameConfig.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/save/SaveData.h"
#include "Game/ui/effects/ShimmerText.h"
#include "Game/ui/title/TitleLogoRing.h"
#include "Game/ui/title/TitleRingGlow.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/UI/graphics/Graphic.h"
#include "Scripting/UI/graphics/Text.h"
#include "Scripting/VorlaEngine/Resources.h"
#include "Scripting/VorlaEngine/math/Mathf.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/Gradient.h"
#include "Scripting/VorlaEngine/rendering/Texture2D.h"

namespace Game::UI {

using VorlaEngine::Color;
using VorlaEngine::GradientAlphaKey;
using VorlaEngine::GradientColorKey;
using VorlaEngine::Mathf;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;
using VorlaEngine::UI::Graphic;

namespace {

const GameConfig::Statics& Config()
{
    return GameConfig::GetStatics();
}

Color PlayerColor(int32_t index)
{
    return Config().accentColours[index];
}

void SetPosition(Ref<Graphic> graphic, float x, float y)
{
    graphic->get_transform()->set_localPosition(Vector3(x, y, 0));
}

void SetSize(Ref<Graphic> graphic, float width, float height)
{
    graphic->get_rectTransform()->set_sizeDelta(Vector2(width, height));
}

void SetX(Ref<Graphic> graphic, float x)
{
    Ref<VorlaEngine::Transform> transform = graphic->get_transform();
    Vector3 position = transform->get_localPosition();
    position.x = x;
    transform->set_localPosition(position);
}

} // namespace

TitleScreen::Statics& TitleScreen::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void TitleScreen::StaticConstructor()
{
    Statics& s = GetStatics();
    s.titleCalls = Array<int32_t>::New(kCallCount);
    for (int32_t i = 0; i < kCallCount; ++i)
        s.titleCalls[i] = 120 + i;
    s.glowColorKeys = Array<GradientColorKey>::New(3);
    s.glowColorKeys[0] = GradientColorKey(Color(1, 1, 1, 1), 0);
    s.glowColorKeys[1] = GradientColorKey(Color(88 / 255.0f, 17 / 255.0f, 210 / 255.0f, 1), 0.8f);
    s.glowColorKeys[2] = GradientColorKey(Color(0, 0, 0, 1), 1);
    s.glowAlphaKeys = Array<GradientAlphaKey>::New(3);
    s.glowAlphaKeys[0] = GradientAlphaKey(0.2f, 0);
    s.glowAlphaKeys[1] = GradientAlphaKey(1, 0.9f);
    s.glowAlphaKeys[2] = GradientAlphaKey(0, 1);
}

TitleScreen::TitleScreen()
    : m_PortraitStartColor(1, 1, 1, 1), m_PortraitEndColor(1, 1, 1, 0), m_State(kIdle), m_Elapsed(0), m_VoiceState(-1),
      m_VoiceTimer(0)
{
    m_EntryRings = Array<Ref<TitleRingGlow>>::New(2);
    m_PopTimers = Array<TitlePopTimer>::New(2);
    m_LineTimers = Array<TitleLineTimer>::New(2);
    m_GlowGradient = TarnicNew<VorlaEngine::Gradient>();
}

Ref<System::Collections::IEnumerator> TitleScreen::Enter()
{
    return Setup();
}

TarnicCoroutine TitleScreen::Setup()
{
    const Color white = Config().colorWhite, black = Config().colorBlack;
    const Color clear = Config().colorClear, clearWhite = Config().colorClearWhite;
    m_VersionLabel->set_text(tarnic_string_new((std::string(kVersionPrefix) + kVersion).c_str()));
    m_VersionLabel->set_color(clear);
    m_NoticeLabel->set_color(clearWhite);
    m_FirstPortrait->set_color(m_PortraitStartColor);
    m_SecondPortrait->set_color(m_PortraitStartColor);
    m_TouchCaption->SetColor(clear.r, clear.g, clear.b, clear.a);
    m_SmallCircle1->set_color(clear);
    m_SmallCircle0->set_color(clear);
    m_Logo->set_color(black);
    for (Ref<ShimmerText> caption : {m_TouchCaption, m_AccessCaption}) {
        caption->Init(7, 0.4f, 1.6f);
        caption->SetColor(white.r, white.g, white.b, white.a);
    }
    m_TouchCaption->get_gameObject()->SetActive(false);
    m_MessageGraphics = Array<Ref<TarnicArray>>::New(m_MessageNodes->get_Length());
    for (int32_t i = 0; i < m_MessageLines->get_Length(); ++i)
        m_MessageLines[i]->set_localScale(Vector3(0, 0, 0));
    for (int32_t i = 0; i < m_MessageNodes->get_Length(); ++i) {
        m_MessageGraphics[i] = m_MessageNodes[i]->GetComponentsInChildren<Graphic>(true).Get();
        m_MessageNodes[i]->SetActive(false);
    }
    m_TitleCamera = VorlaEngine::GameObject::FindGameObjectWithTag(tarnic_string_new(kCameraTag))
                        ->GetComponent<VorlaEngine::Camera>();
    m_TitleCamera->set_orthographic(false);
    m_TitleCamera->set_nearClipPlane(0.01f);
    m_TitleCamera->set_farClipPlane(2000);
    m_TitleCamera->set_fieldOfView(60);
    m_TitleCamera->get_transform()->set_localPosition(Vector3(0, 0, -kCameraDistance));
    m_TitleCamera->set_backgroundColor(black);
    m_Backdrop->set_color(black);
    m_LogoCircle->Init();
    GameManager::SetStatusBarLayer(0);
    GameManager::ChangeStateB(0, 0, black.r, black.g, black.b, black.a);
    co_yield nullptr;

    m_State = kRings;
    m_VoiceState = -1;
    m_FirstPortrait->set_enabled(false);
    m_SecondPortrait->set_enabled(false);
    m_LogoCircle->get_transform()->set_localPosition(Vector3(0, 0, 0));
    m_Logo->set_enabled(false);
    for (int32_t i = 0; i < 2; ++i) {
        m_PopTimers[i] = TitlePopTimer(0.050001f * static_cast<float>(i));
        m_EntryRings[i]->Init();
        m_EntryRings[i]->SetValue(TitlePopTimer::kStartValue);
        m_EntryRings[i]->SetVisible(m_PopTimers[i].state > TitlePopTimer::kWaiting);
    }
    m_EntryCircle->set_color(white);
    m_EntryCircle->get_transform()->set_localScale(Vector3(0, 0, 0));
    m_EntryGlow->set_color(white);
    m_TopWipe->set_enabled(false);
    m_BottomWipe->set_enabled(false);
    m_GlowGradient->SetKeys(GetStatics().glowColorKeys, GetStatics().glowAlphaKeys);
    m_TouchCaption->get_gameObject()->SetActive(false);
    m_AccessCaption->get_gameObject()->SetActive(false);
    GameManager::SetFixedStep(true);
}

void TitleScreen::Update(float deltaTime, float unscaledDeltaTime)
{
    UpdateVoice(unscaledDeltaTime);
    const bool busy = UpdateEntryRings(deltaTime);
    if (m_State == kRings) {
        if (!busy) {
            m_TopWipe->set_enabled(true);
            SetSize(m_TopWipe, 420, 3);
            EnterState(kLineOpen);
        }
    } else {
        StepState(deltaTime);
    }
    m_LogoCircle->Update(deltaTime);
}

void TitleScreen::LateUpdate(float, float) {}

void TitleScreen::EnterState(int32_t state)
{
    m_State = state;
    m_Elapsed = 0;
}

Ref<Array<Ref<Graphic>>> TitleScreen::MessageGraphics(int32_t node)
{
    return TarnicCast<Array<Ref<Graphic>>>(m_MessageGraphics[node].Get());
}

void TitleScreen::StepState(float dt)
{
    const Color white = Config().colorWhite, black = Config().colorBlack;
    switch (m_State) {
    case kLineOpen:
        m_Elapsed += dt;
        if (m_Elapsed < kLineOpenSeconds) {
            SetSize(m_TopWipe, Easing::OutQuad(420, 680, m_Elapsed / kLineOpenSeconds), 3);
            break;
        }
        SetSize(m_TopWipe, 680, 320);
        SetPosition(m_TopWipe, 0, 0);
        m_BottomWipe->set_enabled(true);
        SetSize(m_BottomWipe, 680, 240);
        SetPosition(m_BottomWipe, 0, 0);
        m_LogoCircle->Play(0);
        m_LogoCircle->get_transform()->set_localPosition(Vector3(0, 0, 0));
        m_Logo->set_enabled(true);
        m_EntryCircle->set_enabled(false);
        m_EntryGlow->set_enabled(false);
        for (int32_t i = 0; i < 2; ++i)
            m_LineTimers[i] = TitleLineTimer(0.250005f + 0.033334f * static_cast<float>(i));
        EnterState(kParting);
        break;
    case kParting:
        UpdateMessageLines(dt);
        m_Elapsed += dt;
        if (m_Elapsed < kPartingSeconds) {
            StepParting();
            break;
        }
        SetPosition(m_TopWipe, 0, 728);
        SetPosition(m_BottomWipe, 0, -688);
        for (Ref<Graphic> line : {m_LeftSweepLine, m_RightSweepLine, m_LeftThinLine, m_RightThinLine})
            line->set_enabled(false);
        m_Backdrop->set_color(white);
        m_Logo->set_color(black);
        m_FirstPortrait->set_enabled(true);
        m_SecondPortrait->set_enabled(true);
        m_VoiceState = 0;
        EnterState(kLogoIn);
        break;
    case kLogoIn: {
        UpdateMessageLines(dt);
        m_Elapsed += dt;
        if (m_Elapsed < kLogoInSeconds) {
            const float e = Easing::OutQuad(0, 1, m_Elapsed / kLogoInSeconds);
            m_LogoCircle->get_transform()->set_localPosition(Vector3(0, -80 * e, 0));
            m_Logo->set_color(Color::Lerp(black, white, e));
            SetX(m_FirstPortrait, Mathf::Lerp(88.5f, 8.5f, e));
            m_FirstPortrait->set_color(Color::Lerp(m_PortraitStartColor, PlayerColor(0), e));
            SetX(m_SecondPortrait, Mathf::Lerp(-47.5f, 72.5f, e));
            m_SecondPortrait->set_color(Color::Lerp(m_PortraitStartColor, PlayerColor(1), e));
            break;
        }
        m_LogoCircle->get_transform()->set_localPosition(Vector3(0, -80, 0));
        m_Logo->set_color(white);
        SetX(m_FirstPortrait, 8.5f);
        m_FirstPortrait->set_color(PlayerColor(0));
        SetX(m_SecondPortrait, 72.5f);
        m_SecondPortrait->set_color(PlayerColor(1));
        EnterState(kLabelsIn);
        break;
    }
    case kLabelsIn: {
        UpdateMessageLines(dt);
        m_Elapsed += dt;
        if (m_Elapsed < kLabelsInSeconds) {
            const float g = Easing::OutSine(0, 1, 2 * m_Elapsed);
            m_FirstPortrait->set_color(Color::Lerp(PlayerColor(0), m_PortraitEndColor, g));
            m_SecondPortrait->set_color(Color::Lerp(PlayerColor(1), m_PortraitEndColor, g));
            m_VersionLabel->set_color(Color(0, 0, 0, g));
            m_NoticeLabel->set_color(Color(1, 1, 1, g));
            SetPosition(m_SmallCircle0, -8 * g, -400);
            SetPosition(m_SmallCircle1, 8 * g, -400);
            m_SmallCircle0->set_color(Color(1, 1, 1, g));
            m_SmallCircle1->set_color(Color(1, 1, 1, g));
            break;
        }
        m_FirstPortrait->set_color(m_PortraitEndColor);
        m_SecondPortrait->set_color(m_PortraitEndColor);
        m_VersionLabel->set_color(black);
        m_NoticeLabel->set_color(white);
        for (int32_t i = 0; i < m_MessageNodes->get_Length(); ++i)
            m_MessageNodes[i]->SetActive(false);
        const Color clearWhite = Config().colorClearWhite;
        for (Ref<ShimmerText> caption : {m_TouchCaption, m_AccessCaption}) {
            caption->SetColor(clearWhite.r, clearWhite.g, clearWhite.b, clearWhite.a);
            caption->get_gameObject()->SetActive(true);
        }
        m_TouchCaption->Play(0);
        m_AccessCaption->Play(0.4f);
        EnterState(kWaiting);
        break;
    }
    case kWaiting:
        m_TouchCaption->Update(dt);
        m_AccessCaption->Update(dt);
        if (GameManager::IsTouching()) {
            GameManager::PlaySound(kEffectSheet, kTouchCue);
            GameManager::ChangeState(0, kLeaveFadeSeconds, white.r, white.g, white.b, white.a);
            m_State = kLeaving;
        }
        break;
    case kLeaving:
        m_TouchCaption->Update(dt);
        m_AccessCaption->Update(dt);
        if (!GameManager::GetStateResult()) {
            GameManager::LoadScene(kMenuScene);
            m_State = kIdle;
        }
        break;
    default:
        break;
    }
}

void TitleScreen::StepParting()
{
    const float t = m_Elapsed / kPartingSeconds;
    const float e = Easing::OutQuart(0, 1, t);
    const float a = Easing::InCubic(1, 0, Mathf::Clamp01(m_Elapsed / 0.200004f));
    SetPosition(m_TopWipe, 0, Easing::Linear(0, 728, e));
    SetPosition(m_BottomWipe, 0, Easing::Linear(0, -688, e));
    m_TopWipe->set_color(Color(1, 1, 1, a));
    m_BottomWipe->set_color(Color(1, 1, 1, a));
    const float u = Mathf::Clamp01((m_Elapsed - 0.083335f) / 0.183337f);
    SetPosition(m_LeftSweepLine, -230, Easing::Linear(-568, 750, u));
    SetPosition(m_RightSweepLine, 230, Easing::Linear(568, -750, u));
    SetPosition(m_LeftThinLine, -254, Easing::Linear(568, -800, u));
    SetPosition(m_RightThinLine, 254, Easing::Linear(-568, 800, u));
    if (u < 1) {
        const float s = Easing::InOutQuad(1, 0.2f, u);
        for (Ref<Graphic> line : {m_LeftSweepLine, m_RightSweepLine, m_LeftThinLine, m_RightThinLine})
            line->get_transform()->set_localScale(Vector3(1, s, 0));
    } else {
        m_LeftThinLine->set_enabled(false);
        m_RightThinLine->set_enabled(false);
    }
    const float k = Easing::InOutSine(0, 1, t);
    m_Backdrop->set_color(Color::Lerp(Config().colorBlack, Config().colorWhite, k));
    m_Logo->set_color(Color(0, 0, 0, k));
}

bool TitleScreen::UpdateEntryRings(float dt)
{
    bool busy = true;
    for (int32_t i = 0; i < 2; ++i) {
        m_PopTimers[i].Update(dt);
        const bool visible = m_PopTimers[i].state >= TitlePopTimer::kGrowing && m_State < kParting;
        m_EntryRings[i]->SetVisible(visible);
        if (visible) {
            m_EntryRings[i]->SetValue(m_PopTimers[i].value);
            busy = busy && m_PopTimers[i].value < kRingDoneValue;
        }
    }
    const float scale = Mathf::Clamp01(Easing::InQuint(-0.05f, 1, m_PopTimers[0].value));
    m_EntryCircle->get_transform()->set_localScale(Vector3(scale, scale, scale));
    m_EntryCircle->set_color(
        Color::Lerp(Config().colorWhite, Color(0.9f, 0.9f, 0.9f, 1), Easing::InQuint(0, 1, m_PopTimers[1].value)));
    m_EntryGlow->set_color(m_GlowGradient->Evaluate(m_PopTimers[1].value));
    return busy;
}

float TitleScreen::StepLine(int32_t line, float dt)
{
    TitleLineTimer& timer = m_LineTimers[line];
    Ref<VorlaEngine::Transform> transform = m_MessageLines[line];
    switch (timer.state) {
    case 0:
        timer.time += dt;
        if (timer.time >= 0.00001f)
            timer.state = 1;
        break;
    case 1:
        timer.time += dt;
        if (timer.time < 0.250005f) {
            transform->set_localScale(Vector3(1, Easing::InQuad(0, 1, timer.time / 0.250005f), 1));
            break;
        }
        transform->set_localScale(Vector3(1, 1, 1));
        m_MessageNodes[line]->SetActive(true);
        {
            Ref<Array<Ref<Graphic>>> graphics = MessageGraphics(line);
            for (int32_t i = 0; i < graphics->get_Length(); ++i)
                graphics[i]->set_color(PlayerColor(line));
        }
        timer.time = 0;
        timer.state = 2;
        break;
    case 2:
        timer.time += dt;
        if (timer.time < 0.100002f) {
            transform->set_localScale(Vector3(Easing::OutSine(1, 0, timer.time / 0.100002f), 1, 1));
            break;
        }
        transform->set_localScale(Vector3(0, 0, 0));
        timer.letterIndex = 0;
        timer.time = 0;
        timer.state = 3;
        break;
    case 3: {
        Ref<Array<Ref<Graphic>>> graphics = MessageGraphics(line);
        timer.time += dt;
        Ref<Graphic> letter = graphics[timer.letterIndex];
        if (timer.time < kLetterSeconds) {
            Color color = PlayerColor(line);
            color.a = 1 - timer.time / kLetterSeconds;
            letter->set_color(color);
            break;
        }
        letter->set_color(Config().colorClear);
        timer.letterIndex += 1;
        if (timer.letterIndex < graphics->get_Length()) {
            const float surplus = timer.time - kLetterSeconds;
            timer.time = 0;
            return surplus;
        }
        timer.state = 4;
        break;
    }
    default:
        break;
    }
    return 0;
}

void TitleScreen::UpdateMessageLines(float dt)
{
    // Time left over after an erased letter goes to the next letter in the same frame, so
    // that letters erase one by one at the same pace whatever the frame time.
    for (int32_t line = 0; line < m_LineTimers->get_Length(); ++line) {
        float step = dt;
        do {
            step = StepLine(line, step);
        } while (step > 0.00001f);
    }
}

void TitleScreen::UpdateVoice(float unscaledDt)
{
    if (m_VoiceState == 1) {
        m_VoiceTimer += unscaledDt;
        if (m_VoiceTimer >= kSecondCallDelay) {
            GameManager::PlayVoice(kEffectSheet, kSecondCue, 1);
            m_VoiceState = -1;
        }
    } else if (m_VoiceState == 0) {
        Ref<SaveData> save = GameManager::GetSaveData();
        // A damaged record may hold any number: it is brought into 0-3 before indexing.
        const int32_t counter = ((save->selection % kCallCount) + kCallCount) % kCallCount;
        if (GameManager::GetPreviousSceneIndex() != 0) {
            GameManager::PlayVoice(kEffectSheet, kReturnCue, 0);
            m_VoiceState = 1;
            m_VoiceTimer = 0;
        } else {
            GameManager::PlayVoice(kEffectSheet, GetStatics().titleCalls[counter], 0);
            m_VoiceState = -1;
        }
        save->selection = (counter + 1) % kCallCount;
    }
}

void TitleScreen::Leave()
{
    GameManager::SetFixedStep(false);
    GameManager::SetStatusBarLayer(static_cast<int32_t>(kLeaveStatusBarLayer));
    UnloadTitleAssets();
}

void TitleScreen::UnloadTitleAssets()
{
    Ref<Array<Ref<VorlaEngine::Texture2D>>> textures =
        VorlaEngine::Resources::FindObjectsOfTypeAll<VorlaEngine::Texture2D>();
    Ref<System::String> marker = tarnic_string_new(kTitleAssetName);
    for (int32_t i = 0; i < textures->get_Length(); ++i) {
        Ref<VorlaEngine::Texture2D> texture = textures[i];
        if (texture && texture->get_name()->IndexOf(marker) >= 0)
            VorlaEngine::Resources::UnloadAsset(texture);
    }
}

} // namespace Game::UI

using Game::UI::TitleScreen;

TARNIC_DEFINE_CLASS(Game::UI::TitleScreen, "Game.UI", "TitleScreen", [](TarnicClassBuilder& b) {
    typedef TitleScreen::Statics S;
    TARNIC_IMPLEMENTS(b, TitleScreen, Game::ISceneRoot);
    b.Field("portraitStartColor", &TitleScreen::m_PortraitStartColor);
    b.Field("portraitEndColor", &TitleScreen::m_PortraitEndColor);
    b.Field("backdrop", &TitleScreen::m_Backdrop);
    b.Field("versionLabel", &TitleScreen::m_VersionLabel);
    b.Field("noticeLabel", &TitleScreen::m_NoticeLabel);
    b.Field("firstPortrait", &TitleScreen::m_FirstPortrait);
    b.Field("secondPortrait", &TitleScreen::m_SecondPortrait);
    b.Field("logoCircle", &TitleScreen::m_LogoCircle);
    b.Field("entryRings", &TitleScreen::m_EntryRings);
    b.Field("entryCircle", &TitleScreen::m_EntryCircle);
    b.Field("entryGlow", &TitleScreen::m_EntryGlow);
    b.Field("topWipe", &TitleScreen::m_TopWipe);
    b.Field("bottomWipe", &TitleScreen::m_BottomWipe);
    b.Field("leftSweepLine", &TitleScreen::m_LeftSweepLine);
    b.Field("rightSweepLine", &TitleScreen::m_RightSweepLine);
    b.Field("leftThinLine", &TitleScreen::m_LeftThinLine);
    b.Field("rightThinLine", &TitleScreen::m_RightThinLine);
    b.Field("smallCircle0", &TitleScreen::m_SmallCircle0);
    b.Field("smallCircle1", &TitleScreen::m_SmallCircle1);
    b.Field("logo", &TitleScreen::m_Logo);
    b.Field("messageLines", &TitleScreen::m_MessageLines);
    b.Field("messageNodes", &TitleScreen::m_MessageNodes);
    b.Field("touchCaption", &TitleScreen::m_TouchCaption);
    b.Field("accessCaption", &TitleScreen::m_AccessCaption);
    b.Field("state", &TitleScreen::m_State, kTarnicFieldPrivate);
    b.Field("elapsed", &TitleScreen::m_Elapsed, kTarnicFieldPrivate);
    b.Field("titleCamera", &TitleScreen::m_TitleCamera, kTarnicFieldPrivate);
    b.Field("voiceState", &TitleScreen::m_VoiceState, kTarnicFieldPrivate);
    b.Field("voiceTimer", &TitleScreen::m_VoiceTimer, kTarnicFieldPrivate);
    b.Field("popTimers", &TitleScreen::m_PopTimers, kTarnicFieldPrivate);
    b.Field("lineTimers", &TitleScreen::m_LineTimers, kTarnicFieldPrivate);
    b.Field("glowGradient", &TitleScreen::m_GlowGradient, kTarnicFieldPrivate);
    b.Field("messageGraphics", &TitleScreen::m_MessageGraphics, kTarnicFieldPrivate);
    b.Statics<S>();
    TARNIC_STATIC_FIELD(b, S, titleCalls, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, S, glowColorKeys, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, S, glowAlphaKeys, kTarnicFieldPrivate);
    b.StaticConstructor(&TitleScreen::StaticConstructor);
    TarnicAddConstructor<TitleScreen>(b);
    TARNIC_METHOD(b, TitleScreen, GetState);
})
