#include "Game/ui/common/CommandPanel.h"

#include <cmath>

#include "Game/framework/math/Easing.h"
#include "Game/framework/ui/TypewriterText.h"
#include "Game/ui/common/IBlinkGroup.h"
#include "Game/ui/common/IMenuPage.h"
#include "Game/ui/common/IPanelDecoration.h"
#include "Game/ui/common/MenuText.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/UI/graphics/Text.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"

namespace Game::UI {

using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

CommandPanel::CommandPanel()
    : index(0), state(kClosed), time(0), barWidth(0), barHeight(0), panelWidth(0), panelHeight(0)
{
}

float CommandPanel::OpenAlpha(int32_t shader) const
{
    return kShaderAlpha * std::pow(kShaderFalloff, static_cast<float>(shader));
}

void CommandPanel::Init(int32_t boxIndex)
{
    index = boxIndex;
    holder = get_gameObject();
    holderTransform = get_transform();
    holderTransform->set_localScale(Vector3(1, 1, 1));
    title->Init();
    body->Init();
    const Vector2 barSize = bar->get_sizeDelta();
    barWidth = barSize.x;
    barHeight = barSize.y;
    const Vector2 panelSize = panel->get_sizeDelta();
    panelWidth = panelSize.x;
    panelHeight = panelSize.y;
    shaders = GetComponentsInChildren<IPanelDecoration>(true);
    for (int32_t i = 0; i < shaders->get_Length(); ++i) {
        shaders[i]->Init(static_cast<float>(i) * kQuarterTurn, static_cast<float>(index) * kQuarterTurn, 0);
        shaders[i]->SetVisible(false);
    }
    blink = GetComponentInChildren<IBlinkGroup>(true);
    blink->Init();
    Ref<VorlaEngine::UI::Text> bodyText = body->m_Text;
    if (MenuIsJapanese())
        bodyText->set_fontSize(22);
    else
        MenuSetFont(bodyText, false, 18);
    holder->SetActive(false);
}

void CommandPanel::Open(Ref<IMenuPage> page, int32_t titleIndex, int32_t bodyIndex)
{
    owner = page;
    title->SetText(MenuLanguageText(titleIndex));
    title->Start(kTitleInterval, 0);
    body->SetText(MenuLanguageText(bodyIndex));
    time = 0;
    barWidth = 0;
    WriteBar();
    panelWidth = kPanelMargin;
    panelHeight = kCollapsedHeight;
    WritePanel();
    state = kBarGrowing;
    for (int32_t i = 0; i < shaders->get_Length(); ++i)
        shaders[i]->SetAlphaInGame(0);
    holder->SetActive(true);
}

void CommandPanel::ShowImmediate(Ref<IMenuPage> page, int32_t titleIndex, int32_t bodyIndex)
{
    owner = page;
    title->SetTextImmediate(MenuLanguageText(titleIndex));
    body->SetTextImmediate(MenuLanguageText(bodyIndex));
    barWidth = kFullBarWidth;
    WriteBar();
    panelWidth = kFullBarWidth + kPanelMargin;
    panelHeight = kOpenHeight;
    WritePanel();
    state = kOpen;
    for (int32_t i = 0; i < shaders->get_Length(); ++i)
        shaders[i]->SetAlphaInGame(OpenAlpha(i));
    holder->SetActive(true);
}

void CommandPanel::Close()
{
    if (state == kPanelShrinking || state == kBarShrinking || state == kClosed)
        return;
    state = kPanelShrinking;
    time = 0;
    title->StartErase(kTitleInterval, 0);
    body->SetText(nullptr);
    for (int32_t i = 0; i < shaders->get_Length(); ++i)
        shaders[i]->SetVisible(false);
}

void CommandPanel::Hide()
{
    state = kClosed;
    holder->SetActive(false);
}

bool CommandPanel::Update(float deltaTime)
{
    Animate(deltaTime);
    title->Update(deltaTime);
    body->Update(deltaTime);
    for (int32_t i = 0; i < shaders->get_Length(); ++i)
        shaders[i]->Scroll(deltaTime);
    blink->Update(deltaTime);
    return state != kClosed;
}

void CommandPanel::HandlePointerClick(Ref<VorlaEngine::EventSystems::PointerEventData>)
{
    if (state == kOpen)
        owner->OnButton(index);
}

Vector3 CommandPanel::GetLocalPosition()
{
    return holderTransform->get_localPosition();
}

void CommandPanel::SetLocalPosition(float x, float y, float z)
{
    holderTransform->set_localPosition(Vector3(x, y, z));
}

void CommandPanel::Animate(float deltaTime)
{
    if (state == kBodyTyping) {
        if (!body->IsRunning())
            state = kOpen;
        return;
    }
    if (state == kOpen || state == kClosed)
        return;
    time += deltaTime;
    const float t = time / kStep;
    const bool ended = time >= kStep;
    switch (state) {
    case kBarGrowing:
        barWidth = ended ? kFullBarWidth : Easing::OutQuad(0, kFullBarWidth, t);
        WriteBar();
        if (ended)
            state = kPanelGrowing;
        break;
    case kPanelGrowing:
        if (!ended) {
            panelHeight = Easing::OutQuad(kCollapsedHeight, kOpenHeight, t);
            for (int32_t i = 0; i < shaders->get_Length(); ++i)
                shaders[i]->SetAlpha(t * OpenAlpha(i));
        } else {
            for (int32_t i = 0; i < shaders->get_Length(); ++i)
                shaders[i]->SetAlpha(OpenAlpha(i));
            panelHeight = kOpenHeight;
            body->Start(kBodyInterval, 0);
            state = kBodyTyping;
        }
        WritePanel();
        break;
    case kPanelShrinking:
        if (!ended) {
            panelHeight = Easing::OutQuad(kOpenHeight, kCollapsedHeight, t);
            WritePanel();
        } else {
            // The height stays at its last eased value.
            barWidth = kFullBarWidth;
            WriteBar();
            state = kBarShrinking;
        }
        break;
    default:
        if (!ended) {
            barWidth = Easing::OutQuad(kFullBarWidth, 0, t);
            WriteBar();
        } else {
            bar->set_sizeDelta(Vector2(0, 0));
            panel->set_sizeDelta(Vector2(0, 0));
            state = kClosed;
            holder->SetActive(false);
        }
        break;
    }
    if (!ended)
        return;
    const float carry = time - kStep;
    time = 0;
    if (carry > kCarryMinimum)
        Animate(carry);
}

void CommandPanel::WriteBar()
{
    bar->set_sizeDelta(Vector2(barWidth, barHeight));
    panelWidth = barWidth + kPanelMargin;
    WritePanel();
}

void CommandPanel::WritePanel()
{
    panel->set_sizeDelta(Vector2(panelWidth, panelHeight));
}

} // namespace Game::UI

using Game::UI::CommandPanel;
using Game::UI::IBlinkGroup;
using Game::UI::IMenuOwner;
using Game::UI::IMenuPage;

TARNIC_DEFINE_INTERFACE(Game::UI::IMenuPage, "Game.UI", "IMenuPage", [](TarnicClassBuilder& b) {
    TARNIC_VIRTUAL_METHOD(b, IMenuPage, Init);
    TARNIC_VIRTUAL_METHOD(b, IMenuPage, Exit);
    TARNIC_VIRTUAL_METHOD(b, IMenuPage, Update);
    TARNIC_VIRTUAL_METHOD(b, IMenuPage, Open);
    TARNIC_VIRTUAL_METHOD(b, IMenuPage, Close);
    TARNIC_VIRTUAL_METHOD(b, IMenuPage, OnButton);
    TARNIC_VIRTUAL_METHOD(b, IMenuPage, OnSlider);
    TARNIC_VIRTUAL_METHOD(b, IMenuPage, IsBusy);
})
TARNIC_DEFINE_INTERFACE(Game::UI::IMenuOwner, "Game.UI", "IMenuOwner", [](TarnicClassBuilder& b) {
    TARNIC_VIRTUAL_METHOD(b, IMenuOwner, Back);
    TARNIC_VIRTUAL_METHOD(b, IMenuOwner, ShowCommand);
    TARNIC_VIRTUAL_METHOD(b, IMenuOwner, CloseCommand);
    TARNIC_VIRTUAL_METHOD(b, IMenuOwner, ShowCommandImmediate);
    TARNIC_VIRTUAL_METHOD(b, IMenuOwner, HideCommand);
})
TARNIC_DEFINE_INTERFACE(Game::UI::IBlinkGroup, "Game.UI", "IBlinkGroup", [](TarnicClassBuilder& b) {
    TARNIC_VIRTUAL_METHOD(b, IBlinkGroup, Init);
    TARNIC_VIRTUAL_METHOD(b, IBlinkGroup, StartBlink);
    TARNIC_VIRTUAL_METHOD(b, IBlinkGroup, StopBlink);
    TARNIC_VIRTUAL_METHOD(b, IBlinkGroup, Update);
})
TARNIC_DEFINE_CLASS(Game::UI::CommandPanel, "Game.UI", "CommandPanel", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, CommandPanel, VorlaEngine::EventSystems::IPointerClickTarget);
    b.Field("bar", &CommandPanel::bar);
    b.Field("panel", &CommandPanel::panel);
    b.Field("title", &CommandPanel::title);
    b.Field("body", &CommandPanel::body);
    b.Field("holder", &CommandPanel::holder, kTarnicFieldPrivate);
    b.Field("holderTransform", &CommandPanel::holderTransform, kTarnicFieldPrivate);
    b.Field("owner", &CommandPanel::owner, kTarnicFieldPrivate);
    b.Field("index", &CommandPanel::index, kTarnicFieldPrivate);
    b.Field("state", &CommandPanel::state, kTarnicFieldPrivate);
    b.Field("time", &CommandPanel::time, kTarnicFieldPrivate);
    b.Field("barWidth", &CommandPanel::barWidth, kTarnicFieldPrivate);
    b.Field("barHeight", &CommandPanel::barHeight, kTarnicFieldPrivate);
    b.Field("panelWidth", &CommandPanel::panelWidth, kTarnicFieldPrivate);
    b.Field("panelHeight", &CommandPanel::panelHeight, kTarnicFieldPrivate);
    b.Field("shaders", &CommandPanel::shaders, kTarnicFieldPrivate);
    b.Field("blink", &CommandPanel::blink, kTarnicFieldPrivate);
    TarnicAddConstructor<CommandPanel>(b);
    TARNIC_METHOD(b, CommandPanel, Init);
    TARNIC_METHOD(b, CommandPanel, Open);
    TARNIC_METHOD(b, CommandPanel, ShowImmediate);
    TARNIC_METHOD(b, CommandPanel, Close);
    TARNIC_METHOD(b, CommandPanel, Hide);
    TARNIC_METHOD(b, CommandPanel, GetLocalPosition);
    TARNIC_METHOD(b, CommandPanel, SetLocalPosition);
})
