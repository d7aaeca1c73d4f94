#include "Game/ui/ending/EpilogueScreen.h"

#include <algorithm>
#include <string>

#include "Game/app/GameManager.h"
#include "Game/framework/core/GameConfig.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/ui/TextLetterSpacing.h"
#include "Game/framework/ui/TypewriterText.h"
#include "Game/ui/common/UIWindow.h"
#include "Game/ui/effects/PanelShader.h"
#include "Game/ui/ending/EpilogueData.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/UI/graphics/Graphic.h"
#include "Scripting/UI/graphics/Text.h"
#include "Scripting/VorlaEngine/Resources.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/Texture2D.h"

namespace Game::UI {

using VorlaEngine::Color;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;
using VorlaEngine::UI::Graphic;

namespace {

constexpr float kDecorationTurn = 0.7853982f;
constexpr int32_t kSolidColorClear = 2;

void ReportData(const std::string& text)
{
    VorlaEngine::Debug::LogError(tarnic_string_new(("EpilogueScreen: " + text).c_str()));
}

Ref<Graphic> PartGraphic(Ref<Array<Ref<TarnicArray>>> graphics, int32_t page, int32_t part)
{
    Ref<Array<Ref<Graphic>>> row = TarnicCast<Array<Ref<Graphic>>>(graphics[page].Get());
    return row[part];
}

Ref<VorlaEngine::Transform> PartTransform(Ref<Array<Ref<TarnicArray>>> transforms, int32_t page, int32_t part)
{
    Ref<Array<Ref<VorlaEngine::Transform>>> row =
        TarnicCast<Array<Ref<VorlaEngine::Transform>>>(transforms[page].Get());
    return row[part];
}

// A copy of the step's fields, its text cut to what the typewriter holds.
Ref<Quote> CopyQuote(Ref<Quote> quote)
{
    Ref<Quote> copy = TarnicNew<Quote>();
    if (!quote)
        return copy;
    copy->m_Flags = quote->m_Flags;
    copy->m_Move = quote->m_Move;
    copy->m_Sprite = quote->m_Sprite;
    copy->m_Text = quote->m_Text;
    copy->m_Voice = quote->m_Voice;
    copy->m_MoveTime = quote->m_MoveTime;
    copy->m_MoveDelay = quote->m_MoveDelay;
    copy->m_TextDelay = quote->m_TextDelay;
    copy->m_WaitVoice = quote->m_WaitVoice;
    copy->m_MarkA = quote->m_MarkA;
    copy->m_MarkB = quote->m_MarkB;
    copy->m_MarkC = quote->m_MarkC;
    copy->m_Wait = quote->m_Wait;
    if (copy->m_Text && copy->m_Text->get_Length() > EpilogueScreen::kLongestText)
        copy->m_Text = copy->m_Text->Substring(0, EpilogueScreen::kLongestText);
    return copy;
}

} // namespace

EpilogueScreen::EpilogueScreen()
    : m_Lead(3), m_TypingInterval(0.100002f), m_State(kFadeIn), m_Elapsed(0), m_PageTime(0), m_PageState(kPageStart),
      m_PartColor(1, 1, 1, 0), m_PageIndex(0), m_QuoteIndex(0), m_PartIndex(0), m_TextTimer(0), m_SkipArmed(false),
      m_PageCount(0), m_TextStarted(false)
{
}

Ref<System::Collections::IEnumerator> EpilogueScreen::Enter()
{
    return Setup();
}

int32_t EpilogueScreen::PartCount(int32_t page)
{
    return m_PartGraphics && page < m_PartGraphics->GetLength() && m_PartGraphics[page]
               ? m_PartGraphics[page]->GetLength()
               : 0;
}

void EpilogueScreen::ColorParts(int32_t page, Color color)
{
    for (int32_t i = 0; i < PartCount(page); ++i)
        PartGraphic(m_PartGraphics, page, i)->set_color(color);
}

void EpilogueScreen::CheckData()
{
    Ref<Array<Ref<Page>>> pages = m_Data ? m_Data->m_Pages : nullptr;
    const int32_t given = pages ? pages->GetLength() : 0;
    const int32_t objects = m_PageObjects ? m_PageObjects->GetLength() : 0;
    m_PageCount = given;
    if (given > objects) {
        ReportData("the data has " + std::to_string(given) + " pages for " + std::to_string(objects) +
                   " page objects; the pages beyond them are dropped");
        m_PageCount = objects;
    }
    for (int32_t p = 0; p < m_PageCount; ++p) {
        if (!pages[p] || pages[p]->GetQuoteCount() == 0) {
            ReportData("page " + std::to_string(p) + " has no steps; the epilogue ends before it");
            m_PageCount = p;
            break;
        }
        for (int32_t q = 0; q < pages[p]->GetQuoteCount(); ++q) {
            Ref<Quote> quote = pages[p]->m_Quotes[q];
            if (quote && quote->m_Text && quote->m_Text->get_Length() > kLongestText)
                ReportData("page " + std::to_string(p) + " step " + std::to_string(q) + " has a text of " +
                           std::to_string(quote->m_Text->get_Length()) + " characters; it is cut to " +
                           std::to_string(kLongestText));
        }
    }
}

TarnicCoroutine EpilogueScreen::Setup()
{
    const Color black = GameConfig::GetStatics().colorBlack, white = GameConfig::GetStatics().colorWhite;
    m_Camera = VorlaEngine::GameObject::FindGameObjectWithTag(tarnic_string_new(kCameraTag))
                   ->GetComponent<VorlaEngine::Camera>();
    m_Camera->set_clearFlags(kSolidColorClear);
    m_Camera->set_orthographic(true);
    m_Camera->set_nearClipPlane(-2);
    m_Camera->set_farClipPlane(20);
    m_Camera->set_backgroundColor(black);
    m_Typewriter = GetComponentInChildren<Game::TypewriterText>(true);
    m_Typewriter->Init();
    Ref<VorlaEngine::UI::Text> text = m_Typewriter->GetComponent<VorlaEngine::UI::Text>();
    Ref<Game::TextLetterSpacing> spacing = m_Typewriter->GetComponent<Game::TextLetterSpacing>();
    if (GameManager::GetStatics().SystemLanguage == GameManager::kLanguageJapanese) {
        m_Data = m_EpilogueJapanese;
        m_Lead = 3;
        m_TypingInterval = 0.100002f;
        text->set_fontSize(22);
    } else {
        m_Data = m_EpilogueEnglish;
        m_Lead = 4;
        m_TypingInterval = 0.033334f;
        if (Ref<VorlaEngine::Font> font = GameManager::GetNonJapaneseFont())
            text->set_font(font);
        text->set_fontSize(20);
    }
    if (spacing)
        spacing->SetSpacing(0);
    GameManager::ChangeState(0, 0, white.r, white.g, white.b, white.a);
    co_yield nullptr;

    Ref<VorlaEngine::GameObject> prefab =
        VorlaEngine::Resources::Load<VorlaEngine::GameObject>(tarnic_string_new(kWindowPrefab));
    Ref<VorlaEngine::GameObject> copy =
        TarnicCast<VorlaEngine::GameObject>(VorlaEngine::Object::Instantiate(prefab, get_transform()).Get());
    m_Window = copy->GetComponent<UIWindow>();
    m_Window->Prepare(this);
    GameManager::LoadCueSheet(kVoiceSheet);
    co_yield nullptr;

    const int32_t objects = m_PageObjects->GetLength();
    m_PartGraphics = Array<Ref<TarnicArray>>::New(objects);
    m_PartTransforms = Array<Ref<TarnicArray>>::New(objects);
    m_PartPositions = Array<Ref<Array<Vector3>>>::New(objects);
    for (int32_t i = 0; i < objects; ++i) {
        Ref<Array<Ref<Graphic>>> graphics = m_PageObjects[i]->GetComponentsInChildren<Graphic>(true);
        const int32_t count = graphics->GetLength();
        Ref<Array<Ref<VorlaEngine::Transform>>> transforms = Array<Ref<VorlaEngine::Transform>>::New(count);
        Ref<Array<Vector3>> positions = Array<Vector3>::New(count);
        for (int32_t k = 0; k < count; ++k) {
            transforms[k] = graphics[k]->get_transform();
            positions[k] = transforms[k]->get_localPosition();
        }
        m_PartGraphics[i] = graphics.Get();
        m_PartTransforms[i] = transforms.Get();
        m_PartPositions[i] = positions;
        m_PageObjects[i]->SetActive(false);
    }
    CheckData();
    ResetPages();
    m_State = kFadeIn;
    GameManager::ChangeStateB(0, 2.0f, white.r, white.g, white.b, white.a);
    GameManager::PlayBgm(kMusicSheet, kMusicCue);
    const Vector3 p = m_SkipButton->get_position();
    const Vector2 s = m_SkipButton->get_sizeDelta();
    m_SkipRect = VorlaEngine::Rect(p.x - s.x / 2, p.y - s.y / 2, s.x, s.y);
    m_Decorations = m_SkipButton->GetComponentsInChildren<PanelShader>(true);
    for (int32_t i = 0; i < m_Decorations->GetLength(); ++i)
        m_Decorations[i]->Init(static_cast<float>(i) * kDecorationTurn, 0, 0.07f - 0.035f * static_cast<float>(i));
}

void EpilogueScreen::ResetPages()
{
    m_PageTime = 0;
    m_PageState = kPageStart;
    m_PartColor = Color(1, 1, 1, 0);
    m_PageIndex = 0;
    m_QuoteIndex = 0;
    m_PartIndex = 0;
    m_TextTimer = 0;
    m_SkipArmed = false;
    m_PageParent->set_localPosition(Vector3(0, 0, 0));
    m_Typewriter->SetText(tarnic_string_new(""));
    for (int32_t i = 0; i < m_PageObjects->GetLength(); ++i)
        m_PageObjects[i]->SetActive(i == 0);
    ColorParts(0, Color(1, 1, 1, 0));
}

void EpilogueScreen::Update(float deltaTime, float unscaledDeltaTime)
{
    const Color white = GameConfig::GetStatics().colorWhite;
    switch (m_State) {
    case kFadeIn:
        if (!GameManager::GetStateResult()) {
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
        if (!StepPage(deltaTime)) {
            GameManager::ChangeState(0, kLeaveSeconds, white.r, white.g, white.b, white.a);
            GameManager::FadeOutBgm(kLeaveSeconds);
            m_State = kLeaving;
        }
        break;
    case kLeaving:
        if (!GameManager::GetStateResult()) {
            GameManager::Resume();
            GameManager::LoadScene(kCreditsScene);
            m_State = kDone;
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

void EpilogueScreen::LateUpdate(float, float) {}

void EpilogueScreen::Leave()
{
    m_Camera->set_backgroundColor(GameConfig::GetStatics().colorWhite);
    UnloadEpilogueAssets();
}

void EpilogueScreen::UnloadEpilogueAssets()
{
    Ref<Array<Ref<VorlaEngine::Texture2D>>> textures =
        VorlaEngine::Resources::FindObjectsOfTypeAll<VorlaEngine::Texture2D>();
    Ref<System::String> marker = tarnic_string_new(kEpilogueAssetName);
    for (int32_t i = 0; i < textures->get_Length(); ++i) {
        Ref<VorlaEngine::Texture2D> texture = textures[i];
        Ref<System::String> name = texture ? texture->get_name() : nullptr;
        if (name && name->IndexOf(marker) >= 0)
            VorlaEngine::Resources::UnloadAsset(texture);
    }
}

void EpilogueScreen::OnWindowButton(int32_t index)
{
    if (index == UIWindow::kDecide) {
        m_Window->Close(false);
        GameManager::StopVoice(-1);
        m_PageState = kPagesOver;
        GameManager::PlaySound(0, kDecideCue);
    } else if (index == UIWindow::kCancel) {
        GameManager::Resume();
        m_Window->Close(false);
        GameManager::PlaySound(0, kCancelCue);
    }
}

bool EpilogueScreen::StepPage(float dt)
{
    if (m_PageState >= kPagesOver || m_PageIndex >= m_PageCount) {
        m_PageState = std::max(m_PageState, kPagesOver);
        m_Typewriter->Update(dt);
        return false;
    }
    Ref<Page> page = m_Data->m_Pages[m_PageIndex];
    Ref<Quote> quote = page->m_Quotes[m_QuoteIndex];
    bool going = true;
    switch (m_PageState) {
    case kPageStart:
        m_PageState = kStepStart;
        m_PageTime = 0;
        break;
    case kStepStart:
        m_PartColor.a = 0;
        m_Quote = CopyQuote(quote);
        m_TextTimer = 0;
        m_TextStarted = false;
        m_PageState = kStepRun;
        m_PageTime = 0;
        break;
    case kStepRun: {
        m_PageTime += dt;
        Ref<Quote> q = m_Quote;
        const bool hasPart = m_PartIndex < PartCount(m_PageIndex);
        if ((q->m_Flags & Quote::kMoveBit) && hasPart) {
            float l = 0;
            if (m_PageTime >= q->m_MoveDelay) {
                l = 1;
                const float into = m_PageTime - q->m_MoveDelay;
                if (into < q->m_MoveTime) {
                    const float u = into / q->m_MoveTime;
                    l = u * (2 - u);
                    Vector3 p = m_PartPositions[m_PageIndex][m_PartIndex];
                    const float rest = (1 - l) * (1 - l);
                    switch (q->m_Move) {
                    case 1:
                        p.x += 30 * rest;
                        break;
                    case 2:
                        p.y += 10 * rest;
                        break;
                    case 3:
                        p.y -= 10 * rest;
                        break;
                    case 4:
                        p.x -= 30 * rest;
                        break;
                    default:
                        break;
                    }
                    PartTransform(m_PartTransforms, m_PageIndex, m_PartIndex)->set_localPosition(p);
                } else {
                    PartTransform(m_PartTransforms, m_PageIndex, m_PartIndex)
                        ->set_localPosition(m_PartPositions[m_PageIndex][m_PartIndex]);
                }
            }
            m_PartColor.a = l;
            Color c = m_PartColor;
            PartGraphic(m_PartGraphics, m_PageIndex, m_PartIndex)->set_color(c);
        } else {
            m_PartColor.a = 1;
        }
        if (q->m_Flags & Quote::kTextBit) {
            m_TextTimer += dt;
            if (m_TextTimer > q->m_TextDelay) {
                if (q->m_Voice > 0)
                    GameManager::PlayVoice(kVoiceSheet, q->m_Voice, 0);
                m_Typewriter->SetText(q->m_Text ? q->m_Text : tarnic_string_new(""));
                m_Typewriter->Start(m_TypingInterval, 0);
                m_Typewriter->m_Elapsed = m_TypingInterval * static_cast<float>(m_Lead + 3);
                m_Typewriter->Update(0);
                q->m_Flags &= ~Quote::kTextBit;
                m_TextStarted = true;
            }
        }
        bool done = m_PartColor.a >= 1;
        if (done && q->m_WaitVoice)
            done = !(q->m_Flags & Quote::kTextBit) && !m_Typewriter->IsRunning() && !GameManager::IsVoicePlaying(-1);
        if (done) {
            if ((q->m_Flags & Quote::kMoveBit) && hasPart)
                ++m_PartIndex;
            m_PageState = kStepWait;
            m_PageTime = 0;
        }
        break;
    }
    case kStepWait:
        m_PageTime += dt;
        if (m_PageTime >= quote->m_Wait) {
            ++m_QuoteIndex;
            if (m_QuoteIndex < page->GetQuoteCount()) {
                m_PageState = kStepStart;
            } else if (m_PageIndex + 1 >= m_PageCount) {
                m_PageState = kPagesOver;
                going = false;
            } else {
                m_PageObjects[m_PageIndex + 1]->SetActive(true);
                ColorParts(m_PageIndex + 1, Color(1, 1, 1, 0));
                m_QuoteIndex = 0;
                m_PartIndex = 0;
                m_PageState = kPageChange;
                m_PageTime = 0;
            }
        }
        break;
    case kPageChange:
        m_PageTime += dt;
        if (m_PageTime >= page->m_Time) {
            m_PageObjects[m_PageIndex]->SetActive(false);
            ++m_PageIndex;
            m_PageParent->set_localPosition(Vector3(-kPageSpacing * static_cast<float>(m_PageIndex), 0, 0));
            m_PageState = kPageStart;
        } else {
            const float t = m_PageTime / page->m_Time;
            if (page->m_Kind == Page::kSlide) {
                const float c = Game::Easing::InOutCubic(0, 1, t);
                m_PageParent->set_localPosition(
                    Vector3(-kPageSpacing * static_cast<float>(m_PageIndex) - kPageSpacing * c, 0, 0));
                Ref<Page> next = m_Data->m_Pages[m_PageIndex + 1];
                Ref<Quote> first = next->m_Quotes[0];
                if (first && first->m_MoveDelay == 0 && first->m_MoveTime == 0 && PartCount(m_PageIndex + 1) > 0)
                    PartGraphic(m_PartGraphics, m_PageIndex + 1, 0)->set_color(Color(1, 1, 1, c));
            } else {
                m_PartColor.a = Game::Easing::InOutQuad(1, 0, t);
                ColorParts(m_PageIndex, m_PartColor);
            }
        }
        break;
    default:
        going = false;
        break;
    }
    m_Typewriter->Update(dt);
    return going;
}

} // namespace Game::UI

using Game::UI::EpilogueScreen;

TARNIC_DEFINE_CLASS(Game::UI::EpilogueScreen, "Game.UI", "EpilogueScreen", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, EpilogueScreen, Game::ISceneRoot);
    TARNIC_IMPLEMENTS(b, EpilogueScreen, Game::UI::IWindowListener);
    b.Field("epilogueJapanese", &EpilogueScreen::m_EpilogueJapanese);
    b.Field("epilogueEnglish", &EpilogueScreen::m_EpilogueEnglish);
    b.Field("pageParent", &EpilogueScreen::m_PageParent);
    b.Field("pageObjects", &EpilogueScreen::m_PageObjects);
    b.Field("skipButton", &EpilogueScreen::m_SkipButton);
    b.Field("data", &EpilogueScreen::m_Data, kTarnicFieldPrivate);
    b.Field("lead", &EpilogueScreen::m_Lead, kTarnicFieldPrivate);
    b.Field("typingInterval", &EpilogueScreen::m_TypingInterval, kTarnicFieldPrivate);
    b.Field("state", &EpilogueScreen::m_State, kTarnicFieldPrivate);
    b.Field("elapsed", &EpilogueScreen::m_Elapsed, kTarnicFieldPrivate);
    b.Field("camera", &EpilogueScreen::m_Camera, kTarnicFieldPrivate);
    b.Field("pageTime", &EpilogueScreen::m_PageTime, kTarnicFieldPrivate);
    b.Field("pageState", &EpilogueScreen::m_PageState, kTarnicFieldPrivate);
    b.Field("partColor", &EpilogueScreen::m_PartColor, kTarnicFieldPrivate);
    b.Field("pageIndex", &EpilogueScreen::m_PageIndex, kTarnicFieldPrivate);
    b.Field("quoteIndex", &EpilogueScreen::m_QuoteIndex, kTarnicFieldPrivate);
    b.Field("partIndex", &EpilogueScreen::m_PartIndex, kTarnicFieldPrivate);
    b.Field("typewriter", &EpilogueScreen::m_Typewriter, kTarnicFieldPrivate);
    b.Field("partGraphics", &EpilogueScreen::m_PartGraphics, kTarnicFieldPrivate);
    b.Field("partTransforms", &EpilogueScreen::m_PartTransforms, kTarnicFieldPrivate);
    b.Field("partPositions", &EpilogueScreen::m_PartPositions, kTarnicFieldPrivate);
    b.Field("textTimer", &EpilogueScreen::m_TextTimer, kTarnicFieldPrivate);
    b.Field("quote", &EpilogueScreen::m_Quote, kTarnicFieldPrivate);
    b.Field("window", &EpilogueScreen::m_Window, kTarnicFieldPrivate);
    b.Field("skipRect", &EpilogueScreen::m_SkipRect, kTarnicFieldPrivate);
    b.Field("skipArmed", &EpilogueScreen::m_SkipArmed, kTarnicFieldPrivate);
    b.Field("decorations", &EpilogueScreen::m_Decorations, kTarnicFieldPrivate);
    b.Field("pageCount", &EpilogueScreen::m_PageCount, kTarnicFieldPrivate);
    b.Field("textStarted", &EpilogueScreen::m_TextStarted, kTarnicFieldPrivate);
    TarnicAddConstructor<EpilogueScreen>(b);
    TARNIC_METHOD(b, EpilogueScreen, GetState);
    TARNIC_METHOD(b, EpilogueScreen, GetPageState);
    TARNIC_METHOD(b, EpilogueScreen, ResetPages);
    TARNIC_METHOD(b, EpilogueScreen, StepPage);
})
