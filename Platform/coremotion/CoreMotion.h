// The phone's motion kit, as far as the shell uses it: the motion manager whose
// accelerometer hands its samples to a handler on an operation queue (the foundation
// kit's, Platform/urlconnection). The samples come from whatever feeds them
// (CMFeedAccelerometerSample: the shell's input sources, tests); the gyroscope and device
// motion are absent unless a test makes them available.
#pragma once

#include <functional>

#include "Platform/urlconnection/URLConnection.h"

struct CMAcceleration
{
    double x = 0.0, y = 0.0, z = 0.0;
};
struct CMRotationRate
{
    double x = 0.0, y = 0.0, z = 0.0;
};
struct CMQuaternion
{
    double x = 0.0, y = 0.0, z = 0.0, w = 1.0;
};

struct CMAccelerometerData
{
    CMAcceleration acceleration;
    // Seconds since the device started.
    double timestamp = 0.0;
};
struct CMGyroData
{
    CMRotationRate rotationRate;
};
struct CMDeviceMotion
{
    CMRotationRate rotationRate;
    CMAcceleration gravity;
    CMAcceleration userAcceleration;
    CMQuaternion attitude;
};

class CMMotionManager
{
public:
    typedef std::function<void(const CMAccelerometerData& data)> AccelerometerHandler;

    CMMotionManager();
    ~CMMotionManager();
    CMMotionManager(const CMMotionManager&) = delete;
    CMMotionManager& operator=(const CMMotionManager&) = delete;

    bool isAccelerometerAvailable() const { return true; }
    bool isGyroAvailable() const;
    bool isDeviceMotionAvailable() const;
    double accelerometerUpdateInterval = 0.01;
    double gyroUpdateInterval = 0.01;
    double deviceMotionUpdateInterval = 0.01;

    void startAccelerometerUpdatesToQueue(NSOperationQueue* queue, AccelerometerHandler handler);
    void stopAccelerometerUpdates();
    bool isAccelerometerActive() const { return m_Queue != nullptr; }
    void startGyroUpdates() { m_GyroActive = isGyroAvailable(); }
    void stopGyroUpdates() { m_GyroActive = false; }
    void startDeviceMotionUpdates() { m_DeviceMotionActive = isDeviceMotionAvailable(); }
    void stopDeviceMotionUpdates() { m_DeviceMotionActive = false; }
    // Null unless the updates run and the sensor exists.
    const CMGyroData* gyroData() const;
    const CMDeviceMotion* deviceMotion() const;

private:
    friend void CMFeedAccelerometerSample(double, double, double, double);
    friend void CMWaitForAccelerometerHandlers();
    NSOperationQueue* m_Queue = nullptr;
    AccelerometerHandler m_Handler;
    bool m_GyroActive = false;
    bool m_DeviceMotionActive = false;
};

// A sample of the device's accelerometer (in g) at the timestamp: handed to the handler of
// every manager whose accelerometer updates run, on its queue.
void CMFeedAccelerometerSample(double x, double y, double z, double timestamp);
// Waits until every running accelerometer's queue has handled the samples fed so far.
void CMWaitForAccelerometerHandlers();
// The gyroscope and device motion of the device (tests): null makes the sensor absent.
void CMSetGyroData(const CMGyroData* data);
void CMSetDeviceMotion(const CMDeviceMotion* motion);
