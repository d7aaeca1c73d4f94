#include "Classes/iPhone_Sensors.h"

#include <cmath>
#include <cstdio>

#include "Classes/TouchInput.h"
#include "Classes/UI/VorlaView.h"
#include "Platform/corelocation/CoreLocation.h"
#include "Platform/coremotion/CoreMotion.h"
#include "Platform/gamecontroller/GameController.h"
#include "Platform/uikit/Foundation.h"
#include "Runtime/foundation/threads/Mutex.h"
#include "Runtime/ios/ShellSettings.h"
#include "Runtime/player/input/InputManager.h"
#include "Runtime/player/input/KeyCodes.h"

namespace {

// Vectors are re-expressed for the content orientation (never switched off).
const bool kSensorCompensation = true;
// The gyroscope start-up setting, off in this system.
const bool kStartGyroscope = false;
const float kGyroUpdateInterval = 0.0f;

NSOperationQueue* s_Queue = nullptr;
CMMotionManager* s_Motion = nullptr;

Mutex s_AccelerationMutex;
AccelerationSample s_Samples[kMaxAccelerationSamples];
int s_SampleCount = 0;
float s_Acceleration[3] = {0.0f, 0.0f, 0.0f};
double s_LastTimestamp = -1.0;
uint32_t s_LastFrame = 0;

struct GyroState
{
    float rotationRateUnbiased[3];
    float rotationRate[3];
    float gravity[3];
    float userAcceleration[3];
    float attitude[4];
} s_Gyro = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0, 1}};

bool s_ControllersLoaded = false;
bool s_ControllerClass = false;
struct ButtonEntry
{
    int32_t code;
    bool pressed;
} s_Buttons[BTN_COUNT];
bool s_Paused[4] = {false, false, false, false};

int s_LocationStatus = 0;
int s_HeadingStatus = 0;
ShellLocation s_Location = {};
ShellHeading s_Heading = {};
CLLocationManager* s_LocationManager = nullptr;

int Orientation()
{
    return kSensorCompensation ? GetContentOrientation() : 1;
}

void StoreCompensated(float out[3], double x, double y, double z, int orientation)
{
    float fx = static_cast<float>(x), fy = static_cast<float>(y);
    CompensateForOrientation(orientation, fx, fy);
    out[0] = fx;
    out[1] = fy;
    out[2] = static_cast<float>(z);
}

// q * r (Hamilton product, x y z w).
void MultiplyQuaternion(const float q[4], const float r[4], float out[4])
{
    out[0] = q[3] * r[0] + q[0] * r[3] + q[1] * r[2] - q[2] * r[1];
    out[1] = q[3] * r[1] - q[0] * r[2] + q[1] * r[3] + q[2] * r[0];
    out[2] = q[3] * r[2] + q[0] * r[1] - q[1] * r[0] + q[2] * r[3];
    out[3] = q[3] * r[3] - q[0] * r[0] - q[1] * r[1] - q[2] * r[2];
}

void ReportButton(int joystick, int button, const GCControllerButtonInput& input)
{
    ReportAggregatedJoystickButton(joystick, button, input.isPressed);
    ShellSetJoystickAxis(joystick, button, input.value != 0.0f ? 1.0f : 0.0f);
}

int IndexOf(GCController* controller)
{
    const std::vector<GCController*>& list = GCController::controllers();
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] == controller)
            return static_cast<int>(i);
    }
    return -1;
}

class LocationServiceDelegate : public CLLocationManagerDelegate
{
public:
    void didUpdateLocations(CLLocationManager&, const std::vector<CLLocation>& locations) override
    {
        if (locations.empty())
            return;
        const CLLocation& last = locations.back();
        s_LocationStatus = 2;
        s_Location.timestamp = last.timestamp;
        s_Location.latitude = static_cast<float>(last.latitude);
        s_Location.longitude = static_cast<float>(last.longitude);
        s_Location.altitude = static_cast<float>(last.altitude);
        s_Location.horizontalAccuracy = static_cast<float>(last.horizontalAccuracy);
        s_Location.verticalAccuracy = static_cast<float>(last.verticalAccuracy);
    }
    void didUpdateHeading(CLLocationManager&, const CLHeading& heading) override
    {
        const int orientation = Orientation();
        s_HeadingStatus = 2;
        float x = static_cast<float>(heading.x), y = static_cast<float>(heading.y);
        CompensateForOrientation(orientation, x, y);
        s_Heading.x = x;
        s_Heading.y = y;
        s_Heading.z = static_cast<float>(heading.z);
        const float offset = orientation == 2 ? -180.0f : orientation == 3 ? -270.0f : orientation == 4 ? -90.0f : 0.0f;
        s_Heading.magneticHeading = std::fmod(static_cast<float>(heading.magneticHeading) + 360.0f + offset, 360.0f);
        s_Heading.trueHeading = std::fmod(static_cast<float>(heading.trueHeading) + 360.0f + offset, 360.0f);
        s_Heading.timestamp = heading.timestamp;
    }
    bool shouldDisplayHeadingCalibration(CLLocationManager&) override { return false; }
    void didFailWithError(CLLocationManager&, int) override { s_LocationStatus = s_HeadingStatus = 3; }
};
LocationServiceDelegate s_LocationDelegate;
} // namespace

void CompensateForOrientation(int orientation, float& x, float& y)
{
    const float ox = x, oy = y;
    switch (orientation) {
    case 2:
        x = -ox;
        y = -oy;
        break;
    case 3:
        x = -oy;
        y = ox;
        break;
    case 4:
        x = oy;
        y = -ox;
        break;
    default:
        break;
    }
}

void ShellStartMotionSensors()
{
    if (s_Queue == nullptr)
        s_Queue = new NSOperationQueue("VorlaMotionQueue", 1);
    const bool created = s_Motion == nullptr;
    if (created)
        s_Motion = new CMMotionManager();
    if (kStartGyroscope) {
        s_Motion->gyroUpdateInterval = kGyroUpdateInterval;
        if (s_Motion->isGyroAvailable())
            s_Motion->startGyroUpdates();
        if (s_Motion->isDeviceMotionAvailable())
            s_Motion->startDeviceMotionUpdates();
    }
    const int frequency = ShellGetAccelerometerFrequency();
    if (created && s_Motion->isAccelerometerAvailable() && frequency >= 1) {
        s_Motion->startAccelerometerUpdatesToQueue(s_Queue, [](const CMAccelerometerData& data) {
            float x = static_cast<float>(data.acceleration.x), y = static_cast<float>(data.acceleration.y);
            CompensateForOrientation(Orientation(), x, y);
            ShellQueueAccelerationEvent(x, y, static_cast<float>(data.acceleration.z), data.timestamp);
        });
        s_Motion->accelerometerUpdateInterval = 1.0 / frequency;
    }
}

void ShellStopMotionSensors()
{
    if (s_Motion != nullptr) {
        s_Motion->stopGyroUpdates();
        s_Motion->stopDeviceMotionUpdates();
        s_Motion->stopAccelerometerUpdates();
    }
    delete s_Motion;
    s_Motion = nullptr;
    delete s_Queue;
    s_Queue = nullptr;
}

void ShellUpdateMotionSensors()
{
    if (s_Motion == nullptr)
        return;
    const int orientation = Orientation();
    static const CMGyroData kNoGyro;
    static const CMDeviceMotion kNoMotion;
    const CMGyroData& gyro = s_Motion->gyroData() != nullptr ? *s_Motion->gyroData() : kNoGyro;
    const CMDeviceMotion& motion = s_Motion->deviceMotion() != nullptr ? *s_Motion->deviceMotion() : kNoMotion;
    StoreCompensated(s_Gyro.rotationRateUnbiased, gyro.rotationRate.x, gyro.rotationRate.y, gyro.rotationRate.z,
                     orientation);
    StoreCompensated(s_Gyro.rotationRate, motion.rotationRate.x, motion.rotationRate.y, motion.rotationRate.z,
                     orientation);
    StoreCompensated(s_Gyro.userAcceleration, motion.userAcceleration.x, motion.userAcceleration.y,
                     motion.userAcceleration.z, orientation);
    StoreCompensated(s_Gyro.gravity, motion.gravity.x, motion.gravity.y, motion.gravity.z, orientation);
    const float attitude[4] = {static_cast<float>(motion.attitude.x), static_cast<float>(motion.attitude.y),
                               static_cast<float>(motion.attitude.z), static_cast<float>(motion.attitude.w)};
    static const float kTurn[5][4] = {{0, 0, 0, 1},
                                      {0, 0, 0, 1},
                                      {0, 0, 1, 0},
                                      {0, 0, 0.70710677f, -0.70710677f},
                                      {0, 0, -0.70710677f, -0.70710677f}};
    MultiplyQuaternion(attitude, kTurn[orientation >= 1 && orientation <= 4 ? orientation : 0], s_Gyro.attitude);
}

void ShellQueueAccelerationEvent(float x, float y, float z, double timestamp)
{
    MutexAutoLock lock(s_AccelerationMutex);
    const uint32_t frame = GetTouchFrameCounter();
    if (s_LastFrame != frame) {
        s_SampleCount = 0;
        s_Acceleration[0] = s_Acceleration[1] = s_Acceleration[2] = 0.0f;
    }
    const float deltaTime = s_LastTimestamp > 0.0 ? static_cast<float>(timestamp - s_LastTimestamp) : 0.0f;
    if (s_SampleCount < kMaxAccelerationSamples)
        s_Samples[s_SampleCount++] = AccelerationSample{x, y, z, deltaTime};
    s_Acceleration[0] = x;
    s_Acceleration[1] = y;
    s_Acceleration[2] = z;
    s_LastTimestamp = timestamp;
    s_LastFrame = frame;
}

void ClearAccelerationQueue()
{
    MutexAutoLock lock(s_AccelerationMutex);
    s_SampleCount = 0;
    s_Acceleration[0] = s_Acceleration[1] = s_Acceleration[2] = 0.0f;
}

std::vector<AccelerationSample> GetAccelerationSamples()
{
    MutexAutoLock lock(s_AccelerationMutex);
    return std::vector<AccelerationSample>(s_Samples, s_Samples + s_SampleCount);
}

void GetCurrentAcceleration(float out[3])
{
    MutexAutoLock lock(s_AccelerationMutex);
    for (int i = 0; i < 3; ++i)
        out[i] = s_Acceleration[i];
}

bool IsGyroAvailable()
{
    return s_Motion != nullptr && s_Motion->isGyroAvailable();
}

bool IsHeadingAvailable()
{
    return CLLocationManager::headingAvailable();
}

void PollGameControllers()
{
    if (!s_ControllersLoaded) {
        s_ControllersLoaded = true;
        s_ControllerClass = GCLoadFramework("/System/Library/Frameworks/GameController.framework");
        for (int k = 0; k < BTN_COUNT; ++k) {
            char name[32];
            std::snprintf(name, sizeof name, "joystick button %d", k);
            s_Buttons[k].code = ShellKeyNameToCode(name);
        }
    }
    if (!s_ControllerClass)
        return;
    for (ButtonEntry& entry : s_Buttons)
        entry.pressed = false;
    const std::vector<GCController*>& list = GCController::controllers();
    for (size_t i = 0; i < list.size(); ++i) {
        GCController* controller = list[i];
        const int j = static_cast<int>(i) + 1;
        if (!controller->controllerPausedHandler) {
            controller->controllerPausedHandler = [](GCController* paused) {
                const int index = IndexOf(paused);
                if (index >= 0 && index < 4)
                    s_Paused[index] = !s_Paused[index];
            };
        }
        GCGamepad* pad = controller->gamepad();
        if (GCExtendedGamepad* extended = controller->extendedGamepad()) {
            ShellSetJoystickAxis(j, 0, extended->leftThumbstick.xAxis);
            ShellSetJoystickAxis(j, 1, -extended->leftThumbstick.yAxis);
            ShellSetJoystickAxis(j, 2, extended->rightThumbstick.xAxis);
            ShellSetJoystickAxis(j, 3, -extended->rightThumbstick.yAxis);
            ReportButton(j, 10, extended->leftTrigger);
            ReportButton(j, 11, extended->rightTrigger);
        } else if (pad != nullptr) {
            ShellSetJoystickAxis(j, 0, pad->dpad.xAxis);
            ShellSetJoystickAxis(j, 1, -pad->dpad.yAxis);
        }
        if (pad != nullptr) {
            ReportButton(j, 4, pad->dpad.up);
            ReportButton(j, 5, pad->dpad.right);
            ReportButton(j, 6, pad->dpad.down);
            ReportButton(j, 7, pad->dpad.left);
            ReportButton(j, 8, pad->leftShoulder);
            ReportButton(j, 9, pad->rightShoulder);
            ReportButton(j, 12, pad->buttonY);
            ReportButton(j, 13, pad->buttonB);
            ReportButton(j, 14, pad->buttonA);
            ReportButton(j, 15, pad->buttonX);
        }
        if (const GCMotion* motion = controller->motion()) {
            for (int a = 0; a < 3; ++a) {
                ShellSetJoystickAxis(j, 15 + a, motion->gravity[a]);
                ShellSetJoystickAxis(j, 18 + a, motion->userAcceleration[a]);
                ShellSetJoystickAxis(j, 21 + a, motion->rotationRate[a]);
            }
            for (int a = 0; a < 4; ++a)
                ShellSetJoystickAxis(j, 24 + a, motion->attitude[a]);
        }
        const bool paused = i < 4 && s_Paused[i];
        ReportAggregatedJoystickButton(j, 0, paused);
        if (i < 4)
            s_Paused[i] = false;
    }
    for (const ButtonEntry& entry : s_Buttons)
        ShellSetKeyState(entry.code, entry.pressed ? 1 : 0);
}

void ShellSetJoystickAxis(int joystick, int axis, float value)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetJoystickPosition(joystick, axis, value);
}

void ShellSetKeyState(int code, int pressed)
{
    InputManager* input = GetInputManagerPtr();
    // A name of no key (a joystick number out of range) has code 0.
    if (input != nullptr && code > 0)
        input->SetKeyState(code, pressed != 0);
}

int ShellKeyNameToCode(const char* name)
{
    return KeyNameToCode(name);
}

void ReportAggregatedJoystickButton(int joystick, int button, bool pressed)
{
    if (button >= BTN_COUNT)
        NSAssertionFailure("buttonNum < BTN_COUNT");
    char name[48];
    std::snprintf(name, sizeof name, "joystick %d button %d", joystick, button);
    ShellSetKeyState(ShellKeyNameToCode(name), pressed ? 1 : 0);
    if (pressed)
        s_Buttons[button].pressed = true;
}

int ShellGetLocationStatus()
{
    return s_LocationStatus;
}

int ShellGetHeadingStatus()
{
    return s_HeadingStatus;
}

ShellLocation ShellGetLastLocation()
{
    return s_Location;
}

ShellHeading ShellGetLastHeading()
{
    return s_Heading;
}

void ShellStartLocationService(CLLocationManager* manager)
{
    if (s_LocationManager != nullptr) {
        s_LocationManager->stopUpdatingLocation();
        s_LocationManager->delegate = nullptr;
    }
    s_LocationManager = manager;
    if (manager == nullptr) {
        s_LocationStatus = s_HeadingStatus = 0;
        return;
    }
    manager->delegate = &s_LocationDelegate;
    manager->startUpdatingLocation();
}
