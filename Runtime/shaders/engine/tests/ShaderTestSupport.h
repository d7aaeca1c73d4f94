// Shared pieces of the shader tests that run on the started engine: the colour space
// chosen through the player-settings hook, and the recording device installed once.
#pragma once

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"
#include "Runtime/settings/ActiveColorSpace.h"

// Renders in the given colour space while it lives (0 gamma, 1 linear).
class ScopedColorSpace
{
public:
    explicit ScopedColorSpace(int32_t space)
    {
        Space() = space;
        SetDesiredColorSpaceFunction([] { return Space(); });
        GetActiveColorSpace();
    }
    ~ScopedColorSpace()
    {
        SetDesiredColorSpaceFunction(nullptr);
        GetActiveColorSpace();
    }

private:
    static int32_t& Space()
    {
        static int32_t space = 0;
        return space;
    }
};

inline GfxDeviceRecording& RecordingDevice()
{
    static GfxDeviceRecording* s_Device = [] {
        GfxDeviceRecording* device = VorlaNew<GfxDeviceRecording>(kMemLabelGfxDevice);
        SetGfxDevice(device);
        return device;
    }();
    return *s_Device;
}

inline int32_t PropertyID(const char* name)
{
    return FastPropertyName(name).GetIndex();
}
