#include "Runtime/settings/ScreenManager.h"

#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/memory/MemoryManager.h"

namespace {
ScreenManager* s_ScreenManager = nullptr;
ScreenManagerFactory s_Factory = nullptr;

ScreenManager* CreateBaseScreenManager()
{
    return new ScreenManager();
}
} // namespace

ScreenManager::ScreenManager() = default;

ScreenManager::~ScreenManager()
{
    VorlaDelete(m_LowerResBlitTexture, kMemLabelRenderer);
}

void ScreenManager::SetResolutionImmediate(int32_t width, int32_t height, bool fullscreen, int32_t /*refreshRate*/)
{
    const bool sizeChanged = width != m_Width || height != m_Height;
    m_Width = width;
    m_Height = height;
    m_Fullscreen = fullscreen;
    // Cameras that follow the screen's aspect take the new one (the render manager listens).
    if (sizeChanged)
        GetEngineCallbacks().onScreenSizeChanged.Invoke();
}

void ScreenManager::RequestResolution(int32_t width, int32_t height, bool fullscreen, int32_t refreshRate)
{
    m_PendingWidth = width;
    m_PendingHeight = height;
    m_PendingFullscreen = fullscreen;
    m_PendingRefreshRate = refreshRate;
}

void ScreenManager::ApplyPendingResolution()
{
    if (!HasPendingResolution())
        return;
    const int32_t width = m_PendingWidth;
    m_PendingWidth = -1;
    SetResolutionImmediate(width, m_PendingHeight, m_PendingFullscreen, m_PendingRefreshRate);
    m_PendingHeight = -1;
}

void ScreenManager::SetAllowedOrientations(bool portrait, bool portraitUpsideDown, bool landscapeRight,
                                           bool landscapeLeft)
{
    m_EnabledOrientations =
        (portrait ? 1u << (kPortrait - 1) : 0) | (portraitUpsideDown ? 1u << (kPortraitUpsideDown - 1) : 0) |
        (landscapeLeft ? 1u << (kLandscapeLeft - 1) : 0) | (landscapeRight ? 1u << (kLandscapeRight - 1) : 0);
}

bool ScreenManager::IsOrientationEnabled(ScreenOrientation orientation) const
{
    if (orientation < kPortrait || orientation > kLandscapeRight)
        return false;
    return (m_EnabledOrientations & (1u << (orientation - 1))) != 0;
}

void ScreenManager::SetSleepTimeout(int32_t timeout)
{
    m_SleepTimeout = timeout;
    m_IdleTimerEnabled = timeout != -1;
}

LowerResBlitTexture& ScreenManager::GetLowerResBlitTexture()
{
    if (m_LowerResBlitTexture == nullptr)
        m_LowerResBlitTexture = VorlaNew<LowerResBlitTexture>(kMemLabelRenderer);
    return *m_LowerResBlitTexture;
}

ScreenManager& GetScreenManager()
{
    return *s_ScreenManager;
}

ScreenManager* GetScreenManagerPtr()
{
    return s_ScreenManager;
}

void SetScreenManagerFactory(ScreenManagerFactory factory)
{
    s_Factory = factory;
}

void InitScreenManager()
{
    if (s_ScreenManager == nullptr)
        s_ScreenManager = (s_Factory != nullptr ? s_Factory : &CreateBaseScreenManager)();
}

void ReleaseScreenManager()
{
    delete s_ScreenManager;
    s_ScreenManager = nullptr;
}
