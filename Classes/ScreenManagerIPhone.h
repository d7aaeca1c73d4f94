// The screen manager of the phone: it records the scripts' orientation and resolution
// requests and answers size queries; the delegate's view handling carries the requests out
// once per frame. The state is process-wide, shared with the shell functions below.
#pragma once

#include <cstdint>

#include "Runtime/settings/ScreenManager.h"

class ScreenManagerIPhone : public ScreenManager
{
public:
    void RequestResolution(int32_t width, int32_t height, bool fullscreen, int32_t refreshRate) override;
    // The base applies a pending request through this; nothing is left to do here.
    void SetResolutionImmediate(int32_t width, int32_t height, bool fullscreen, int32_t refreshRate) override;
    Resolution GetCurrentResolution() const override;
    // 15 while the idle timer is enabled, -1 (never sleep) while it is disabled.
    int32_t GetSleepTimeout() const override;
    void SetSleepTimeout(int32_t timeout) override;
    int32_t GetWidth() const override;
    int32_t GetHeight() const override;
    float GetDPI() const override;
    // Orientation 0 or outside 1-5 is ignored with a warning.
    void SetRequestedOrientation(ScreenOrientation orientation) override;
    ScreenOrientation GetScreenOrientation() const override;
    // Only prints "DO NOT CALL ScreenManagerIPhone::SetScreenOrientation".
    void SetScreenOrientation(ScreenOrientation orientation) override;
};

// Installs the factory that makes ScreenManagerIPhone (before the engine starts).
void InstallScreenManagerIPhone();
// Forgets every size and request (start-up, tests).
void ResetScreenManagerIPhoneState();

// The view's pixel size and content orientation; the orientation corrected to the size's
// aspect (0 stays 0 and changes nothing else).
int ShellUpdateScreenSize(unsigned width, unsigned height, int orientation);
// The size GetWidth/GetHeight answer; cameras refresh their screen aspect.
void ShellSetScreenSize(int width, int height);
// The scripts' requested size where positive, else the reported size.
void GetRequestedRenderingResolution(int* width, int* height);
// The requested orientation, or the current one while auto-rotation is requested.
int ShellGetRequestedOrientation();
bool ShellIsAutorotation();
// Bit (orientation - 1) of the screen manager's enabled orientations (false without one).
bool IsOrientationEnabled(int orientation);
