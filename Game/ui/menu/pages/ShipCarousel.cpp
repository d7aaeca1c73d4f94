#include "Game/ui/menu/pages/ShipCarousel.h"

#include <cmath>
#include <limits>

#include "Game/framework/core/FrameworkServices.h"
#include "Game/framework/device/DeviceInfo.h"
#include "Game/framework/math/MathUtil.h"
#include "Game/ui/menu/pages/ShipSelectPage.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/UI/events/EventData.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"

namespace Game::UI {

using VorlaEngine::Vector2;
using VorlaEngine::Vector3;
using VorlaEngine::EventSystems::PointerEventData;

ShipCarousel::Statics& ShipCarousel::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void ShipCarousel::StaticConstructor()
{
    Ref<Array<Vector3>> positions = Array<Vector3>::New(kShipCount);
    for (int32_t i = 0; i < kShipCount; ++i)
        positions[i] = Vector3(-kSpacing * static_cast<float>(i), 0, 0);
    static_cast<Statics*>(StaticClass()->m_StaticFields)->StripPositions = positions;
}

ShipCarousel::ShipCarousel()
    : index(0), current(0, 0, 0), target(0, 0, 0), velocity(0, 0, 0), dragStart(0, 0), dragging(false), halfWidth(0),
      sample(0), samples(Array<float>::New(kSampleCount))
{
}

void ShipCarousel::Init(Ref<ShipSelectPage> owner)
{
    page = owner;
    strip = GetComponent<VorlaEngine::RectTransform>();
    halfWidth = strip->get_sizeDelta().x * 0.5f;
    const Vector2 position = strip->get_anchoredPosition();
    current = target = Vector3(position.x, position.y, 0);
}

void ShipCarousel::ResetPosition()
{
    index = 0;
    current = target = GetStatics().StripPositions[0];
    PlaceStrip(current.x, current.y);
}

void ShipCarousel::Step(bool forward)
{
    const int32_t next = forward ? index + 1 : index - 1;
    if (next < 0 || next >= kShipCount)
        return;
    index = next;
    target = GetStatics().StripPositions[next];
    page->SelectShip(next);
}

void ShipCarousel::StepBy(bool forward)
{
    if (dragging)
        return;
    Step(forward);
    FrameworkServices::PlaySound(kEffectSheet, kStepCue);
}

void ShipCarousel::HandleDragBegin(Ref<PointerEventData> eventData)
{
    dragStart = eventData->get_position();
    dragging = true;
    ClearSamples();
}

void ShipCarousel::HandleDrag(Ref<PointerEventData> eventData)
{
    if (!dragging)
        return;
    const float x =
        target.x + kCanvasHeight / DeviceInfo::GetScreenSize().y * (eventData->get_position().x - dragStart.x);
    current.x = x;
    PlaceStrip(x, current.y);
}

void ShipCarousel::HandleDragEnd(Ref<PointerEventData> eventData)
{
    if (!dragging)
        return;
    velocity = Vector3(eventData->get_delta().x, 0, 0);
    const float m = (samples[kSampleCount - 1] - samples[0]) / kSampleCount;
    ClearSamples();
    if (m > kFlickRate) {
        Step(false);
    } else if (m < -kFlickRate) {
        Step(true);
    } else {
        const float d = current.x - target.x;
        if (d < -halfWidth) {
            Step(true);
        } else if (d > halfWidth) {
            Step(false);
        } else {
            // Not far enough: the strip glides back without a sound.
            dragging = false;
            return;
        }
    }
    // A committed release sounds even when it was past an end and nothing moved.
    FrameworkServices::PlaySound(kEffectSheet, kSwipeCue);
    dragging = false;
}

void ShipCarousel::Update(float dt)
{
    if (dragging) {
        const float offset = current.x - target.x;
        const float reach = std::fabs(target.x);
        sample = reach > kCarryMinimum ? offset / reach : offset;
        for (int32_t i = 0; i + 1 < kSampleCount; ++i)
            samples[i] = samples[i + 1];
        samples[kSampleCount - 1] = sample;
        return;
    }
    Vector3 goal = target;
    MathUtil::SmoothDampVector3(current, goal, velocity, kSmoothTime, dt, std::numeric_limits<float>::infinity());
    PlaceStrip(current.x, current.y);
}

void ShipCarousel::ClearSamples()
{
    for (int32_t i = 0; i < kSampleCount; ++i)
        samples[i] = 0;
}

void ShipCarousel::PlaceStrip(float x, float y)
{
    strip->set_anchoredPosition(Vector2(x, y));
}

} // namespace Game::UI

using Game::UI::ShipCarousel;
using VorlaEngine::EventSystems::IDragBeginTarget;
using VorlaEngine::EventSystems::IDragEndTarget;
using VorlaEngine::EventSystems::IDragTarget;

TARNIC_DEFINE_CLASS(Game::UI::ShipCarousel, "Game.UI", "ShipCarousel", [](TarnicClassBuilder& b) {
    typedef ShipCarousel C;
    typedef C::Statics S;
    TARNIC_IMPLEMENTS(b, C, IDragBeginTarget);
    TARNIC_IMPLEMENTS(b, C, IDragTarget);
    TARNIC_IMPLEMENTS(b, C, IDragEndTarget);
    b.Statics<S>();
    TARNIC_STATIC_FIELD(b, S, StripPositions);
    b.StaticConstructor(&C::StaticConstructor);
    b.Field("strip", &C::strip, kTarnicFieldPrivate);
    b.Field("page", &C::page, kTarnicFieldPrivate);
    b.Field("index", &C::index, kTarnicFieldPrivate);
    b.Field("current", &C::current, kTarnicFieldPrivate);
    b.Field("target", &C::target, kTarnicFieldPrivate);
    b.Field("velocity", &C::velocity, kTarnicFieldPrivate);
    b.Field("dragStart", &C::dragStart, kTarnicFieldPrivate);
    b.Field("dragging", &C::dragging, kTarnicFieldPrivate);
    b.Field("halfWidth", &C::halfWidth, kTarnicFieldPrivate);
    b.Field("sample", &C::sample, kTarnicFieldPrivate);
    b.Field("samples", &C::samples, kTarnicFieldPrivate);
    TarnicAddConstructor<C>(b);
    TARNIC_METHOD(b, C, Init);
    TARNIC_METHOD(b, C, ResetPosition);
    TARNIC_METHOD(b, C, Step);
    TARNIC_METHOD(b, C, StepBy);
    TARNIC_VIRTUAL_METHOD(b, C, HandleDragBegin);
    TARNIC_VIRTUAL_METHOD(b, C, HandleDrag);
    TARNIC_VIRTUAL_METHOD(b, C, HandleDragEnd);
})
