// What the menu pages do to every widget of a kind at once, and the numbers they share: the
// step between widgets opening one after another, the cues, and the command boxes'
// positions and texts.
#pragma once

#include <cstdint>

#include "Game/ui/common/IMenuPage.h"
#include "Platform/tarnic/TarnicArray.h"

namespace Game::UI {
namespace Pages {

// The step between widgets that open or close one after another (8 frames at 60 Hz).
inline constexpr float kStep = 0.133336f;
inline constexpr int32_t kEffectSheet = 0;
inline constexpr int32_t kDecideCue = 5;
inline constexpr int32_t kRefuseCue = 247;
// The reset-and-back pair (position, panel, title text, body text), and the single back.
inline constexpr int32_t kResetCommand[4] = {1, 0, 18, 24};
inline constexpr int32_t kBackCommand[4] = {2, 1, 19, 25};
inline constexpr int32_t kReturnCommand[4] = {0, 0, 20, 25};
inline constexpr int32_t kTopCommand[4] = {0, 0, 21, 26};

// Update on each; true when any is still shown or animating.
template <class T> bool UpdateAll(const Ref<Array<Ref<T>>>& widgets, float deltaTime)
{
    bool any = false;
    for (int32_t i = 0; i < widgets->get_Length(); ++i)
        any |= widgets[i]->Update(deltaTime);
    return any;
}

template <class T> bool AnyAnimating(const Ref<Array<Ref<T>>>& widgets)
{
    for (int32_t i = 0; i < widgets->get_Length(); ++i)
        if (widgets[i]->IsAnimating())
            return true;
    return false;
}

template <class T> void HideAll(const Ref<Array<Ref<T>>>& widgets)
{
    for (int32_t i = 0; i < widgets->get_Length(); ++i)
        widgets[i]->Hide();
}

// Caption i closes after (count - 1 - i) steps, the last one first.
template <class T> void CloseInReverse(const Ref<Array<Ref<T>>>& widgets)
{
    const int32_t count = widgets->get_Length();
    for (int32_t i = 0; i < count; ++i)
        widgets[i]->Close((count - 1 - i) * kStep);
}

// A command box through the owner: at once or animated.
inline void ShowCommandBox(IMenuOwner* owner, const int32_t (&box)[4], bool immediate)
{
    if (immediate)
        owner->ShowCommandImmediate(box[0], box[1], box[2], box[3]);
    else
        owner->ShowCommand(box[0], box[1], box[2], box[3]);
}

// Every command box away: at once or animated.
inline void CloseCommandBoxes(IMenuOwner* owner, bool immediate)
{
    if (immediate)
        owner->HideCommand(-1);
    else
        owner->CloseCommand(-1);
}

} // namespace Pages
} // namespace Game::UI
