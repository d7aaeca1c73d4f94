// The client's remaining texture operations, debug names, plug-in events, displays,
// asynchronous uploads and the answers it gives without the render thread.
#include <cstring>

#include "Runtime/GfxDevice/threaded/GfxCommandRecords.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedAuxiliaryRecords.h"

// ---------------------------------------------------------------------------------------
// Textures.

void GfxDeviceClient::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, int dimension)
{
    if (!m_Serialize) {
        if (m_RealDevice != nullptr)
            m_RealDevice->RegisterNativeTexture(texture, nativeTexture, dimension);
        return;
    }
    Command(kGfxCmd_RegisterNativeTexture);
    Value(GfxCmdRegisterNativeTexture{texture, static_cast<uint64_t>(nativeTexture), dimension});
    Submit();
}

void GfxDeviceClient::UnregisterNativeTexture(TextureID texture)
{
    if (RecordOrForward(
            kGfxCmd_UnregisterNativeTexture, [&](GfxDevice& d) { d.UnregisterNativeTexture(texture); },
            static_cast<int32_t>(texture)))
        Submit();
}

void GfxDeviceClient::UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t elementSize, int width,
                                           int height, int depth, int format, int mipCount, uint32_t uploadFlags,
                                           int colorSpace)
{
    if (!m_Serialize) {
        if (m_RealDevice != nullptr)
            m_RealDevice->UploadTexture2DArray(texture, data, elementSize, width, height, depth, format, mipCount,
                                               uploadFlags, colorSpace);
        return;
    }
    MarkNotReusable();
    Command(kGfxCmd_UploadTexture2DArray);
    Value(GfxCmdUploadTexture2DArray{texture, elementSize, width, height, depth, format, mipCount, uploadFlags,
                                     colorSpace});
    const size_t size = depth > 0 ? elementSize * static_cast<size_t>(depth) : 0;
    WriteBufferData(data, size, (uploadFlags & 1) != 0);
}

void GfxDeviceClient::CopyTexture(TextureID source, TextureID destination)
{
    if (!m_Serialize) {
        if (m_RealDevice != nullptr)
            m_RealDevice->CopyTexture(source, destination);
        return;
    }
    MarkNotReusable();
    Command(kGfxCmd_CopyTexture);
    Value<int32_t>(source);
    Value<int32_t>(destination);
}

void GfxDeviceClient::CopyTextureElement(TextureID source, int sourceElement, int sourceMip, int sourceExtra,
                                         TextureID destination, int destinationElement, int destinationMip,
                                         int destinationExtra)
{
    if (!m_Serialize) {
        if (m_RealDevice != nullptr)
            m_RealDevice->CopyTextureElement(source, sourceElement, sourceMip, sourceExtra, destination,
                                             destinationElement, destinationMip, destinationExtra);
        return;
    }
    MarkNotReusable();
    const int32_t words[8] = {source,      sourceElement,      sourceMip,      sourceExtra,
                              destination, destinationElement, destinationMip, destinationExtra};
    Command(kGfxCmd_CopyTextureElement);
    m_Writer.WriteArray(words, 8);
}

void GfxDeviceClient::CopyTextureRegion(TextureID source, int sourceElement, int sourceMip, int sourceExtra, int x,
                                        int y, int width, int height, TextureID destination, int destinationElement,
                                        int destinationMip, int destinationExtra, int destinationX, int destinationY)
{
    if (!m_Serialize) {
        if (m_RealDevice != nullptr)
            m_RealDevice->CopyTextureRegion(source, sourceElement, sourceMip, sourceExtra, x, y, width, height,
                                            destination, destinationElement, destinationMip, destinationExtra,
                                            destinationX, destinationY);
        return;
    }
    MarkNotReusable();
    const int32_t words[14] = {source,
                               sourceElement,
                               sourceMip,
                               sourceExtra,
                               x,
                               y,
                               width,
                               height,
                               destination,
                               destinationElement,
                               destinationMip,
                               destinationExtra,
                               destinationX,
                               destinationY};
    Command(kGfxCmd_CopyTextureRegion);
    m_Writer.WriteArray(words, 14);
}

void GfxDeviceClient::CreateSparseTexture(TextureID texture, int format, int width, int height, int mipCount,
                                          int colorSpace, int tileSize[2])
{
    if (!m_Serialize) {
        if (m_RealDevice != nullptr)
            m_RealDevice->CreateSparseTexture(texture, format, width, height, mipCount, colorSpace, tileSize);
        return;
    }
    // The worker writes the tile size into this cell; the caller's array gets it after the wait.
    int32_t result[2] = {1, 1};
    MarkNotReusable();
    Command(kGfxCmd_CreateSparseTexture);
    Value(GfxCmdCreateSparseTexture{texture, format, width, height, mipCount, colorSpace, result});
    SubmitAndWait();
    if (tileSize != nullptr) {
        tileSize[0] = result[0];
        tileSize[1] = result[1];
    }
}

void GfxDeviceClient::UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data,
                                              size_t size, int rowStride)
{
    if (!m_Serialize) {
        if (m_RealDevice != nullptr)
            m_RealDevice->UploadSparseTextureTile(texture, tileX, tileY, mip, data, size, rowStride);
        return;
    }
    const uint32_t bytes = data != nullptr ? static_cast<uint32_t>(size) : 0;
    MarkNotReusable();
    Command(kGfxCmd_UploadSparseTextureTile);
    Value(GfxCmdUploadSparseTextureTile{texture, tileX, tileY, mip, bytes, rowStride});
    if (bytes != 0)
        WriteBufferData(data, bytes, false);
}

// ---------------------------------------------------------------------------------------
// Debug names.

void GfxDeviceClient::WriteName(const char* name)
{
    if (name == nullptr)
        name = "";
    const uint32_t bytes = static_cast<uint32_t>(std::strlen(name)) + 1;
    Value(bytes);
    m_Writer.WriteBytes(name, bytes);
}

void GfxDeviceClient::SetTextureName(TextureID texture, const char* name)
{
    if (!m_Serialize) {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetTextureName(texture, name != nullptr ? name : "");
        return;
    }
    MarkNotReusable();
    Command(kGfxCmd_SetTextureName);
    Value<int32_t>(texture);
    WriteName(name);
}

// The proxy, the name's byte count and the name, as the worker reads the three naming commands.
#define VORLA_CLIENT_SET_NAME(Operation, Handle, Record, command, real)                                                \
    void GfxDeviceClient::Operation(Handle object, const char* name)                                                   \
    {                                                                                                                  \
        if (!m_Serialize) {                                                                                            \
            if (m_RealDevice != nullptr)                                                                               \
                m_RealDevice->Operation(real, name != nullptr ? name : "");                                            \
            return;                                                                                                    \
        }                                                                                                              \
        const char* text = name != nullptr ? name : "";                                                                \
        const uint32_t bytes = static_cast<uint32_t>(std::strlen(text)) + 1;                                           \
        MarkNotReusable();                                                                                             \
        Command(command);                                                                                              \
        Value(GfxCmdObjectName<Record>{static_cast<Record*>(object), bytes});                                          \
        m_Writer.WriteBytes(text, bytes);                                                                              \
    }
VORLA_CLIENT_SET_NAME(SetRenderSurfaceName, RenderSurfaceHandle, ClientDeviceRenderSurface,
                      kGfxCmd_SetRenderSurfaceName, Real(object))
VORLA_CLIENT_SET_NAME(SetBufferName, GfxBuffer*, ThreadedBuffer, kGfxCmd_SetBufferName, Real(object))
VORLA_CLIENT_SET_NAME(SetGpuProgramName, GpuProgram*, GpuProgram, kGfxCmd_SetGpuProgramName, object)
#undef VORLA_CLIENT_SET_NAME

// ---------------------------------------------------------------------------------------
// Plug-in events, stereo and the optional module.

void GfxDeviceClient::IssuePluginEvent(int eventID)
{
    RecordOrForward(
        kGfxCmd_InsertPluginEvent, [&](GfxDevice& d) { d.IssuePluginEvent(eventID); }, static_cast<int32_t>(eventID));
}

void GfxDeviceClient::InsertPluginEventCallback(GfxPluginRenderEvent callback, int eventID)
{
    RecordOrForward(
        kGfxCmd_InsertPluginEventCallback, [&](GfxDevice& d) { d.InsertPluginEventCallback(callback, eventID); },
        callback, static_cast<int32_t>(eventID));
}

void GfxDeviceClient::SetStereoTarget(int eye)
{
    RecordOrForward(
        kGfxCmd_SetStereoActiveEye, [&](GfxDevice& d) { d.SetStereoTarget(eye); }, static_cast<int32_t>(eye));
}

void GfxDeviceClient::SetRenderModeValue(int mode, float value)
{
    if (mode == m_StateBlock[3])
        return;
    m_StateBlock[3] = mode;
    RecordOrForward(
        kGfxCmd_SetStereoMode, [&](GfxDevice& d) { d.SetRenderModeValue(mode, value); }, static_cast<int32_t>(mode));
}

void GfxDeviceClient::PassToOptionalModule(uint32_t a, uint32_t b)
{
    RecordOrForward(
        kGfxCmd_ForwardDeviceEvent, [&](GfxDevice& d) { d.PassToOptionalModule(a, b); }, a, b);
}

bool GfxDeviceClient::DeviceQueryTrue()
{
    return m_RealDevice != nullptr ? m_RealDevice->DeviceQueryTrue() : GfxDevice::DeviceQueryTrue();
}

// ---------------------------------------------------------------------------------------
// Displays and asynchronous uploads.

bool GfxDeviceClient::SetActiveDisplay(int displayIndex)
{
    // The real device's answer is dropped: the display is taken whatever it says.
    if (RecordOrForward(
            kGfxCmd_SetActiveDisplay, [&](GfxDevice& d) { d.SetActiveDisplay(displayIndex); },
            static_cast<int32_t>(displayIndex)))
        Submit();
    return true;
}

void GfxDeviceClient::ProcessAsyncResourceUploads(int timeSliceMS, int ringSizeMB, TextureID untilTexture)
{
    // The upload manager runs where the real device is: on the render thread when serializing.
    if (RecordOrForward(
            kGfxCmd_ProcessAsyncResourceUploads,
            [&](GfxDevice& d) { d.ProcessAsyncResourceUploads(timeSliceMS, ringSizeMB, untilTexture); },
            static_cast<int32_t>(timeSliceMS), static_cast<int32_t>(ringSizeMB), static_cast<int32_t>(untilTexture)))
        Submit();
}

void GfxDeviceClient::SyncAsyncResourceUpload(TextureID texture, uint64_t request, uint64_t ticket, int ringSizeMB)
{
    if (RecordOrForward(
            kGfxCmd_SyncAsyncResourceUpload,
            [&](GfxDevice& d) { d.SyncAsyncResourceUpload(texture, request, ticket, ringSizeMB); },
            static_cast<int32_t>(texture), request, ticket, static_cast<int32_t>(ringSizeMB)))
        Submit();
}

void GfxDeviceClient::ActivateGraphicsContext(uint64_t value)
{
    if (!m_Serialize) {
        if (m_RealDevice == nullptr)
            return;
        m_RealDevice->ActivateGraphicsContext(value);
        ClientSurface(m_BackBufferColor)->SetReal(m_RealDevice->GetBackBufferColorSurface());
        ClientSurface(m_BackBufferDepth)->SetReal(m_RealDevice->GetBackBufferDepthSurface());
        return;
    }
    Command(kGfxCmd_SetDisplayBackBuffer);
    Value(value);
    Value(ClientSurface(m_BackBufferColor));
    Value(ClientSurface(m_BackBufferDepth));
    SubmitAndWait();
}

void GfxDeviceClient::BeginDynamicVBOFrame(uint32_t frameIndex)
{
    if (RecordOrForward(
            kGfxCmd_ResetDynamicVBO, [&](GfxDevice& d) { d.BeginDynamicVBOFrame(frameIndex); }, frameIndex))
        Submit();
}

// ---------------------------------------------------------------------------------------
// Answers.

bool GfxDeviceClient::IsThreadable() const
{
    return m_Threaded || (m_RealDevice != nullptr && m_RealDevice->IsThreadable());
}

int GfxDeviceClient::GetDefaultRTFormat() const
{
    return m_RealDevice != nullptr ? m_RealDevice->GetDefaultRTFormat() : GfxDevice::GetDefaultRTFormat();
}

int GfxDeviceClient::GetDefaultHDRRTFormat() const
{
    return m_RealDevice != nullptr ? m_RealDevice->GetDefaultHDRRTFormat() : GfxDevice::GetDefaultHDRRTFormat();
}

int GfxDeviceClient::GetFramePresentMode() const
{
    return m_RealDevice != nullptr ? m_RealDevice->GetFramePresentMode() : GfxDevice::GetFramePresentMode();
}

void GfxDeviceClient::GetFrameStats(GfxDeviceStats& destination) const
{
    if (!m_Threaded || m_Worker == nullptr) {
        if (m_RealDevice != nullptr)
            m_RealDevice->GetFrameStats(destination);
        else
            GfxDevice::GetFrameStats(destination);
        return;
    }
    // What the worker published for the previous request, then a new request: the figures
    // stay one request behind and the caller never waits.
    m_Worker->CopyFrameStats(destination);
    GfxDeviceClient& self = const_cast<GfxDeviceClient&>(*this);
    self.OnMainStream([&self] { self.Command(kGfxCmd_PublishFrameStats); });
}

void GfxDeviceClient::ResetActiveSurfaceFlags()
{
    for (int i = 0; i < kMaxColorRenderTargets; ++i)
        SetUsage(m_ActiveColor[i], 0);
    SetUsage(m_ActiveDepth, 0);
}

void GfxDeviceClient::ResetSurfaceFlags(RenderSurfaceHandle surface)
{
    SetUsage(surface, 0);
}

void GfxDeviceClient::CopyStateFrom(const GfxDevice& other)
{
    GfxDevice::CopyStateFrom(other);
    for (ClientDeviceRenderSurface*& surface : m_ActiveColor)
        surface = nullptr;
    m_ActiveDepth = nullptr;
    m_ActiveColorCount = 0;
    if (const GfxDeviceClient* client = dynamic_cast<const GfxDeviceClient*>(&other))
        m_SRGBWrite = client->m_SRGBWrite;
}
