// Game.DeviceInfo: what the game reads of the device once at start-up (a platform code, the
// screen size at start, the bar height, the screenshot file's path) and the current
// rendering size, which the touch conversion uses. Read through the static accessors of the
// instance whose start-up ran.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicString.h"
#include "Platform/tarnic/coroutines/TarnicCoroutine.h"
#include "Scripting/VorlaEngine/math/Vector2.h"

namespace VorlaEngine {
class ScriptBehaviour;
}

namespace Game {

class DeviceInfo final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(DeviceInfo, System::Object)
    DeviceInfo();

    // The file the capture writes into the persistent data folder, and what is appended to
    // that folder's path to name it.
    static constexpr const char* kScreenshotFileName = "screenshot.png";
    static constexpr const char* kScreenshotPathSuffix = "/screenshot.png";
    static constexpr float kBarHeight = 40.0f;
    static constexpr float kVirtualHeight = 1136.0f;

    struct Statics
    {
        Ref<DeviceInfo> s_Instance;
    };
    static Statics& GetStatics();

    // Fills everything in its first step and ends there, so starting it on the boot
    // behaviour completes it at once.
    TarnicCoroutine StartUp(Ref<VorlaEngine::ScriptBehaviour> boot);

    // The game's platform number for the engine's runtime-platform number: 4 for 0 and 1,
    // 3 for 2 and 7, 1 for 8, 2 for 11, 0 for any other.
    static int32_t PlatformCodeFor(int32_t enginePlatform);

    // Each raises the null-reference error before a start-up has run.
    static VorlaEngine::Vector2 GetScreenSize();
    static void SetScreenSize(int32_t width, int32_t height);
    static Ref<System::String> GetScreenshotPath();
    static int32_t GetPlatformCode();
    static VorlaEngine::Vector2 GetStartSize();
    static VorlaEngine::Vector2 GetStartSizeCopy();
    static VorlaEngine::Vector2 GetStartSizeWithoutBar();
    static float GetBarHeight();
    static float GetBarHeightVirtual();

    int32_t m_PlatformCode;
    VorlaEngine::Vector2 m_StartSize;
    VorlaEngine::Vector2 m_StartSizeCopy;
    VorlaEngine::Vector2 m_StartSizeWithoutBar;
    VorlaEngine::Vector2 m_ScreenSize;
    float m_BarHeight;
    float m_BarHeightVirtual;
    Ref<System::String> m_ScreenshotPath;

private:
    static Ref<DeviceInfo> Instance() { return GetStatics().s_Instance; }
};

} // namespace Game
