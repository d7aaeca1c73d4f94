// The phone's location kit, as far as the shell uses it: a location manager with a
// delegate that hears of locations, headings and failures. There is no location source
// here: a manager stays silent unless a test delivers a fix. Main thread only.
#pragma once

#include <vector>

struct CLLocation
{
    // Seconds since 1970.
    double timestamp = 0.0;
    double latitude = 0.0, longitude = 0.0, altitude = 0.0;
    double horizontalAccuracy = 0.0, verticalAccuracy = 0.0;
};

struct CLHeading
{
    double magneticHeading = 0.0, trueHeading = 0.0;
    double x = 0.0, y = 0.0, z = 0.0;
    double timestamp = 0.0;
};

class CLLocationManager;

class CLLocationManagerDelegate
{
public:
    virtual ~CLLocationManagerDelegate() = default;
    virtual void didUpdateLocations(CLLocationManager&, const std::vector<CLLocation>&) {}
    virtual void didUpdateHeading(CLLocationManager&, const CLHeading&) {}
    virtual bool shouldDisplayHeadingCalibration(CLLocationManager&) { return false; }
    virtual void didFailWithError(CLLocationManager&, int) {}
};

// kCLLocationAccuracyKilometer.
constexpr double kCLLocationAccuracyKilometer = 1000.0;

class CLLocationManager
{
public:
    static bool headingAvailable() { return false; }
    static bool locationServicesEnabled() { return false; }

    CLLocationManagerDelegate* delegate = nullptr;
    double desiredAccuracy = kCLLocationAccuracyKilometer;
    double distanceFilter = 500.0;
    void startUpdatingLocation() { m_Updating = true; }
    void stopUpdatingLocation() { m_Updating = false; }
    bool isUpdatingLocation() const { return m_Updating; }

    // A fix or failure reaches the delegate (tests).
    void DeliverLocations(const std::vector<CLLocation>& locations);
    void DeliverHeading(const CLHeading& heading);
    void DeliverError(int code);

private:
    bool m_Updating = false;
};
