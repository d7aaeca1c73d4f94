// Internal calls of VorlaEngine.Application and VorlaEngine.Cursor, and the status bar's
// battery reading (the device status the application reports).
#include "Runtime/foundation/platform/DeviceQueries.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/foundation/utility/ApplicationPaths.h"
#include "Runtime/ios/PlatformServices.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/player/capture/ScreenCapture.h"
#include "Runtime/player/input/InputManager.h"
#include "Runtime/player/splash/SplashScreen.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"
#include "Runtime/settings/FrameRate.h"
#include "Runtime/settings/ScreenManager.h"

namespace {

// This platform's value of the runtime-platform enumeration.
const int32_t kPlatformValue = 8;

void Application_Quit()
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetQuitRequested(true);
}

int32_t Application_get_isPlaying()
{
    return IsPlayerRunning() ? 1 : 0;
}

int32_t Application_get_isEditor()
{
    return 0;
}

int32_t Application_get_platform()
{
    return kPlatformValue;
}

void Application_CaptureScreenshot(ScriptingStringPtr fileName, int32_t superSize)
{
    const EngineString name = ManagedStringToUtf8(fileName);
    RequestScreenshot(name.c_str(), superSize);
}

ScriptingStringPtr Application_get_streamingAssetsPath()
{
    return ManagedStringFromUtf8(GetStreamingAssetsPath().c_str());
}

ScriptingStringPtr Application_get_persistentDataPath()
{
    return ManagedStringFromUtf8(GetPersistentDataPath().c_str());
}

ScriptingStringPtr Application_get_temporaryCachePath()
{
    return ManagedStringFromUtf8(GetTemporaryCachePath().c_str());
}

int32_t Application_get_targetFrameRate()
{
    return GetTargetFrameRate();
}

void Application_set_targetFrameRate(int32_t value)
{
    SetTargetFrameRate(value);
}

int32_t Application_get_systemLanguage()
{
    return GetSystemLanguage();
}

int32_t Application_get_internetReachability()
{
    return GetInternetReachability();
}

float StatusBar_NativeGetBatteryLevel()
{
    return NativeGetBatteryLevel();
}

int32_t Application_get_isShowingSplashScreen()
{
    return IsSplashScreenFinished() ? 0 : 1;
}

int32_t Cursor_get_lockState()
{
    ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetCursorLockState() : 0;
}

} // namespace

void RegisterApplicationBindings()
{
    RegisterBinding("VorlaEngine.Application::Quit", &Application_Quit);
    RegisterBinding("VorlaEngine.Application::get_isPlaying", &Application_get_isPlaying);
    RegisterBinding("VorlaEngine.Application::get_isEditor", &Application_get_isEditor);
    RegisterBinding("VorlaEngine.Application::get_platform", &Application_get_platform);
    RegisterBinding("VorlaEngine.Application::CaptureScreenshot", &Application_CaptureScreenshot);
    RegisterBinding("VorlaEngine.Application::get_streamingAssetsPath", &Application_get_streamingAssetsPath);
    RegisterBinding("VorlaEngine.Application::get_persistentDataPath", &Application_get_persistentDataPath);
    RegisterBinding("VorlaEngine.Application::get_temporaryCachePath", &Application_get_temporaryCachePath);
    RegisterBinding("VorlaEngine.Application::get_targetFrameRate", &Application_get_targetFrameRate);
    RegisterBinding("VorlaEngine.Application::set_targetFrameRate", &Application_set_targetFrameRate);
    RegisterBinding("VorlaEngine.Application::get_systemLanguage", &Application_get_systemLanguage);
    RegisterBinding("VorlaEngine.Application::get_internetReachability", &Application_get_internetReachability);
    RegisterBinding("VorlaEngine.Application::get_isShowingSplashScreen", &Application_get_isShowingSplashScreen);
    RegisterBinding("Game.StatusBar::NativeGetBatteryLevel", &StatusBar_NativeGetBatteryLevel);
}

void RegisterCursorBindings()
{
    RegisterBinding("VorlaEngine.Cursor::get_lockState", &Cursor_get_lockState);
}
