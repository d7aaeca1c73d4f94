// The application as a whole: VorlaEngine.Application (quitting, paths, platform,
// screenshots, frame rate, the log callback), VorlaEngine.Time, VorlaEngine.Screen and
// VorlaEngine.Cursor. Almost every member wraps the internal call of its name.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicString.h"
#include "Platform/tarnic/delegates/TarnicDelegate.h"
#include "Scripting/VorlaEngine/debug/Debug.h"

namespace VorlaEngine {

// True for the mobile platform numbers 8, 11, 21, 23, 26, 30 and 31.
bool IsMobilePlatformNumber(int32_t platform);

class Application final : public System::Object
{
    TARNIC_CLASS(Application, System::Object)

    // (condition, stack trace, log type).
    class LogMessageCallback final : public System::DelegateOf<void(Ref<System::String>, Ref<System::String>, LogType)>
    {
        TARNIC_DELEGATE(LogMessageCallback, void(Ref<System::String>, Ref<System::String>, LogType))
    };
    struct Statics
    {
        Ref<LogMessageCallback> s_LogCallbackHandler;
        Ref<LogMessageCallback> s_LogCallbackHandlerThreaded;
    };

    static void Quit();
    static bool get_isPlaying();
    static bool get_isEditor();
    static int32_t get_platform();
    static bool get_isMobilePlatform();
    static void CaptureScreenshot(Ref<System::String> filename, int32_t superSize);
    static void CaptureScreenshot(Ref<System::String> filename);
    static Ref<System::String> get_streamingAssetsPath();
    static Ref<System::String> get_persistentDataPath();
    static Ref<System::String> get_temporaryCachePath();
    static int32_t get_targetFrameRate();
    static void set_targetFrameRate(int32_t value);
    // The device language as a system-language value (42: unknown).
    static int32_t get_systemLanguage();
    // 0 not reachable, 1 through the carrier's data network, 2 through a local network.
    static int32_t get_internetReachability();
    // True while the start-up splash shows.
    static bool get_isShowingSplashScreen();
    // Called by name by the engine; invokes the main-thread handler (on the main thread)
    // and then the any-thread handler, each when set.
    static void CallLogCallback(Ref<System::String> logString, Ref<System::String> stackTrace, LogType type,
                                bool invokedOnMainThread);
};

class Time final : public System::Object
{
    TARNIC_CLASS(Time, System::Object)
    static float get_deltaTime();
    static float get_unscaledTime();
    static float get_unscaledDeltaTime();
    static float get_timeScale();
    static void set_timeScale(float value);
    static int32_t get_frameCount();
    static float get_realtimeSinceStartup();
};

class Screen final : public System::Object
{
    TARNIC_CLASS(Screen, System::Object)
    static void SetResolution(int32_t width, int32_t height, bool fullscreen, int32_t preferredRefreshRate);
    static int32_t get_width();
    static int32_t get_height();
    static float get_dpi();
    static void set_sleepTimeout(int32_t value);
};

class Cursor final : public System::Object
{
    TARNIC_CLASS(Cursor, System::Object)
    static int32_t get_lockState();
};

} // namespace VorlaEngine
