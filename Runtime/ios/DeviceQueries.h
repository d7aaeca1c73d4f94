// Questions the engine asks the platform: processor count (from the system layer), memory, the real-time clock,
// the device generation and the rendering API the shell selected. Values read from the
// platform are cached for the life of the process.
#pragma once

#include <cstdint>

// The processors this process may run on.
#include "Platform/system/ProcessorCount.h"

// Physical memory in megabytes: the system's page count times its page size, else the
// total of /proc/meminfo; 0 when neither can be read (then asked again next time).
uint32_t GetPhysicalMemoryMB();
// The megabytes of a /proc/meminfo text's "MemTotal" line (kB, summed in 64 bits); 0 when
// there is none.
uint32_t PhysicalMemoryMBFromMeminfo(const char* text);
// Seconds since the first call (which returns 0).
double TimeSinceStartup();
// The device generation code; 0 (unknown) on this platform.
int GetDeviceGenerationCode();

// Device and system names, read once and kept for the process. The system name and
// version and the vendor identifier are the current device's; the model is its hardware
// identifier.
int ShellGetProcessorFrequency();
// The machine's architecture (uname), "UNKNOWN" when there is none.
const char* ShellGetProcessorType();
// "<system name> <system version>".
const char* ShellGetOSDescription();
const char* ShellGetDeviceModel();
const char* ShellGetSystemName();
const char* ShellGetSystemVersion();
const char* ShellGetDeviceUniqueIdentifier();
// The model identifier begins with "iPhone".
bool ShellIsIPhone();
// The application's documents and caches folders.
const char* ShellGetDocumentsPathString();
const char* ShellGetCachesPathString();
// No launch storyboard on this platform: null.
const char* ShellGetLaunchStoryboardName();

// The rendering API chosen at start-up: 0 none, 2 OpenGL ES 2, 3 OpenGL ES 3, 4 Metal.
int ShellGetRenderingAPI();
// Set by the shell's API selection (and by tests).
void ShellSetRenderingAPI(int api);
