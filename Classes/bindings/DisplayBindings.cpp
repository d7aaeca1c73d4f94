// Internal calls of VorlaEngine.Display: the sizes the shell reports for a display (the
// managed Display keeps the shell's screen pointer; zero is the main screen).
#include "Classes/Vorla/DisplayManager.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"

namespace {

void Display_GetSystemExtImpl(void* display, int32_t* width, int32_t* height)
{
    DisplayGetSystemExtImpl(static_cast<UIScreen*>(display), width, height);
}

void Display_GetRenderingExtImpl(void* display, int32_t* width, int32_t* height)
{
    DisplayGetRenderingExtImpl(static_cast<UIScreen*>(display), width, height);
}

// No display-relative mouse on this platform: (0, 0) on display 0.
int32_t Display_RelativeMouseAtImpl(int32_t, int32_t, int32_t* relativeX, int32_t* relativeY)
{
    *relativeX = 0;
    *relativeY = 0;
    return 0;
}

} // namespace

void RegisterDisplayBindings()
{
    RegisterBinding("VorlaEngine.Display::GetSystemExtImpl", &Display_GetSystemExtImpl);
    RegisterBinding("VorlaEngine.Display::GetRenderingExtImpl", &Display_GetRenderingExtImpl);
    RegisterBinding("VorlaEngine.Display::RelativeMouseAtImpl", &Display_RelativeMouseAtImpl);
}
