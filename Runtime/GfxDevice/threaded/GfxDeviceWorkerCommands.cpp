// The worker's side of every command: read the record exactly as the client wrote it,
// make the call on the real device, publish the read position where the command asks.
#include <climits>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/GfxDevice/threaded/GfxCommandReader.h"
#include "Runtime/GfxDevice/threaded/GfxCommandRecords.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/threads/Semaphore.h"
#include "Runtime/foundation/threads/ThreadSharedObject.h"

namespace {
RenderSurface* Real(const ClientDeviceRenderSurface* surface)
{
    return surface != nullptr ? surface->GetReal() : nullptr;
}

GfxBuffer* Real(const ThreadedBuffer* buffer)
{
    return buffer != nullptr ? buffer->m_RealBuffer : nullptr;
}

// The client's description goes into the real surface before the device uses it.
void CopyDescription(ClientDeviceRenderSurface* surface)
{
    if (RenderSurface* real = Real(surface))
        *real = static_cast<const RenderSurface&>(*surface);
}

const char* ReadName(GfxCommandReader& reader)
{
    const uint32_t count = reader.ReadValue<uint32_t>();
    const char* name = static_cast<const char*>(reader.ReadBytes(count));
    return name != nullptr && name[count - 1] == '\0' ? name : "";
}
} // namespace

// The commands most of a frame is made of, decoded alike from the stream's own reads
// (GfxCommandReader) and from the readable bytes (GfxCommandCursor): every value a command
// has is placed before any is used, so that a cursor can refuse a command that does not
// lie wholly below the readable limit. Kept small so that it is inlined where it is used.
template <class Reader>
inline __attribute__((always_inline)) GfxDeviceWorker::FrequentResult
GfxDeviceWorker::DecodeFrequent(uint32_t id, Reader& reader, GfxDevice& device)
{
    switch (id) {
    case kGfxCmd_SetBlendState: {
        ClientDeviceBlendState* const* state = reader.template ReadInPlace<ClientDeviceBlendState*>();
        if (!reader.Readable())
            return kFrequentNotReadable;
        device.SetBlendState((*state)->realState);
        return kFrequentRan;
    }
    case kGfxCmd_SetDepthState: {
        ClientDeviceDepthState* const* state = reader.template ReadInPlace<ClientDeviceDepthState*>();
        if (!reader.Readable())
            return kFrequentNotReadable;
        device.SetDepthState((*state)->realState);
        return kFrequentRan;
    }
    case kGfxCmd_SetStencilState: {
        ClientDeviceStencilState* const* state = reader.template ReadInPlace<ClientDeviceStencilState*>();
        const int32_t* stencilRef = reader.template ReadInPlace<int32_t>();
        if (!reader.Readable())
            return kFrequentNotReadable;
        device.SetStencilState((*state)->realState, *stencilRef);
        return kFrequentRan;
    }
    case kGfxCmd_SetRasterState: {
        ClientDeviceRasterState* const* state = reader.template ReadInPlace<ClientDeviceRasterState*>();
        if (!reader.Readable())
            return kFrequentNotReadable;
        device.SetRasterState((*state)->realState);
        return kFrequentRan;
    }
    case kGfxCmd_SetWorldMatrix: {
        const Matrix4x4f* matrix = reader.template ReadInPlace<Matrix4x4f>();
        if (!reader.Readable())
            return kFrequentNotReadable;
        device.SetWorldMatrix(*matrix);
        return kFrequentRan;
    }
    case kGfxCmd_SetViewport: {
        const RectInt* rect = reader.template ReadInPlace<RectInt>();
        if (!reader.Readable())
            return kFrequentNotReadable;
        device.SetViewport(*rect);
        return kFrequentRan;
    }
    case kGfxCmd_SetTexture: {
        const int32_t* stage = reader.template ReadInPlace<int32_t>();
        const uint32_t* count = reader.template ReadInPlace<uint32_t>();
        if (!reader.Readable())
            return kFrequentNotReadable;
        const GfxTextureBinding* bindings = reader.template ReadArray<GfxTextureBinding>(*count);
        if (!reader.Readable())
            return kFrequentNotReadable;
        device.SetTexture(static_cast<ShaderStage>(*stage), static_cast<int>(*count), bindings);
        return kFrequentRan;
    }
    case kGfxCmd_DrawBuffers: {
        const GfxCmdDrawBuffers* record = reader.template ReadInPlace<GfxCmdDrawBuffers>();
        if (!reader.Readable())
            return kFrequentNotReadable;
        const GfxCmdVertexStream* streams = reader.template ReadArray<GfxCmdVertexStream>(record->streamCount);
        const DrawBuffersRange* ranges = reader.template ReadArray<DrawBuffersRange>(record->rangeCount);
        if (!reader.Readable())
            return kFrequentNotReadable;
        DrawBuffers(*record, streams, ranges, device);
        reader.Release();
        return kFrequentRan;
    }
    default:
        return kFrequentOther;
    }
}

// Inlined into the run loop, so that a frame's commands cost no call of their own.
inline __attribute__((always_inline)) bool GfxDeviceWorker::ReadAndRunCommand(ThreadCommandStream& stream)
{
    // Commands are read in order: the lines a few commands ahead are asked for now.
    stream.PrefetchForRead(kPrefetchDistance);
    GfxCommandReader reader(stream);
    const uint32_t id = reader.ReadValue<uint32_t>();
    if (__builtin_expect(reader.HasFailed(), 0))
        return false;
    // A frequent command whose values lie past what a fixed stream holds was reported by
    // the stream and is not run; the next read fails likewise.
    if (DecodeFrequent(id, reader, *m_RealDevice) != kFrequentOther) {
        m_LastCommand = id;
        return true;
    }
    if (__builtin_expect(IsUnknownGfxCommand(id), 0)) {
        ReportUnhandledCommand(m_LastCommand, id, stream);
        m_UnknownCommand = id;
        return false;
    }
    Execute(id, reader, *m_RealDevice);
    if (__builtin_expect(m_StoppedByCommand, 0)) {
        m_StoppedByCommand = false;
        return false;
    }
    m_LastCommand = id;
    return true;
}

int GfxDeviceWorker::RunFrequentCommands(ThreadCommandStream& stream, int budget)
{
    GfxDevice& device = *m_RealDevice;
    const char* const buffer = stream.GetBuffer();
    const uint32_t limit = stream.GetReadLimit();
    uint32_t offset = stream.GetReaderOffset();
    uint32_t last = m_LastCommand;
    int ran = 0;
    for (; ran < budget; ++ran) {
        if (offset + kPrefetchDistance < limit)
            __builtin_prefetch(buffer + offset + kPrefetchDistance, 0);
        GfxCommandCursor cursor(stream, buffer, offset, limit);
        const uint32_t* word = cursor.ReadInPlace<uint32_t>();
        if (!cursor.Readable())
            break;
        // Read before the command runs: a command that releases read space lets the writer
        // reuse the bytes.
        const uint32_t id = *word;
        if (DecodeFrequent(id, cursor, device) != kFrequentRan)
            break;
        offset = cursor.GetOffset();
        last = id;
    }
    stream.AdvanceReadOffset(offset);
    m_LastCommand = last;
    return ran;
}

bool GfxDeviceWorker::RunCommand(ThreadCommandStream& stream)
{
    return ReadAndRunCommand(stream);
}

int GfxDeviceWorker::RunCommands(ThreadCommandStream& stream, int count)
{
    int ran = 0;
    while (ran < count) {
        ran += RunFrequentCommands(stream, count - ran);
        if (ran == count || !ReadAndRunCommand(stream))
            break;
        ++ran;
    }
    return ran;
}

void GfxDeviceWorker::RunLoop()
{
    const bool ring = m_CurrentStream->GetMode() == ThreadCommandStream::kModeThreadedRing;
    // Commands run since the last periodic release (counted on a ring only).
    int executed = 0;
    while (!m_Quit) {
        // The frequent commands that are readable already run without a scope (the scope
        // is around every single command when there is one).
        if (m_CommandScope == nullptr) {
            const int ran = RunFrequentCommands(*m_CurrentStream, ring ? kCommandsPerRelease - executed : INT_MAX);
            if (ring && (executed += ran) == kCommandsPerRelease) {
                m_CurrentStream->ReleaseReadSpace();
                executed = 0;
                continue;
            }
        }
        if (m_CommandScope != nullptr)
            m_CommandScope(true);
        const bool known = ReadAndRunCommand(*m_CurrentStream);
        if (m_CommandScope != nullptr)
            m_CommandScope(false);
        if (!known && !AbandonDisplayList())
            StopAfterUnknownCommand();
        if (ring && ++executed == kCommandsPerRelease) {
            m_CurrentStream->ReleaseReadSpace();
            executed = 0;
        }
    }
}

void GfxDeviceWorker::Execute(uint32_t id, GfxCommandReader& reader, GfxDevice& device)
{
    switch (id) {
    // Render state, transforms and view.
    case kGfxCmd_InvalidateState:
        device.InvalidateState();
        break;
    case kGfxCmd_SetDeviceOption:
        device.SetDeviceStateValue(reader.ReadValue<int32_t>());
        break;
    case kGfxCmd_Clear: {
        const GfxCmdClear record = reader.ReadValue<GfxCmdClear>();
        ColorRGBA color;
        std::memcpy(&color, record.color, sizeof(color));
        device.Clear(record.flags, color, record.depth, record.stencil);
        reader.Release();
        break;
    }
    case kGfxCmd_SetFrontFaceFlip:
        device.SetFrontFaceFlip(reader.ReadValue<uint32_t>() != 0);
        break;
    case kGfxCmd_SetForcedCullMode:
        device.SetForcedCullMode(reader.ReadValue<int32_t>());
        break;
    case kGfxCmd_SetInvertProjectionMatrix:
        device.SetInvertProjectionMatrix(reader.ReadValue<uint32_t>() != 0);
        break;
    case kGfxCmd_RunPlatformCallback:
        device.BlendBarrier();
        break;
    case kGfxCmd_CreateBlendState: {
        ClientDeviceBlendState* state = reader.ReadValue<ClientDeviceBlendState*>();
        state->realState = device.CreateBlendState(state->description);
        reader.Release();
        break;
    }
    case kGfxCmd_CreateDepthState: {
        ClientDeviceDepthState* state = reader.ReadValue<ClientDeviceDepthState*>();
        state->realState = device.CreateDepthState(state->description);
        reader.Release();
        break;
    }
    case kGfxCmd_CreateStencilState: {
        ClientDeviceStencilState* state = reader.ReadValue<ClientDeviceStencilState*>();
        state->realState = device.CreateStencilState(state->description);
        reader.Release();
        break;
    }
    case kGfxCmd_CreateRasterState: {
        ClientDeviceRasterState* state = reader.ReadValue<ClientDeviceRasterState*>();
        state->realState = device.CreateRasterState(state->description);
        reader.Release();
        break;
    }
    case kGfxCmd_SetSRGBWrite:
        device.SetSRGBWrite(reader.ReadValue<uint32_t>() != 0);
        break;
    case kGfxCmd_SetViewMatrix:
        device.SetViewMatrix(*reader.ReadInPlace<Matrix4x4f>());
        break;
    case kGfxCmd_SetProjectionMatrix:
        device.SetProjectionMatrix(*reader.ReadInPlace<Matrix4x4f>());
        break;
    case kGfxCmd_UpdateViewProjectionMatrix:
        device.UpdateViewProjectionMatrix();
        break;
    case kGfxCmd_SetNegativeScaleFlip:
        device.SetNegativeScaleFlip((reader.ReadValue<uint32_t>() & 0xFF) != 0);
        break;
    case kGfxCmd_SetScissorRect:
        device.SetScissorRect(*reader.ReadInPlace<RectInt>());
        break;
    case kGfxCmd_DisableScissor:
        device.DisableScissor();
        break;
    case kGfxCmd_SetGlobalDepthBias: {
        const float bias = reader.ReadValue<float>();
        device.SetGlobalDepthBias(bias, reader.ReadValue<float>());
        reader.Release();
        break;
    }
    case kGfxCmd_SetWireframe:
        device.SetWireframe(reader.ReadValue<uint32_t>() != 0);
        break;

    // Textures, shaders and GPU programs.
    case kGfxCmd_SetTextureParams: {
        const GfxCmdSetTextureParams p = reader.ReadValue<GfxCmdSetTextureParams>();
        device.SetTextureParams(p.texture, p.words[0], p.words[1], p.words[2], p.words[3], p.mipBias, p.hasMipMap != 0,
                                p.colorSpace, p.extra);
        reader.Release();
        break;
    }
    case kGfxCmd_SetShaders: {
        const uint64_t size = reader.ReadValue<uint64_t>();
        void* block = const_cast<void*>(reader.ReadBytes(static_cast<size_t>(size)));
        ShaderPassState state;
        if (block != nullptr)
            state.properties.Deserialize(block, static_cast<size_t>(size));
        device.SetShaders(state);
        break;
    }
    case kGfxCmd_SetShadersShared: {
        const ThreadSharedObject* sheet = reader.ReadValue<const ThreadSharedObject*>();
        device.SetShadersFromPass(*sheet);
        sheet->Release();
        break;
    }
    case kGfxCmd_SetShadersThreadable: {
        const GfxCmdSetShadersThreadable record = reader.ReadValue<GfxCmdSetShadersThreadable>();
        GfxStageParameters parameters[kShaderStageCount];
        const uint8_t* values[kShaderStageCount] = {};
        for (int stage = 0; stage < kShaderStageCount; ++stage) {
            parameters[stage].parameters = record.parameters[stage];
            if (record.programs[stage] == nullptr)
                continue;
            const uint32_t size = reader.ReadValue<uint32_t>();
            values[stage] = static_cast<const uint8_t*>(reader.ReadBytes(size));
        }
        if (device.IsThreadable())
            static_cast<GfxThreadableDevice&>(device).SetShadersThreadable(record.programs, parameters, values);
        break;
    }
    case kGfxCmd_DestroySubProgram:
        device.DestroySubProgram(reader.ReadValue<ShaderDesc::SubProgram*>());
        break;
    case kGfxCmd_UpdateConstantBuffer: {
        const GfxCmdUpdateConstantBuffer record = reader.ReadValue<GfxCmdUpdateConstantBuffer>();
        const void* data = record.hasData != 0 ? reader.ReadBytes(static_cast<size_t>(record.size)) : nullptr;
        device.UpdateConstantBuffer(record.nameID, static_cast<uint32_t>(record.size), data);
        reader.Release();
        break;
    }
    case kGfxCmd_DestroyGpuProgram:
        device.DestroyGpuProgram(reader.ReadValue<GpuProgram*>());
        break;
    case kGfxCmd_CreateGpuPrograms:
        ProcessProgramRequests(device);
        break;

    // Render surfaces and render targets.
    case kGfxCmd_AllocRenderSurface: {
        ClientDeviceRenderSurface* surface = reader.ReadValue<ClientDeviceRenderSurface*>();
        const bool color = (reader.ReadValue<uint32_t>() & 0xFF) != 0;
        surface->SetReal(device.AllocRenderSurface(color));
        reader.Release();
        break;
    }
    case kGfxCmd_CopyRenderSurfaceDesc: {
        const ClientDeviceRenderSurface* destination = reader.ReadValue<ClientDeviceRenderSurface*>();
        const ClientDeviceRenderSurface* source = reader.ReadValue<ClientDeviceRenderSurface*>();
        device.CopyRenderSurfaceDesc(Real(destination), Real(source));
        reader.Release();
        break;
    }
    case kGfxCmd_DeallocRenderSurface: {
        ClientDeviceRenderSurface* surface = reader.ReadValue<ClientDeviceRenderSurface*>();
        if (surface != nullptr) {
            device.DeallocRenderSurface(surface->GetReal());
            VorlaDelete(surface, kMemLabelGfxThread);
        }
        reader.Release();
        break;
    }
    case kGfxCmd_CreateColorSurfacePlatform:
    case kGfxCmd_CreateDepthSurfacePlatform: {
        ClientDeviceRenderSurface* surface = reader.ReadValue<ClientDeviceRenderSurface*>();
        const int32_t flags = reader.ReadValue<int32_t>();
        CopyDescription(surface);
        RenderSurface* real = surface->GetReal();
        const bool made = id == kGfxCmd_CreateColorSurfacePlatform ? device.CreateColorSurfacePlatform(real, flags)
                                                                   : device.CreateDepthSurfacePlatform(real, flags);
        if (!made) {
            if (real != nullptr)
                real->flags |= kSurfaceCreateNeverUsed;
            surface->flags |= kSurfaceCreateNeverUsed;
        }
        reader.Release();
        break;
    }
    case kGfxCmd_AliasRenderSurfaceTexture: {
        ClientDeviceRenderSurface* surface = reader.ReadValue<ClientDeviceRenderSurface*>();
        const TextureID texture = reader.ReadValue<int32_t>();
        CopyDescription(surface);
        device.AliasRenderSurface(surface->GetReal(), texture);
        reader.Release();
        break;
    }
    case kGfxCmd_DestroyRenderSurfacePlatform:
        device.DestroyRenderSurfacePlatform(Real(reader.ReadValue<ClientDeviceRenderSurface*>()));
        reader.Release();
        break;
    case kGfxCmd_DiscardContents:
        device.DiscardContents(Real(reader.ReadValue<ClientDeviceRenderSurface*>()));
        reader.Release();
        break;
    case kGfxCmd_SetRenderTargets: {
        RenderTargetSetup setup = reader.ReadValue<RenderTargetSetup>();
        const int count = setup.colorCount < 0                        ? 0
                          : setup.colorCount > kMaxColorRenderTargets ? kMaxColorRenderTargets
                                                                      : setup.colorCount;
        for (int i = 0; i < count; ++i) {
            RenderSurface* real = Real(static_cast<ClientDeviceRenderSurface*>(setup.color[i]));
            setup.color[i] = real != nullptr ? real : device.GetBackBufferColorSurface();
        }
        RenderSurface* depth = Real(static_cast<ClientDeviceRenderSurface*>(setup.depth));
        setup.depth = depth != nullptr ? depth : device.GetBackBufferDepthSurface();
        device.SetRenderTargets(setup);
        reader.Release();
        break;
    }
    case kGfxCmd_ResolveColorSurface: {
        const ClientDeviceRenderSurface* source = reader.ReadValue<ClientDeviceRenderSurface*>();
        device.ResolveColorSurface(Real(source), Real(reader.ReadValue<ClientDeviceRenderSurface*>()));
        reader.Release();
        break;
    }
    case kGfxCmd_CopyRenderSurfaceContents: {
        const GfxCmdSurfacePair pair = reader.ReadValue<GfxCmdSurfacePair>();
        device.CopyRenderSurfaceContents(Real(pair.first), Real(pair.second));
        reader.Release();
        break;
    }
    case kGfxCmd_SetBackBufferColorDepthSurface: {
        const ClientDeviceRenderSurface* color = reader.ReadValue<ClientDeviceRenderSurface*>();
        device.SetBackBufferColorDepthSurface(Real(color), Real(reader.ReadValue<ClientDeviceRenderSurface*>()));
        break;
    }
    case kGfxCmd_UpdateRenderSurfaceFlags: {
        const GfxCmdSurfaceFlags record = reader.ReadValue<GfxCmdSurfaceFlags>();
        device.ModifyRenderSurfaceFlags(Real(record.surface), record.setBits, record.keepMask);
        reader.Release();
        break;
    }
    case kGfxCmd_GrabIntoRenderTexture: {
        const GfxCmdGrabIntoRenderTexture r = reader.ReadValue<GfxCmdGrabIntoRenderTexture>();
        device.GrabIntoRenderTexture(Real(r.color), Real(r.depth), r.x, r.y, r.width, r.height);
        reader.Release();
        break;
    }
    case kGfxCmd_SetDisplayBackBuffer: {
        const uint64_t argument = reader.ReadValue<uint64_t>();
        ClientDeviceRenderSurface* color = reader.ReadValue<ClientDeviceRenderSurface*>();
        ClientDeviceRenderSurface* depth = reader.ReadValue<ClientDeviceRenderSurface*>();
        device.ActivateGraphicsContext(argument);
        if (color != nullptr)
            color->SetReal(device.GetBackBufferColorSurface());
        if (depth != nullptr)
            depth->SetReal(device.GetBackBufferDepthSurface());
        Signal(kReplySemaphore);
        break;
    }

    // Textures.
    case kGfxCmd_RegisterNativeTexture: {
        const GfxCmdRegisterNativeTexture r = reader.ReadValue<GfxCmdRegisterNativeTexture>();
        device.RegisterNativeTexture(r.texture, static_cast<intptr_t>(r.nativeTexture), r.dimension);
        break;
    }
    case kGfxCmd_UnregisterNativeTexture:
        device.UnregisterNativeTexture(reader.ReadValue<int32_t>());
        break;
    case kGfxCmd_UploadTexture2D: {
        const GfxCmdUploadTexture2D r = reader.ReadValue<GfxCmdUploadTexture2D>();
        const uint8_t* data = static_cast<const uint8_t*>(ReadDataBlock(reader, r.dataSize, (r.uploadFlags & 1) != 0));
        device.UploadTexture2D(r.texture, r.dimension, data, r.dataSize, r.width, r.height, r.format, r.mipCount,
                               r.uploadFlags, r.usageMode, r.colorSpace);
        FinishUpload(reader);
        break;
    }
    case kGfxCmd_UploadTextureSubData2D: {
        const GfxCmdUploadTextureSubData2D r = reader.ReadValue<GfxCmdUploadTextureSubData2D>();
        const uint8_t* data = static_cast<const uint8_t*>(ReadDataBlock(reader, r.dataSize, false));
        device.UploadTextureSubData2D(r.texture, data, r.dataSize, r.mipLevel, r.x, r.y, r.width, r.height, r.format,
                                      r.colorSpace);
        FinishUpload(reader);
        break;
    }
    case kGfxCmd_UploadTextureCube: {
        const GfxCmdUploadTextureCube r = reader.ReadValue<GfxCmdUploadTextureCube>();
        const uint8_t* data = static_cast<const uint8_t*>(ReadDataBlock(reader, r.dataSize, (r.uploadFlags & 1) != 0));
        device.UploadTextureCube(r.texture, data, r.dataSize, r.faceDataSize, r.size, r.format, r.mipCount,
                                 r.uploadFlags, r.colorSpace);
        FinishUpload(reader);
        break;
    }
    case kGfxCmd_UploadTexture3D: {
        const GfxCmdUploadTexture3D r = reader.ReadValue<GfxCmdUploadTexture3D>();
        const uint8_t* data = static_cast<const uint8_t*>(ReadDataBlock(reader, r.dataSize, (r.uploadFlags & 1) != 0));
        device.UploadTexture3D(r.texture, data, r.dataSize, r.width, r.height, r.depth, r.format, r.mipCount,
                               r.uploadFlags);
        FinishUpload(reader);
        break;
    }
    case kGfxCmd_UploadTexture2DArray: {
        const GfxCmdUploadTexture2DArray r = reader.ReadValue<GfxCmdUploadTexture2DArray>();
        const size_t size = static_cast<size_t>(r.elementSize) * static_cast<uint32_t>(r.depth);
        const uint8_t* data = static_cast<const uint8_t*>(ReadDataBlock(reader, size, (r.uploadFlags & 1) != 0));
        device.UploadTexture2DArray(r.texture, data, static_cast<size_t>(r.elementSize), r.width, r.height, r.depth,
                                    r.format, r.mipCount, r.uploadFlags, r.colorSpace);
        FinishUpload(reader);
        break;
    }
    case kGfxCmd_DeleteTexture:
        device.DeleteTexture(reader.ReadValue<int32_t>());
        reader.Release();
        break;
    case kGfxCmd_CreateSparseTexture: {
        const GfxCmdCreateSparseTexture r = reader.ReadValue<GfxCmdCreateSparseTexture>();
        device.CreateSparseTexture(r.texture, r.format, r.width, r.height, r.mipCount, r.colorSpace, r.tileSize);
        reader.Release();
        Signal(kReplySemaphore);
        break;
    }
    case kGfxCmd_UploadSparseTextureTile: {
        const GfxCmdUploadSparseTextureTile r = reader.ReadValue<GfxCmdUploadSparseTextureTile>();
        const uint8_t* data =
            r.dataSize != 0 ? static_cast<const uint8_t*>(ReadDataBlock(reader, r.dataSize, false)) : nullptr;
        device.UploadSparseTextureTile(r.texture, r.tileX, r.tileY, r.mip, data, r.dataSize, r.rowStride);
        FinishUpload(reader);
        break;
    }
    case kGfxCmd_CopyTexture: {
        const int32_t* w = reader.ReadArray<int32_t>(2);
        device.CopyTexture(w[0], w[1]);
        reader.Release();
        break;
    }
    case kGfxCmd_CopyTextureElement: {
        const int32_t* w = reader.ReadArray<int32_t>(8);
        device.CopyTextureElement(w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
        reader.Release();
        break;
    }
    case kGfxCmd_CopyTextureRegion: {
        const int32_t* w = reader.ReadArray<int32_t>(14);
        device.CopyTextureRegion(w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9], w[10], w[11], w[12],
                                 w[13]);
        reader.Release();
        break;
    }
    case kGfxCmd_SetTextureName: {
        const TextureID texture = reader.ReadValue<int32_t>();
        device.SetTextureName(texture, ReadName(reader));
        break;
    }

    // Frames, presentation, fences, context ownership and readbacks.
    case kGfxCmd_BeginFrame:
        device.BeginFrame();
        break;
    case kGfxCmd_EndFrame:
        device.EndFrame();
        break;
    case kGfxCmd_PresentFrame: {
        const GfxCmdPresentFrame r = reader.ReadValue<GfxCmdPresentFrame>();
        if (r.hasRecord & 1)
            device.PresentFrameForDisplay(reader.ReadBytes(kGfxPresentRecordSize));
        else
            device.PresentFrame();
        if (r.signal & 1)
            Signal(kFrameSemaphore);
        __atomic_store_n(&m_LastPresentedFrame, r.frameNumber, __ATOMIC_RELEASE);
        reader.Release();
        break;
    }
    case kGfxCmd_HandleInvalidState: {
        bool* result = reader.ReadValue<bool*>();
        *result = device.HandleInvalidState();
        Signal(kReplySemaphore);
        break;
    }
    case kGfxCmd_Flush:
        device.Flush();
        reader.Release();
        break;
    case kGfxCmd_FinishRendering:
        device.FinishRendering();
        Signal(kReplySemaphore);
        break;
    case kGfxCmd_InsertCPUFence:
        reader.Release();
        __atomic_store_n(&m_CompletedFence, NextFenceNumber(m_CompletedFence), __ATOMIC_RELEASE);
        Signal(kFenceSemaphore);
        break;
    case kGfxCmd_ReadbackImage: {
        const GfxCmdReadbackImage r = reader.ReadValue<GfxCmdReadbackImage>();
        *r.result = device.ReadbackImage(r.x, r.y, r.width, r.height, r.destination);
        reader.Release();
        Signal(kReplySemaphore);
        break;
    }
    case kGfxCmd_ReadbackTexture: {
        const GfxCmdReadbackTexture r = reader.ReadValue<GfxCmdReadbackTexture>();
        *r.result = device.ReadbackTexture(*r.image, r.x, r.y, r.width, r.height, r.destinationX, r.destinationY);
        Signal(kReplySemaphore);
        break;
    }
    case kGfxCmd_Quit:
        m_Quit = true;
        // The render thread ends: the context goes back before the main thread takes
        // the device again (a context left current on an ended thread is never freed).
        if (IsThreaded() && m_ContextHeld) {
            device.UnbindContextFromThread();
            m_ContextHeld = false;
        }
        Signal(kReplySemaphore);
        break;
    case kGfxCmd_BindContextToThread:
        device.BindContextToThread();
        SetGfxDeviceOwnerThread();
        m_ContextHeld = true;
        Signal(kReplySemaphore);
        break;
    case kGfxCmd_UnbindContextFromThread:
        device.UnbindContextFromThread();
        m_ContextHeld = false;
        Signal(kReplySemaphore);
        break;

    // Buffers, draws and the dynamic vertex buffer.
    case kGfxCmd_CreateIndexBuffer:
        reader.ReadValue<ThreadedBuffer*>()->m_RealBuffer = device.CreateIndexBuffer();
        break;
    case kGfxCmd_CreateVertexBuffer:
        reader.ReadValue<ThreadedBuffer*>()->m_RealBuffer = device.CreateVertexBuffer();
        break;
    case kGfxCmd_DeleteBuffer: {
        ThreadedBuffer* buffer = reader.ReadValue<ThreadedBuffer*>();
        device.DeleteBuffer(buffer->m_RealBuffer);
        VorlaDelete(buffer, kMemLabelGfxThread);
        break;
    }
    case kGfxCmd_UpdateBuffer: {
        const GfxCmdUpdateBuffer r = reader.ReadValue<GfxCmdUpdateBuffer>();
        const void* data =
            r.hasData != 0 ? ReadDataBlock(reader, static_cast<size_t>(r.size), (r.flags & 1) != 0) : nullptr;
        device.UpdateBuffer(Real(r.buffer), r.mode, r.label, static_cast<size_t>(r.size), data, r.flags);
        break;
    }
    case kGfxCmd_WriteBufferStaged:
        WriteBufferStaged(reader, device);
        break;
    case kGfxCmd_DynamicVBOReleaseChunk:
        DynamicVBORelease(reader, device);
        break;
    case kGfxCmd_DynamicVBODrawChunk:
        DynamicVBODraw(reader, device);
        break;
    case kGfxCmd_ResetDynamicVBO:
        device.BeginDynamicVBOFrame(reader.ReadValue<uint32_t>());
        reader.Release();
        break;

    // Stream control.
    case kGfxCmd_SwitchStream:
        if (ThreadCommandStream* stream = reader.ReadValue<ThreadCommandStream*>())
            m_CurrentStream = stream;
        break;
    case kGfxCmd_ReturnToMainStream:
        ReturnSecondaryStream(reader.ReadValue<ThreadCommandStream*>());
        m_CurrentStream = m_MainStream;
        break;

    default:
        if (ExecuteAuxiliary(id, reader, device))
            break;
        // Every known id has a case: this one has no record layout to skip.
        ReportUnhandledCommand(m_LastCommand, id, reader.GetStream());
        m_UnknownCommand = id;
        m_StoppedByCommand = true;
        break;
    }
}

void GfxDeviceWorker::FinishUpload(GfxCommandReader& reader)
{
    reader.Release();
    // A streamed upload leaves no large buffer behind.
    dynamic_array<uint8_t>(kMemLabelDynamicArray).swap(m_Scratch);
}

void GfxDeviceWorker::WriteBufferStaged(GfxCommandReader& reader, GfxDevice& device)
{
    const GfxCmdWriteBufferStaged r = reader.ReadValue<GfxCmdWriteBufferStaged>();
    const void* data = ReadDataBlock(reader, static_cast<size_t>(r.size), false);
    GfxBuffer* real = Real(r.buffer);
    const uint64_t end = r.offset + r.size;
    const uint64_t bufferSize = real != nullptr ? real->GetSize() : 0;
    // The sum may wrap: it must pass both the offset and the count as well.
    if (real == nullptr || end > bufferSize || end < r.offset || end < r.size) {
        ErrorString("Illegal offset/size in BeginBufferWrite()");
        return;
    }
    void* mapped = device.BeginBufferWrite(real, static_cast<size_t>(r.offset), static_cast<size_t>(r.size));
    if (mapped == nullptr)
        return;
    if (data != nullptr)
        std::memcpy(mapped, data, static_cast<size_t>(r.size));
    device.EndBufferWrite(real, static_cast<size_t>(r.size));
}

void GfxDeviceWorker::DrawBuffers(const GfxCmdDrawBuffers& record, const GfxCmdVertexStream* streams,
                                  const DrawBuffersRange* ranges, GfxDevice& device)
{
    m_StreamScratch.resize_uninitialized(record.streamCount);
    for (uint32_t i = 0; i < record.streamCount; ++i) {
        m_StreamScratch[i].buffer = Real(streams[i].buffer);
        m_StreamScratch[i].stride = streams[i].stride;
    }
    device.DrawBuffers(Real(record.indexBuffer), m_StreamScratch.data(), static_cast<int>(record.streamCount), ranges,
                       static_cast<int>(record.rangeCount), ResolveRealDeclaration(record.declaration, device),
                       record.channels);
}
