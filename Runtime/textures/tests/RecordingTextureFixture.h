// Fixture of the texture class tests on the recording device: stored-object support, the
// device's capabilities for every texture kind, and textures destroyed after each test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"
#include "Runtime/objects/managers/tests/StoredObjectSupport.h"
#include "Runtime/textures/Texture.h"

// The recording device, plus every cube upload (calls made inside another recorded call,
// as the uploader's, are not recorded as entries).
class CubeRecordingDevice : public GfxDeviceRecording
{
public:
    void UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize, size_t faceDataSize, int size,
                           int format, int mipCount, uint32_t uploadFlags, int colorSpace) override
    {
        cubeUploads.push_back("Cube(" + std::to_string(texture) + ", " + std::to_string(dataSize) + " bytes, face " +
                              std::to_string(faceDataSize) + ", size " + std::to_string(size) + ")");
        GfxDeviceRecording::UploadTextureCube(texture, data, dataSize, faceDataSize, size, format, mipCount,
                                              uploadFlags, colorSpace);
    }
    std::vector<std::string> cubeUploads;
};

class RecordingTextureTest : public StoredObjectTest
{
protected:
    void SetUp() override
    {
        StoredObjectTest::SetUp();
        m_Previous = IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
        m_Device = VorlaNew<CubeRecordingDevice>(kMemLabelGfxDevice);
        SetGfxDevice(m_Device);
        GraphicsCaps& caps = GetGraphicsCapabilities();
        m_Caps = caps;
        caps.npotSupport = 2;
        caps.maxTextureSize = 16384;
        caps.has3DTextures = true;
        caps.has2DArrayTextures = true;
        caps.maxTextureArraySlices = 256;
        caps.hasFloatTextureFiltering = true;
        caps.hasFloatTextureFilteringHalf = true;
    }
    void TearDown() override
    {
        for (size_t i = 0; i < m_Objects.size(); ++i) {
            if (Object::IDToPointer(m_Ids[i]) == m_Objects[i])
                DestroySingleObject(m_Objects[i]);
        }
        StoredObjectTest::TearDown();
        GetGraphicsCapabilities() = m_Caps;
        SetGfxDevice(m_Previous);
        VorlaDelete(m_Device, kMemLabelGfxDevice);
    }

    template <class T> T* New()
    {
        T* object = static_cast<T*>(CreateObjectByClassID(T::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        object->Reset();
        m_Objects.push_back(object);
        m_Ids.push_back(object->GetInstanceID());
        return object;
    }

    // The recorded calls that start with the prefix.
    std::vector<std::string> Entries(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& text : m_Device->GetEntryTexts()) {
            if (text.rfind(prefix, 0) == 0)
                out.push_back(text);
        }
        return out;
    }

    CubeRecordingDevice* m_Device = nullptr;
    GfxDevice* m_Previous = nullptr;
    GraphicsCaps m_Caps;
    std::vector<Object*> m_Objects;
    std::vector<int32_t> m_Ids;
};
