#include "Game/ui/menu/ModeSelectPanel.h"

#include <cmath>
#include <limits>

#include "Game/app/GameManager.h"
#include "Game/framework/core/GameConfig.h"
#include "Game/framework/device/DeviceInfo.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/math/MathUtil.h"
#include "Game/framework/save/SaveData.h"
#include "Game/framework/ui/TypewriterText.h"
#include "Game/ui/menu/ModeDisplay.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/UI/events/EventData.h"
#include "Scripting/UI/events/EventSystem.h"
#include "Scripting/UI/graphics/Graphic.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace Game::UI {

using VorlaEngine::Color;
using VorlaEngine::Transform;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;
using VorlaEngine::EventSystems::EventSystem;
using VorlaEngine::EventSystems::PointerEventData;
using VorlaEngine::UI::Graphic;

ModeSelectPanel::Statics& ModeSelectPanel::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void ModeSelectPanel::StaticConstructor()
{
    Ref<Array<int32_t>> cues = Array<int32_t>::New(kModeCount);
    cues[0] = 115;
    cues[1] = 153;
    static_cast<Statics*>(StaticClass()->m_StaticFields)->voiceCues = cues;
}

int32_t ModeSelectPanel::NormalizeMode(int32_t value)
{
    if (value >= kModeCount)
        return 0;
    if (value < 0)
        return 1;
    return value;
}

ModeSelectPanel::ModeSelectPanel()
    : decorInner(-92, 92, 0), decorOuter(-184, 184, 0), frontSmoothTime(0), backSmoothTime(0), state(kIdle), time(0),
      mode(0), previousMode(0), forward(false), dragging(false), backgroundOffset(0, 0), halfWidth(0), sample(0),
      samples(Array<float>::New(kSampleCount)), voicePending(-1)
{
}

Color ModeSelectPanel::ModeColor(int32_t which)
{
    return GameConfig::GetStatics().accentColours[which];
}

void ModeSelectPanel::Init()
{
    mode = previousMode = NormalizeMode(GameManager::GetSaveData()->playMode[0]);
    line1->Init();
    line2->Init();
    line3->Init();
    backgroundGraphics = background->GetComponentsInChildren<Graphic>(true);
    const Color color = ModeColor(mode);
    decorTransforms = Array<Ref<Transform>>::New(decorGraphics->get_Length());
    for (int32_t i = 0; i < decorGraphics->get_Length(); ++i) {
        decorTransforms[i] = decorGraphics[i]->get_transform();
        decorGraphics[i]->set_color(color);
    }
    halfWidth = frame->get_rectTransform()->get_rect().get_width() / 2;
    TintFrame(color);
    display = GetComponentInChildren<ModeDisplay>(true);
    display->Init();
    display->SetMode(mode, true);
    voicePending = -1;
    if (GameManager::GetPreviousSceneIndex() == kTitleScene)
        GameManager::PlayVoice(kEffectSheet, GetStatics().voiceCues[mode], 0);
    frontTransforms = Array<Ref<Transform>>::New(kModeCount);
    backTransforms = Array<Ref<Transform>>::New(kModeCount);
    frontRest = Array<Vector3>::New(kModeCount);
    backRest = Array<Vector3>::New(kModeCount);
    for (int32_t k = 0; k < kModeCount; ++k) {
        frontPictures[k]->set_enabled(k == mode);
        backPictures[k]->set_enabled(k == mode);
        frontTransforms[k] = frontPictures[k]->get_transform();
        backTransforms[k] = backPictures[k]->get_transform();
        frontRest[k] = frontTransforms[k]->get_localPosition();
        backRest[k] = backTransforms[k]->get_localPosition();
    }
    backgroundOffset = Vector2(0, 0);
    ClearSamples();
    frontSmoothTime = backSmoothTime = kSmoothTime;
    state = kIdle;
    frontCurrent = frontTarget = frontRest[mode];
    backCurrent = backTarget = backRest[mode];
    PlacePictures(mode);
    ShowLines(true);
}

void ModeSelectPanel::Refresh()
{
    mode = NormalizeMode(GameManager::GetSaveData()->playMode[0]);
    const Color color = ModeColor(mode);
    TintFrame(color);
    TintDecor(color);
    display->SetMode(mode, true);
    ShowPictures(mode);
    frontCurrent = frontTarget = frontRest[mode];
    backCurrent = backTarget = backRest[mode];
    PlacePictures(mode);
    ShowLines(true);
}

void ModeSelectPanel::ChangeMode(bool forwardStep)
{
    previousMode = mode;
    time = 0;
    const int32_t stored = GameManager::GetSaveData()->playMode[0];
    const int32_t next = NormalizeMode(forwardStep ? stored + 1 : stored - 1);
    mode = next;
    forward = forwardStep;
    frontSmoothTime = backSmoothTime = kSmoothTime;
    // From idle the old pictures leave from where they are (a drag may have moved them).
    const Vector3 frontStart =
        state == kIdle ? frontTransforms[previousMode]->get_localPosition() : frontRest[previousMode];
    const Vector3 backStart =
        state == kIdle ? backTransforms[previousMode]->get_localPosition() : backRest[previousMode];
    frontCurrent = frontStart;
    backCurrent = backStart;
    frontTarget = frontStart + Vector3(forwardStep ? -kFrontTravel : kFrontTravel, 0, 0);
    backTarget = backStart + Vector3(forwardStep ? kBackTravel : -kBackTravel, 0, 0);
    line1->StartErase(kEraseInterval, 0);
    line2->StartErase(kEraseInterval, 0);
    line3->StartErase(kEraseInterval, 0);
    state = kLeaving;
    GameManager::GetSaveData()->playMode[0] = next;
    display->SetMode(next, false);
    voicePending = 0;
}

void ModeSelectPanel::StepBy(bool forwardStep)
{
    if (dragging)
        return;
    ChangeMode(forwardStep);
    GameManager::PlaySound(kEffectSheet, kStepCue);
}

void ModeSelectPanel::HandleDragBegin(Ref<PointerEventData> eventData)
{
    if (state == kIdle || state == kSettling) {
        dragStart = eventData->get_position();
        dragging = true;
        state = kIdle;
    }
    ClearSamples();
}

void ModeSelectPanel::HandleDrag(Ref<PointerEventData> eventData)
{
    if (!dragging)
        return;
    const float d = kCanvasHeight / DeviceInfo::GetScreenSize().y * (eventData->get_position().x - dragStart.x);
    frontCurrent.x = frontTarget.x + d;
    backCurrent.x = backTarget.x - d;
    PlacePictures(mode);
}

void ModeSelectPanel::HandleDragEnd(Ref<PointerEventData> eventData)
{
    if (!dragging)
        return;
    frontVelocity = Vector3(eventData->get_delta().x, 0, 0);
    backVelocity = Vector3(-frontVelocity.x, 0, 0);
    const float m = (samples[kSampleCount - 1] - samples[0]) / kSampleCount;
    if (m > kFlickRate) {
        ChangeMode(false);
    } else if (m < -kFlickRate) {
        ChangeMode(true);
    } else {
        const float d = frontCurrent.x - frontTarget.x;
        if (d < -halfWidth) {
            ChangeMode(true);
        } else if (d > halfWidth) {
            ChangeMode(false);
        } else {
            // Not far enough: the pictures settle back without a sound.
            state = kSettling;
            dragging = false;
            return;
        }
    }
    GameManager::PlaySound(kEffectSheet, kSwipeCue);
    dragging = false;
}

void ModeSelectPanel::Update(float dt)
{
    line1->Update(dt);
    line2->Update(dt);
    line3->Update(dt);
    backgroundOffset = backgroundOffset - Vector2(10.0f, 23.862068f) * dt;
    if (backgroundOffset.x < -145.0f)
        backgroundOffset.x += 145.0f;
    if (backgroundOffset.y < -346.0f)
        backgroundOffset.y += 346.0f;
    background->set_localPosition(Vector3(-321.0f + backgroundOffset.x, -175.0f + backgroundOffset.y, 0));
    if (dragging) {
        const float offset = frontCurrent.x - frontTarget.x;
        const float reach = std::fabs(frontTarget.x);
        sample = reach > kCarryMinimum ? offset / reach : offset;
        for (int32_t i = 0; i + 1 < kSampleCount; ++i)
            samples[i] = samples[i + 1];
        samples[kSampleCount - 1] = sample;
    }
    Animate(dt);
    display->Update(dt);
}

void ModeSelectPanel::Animate(float dt)
{
    switch (state) {
    case kLeaving: {
        time += dt;
        if (time < kStepTime) {
            const float t = time / kStepTime;
            TintFrame(Easing::EvaluateColor(kColorEasing, ModeColor(previousMode), ModeColor(mode), t * 0.5f));
            PlaceDecor(Easing::LerpVector3(decorInner, decorOuter, Easing::OutQuad(0, 1, t)));
            FollowStep(dt);
            PlacePictures(previousMode);
            return;
        }
        const float carry = time - kStepTime;
        PlaceDecor(decorOuter);
        TintDecor(ModeColor(mode));
        ShowPictures(mode);
        frontCurrent = frontRest[mode] + Vector3(forward ? kFrontTravel : -kFrontTravel, 0, 0);
        frontTarget = frontRest[mode];
        backCurrent = backRest[mode] + Vector3(forward ? -kBackTravel : kBackTravel, 0, 0);
        backTarget = backRest[mode];
        PlacePictures(mode);
        ShowLines(false);
        line1->Start(kTypeInterval, 0);
        line2->Start(kTypeInterval, 0);
        line3->Start(kTypeInterval, (line3->GetLength() - 1) * kTypeInterval);
        Ref<EventSystem> current = EventSystem::get_current();
        if (voicePending == 0 && VorlaEngine::Object::op_Implicit(current) && current->get_enabled()) {
            GameManager::PlayVoice(kEffectSheet, GetStatics().voiceCues[mode], 0);
            voicePending = -1;
        }
        frontVelocity = backVelocity = Vector3(0, 0, 0);
        state = kArriving;
        time = 0;
        if (carry > kCarryMinimum)
            Animate(carry);
        return;
    }
    case kArriving:
        FollowStep(dt);
        PlacePictures(mode);
        time += dt;
        if (time < kStepTime) {
            const float t = time / kStepTime;
            TintFrame(Easing::EvaluateColor(kColorEasing, ModeColor(previousMode), ModeColor(mode), t * 0.5f + 0.5f));
            PlaceDecor(Easing::LerpVector3(decorOuter, decorInner, Easing::OutQuad(0, 1, t)));
            return;
        }
        TintFrame(ModeColor(mode));
        PlaceDecor(decorInner);
        state = kSettling;
        return;
    case kSettling:
        FollowStep(dt);
        PlacePictures(mode);
        if (std::fabs(frontVelocity.x) < kSettledSpeed && std::fabs(backVelocity.x) < kSettledSpeed)
            state = kIdle;
        return;
    default:
        return;
    }
}

void ModeSelectPanel::FollowStep(float dt)
{
    const float unlimited = std::numeric_limits<float>::infinity();
    Vector3 target = frontTarget;
    MathUtil::SmoothDampVector3(frontCurrent, target, frontVelocity, frontSmoothTime, dt, unlimited);
    target = backTarget;
    MathUtil::SmoothDampVector3(backCurrent, target, backVelocity, backSmoothTime, dt, unlimited);
}

void ModeSelectPanel::ClearSamples()
{
    for (int32_t i = 0; i < kSampleCount; ++i)
        samples[i] = 0;
}

void ModeSelectPanel::PlacePictures(int32_t which)
{
    frontTransforms[which]->set_localPosition(frontCurrent);
    backTransforms[which]->set_localPosition(backCurrent);
}

void ModeSelectPanel::ShowPictures(int32_t which)
{
    for (int32_t k = 0; k < kModeCount; ++k) {
        frontPictures[k]->set_enabled(k == which);
        backPictures[k]->set_enabled(k == which);
    }
}

void ModeSelectPanel::TintFrame(Color color)
{
    frame->set_color(color);
    for (int32_t i = 0; i < backgroundGraphics->get_Length(); ++i)
        backgroundGraphics[i]->set_color(color);
}

void ModeSelectPanel::TintDecor(Color color)
{
    for (int32_t i = 0; i < decorGraphics->get_Length(); ++i)
        decorGraphics[i]->set_color(color);
}

void ModeSelectPanel::PlaceDecor(Vector3 position)
{
    decorTransforms[0]->set_localPosition(position);
    decorTransforms[1]->set_localPosition(Vector3(-position.x, -position.y, -position.z));
}

void ModeSelectPanel::ShowLines(bool whole)
{
    Ref<Array<Ref<System::String>>> texts = GameConfig::GetTexts();
    const int32_t first = mode == 0 ? 1 : 4;
    Ref<Game::TypewriterText> lines[3] = {line1, line2, line3};
    for (int32_t i = 0; i < 3; ++i) {
        if (whole)
            lines[i]->SetTextImmediate(texts[first + i]);
        else
            lines[i]->SetText(texts[first + i]);
    }
}

} // namespace Game::UI

using Game::UI::ModeSelectPanel;
using VorlaEngine::EventSystems::IDragBeginTarget;
using VorlaEngine::EventSystems::IDragEndTarget;
using VorlaEngine::EventSystems::IDragTarget;

TARNIC_DEFINE_CLASS(Game::UI::ModeSelectPanel, "Game.UI", "ModeSelectPanel", [](TarnicClassBuilder& b) {
    typedef ModeSelectPanel C;
    typedef C::Statics S;
    TARNIC_IMPLEMENTS(b, C, IDragBeginTarget);
    TARNIC_IMPLEMENTS(b, C, IDragTarget);
    TARNIC_IMPLEMENTS(b, C, IDragEndTarget);
    b.Statics<S>();
    TARNIC_STATIC_FIELD(b, S, voiceCues);
    b.StaticConstructor(&C::StaticConstructor);
    b.Field("decorInner", &C::decorInner, kTarnicFieldPrivate);
    b.Field("decorOuter", &C::decorOuter, kTarnicFieldPrivate);
    b.Field("line1", &C::line1);
    b.Field("line2", &C::line2);
    b.Field("line3", &C::line3);
    b.Field("frontPictures", &C::frontPictures);
    b.Field("backPictures", &C::backPictures);
    b.Field("frame", &C::frame);
    b.Field("decorGraphics", &C::decorGraphics);
    b.Field("background", &C::background);
    b.Field("backgroundGraphics", &C::backgroundGraphics, kTarnicFieldPrivate);
    b.Field("decorTransforms", &C::decorTransforms, kTarnicFieldPrivate);
    b.Field("frontTransforms", &C::frontTransforms, kTarnicFieldPrivate);
    b.Field("backTransforms", &C::backTransforms, kTarnicFieldPrivate);
    b.Field("frontRest", &C::frontRest, kTarnicFieldPrivate);
    b.Field("backRest", &C::backRest, kTarnicFieldPrivate);
    b.Field("frontSmoothTime", &C::frontSmoothTime, kTarnicFieldPrivate);
    b.Field("backSmoothTime", &C::backSmoothTime, kTarnicFieldPrivate);
    b.Field("frontCurrent", &C::frontCurrent, kTarnicFieldPrivate);
    b.Field("frontTarget", &C::frontTarget, kTarnicFieldPrivate);
    b.Field("frontVelocity", &C::frontVelocity, kTarnicFieldPrivate);
    b.Field("backCurrent", &C::backCurrent, kTarnicFieldPrivate);
    b.Field("backTarget", &C::backTarget, kTarnicFieldPrivate);
    b.Field("backVelocity", &C::backVelocity, kTarnicFieldPrivate);
    b.Field("display", &C::display, kTarnicFieldPrivate);
    b.Field("state", &C::state, kTarnicFieldPrivate);
    b.Field("time", &C::time, kTarnicFieldPrivate);
    b.Field("mode", &C::mode, kTarnicFieldPrivate);
    b.Field("previousMode", &C::previousMode, kTarnicFieldPrivate);
    b.Field("forward", &C::forward, kTarnicFieldPrivate);
    b.Field("dragStart", &C::dragStart, kTarnicFieldPrivate);
    b.Field("dragging", &C::dragging, kTarnicFieldPrivate);
    b.Field("backgroundOffset", &C::backgroundOffset, kTarnicFieldPrivate);
    b.Field("halfWidth", &C::halfWidth, kTarnicFieldPrivate);
    b.Field("sample", &C::sample, kTarnicFieldPrivate);
    b.Field("samples", &C::samples, kTarnicFieldPrivate);
    b.Field("voicePending", &C::voicePending, kTarnicFieldPrivate);
    TarnicAddConstructor<C>(b);
    TARNIC_METHOD(b, C, Init);
    TARNIC_METHOD(b, C, Refresh);
    TARNIC_METHOD(b, C, ChangeMode);
    TARNIC_METHOD(b, C, StepBy);
    TARNIC_VIRTUAL_METHOD(b, C, HandleDragBegin);
    TARNIC_VIRTUAL_METHOD(b, C, HandleDrag);
    TARNIC_VIRTUAL_METHOD(b, C, HandleDragEnd);
})
