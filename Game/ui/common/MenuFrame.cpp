#include "Game/ui/common/MenuFrame.h"

#include <algorithm>

#include "Game/framework/math/Easing.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/UI/graphics/Graphic.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"

namespace Game::UI {

using VorlaEngine::Color;
using VorlaEngine::RectTransform;
using VorlaEngine::Vector2;
using VorlaEngine::UI::Graphic;

MenuFrame::MenuFrame() : fullSizes(Array<Vector2>::New(kPaneCount)), state(kIdle), timer(0), progress(0)
{
    const Vector2 sizes[kPaneCount] = {Vector2(0, 0),     Vector2(320, 1136), Vector2(320, 1136),
                                       Vector2(640, 568), Vector2(640, 568),  Vector2(320, 1136)};
    for (int32_t i = 0; i < kPaneCount; ++i)
        fullSizes[i] = sizes[i];
}

void MenuFrame::Init()
{
    graphics = GetComponentsInChildren<Graphic>(true);
    const int32_t count = graphics->get_Length();
    rects = Array<Ref<RectTransform>>::New(count);
    for (int32_t i = 0; i < count; ++i)
        rects[i] = graphics[i]->get_rectTransform();
    SetFullSizes();
}

void MenuFrame::Cover(bool immediate)
{
    SetEnabled(true);
    SetFullSizes();
    if (immediate) {
        progress = 1;
        state = kIdle;
    } else {
        timer = 0;
        progress = 0;
        state = kClosing;
    }
}

void MenuFrame::Reveal(bool immediate)
{
    if (immediate) {
        SetEnabled(false);
        SetAllSizes(Vector2(0, 0));
        progress = 1;
        state = kIdle;
    } else {
        SetEnabled(true);
        SetFullSizes();
        timer = 0;
        progress = 0;
        state = kOpening;
    }
}

void MenuFrame::Update(float deltaTime)
{
    if (state == kIdle)
        return;
    timer += deltaTime;
    if (timer < kAnimationTime) {
        const float t = timer / kAnimationTime;
        progress = state == kOpening ? Easing::InCubic(0, 1, t) : Easing::Linear(1, 0, t);
        ApplyOpening(kOpenWidth * progress);
        return;
    }
    // Either way the frame rests at progress 1: revealed with its graphics off, or covered.
    progress = 1;
    if (state == kOpening)
        SetEnabled(false);
    else
        SetFullSizes();
    state = kIdle;
}

void MenuFrame::SetProgress(float value)
{
    progress = value;
    ApplyOpening(kOpenWidth * Easing::InCubic(0, 1, value));
}

void MenuFrame::ApplyOpening(float w)
{
    const int32_t count = std::min(rects->get_Length(), kMovingPanes);
    for (int32_t i = 0; i < count; ++i) {
        const Vector2 full = fullSizes[i];
        Vector2 size(w, w);
        if (i == 1 || i == 2)
            size = Vector2(full.x - w / 2, full.y);
        else if (i == 3 || i == 4)
            size = Vector2(full.x, full.y - w / 2);
        rects[i]->set_sizeDelta(size);
    }
}

float MenuFrame::GetAlpha()
{
    return graphics[0]->get_color().a;
}

void MenuFrame::SetAlpha(float alpha)
{
    const Color base = graphics[0]->get_color();
    const Color color(base.r, base.g, base.b, alpha);
    const int32_t count = std::min(graphics->get_Length(), kMovingPanes);
    for (int32_t i = 0; i < count; ++i)
        graphics[i]->set_color(color);
}

bool MenuFrame::IsVisible()
{
    return graphics[0]->get_enabled();
}

void MenuFrame::SetVisible(bool visible)
{
    graphics[0]->set_enabled(visible);
}

void MenuFrame::SetEnabled(bool enabled)
{
    for (int32_t i = 0; i < graphics->get_Length(); ++i)
        graphics[i]->set_enabled(enabled);
}

void MenuFrame::SetFullSizes()
{
    const int32_t count = std::min(rects->get_Length(), kPaneCount);
    for (int32_t i = 0; i < count; ++i)
        rects[i]->set_sizeDelta(fullSizes[i]);
}

void MenuFrame::SetAllSizes(Vector2 size)
{
    for (int32_t i = 0; i < rects->get_Length(); ++i)
        rects[i]->set_sizeDelta(size);
}

} // namespace Game::UI

using Game::UI::MenuFrame;

TARNIC_DEFINE_CLASS(Game::UI::MenuFrame, "Game.UI", "MenuFrame", [](TarnicClassBuilder& b) {
    b.Field("fullSizes", &MenuFrame::fullSizes, kTarnicFieldPrivate);
    b.Field("graphics", &MenuFrame::graphics, kTarnicFieldPrivate);
    b.Field("rects", &MenuFrame::rects, kTarnicFieldPrivate);
    b.Field("state", &MenuFrame::state, kTarnicFieldPrivate);
    b.Field("timer", &MenuFrame::timer, kTarnicFieldPrivate);
    b.Field("progress", &MenuFrame::progress, kTarnicFieldPrivate);
    TarnicAddConstructor<MenuFrame>(b);
    TARNIC_METHOD(b, MenuFrame, Init);
    TARNIC_METHOD(b, MenuFrame, Cover);
    TARNIC_METHOD(b, MenuFrame, Reveal);
    TARNIC_METHOD(b, MenuFrame, SetProgress);
    TARNIC_METHOD(b, MenuFrame, GetProgress);
    TARNIC_METHOD(b, MenuFrame, IsAnimating);
    TARNIC_METHOD(b, MenuFrame, GetAlpha);
    TARNIC_METHOD(b, MenuFrame, SetAlpha);
    TARNIC_METHOD(b, MenuFrame, IsVisible);
    TARNIC_METHOD(b, MenuFrame, SetVisible);
})
