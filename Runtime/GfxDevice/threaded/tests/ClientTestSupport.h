// The threaded device client in front of a recording device whose worker runs on the
// test's own thread: commands are written, then run by RunRecordedCommands.
#pragma once

#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/tests/WorkerTestSupport.h"

class ClientOnRecording : public ::testing::Test
{
protected:
    void SetUp() override { CreateTextureHandleMap(); }
    void TearDown() override
    {
        if (m_Client != nullptr)
            delete m_Client; // quits the worker and destroys the recording device
        DestroyTextureHandleMap();
    }

    // A client whose worker runs on this thread, in front of a recording device.
    void Start(bool threaded = true)
    {
        const uint32_t flags = (threaded ? static_cast<uint32_t>(kGfxCreateThreaded) : 0u) | kGfxCreateNoRenderThread;
        m_Client = new GfxDeviceClient(threaded, flags);
        m_Device = VorlaNew<AuxiliaryTestDevice>(kMemLabelGfxDevice);
        m_Client->GetWorker()->StartupWithDevice(m_Device, false);
        m_Client->AttachRealDevice(m_Device);
        m_Device->ClearEntries();
    }
    // What the worker did with the commands written since the last call.
    std::vector<std::string> Replayed()
    {
        m_Device->ClearEntries();
        m_Client->RunRecordedCommands();
        return m_Device->GetEntryTexts();
    }
    uint32_t Written() const { return m_Client->GetCurrentStream()->GetWriterOffset(); }

    GfxDeviceClient* m_Client = nullptr;
    AuxiliaryTestDevice* m_Device = nullptr;
    LogCapture m_Errors;
};
