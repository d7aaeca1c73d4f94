// Game.UI.MenuFrame: a screen cover of UI graphics that opens like an iris: the central
// square (pane 0) grows while the left and right bars (1, 2) and the top and bottom bars
// (3, 4) shrink by half of its width; pane 5 keeps its size. Reveal opens the view (0.25 s,
// then every graphic off), Cover closes it (0.25 s, then every pane at full size, the
// square 0 by 0). Its owner calls Update every frame. Panes beyond the six sizes keep
// theirs; fewer than five graphics leave the missing panes alone.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Vector2.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class RectTransform;
namespace UI {
class Graphic;
}
} // namespace VorlaEngine

namespace Game::UI {

class MenuFrame : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(MenuFrame, VorlaEngine::ScriptBehaviour)

    enum State : int32_t
    {
        kIdle = 0,
        kClosing = 1,
        kOpening = 2,
    };
    static constexpr int32_t kPaneCount = 6;
    // The panes the opening and the alpha move (the square and the four bars).
    static constexpr int32_t kMovingPanes = 5;
    static constexpr float kAnimationTime = 0.25f;
    // The square's width at a full opening, in virtual pixels.
    static constexpr float kOpenWidth = 2900.0f;

    MenuFrame();

    void Init();
    void Cover(bool immediate);
    void Reveal(bool immediate);
    void Update(float deltaTime);
    void SetProgress(float progress);
    float GetProgress() const { return progress; }
    bool IsAnimating() const { return state != kIdle; }
    float GetAlpha();
    void SetAlpha(float alpha);
    bool IsVisible();
    void SetVisible(bool visible);

    Ref<Array<VorlaEngine::Vector2>> fullSizes;
    Ref<Array<Ref<VorlaEngine::UI::Graphic>>> graphics;
    Ref<Array<Ref<VorlaEngine::RectTransform>>> rects;
    int32_t state;
    float timer;
    float progress;

private:
    void ApplyOpening(float width);
    void SetEnabled(bool enabled);
    void SetFullSizes();
    void SetAllSizes(VorlaEngine::Vector2 size);
};

} // namespace Game::UI
