#include "Classes/ScreenManagerIPhone.h"

#include "Platform/uikit/UIKit.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/foundation/log/ConsoleOutput.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/platform/DeviceQueries.h"

namespace {
struct ScreenState
{
    int surfaceWidth = 0;
    int surfaceHeight = 0;
    int reportedWidth = 0;
    int reportedHeight = 0;
    int requestedWidth = -1;
    int requestedHeight = -1;
    int currentOrientation = 0;
    int requestedOrientation = 0;
};
ScreenState s_State;

bool IsPortrait(int orientation)
{
    return orientation == kPortrait || orientation == kPortraitUpsideDown;
}

bool IsLandscape(int orientation)
{
    return orientation == 3 || orientation == 4;
}

int EffectiveOrientation()
{
    return s_State.requestedOrientation == kAutoRotation ? s_State.currentOrientation : s_State.requestedOrientation;
}

// Swaps the requested size when its shape disagrees with the orientation's.
void FitRequestToOrientation(int orientation)
{
    int& w = s_State.requestedWidth;
    int& h = s_State.requestedHeight;
    if (w <= 0 || h <= 0)
        return;
    if ((IsPortrait(orientation) && h < w) || (IsLandscape(orientation) && w < h)) {
        const int swapped = w;
        w = h;
        h = swapped;
    }
}

ScreenManager* CreateScreenManagerIPhone()
{
    return new ScreenManagerIPhone();
}
} // namespace

void ScreenManagerIPhone::RequestResolution(int32_t width, int32_t height, bool fullscreen, int32_t refreshRate)
{
    ScreenManager::RequestResolution(width, height, fullscreen, refreshRate);
    s_State.requestedWidth = width;
    s_State.requestedHeight = height;
    FitRequestToOrientation(EffectiveOrientation());
}

void ScreenManagerIPhone::SetResolutionImmediate(int32_t, int32_t, bool, int32_t) {}

ScreenManager::Resolution ScreenManagerIPhone::GetCurrentResolution() const
{
    return Resolution{s_State.reportedWidth, s_State.reportedHeight, 60};
}

int32_t ScreenManagerIPhone::GetSleepTimeout() const
{
    return UIApplication::Shared().idleTimerDisabled ? -1 : 15;
}

void ScreenManagerIPhone::SetSleepTimeout(int32_t timeout)
{
    ScreenManager::SetSleepTimeout(timeout);
    SetIdleTimerEnabled(timeout != -1);
}

int32_t ScreenManagerIPhone::GetWidth() const
{
    return s_State.reportedWidth;
}

int32_t ScreenManagerIPhone::GetHeight() const
{
    return s_State.reportedHeight;
}

float ScreenManagerIPhone::GetDPI() const
{
    return GetDeviceDPI();
}

void ScreenManagerIPhone::SetRequestedOrientation(ScreenOrientation orientation)
{
    // An unknown orientation would reach the view controllers' assertion at the next frame
    // and end the process; it is refused here instead.
    if (orientation < kPortrait || orientation > kAutoRotation) {
        WarningString("Screen.orientation: not an orientation; the request is ignored");
        return;
    }
    RequestOrientation(orientation);
    s_State.requestedOrientation = orientation;
    FitRequestToOrientation(EffectiveOrientation());
}

ScreenOrientation ScreenManagerIPhone::GetScreenOrientation() const
{
    return static_cast<ScreenOrientation>(s_State.currentOrientation);
}

void ScreenManagerIPhone::SetScreenOrientation(ScreenOrientation)
{
    PrintfConsole("DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
}

void InstallScreenManagerIPhone()
{
    SetScreenManagerFactory(&CreateScreenManagerIPhone);
}

void ResetScreenManagerIPhoneState()
{
    s_State = ScreenState();
}

int ShellUpdateScreenSize(unsigned width, unsigned height, int orientation)
{
    s_State.surfaceWidth = static_cast<int>(width);
    s_State.surfaceHeight = static_cast<int>(height);
    s_State.currentOrientation = orientation;
    if (orientation == 0)
        return 0;
    if (height < width && IsPortrait(orientation))
        orientation = orientation == kPortrait ? 3 : 4;
    else if (width < height && IsLandscape(orientation))
        orientation = orientation == 3 ? kPortraitUpsideDown : kPortrait;
    s_State.currentOrientation = orientation;
    FitRequestToOrientation(orientation);
    if (s_State.requestedOrientation != kAutoRotation)
        s_State.requestedOrientation = orientation;
    s_State.reportedWidth = s_State.requestedWidth > 0 ? s_State.requestedWidth : s_State.surfaceWidth;
    s_State.reportedHeight = s_State.requestedHeight > 0 ? s_State.requestedHeight : s_State.surfaceHeight;
    return orientation;
}

void ShellSetScreenSize(int width, int height)
{
    s_State.reportedWidth = width;
    s_State.reportedHeight = height;
    if (RenderManager* cameras = GetRenderManagerPtr())
        cameras->ResetScreenCameraAspects();
}

void GetRequestedRenderingResolution(int* width, int* height)
{
    *width = s_State.requestedWidth > 0 ? s_State.requestedWidth : s_State.reportedWidth;
    *height = s_State.requestedHeight > 0 ? s_State.requestedHeight : s_State.reportedHeight;
}

int ShellGetRequestedOrientation()
{
    return EffectiveOrientation();
}

bool ShellIsAutorotation()
{
    return s_State.requestedOrientation == kAutoRotation;
}

bool IsOrientationEnabled(int orientation)
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr && orientation >= 1 && orientation <= 4 &&
           (screen->GetEnabledOrientations() & (1u << (orientation - 1))) != 0;
}
