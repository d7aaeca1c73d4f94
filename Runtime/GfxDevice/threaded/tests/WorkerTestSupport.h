// A worker over a ring stream in front of a recording device, run on the test's own
// thread (commands are written, published, then replayed), and a log counter.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/TextureHandleMap.h"
#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"
#include "Runtime/GfxDevice/threaded/GfxCommandWriter.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/strings/EngineString.h"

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

struct LoggedErrors
{
    static std::vector<std::string>& Messages()
    {
        static std::vector<std::string> s_Messages;
        return s_Messages;
    }
    static void Collect(const EngineString& message, const EngineString&, int logType, bool)
    {
        if (logType == kLogTypeError)
            Messages().push_back(message.c_str());
    }
    LoggedErrors()
    {
        Messages().clear();
        GetEngineCallbacks().logMessage.Register(Collect);
    }
    ~LoggedErrors() { GetEngineCallbacks().logMessage.Unregister(Collect); }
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
    LoggedErrors m_Errors;
};
