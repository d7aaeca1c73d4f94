#include "Scripting/VorlaEngine/application/Application.h"

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"

namespace VorlaEngine {

// Wrappers of static internal calls without arguments, named by their managed members.
#define VORLA_STATIC_GETTER(Class, Type, Native, Member, Name)                                                         \
    Type Class::Member()                                                                                               \
    {                                                                                                                  \
        typedef Native (*Call)();                                                                                      \
        return TARNIC_ICALL(Call, Name)();                                                                             \
    }

void Application::Quit()
{
    typedef void (*Native)();
    TARNIC_ICALL(Native, "VorlaEngine.Application::Quit()")();
}

bool Application::get_isPlaying()
{
    typedef int32_t (*Native)();
    return TARNIC_ICALL(Native, "VorlaEngine.Application::get_isPlaying()")() != 0;
}

bool Application::get_isEditor()
{
    typedef int32_t (*Native)();
    return TARNIC_ICALL(Native, "VorlaEngine.Application::get_isEditor()")() != 0;
}

VORLA_STATIC_GETTER(Application, int32_t, int32_t, get_platform, "VorlaEngine.Application::get_platform()")

bool IsMobilePlatformNumber(int32_t platform)
{
    // Bit (platform - 8) of the mask marks the mobile platforms among 8 to 31.
    constexpr uint32_t kMobileMask = 0xC4A009u;
    if (platform < 8 || platform > 31)
        return false;
    return ((kMobileMask >> (platform - 8)) & 1u) != 0;
}

bool Application::get_isMobilePlatform()
{
    return IsMobilePlatformNumber(get_platform());
}

void Application::CaptureScreenshot(Ref<System::String> filename, int32_t superSize)
{
    typedef void (*Native)(System::String*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.Application::CaptureScreenshot(System.String,System.Int32)")
    (filename.Get(), superSize);
}

void Application::CaptureScreenshot(Ref<System::String> filename)
{
    CaptureScreenshot(filename, 0);
}

VORLA_STATIC_GETTER(Application, Ref<System::String>, System::String*, get_streamingAssetsPath,
                    "VorlaEngine.Application::get_streamingAssetsPath()")
VORLA_STATIC_GETTER(Application, Ref<System::String>, System::String*, get_persistentDataPath,
                    "VorlaEngine.Application::get_persistentDataPath()")
VORLA_STATIC_GETTER(Application, Ref<System::String>, System::String*, get_temporaryCachePath,
                    "VorlaEngine.Application::get_temporaryCachePath()")
VORLA_STATIC_GETTER(Application, int32_t, int32_t, get_targetFrameRate,
                    "VorlaEngine.Application::get_targetFrameRate()")

VORLA_STATIC_GETTER(Application, int32_t, int32_t, get_systemLanguage, "VorlaEngine.Application::get_systemLanguage()")
VORLA_STATIC_GETTER(Application, int32_t, int32_t, get_internetReachability,
                    "VorlaEngine.Application::get_internetReachability()")

bool Application::get_isShowingSplashScreen()
{
    typedef int32_t (*Native)();
    return TARNIC_ICALL(Native, "VorlaEngine.Application::get_isShowingSplashScreen()")() != 0;
}

void Application::set_targetFrameRate(int32_t value)
{
    typedef void (*Native)(int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.Application::set_targetFrameRate(System.Int32)")(value);
}

void Application::CallLogCallback(Ref<System::String> logString, Ref<System::String> stackTrace, LogType type,
                                  bool invokedOnMainThread)
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    Statics* statics = static_cast<Statics*>(klass->m_StaticFields);
    if (invokedOnMainThread) {
        Ref<LogMessageCallback> handler = statics->s_LogCallbackHandler;
        if (handler)
            handler->Invoke(logString, stackTrace, type);
    }
    Ref<LogMessageCallback> threaded = statics->s_LogCallbackHandlerThreaded;
    if (threaded)
        threaded->Invoke(logString, stackTrace, type);
}

VORLA_STATIC_GETTER(Time, float, float, get_deltaTime, "VorlaEngine.Time::get_deltaTime()")
VORLA_STATIC_GETTER(Time, float, float, get_unscaledTime, "VorlaEngine.Time::get_unscaledTime()")
VORLA_STATIC_GETTER(Time, float, float, get_unscaledDeltaTime, "VorlaEngine.Time::get_unscaledDeltaTime()")
VORLA_STATIC_GETTER(Time, float, float, get_timeScale, "VorlaEngine.Time::get_timeScale()")
VORLA_STATIC_GETTER(Time, int32_t, int32_t, get_frameCount, "VorlaEngine.Time::get_frameCount()")
VORLA_STATIC_GETTER(Time, float, float, get_realtimeSinceStartup, "VorlaEngine.Time::get_realtimeSinceStartup()")

void Time::set_timeScale(float value)
{
    typedef void (*Native)(float);
    TARNIC_ICALL(Native, "VorlaEngine.Time::set_timeScale(System.Single)")(value);
}

void Screen::SetResolution(int32_t width, int32_t height, bool fullscreen, int32_t preferredRefreshRate)
{
    typedef void (*Native)(int32_t, int32_t, int32_t, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.Screen::SetResolution(System.Int32,System.Int32,System.Boolean,System.Int32)")
    (width, height, fullscreen ? 1 : 0, preferredRefreshRate);
}

VORLA_STATIC_GETTER(Screen, int32_t, int32_t, get_width, "VorlaEngine.Screen::get_width()")
VORLA_STATIC_GETTER(Screen, int32_t, int32_t, get_height, "VorlaEngine.Screen::get_height()")
VORLA_STATIC_GETTER(Screen, float, float, get_dpi, "VorlaEngine.Screen::get_dpi()")

void Screen::set_sleepTimeout(int32_t value)
{
    typedef void (*Native)(int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.Screen::set_sleepTimeout(System.Int32)")(value);
}

VORLA_STATIC_GETTER(Cursor, int32_t, int32_t, get_lockState, "VorlaEngine.Cursor::get_lockState()")

#undef VORLA_STATIC_GETTER

} // namespace VorlaEngine

using namespace VorlaEngine;

TARNIC_DEFINE_CLASS(VorlaEngine::Application::LogMessageCallback, "VorlaEngine", "LogMessageCallback",
                    [](TarnicClassBuilder& b) {
                        TarnicDelegateMembers<Application::LogMessageCallback>(b);
                        b.DeclaringClass(&Application::StaticClass);
                    })
TARNIC_DEFINE_CLASS(VorlaEngine::Application, "VorlaEngine", "Application", [](TarnicClassBuilder& b) {
    b.Statics<Application::Statics>();
    TARNIC_STATIC_FIELD(b, Application::Statics, s_LogCallbackHandler, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, Application::Statics, s_LogCallbackHandlerThreaded, kTarnicFieldPrivate);
    TARNIC_METHOD(b, Application, Quit);
    TARNIC_METHOD(b, Application, get_isPlaying);
    TARNIC_METHOD(b, Application, get_isEditor);
    TARNIC_METHOD(b, Application, get_platform);
    TARNIC_METHOD(b, Application, get_isMobilePlatform);
    b.Method<static_cast<void (*)(Ref<System::String>, int32_t)>(&Application::CaptureScreenshot)>("CaptureScreenshot");
    b.Method<static_cast<void (*)(Ref<System::String>)>(&Application::CaptureScreenshot)>("CaptureScreenshot");
    TARNIC_METHOD(b, Application, get_streamingAssetsPath);
    TARNIC_METHOD(b, Application, get_persistentDataPath);
    TARNIC_METHOD(b, Application, get_temporaryCachePath);
    TARNIC_METHOD(b, Application, get_targetFrameRate);
    TARNIC_METHOD(b, Application, set_targetFrameRate);
    TARNIC_METHOD(b, Application, get_systemLanguage);
    TARNIC_METHOD(b, Application, get_internetReachability);
    TARNIC_METHOD(b, Application, get_isShowingSplashScreen);
    TARNIC_METHOD(b, Application, CallLogCallback);
})
TARNIC_DEFINE_CLASS(VorlaEngine::Time, "VorlaEngine", "Time", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, Time, get_deltaTime);
    TARNIC_METHOD(b, Time, get_unscaledTime);
    TARNIC_METHOD(b, Time, get_unscaledDeltaTime);
    TARNIC_METHOD(b, Time, get_timeScale);
    TARNIC_METHOD(b, Time, set_timeScale);
    TARNIC_METHOD(b, Time, get_frameCount);
    TARNIC_METHOD(b, Time, get_realtimeSinceStartup);
})
TARNIC_DEFINE_CLASS(VorlaEngine::Screen, "VorlaEngine", "Screen", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, Screen, SetResolution);
    TARNIC_METHOD(b, Screen, get_width);
    TARNIC_METHOD(b, Screen, get_height);
    TARNIC_METHOD(b, Screen, get_dpi);
    TARNIC_METHOD(b, Screen, set_sleepTimeout);
})
TARNIC_DEFINE_CLASS(VorlaEngine::Cursor, "VorlaEngine", "Cursor",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, Cursor, get_lockState); })
