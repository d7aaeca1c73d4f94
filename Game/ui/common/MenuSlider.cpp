#include "Game/ui/common/MenuSlider.h"

#include "Game/framework/math/Easing.h"
#include "Game/framework/ui/TypewriterText.h"
#include "Game/ui/common/IMenuPage.h"
#include "Game/ui/common/IScenePart.h"
#include "Game/ui/common/MenuText.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/UI/widgets/Slider.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"

namespace Game::UI {

using VorlaEngine::Vector2;

MenuSlider::MenuSlider()
    : closedFrameSize(0, 0), index(0), state(kClosed), timer(0), width(0), height(0), fullFrameSize(0, 0), fullWidth(0)
{
}

void MenuSlider::Init(int32_t rowIndex, Ref<IScenePart> busyOwner)
{
    holder = get_gameObject();
    index = rowIndex;
    owner = busyOwner;
    if (label)
        label->Init();
    slider = GetComponentInChildren<VorlaEngine::UI::Slider>(true);
    const Vector2 barSize = bar->get_sizeDelta();
    width = barSize.x;
    height = barSize.y;
    fullWidth = barSize.x;
    bar->set_sizeDelta(Vector2(0, 0));
    fullFrameSize = frame->get_sizeDelta();
    frame->set_sizeDelta(Vector2(0, 0));
    if (label) {
        const bool japanese = MenuIsJapanese();
        MenuSetFont(label->m_Text, japanese, japanese ? 22 : 18);
    }
}

void MenuSlider::Open(Ref<IMenuPage> receiver, int32_t textIndex, float delay)
{
    page = receiver;
    if (label)
        label->SetText(MenuLanguageText(textIndex));
    timer = -delay;
    SetWidth(0);
    frame->set_sizeDelta(closedFrameSize);
    state = kBarOpening;
    holder->SetActive(true);
}

void MenuSlider::ShowImmediate(Ref<IMenuPage> receiver, int32_t textIndex)
{
    page = receiver;
    if (label)
        label->SetTextImmediate(MenuLanguageText(textIndex));
    SetWidth(fullWidth);
    frame->set_sizeDelta(fullFrameSize);
    state = kOpen;
    holder->SetActive(true);
}

void MenuSlider::Close(float delay)
{
    if (state == kFrameClosing || state == kBarClosing || state == kClosed)
        return;
    state = kFrameClosing;
    timer = -delay;
    if (label)
        label->SetText(nullptr);
}

void MenuSlider::Hide()
{
    holder->SetActive(false);
}

bool MenuSlider::Update(float deltaTime)
{
    Animate(deltaTime);
    if (label)
        label->Update(deltaTime);
    return state != kClosed;
}

float MenuSlider::GetValue()
{
    return slider->get_value();
}

void MenuSlider::SetValue(float value)
{
    slider->set_value(value);
}

float MenuSlider::GetMaxValue()
{
    return slider->get_maxValue();
}

void MenuSlider::SetMaxValue(float value)
{
    slider->set_maxValue(value);
}

void MenuSlider::OnValueChanged(float value)
{
    if (owner->IsBusy())
        return;
    page->OnSlider(index, value);
}

void MenuSlider::Animate(float deltaTime)
{
    if (state == kOpen || state == kClosed)
        return;
    timer += deltaTime;
    if (timer < 0)
        return;
    if (timer < kStep) {
        const float t = timer / kStep;
        switch (state) {
        case kBarOpening:
            SetWidth(Easing::OutQuad(0, fullWidth, t));
            break;
        case kFrameOpening:
            frame->set_sizeDelta(Easing::EvaluateVector2(kFrameOpenEasing, closedFrameSize, fullFrameSize, t));
            break;
        case kFrameClosing:
            frame->set_sizeDelta(Easing::EvaluateVector2(kFrameCloseEasing, fullFrameSize, closedFrameSize, t));
            break;
        default:
            SetWidth(Easing::OutQuad(fullWidth, 0, t));
            break;
        }
        return;
    }
    const float carry = timer - kStep;
    timer = 0;
    switch (state) {
    case kBarOpening:
        SetWidth(fullWidth);
        if (label)
            label->Start(kTypeInterval, 0);
        state = kFrameOpening;
        break;
    case kFrameOpening:
        frame->set_sizeDelta(fullFrameSize);
        state = kOpen;
        break;
    case kFrameClosing:
        frame->set_sizeDelta(closedFrameSize);
        state = kBarClosing;
        break;
    default:
        width = 0;
        bar->set_sizeDelta(Vector2(0, 0));
        state = kClosed;
        break;
    }
    if (carry > kCarryMinimum)
        Animate(carry);
}

void MenuSlider::SetWidth(float value)
{
    width = value;
    bar->set_sizeDelta(Vector2(width, height));
}

} // namespace Game::UI

using Game::UI::MenuSlider;

TARNIC_DEFINE_CLASS(Game::UI::MenuSlider, "Game.UI", "MenuSlider", [](TarnicClassBuilder& b) {
    b.Field("closedFrameSize", &MenuSlider::closedFrameSize, kTarnicFieldPrivate);
    b.Field("bar", &MenuSlider::bar);
    b.Field("frame", &MenuSlider::frame);
    b.Field("label", &MenuSlider::label);
    b.Field("holder", &MenuSlider::holder, kTarnicFieldPrivate);
    b.Field("owner", &MenuSlider::owner, kTarnicFieldPrivate);
    b.Field("page", &MenuSlider::page, kTarnicFieldPrivate);
    b.Field("index", &MenuSlider::index, kTarnicFieldPrivate);
    b.Field("state", &MenuSlider::state, kTarnicFieldPrivate);
    b.Field("timer", &MenuSlider::timer, kTarnicFieldPrivate);
    b.Field("width", &MenuSlider::width, kTarnicFieldPrivate);
    b.Field("height", &MenuSlider::height, kTarnicFieldPrivate);
    b.Field("fullFrameSize", &MenuSlider::fullFrameSize, kTarnicFieldPrivate);
    b.Field("fullWidth", &MenuSlider::fullWidth, kTarnicFieldPrivate);
    b.Field("slider", &MenuSlider::slider, kTarnicFieldPrivate);
    TarnicAddConstructor<MenuSlider>(b);
    TARNIC_METHOD(b, MenuSlider, Init);
    TARNIC_METHOD(b, MenuSlider, Open);
    TARNIC_METHOD(b, MenuSlider, ShowImmediate);
    TARNIC_METHOD(b, MenuSlider, Close);
    TARNIC_METHOD(b, MenuSlider, Hide);
    TARNIC_METHOD(b, MenuSlider, IsAnimating);
    TARNIC_METHOD(b, MenuSlider, GetValue);
    TARNIC_METHOD(b, MenuSlider, SetValue);
    TARNIC_METHOD(b, MenuSlider, GetMaxValue);
    TARNIC_METHOD(b, MenuSlider, SetMaxValue);
    TARNIC_METHOD(b, MenuSlider, OnValueChanged);
})
