// Game.UI.FrameCorners: the four corners of the menu screens' frame (top-left,
// top-right, bottom-left, bottom-right). Open(page, false) puts them 68 units out on both
// axes and flies them back to their designed places in 0.2 s; SetProgress places them
// between rest (0) and out (1); SetTint mixes white toward a colour by the tint amount the
// first corner's red gives. In the menu scene (build index 2) Init takes the device status
// bar as its child on the menu frame's sorting layer, and Exit gives it back. A scene part
// of the menu root; the owner calls Update every frame.
#pragma once

#include <cstdint>

#include "Game/ui/common/IScenePart.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class RectTransform;
namespace UI {
class Graphic;
}
} // namespace VorlaEngine

namespace Game::UI {

class FrameCorners : public VorlaEngine::ScriptBehaviour, public virtual IScenePart
{
    TARNIC_CLASS_WITH_CTORS(FrameCorners, VorlaEngine::ScriptBehaviour)

    static constexpr int32_t kMenuScene = 2;
    // The menu frame's sorting layer, over the menu panels (the data builder registers this
    // id once, for the status bar in play too).
    static constexpr int32_t kMenuFrontLayer = 1792061193;
    static constexpr float kFlyTime = 0.2f;
    static constexpr int32_t kCornerCount = 4;

    struct Statics
    {
        Ref<Array<VorlaEngine::Vector3>> FlyInOffsets;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    FrameCorners();

    void Init() override;
    void Exit() override;
    void HideNow() override {}
    void Update(float deltaTime) override;
    void Open(int32_t pageIndex, bool immediate) override;
    void Close(bool) override {}
    bool IsBusy() override { return state != 0; }

    void SetProgress(float value);
    float GetProgress() const { return progress; }
    void SetTint(float r, float g, float b, float a);
    VorlaEngine::Color GetColor();

    // Serialized: top-left, top-right, bottom-left, bottom-right.
    Ref<Array<Ref<VorlaEngine::UI::Graphic>>> corners;
    Ref<Array<Ref<VorlaEngine::RectTransform>>> cornerRects;
    Ref<Array<VorlaEngine::Vector3>> restPositions;
    Ref<Array<VorlaEngine::Vector3>> outPositions;
    float tintAmount;
    // 0 still, 1 flying in.
    int32_t state;
    float time;
    // 0 at rest, 1 fully out.
    float progress;
    bool ownsStatusBar;
};

} // namespace Game::UI
