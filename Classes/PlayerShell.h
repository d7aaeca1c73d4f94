// The engine side of the application shell: the command line, the engine's start in two
// phases, the rendering-API list, the first level and the shut-down. A failed start prints
// one console line "   <reason>" and ends the process with status 1.
#pragma once

#include "Runtime/settings/ScreenManager.h"

class EAGLContext;

// Reads the command line, the shell's options and the graphics threading options, then
// starts the runtime. Options:
//   -frames N         quit after frame N (N a positive whole number)
//   -bundle <folder>  the folder holding "Data" (default: the executable's folder)
//   -headless         no window: surfaceless EGL
//   -window           a window on whatever video driver SDL picks
//   -input <file>     scripted input (Classes/InputSources.h); a file that cannot be
//                     read is refused
//   -capture <file>   writes the last frame (frame N of -frames N, which it needs) as PNG
//                     to the file; a capture that cannot be written ends the run with
//                     status 1
//   -input-trace      one console line per frame with the emulated mouse's button 0 and
//                     the GUI events the frame's input queued
// False (after printing the reason) when an option is malformed.
bool ShellInitCommandLine(int argc, const char* const* argv);
bool ShellInputTraceEnabled();
// 0 without -frames.
long ShellGetFrameLimit();
// The -capture file ("" without it).
const char* ShellGetCapturePath();
// The process's exit status when the application quits (0 unless a step failed).
int ShellGetExitStatus();
void ShellSetExitStatus(int status);
void ShellSetFrameLimit(long frames);
// 0 auto, 1 headless, 2 window (Platform/eagl's EAGLWindowChoice).
int ShellGetWindowChoice();
// SIGINT or SIGTERM has arrived (after ShellInstallStopSignals).
bool ShellStopSignalReceived();
void ShellInstallStopSignals();

// The managed runtime on "<bundle>/Data", then the player's start without graphics.
void ShellInitEngineNoGraphics(const char* bundlePath);
// The screen orientation the player settings' defaultScreenOrientation requests: 0 -> 1
// (portrait), 1 -> 2, 2 -> 4, 3 -> 3 (the landscapes), 4 -> 5 (auto-rotation), else none (0).
ScreenOrientation RequestedOrientationForSetting(int defaultScreenOrientation);
// The first `maximum` codes of the build settings' m_GraphicsAPIs as rendering APIs (16 -> 4,
// 11 -> 3, 8 -> 2, others skipped but counted); OpenGL ES 2 alone when none is left.
int ShellGetRenderingAPIList(int maximum, int* apis);
int RenderingAPIListFromCodes(const int* codes, int codeCount, int maximum, int* apis);
// The device for the selected API on the selection's context, its initialise event and the
// delegate's callbackGfxInited; false when no device can be made.
bool ShellCreateGfxDevice();
// The graphics device (ends the process when there is none), then the engine's graphics.
void ShellInitEngineGraphics();
// Loads the first scene; when it cannot be loaded, says so, shuts down and exits 1.
void ShellLoadFirstLevel();
// Everything the shell started, in reverse; a second call does nothing.
void ShellShutdownEngine();
// The input platform's start-up, once the screen manager exists (nothing to do here).
bool ShellInitInputPlatform();
// At player clean-up: the touch input's state goes and orientation notifications stop.
void ShellCleanupTouchInput();

// The rendering API selection's objects, kept for the process (null when not made).
EAGLContext* ShellGetEAGLContext();
void ShellSetEAGLContext(EAGLContext* context);
// The Metal selection's bundle and device: Runtime/GfxDevice/metal/shell/MetalGlue.h.

// Prints "   <reason>" and ends the process with status 1.
[[noreturn]] void ShellFailStartup(const char* reason);
