// Game.UI.ModeSelectPanel: the main menu's switch between the two play modes. Each mode has
// a front and a back picture that slide in from opposite sides, three typewriter lines, a
// voice line and a colour that tints the frame, two corner decorations and a scrolling tiled
// background. A horizontal swipe (the three drag handlers, from the event system) or the
// step buttons (StepBy) change the mode, which is stored in the save data at once. The main
// menu screen calls Init, Refresh and Update; a change runs leaving (0.2 s), arriving
// (0.2 s), settling (until the pictures' follow speed is below 1) and idle.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/UI/events/EventInterfaces.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Vector2.h"
#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class Transform;
namespace UI {
class Graphic;
}
} // namespace VorlaEngine

namespace Game {
class TypewriterText;
}

namespace Game::UI {

class ModeDisplay;

class ModeSelectPanel : public VorlaEngine::ScriptBehaviour,
                        public virtual VorlaEngine::EventSystems::IDragBeginTarget,
                        public virtual VorlaEngine::EventSystems::IDragTarget,
                        public virtual VorlaEngine::EventSystems::IDragEndTarget
{
    TARNIC_CLASS_WITH_CTORS(ModeSelectPanel, VorlaEngine::ScriptBehaviour)

    enum State : int32_t
    {
        kLeaving = 0,
        kArriving = 1,
        kSettling = 2,
        kIdle = 3,
    };
    static constexpr int32_t kModeCount = 2;
    static constexpr float kStepTime = 0.2f;
    static constexpr float kSmoothTime = 0.12f;
    static constexpr float kFrontTravel = 450.0f;
    static constexpr float kBackTravel = 500.0f;
    // A flick: the mean change of the sampled drag offset per sample beyond this.
    static constexpr float kFlickRate = 0.004f;
    static constexpr float kSettledSpeed = 1.0f;
    static constexpr float kTypeInterval = 0.033334f;
    static constexpr float kEraseInterval = 0.016667f;
    static constexpr float kCarryMinimum = 0.00001f;
    static constexpr int32_t kColorEasing = 3;
    static constexpr int32_t kSampleCount = 3;
    // The drag is measured in the canvas's 1136 units of screen height.
    static constexpr float kCanvasHeight = 1136.0f;
    static constexpr int32_t kEffectSheet = 0;
    static constexpr int32_t kStepCue = 5;
    static constexpr int32_t kSwipeCue = 264;
    static constexpr int32_t kTitleScene = 1;

    struct Statics
    {
        Ref<Array<int32_t>> voiceCues;
    };
    static Statics& GetStatics();
    static void StaticConstructor();
    // A stored mode as an index of the two-mode tables: 2 and above wrap to 0, below 0 to 1.
    static int32_t NormalizeMode(int32_t mode);

    ModeSelectPanel();

    void Init();
    void Refresh();
    void ChangeMode(bool forward);
    void StepBy(bool forward);
    void Update(float deltaTime);
    void HandleDragBegin(Ref<VorlaEngine::EventSystems::PointerEventData> eventData) override;
    void HandleDrag(Ref<VorlaEngine::EventSystems::PointerEventData> eventData) override;
    void HandleDragEnd(Ref<VorlaEngine::EventSystems::PointerEventData> eventData) override;
    int32_t GetState() const { return state; }
    int32_t GetMode() const { return mode; }
    bool IsDragging() const { return dragging; }

    VorlaEngine::Vector3 decorInner;
    VorlaEngine::Vector3 decorOuter;
    // Serialized.
    Ref<Game::TypewriterText> line1;
    Ref<Game::TypewriterText> line2;
    Ref<Game::TypewriterText> line3;
    Ref<Array<Ref<VorlaEngine::UI::Graphic>>> frontPictures;
    Ref<Array<Ref<VorlaEngine::UI::Graphic>>> backPictures;
    Ref<VorlaEngine::UI::Graphic> frame;
    Ref<Array<Ref<VorlaEngine::UI::Graphic>>> decorGraphics;
    Ref<VorlaEngine::Transform> background;
    // Found by Init.
    Ref<Array<Ref<VorlaEngine::UI::Graphic>>> backgroundGraphics;
    Ref<Array<Ref<VorlaEngine::Transform>>> decorTransforms;
    Ref<Array<Ref<VorlaEngine::Transform>>> frontTransforms;
    Ref<Array<Ref<VorlaEngine::Transform>>> backTransforms;
    Ref<Array<VorlaEngine::Vector3>> frontRest;
    Ref<Array<VorlaEngine::Vector3>> backRest;
    float frontSmoothTime;
    float backSmoothTime;
    VorlaEngine::Vector3 frontCurrent;
    VorlaEngine::Vector3 frontTarget;
    VorlaEngine::Vector3 frontVelocity;
    VorlaEngine::Vector3 backCurrent;
    VorlaEngine::Vector3 backTarget;
    VorlaEngine::Vector3 backVelocity;
    Ref<ModeDisplay> display;
    int32_t state;
    float time;
    int32_t mode;
    int32_t previousMode;
    bool forward;
    VorlaEngine::Vector2 dragStart;
    bool dragging;
    VorlaEngine::Vector2 backgroundOffset;
    float halfWidth;
    float sample;
    // The last three samples of the drag offset, oldest first.
    Ref<Array<float>> samples;
    // -1 none, 0 the new mode's voice plays at the end of leaving.
    int32_t voicePending;

private:
    void Animate(float deltaTime);
    void ClearSamples();
    void PlacePictures(int32_t which);
    void ShowPictures(int32_t which);
    void TintFrame(VorlaEngine::Color color);
    void TintDecor(VorlaEngine::Color color);
    void PlaceDecor(VorlaEngine::Vector3 position);
    void ShowLines(bool whole);
    void FollowStep(float deltaTime);
    VorlaEngine::Color ModeColor(int32_t which);
};

} // namespace Game::UI
