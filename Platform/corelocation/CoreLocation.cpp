#include "Platform/corelocation/CoreLocation.h"

void CLLocationManager::DeliverLocations(const std::vector<CLLocation>& locations)
{
    if (delegate != nullptr)
        delegate->didUpdateLocations(*this, locations);
}

void CLLocationManager::DeliverHeading(const CLHeading& heading)
{
    if (delegate != nullptr)
        delegate->didUpdateHeading(*this, heading);
}

void CLLocationManager::DeliverError(int code)
{
    if (delegate != nullptr)
        delegate->didFailWithError(*this, code);
}
