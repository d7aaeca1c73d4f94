#include "Game/ui/common/UIWindow.h"

#include "Game/app/GameManager.h"
#include "Game/framework/core/GameConfig.h"
#include "Game/ui/common/IPanelDecoration.h"
#include "Game/ui/common/IWindowListener.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/UI/graphics/Text.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"

namespace Game::UI {

using VorlaEngine::Rect;
using VorlaEngine::RectTransform;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

UIWindow::UIWindow()
    : m_State(kClosed), m_Elapsed(0), m_FrameSize(0, 0), m_ButtonTransforms(Array<Ref<RectTransform>>::New(2)),
      m_ButtonRects(Array<Rect>::New(2)), m_Touched(-1), m_Armed(false), m_Single(false), m_DecideHome(0, 0, 0)
{
}

void UIWindow::Prepare(Ref<IWindowListener> listener)
{
    m_Object = get_gameObject();
    m_Transform = get_transform();
    m_Object->SetActive(false);
    message->set_enabled(false);
    cancelButton->SetActive(false);
    decideButton->SetActive(false);
    m_State = kClosed;
    m_Listener = listener;
    m_Decorations = GetComponentsInChildren<IPanelDecoration>(true);
    // Neighbouring corners run a quarter turn out of step.
    const float offsets[4][2] = {{0, 0}, {kQuarterTurn, 0}, {0, kQuarterTurn}, {kQuarterTurn, kQuarterTurn}};
    for (int32_t i = 0; i < 4 && i < m_Decorations->get_Length(); ++i)
        m_Decorations[i]->Init(offsets[i][0], offsets[i][1], 0);
    m_ButtonTransforms[kCancel] = cancelButton->GetComponent<RectTransform>();
    m_ButtonTransforms[kDecide] = decideButton->GetComponent<RectTransform>();
    const Vector2 home = m_ButtonTransforms[kDecide]->get_anchoredPosition();
    m_DecideHome = Vector3(home.x, home.y, 0);
    if (GameManager::GetStatics().SystemLanguage != GameManager::kLanguageJapanese) {
        if (Ref<VorlaEngine::Font> font = GameManager::GetNonJapaneseFont())
            message->set_font(font);
    }
}

void UIWindow::ShowMessage(int32_t index, bool immediate)
{
    Layout(index, immediate, false);
}

void UIWindow::ShowMessageSingle(int32_t index, bool immediate)
{
    Layout(index, immediate, true);
}

void UIWindow::Layout(int32_t index, bool immediate, bool single)
{
    m_Object->SetActive(true);
    const GameConfig::Dialog& entry = GameConfig::GetDialogs()[index];
    m_FrameSize = Vector2(entry.width, entry.height);
    m_Armed = false;
    m_Single = single;
    message->set_text(entry.message);
    if (immediate) {
        m_State = kOpen;
        m_Touched = -1;
        SetFrameSize(m_FrameSize.x, m_FrameSize.y);
        message->set_enabled(true);
        cancelButton->SetActive(!single);
        decideButton->SetActive(true);
        SetCornerAlphas(kCornerAlpha, kCornerHalfAlpha);
    } else {
        m_State = kWidening;
        m_Elapsed = 0;
        message->set_enabled(false);
        cancelButton->SetActive(false);
        decideButton->SetActive(false);
        HideDecorations();
    }
    const Vector2 decide = single ? Vector2(0, m_DecideHome.y) : Vector2(m_DecideHome.x, m_DecideHome.y);
    m_ButtonTransforms[kDecide]->set_anchoredPosition(decide);
    if (immediate)
        ComputeButtonRects();
}

void UIWindow::Close(bool immediate)
{
    message->set_enabled(false);
    cancelButton->SetActive(false);
    decideButton->SetActive(false);
    if (immediate) {
        m_State = kClosed;
        m_Object->SetActive(false);
    } else if (m_State != kClosed) {
        // A closed window stays closed: folding it would report it open for 0.3 s.
        m_State = kLowering;
        m_Elapsed = 0;
    }
}

void UIWindow::Update(float deltaTime)
{
    if (m_State == kClosed)
        return;
    Animate(deltaTime);
    if (m_State != kOpen)
        return;
    if (GameManager::IsTouching()) {
        if (!m_Armed)
            return;
        m_Touched = -1;
        // Alone, the decide button is the only target: the hidden cancel button's
        // rectangle would report a choice the notice does not offer.
        for (int32_t i = m_Single ? kDecide : kCancel; i <= kDecide; ++i) {
            if (GameManager::IsTouchInRect(m_ButtonRects[i], false)) {
                m_Touched = i;
                break;
            }
        }
        return;
    }
    m_Armed = true;
    if (m_Touched >= 0) {
        const int32_t chosen = m_Touched;
        m_Touched = -1;
        m_Listener->OnWindowButton(chosen);
    }
}

void UIWindow::Animate(float deltaTime)
{
    const float w = m_FrameSize.x;
    const float h = m_FrameSize.y;
    float leftOver = 0;
    m_Elapsed += deltaTime;
    switch (m_State) {
    case kWidening: {
        if (m_Elapsed < kWidenTime) {
            const float t = m_Elapsed / kWidenTime;
            SetFrameSize(w * t * t, kLineHeight);
        } else {
            SetFrameSize(w, kLineHeight);
            leftOver = m_Elapsed - kWidenTime;
            m_State = kHeightening;
            m_Elapsed = 0;
        }
        break;
    }
    case kHeightening: {
        if (m_Elapsed < kHeightenTime) {
            const float t = m_Elapsed / kHeightenTime;
            const float e = t * (2 - t);
            SetFrameSize(w, kLineHeight + (h - kLineHeight) * e);
            SetCornerAlphas(kCornerAlpha * e, kCornerAlpha - kCornerHalfAlpha * e);
        } else {
            SetFrameSize(w, h);
            SetCornerAlphas(kCornerAlpha, kCornerHalfAlpha);
            message->set_enabled(true);
            cancelButton->SetActive(!m_Single);
            decideButton->SetActive(true);
            ComputeButtonRects();
            m_State = kOpen;
            m_Touched = -1;
        }
        break;
    }
    case kLowering: {
        if (m_Elapsed < kHeightenTime) {
            const float t = m_Elapsed / kHeightenTime;
            const float e = t * t;
            SetFrameSize(w, h + (kLineHeight - h) * e);
            SetCornerAlphas(kCornerAlpha * (1 - e), kCornerAlpha - kCornerHalfAlpha * (1 - e));
        } else {
            SetFrameSize(w, kLineHeight);
            HideDecorations();
            leftOver = m_Elapsed - kHeightenTime;
            m_State = kNarrowing;
            m_Elapsed = 0;
        }
        break;
    }
    case kNarrowing: {
        if (m_Elapsed < kWidenTime) {
            const float t = 1 - m_Elapsed / kWidenTime;
            SetFrameSize(w * t * t, kLineHeight);
        } else {
            m_Object->SetActive(false);
            m_State = kClosed;
        }
        break;
    }
    default:
        break;
    }
    for (int32_t i = 0; i < m_Decorations->get_Length(); ++i)
        m_Decorations[i]->Scroll(deltaTime);
    if (leftOver > kCarryMinimum)
        Animate(leftOver);
}

void UIWindow::ComputeButtonRects()
{
    const float scale = m_Transform->get_localScale().x;
    for (int32_t i = 0; i < 2; ++i) {
        Ref<RectTransform> button = m_ButtonTransforms[i];
        const Vector3 world = button->get_position();
        const Vector2 size = button->get_sizeDelta();
        const float x = world.x / scale;
        const float y = world.y / scale;
        m_ButtonRects[i] = Rect(x - size.x / 2, y - size.y / 2, size.x, size.y);
    }
}

void UIWindow::SetFrameSize(float width, float height)
{
    windowFrame->set_sizeDelta(Vector2(width, height));
}

void UIWindow::SetCornerAlphas(float bright, float half)
{
    for (int32_t i = 0; i < 4 && i < m_Decorations->get_Length(); ++i)
        m_Decorations[i]->SetAlpha(i % 2 == 0 ? bright : half);
}

void UIWindow::HideDecorations()
{
    for (int32_t i = 0; i < m_Decorations->get_Length(); ++i)
        m_Decorations[i]->SetAlphaInGame(0);
}

} // namespace Game::UI

using Game::UI::IPanelDecoration;
using Game::UI::IWindowListener;
using Game::UI::UIWindow;

TARNIC_DEFINE_INTERFACE(Game::UI::IWindowListener, "Game.UI", "IWindowListener",
                        [](TarnicClassBuilder& b) { TARNIC_VIRTUAL_METHOD(b, IWindowListener, OnWindowButton); })
TARNIC_DEFINE_INTERFACE(Game::UI::IPanelDecoration, "Game.UI", "IPanelDecoration", [](TarnicClassBuilder& b) {
    TARNIC_VIRTUAL_METHOD(b, IPanelDecoration, Init);
    TARNIC_VIRTUAL_METHOD(b, IPanelDecoration, SetAlpha);
    TARNIC_VIRTUAL_METHOD(b, IPanelDecoration, SetAlphaInGame);
    TARNIC_VIRTUAL_METHOD(b, IPanelDecoration, GetAlpha);
    TARNIC_VIRTUAL_METHOD(b, IPanelDecoration, Scroll);
    TARNIC_VIRTUAL_METHOD(b, IPanelDecoration, SetVisible);
})
TARNIC_DEFINE_CLASS(Game::UI::UIWindow, "Game.UI", "UIWindow", [](TarnicClassBuilder& b) {
    b.Field("windowFrame", &UIWindow::windowFrame);
    b.Field("message", &UIWindow::message);
    b.Field("cancelButton", &UIWindow::cancelButton);
    b.Field("decideButton", &UIWindow::decideButton);
    b.Field("ownObject", &UIWindow::m_Object, kTarnicFieldPrivate);
    b.Field("ownTransform", &UIWindow::m_Transform, kTarnicFieldPrivate);
    b.Field("decorations", &UIWindow::m_Decorations, kTarnicFieldPrivate);
    b.Field("state", &UIWindow::m_State, kTarnicFieldPrivate);
    b.Field("elapsed", &UIWindow::m_Elapsed, kTarnicFieldPrivate);
    b.Field("frameSize", &UIWindow::m_FrameSize, kTarnicFieldPrivate);
    b.Field("buttonTransforms", &UIWindow::m_ButtonTransforms, kTarnicFieldPrivate);
    b.Field("buttonRects", &UIWindow::m_ButtonRects, kTarnicFieldPrivate);
    b.Field("touched", &UIWindow::m_Touched, kTarnicFieldPrivate);
    b.Field("armed", &UIWindow::m_Armed, kTarnicFieldPrivate);
    b.Field("listener", &UIWindow::m_Listener, kTarnicFieldPrivate);
    b.Field("single", &UIWindow::m_Single, kTarnicFieldPrivate);
    b.Field("decideHome", &UIWindow::m_DecideHome, kTarnicFieldPrivate);
    TarnicAddConstructor<UIWindow>(b);
    TARNIC_METHOD(b, UIWindow, Prepare);
    TARNIC_METHOD(b, UIWindow, ShowMessage);
    TARNIC_METHOD(b, UIWindow, ShowMessageSingle);
    TARNIC_METHOD(b, UIWindow, Close);
    TARNIC_METHOD(b, UIWindow, IsOpen);
})
