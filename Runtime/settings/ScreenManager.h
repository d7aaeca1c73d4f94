// The screen manager: screen size and density, the pending resolution, the orientations
// the game allows and asks for, the idle timer. The player makes it at start-up through a
// factory that the application shell may replace with its own subclass.
#pragma once

#include <cstdint>

enum ScreenOrientation : int32_t
{
    kScreenOrientationUnknown = 0,
    kPortrait = 1,
    kPortraitUpsideDown = 2,
    kLandscapeLeft = 3,
    kLandscapeRight = 4,
    kAutoRotation = 5,
};

// The record of the lower-resolution blit target; its texture is made by the renderer.
struct LowerResBlitTexture
{
    int32_t width = 0;
    int32_t height = 0;
    void* texture = nullptr;
};

class ScreenManager
{
public:
    ScreenManager();
    virtual ~ScreenManager();
    ScreenManager(const ScreenManager&) = delete;
    ScreenManager& operator=(const ScreenManager&) = delete;

    virtual int32_t GetWidth() const { return m_Width; }
    virtual int32_t GetHeight() const { return m_Height; }
    virtual float GetDPI() const { return m_DPI; }
    virtual bool IsFullscreen() const { return m_Fullscreen; }
    virtual int32_t GetCursorLockState() const { return 0; }
    // Sets the size now; the platform's subclass applies it to its view.
    virtual void SetResolutionImmediate(int32_t width, int32_t height, bool fullscreen, int32_t refreshRate);
    // Called with the player's new pause state.
    virtual void DidChangePauseState(int32_t /*state*/) {}

    // A resolution to apply at the end of the frame; the width is -1 while none is pending.
    virtual void RequestResolution(int32_t width, int32_t height, bool fullscreen, int32_t refreshRate);
    struct Resolution
    {
        int32_t width;
        int32_t height;
        int32_t refreshRate;
    };
    virtual Resolution GetCurrentResolution() const { return Resolution{GetWidth(), GetHeight(), 60}; }
    bool HasPendingResolution() const { return m_PendingWidth != -1; }
    void ApplyPendingResolution();
    void SetDPI(float dpi) { m_DPI = dpi; }

    // Bit n-1 stands for orientation n (portrait 1 to landscape right 4).
    void SetAllowedOrientations(bool portrait, bool portraitUpsideDown, bool landscapeRight, bool landscapeLeft);
    uint32_t GetEnabledOrientations() const { return m_EnabledOrientations; }
    bool IsOrientationEnabled(ScreenOrientation orientation) const;
    void RequestOrientation(ScreenOrientation orientation) { m_RequestedOrientation = orientation; }
    ScreenOrientation GetRequestedOrientation() const { return m_RequestedOrientation; }
    // A script's request; the platform's subclass carries it out.
    virtual void SetRequestedOrientation(ScreenOrientation orientation) { RequestOrientation(orientation); }
    // The orientation the screen shows (the request here).
    virtual ScreenOrientation GetScreenOrientation() const { return m_RequestedOrientation; }
    virtual void SetScreenOrientation(ScreenOrientation orientation) { RequestOrientation(orientation); }

    // -1 keeps the screen awake (the idle timer off); any other value lets it sleep.
    virtual void SetSleepTimeout(int32_t timeout);
    virtual int32_t GetSleepTimeout() const { return m_SleepTimeout; }
    bool IsIdleTimerEnabled() const { return m_IdleTimerEnabled; }

    // The record is made on first use and lives with the manager.
    LowerResBlitTexture& GetLowerResBlitTexture();

protected:
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    float m_DPI = 0.0f;
    bool m_Fullscreen = true;

private:
    int32_t m_PendingWidth = -1;
    int32_t m_PendingHeight = -1;
    int32_t m_PendingRefreshRate = 0;
    bool m_PendingFullscreen = true;
    uint32_t m_EnabledOrientations = 0xF;
    ScreenOrientation m_RequestedOrientation = kAutoRotation;
    int32_t m_SleepTimeout = 0;
    bool m_IdleTimerEnabled = true;
    LowerResBlitTexture* m_LowerResBlitTexture = nullptr;
};

// The manager; GetScreenManagerPtr is null before InitScreenManager and after release.
ScreenManager& GetScreenManager();
ScreenManager* GetScreenManagerPtr();

typedef ScreenManager* (*ScreenManagerFactory)();
// Replaces the factory (null restores the base class); used by the next InitScreenManager.
void SetScreenManagerFactory(ScreenManagerFactory factory);
// Made with the factory, once; the object is released with ReleaseScreenManager.
void InitScreenManager();
void ReleaseScreenManager();
