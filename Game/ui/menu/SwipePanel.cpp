#include "Game/ui/menu/SwipePanel.h"

#include <cmath>
#include <limits>

#include "Game/app/GameManager.h"
#include "Game/framework/device/DeviceInfo.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/math/MathUtil.h"
#include "Game/ui/menu/ChaserGroup.h"
#include "Game/ui/menu/MenuController.h"
#include "Game/ui/menu/MenuSceneRoot.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/UI/events/EventData.h"
#include "Scripting/UI/graphics/Graphic.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace Game::UI {

using VorlaEngine::Vector2;
using VorlaEngine::Vector3;
using VorlaEngine::EventSystems::PointerEventData;

SwipePanel::Statics& SwipePanel::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void SwipePanel::StaticConstructor()
{
    Ref<Array<Vector2>> offsets = Array<Vector2>::New(2);
    offsets[0] = Vector2(-37.5f, 0);
    offsets[1] = Vector2(37.5f, 0);
    static_cast<Statics*>(StaticClass()->m_StaticFields)->handleOffsets = offsets;
}

SwipePanel::SwipePanel()
    : direction(kBottom), position(0, 0, 0), goal(0, 0, 0), homePosition(0, 0, 0), openPosition(0, 0, 0),
      velocity(0, 0, 0), unitScale(1.0f), progress(0), pressPosition(0, 0), dragging(false), openGoal(false),
      tint(1, 1, 1, 1), settled(false), handleState(kHandleIdle), handleTimer(0)
{
}

void SwipePanel::Init(Ref<MenuController> owner, Ref<MenuSceneRoot> sceneRoot)
{
    controller = owner;
    root = sceneRoot;
    Ref<VorlaEngine::Transform> self = get_transform();
    handleRects = Array<Ref<VorlaEngine::RectTransform>>::New(2);
    handleRestPositions = Array<Vector2>::New(2);
    handleOffsetPositions = Array<Vector2>::New(2);
    handleObjects = Array<Ref<VorlaEngine::GameObject>>::New(2);
    Ref<Array<Vector2>> offsets = GetStatics().handleOffsets;
    for (int32_t i = 0; i < 2; ++i) {
        Ref<VorlaEngine::Transform> child = self->GetChild(i);
        handleRects[i] = child->GetComponent<VorlaEngine::RectTransform>();
        handleRestPositions[i] = handleRects[i]->get_anchoredPosition();
        handleOffsetPositions[i] = handleRestPositions[i] + offsets[i];
        handleObjects[i] = child->get_gameObject();
    }
    handleObjects[0]->SetActive(false);
    tint = self->GetChild(1)->GetComponent<VorlaEngine::UI::Graphic>()->get_color();
    target = controller->get_transform();
    unitScale = self->get_lossyScale().x;
    homePosition = target->get_localPosition();
    position = homePosition;
    goal = homePosition;
    openPosition = Vector3(0, 0, homePosition.z);
    progressSamples = Array<float>::New(kSampleCount);
    for (int32_t i = 0; i < kSampleCount; ++i)
        progressSamples[i] = 0;
    chasers = GetComponentsInChildren<ChaserGroup>(true);
    for (int32_t i = 0; i < chasers->get_Length(); ++i)
        chasers[i]->Init();
}

void SwipePanel::SetOpen(bool open)
{
    openGoal = open;
    goal = open ? openPosition : homePosition;
    settled = false;
}

void SwipePanel::SetHandle(bool closedLook, bool immediate)
{
    const int32_t shown = closedLook ? 1 : 0;
    handleObjects[1 - shown]->SetActive(false);
    handleObjects[shown]->SetActive(true);
    if (immediate) {
        handleState = kHandleIdle;
        handleRects[shown]->set_anchoredPosition(handleRestPositions[shown]);
    } else {
        handleState = closedLook ? kClosedHandleIn : kOpenHandleIn;
        handleRects[shown]->set_anchoredPosition(handleOffsetPositions[shown]);
    }
    handleTimer = 0;
}

void SwipePanel::HandleDragBegin(Ref<PointerEventData> eventData)
{
    // Another panel moves in this frame, or the event carries no pointer.
    if (!eventData || (root && root->IsStartBlocked()))
        return;
    pressPosition = eventData->get_position();
    dragging = true;
    settled = false;
    for (int32_t i = 0; i < kSampleCount; ++i)
        progressSamples[i] = progress;
}

void SwipePanel::HandleDrag(Ref<PointerEventData> eventData)
{
    if (!dragging || !eventData)
        return;
    position = DragPosition(eventData->get_position());
    target->set_localPosition(position);
    velocity = Vector3(0, 0, 0);
}

void SwipePanel::HandleDragEnd(Ref<PointerEventData> eventData)
{
    if (!dragging || !eventData)
        return;
    Release(eventData->get_delta());
    dragging = false;
}

Vector3 SwipePanel::DragPosition(Vector2 pointer)
{
    const Vector2 base = openGoal ? Vector2(0, 0) : Vector2(homePosition.x, homePosition.y);
    const float factor = unitScale * kVirtualHeight / DeviceInfo::GetScreenSize().y;
    if (direction == kBottom)
        return Vector3(base.x, base.y + factor * (pointer.y - pressPosition.y), homePosition.z);
    return Vector3(base.x + factor * (pointer.x - pressPosition.x), base.y, homePosition.z);
}

void SwipePanel::Release(Vector2 pointerDelta)
{
    float displacement = 0;
    switch (direction) {
    case kLeft:
        displacement = position.x - (openGoal ? 0.0f : homePosition.x);
        velocity = Vector3(pointerDelta.x, 0, 0);
        break;
    case kBottom:
        displacement = position.y - (openGoal ? 0.0f : homePosition.y);
        velocity = Vector3(0, pointerDelta.y, 0);
        break;
    case kRight:
        displacement = (openGoal ? 0.0f : homePosition.x) - position.x;
        velocity = Vector3(pointerDelta.x, 0, 0);
        break;
    default:
        break;
    }
    const float s0 = progressSamples[0];
    const float mean = ((progressSamples[1] - s0) + (progressSamples[2] - s0)) / 3.0f;
    bool decided = true;
    if (mean > kFlickSpeed)
        openGoal = true;
    else if (mean < -kFlickSpeed)
        openGoal = false;
    else if (displacement > kDecideDistance * unitScale)
        openGoal = true;
    else if (displacement < -kDecideDistance * unitScale)
        openGoal = false;
    else
        decided = false;
    if (decided)
        GameManager::PlaySound(kEffectSheet, kSwipeCue);
    goal = openGoal ? openPosition : homePosition;
}

void SwipePanel::Update(float deltaTime)
{
    AnimateHandles(deltaTime);
    if (dragging) {
        ComputeProgress();
        PushSample(direction == kRight ? -progress : progress);
    } else {
        Vector3 aim = goal;
        MathUtil::SmoothDampVector3(position, aim, velocity, kSmoothTime, deltaTime,
                                    std::numeric_limits<float>::infinity());
        target->set_localPosition(position);
        const float speed = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y);
        if (speed < kRestSpeed * unitScale && !settled) {
            settled = true;
            Report();
        }
        ComputeProgress();
    }
    for (int32_t i = 0; i < chasers->get_Length(); ++i)
        chasers[i]->Update(deltaTime);
}

void SwipePanel::Report()
{
    const float u = unitScale;
    switch (direction) {
    case kLeft:
        if (position.x < homePosition.x + u)
            controller->Close(false);
        else if (position.x > -u)
            controller->Open(0, false);
        break;
    case kBottom:
        if (position.y > -u)
            controller->Open(0, false);
        else if (position.y < homePosition.y + u)
            controller->Close(false);
        break;
    case kRight:
        if (position.x < u)
            controller->Open(0, false);
        else if (position.x > homePosition.x - u)
            controller->Close(false);
        break;
    default:
        break;
    }
}

void SwipePanel::ComputeProgress()
{
    switch (direction) {
    case kLeft:
        progress = (homePosition.x - position.x) / homePosition.x;
        break;
    case kBottom:
        progress = (homePosition.y - position.y) / homePosition.y;
        break;
    case kRight:
        progress = (position.x - homePosition.x) / homePosition.x;
        break;
    default:
        break;
    }
}

void SwipePanel::PushSample(float value)
{
    for (int32_t i = 0; i + 1 < kSampleCount; ++i)
        progressSamples[i] = progressSamples[i + 1];
    progressSamples[kSampleCount - 1] = value;
}

void SwipePanel::AnimateHandles(float deltaTime)
{
    if (handleState != kOpenHandleIn && handleState != kClosedHandleIn)
        return;
    const int32_t handle = handleState == kOpenHandleIn ? 0 : 1;
    handleTimer += deltaTime;
    if (handleTimer < kHandleTime) {
        const float e = Easing::OutQuad(0, 1, handleTimer / kHandleTime);
        handleRects[handle]->set_anchoredPosition(
            Easing::LerpVector2(handleOffsetPositions[handle], handleRestPositions[handle], e));
        return;
    }
    handleRects[handle]->set_anchoredPosition(handleRestPositions[handle]);
    handleState = kHandleIdle;
}

} // namespace Game::UI

using Game::UI::SwipePanel;

TARNIC_DEFINE_CLASS(Game::UI::SwipePanel, "Game.UI", "SwipePanel", [](TarnicClassBuilder& b) {
    typedef SwipePanel C;
    typedef C::Statics S;
    TARNIC_IMPLEMENTS(b, C, VorlaEngine::EventSystems::IDragBeginTarget);
    TARNIC_IMPLEMENTS(b, C, VorlaEngine::EventSystems::IDragTarget);
    TARNIC_IMPLEMENTS(b, C, VorlaEngine::EventSystems::IDragEndTarget);
    b.Statics<S>();
    TARNIC_STATIC_FIELD(b, S, handleOffsets);
    b.StaticConstructor(&C::StaticConstructor);
    b.Field("direction", &C::direction);
    b.Field("target", &C::target, kTarnicFieldPrivate);
    b.Field("position", &C::position, kTarnicFieldPrivate);
    b.Field("goal", &C::goal, kTarnicFieldPrivate);
    b.Field("homePosition", &C::homePosition, kTarnicFieldPrivate);
    b.Field("openPosition", &C::openPosition, kTarnicFieldPrivate);
    b.Field("velocity", &C::velocity, kTarnicFieldPrivate);
    b.Field("unitScale", &C::unitScale, kTarnicFieldPrivate);
    b.Field("progress", &C::progress, kTarnicFieldPrivate);
    b.Field("pressPosition", &C::pressPosition, kTarnicFieldPrivate);
    b.Field("dragging", &C::dragging, kTarnicFieldPrivate);
    b.Field("openGoal", &C::openGoal, kTarnicFieldPrivate);
    b.Field("controller", &C::controller, kTarnicFieldPrivate);
    b.Field("root", &C::root, kTarnicFieldPrivate);
    b.Field("progressSamples", &C::progressSamples, kTarnicFieldPrivate);
    b.Field("tint", &C::tint, kTarnicFieldPrivate);
    b.Field("settled", &C::settled, kTarnicFieldPrivate);
    b.Field("handleRects", &C::handleRects, kTarnicFieldPrivate);
    b.Field("handleRestPositions", &C::handleRestPositions, kTarnicFieldPrivate);
    b.Field("handleOffsetPositions", &C::handleOffsetPositions, kTarnicFieldPrivate);
    b.Field("handleObjects", &C::handleObjects, kTarnicFieldPrivate);
    b.Field("handleState", &C::handleState, kTarnicFieldPrivate);
    b.Field("handleTimer", &C::handleTimer, kTarnicFieldPrivate);
    b.Field("chasers", &C::chasers, kTarnicFieldPrivate);
    TarnicAddConstructor<C>(b);
    TARNIC_METHOD(b, C, GetDirection);
    TARNIC_METHOD(b, C, GetProgress);
    TARNIC_METHOD(b, C, IsDragging);
    TARNIC_METHOD(b, C, IsMoving);
    TARNIC_METHOD(b, C, SetOpen);
    TARNIC_METHOD(b, C, SetHandle);
})
