// Touch input: the kit's touches filed into 128 stable slots, one per finger, published
// once per frame as the list scripts read, and the mouse emulated from the published
// touches. Main thread only; no allocation per touch or per frame.
#pragma once

#include <cstdint>
#include <vector>

struct NSObject;
struct UITouch;

// The record handed to scripts, field for field the managed VorlaEngine.Touch.
struct Touch
{
    int32_t touchId;
    float position[2];
    float rawPosition[2];
    float positionDelta[2];
    float timeDelta;
    int32_t tapCount;
    int32_t phase;
    int32_t type;
    float pressure;
    float maximumPressure;
    float radius;
    float radiusTolerance;
    float altitudeAngle;
    float azimuthAngle;
};
static_assert(sizeof(Touch) == 68, "Touch is 68 bytes");

constexpr int kMaxTouches = 128;

// Files each changed touch into a slot, then cancels slots whose touch is missing from
// `all` ("Stale touch detected!").
void ShellProcessTouches(const std::vector<UITouch*>& changed, const std::vector<UITouch*>& all);
// The frame's update: pending ends, stationary fingers, the published list, retired slots,
// then the emulated mouse (display 0) and the game-controller poll.
void ShellUpdateTouches();
// Every slot free with phase 4 (cancelled); nothing published.
void ResetTouches();
// At graphics start: the frame counter back to 1, the slots reset, the acceleration queue
// emptied.
void ShellInitTouchInput();
uint32_t GetTouchFrameCounter();

// The live slot's record (diagnostics, tests); null outside 0..127.
const Touch* GetLiveTouchSlot(int index);

uint32_t GetTouchCount();
// False (destination untouched) when index is not below GetTouchCount.
bool GetTouch(uint32_t index, Touch& destination);
// Mode 0: the view's touches are ignored; 1: they are reported in the main view's
// coordinates; anything else: neither.
void SetViewTouchMode(NSObject* view, int mode);
void ClearViewTouchMode(NSObject* view);

void InputSetMultiTouchEnabled(bool enabled);
bool InputGetMultiTouchEnabled();
bool InputGetMousePresent();
bool IsForceTouchAvailable();
bool IsStylusDevice();
bool IsTouchPressureSupported();

// The emulated mouse.
unsigned CountActiveTouches();
void UpdateMouseFromTouches(int displayIndex);
