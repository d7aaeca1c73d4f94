#include "Game/ui/common/HeadingLabel.h"

#include <algorithm>

#include "Game/framework/math/Easing.h"
#include "Game/framework/ui/TypewriterText.h"
#include "Game/ui/common/MenuText.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/UI/graphics/Graphic.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"

namespace Game::UI {

using VorlaEngine::Vector2;

float MenuEraseInterval(float interval, float span, int32_t steps)
{
    return std::min(interval, span / static_cast<float>(steps));
}

HeadingLabel::HeadingLabel() : state(kClosed), time(0), width(0), height(0), fullWidth(0) {}

void HeadingLabel::Init()
{
    bar = GetComponentInChildren<VorlaEngine::UI::Graphic>(true)->get_rectTransform();
    typewriter = GetComponentInChildren<TypewriterText>(true);
    typewriter->Init();
    const Vector2 size = bar->get_sizeDelta();
    width = size.x;
    height = size.y;
    fullWidth = size.x;
}

void HeadingLabel::Open(int32_t textIndex, float delay)
{
    typewriter->SetText(MenuLanguageTextOrNone(textIndex));
    SetWidth(0);
    state = kOpening;
    time = -delay;
}

void HeadingLabel::Close(float delay)
{
    state = kClosing;
    time = -delay;
    // The typewriter counts the text's closing code-0 character; the erase takes no
    // longer than the bar step: 2n + 2 intervals for n characters.
    const int32_t characters = std::max(typewriter->GetLength() - 1, 0);
    typewriter->StartErase(MenuEraseInterval(kTypeInterval, kBarStep, 2 * characters + 2), 0);
}

void HeadingLabel::ShowImmediate(int32_t textIndex)
{
    typewriter->SetTextImmediate(MenuLanguageTextOrNone(textIndex));
    SetWidth(fullWidth);
    state = kOpen;
}

void HeadingLabel::Hide()
{
    typewriter->SetText(nullptr);
    SetWidth(0);
}

bool HeadingLabel::Update(float deltaTime)
{
    Animate(deltaTime);
    typewriter->Update(deltaTime);
    return state != kClosed;
}

void HeadingLabel::Animate(float deltaTime)
{
    if (state != kOpening && state != kClosing)
        return;
    time += deltaTime;
    if (time < 0)
        return;
    if (time < kBarStep) {
        const float t = time / kBarStep;
        SetWidth(state == kOpening ? Easing::OutQuad(0, fullWidth, t) : Easing::InQuad(fullWidth, 0, t));
        return;
    }
    const float carry = time - kBarStep;
    time = 0;
    if (state == kOpening) {
        SetWidth(fullWidth);
        typewriter->Start(kTypeInterval, 0);
        state = kOpen;
    } else {
        SetWidth(0);
        state = kClosed;
    }
    if (carry > kCarryMinimum)
        Animate(carry);
}

void HeadingLabel::SetWidth(float value)
{
    width = value;
    bar->set_sizeDelta(Vector2(width, height));
}

} // namespace Game::UI

using Game::UI::HeadingLabel;

TARNIC_DEFINE_CLASS(Game::UI::HeadingLabel, "Game.UI", "HeadingLabel", [](TarnicClassBuilder& b) {
    b.Field("bar", &HeadingLabel::bar, kTarnicFieldPrivate);
    b.Field("typewriter", &HeadingLabel::typewriter, kTarnicFieldPrivate);
    b.Field("state", &HeadingLabel::state, kTarnicFieldPrivate);
    b.Field("time", &HeadingLabel::time, kTarnicFieldPrivate);
    b.Field("width", &HeadingLabel::width, kTarnicFieldPrivate);
    b.Field("height", &HeadingLabel::height, kTarnicFieldPrivate);
    b.Field("fullWidth", &HeadingLabel::fullWidth, kTarnicFieldPrivate);
    TarnicAddConstructor<HeadingLabel>(b);
    TARNIC_METHOD(b, HeadingLabel, Init);
    TARNIC_METHOD(b, HeadingLabel, Open);
    TARNIC_METHOD(b, HeadingLabel, Close);
    TARNIC_METHOD(b, HeadingLabel, ShowImmediate);
    TARNIC_METHOD(b, HeadingLabel, Hide);
    TARNIC_METHOD(b, HeadingLabel, IsAnimating);
})
