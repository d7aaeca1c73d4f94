// The target frame rate: -1 (the platform's default) until a script sets it. Every change
// goes unclamped to the callback the application shell installs.
#pragma once

#include <cstdint>

typedef void (*FrameRateChangeCallback)(int32_t frameRate);

int32_t GetTargetFrameRate();
void SetTargetFrameRate(int32_t frameRate);
// Null removes the callback.
void SetFrameRateChangeCallback(FrameRateChangeCallback callback);
