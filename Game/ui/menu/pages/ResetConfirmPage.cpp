#include "Game/ui/menu/pages/ResetConfirmPage.h"

#include "Game/app/GameManager.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/save/SaveData.h"
#include "Game/framework/ui/TextLetterSpacing.h"
#include "Game/framework/ui/TypewriterText.h"
#include "Game/ui/common/HeadingLabel.h"
#include "Game/ui/common/IPageSwitcher.h"
#include "Game/ui/common/MenuItem.h"
#include "Game/ui/common/MenuText.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"
#include "Scripting/VorlaEngine/ui/Canvas.h"

namespace Game::UI {

using VorlaEngine::Vector2;

ResetConfirmPage::ResetConfirmPage()
    : closedSize(0, 0), closedBarSize(44, 0), timer(0), state(kClosed), fullSizeA(0, 0), fullSizeB(0, 0),
      fullBarSize(0, 0)
{
}

void ResetConfirmPage::Init(Ref<IMenuOwner> owner)
{
    menu = owner;
    pageCanvas = GetComponent<VorlaEngine::Canvas>();
    heading = GetComponentInChildren<HeadingLabel>(true);
    heading->Init();
    heading->Hide();
    item = GetComponentInChildren<MenuItem>(true);
    item->Init(1);
    item->Hide();
    message->Init();
    const bool japanese = MenuIsJapanese();
    MenuSetFont(message->m_Text, japanese, message->m_Text->get_fontSize());
    if (Ref<TextLetterSpacing> spacing = message->GetComponent<TextLetterSpacing>())
        spacing->SetSpacing(japanese ? -5.0f : 0.0f);
    message->SetText(MenuLanguageText(kMessageText));
    fullSizeA = pieceA->get_sizeDelta();
    fullSizeB = pieceB->get_sizeDelta();
    fullBarSize = bars[0]->get_sizeDelta();
}

void ResetConfirmPage::SizePieces(Vector2 a, Vector2 b, Vector2 bar)
{
    pieceA->set_sizeDelta(a);
    pieceB->set_sizeDelta(b);
    for (int32_t i = 0; i < bars->get_Length(); ++i)
        bars[i]->set_sizeDelta(bar);
}

void ResetConfirmPage::Open(bool immediate)
{
    pageCanvas->set_enabled(true);
    if (immediate) {
        heading->ShowImmediate(0);
        SizePieces(fullSizeA, fullSizeB, fullBarSize);
        // Shown at once the page still offers its item and message, not a dead end.
        item->ShowImmediate(this, 0, kItemText);
        message->SetTextImmediate(nullptr);
        state = kOpen;
        menu->ShowCommandImmediate(0, 0, 20, 25);
        return;
    }
    heading->Open(0, 0);
    SizePieces(closedSize, closedSize, closedBarSize);
    timer = 0;
    state = kOpening;
    menu->ShowCommand(0, 0, 20, 25);
}

void ResetConfirmPage::Close(bool immediate)
{
    if (immediate) {
        pageCanvas->set_enabled(false);
        heading->Hide();
        menu->HideCommand(-1);
        message->SetText(nullptr);
        item->Hide();
        state = kClosed;
        return;
    }
    heading->Close(0);
    message->StartErase(kEraseInterval, 0);
    item->Close(0);
    menu->CloseCommand(-1);
    // From opening the closing starts where the timer is, part-way.
    state = kClosing;
}

void ResetConfirmPage::SwitchPage(int32_t page)
{
    IPageSwitcher* switcher = dynamic_cast<IPageSwitcher*>(menu.Get());
    if (!switcher) {
        VorlaEngine::Debug::LogError(tarnic_string_new("ResetConfirmPage: the owner cannot switch pages"));
        return;
    }
    switcher->SwitchPage(page, false);
}

void ResetConfirmPage::OnButton(int32_t button)
{
    if (button == 1) {
        GameManager::GetSaveData()->Reset();
        GameManager::Save();
        SwitchPage(kTopPage);
        GameManager::PlaySound(kEffectSheet, kDecideCue);
    } else if (button == 0) {
        SwitchPage(kExtrasPage);
        GameManager::PlaySound(kEffectSheet, kBackCue);
    }
}

void ResetConfirmPage::DriftBand(int32_t band, float deltaY)
{
    Ref<VorlaEngine::RectTransform> rect = bands[band];
    Vector2 position = rect->get_anchoredPosition();
    position.y += deltaY;
    // The bands repeat every 38.5 units: wrapping by exactly that keeps their phase.
    if (position.y > kBandPeriod / 2)
        position.y -= kBandPeriod;
    else if (position.y < -kBandPeriod / 2)
        position.y += kBandPeriod;
    rect->set_anchoredPosition(position);
}

bool ResetConfirmPage::Update(float dt)
{
    if (!pageCanvas->get_enabled())
        return false;
    Animate(dt);
    DriftBand(0, kBandSpeed * dt);
    DriftBand(1, -kBandSpeed * dt);
    message->Update(dt);
    const bool headingShown = heading->Update(dt);
    const bool itemShown = item->Update(dt);
    if (state == kClosed && !headingShown && !itemShown)
        pageCanvas->set_enabled(false);
    return itemShown;
}

void ResetConfirmPage::Animate(float dt)
{
    if (state != kOpening && state != kClosing)
        return;
    timer += dt;
    if (timer < 0)
        return;
    const bool opening = state == kOpening;
    if (timer < kStep) {
        const float e = Easing::OutQuad(0, 1, timer / kStep);
        const Vector2 a =
            opening ? Easing::LerpVector2(closedSize, fullSizeA, e) : Easing::LerpVector2(fullSizeA, closedSize, e);
        const Vector2 b =
            opening ? Easing::LerpVector2(closedSize, fullSizeB, e) : Easing::LerpVector2(fullSizeB, closedSize, e);
        const Vector2 bar = opening ? Easing::LerpVector2(closedBarSize, fullBarSize, e)
                                    : Easing::LerpVector2(fullBarSize, closedBarSize, e);
        SizePieces(a, b, bar);
        return;
    }
    if (opening) {
        SizePieces(fullSizeA, fullSizeB, fullBarSize);
        item->subLabelAtOnce = true;
        // The time past the step is already spent by the item.
        item->Open(this, 0, kItemText, kStep - timer);
        message->SetTextImmediate(nullptr);
        timer = 0;
        state = kOpen;
    } else {
        SizePieces(closedSize, closedSize, closedBarSize);
        state = kClosed;
    }
}

} // namespace Game::UI

using Game::UI::IMenuPage;
using Game::UI::IPageSwitcher;
using Game::UI::ResetConfirmPage;

TARNIC_DEFINE_INTERFACE(Game::UI::IPageSwitcher, "Game.UI", "IPageSwitcher",
                        [](TarnicClassBuilder& b) { TARNIC_VIRTUAL_METHOD(b, IPageSwitcher, SwitchPage); })

TARNIC_DEFINE_CLASS(Game::UI::ResetConfirmPage, "Game.UI", "ResetConfirmPage", [](TarnicClassBuilder& b) {
    typedef ResetConfirmPage C;
    TARNIC_IMPLEMENTS(b, C, IMenuPage);
    b.Field("closedSize", &C::closedSize, kTarnicFieldPrivate);
    b.Field("closedBarSize", &C::closedBarSize, kTarnicFieldPrivate);
    b.Field("pieceA", &C::pieceA);
    b.Field("pieceB", &C::pieceB);
    b.Field("bars", &C::bars);
    b.Field("bands", &C::bands);
    b.Field("message", &C::message);
    b.Field("menu", &C::menu, kTarnicFieldPrivate);
    b.Field("pageCanvas", &C::pageCanvas, kTarnicFieldPrivate);
    b.Field("heading", &C::heading, kTarnicFieldPrivate);
    b.Field("item", &C::item, kTarnicFieldPrivate);
    b.Field("timer", &C::timer, kTarnicFieldPrivate);
    b.Field("state", &C::state, kTarnicFieldPrivate);
    b.Field("fullSizeA", &C::fullSizeA, kTarnicFieldPrivate);
    b.Field("fullSizeB", &C::fullSizeB, kTarnicFieldPrivate);
    b.Field("fullBarSize", &C::fullBarSize, kTarnicFieldPrivate);
    TarnicAddConstructor<C>(b);
})
