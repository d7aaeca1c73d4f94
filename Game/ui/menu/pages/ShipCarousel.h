// Game.UI.ShipCarousel: the ship page's strip of six pictures, 484 units apart. It follows the
// finger while dragged (begin-drag, drag and end-drag from the event system), decides on
// release whether to step to a neighbour (a flick of the last three samples, or a drag of
// more than half the strip's width) and otherwise glides to the selected ship's rest
// position with a critically damped follow. The page calls Init, ResetPosition, Step and
// Update; a step tells the page which ship is selected.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/UI/events/EventInterfaces.h"
#include "Scripting/VorlaEngine/math/Vector2.h"
#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class RectTransform;
}

namespace Game::UI {

class ShipSelectPage;

class ShipCarousel : public VorlaEngine::ScriptBehaviour,
                     public virtual VorlaEngine::EventSystems::IDragBeginTarget,
                     public virtual VorlaEngine::EventSystems::IDragTarget,
                     public virtual VorlaEngine::EventSystems::IDragEndTarget
{
    TARNIC_CLASS_WITH_CTORS(ShipCarousel, VorlaEngine::ScriptBehaviour)

    static constexpr int32_t kShipCount = 6;
    static constexpr float kSpacing = 484.0f;
    static constexpr float kSmoothTime = 0.15f;
    // A flick: the mean change of the sampled offset per sample beyond this.
    static constexpr float kFlickRate = 0.004f;
    static constexpr int32_t kSampleCount = 3;
    // The drag is measured in the canvas's 1136 units of screen height.
    static constexpr float kCanvasHeight = 1136.0f;
    static constexpr float kCarryMinimum = 0.00001f;
    static constexpr int32_t kEffectSheet = 0;
    static constexpr int32_t kStepCue = 5;
    static constexpr int32_t kSwipeCue = 264;

    struct Statics
    {
        Ref<Array<VorlaEngine::Vector3>> StripPositions;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    ShipCarousel();

    void Init(Ref<ShipSelectPage> owner);
    void ResetPosition();
    void Step(bool forward);
    // A step with its sound; not while dragged.
    void StepBy(bool forward);
    void Update(float deltaTime);
    void HandleDragBegin(Ref<VorlaEngine::EventSystems::PointerEventData> eventData) override;
    void HandleDrag(Ref<VorlaEngine::EventSystems::PointerEventData> eventData) override;
    void HandleDragEnd(Ref<VorlaEngine::EventSystems::PointerEventData> eventData) override;

    Ref<VorlaEngine::RectTransform> strip;
    Ref<ShipSelectPage> page;
    int32_t index;
    VorlaEngine::Vector3 current;
    VorlaEngine::Vector3 target;
    VorlaEngine::Vector3 velocity;
    VorlaEngine::Vector2 dragStart;
    bool dragging;
    float halfWidth;
    float sample;
    // The last three samples of the drag offset, oldest first.
    Ref<Array<float>> samples;

private:
    void ClearSamples();
    void PlaceStrip(float x, float y);
};

} // namespace Game::UI
