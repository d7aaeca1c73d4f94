// The motion sensors, game controllers and location: the accelerometer's samples of the
// current frame (they arrive on the motion queue's thread "VorlaMotionQueue"), the
// gyroscope's state refreshed once per frame, the connected game controllers polled once
// per frame into joystick axes and keys, and the location a location delegate heard.
#pragma once

#include <cstdint>
#include <vector>

struct AccelerationSample
{
    float x, y, z, deltaTime;
};
constexpr int kMaxAccelerationSamples = 120;
// The joystick buttons a controller reports (0 pause, 4-15 pad buttons).
constexpr int BTN_COUNT = 17;

// At graphics start: the queue and the motion manager; the accelerometer runs at the
// player setting's frequency when it is at least 1.
void ShellStartMotionSensors();
// At termination: every update stops, the manager and queue go.
void ShellStopMotionSensors();
// Per frame: the gyroscope and device-motion state.
void ShellUpdateMotionSensors();
// Files one sample of the current frame (any thread).
void ShellQueueAccelerationEvent(float x, float y, float z, double timestamp);
void ClearAccelerationQueue();
// The current frame's samples and the current acceleration (copies, under the lock).
std::vector<AccelerationSample> GetAccelerationSamples();
void GetCurrentAcceleration(float out[3]);
bool IsGyroAvailable();
bool IsHeadingAvailable();
// The vector re-expressed for the content orientation (1-4).
void CompensateForOrientation(int orientation, float& x, float& y);

// Per frame after the touch update.
void PollGameControllers();
void ShellSetJoystickAxis(int joystick, int axis, float value);
void ShellSetKeyState(int code, int pressed);
int ShellKeyNameToCode(const char* name);
// "joystick <j> button <b>" and, for b below BTN_COUNT, the aggregated "joystick button <b>".
void ReportAggregatedJoystickButton(int joystick, int button, bool pressed);

// Location: 0 stopped, 2 running, 3 failed.
struct ShellLocation
{
    double timestamp;
    float latitude, longitude, altitude, horizontalAccuracy, verticalAccuracy;
};
struct ShellHeading
{
    float magneticHeading, trueHeading, x, y, z;
    double timestamp;
};
int ShellGetLocationStatus();
int ShellGetHeadingStatus();
ShellLocation ShellGetLastLocation();
ShellHeading ShellGetLastHeading();
class CLLocationManager;
// Starts the location manager with the shell's delegate (tests give the manager that
// stands for a source); null stops it.
void ShellStartLocationService(CLLocationManager* manager);
