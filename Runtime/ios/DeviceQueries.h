// Questions the engine asks the platform: processor count (from the system layer), memory, the real-time clock,
// the device generation and the rendering API the shell selected. Values read from the
// platform are cached for the life of the process.
#pragma once

#include <cstdint>

// The processors this process may run on.
#include "Platform/system/ProcessorCount.h"

// Physical memory in megabytes; 0 when it cannot be read (then asked again next time).
uint32_t GetPhysicalMemoryMB();
// Seconds since the first call (which returns 0).
double TimeSinceStartup();
// The device generation code; 0 (unknown) on this platform.
int GetDeviceGenerationCode();

// The rendering API chosen at start-up: 0 none, 2 OpenGL ES 2, 3 OpenGL ES 3, 4 Metal.
int ShellGetRenderingAPI();
// Set by the shell's API selection (and by tests).
void ShellSetRenderingAPI(int api);
