#include "Classes/TouchInput.h"

#include <atomic>
#include <cstring>
#include <set>

#include "Classes/ShellFlags.h"
#include "Classes/UI/VorlaView.h"
#include "Classes/iPhone_Sensors.h"
#include "Platform/uikit/UIKit.h"
#include "Platform/uikit/UITouch.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/platform/DeviceQueries.h"
#include "Runtime/player/input/GUIEventManager.h"
#include "Runtime/player/input/InputManager.h"
#include "Runtime/player/input/KeyCodes.h"
#include "Runtime/settings/ScreenManager.h"

namespace {

struct TouchSlot
{
    Touch touch;
    UITouch* object;
    uint32_t lastUpdateFrame;
    double timestamp;
    int32_t pendingPhase;
};

TouchSlot s_Live[kMaxTouches];
TouchSlot s_Published[kMaxTouches];
uint32_t s_LiveCount = 0;
uint32_t s_PublishedCount = 0;
// Read by the accelerometer's samples on the motion queue's thread.
std::atomic<uint32_t> s_FrameCounter{1};
std::set<NSObject*> s_IgnoredViews;
std::set<NSObject*> s_MainViewCoordinateViews;
bool s_MultiTouchFallback = false;

// The emulated mouse's memory of the previous frame.
unsigned s_PreviousActiveCount = 0;
float s_PreviousMean[2] = {0.0f, 0.0f};
bool s_PreviousHeld[2] = {false, false};

bool IsEnd(int32_t phase)
{
    return phase == 3 || phase == 4;
}

void SetReference(UITouch*& slot, UITouch* touch)
{
    if (touch != nullptr)
        touch->Retain();
    if (slot != nullptr)
        slot->Release();
    slot = touch;
}

void ResetSlot(TouchSlot& slot, int32_t phase)
{
    Touch& t = slot.touch;
    t.positionDelta[0] = t.positionDelta[1] = 0.0f;
    t.timeDelta = 0.0f;
    t.tapCount = 0;
    t.phase = phase;
    slot.pendingPhase = 0;
    t.pressure = 1.0f;
    t.maximumPressure = 1.0f;
    t.altitudeAngle = 0.0f;
    t.azimuthAngle = 0.0f;
}

NSObject* MainView()
{
    return ShellGetVorlaView();
}

CGSize BoundsOf(NSObject* view)
{
    if (view == MainView() && ShellGetVorlaView() != nullptr && ShellGetVorlaView()->view)
        return ShellGetVorlaView()->view->GetBounds();
    // Every view lies over the main one; a control's own frame is no coordinate space here.
    if (VorlaView* main = ShellGetVorlaView(); main != nullptr && main->view)
        return main->view->GetBounds();
    return UIScreen::Main().bounds;
}

// A view coordinate as the float the engine keeps: bounded far beyond any screen (a
// double outside the float range has no float value), not-a-number as 0.
float ToCoordinate(double value)
{
    constexpr double kMaxCoordinate = 1.0e6;
    if (!(value == value))
        return 0.0f;
    return static_cast<float>(value < -kMaxCoordinate  ? -kMaxCoordinate
                              : value > kMaxCoordinate ? kMaxCoordinate
                                                       : value);
}

void ViewToScreenPoint(CGPoint p, NSObject* view, float out[2])
{
    const CGSize bounds = BoundsOf(view);
    const ScreenManager* screen = GetScreenManagerPtr();
    const float w = screen != nullptr ? static_cast<float>(screen->GetWidth()) : 0.0f;
    const float h = screen != nullptr ? static_cast<float>(screen->GetHeight()) : 0.0f;
    const float bw = static_cast<float>(bounds.width);
    const float bh = static_cast<float>(bounds.height);
    out[0] = bw > 0.0f ? w * (ToCoordinate(p.x) / bw) : 0.0f;
    out[1] = bh > 0.0f ? h * (1.0f - ToCoordinate(p.y) / bh) : 0.0f;
}

int FindSlot(UITouch* touch)
{
    for (uint32_t i = 0; i < s_LiveCount; ++i) {
        const TouchSlot& slot = s_Live[i];
        if (slot.object == touch && !IsEnd(slot.pendingPhase) &&
            (slot.lastUpdateFrame < s_FrameCounter || !IsEnd(slot.touch.phase)))
            return static_cast<int>(i);
    }
    for (int i = 0; i < kMaxTouches; ++i) {
        if (s_Live[i].object == nullptr) {
            SetReference(s_Live[i].object, touch);
            if (static_cast<uint32_t>(i) + 1 > s_LiveCount)
                s_LiveCount = static_cast<uint32_t>(i) + 1;
            return i;
        }
    }
    return -1;
}

void FileTouch(UITouch* touch)
{
    NSObject* view = touch->view;
    if (s_IgnoredViews.count(view) != 0)
        return;
    const int index = FindSlot(touch);
    if (index < 0) {
        ErrorString("Out of free touches!");
        return;
    }
    TouchSlot& slot = s_Live[index];
    Touch& t = slot.touch;
    const int32_t phase = touch->phase;
    if (phase == 0) {
        slot.timestamp = touch->timestamp;
        ResetSlot(slot, phase);
    } else if (slot.lastUpdateFrame < s_FrameCounter) {
        ResetSlot(slot, phase);
    } else if (phase == 1) {
        if (t.phase == 2)
            t.phase = 1;
    } else if (IsEnd(phase)) {
        if (t.phase != 0)
            t.phase = phase;
        else
            slot.pendingPhase = phase;
    }
    NSObject* coordinates = s_MainViewCoordinateViews.count(view) != 0 ? MainView() : view;
    if (gIOS90OrNewer)
        t.type = touch->type;
    const CGPoint location = touch->locationInView(coordinates);
    const CGPoint previous = touch->previousLocationInView(coordinates);
    float previousPosition[2];
    ViewToScreenPoint(location, coordinates, t.position);
    ViewToScreenPoint(previous, coordinates, previousPosition);
    t.rawPosition[0] = ToCoordinate(location.x);
    t.rawPosition[1] = ToCoordinate(location.y);
    t.positionDelta[0] += t.position[0] - previousPosition[0];
    t.positionDelta[1] += t.position[1] - previousPosition[1];
    if (gIOS80OrNewer) {
        t.radius = static_cast<float>(touch->majorRadius);
        t.radiusTolerance = static_cast<float>(touch->majorRadiusTolerance);
    }
    t.tapCount = touch->tapCount;
    const float elapsed = static_cast<float>(touch->timestamp - slot.timestamp);
    if (elapsed > 0.0f)
        t.timeDelta += elapsed;
    slot.timestamp = touch->timestamp;
    slot.lastUpdateFrame = s_FrameCounter;
    if (t.type == 2 || IsForceTouchAvailable()) {
        t.pressure = static_cast<float>(touch->force);
        t.maximumPressure = static_cast<float>(touch->maximumPossibleForce);
    }
    if (t.timeDelta < 0.0f)
        t.timeDelta = 0.0f;
    if (slot.timestamp < 0.0)
        slot.timestamp = 0.0;
}

bool Contains(const std::vector<UITouch*>& all, const UITouch* touch)
{
    for (const UITouch* each : all) {
        if (each == touch)
            return true;
    }
    return false;
}

void FillMouseEventFromTouches(int display, InputEvent& event)
{
    event = InputEvent(display);
    const InputManager& input = GetInputManager();
    const ScreenManager* screen = GetScreenManagerPtr();
    const float height = screen != nullptr ? static_cast<float>(screen->GetHeight()) : 0.0f;
    event.position[0] = input.GetMousePosition()[0];
    event.position[1] = height - input.GetMousePosition()[1];
    event.delta[0] = input.GetMouseDelta()[0];
    event.delta[1] = input.GetMouseDelta()[1];
    event.modifiers = 0;
    event.pressure = 1.0f;
    event.clickCount = 1;
    const unsigned active = CountActiveTouches();
    for (unsigned i = 0; i < active; ++i) {
        Touch touch;
        if (GetTouch(i, touch) && touch.tapCount > event.clickCount)
            event.clickCount = touch.tapCount;
    }
}

void SendMouseButtonEvent(int display, int button, bool down)
{
    InputEvent event;
    FillMouseEventFromTouches(display, event);
    event.button = button;
    event.type = down ? kInputEventMouseDown : kInputEventMouseUp;
    GetGUIEventManager().QueueEvent(event);
    if (!down) {
        InputEvent away(display);
        away.type = kInputEventMouseUp;
        away.position[0] = away.position[1] = 3.40282347e38f;
        GetGUIEventManager().QueueEvent(away);
    }
}

void SendMouseEventsFromTouches(int display, const bool held[3])
{
    const InputManager& input = GetInputManager();
    const float* delta = input.GetMouseDelta();
    const float* scroll = input.GetScrollDelta();
    const float length = delta[0] * delta[0] + delta[1] * delta[1] + scroll[0] * scroll[0] + scroll[1] * scroll[1];
    if (length > 1e-6f) {
        InputEvent event;
        FillMouseEventFromTouches(display, event);
        event.type = kInputEventMouseMove;
        event.button = 0;
        if (held[0] && s_PreviousHeld[0])
            event.type = kInputEventMouseDrag;
        if (held[1] && s_PreviousHeld[1]) {
            event.type = kInputEventMouseDrag;
            event.button = 1;
        }
        GetGUIEventManager().QueueEvent(event);
    }
    for (int button = 0; button < 2; ++button) {
        if (held[button] != s_PreviousHeld[button]) {
            SendMouseButtonEvent(display, button, held[button]);
            s_PreviousHeld[button] = held[button];
        }
    }
}
} // namespace

void ShellProcessTouches(const std::vector<UITouch*>& changed, const std::vector<UITouch*>& all)
{
    for (UITouch* touch : changed) {
        if (touch != nullptr)
            FileTouch(touch);
    }
    for (uint32_t i = 0; i < s_LiveCount; ++i) {
        TouchSlot& slot = s_Live[i];
        if (slot.object == nullptr || IsEnd(slot.touch.phase) || IsEnd(slot.pendingPhase))
            continue;
        if (!Contains(all, slot.object)) {
            slot.touch.phase = 4;
            ErrorString("Stale touch detected!");
        }
    }
}

void ShellUpdateTouches()
{
    const uint32_t frame = s_FrameCounter;
    if (s_LiveCount == 0) {
        s_PublishedCount = 0;
        s_FrameCounter = frame + 1;
    } else {
        for (uint32_t i = 0; i < s_LiveCount; ++i) {
            TouchSlot& slot = s_Live[i];
            if (slot.lastUpdateFrame < frame && slot.object != nullptr && !IsEnd(slot.touch.phase) &&
                IsEnd(slot.pendingPhase)) {
                slot.touch.phase = slot.pendingPhase;
                slot.pendingPhase = 0;
                slot.touch.positionDelta[0] = slot.touch.positionDelta[1] = 0.0f;
                slot.lastUpdateFrame = frame;
            }
        }
        for (uint32_t i = 0; i < s_LiveCount; ++i) {
            TouchSlot& slot = s_Live[i];
            if (slot.lastUpdateFrame < frame && slot.object != nullptr && !IsEnd(slot.touch.phase)) {
                slot.touch.phase = 2;
                slot.touch.positionDelta[0] = slot.touch.positionDelta[1] = 0.0f;
                slot.lastUpdateFrame = frame;
            }
        }
        uint32_t published = 0;
        for (uint32_t i = 0; i < s_LiveCount; ++i) {
            const TouchSlot& slot = s_Live[i];
            if (slot.object == nullptr)
                continue;
            TouchSlot& entry = s_Published[published++];
            entry.touch = slot.touch;
            SetReference(entry.object, slot.object);
            entry.pendingPhase = slot.pendingPhase;
            entry.lastUpdateFrame = slot.lastUpdateFrame;
            entry.timestamp = slot.timestamp;
        }
        s_PublishedCount = published;
        s_FrameCounter = frame + 1;
        for (uint32_t i = 0; i < s_LiveCount; ++i) {
            TouchSlot& slot = s_Live[i];
            if (slot.lastUpdateFrame < frame + 1 && IsEnd(slot.touch.phase))
                SetReference(slot.object, nullptr);
        }
    }
    while (s_LiveCount > 0 && s_Live[s_LiveCount - 1].object == nullptr)
        --s_LiveCount;
    UpdateMouseFromTouches(0);
    PollGameControllers();
}

void ResetTouches()
{
    for (int i = 0; i < kMaxTouches; ++i) {
        TouchSlot& slot = s_Live[i];
        slot.touch.touchId = i;
        SetReference(slot.object, nullptr);
        slot.lastUpdateFrame = 0;
        slot.touch.phase = 4;
        slot.pendingPhase = 0;
    }
    s_LiveCount = 0;
    s_PublishedCount = 0;
}

void ShellInitTouchInput()
{
    s_FrameCounter = 1;
    ResetTouches();
    ClearAccelerationQueue();
}

uint32_t GetTouchFrameCounter()
{
    return s_FrameCounter;
}

const Touch* GetLiveTouchSlot(int index)
{
    return index >= 0 && index < kMaxTouches ? &s_Live[index].touch : nullptr;
}

uint32_t GetTouchCount()
{
    return s_PublishedCount;
}

bool GetTouch(uint32_t index, Touch& destination)
{
    if (index >= s_PublishedCount)
        return false;
    destination = s_Published[index].touch;
    return true;
}

void SetViewTouchMode(NSObject* view, int mode)
{
    ClearViewTouchMode(view);
    if (mode == 0)
        s_IgnoredViews.insert(view);
    else if (mode == 1)
        s_MainViewCoordinateViews.insert(view);
}

void ClearViewTouchMode(NSObject* view)
{
    s_IgnoredViews.erase(view);
    s_MainViewCoordinateViews.erase(view);
}

void InputSetMultiTouchEnabled(bool enabled)
{
    if (VorlaView* view = ShellGetVorlaView())
        view->multipleTouchEnabled = enabled;
    else
        s_MultiTouchFallback = enabled;
}

bool InputGetMultiTouchEnabled()
{
    const VorlaView* view = ShellGetVorlaView();
    return view != nullptr ? view->multipleTouchEnabled : s_MultiTouchFallback;
}

bool InputGetMousePresent()
{
    return false;
}

bool IsForceTouchAvailable()
{
    static const bool available = gIOS90OrNewer && UIScreen::Main().forceTouchCapability == 2;
    return available;
}

bool IsStylusDevice()
{
    static const bool stylus = gIOS91OrNewer && DeviceHasStylusSupport();
    return stylus;
}

bool IsTouchPressureSupported()
{
    static const bool supported = IsForceTouchAvailable() || IsStylusDevice();
    return supported;
}

unsigned CountActiveTouches()
{
    unsigned count = 0;
    for (uint32_t i = 0; i < s_PublishedCount; ++i) {
        const TouchSlot& entry = s_Published[i];
        if (entry.object != nullptr && !IsEnd(entry.touch.phase) && entry.touch.type != 1)
            ++count;
    }
    return count;
}

void UpdateMouseFromTouches(int displayIndex)
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return;
    bool held[3];
    unsigned active = 0;
    for (int b = 0; b < 3; ++b) {
        active = CountActiveTouches();
        held[b] = static_cast<unsigned>(b) < active;
        if (input->m_SimulateMouseWithTouches) {
            if (held[b])
                input->SetKeyState(kKeyMouse0 + b, true);
            else if (static_cast<unsigned>(b) < s_PreviousActiveCount)
                input->SetKeyState(kKeyMouse0 + b, false);
        }
    }
    s_PreviousActiveCount = active;
    const uint32_t count = GetTouchCount();
    float sum[2] = {0.0f, 0.0f};
    for (uint32_t i = 0; i < count; ++i) {
        Touch touch;
        if (GetTouch(i, touch) && touch.type != 1) {
            sum[0] += touch.position[0];
            sum[1] += touch.position[1];
        }
    }
    if (count > 0) {
        const float reciprocal = 1.0f / static_cast<float>(count);
        const float mean[2] = {sum[0] * reciprocal, sum[1] * reciprocal};
        input->SetMousePosition(mean[0], mean[1]);
        input->SetMouseDelta(mean[0] - s_PreviousMean[0], mean[1] - s_PreviousMean[1]);
        input->SetScrollDelta(0.0f, 0.0f);
        s_PreviousMean[0] = mean[0];
        s_PreviousMean[1] = mean[1];
    }
    SendMouseEventsFromTouches(displayIndex, held);
}
