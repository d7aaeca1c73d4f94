#include "Game/ui/ending/CreditsScreen.h"

#include <string>

#include "Game/app/GameManager.h"
#include "Game/framework/core/GameConfig.h"
#include "Game/framework/ui/TextLetterSpacing.h"
#include "Game/framework/ui/TypewriterText.h"
#include "Game/ui/common/UIWindow.h"
#include "Game/ui/effects/PanelShader.h"
#include "Game/ui/ending/CreditsData.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/UI/graphics/Image.h"
#include "Scripting/UI/graphics/Text.h"
#include "Scripting/VorlaEngine/Resources.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/math/Random.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"
#include "Scripting/VorlaEngine/text/Font.h"

namespace Game::UI {

using VorlaEngine::Color;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

namespace {

constexpr float kQuarterTurn = 0.7853982f;
constexpr int32_t kSolidColor = 2;

Color RollFaded(Color color, float alpha)
{
    color.a = alpha;
    return color;
}

bool Japanese()
{
    return GameManager::GetStatics().SystemLanguage == GameManager::kLanguageJapanese;
}

void Warn(const std::string& text)
{
    VorlaEngine::Debug::LogWarning(tarnic_string_new(("CreditsScreen: " + text).c_str()));
}

std::string RollName(Ref<Roll> roll, int32_t index)
{
    std::string name = "roll " + std::to_string(index);
    if (roll && roll->m_Role)
        name += " (\"" + tarnic_string_to_utf8(roll->m_Role.Get()) + "\")";
    return name;
}

} // namespace

CreditsScreen::CreditsScreen()
    : m_State(kFadeIn), m_Elapsed(0), m_AfterEpilogue(false), m_SkipArmed(false), m_PageState(kFill), m_PageTime(0),
      m_HoldTime(kHoldSeconds), m_RollIndex(0), m_NewRoll(true), m_RowIndex(0), m_RowsShown(0), m_PageColor(1, 1, 1, 1),
      m_PageAlpha(0)
{
}

Ref<System::Collections::IEnumerator> CreditsScreen::Enter()
{
    return Setup();
}

Ref<Array<Ref<Roll>>> CreditsScreen::CheckedRolls(Ref<CreditsData> data)
{
    Ref<Array<Ref<Roll>>> given = data ? data->m_Rolls : nullptr;
    const int32_t count = given ? given->GetLength() : 0;
    if (count == 0)
        Warn("the credits hold no roll; the roll ends at once");
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i)
        kept += given[i] && given[i]->GetNameCount() > 0 ? 1 : 0;
    Ref<Array<Ref<Roll>>> rolls = Array<Ref<Roll>>::New(kept);
    kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        Ref<Roll> roll = given[i];
        const int32_t names = roll ? roll->GetNameCount() : 0;
        if (names == 0) {
            Warn(RollName(roll, i) + " has no names and is dropped");
            continue;
        }
        if (names > kRows) {
            Warn(RollName(roll, i) + " has " + std::to_string(names) + " names; its first three are shown");
            Ref<Array<Ref<CreditLine>>> first = Array<Ref<CreditLine>>::New(kRows);
            for (int32_t k = 0; k < kRows; ++k)
                first[k] = roll->m_Names[k];
            roll = TarnicNew<Roll>(roll->m_Role, roll->m_Icon, roll->m_Kind, first);
        }
        rolls[kept++] = roll;
    }
    return rolls;
}

TarnicCoroutine CreditsScreen::Setup()
{
    const Color black = GameConfig::GetStatics().colorBlack;
    m_Camera = VorlaEngine::GameObject::FindGameObjectWithTag(tarnic_string_new(kCameraTag))
                   ->GetComponent<VorlaEngine::Camera>();
    m_Camera->set_clearFlags(kSolidColor);
    m_Camera->set_orthographic(true);
    m_Camera->set_nearClipPlane(-2);
    m_Camera->set_farClipPlane(20);
    m_Camera->set_backgroundColor(black);
    co_yield nullptr;

    Ref<VorlaEngine::GameObject> prefab =
        VorlaEngine::Resources::Load<VorlaEngine::GameObject>(tarnic_string_new(kWindowPrefab));
    Ref<VorlaEngine::GameObject> copy =
        TarnicCast<VorlaEngine::GameObject>(VorlaEngine::Object::Instantiate(prefab, get_transform()).Get());
    m_Window = copy->GetComponent<UIWindow>();
    m_Window->Prepare(this);
    const Vector3 p = m_SkipButton->get_position();
    const Vector2 s = m_SkipButton->get_sizeDelta();
    m_SkipRect = VorlaEngine::Rect(p.x - s.x / 2, p.y - s.y / 2, s.x, s.y);
    m_Typewriter = GetComponentInChildren<Game::TypewriterText>(true);
    m_Typewriter->Init();
    m_RoleText->set_font(Japanese() ? m_FontJapanese : m_FontEnglish);
    const int32_t bars = m_Bars->GetLength();
    m_BarSizes = Array<Vector2>::New(bars);
    for (int32_t i = 0; i < bars; ++i) {
        m_BarSizes[i] = m_Bars[i]->get_sizeDelta();
        m_Bars[i]->set_sizeDelta(Vector2(kBarMinimum, m_BarSizes[i].y));
    }
    m_SpacingEffects = Array<Ref<Game::TextLetterSpacing>>::New(kRows);
    for (int32_t i = 0; i < kRows; ++i)
        m_SpacingEffects[i] = m_NameTexts[i]->GetComponent<Game::TextLetterSpacing>();
    ResetPage();
    m_State = kFadeIn;
    m_Rolls = CheckedRolls(Japanese() ? m_CreditsJapanese : m_CreditsEnglish);
    m_Decorations = GetComponentsInChildren<PanelShader>(true);
    for (int32_t i = 0; i < m_Decorations->GetLength(); ++i)
        m_Decorations[i]->Init(static_cast<float>(i) * kQuarterTurn, 0, 0.06f - 0.95f * static_cast<float>(i));
}

void CreditsScreen::ResetPage()
{
    Ref<System::String> empty = tarnic_string_new("");
    m_Typewriter->SetText(empty);
    m_RollIndex = 0;
    m_RowIndex = 0;
    m_PageState = kFill;
    m_NewRoll = true;
    m_RoleText->set_text(empty);
    for (int32_t r = 0; r < kRows; ++r) {
        m_NameTexts[r]->set_text(empty);
        m_EnglishNameTexts[r]->set_text(empty);
    }
    m_AfterEpilogue = GameManager::GetPreviousSceneIndex() == kEpilogueScene;
}

void CreditsScreen::EndRoll()
{
    const Color white = GameConfig::GetStatics().colorWhite, black = GameConfig::GetStatics().colorBlack;
    const Color to = m_AfterEpilogue ? black : white;
    const float seconds = m_AfterEpilogue ? 3.0f : 1.0f;
    GameManager::ChangeState(0, seconds, to.r, to.g, to.b, to.a);
    GameManager::FadeOutBgm(seconds);
    m_State = kLeaving;
    m_Elapsed = 0;
}

void CreditsScreen::Update(float deltaTime, float unscaledDeltaTime)
{
    const Color white = GameConfig::GetStatics().colorWhite;
    switch (m_State) {
    case kFadeIn:
        if (m_AfterEpilogue) {
            m_Elapsed += deltaTime;
            if (m_Elapsed >= kEpilogueFadeDelay) {
                GameManager::ChangeStateB(0, 2.0f, white.r, white.g, white.b, white.a);
                m_State = kMusic;
            }
        } else {
            GameManager::ChangeStateB(0, 1.0f, white.r, white.g, white.b, white.a);
            m_State = kMusic;
        }
        break;
    case kMusic:
        if (!GameManager::GetStateResult()) {
            GameManager::SetStatusBarLayer(static_cast<int32_t>(kStatusBarLayer));
            GameManager::PlayBgm(kMusicSheet, kMusicCue);
            m_State = kLead;
            m_Elapsed = 0;
        }
        break;
    case kLead:
        m_Elapsed += deltaTime;
        if (m_Elapsed >= kLeadSeconds) {
            m_State = kPages;
            m_Elapsed = 0;
        }
        break;
    case kPages:
        if (!m_Window->IsOpen()) {
            if (GameManager::IsTouching()) {
                m_SkipArmed = GameManager::IsTouchInRect(m_SkipRect, false);
            } else if (m_SkipArmed) {
                GameManager::PlaySound(0, kDecideCue);
                m_Window->ShowMessage(kSkipMessage, false);
                GameManager::Pause(true);
                m_SkipArmed = false;
            }
        }
        if (!StepPage(deltaTime))
            EndRoll();
        break;
    case kLeaving:
        if (!GameManager::GetStateResult()) {
            m_Elapsed += unscaledDeltaTime;
            if (m_Elapsed >= kLeaveSeconds) {
                GameManager::Resume();
                GameManager::LoadScene(m_AfterEpilogue ? kTitleScene : kMenuScene);
                m_State = kDone;
            }
        }
        break;
    default:
        break;
    }
    if (m_Window)
        m_Window->Update(unscaledDeltaTime);
    if (m_Decorations) {
        for (int32_t i = 0; i < m_Decorations->GetLength(); ++i)
            m_Decorations[i]->Scroll(deltaTime);
    }
}

void CreditsScreen::LateUpdate(float, float) {}

void CreditsScreen::Leave()
{
    m_Camera->set_backgroundColor(GameConfig::GetStatics().colorWhite);
    GameManager::ReleaseCueSheet(kVoiceSheet);
}

void CreditsScreen::OnWindowButton(int32_t index)
{
    if (index == UIWindow::kDecide) {
        m_Window->Close(false);
        EndRoll();
        GameManager::PlaySound(0, kDecideCue);
    } else if (index == UIWindow::kCancel) {
        GameManager::Resume();
        m_Window->Close(false);
        GameManager::PlaySound(0, kCancelCue);
    }
}

void CreditsScreen::ShowPage(float alpha)
{
    m_PageAlpha = alpha;
    if (m_NewRoll) {
        m_Icon->set_color(RollFaded(m_PageColor, alpha));
        m_RoleText->set_color(RollFaded(m_PageColor, alpha));
    }
    for (int32_t r = 0; r < m_RowsShown; ++r) {
        const Color own = m_NameTexts[r]->get_color();
        m_NameTexts[r]->set_color(RollFaded(own, alpha));
        m_EnglishNameTexts[r]->set_color(RollFaded(own, alpha));
    }
    const float u = alpha - 1;
    const float grow = u * u * u + 1;
    for (int32_t i = 0; i < m_Bars->GetLength(); ++i)
        m_Bars[i]->set_sizeDelta(Vector2(m_BarSizes[i].x * grow, m_BarSizes[i].y));
}

void CreditsScreen::PlayKind(int32_t kind)
{
    switch (kind) {
    case 1:
        GameManager::PlayVoice(0, VorlaEngine::Random::Range(147, 150), 0);
        break;
    case 2:
        GameManager::PlayVoice(0, VorlaEngine::Random::Range(182, 185), 0);
        break;
    case 3:
        GameManager::PlayVoice(0, 214, 0);
        break;
    case 4:
        GameManager::PlayVoice(0, 200, 0);
        break;
    case 5:
        for (int32_t cue : {112, 150, 201, 185})
            GameManager::PlaySound(0, cue);
        m_HoldTime = kLongHoldSeconds;
        break;
    case 6:
        GameManager::PlayVoice(kVoiceSheet, 49, 0);
        break;
    case 7:
        GameManager::PlayVoice(kVoiceSheet, 48, 0);
        break;
    default:
        break;
    }
}

bool CreditsScreen::StepPage(float dt)
{
    if (dt < 0.00001f)
        return true;
    if (!m_AfterEpilogue && GameManager::IsTouching())
        dt *= kHeldSpeed;
    const int32_t rollCount = m_Rolls ? m_Rolls->GetLength() : 0;
    if (m_RollIndex >= rollCount)
        return false;
    Ref<Roll> roll = m_Rolls[m_RollIndex];
    const Color clearWhite = GameConfig::GetStatics().colorClearWhite;
    const Color white = GameConfig::GetStatics().colorWhite;
    switch (m_PageState) {
    case kFill:
        if (m_NewRoll) {
            m_RoleText->set_text(roll->m_Role);
            m_RoleText->set_color(clearWhite);
            Ref<VorlaEngine::Sprite> icon = roll->m_Icon;
            m_Icon->set_sprite(icon);
            m_Icon->set_enabled(icon != nullptr);
            if (icon) {
                m_Icon->set_color(clearWhite);
                m_Icon->SetNativeSize();
            }
        }
        m_RowsShown = 0;
        for (int32_t r = 0; r < kRows && (r == 0 || m_RowIndex < roll->GetNameCount()); ++r) {
            Ref<CreditLine> line = m_RowIndex < roll->GetNameCount() ? roll->m_Names[m_RowIndex] : nullptr;
            if (!line)
                break;
            m_NameTexts[r]->set_text(line->m_Name);
            m_EnglishNameTexts[r]->set_text(line->m_EnglishName);
            if (m_SpacingEffects[r])
                m_SpacingEffects[r]->SetSpacing(line->m_Spacing);
            m_NameTexts[r]->set_color(RollFaded(line->m_Color, 0));
            m_EnglishNameTexts[r]->set_color(RollFaded(line->m_Color, 0));
            ++m_RowIndex;
            ++m_RowsShown;
        }
        m_PageState = kPageIn;
        break;
    case kPageIn:
        m_PageTime += dt;
        if (m_PageTime < kPageFadeSeconds) {
            ShowPage(m_PageTime / kPageFadeSeconds);
        } else {
            const bool newRoll = m_NewRoll;
            m_NewRoll = true;
            ShowPage(1);
            m_NewRoll = newRoll;
            m_Icon->set_color(white);
            m_RoleText->set_color(white);
            m_HoldTime = kHoldSeconds;
            if (m_AfterEpilogue)
                PlayKind(roll->m_Kind);
            m_PageState = kHold;
            m_PageTime = 0;
        }
        break;
    case kHold:
        m_PageTime += dt;
        if (m_PageTime >= m_HoldTime) {
            m_NewRoll = m_RowIndex >= roll->GetNameCount();
            m_PageTime = 0;
            ++m_RollIndex;
            if (m_RollIndex >= rollCount)
                return false;
            m_PageState = kPageOut;
        }
        break;
    case kPageOut:
        m_PageTime += dt;
        if (m_PageTime < kPageFadeSeconds) {
            ShowPage(1 - m_PageTime / kPageFadeSeconds);
        } else {
            ShowPage(0);
            m_RoleText->set_color(clearWhite);
            m_Icon->set_color(clearWhite);
            for (int32_t i = 0; i < m_Bars->GetLength(); ++i)
                m_Bars[i]->set_sizeDelta(Vector2(kBarMinimum, m_BarSizes[i].y));
            if (m_NewRoll)
                m_RowIndex = 0;
            m_PageState = kFill;
            m_PageTime = 0;
        }
        break;
    default:
        break;
    }
    return true;
}

} // namespace Game::UI

using Game::UI::CreditsScreen;

TARNIC_DEFINE_CLASS(Game::UI::CreditsScreen, "Game.UI", "CreditsScreen", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, CreditsScreen, Game::ISceneRoot);
    TARNIC_IMPLEMENTS(b, CreditsScreen, Game::UI::IWindowListener);
    b.Field("creditsJapanese", &CreditsScreen::m_CreditsJapanese);
    b.Field("creditsEnglish", &CreditsScreen::m_CreditsEnglish);
    b.Field("fontJapanese", &CreditsScreen::m_FontJapanese);
    b.Field("fontEnglish", &CreditsScreen::m_FontEnglish);
    b.Field("roleText", &CreditsScreen::m_RoleText);
    b.Field("nameTexts", &CreditsScreen::m_NameTexts);
    b.Field("englishNameTexts", &CreditsScreen::m_EnglishNameTexts);
    b.Field("icon", &CreditsScreen::m_Icon);
    b.Field("skipButton", &CreditsScreen::m_SkipButton);
    b.Field("bars", &CreditsScreen::m_Bars);
    b.Field("state", &CreditsScreen::m_State, kTarnicFieldPrivate);
    b.Field("elapsed", &CreditsScreen::m_Elapsed, kTarnicFieldPrivate);
    b.Field("afterEpilogue", &CreditsScreen::m_AfterEpilogue, kTarnicFieldPrivate);
    b.Field("camera", &CreditsScreen::m_Camera, kTarnicFieldPrivate);
    b.Field("window", &CreditsScreen::m_Window, kTarnicFieldPrivate);
    b.Field("skipRect", &CreditsScreen::m_SkipRect, kTarnicFieldPrivate);
    b.Field("skipArmed", &CreditsScreen::m_SkipArmed, kTarnicFieldPrivate);
    b.Field("barSizes", &CreditsScreen::m_BarSizes, kTarnicFieldPrivate);
    b.Field("typewriter", &CreditsScreen::m_Typewriter, kTarnicFieldPrivate);
    b.Field("rolls", &CreditsScreen::m_Rolls, kTarnicFieldPrivate);
    b.Field("decorations", &CreditsScreen::m_Decorations, kTarnicFieldPrivate);
    b.Field("spacingEffects", &CreditsScreen::m_SpacingEffects, kTarnicFieldPrivate);
    b.Field("pageState", &CreditsScreen::m_PageState, kTarnicFieldPrivate);
    b.Field("pageTime", &CreditsScreen::m_PageTime, kTarnicFieldPrivate);
    b.Field("holdTime", &CreditsScreen::m_HoldTime, kTarnicFieldPrivate);
    b.Field("rollIndex", &CreditsScreen::m_RollIndex, kTarnicFieldPrivate);
    b.Field("newRoll", &CreditsScreen::m_NewRoll, kTarnicFieldPrivate);
    b.Field("rowIndex", &CreditsScreen::m_RowIndex, kTarnicFieldPrivate);
    b.Field("rowsShown", &CreditsScreen::m_RowsShown, kTarnicFieldPrivate);
    b.Field("pageColor", &CreditsScreen::m_PageColor, kTarnicFieldPrivate);
    b.Field("pageAlpha", &CreditsScreen::m_PageAlpha, kTarnicFieldPrivate);
    TarnicAddConstructor<CreditsScreen>(b);
    TARNIC_METHOD(b, CreditsScreen, GetState);
    TARNIC_METHOD(b, CreditsScreen, GetPageState);
    TARNIC_METHOD(b, CreditsScreen, ResetPage);
    TARNIC_METHOD(b, CreditsScreen, StepPage);
})
