#include "Runtime/settings/FrameRate.h"

namespace {
int32_t gTargetFrameRate = -1;
FrameRateChangeCallback gCallback = nullptr;
} // namespace

int32_t GetTargetFrameRate()
{
    return gTargetFrameRate;
}

void SetTargetFrameRate(int32_t frameRate)
{
    gTargetFrameRate = frameRate;
    if (gCallback != nullptr)
        gCallback(frameRate);
}

void SetFrameRateChangeCallback(FrameRateChangeCallback callback)
{
    gCallback = callback;
}
