// The game's own native calls: battery, sharing, memory and processor time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The battery's charge 0..1, -1 when the machine reports none.
float NativeGetBatteryLevel();
// The items of a share request: the text, the URL and, when the path is not empty and
// the file exists, the image path. This platform has no share sheet: requests are kept
// (NativeShareRequests) for whoever presents them.
void NativeShare(const char* text, const char* url, const char* imagePath);
const std::vector<std::vector<std::string>>& NativeShareRequests();
void ClearNativeShareRequests();
// Resident size of the process and the machine's free memory in bytes, saturated at
// 2147483647; -1 when they cannot be read.
int NativeGetResidentMemory();
int NativeGetFreeMemory();
// User and system processor time of the process in milliseconds; -1 on failure.
int NativeGetUserTimeMs();
int NativeGetSystemTimeMs();
// A byte count as the 32-bit result of the calls above.
int SaturateToInt32(uint64_t bytes);

// The connected displays, as the shell last published them (at most kMaxPlatformDisplays,
// in the shell's order, the main display first). Until the shell publishes a list, there is
// one display whose size is the screen's (the size query then answers false and callers
// take the screen manager's size). Main thread only.
enum
{
    kMaxPlatformDisplays = 8
};
// Publishes count displays with their pixel sizes; a count above kMaxPlatformDisplays
// keeps the first ones, a negative count returns to the unpublished single display.
void SetPlatformDisplays(int count, const int* widths, const int* heights);
int GetPlatformDisplayCount();
// The display's width and height in pixels; false (outputs untouched) for an index
// outside the published displays.
bool GetPlatformDisplaySize(int index, int* width, int* height);
