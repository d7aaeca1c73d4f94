// Internal calls of VorlaEngine.Screen, over the screen manager.
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"
#include "Runtime/settings/ScreenManager.h"

namespace {

void Screen_SetResolution(int32_t width, int32_t height, int32_t fullscreen, int32_t preferredRefreshRate)
{
    GetScreenManager().RequestResolution(width, height, ManagedBoolean(fullscreen), preferredRefreshRate);
}

int32_t Screen_get_width()
{
    return GetScreenManager().GetWidth();
}

int32_t Screen_get_height()
{
    return GetScreenManager().GetHeight();
}

float Screen_get_dpi()
{
    return GetScreenManager().GetDPI();
}

void Screen_set_sleepTimeout(int32_t value)
{
    GetScreenManager().SetSleepTimeout(value);
}

} // namespace

void RegisterScreenBindings()
{
    RegisterBinding("VorlaEngine.Screen::SetResolution", &Screen_SetResolution);
    RegisterBinding("VorlaEngine.Screen::get_width", &Screen_get_width);
    RegisterBinding("VorlaEngine.Screen::get_height", &Screen_get_height);
    RegisterBinding("VorlaEngine.Screen::get_dpi", &Screen_get_dpi);
    RegisterBinding("VorlaEngine.Screen::set_sleepTimeout", &Screen_set_sleepTimeout);
}
