// The shell's side of the Metal device: the kit's bundle, the device and queue the shell
// made, the main display's drawable layer and surfaces, the frame's start and end, and
// the hand-over of each presented frame.
#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class MTLBundle;
class MTLDevice;
class MTLCommandQueue;
class CAMetalLayer;
struct VorlaFrameStats;

// The device the rendering-API selection made (the shell's start-up, or a test), and the
// main display's size in pixels. A null device undoes the selection.
void ShellSetSelectionDeviceMetal(MTLDevice* device, int width, int height);

// Autoreleased (the caller's pool).
MTLBundle* ShellGetMetalBundle();
MTLDevice* ShellGetMetalDevice();
// The main display's command queue (null before set-up).
MTLCommandQueue* ShellGetMetalCommandQueue();
// Makes the main display's layer, command queue and depth surface.
void ShellInitMainDisplayRendering();
// Acquires the main display's next drawable: its texture becomes the colour surface's.
void MetalShellStartFrameRendering();
// Asks the device's current command buffer to present the drawable.
void MetalShellEndFrameRendering();
RenderSurfaceHandle ShellGetMainDisplayColorSurface();
RenderSurfaceHandle ShellGetMainDisplayDepthSurface();
// Makes the main display's surfaces the real device's active targets.
void ShellBindMainDisplaySurfaces();
typedef void (*ShellPresentCallbackMetal)(const VorlaFrameStats& stats);
void ShellSetPresentCallbackMetal(ShellPresentCallbackMetal callback);
void ShellCallbackPresent(const VorlaFrameStats* stats);
// The main display's layer (tests read what was presented).
CAMetalLayer* ShellGetMainDisplayLayerMetal();
// Drops the layer, queue, surfaces and selection (shutdown, tests); waits for committed work.
void ShellReleaseMetal();

// The application shell's display manager, when it owns the displays: the main display's
// set-up, queue, surfaces and layer, and the frame's start and end over every display.
// Without them the glue keeps one main display of its own (the device's tests).
struct ShellMetalDisplayHooks
{
    void (*initMainDisplayRendering)();
    MTLCommandQueue* (*mainDisplayCommandQueue)();
    void (*startFrameRendering)();
    void (*endFrameRendering)();
    RenderSurfaceHandle (*mainDisplayColorSurface)();
    RenderSurfaceHandle (*mainDisplayDepthSurface)();
    CAMetalLayer* (*mainDisplayLayer)();
};
void ShellSetMetalDisplayHooks(const ShellMetalDisplayHooks* hooks);
// The device the rendering-API selection made (no new reference; null before it).
MTLDevice* ShellGetSelectionDeviceMetal();
