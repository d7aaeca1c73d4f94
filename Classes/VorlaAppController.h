// The application delegate: the engine's start in two phases inside the application loop,
// the rendering-API choice, the display link that runs a player-loop pass per tick, the
// present callback and the quit path. Main thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "Platform/uikit/ObjCRuntime.h"

class CADisplayLink;
class EAGLWindow;
class UIView;
class UIWindow;

enum VorlaRenderingAPI
{
    apiNone = 0,
    apiOpenGLES2 = 2,
    apiOpenGLES3 = 3,
    apiMetal = 4,
};

struct VorlaAppController : NSObject
{
    // The process's controller pointer is cleared when it is the one destroyed.
    ~VorlaAppController() override;

    CADisplayLink* _displayLink = nullptr;
    UIWindow* _window = nullptr;
    // The desktop window the main display shows in (null when headless).
    EAGLWindow* _desktopWindow = nullptr;
    NSObject* _rootView = nullptr;
    // The main screen's view: its layer is the main display's drawable.
    UIView* _mainView = nullptr;
    // A plug-in's render delegate (none unless a plug-in installs one).
    NSObject* _renderDelegate = nullptr;
    NSObject* _rootController = nullptr;
    // The main view (a VorlaView) and the snapshot shown while inactive (null when none).
    NSObject* _vorlaView = nullptr;
    NSObject* _snapshotView = nullptr;
    // The root view controllers: slot 0 auto-rotating, slots 1-4 one per orientation.
    NSObject* _viewControllerForOrientation[5] = {};
    int64_t _curOrientation = 0;
    // Run instead of ending the process when the engine quits.
    std::function<void()> _quitHandler;
    // startVorla: has been scheduled.
    bool _startScheduled = false;
    // The processor count the touch pumping decision uses.
    int _processorCount = 1;
};

// Registers the class "VorlaAppController" (base "NSObject") with its methods; once.
void RegisterVorlaAppController();
// The application's delegate (null before UIApplicationMain made it).
VorlaAppController* GetVorlaAppController();

// The selected rendering API (0 until selectRenderingAPI chose one).
int VorlaSelectedRenderingAPI();
// Forgets the selection (tests).
void ResetRenderingAPISelection();

// The frame interval for a target frame rate: 1 below 1, else 60/fps truncated, at least 1.
int FrameIntervalForFrameRate(int fps);

// One engine frame: input devices, then ShellPlayerLoop.
void ShellFrameStep();
// PlayerLoop, then the quit check (a script's quit request, a stop signal or the frame
// limit): the engine shuts down and ShellQuitApplication follows.
void ShellPlayerLoop();
// No further frames; the process ends with status 0 unless the delegate has a quit handler.
void ShellQuitApplication();
void ShellCallbackFramerateChange(int32_t fps);
// A back-end's present: callbackPresent: of the delegate.
void ShellCallbackPresent();
void ShellCallbackGfxInited();
bool ShellIsPaused();
// The frames presented to the main display so far.
long ShellGetPresentedFrameCount();
// The player-loop passes the shell has run.
long ShellGetFrameCount();
