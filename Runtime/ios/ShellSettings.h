// The player settings the shell itself reads, each from the PlayerSettings manager (the
// defaults of a fresh settings record while it is absent).
#pragma once

#include <cstdint>

bool ShellGetDisableDepthAndStencil();
bool ShellGetUseOSAutorotation();
int32_t ShellGetAccelerometerFrequency();
int32_t ShellGetAppInBackgroundBehavior();
// The current quality level's anti-aliasing clamped to 0-4 (0 without quality levels).
int ShellGetMSAASampleCount();
int ClampMSAASampleCount(int antiAliasing);
// The active colour space is linear.
bool ShellUseSRGB();
// The target frame rate, 30 when below 1, 60 when above 60.
int ShellGetTargetFrameRate();
int ClampTargetFrameRate(int frameRate);
