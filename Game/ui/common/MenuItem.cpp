#include "Game/ui/common/MenuItem.h"

#include <algorithm>
#include <cmath>

#include "Game/framework/math/Easing.h"
#include "Game/framework/ui/TextLetterSpacing.h"
#include "Game/framework/ui/TypewriterText.h"
#include "Game/ui/common/HeadingLabel.h"
#include "Game/ui/common/IBlinkGroup.h"
#include "Game/ui/common/IMenuPage.h"
#include "Game/ui/common/IPanelDecoration.h"
#include "Game/ui/common/MenuText.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/UI/graphics/Image.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"

namespace Game::UI {

using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

MenuItem::MenuItem()
    : jpLayout(0, 0, 21), enLayout(0, 0, 16), subLabelAtOnce(false), index(0), state(kClosed), timer(0), fadeTimer(0),
      width(0), height(0), fullWidth(0), hasBlink(false)
{
}

void MenuItem::Init(int32_t itemIndex)
{
    holder = get_gameObject();
    index = itemIndex;
    imageRect = image->get_rectTransform();
    label->Init();
    if (subLabel)
        subLabel->Init();
    const Vector2 size = imageRect->get_sizeDelta();
    fullWidth = size.x;
    height = size.y;
    imageRect->set_sizeDelta(Vector2(0, 0));
    onSprite = image->get_sprite();
    shaders = GetComponentsInChildren<IPanelDecoration>(true);
    for (int32_t i = 0; i < shaders->get_Length(); ++i) {
        shaders[i]->Init(static_cast<float>(i) * kQuarterTurn, static_cast<float>(index) * kQuarterTurn, 0);
        shaders[i]->SetVisible(false);
    }
    blink = GetComponentInChildren<IBlinkGroup>(true);
    if (blink) {
        blink->Init();
        hasBlink = true;
    }
    if (!subLabel)
        return;
    const bool japanese = MenuIsJapanese();
    const Vector3 layout = japanese ? jpLayout : enLayout;
    MenuSetFont(subLabel->m_Text, japanese, static_cast<int32_t>(layout.z));
    if (Ref<TextLetterSpacing> spacing = subLabel->GetComponent<TextLetterSpacing>()) {
        spacing->SetSpacing(layout.y);
        Ref<VorlaEngine::Transform> line = subLabel->get_transform();
        const Vector3 position = line->get_localPosition();
        line->set_localPosition(Vector3(layout.x, position.y, position.z));
    }
}

void MenuItem::ShowImmediate(Ref<IMenuPage> page, int32_t titleIndex, int32_t subIndex)
{
    owner = page;
    // Index 0 leaves the title empty.
    if (titleIndex == 0)
        label->SetText(nullptr);
    else
        label->SetTextImmediate(MenuLanguageText(titleIndex));
    if (subLabel)
        subLabel->SetTextImmediate(MenuLanguageText(subIndex));
    SetWidth(fullWidth);
    for (int32_t i = 0; i < shaders->get_Length(); ++i)
        shaders[i]->SetAlphaInGame(kShaderAlpha * std::pow(kShaderFalloff, static_cast<float>(i)));
    state = kOpen;
    holder->SetActive(true);
}

void MenuItem::Open(Ref<IMenuPage> page, int32_t titleIndex, int32_t subIndex, float delay)
{
    owner = page;
    label->SetText(MenuLanguageText(titleIndex));
    label->Start(kTypeInterval, delay);
    if (subLabel)
        subLabel->SetText(MenuLanguageText(subIndex));
    timer = -delay;
    SetWidth(0);
    state = kOpening;
    for (int32_t i = 0; i < shaders->get_Length(); ++i)
        shaders[i]->SetAlphaInGame(0);
    holder->SetActive(true);
}

void MenuItem::Close(float delay)
{
    if (state != kOpen)
        return;
    timer = -delay;
    fadeTimer = 0;
    state = kFadingOut;
    const int32_t characters = std::max(label->GetLength() - 1, 0);
    label->StartErase(MenuEraseInterval(kTypeInterval, kStep, characters + 1), delay);
    if (subLabel)
        subLabel->SetText(nullptr);
}

void MenuItem::Hide()
{
    holder->SetActive(false);
}

void MenuItem::SetSelected(bool selected)
{
    image->set_sprite(selected ? onSprite : offSprite);
}

bool MenuItem::Update(float deltaTime)
{
    Animate(deltaTime);
    label->Update(deltaTime);
    if (subLabel)
        subLabel->Update(deltaTime);
    for (int32_t i = 0; i < shaders->get_Length(); ++i)
        shaders[i]->Scroll(deltaTime);
    if (hasBlink)
        blink->Update(deltaTime);
    return state != kClosed;
}

void MenuItem::HandlePointerClick(Ref<VorlaEngine::EventSystems::PointerEventData>)
{
    owner->OnButton(index);
    if (hasBlink)
        blink->StopBlink();
}

void MenuItem::Animate(float deltaTime)
{
    float carry = 0;
    switch (state) {
    case kOpening:
        timer += deltaTime;
        if (timer < 0)
            return;
        if (timer < kStep) {
            SetWidth(Easing::OutQuad(0, fullWidth, timer / kStep));
            return;
        }
        carry = timer - kStep;
        timer = 0;
        SetWidth(fullWidth);
        if (subLabel) {
            if (subLabelAtOnce)
                subLabel->SetTextImmediate(nullptr);
            else
                subLabel->Start(kTypeInterval, 0);
        }
        fadeTimer = 0;
        state = kFadingIn;
        break;
    case kFadingIn:
        fadeTimer += deltaTime;
        if (fadeTimer < kStep) {
            SetShaderAlpha(fadeTimer / kStep);
            return;
        }
        carry = fadeTimer - kStep;
        SetShaderAlpha(1);
        state = kOpen;
        break;
    case kFadingOut:
        fadeTimer += deltaTime;
        if (fadeTimer < kStep) {
            SetShaderAlpha(1 - fadeTimer / kStep);
            return;
        }
        carry = fadeTimer - kStep;
        SetShaderAlpha(0);
        state = kWaiting;
        break;
    case kWaiting:
        timer += deltaTime;
        if (timer < 0)
            return;
        carry = timer;
        timer = 0;
        for (int32_t i = 0; i < shaders->get_Length(); ++i)
            shaders[i]->SetVisible(false);
        state = kClosing;
        break;
    case kClosing:
        timer += deltaTime;
        if (timer < kStep) {
            SetWidth(Easing::InQuad(fullWidth, 0, timer / kStep));
            return;
        }
        timer = 0;
        imageRect->set_sizeDelta(Vector2(0, 0));
        width = 0;
        state = kClosed;
        return;
    default:
        return;
    }
    if (carry > kCarryMinimum)
        Animate(carry);
}

void MenuItem::SetWidth(float value)
{
    width = value;
    imageRect->set_sizeDelta(Vector2(width, height));
}

void MenuItem::SetShaderAlpha(float x)
{
    for (int32_t i = 0; i < shaders->get_Length(); ++i)
        shaders[i]->SetAlpha(kShaderAlpha * x * std::pow(kShaderFalloff, static_cast<float>(i)));
}

} // namespace Game::UI

using Game::UI::MenuItem;

TARNIC_DEFINE_CLASS(Game::UI::MenuItem, "Game.UI", "MenuItem", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, MenuItem, VorlaEngine::EventSystems::IPointerClickTarget);
    b.Field("image", &MenuItem::image);
    b.Field("label", &MenuItem::label);
    b.Field("subLabel", &MenuItem::subLabel);
    b.Field("offSprite", &MenuItem::offSprite);
    b.Field("jpLayout", &MenuItem::jpLayout);
    b.Field("enLayout", &MenuItem::enLayout);
    b.Field("subLabelAtOnce", &MenuItem::subLabelAtOnce);
    b.Field("holder", &MenuItem::holder, kTarnicFieldPrivate);
    b.Field("owner", &MenuItem::owner, kTarnicFieldPrivate);
    b.Field("imageRect", &MenuItem::imageRect, kTarnicFieldPrivate);
    b.Field("onSprite", &MenuItem::onSprite, kTarnicFieldPrivate);
    b.Field("index", &MenuItem::index, kTarnicFieldPrivate);
    b.Field("state", &MenuItem::state, kTarnicFieldPrivate);
    b.Field("timer", &MenuItem::timer, kTarnicFieldPrivate);
    b.Field("fadeTimer", &MenuItem::fadeTimer, kTarnicFieldPrivate);
    b.Field("width", &MenuItem::width, kTarnicFieldPrivate);
    b.Field("height", &MenuItem::height, kTarnicFieldPrivate);
    b.Field("fullWidth", &MenuItem::fullWidth, kTarnicFieldPrivate);
    b.Field("shaders", &MenuItem::shaders, kTarnicFieldPrivate);
    b.Field("hasBlink", &MenuItem::hasBlink, kTarnicFieldPrivate);
    b.Field("blink", &MenuItem::blink, kTarnicFieldPrivate);
    TarnicAddConstructor<MenuItem>(b);
    TARNIC_METHOD(b, MenuItem, Init);
    TARNIC_METHOD(b, MenuItem, ShowImmediate);
    TARNIC_METHOD(b, MenuItem, Open);
    TARNIC_METHOD(b, MenuItem, Close);
    TARNIC_METHOD(b, MenuItem, Hide);
    TARNIC_METHOD(b, MenuItem, SetSelected);
    TARNIC_METHOD(b, MenuItem, IsAnimating);
})
