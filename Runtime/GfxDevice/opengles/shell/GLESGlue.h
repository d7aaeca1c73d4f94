// The shell's side of the OpenGL ES device: the master context (the rendering-API
// selection's) and the main context beside it in its share group, the current-context
// calls, the shell's blitter and the hand-over of each presented frame.
#pragma once

class EAGLContext;
class GLESBlitHelper;
class GfxDeviceStats;

// The context the rendering-API selection made (the shell's start-up, or a test).
void ShellSetSelectionContextGLES(EAGLContext* context);

// Records the master context, makes the main context in its share group and makes it
// current; false when there is no master context (or the main one cannot be made).
bool ShellCreateMasterContextGLES(int renderingAPI);
EAGLContext* ShellMasterContextGLES();
// The device's own context beside the master (null before the device made it).
EAGLContext* ShellMainContextGLES();
bool ShellMakeMainContextCurrentGLES();
void ShellClearCurrentContextGLES();
EAGLContext* ShellGetCurrentContextGLES();
bool ShellIsDeviceValidGLES();
// Writes false to needsReset and returns true: contexts are never lost here.
bool ShellCheckDeviceResetGLES(bool* needsReset);
GLESBlitHelper& ShellGetBlitHelperGLES();
void ShellDestroyBlitHelperGLES();
// Hands the device's frame statistics to the present callback.
void ShellPresentFrameGLES(const GfxDeviceStats& stats);
typedef void (*ShellPresentCallbackGLES)(const GfxDeviceStats& stats);
void ShellSetPresentCallbackGLES(ShellPresentCallbackGLES callback);
// Drops the main context and forgets the master (shutdown, tests).
void ShellReleaseContextsGLES();
