// The shell's process-wide flags, written and read on the main thread only, except the two
// that a threaded device's render thread reads when it presents.
#pragma once

#include <atomic>

// The device's system version is at least 7.0, 8.0, 8.1, 9.0 and 9.1.
extern bool gIOS70OrNewer;
extern bool gIOS80OrNewer;
extern bool gIOS81OrNewer;
extern bool gIOS90OrNewer;
extern bool gIOS91OrNewer;
// The main display has its rendering objects.
extern bool gRenderingInited;
// The engine is fully started and frames may run.
extern bool gEngineReady;
// The player was already paused when the application resigned.
extern bool gPausedWhenResigned;
// A frame run outside the display link does not present.
extern std::atomic<bool> gSkipPresent;
// Display-link ticks do nothing and presents are skipped.
extern std::atomic<bool> gDidResignActive;
// Touch input is pumped after every frame (interval 1, more than one processor).
extern bool gPumpTouchesEachFrame;

// Fills the version flags from the current device's system version; installs the console
// hook when standard output is not a file.
void DetectIOSVersionFlags();
// True unless `version` orders before `threshold`, comparing the dot-separated numbers.
bool SystemVersionAtLeast(const char* version, const char* threshold);
