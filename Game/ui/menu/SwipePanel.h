// Game.UI.SwipePanel: makes a menu panel slide in and out under the finger. It moves its
// controller's transform between home (off screen, closed) and the centre (open): a drag
// follows the finger along one axis; on release the recent speed of the progress decides,
// else the distance dragged (320 units), else the goal is kept; then the panel glides there
// with critically damped smoothing and, coming to rest within one unit of an end, tells the
// controller to open or close, once per glide. Children 0 and 1 are the handles (open look
// and closed look); chaser groups below run the hint arrows. The controller calls Init once
// and Update every frame; the drags come from the event system.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/UI/events/EventInterfaces.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Vector2.h"
#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class GameObject;
class RectTransform;
class Transform;
} // namespace VorlaEngine

namespace Game::UI {

class ChaserGroup;
class MenuController;
class MenuSceneRoot;

class SwipePanel : public VorlaEngine::ScriptBehaviour,
                   public virtual VorlaEngine::EventSystems::IDragBeginTarget,
                   public virtual VorlaEngine::EventSystems::IDragTarget,
                   public virtual VorlaEngine::EventSystems::IDragEndTarget
{
    TARNIC_CLASS_WITH_CTORS(SwipePanel, VorlaEngine::ScriptBehaviour)

    enum Direction : int32_t
    {
        kLeft = 0,
        kBottom = 1,
        kRight = 2,
    };
    enum HandleState : int32_t
    {
        kHandleIdle = 0,
        kOpenHandleIn = 2,
        kClosedHandleIn = 4,
    };
    static constexpr int32_t kSampleCount = 3;
    // The progress speed (per frame, over the last three frames) that decides a flick.
    static constexpr float kFlickSpeed = 0.004f;
    static constexpr float kDecideDistance = 320.0f;
    static constexpr float kRestSpeed = 10.0f;
    static constexpr float kSmoothTime = 0.10000199f;
    static constexpr float kHandleTime = 0.2f;
    // The virtual screen's height: a drag moves the panel as far as the finger on screen.
    static constexpr float kVirtualHeight = 1136.0f;
    static constexpr int32_t kEffectSheet = 0;
    static constexpr int32_t kSwipeCue = 264;

    struct Statics
    {
        Ref<Array<VorlaEngine::Vector2>> handleOffsets;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    SwipePanel();

    void Init(Ref<MenuController> owner, Ref<MenuSceneRoot> sceneRoot);
    void Update(float deltaTime);
    int32_t GetDirection() const { return direction; }
    float GetProgress() const { return progress; }
    bool IsDragging() const { return dragging; }
    bool IsMoving() const { return dragging || !settled; }
    VorlaEngine::Color GetTint() const { return tint; }
    void SetOpen(bool open);
    void SetHandle(bool closedLook, bool immediate);
    int32_t GetHandleState() const { return handleState; }

    void HandleDragBegin(Ref<VorlaEngine::EventSystems::PointerEventData> eventData) override;
    void HandleDrag(Ref<VorlaEngine::EventSystems::PointerEventData> eventData) override;
    void HandleDragEnd(Ref<VorlaEngine::EventSystems::PointerEventData> eventData) override;

    // Serialized.
    int32_t direction;
    Ref<VorlaEngine::Transform> target;
    VorlaEngine::Vector3 position;
    VorlaEngine::Vector3 goal;
    VorlaEngine::Vector3 homePosition;
    VorlaEngine::Vector3 openPosition;
    VorlaEngine::Vector3 velocity;
    float unitScale;
    float progress;
    VorlaEngine::Vector2 pressPosition;
    bool dragging;
    bool openGoal;
    Ref<MenuController> controller;
    Ref<MenuSceneRoot> root;
    // The progress of the last three frames of a drag, oldest first.
    Ref<Array<float>> progressSamples;
    VorlaEngine::Color tint;
    bool settled;
    Ref<Array<Ref<VorlaEngine::RectTransform>>> handleRects;
    Ref<Array<VorlaEngine::Vector2>> handleRestPositions;
    Ref<Array<VorlaEngine::Vector2>> handleOffsetPositions;
    Ref<Array<Ref<VorlaEngine::GameObject>>> handleObjects;
    int32_t handleState;
    float handleTimer;
    Ref<Array<Ref<ChaserGroup>>> chasers;

private:
    void AnimateHandles(float deltaTime);
    void ComputeProgress();
    void PushSample(float value);
    VorlaEngine::Vector3 DragPosition(VorlaEngine::Vector2 pointer);
    void Release(VorlaEngine::Vector2 pointerDelta);
    void Report();
};

} // namespace Game::UI
