// The recording device with the 2D uploads a procedural texture makes, for tests of the
// textures' uploads.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"
#include "Runtime/foundation/memory/MemoryManager.h"

class UploadCapture : public GfxDeviceRecording
{
public:
    struct Upload
    {
        std::vector<uint8_t> firstBytes;
        int width, height, format, mips;
        uint32_t flags;
    };
    void UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, size_t dataSize, int width, int height,
                         int format, int mipCount, uint32_t uploadFlags, int usageMode, int colorSpace) override
    {
        uploads.push_back({std::vector<uint8_t>(data, data + std::min<size_t>(dataSize, 4)), width, height, format,
                           mipCount, uploadFlags});
        GfxDeviceRecording::UploadTexture2D(texture, dimension, data, dataSize, width, height, format, mipCount,
                                            uploadFlags, usageMode, colorSpace);
    }
    std::vector<Upload> uploads;
};

// Installs an upload capture as the device for a scope, restoring the previous one after.
class UploadCaptureScope
{
public:
    UploadCaptureScope()
        : m_Previous(IsGfxDevicePresent() ? &GetGfxDevice() : nullptr),
          m_Device(VorlaNew<UploadCapture>(kMemLabelGfxDevice))
    {
        SetGfxDevice(m_Device);
    }
    ~UploadCaptureScope()
    {
        SetGfxDevice(m_Previous);
        VorlaDelete(m_Device, kMemLabelGfxDevice);
    }
    UploadCaptureScope(const UploadCaptureScope&) = delete;
    UploadCaptureScope& operator=(const UploadCaptureScope&) = delete;
    UploadCapture& Device() { return *m_Device; }

private:
    GfxDevice* m_Previous;
    UploadCapture* m_Device;
};
