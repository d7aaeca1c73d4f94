#include "Runtime/GfxDevice/GfxDeviceStats.h"

#include <algorithm>

#include "Runtime/foundation/platform/DeviceQueries.h"

GfxDeviceStats::GfxDeviceStats()
    : counters(), screenWidth(64), screenHeight(64), screenResolvedBytesPerPixel(4), screenColorBytesPerSample(4),
      screenDepthBytesPerSample(4), screenSamples(0), screenMemoryBytes(0xC000), screenReserved(0), frameStartTime(0.0),
      frameTime(0.0f), timingActive(false)
{
}

void GfxDeviceStats::SetScreenParams(int width, int height, int colorBytesPerSample, int resolvedColorBytes,
                                     int depthBytes, int samples)
{
    screenWidth = width;
    screenHeight = height;
    if (colorBytesPerSample >= 0)
        screenColorBytesPerSample = colorBytesPerSample;
    if (resolvedColorBytes >= 0)
        screenResolvedBytesPerPixel = resolvedColorBytes;
    if (depthBytes >= 0)
        screenDepthBytesPerSample = depthBytes;
    if (samples >= 0)
        screenSamples = samples;
    screenMemoryBytes = width * height *
                        (screenResolvedBytesPerPixel +
                         std::max(screenSamples, 1) * (screenColorBytesPerSample + screenDepthBytesPerSample));
}

void GfxDeviceStats::ResetFrameStats()
{
    counters = Counters();
}

void GfxDeviceStats::BeginFrameStats()
{
    timingActive = true;
    frameStartTime = TimeSinceStartup();
}

void GfxDeviceStats::EndFrameStats()
{
    timingActive = false;
    frameTime += static_cast<float>(TimeSinceStartup() - frameStartTime);
}

void GfxDeviceStats::CopyCountersFrom(const GfxDeviceStats& other)
{
    counters = other.counters;
    frameTime = other.frameTime;
}
