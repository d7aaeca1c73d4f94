#include "Classes/PlayerShell.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "Classes/InputSources.h"
#include "Classes/ScreenManagerIPhone.h"
#include "Classes/StateHashes.h"
#include "Classes/TouchInput.h"
#include "Classes/Vorla/DisplayManager.h"
#include "Classes/iPhone_Sensors.h"
#include "Platform/eagl/EAGLContext.h"
#include "Platform/eagl/EAGLWindow.h"
#include "Platform/system/ApplicationFolders.h"
#include "Platform/uikit/UIKit.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GfxDeviceEventSender.h"
#include "Runtime/GfxDevice/metal/shell/MetalGlue.h"
#include "Runtime/GfxDevice/opengles/shell/GLESGlue.h"
#include "Runtime/foundation/log/ConsoleOutput.h"
#include "Runtime/foundation/utility/ApplicationPaths.h"
#include "Runtime/foundation/utility/CommandLine.h"
#include "Runtime/foundation/utility/PathUtility.h"
#include "Runtime/player/PlayerInitialization.h"
#include "Runtime/player/RuntimeInitialization.h"
#include "Runtime/player/splash/SplashScreen.h"
#include "Runtime/scripting/ScriptingBridge.h"
#include "Runtime/scripting/ScriptingRandomState.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/settings/BuildSettings.h"
#include "Runtime/settings/PlayerSettings.h"
#include "Runtime/settings/ScreenManager.h"

void ShellCallbackGfxInited();
void ShellCallbackPresent();

namespace {

volatile std::sig_atomic_t gStopSignal = 0;
long s_FrameLimit = 0;
std::string s_CapturePath;
int s_ExitStatus = 0;
bool s_InputTrace = false;
int s_WindowChoice = kEAGLWindowAuto;
EAGLContext* s_Context = nullptr;

// What the shell has started, so that shut-down undoes exactly that.
bool s_EngineStarted = false;
bool s_DeviceCreated = false;

void OnStopSignal(int)
{
    gStopSignal = 1;
}

// The scripts' random seed of a counted run without -seed.
const uint32_t kCountedRunSeed = 1;

// A positive whole number in decimal digits only; 0 otherwise.
long ParseFrameCount(const EngineString& text)
{
    if (text.empty() || text.size() > 9)
        return 0;
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return 0;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool Refuse(const char* reason)
{
    PrintfConsole("   %s\n", reason);
    return false;
}

void PresentFromDevice(const GfxDeviceStats&)
{
    ShellCallbackPresent();
}

void PresentFromMetalDevice(const VorlaFrameStats&)
{
    ShellCallbackPresent();
}

} // namespace

void ShellFailStartup(const char* reason)
{
    PrintfConsole("   %s\n", reason);
    std::fflush(stdout);
    std::exit(1);
}

bool ShellInitCommandLine(int argc, const char* const* argv)
{
    ParseCommandLine(argc, argv);
    ParseGfxThreadingOptions();
    s_FrameLimit = 0;
    if (HasCommandLineArgument("frames")) {
        s_FrameLimit = ParseFrameCount(GetFirstCommandLineArgumentValue("frames"));
        if (s_FrameLimit <= 0)
            return Refuse("-frames needs a positive whole number of frames");
    }
    // The scripts' random numbers: a counted run draws the same ones on every run (seed 1,
    // or the one -seed gives); an open-ended run keeps the time-seeded state.
    if (HasCommandLineArgument("seed")) {
        const EngineString text = GetFirstCommandLineArgumentValue("seed");
        const long seed = ParseFrameCount(text);
        if (seed <= 0 && text != "0")
            return Refuse("-seed needs a whole number below 1000000000");
        SeedScriptingRandomState(GetScriptingRandomState(), static_cast<uint32_t>(seed));
    } else if (s_FrameLimit > 0) {
        SeedScriptingRandomState(GetScriptingRandomState(), kCountedRunSeed);
    }
    if (HasCommandLineArgument("input") && GetFirstCommandLineArgumentValue("input").empty())
        return Refuse("-input needs a file of scripted input");
    if (HasCommandLineArgument("record") && GetFirstCommandLineArgumentValue("record").empty())
        return Refuse("-record needs the file to write the input to");
    if (HasCommandLineArgument("state-hashes") && GetFirstCommandLineArgumentValue("state-hashes").empty())
        return Refuse("-state-hashes needs the file to write the hashes to");
    if (HasCommandLineArgument("expect-hashes") && GetFirstCommandLineArgumentValue("expect-hashes").empty())
        return Refuse("-expect-hashes needs the list of hashes to compare with");
    s_CapturePath.clear();
    if (HasCommandLineArgument("capture")) {
        s_CapturePath = GetFirstCommandLineArgumentValue("capture").c_str();
        if (s_CapturePath.empty())
            return Refuse("-capture needs the PNG file to write");
        // The captured frame is the last one: a run without a last frame has none.
        if (s_FrameLimit == 0)
            return Refuse("-capture needs -frames N: it writes frame N");
    }
    s_InputTrace = HasCommandLineArgument("input-trace");
    // The main screen's pixels per point (2 by default): 1 draws a quarter of the pixels,
    // for runs that check the game's state rather than its pictures.
    if (HasCommandLineArgument("screen-scale")) {
        const long scale = ParseFrameCount(GetFirstCommandLineArgumentValue("screen-scale"));
        if (scale < 1 || scale > 3)
            return Refuse("-screen-scale needs 1, 2 or 3 pixels per point");
        UIScreen& screen = UIScreen::Main();
        screen.scale = static_cast<double>(scale);
        screen.preferredMode =
            screen.currentMode = {screen.bounds.width * screen.scale, screen.bounds.height * screen.scale};
    }
    if (HasCommandLineArgument("bundle") && GetFirstCommandLineArgumentValue("bundle").empty())
        return Refuse("-bundle needs the folder that holds \"Data\"");
    const bool headless = HasCommandLineArgument("headless");
    const bool window = HasCommandLineArgument("window");
    if (headless && window)
        return Refuse("-headless and -window exclude each other");
    s_WindowChoice = headless ? kEAGLWindowNever : (window ? kEAGLWindowForced : kEAGLWindowAuto);
    // Before the runtime's allocators exist, so that the setting outlives their clean-up. Made
    // absolute against the working directory once: the engine resolves the folders it derives
    // from it (the data folder, the built-in resources' alias) against the data folder again.
    if (HasCommandLineArgument("bundle")) {
        std::error_code failed;
        std::filesystem::path bundle(GetFirstCommandLineArgumentValue("bundle").c_str());
        const std::filesystem::path absolute = std::filesystem::absolute(bundle, failed);
        if (!failed)
            bundle = absolute.lexically_normal();
        SetApplicationFolder(kApplicationFolderBundle, bundle.string().c_str());
    }
    RuntimeInitialize(argc, argv);
    // The scripted input is read once the log exists: its bad lines are reported there.
    if (HasCommandLineArgument("input")) {
        std::string error;
        if (!ShellLoadInputFile(GetFirstCommandLineArgumentValue("input").c_str(), &error))
            return Refuse(error.c_str());
    }
    if (HasCommandLineArgument("record")) {
        std::string error;
        if (!ShellStartRecording(GetFirstCommandLineArgumentValue("record").c_str(), &error))
            return Refuse(error.c_str());
    }
    if (HasCommandLineArgument("state-hashes")) {
        std::string error;
        if (!ShellOpenStateHashes(GetFirstCommandLineArgumentValue("state-hashes").c_str(), &error))
            return Refuse(error.c_str());
    }
    if (HasCommandLineArgument("expect-hashes")) {
        std::string error;
        if (!ShellLoadExpectedStateHashes(GetFirstCommandLineArgumentValue("expect-hashes").c_str(), &error))
            return Refuse(error.c_str());
    }
    return true;
}

bool ShellInputTraceEnabled()
{
    return s_InputTrace;
}

long ShellGetFrameLimit()
{
    return s_FrameLimit;
}

void ShellSetFrameLimit(long frames)
{
    s_FrameLimit = frames;
}

const char* ShellGetCapturePath()
{
    return s_CapturePath.c_str();
}

int ShellGetExitStatus()
{
    return s_ExitStatus;
}

void ShellSetExitStatus(int status)
{
    s_ExitStatus = status;
}

int ShellGetWindowChoice()
{
    return s_WindowChoice;
}

bool ShellStopSignalReceived()
{
    return gStopSignal != 0;
}

void ShellInstallStopSignals()
{
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = &OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void ShellInitEngineNoGraphics(const char* bundlePath)
{
    const EngineString data = PathAppend(EngineString(bundlePath), "Data");
    if (!ManagedRuntimeInitDomain(data.c_str(), &RegisterAllInternalCalls))
        ShellFailStartup("Tarnic intialization failed");
    InstallScriptingBridge();
    InstallScreenManagerIPhone();
    if (!PlayerInitEngineNoGraphics(data.c_str(), bundlePath))
        ShellFailStartup("engine intialization failed");
    s_EngineStarted = true;
    // The screen manager exists from the engine's initialisation on.
    ShellInitInputPlatform();
    if (ScreenManager* screen = GetScreenManagerPtr()) {
        if (const PlayerSettings* settings = GetPlayerSettingsIfAvailable()) {
            screen->SetAllowedOrientations(
                settings->allowedAutorotateToPortrait, settings->allowedAutorotateToPortraitUpsideDown,
                settings->allowedAutorotateToLandscapeRight, settings->allowedAutorotateToLandscapeLeft);
            const ScreenOrientation requested = RequestedOrientationForSetting(settings->defaultScreenOrientation);
            if (requested != kScreenOrientationUnknown)
                screen->SetRequestedOrientation(requested);
        }
    }
}

ScreenOrientation RequestedOrientationForSetting(int defaultScreenOrientation)
{
    switch (defaultScreenOrientation) {
    case 0:
        return kPortrait;
    case 1:
        return kPortraitUpsideDown;
    case 2:
        return kLandscapeRight;
    case 3:
        return kLandscapeLeft;
    case 4:
        return kAutoRotation;
    default:
        return kScreenOrientationUnknown;
    }
}

int RenderingAPIListFromCodes(const int* codes, int codeCount, int maximum, int* apis)
{
    int count = 0;
    for (int i = 0; i < codeCount && i < maximum; ++i) {
        switch (codes[i]) {
        case 16:
            apis[count++] = 4;
            break;
        case 11:
            apis[count++] = 3;
            break;
        case 8:
            apis[count++] = 2;
            break;
        default:
            break;
        }
    }
    if (count == 0 && maximum > 0)
        apis[count++] = 2;
    return count;
}

int ShellGetRenderingAPIList(int maximum, int* apis)
{
    const BuildSettings* build = GetBuildSettingsIfAvailable();
    if (build == nullptr)
        return RenderingAPIListFromCodes(nullptr, 0, maximum, apis);
    return RenderingAPIListFromCodes(build->m_GraphicsAPIs.data(), static_cast<int>(build->m_GraphicsAPIs.size()),
                                     maximum, apis);
}

bool ShellCreateGfxDevice()
{
    ShellSetSelectionContextGLES(s_Context);
    ShellSetPresentCallbackGLES(&PresentFromDevice);
    ShellSetPresentCallbackMetal(&PresentFromMetalDevice);
    GfxDevice* device = CreateGfxDevice(0);
    if (device == nullptr)
        return false;
    s_DeviceCreated = true;
    SendDeviceEvent(device, device->GetRenderer(), kGfxDeviceEventInitialize);
    ShellCallbackGfxInited();
    return true;
}

void ShellInitEngineGraphics()
{
    if (!ShellCreateGfxDevice())
        ShellFailStartup("gfx device intialization failed");
    ShellInitTouchInput();
    ShellStartMotionSensors();
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->GetLowerResBlitTexture();
    if (!PlayerInitEngineGraphics(0))
        ShellFailStartup("gfx intialization failed");
}

void ShellLoadFirstLevel()
{
    // The splash clock starts before the load: a load longer than the splash shows none.
    StartSplashScreen();
    // Without its first scene the player has nothing to run: the load has logged why.
    if (!PlayerLoadFirstLevel()) {
        PrintfConsole("   the first scene could not be loaded\n");
        ShellShutdownEngine();
        std::fflush(stdout);
        std::exit(1);
    }
    if (IsGfxDevicePresent())
        GetGfxDevice().BeginFrameStats();
}

bool ShellInitInputPlatform()
{
    return true;
}

void ShellCleanupTouchInput()
{
    ResetTouches();
    ClearAccelerationQueue();
    UIDevice& device = UIDevice::Current();
    if (device.generatesDeviceOrientationNotifications)
        device.generatesDeviceOrientationNotifications = false;
}

void ShellShutdownEngine()
{
    // Termination: the sensors' updates and their queue's thread stop first.
    ShellStopMotionSensors();
    ShellStopRecording();
    ShellCloseStateHashes();
    if (s_EngineStarted) {
        ShellCleanupTouchInput();
        PlayerCleanup(true);
    }
    if (s_DeviceCreated && IsGfxDevicePresent()) {
        // The display surfaces' engine buffers and GL objects go before the device.
        ShellDestroyDisplayRenderBuffers();
        DisplayManager::Destroy();
        GfxDevice& device = GetGfxDevice();
        SendDeviceEvent(&device, device.GetRenderer(), kGfxDeviceEventShutdown);
        DestroyGfxDevice();
        ShellReleaseContextsGLES();
        ShellSetSelectionContextGLES(nullptr);
        ShellSetPresentCallbackGLES(nullptr);
        ShellSetPresentCallbackMetal(nullptr);
    }
    s_DeviceCreated = false;
    if (s_EngineStarted)
        RuntimeCleanup();
    s_EngineStarted = false;
}

EAGLContext* ShellGetEAGLContext()
{
    return s_Context;
}

void ShellSetEAGLContext(EAGLContext* context)
{
    if (context == s_Context)
        return;
    delete s_Context;
    s_Context = context;
}
