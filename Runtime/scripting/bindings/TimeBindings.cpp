// Internal calls of VorlaEngine.Time: the time manager's clock, doubles as floats.
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"

namespace {

float Time_get_deltaTime()
{
    return GetTimeManager().GetDeltaTime();
}

float Time_get_unscaledTime()
{
    return static_cast<float>(GetTimeManager().GetUnscaledTime());
}

float Time_get_unscaledDeltaTime()
{
    return static_cast<float>(GetTimeManager().GetUnscaledDeltaTime());
}

float Time_get_timeScale()
{
    return GetTimeManager().GetTimeScale();
}

// Values outside 0..100 are refused (and logged) by the time manager.
void Time_set_timeScale(float value)
{
    GetTimeManager().SetTimeScale(value);
}

int32_t Time_get_frameCount()
{
    return GetTimeManager().GetFrameCount();
}

float Time_get_realtimeSinceStartup()
{
    return static_cast<float>(GetTimeManager().GetRealtimeSinceStartup());
}

} // namespace

void RegisterTimeBindings()
{
    RegisterBinding("VorlaEngine.Time::get_deltaTime", &Time_get_deltaTime);
    RegisterBinding("VorlaEngine.Time::get_unscaledTime", &Time_get_unscaledTime);
    RegisterBinding("VorlaEngine.Time::get_unscaledDeltaTime", &Time_get_unscaledDeltaTime);
    RegisterBinding("VorlaEngine.Time::get_timeScale", &Time_get_timeScale);
    RegisterBinding("VorlaEngine.Time::set_timeScale", &Time_set_timeScale);
    RegisterBinding("VorlaEngine.Time::get_frameCount", &Time_get_frameCount);
    RegisterBinding("VorlaEngine.Time::get_realtimeSinceStartup", &Time_get_realtimeSinceStartup);
}
