// The recording device installed as the global device, recording constant-buffer
// declarations too, with a renderer code and context level chosen by each test.
#pragma once

#include <string>

#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"

class ProgramTestDevice : public GfxDeviceRecording
{
public:
    void UpdateConstantBuffer(int32_t nameID, uint32_t size, const void* data) override
    {
        constantBuffers.push_back(std::to_string(nameID) + ":" + std::to_string(size) + (data ? "+data" : ""));
    }
    std::vector<std::string> constantBuffers;
};

inline ProgramTestDevice& ProgramDevice(int renderer, int level)
{
    static ProgramTestDevice* s_Device = [] {
        ProgramTestDevice* device = VorlaNew<ProgramTestDevice>(kMemLabelGfxDevice);
        SetGfxDevice(device);
        return device;
    }();
    // Installed again each time: the device tests of this program install their own.
    SetGfxDevice(s_Device);
    s_Device->SetRendererCode(static_cast<GfxDeviceRenderer>(renderer));
    s_Device->SetContextLevel(level);
    s_Device->constantBuffers.clear();
    s_Device->ClearEntries();
    return *s_Device;
}
