// A worker over a ring stream in front of a recording device, run on the test's own
// thread (commands are written, published, then replayed), and a log counter.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/TextureHandleMap.h"
#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"
#include "Runtime/GfxDevice/threaded/GfxCommandWriter.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedAuxiliaryRecords.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/testing/LogCapture.h"

// The recording device, able to fail platform surfaces and to be in an invalid state.
class WorkerTestDevice : public GfxDeviceRecording
{
public:
    bool CreateColorSurfacePlatform(RenderSurface* surface, int colorFormat) override
    {
        const bool made = GfxDeviceRecording::CreateColorSurfacePlatform(surface, colorFormat);
        return made && !m_FailSurfaces;
    }
    bool IsValidState() override { return m_Valid; }

    bool m_FailSurfaces = false;
    bool m_Valid = true;
};

// What the compute and immediate operations were given, beyond the recorded text.
class AuxiliaryTestDevice : public WorkerTestDevice
{
public:
    void CreateComputeConstantBuffers(int count, const uint32_t* sizes, ConstantBufferHandle* handles) override
    {
        WorkerTestDevice::CreateComputeConstantBuffers(count, sizes, handles);
        m_Sizes.assign(sizes, sizes + count);
        for (int i = 0; i < count; ++i)
            handles[i] = reinterpret_cast<ConstantBufferHandle>(static_cast<uintptr_t>(0x100 + i));
    }
    void DestroyComputeConstantBuffers(int count, ConstantBufferHandle* handles) override
    {
        WorkerTestDevice::DestroyComputeConstantBuffers(count, handles);
        m_Destroyed.assign(handles, handles + count);
    }
    void UpdateComputeResources(int textureCount, const void* textures, int bufferCount, const void* buffers,
                                int targetCount, const void* targets) override
    {
        WorkerTestDevice::UpdateComputeResources(textureCount, textures, bufferCount, buffers, targetCount, targets);
        m_ResourceCounts = {textureCount, bufferCount, targetCount,
                            static_cast<int>(static_cast<const GfxComputeResourceGroupsCD*>(targets)->countD)};
        m_GroupC = *static_cast<const GfxComputeResourceGroupsCD*>(targets);
    }
    void ImmediateBegin(GfxPrimitiveType type, const ChannelAssigns* channels) override
    {
        WorkerTestDevice::ImmediateBegin(type, channels);
        if (channels != nullptr)
            std::memcpy(m_Layout, channels, sizeof(m_Layout));
    }
    void UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, size_t dataSize, int width, int height,
                         int format, int mipCount, uint32_t uploadFlags, int usageMode, int colorSpace) override
    {
        WorkerTestDevice::UploadTexture2D(texture, dimension, data, dataSize, width, height, format, mipCount,
                                          uploadFlags, usageMode, colorSpace);
        m_UploadData = data;
        m_UploadBytes.assign(data, data + (data != nullptr ? dataSize : 0));
    }
    // With m_MakePoses: pose buffers of its own, so that proxies have a real one.
    GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer() override
    {
        struct Pose : GPUSkinPoseBuffer
        {
            int GetBoneCount() const override { return 0; }
        };
        return m_MakePoses ? VorlaNew<Pose>(kMemLabelGfxDevice) : WorkerTestDevice::CreateGPUSkinPoseBuffer();
    }
    void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer) override
    {
        WorkerTestDevice::DeleteGPUSkinPoseBuffer(buffer);
        if (m_MakePoses)
            VorlaDelete(buffer, kMemLabelGfxDevice);
    }
    // Counted also when made inside another operation (the recording lists outer calls only).
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override
    {
        ++m_WritesBegun;
        return WorkerTestDevice::BeginBufferWrite(buffer, offset, size);
    }
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override
    {
        ++m_WritesEnded;
        WorkerTestDevice::EndBufferWrite(buffer, bytesWritten);
    }
    void EndFrameStats() override
    {
        WorkerTestDevice::EndFrameStats();
        m_FrameTimeAtEnd = AccessFrameStats().frameTime;
        if (m_WaitedStream != nullptr)
            m_WaitAtEnd = m_WaitedStream->GetReaderWaitTime();
    }

    bool m_MakePoses = false;
    int m_WritesBegun = 0;
    int m_WritesEnded = 0;
    std::vector<uint32_t> m_Sizes;
    std::vector<ConstantBufferHandle> m_Destroyed;
    std::vector<int> m_ResourceCounts;
    GfxComputeResourceGroupsCD m_GroupC = {};
    uint8_t m_Layout[36] = {};
    const uint8_t* m_UploadData = nullptr;
    std::vector<uint8_t> m_UploadBytes;
    float m_FrameTimeAtEnd = -1.0f;
    ThreadCommandStream* m_WaitedStream = nullptr;
    double m_WaitAtEnd = -1.0;
};

class WorkerOnRecording : public ::testing::Test
{
protected:
    static constexpr uint32_t kRingSize = 1 << 16;

    void SetUp() override
    {
        CreateTextureHandleMap();
        m_Stream.CreateStream(ThreadCommandStream::kModeThreadedRing, kRingSize);
        m_Writer.SetStream(&m_Stream);
        m_Worker = VorlaNew<GfxDeviceWorker>(kMemLabelGfxThread, 4, &m_Stream);
        m_Device = MakeDevice();
        m_Worker->StartupWithDevice(m_Device, false);
    }
    void TearDown() override
    {
        if (m_Worker != nullptr)
            VorlaDelete(m_Worker, kMemLabelGfxThread);
        DestroyTextureHandleMap();
    }

    virtual WorkerTestDevice* MakeDevice() { return VorlaNew<WorkerTestDevice>(kMemLabelGfxDevice); }
    // Publishes what was written and runs it; false when a command stopped the stream.
    bool Replay()
    {
        m_Writer.Publish();
        while (m_Stream.GetReaderOffset() != m_Stream.GetWriterOffset()) {
            if (!m_Worker->RunCommand(m_Stream))
                return false;
        }
        return true;
    }
    void Words(GfxCommand id) { m_Writer.BeginCommand(id); }
    std::vector<std::string> Replayed()
    {
        m_Device->ClearEntries();
        EXPECT_TRUE(Replay());
        return m_Device->GetEntryTexts();
    }

    ThreadCommandStream m_Stream;
    GfxCommandWriter m_Writer;
    GfxDeviceWorker* m_Worker = nullptr;
    WorkerTestDevice* m_Device = nullptr;
    LogCapture m_Errors;
};
