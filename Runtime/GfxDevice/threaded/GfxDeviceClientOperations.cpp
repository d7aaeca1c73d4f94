// The client's operations on state, shaders, buffers, draws and render targets: each keeps
// its main-thread mirror, then records the command (as the worker reads it) or, when the
// client does not serialize, calls the real device with the real objects.
#include <cstring>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/GfxDevice/threaded/GfxCommandRecords.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedBufferProxy.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/threads/CurrentThread.h"
#include "Runtime/foundation/threads/Semaphore.h"
#include "Runtime/foundation/threads/ThreadSharedObject.h"

namespace {
// Bytes of one group of packed values (PackValues): headers with their elements up to the
// group's end word.
size_t MeasureValueGroup(const GpuValueParameterArray& values, const uint8_t* data, size_t at, size_t limit)
{
    static const size_t kElementBytes[3] = {4, 16, 64};
    while (at + 4 <= limit) {
        uint32_t word;
        std::memcpy(&word, data + at, 4);
        at += 4;
        if (word == kGpuValuesEnd)
            return at;
        const uint32_t position = word & 0xFFFF;
        if (position >= values.size())
            return limit;
        const GpuValueParameter& value = values[position];
        const int kind = (value.flags & kGpuValueMatrix) ? 2 : (value.columns == 1 ? 0 : 1);
        at += static_cast<size_t>(word >> 16) * kElementBytes[kind];
    }
    return limit;
}

// The size of a stage's packed values, at most the size the parameters reserve for them.
size_t MeasurePackedValues(const GpuProgramParameters& parameters, const uint8_t* data)
{
    const size_t limit = parameters.GetValuesSize();
    size_t at = MeasureValueGroup(parameters.GetValueParams(), data, 0, limit);
    for (const GpuConstantBuffer& buffer : parameters.GetConstantBuffers()) {
        if (at >= limit)
            return limit;
        at = buffer.boundExternally ? at + 4 : MeasureValueGroup(buffer.values, data, at, limit);
    }
    if (at + 4 > limit)
        return limit;
    uint32_t textures;
    std::memcpy(&textures, data + at, 4);
    at += 4 + static_cast<size_t>(textures) * sizeof(GfxTextureBinding) + 8 * parameters.GetBufferParams().size() + 4;
    return at < limit ? at : limit;
}
} // namespace

RenderSurface* GfxDeviceClient::Real(RenderSurfaceHandle surface)
{
    return surface != nullptr ? ClientSurface(surface)->GetReal() : nullptr;
}

GfxBuffer* GfxDeviceClient::Real(GfxBuffer* buffer)
{
    return buffer != nullptr ? Proxy(buffer)->m_RealBuffer : nullptr;
}

void GfxDeviceClient::SetUsage(RenderSurfaceHandle surface, int32_t state)
{
    if (surface != nullptr)
        ClientSurface(surface)->usageState = state;
}

// ---------------------------------------------------------------------------------------
// Render state, transforms and view.

void GfxDeviceClient::InvalidateState()
{
    GfxDevice::InvalidateState();
    ResetMirroredMatrices();
    if (m_Serialize)
        Command(kGfxCmd_InvalidateState);
    else if (m_RealDevice != nullptr)
        m_RealDevice->InvalidateState();
}

int GfxDeviceClient::GetContextLevel() const
{
    return m_RealDevice != nullptr ? m_RealDevice->GetContextLevel() : 0;
}

void GfxDeviceClient::SetDeviceStateValue(int value)
{
    GfxDevice::SetDeviceStateValue(value);
    if (m_Serialize) {
        Command(kGfxCmd_SetDeviceOption);
        Value<int32_t>(value);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->SetDeviceStateValue(value);
    }
}

void GfxDeviceClient::Clear(uint32_t clearFlags, const ColorRGBA& color, float depth, uint32_t stencil)
{
    if (m_TrackSurfaceUsage) {
        if (clearFlags & kGfxClearColor) {
            for (int i = 0; i < m_ActiveColorCount; ++i)
                SetUsage(m_ActiveColor[i], 1);
        }
        if (clearFlags & (kGfxClearDepth | kGfxClearStencil))
            SetUsage(m_ActiveDepth, 1);
    }
    if (!m_Serialize) {
        if (m_RealDevice != nullptr)
            m_RealDevice->Clear(clearFlags, color, depth, stencil);
        return;
    }
    Command(kGfxCmd_Clear);
    GfxCmdClear record;
    record.flags = clearFlags;
    std::memcpy(record.color, &color, sizeof(record.color));
    record.depth = depth;
    record.stencil = stencil;
    Value(record);
    Submit();
}

void GfxDeviceClient::SetInvertProjectionMatrix(bool invert)
{
    if (invert == m_InvertProjection)
        return;
    m_MirrorOnly = true;
    GfxDevice::SetInvertProjectionMatrix(invert);
    m_MirrorOnly = false;
    if (m_Serialize) {
        Command(kGfxCmd_SetInvertProjectionMatrix);
        Value<uint32_t>(invert ? 1 : 0);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->SetInvertProjectionMatrix(invert);
    }
}

void GfxDeviceClient::BlendBarrier()
{
    if (m_Serialize)
        Command(kGfxCmd_RunPlatformCallback);
    else if (m_RealDevice != nullptr)
        m_RealDevice->BlendBarrier();
}

template <class Cache, class Description>
typename Cache::mapped_type* GfxDeviceClient::FindOrInsertState(Cache& cache, const Description& description,
                                                                bool& inserted)
{
    auto found = cache.find(description);
    inserted = found == cache.end();
    if (inserted) {
        typename Cache::mapped_type object;
        object.description = description;
        found = cache.emplace(description, object).first;
    }
    return &found->second;
}

// A miss records the creation (the worker fills the real state) or makes the real state now.
#define VORLA_CLIENT_CREATE_STATE(Kind, cache, command)                                                                \
    Device##Kind* GfxDeviceClient::Create##Kind(const Gfx##Kind& state)                                                \
    {                                                                                                                  \
        bool inserted = false;                                                                                         \
        ClientDevice##Kind* object = FindOrInsertState(cache, state, inserted);                                        \
        if (inserted) {                                                                                                \
            if (m_Serialize) {                                                                                         \
                Command(command);                                                                                      \
                Value(object);                                                                                         \
                Submit();                                                                                              \
            } else if (m_RealDevice != nullptr) {                                                                      \
                object->realState = m_RealDevice->Create##Kind(object->description);                                   \
            }                                                                                                          \
        }                                                                                                              \
        return reinterpret_cast<Device##Kind*>(object);                                                                \
    }
VORLA_CLIENT_CREATE_STATE(BlendState, m_BlendStates, kGfxCmd_CreateBlendState)
VORLA_CLIENT_CREATE_STATE(DepthState, m_DepthStates, kGfxCmd_CreateDepthState)
VORLA_CLIENT_CREATE_STATE(StencilState, m_StencilStates, kGfxCmd_CreateStencilState)
VORLA_CLIENT_CREATE_STATE(RasterState, m_RasterStates, kGfxCmd_CreateRasterState)
#undef VORLA_CLIENT_CREATE_STATE

void GfxDeviceClient::SetBlendState(const DeviceBlendState* state)
{
    const ClientDeviceBlendState* object = reinterpret_cast<const ClientDeviceBlendState*>(state);
    if (m_Serialize) {
        m_Writer.WriteCommand(kGfxCmd_SetBlendState, object);
    } else if (m_RealDevice != nullptr && object != nullptr) {
        m_RealDevice->SetBlendState(object->realState);
    }
}

void GfxDeviceClient::SetRasterState(const DeviceRasterState* state)
{
    const ClientDeviceRasterState* object = reinterpret_cast<const ClientDeviceRasterState*>(state);
    if (m_Serialize) {
        m_Writer.WriteCommand(kGfxCmd_SetRasterState, object);
    } else if (m_RealDevice != nullptr && object != nullptr) {
        m_RealDevice->SetRasterState(object->realState);
    }
}

void GfxDeviceClient::SetDepthState(const DeviceDepthState* state)
{
    const ClientDeviceDepthState* object = reinterpret_cast<const ClientDeviceDepthState*>(state);
    if (m_Serialize) {
        m_Writer.WriteCommand(kGfxCmd_SetDepthState, object);
    } else if (m_RealDevice != nullptr && object != nullptr) {
        m_RealDevice->SetDepthState(object->realState);
    }
}

void GfxDeviceClient::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    const ClientDeviceStencilState* object = reinterpret_cast<const ClientDeviceStencilState*>(state);
    m_LastStencilState = state;
    if (m_Serialize) {
        m_Writer.WriteCommand(kGfxCmd_SetStencilState, object, static_cast<int32_t>(stencilRef));
    } else if (m_RealDevice != nullptr && object != nullptr) {
        m_RealDevice->SetStencilState(object->realState, stencilRef);
    }
}

void GfxDeviceClient::SetStencilRefOnly(int stencilRef)
{
    // No command of its own: the last stencil state goes again with the new reference.
    if (m_LastStencilState != nullptr)
        SetStencilState(m_LastStencilState, stencilRef);
}

void GfxDeviceClient::SetDeviceStateValue2(int value)
{
    GfxDevice::SetDeviceStateValue2(value);
    m_CurrentContext->stateValue2 = value;
}

void GfxDeviceClient::SetSRGBWrite(bool enable)
{
    m_SRGBWrite = enable;
    if (m_Serialize) {
        Command(kGfxCmd_SetSRGBWrite);
        Value<uint32_t>(enable ? 1 : 0);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->SetSRGBWrite(enable);
    }
}

void GfxDeviceClient::SetFrontFaceFlip(bool flip)
{
    m_UserFrontFaceFlip = flip;
    if (m_Serialize) {
        Command(kGfxCmd_SetFrontFaceFlip);
        Value<uint32_t>(flip ? 1 : 0);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->SetFrontFaceFlip(flip);
    }
}

void GfxDeviceClient::SetForcedCullMode(int cullMode)
{
    m_ForcedCullMode = cullMode;
    if (m_Serialize) {
        Command(kGfxCmd_SetForcedCullMode);
        Value<int32_t>(cullMode);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->SetForcedCullMode(cullMode);
    }
}

void GfxDeviceClient::SetWireframe(bool wire)
{
    m_Wireframe = wire;
    if (m_Serialize) {
        Command(kGfxCmd_SetWireframe);
        Value<uint32_t>(wire ? 1 : 0);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->SetWireframe(wire);
    }
}

void GfxDeviceClient::SetWorldMatrix(const Matrix4x4f& world)
{
    GfxDevice::SetWorldMatrix(world);
    if (m_Serialize) {
        m_Writer.WriteCommand(kGfxCmd_SetWorldMatrix, world);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->SetWorldMatrix(world);
    }
}

void GfxDeviceClient::SetViewMatrix(const Matrix4x4f& view)
{
    m_MirrorOnly = true;
    GfxDevice::SetViewMatrix(view);
    m_MirrorOnly = false;
    if (m_Serialize) {
        Command(kGfxCmd_SetViewMatrix);
        Value(view);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->SetViewMatrix(view);
    }
}

void GfxDeviceClient::SetProjectionMatrix(const Matrix4x4f& projection)
{
    GfxDevice::SetProjectionMatrix(projection);
    if (m_Serialize) {
        Command(kGfxCmd_SetProjectionMatrix);
        Value(projection);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->SetProjectionMatrix(projection);
    }
}

void GfxDeviceClient::UpdateViewProjectionMatrix()
{
    GfxDevice::UpdateViewProjectionMatrix();
    if (m_MirrorOnly)
        return;
    if (m_Serialize)
        Command(kGfxCmd_UpdateViewProjectionMatrix);
    else if (m_RealDevice != nullptr)
        m_RealDevice->UpdateViewProjectionMatrix();
}

void GfxDeviceClient::SetNegativeScaleFlip(bool flip)
{
    if (m_Serialize) {
        Command(kGfxCmd_SetNegativeScaleFlip);
        Value<uint32_t>(flip ? 1 : 0);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->SetNegativeScaleFlip(flip);
    }
}

void GfxDeviceClient::SetViewport(const RectInt& rect)
{
    m_Viewport = rect;
    if (m_Serialize) {
        m_Writer.WriteCommand(kGfxCmd_SetViewport, rect);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->SetViewport(rect);
    }
}

void GfxDeviceClient::SetScissorRect(const RectInt& rect)
{
    m_Scissor = rect;
    m_ScissorState = 1;
    if (m_Serialize) {
        Command(kGfxCmd_SetScissorRect);
        Value(rect);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->SetScissorRect(rect);
    }
}

void GfxDeviceClient::SetGlobalDepthBias(float bias, float slopeBias)
{
    GfxDevice::SetGlobalDepthBias(bias, slopeBias);
    if (m_Serialize) {
        Command(kGfxCmd_SetGlobalDepthBias);
        Value(bias);
        Value(slopeBias);
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->SetGlobalDepthBias(bias, slopeBias);
    }
}

void GfxDeviceClient::DisableScissor()
{
    m_ScissorState = 0;
    if (m_Serialize)
        Command(kGfxCmd_DisableScissor);
    else if (m_RealDevice != nullptr)
        m_RealDevice->DisableScissor();
}

// ---------------------------------------------------------------------------------------
// Textures, shaders and programs.

void GfxDeviceClient::SetTexture(ShaderStage stage, int count, const GfxTextureBinding* bindings)
{
    if (!m_Serialize) {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetTexture(stage, count, bindings);
        return;
    }
    const uint32_t n = count > 0 ? static_cast<uint32_t>(count) : 0;
    m_Writer.WriteCommand(kGfxCmd_SetTexture, static_cast<int32_t>(stage), n,
                          GfxCommandArray<GfxTextureBinding>{bindings, n});
}

void GfxDeviceClient::SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisoLevel,
                                       float mipBias, bool hasMipMap, int colorSpace, int extra)
{
    if (!m_Serialize) {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetTextureParams(texture, dimension, filter, wrap, anisoLevel, mipBias, hasMipMap, colorSpace,
                                           extra);
        return;
    }
    GfxCmdSetTextureParams record = {};
    record.texture = texture;
    record.words[0] = dimension;
    record.words[1] = filter;
    record.words[2] = wrap;
    record.words[3] = anisoLevel;
    record.mipBias = mipBias;
    record.hasMipMap = hasMipMap ? 1 : 0;
    record.colorSpace = colorSpace;
    record.extra = extra;
    Command(kGfxCmd_SetTextureParams);
    Value(record);
    Submit();
}

void GfxDeviceClient::SetShaders(const ShaderPassState& state)
{
    if (state.properties.GetPropertyCount() == 0)
        return;
    if (!m_Serialize) {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetShaders(state);
        return;
    }
    const size_t size = state.properties.GetSerializedSize();
    Command(kGfxCmd_SetShaders);
    Value<uint64_t>(size);
    if (void* out = m_Writer.Reserve(size, 4))
        state.properties.Serialize(out);
}

void GfxDeviceClient::SetShadersFromPass(const ThreadSharedObject& sharedValues)
{
    if (!m_Serialize) {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetShadersFromPass(sharedValues);
        return;
    }
    Command(kGfxCmd_SetShadersShared);
    Value(&sharedValues);
    // The worker drops this reference once it ran the command.
    sharedValues.AddRef();
}

GpuProgram* GfxDeviceClient::CreateGpuProgram(int programType, const void* data, size_t size, void* output)
{
    if (m_RealDevice == nullptr)
        return nullptr;
    if (!m_Threaded || m_Worker == nullptr || IsGfxDeviceOwnerThread())
        return m_RealDevice->CreateGpuProgram(programType, data, size, output);
    GpuProgram* result = nullptr;
    Semaphore semaphore;
    GfxProgramRequest request;
    request.programType = programType;
    // The copy keeps a terminating zero after its bytes, as sources read as text expect.
    request.source.Reserve(size + 1);
    request.source.resize_uninitialized(size);
    if (size != 0)
        std::memcpy(request.source.data(), data, size);
    request.source.data()[size] = 0;
    request.extra = output;
    request.result = &result;
    request.semaphore = &semaphore;
    m_Worker->QueueProgramRequest(&request);
    if (CurrentThreadIsMainThread()) {
        // Only the main thread writes the stream; it asks for the queue to be served.
        ThreadCommandStream* previous = m_CurrentStream;
        m_Writer.SetStream(m_Contexts[0].stream);
        Command(kGfxCmd_CreateGpuPrograms);
        SubmitAll();
        m_Writer.SetStream(previous);
        RunWorkerInline();
    } else {
        // The render thread serves the queue while it waits for commands.
        m_Contexts[0].stream->WakeReader();
    }
    semaphore.WaitForSignal();
    return result;
}

void GfxDeviceClient::SetShadersMainThread(GpuProgram* const* programs, const GfxStageParameters* parameters,
                                           const uint8_t* const* values)
{
    DisplayListContext& context = *m_CurrentContext;
    for (int stage = 0; stage < kShaderStageCount; ++stage)
        context.stageActive[stage] = programs != nullptr && programs[stage] != nullptr ? 1 : 0;
    // A GLSL program holds the fragment and hull stages along with its vertex stage.
    for (int stage = 0; stage < kShaderStageCount; ++stage) {
        if (programs != nullptr && programs[stage] != nullptr && programs[stage]->GetKind() == 6)
            context.stageActive[1] = context.stageActive[2] = 1;
    }
    context.shadersSet = true;
    if (!m_Serialize) {
        if (m_RealDevice == nullptr)
            return;
        if (m_RealDevice->IsThreadable())
            static_cast<GfxThreadableDevice*>(m_RealDevice)->SetShadersThreadable(programs, parameters, values);
        else
            m_RealDevice->SetShadersMainThread(programs, parameters, values);
        return;
    }
    GfxCmdSetShadersThreadable record = {};
    for (int stage = 0; stage < kShaderStageCount; ++stage) {
        record.programs[stage] = programs != nullptr ? programs[stage] : nullptr;
        record.parameters[stage] = parameters != nullptr ? parameters[stage].parameters : nullptr;
    }
    Command(kGfxCmd_SetShadersThreadable);
    Value(record);
    for (int stage = 0; stage < kShaderStageCount; ++stage) {
        if (record.programs[stage] == nullptr)
            continue;
        const uint8_t* packed = values != nullptr ? values[stage] : nullptr;
        const GpuProgramParameters* stageParameters =
            static_cast<const GpuProgramParameters*>(record.parameters[stage]);
        const uint32_t size = packed != nullptr && stageParameters != nullptr
                                  ? static_cast<uint32_t>(MeasurePackedValues(*stageParameters, packed))
                                  : 0;
        Value<uint32_t>(size);
        m_Writer.WriteBytes(packed, size);
    }
}

bool GfxDeviceClient::IsShaderStageActive(ShaderStage stage) const
{
    return stage >= 0 && stage < kShaderStageCount && m_CurrentContext->stageActive[stage] != 0;
}

void GfxDeviceClient::DestroySubProgram(ShaderDesc::SubProgram* subProgram)
{
    if (!m_Serialize) {
        if (m_RealDevice != nullptr)
            m_RealDevice->DestroySubProgram(subProgram);
        return;
    }
    MarkNotReusable();
    Command(kGfxCmd_DestroySubProgram);
    Value(subProgram);
}

void GfxDeviceClient::DestroyGpuProgram(GpuProgram* program)
{
    if (!m_Threaded || IsGfxDeviceOwnerThread()) {
        if (m_RealDevice != nullptr)
            m_RealDevice->DestroyGpuProgram(program);
        return;
    }
    MarkNotReusable();
    Command(kGfxCmd_DestroyGpuProgram);
    Value(program);
}

void GfxDeviceClient::UpdateConstantBuffer(int32_t nameID, uint32_t size, const void* data)
{
    if (!m_Serialize) {
        if (m_RealDevice != nullptr)
            m_RealDevice->UpdateConstantBuffer(nameID, size, data);
        return;
    }
    GfxCmdUpdateConstantBuffer record = {};
    record.nameID = nameID;
    record.size = size;
    record.hasData = data != nullptr ? 1 : 0;
    Command(kGfxCmd_UpdateConstantBuffer);
    Value(record);
    if (data != nullptr)
        m_Writer.WriteBytes(data, size);
}

// ---------------------------------------------------------------------------------------
// Buffers and draws.

IndexBuffer* GfxDeviceClient::CreateIndexBuffer()
{
    ThreadedBuffer* proxy = VorlaNew<ThreadedBuffer>(kMemLabelGfxThread, kGfxBufferKindIndex);
    RegisterBuffer(proxy);
    if (m_Serialize) {
        // Creations and deletions happen once: a list holding one is played once, not kept.
        MarkNotReusable();
        Command(kGfxCmd_CreateIndexBuffer);
        Value(proxy);
        Submit();
    } else if (m_RealDevice != nullptr) {
        proxy->m_RealBuffer = m_RealDevice->CreateIndexBuffer();
    }
    return reinterpret_cast<IndexBuffer*>(static_cast<GfxBuffer*>(proxy));
}

VertexBuffer* GfxDeviceClient::CreateVertexBuffer()
{
    ThreadedBuffer* proxy = VorlaNew<ThreadedBuffer>(kMemLabelGfxThread, kGfxBufferKindVertex);
    RegisterBuffer(proxy);
    if (m_Serialize) {
        MarkNotReusable();
        Command(kGfxCmd_CreateVertexBuffer);
        Value(proxy);
        Submit();
    } else if (m_RealDevice != nullptr) {
        proxy->m_RealBuffer = m_RealDevice->CreateVertexBuffer();
    }
    return reinterpret_cast<VertexBuffer*>(static_cast<GfxBuffer*>(proxy));
}

void GfxDeviceClient::UpdateBuffer(GfxBuffer* buffer, int mode, int label, size_t size, const void* data,
                                   uint32_t flags)
{
    if (buffer == nullptr)
        return;
    ThreadedBuffer* proxy = Proxy(buffer);
    proxy->SetDescription(mode, label, size);
    if (!m_Serialize) {
        if (m_RealDevice != nullptr && proxy->m_RealBuffer != nullptr)
            m_RealDevice->UpdateBuffer(proxy->m_RealBuffer, mode, label, size, data, flags);
        return;
    }
    GfxCmdUpdateBuffer record = {};
    record.buffer = proxy;
    record.mode = mode;
    record.label = label;
    record.size = size;
    record.flags = flags;
    record.hasData = data != nullptr ? 1 : 0;
    Command(kGfxCmd_UpdateBuffer);
    Value(record);
    if (data != nullptr)
        WriteBufferData(data, size, (flags & 1) != 0);
}

void* GfxDeviceClient::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    if (buffer == nullptr)
        return nullptr;
    ThreadedBuffer* proxy = Proxy(buffer);
    if (!m_Serialize)
        return m_RealDevice != nullptr && proxy->m_RealBuffer != nullptr
                   ? m_RealDevice->BeginBufferWrite(proxy->m_RealBuffer, offset, size)
                   : nullptr;
    if (offset == 0 && size == 0)
        size = proxy->GetSize();
    if (proxy->m_Staging != nullptr)
        VORLA_FREE(kMemLabelGfxThread, proxy->m_Staging);
    proxy->m_Staging = VORLA_MALLOC_ALIGNED(kMemLabelGfxThread, size != 0 ? size : 1, 32);
    proxy->m_StagingOffset = offset;
    proxy->m_StagingSize = size;
    return proxy->m_Staging;
}

void GfxDeviceClient::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    if (buffer == nullptr)
        return;
    ThreadedBuffer* proxy = Proxy(buffer);
    if (!m_Serialize && proxy->m_Staging == nullptr) {
        if (m_RealDevice != nullptr && proxy->m_RealBuffer != nullptr)
            m_RealDevice->EndBufferWrite(proxy->m_RealBuffer, bytesWritten);
        return;
    }
    if (bytesWritten > proxy->m_StagingSize) {
        ErrorString("EndBufferWrite: more bytes written than BeginBufferWrite staged");
        bytesWritten = proxy->m_StagingSize;
    }
    if (bytesWritten != 0 && proxy->m_Staging != nullptr) {
        GfxCmdWriteBufferStaged record = {proxy, proxy->m_StagingOffset, bytesWritten};
        Command(kGfxCmd_WriteBufferStaged);
        Value(record);
        WriteBufferData(proxy->m_Staging, bytesWritten, false);
    }
    if (proxy->m_Staging != nullptr)
        VORLA_FREE(kMemLabelGfxThread, proxy->m_Staging);
    proxy->m_Staging = nullptr;
    proxy->m_StagingOffset = 0;
    proxy->m_StagingSize = 0;
}

void GfxDeviceClient::DeleteBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    ThreadedBuffer* proxy = Proxy(buffer);
    UnregisterBuffer(proxy);
    if (proxy->m_Staging != nullptr) {
        VORLA_FREE(kMemLabelGfxThread, proxy->m_Staging);
        proxy->m_Staging = nullptr;
    }
    if (m_Serialize) {
        MarkNotReusable();
        Command(kGfxCmd_DeleteBuffer);
        Value(proxy);
        Submit();
        return;
    }
    if (m_RealDevice != nullptr && proxy->m_RealBuffer != nullptr)
        m_RealDevice->DeleteBuffer(proxy->m_RealBuffer);
    VorlaDelete(proxy, kMemLabelGfxThread);
}

VertexDeclaration* GfxDeviceClient::GetVertexDeclaration(const VertexChannelsInfo& layout)
{
    ThreadedVertexDeclarationCache* cache = GetThreadedVertexDeclarationCache();
    return cache != nullptr ? cache->GetVertexDeclaration(layout) : nullptr;
}

void GfxDeviceClient::DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int streamCount,
                                  const DrawBuffersRange* ranges, int rangeCount, VertexDeclaration* declaration,
                                  const ChannelAssigns& channels)
{
    const uint32_t nStreams = streamCount > 0 ? static_cast<uint32_t>(streamCount) : 0;
    const uint32_t nRanges = rangeCount > 0 ? static_cast<uint32_t>(rangeCount) : 0;
    ThreadedVertexDeclaration* clientDeclaration = static_cast<ThreadedVertexDeclaration*>(declaration);
    if (!m_Serialize) {
        if (m_RealDevice == nullptr)
            return;
        VertexStreamSource realStreams[16];
        const uint32_t n = nStreams < 16 ? nStreams : 16;
        for (uint32_t i = 0; i < n; ++i) {
            realStreams[i].buffer = Real(streams[i].buffer);
            realStreams[i].stride = streams[i].stride;
        }
        m_RealDevice->DrawBuffers(Real(indexBuffer), realStreams, static_cast<int>(n), ranges, rangeCount,
                                  ResolveRealDeclaration(clientDeclaration, *m_RealDevice), channels);
        return;
    }
    GfxCmdDrawBuffers record;
    record.indexBuffer = Proxy(indexBuffer);
    record.streamCount = nStreams;
    record.rangeCount = nRanges;
    record.declaration = clientDeclaration;
    record.channels = channels;
    // The usual few streams are made up beside the record, so that the whole command is
    // written with one room test.
    const uint32_t kLocalStreams = 8;
    if (nStreams <= kLocalStreams) {
        GfxCmdVertexStream local[kLocalStreams];
        for (uint32_t i = 0; i < nStreams; ++i) {
            local[i] = GfxCmdVertexStream();
            local[i].buffer = Proxy(streams[i].buffer);
            local[i].stride = streams[i].stride;
        }
        m_Writer.WriteCommand(kGfxCmd_DrawBuffers, record, GfxCommandArray<GfxCmdVertexStream>{local, nStreams},
                              GfxCommandArray<DrawBuffersRange>{ranges, nRanges});
        Submit();
        return;
    }
    Command(kGfxCmd_DrawBuffers);
    Value(record);
    {
        if (GfxCmdVertexStream* out =
                static_cast<GfxCmdVertexStream*>(m_Writer.Reserve(sizeof(GfxCmdVertexStream) * nStreams, 8))) {
            for (uint32_t i = 0; i < nStreams; ++i) {
                out[i] = GfxCmdVertexStream();
                out[i].buffer = Proxy(streams[i].buffer);
                out[i].stride = streams[i].stride;
            }
        }
    }
    m_Writer.WriteArray(ranges, nRanges);
    Submit();
}

// ---------------------------------------------------------------------------------------
// Render targets and surfaces.

void GfxDeviceClient::SetRenderTargets(const RenderTargetSetup& setup)
{
    const int count = setup.colorCount < 0                        ? 0
                      : setup.colorCount > kMaxColorRenderTargets ? kMaxColorRenderTargets
                                                                  : setup.colorCount;
    if (m_TrackSurfaceUsage) {
        for (int i = 0; i < m_ActiveColorCount; ++i) {
            ClientDeviceRenderSurface* previous = m_ActiveColor[i];
            const RenderSurfaceHandle next = i < count ? setup.color[i] : nullptr;
            if (previous != nullptr && previous != next && previous->usageState != 0)
                previous->usageState = 3;
        }
        if (m_ActiveDepth != nullptr && m_ActiveDepth != setup.depth && m_ActiveDepth->usageState != 0)
            m_ActiveDepth->usageState = 3;
    }
    for (int i = 0; i < kMaxColorRenderTargets; ++i)
        m_ActiveColor[i] = i < count ? ClientSurface(setup.color[i]) : nullptr;
    m_ActiveDepth = ClientSurface(setup.depth);
    m_ActiveColorCount = setup.colorCount;
    m_StateBlock[0] = setup.mipLevel;
    m_StateBlock[1] = setup.cubemapFace;
    const RenderSurface* color = setup.color[0];
    if (count > 0 && color != nullptr && !color->backBuffer && setup.depth != nullptr &&
        (color->width != setup.depth->width || color->height != setup.depth->height))
        ErrorString("Dimensions of color surface does not match dimensions of depth surface");
    if (m_Serialize) {
        Command(kGfxCmd_SetRenderTargets);
        Value(setup);
        Submit();
        return;
    }
    if (m_RealDevice == nullptr)
        return;
    RenderTargetSetup real = setup;
    for (int i = 0; i < count; ++i) {
        RenderSurface* surface = Real(setup.color[i]);
        real.color[i] = surface != nullptr ? surface : m_RealDevice->GetBackBufferColorSurface();
    }
    RenderSurface* depth = Real(setup.depth);
    real.depth = depth != nullptr ? depth : m_RealDevice->GetBackBufferDepthSurface();
    m_RealDevice->SetRenderTargets(real);
}

void GfxDeviceClient::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    if (m_Serialize) {
        Command(kGfxCmd_ResolveColorSurface);
        Value(ClientSurface(source));
        Value(ClientSurface(destination));
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->ResolveColorSurface(Real(source), Real(destination));
    }
}

void GfxDeviceClient::ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    if (m_Serialize) {
        Command(kGfxCmd_CopyRenderSurfaceContents);
        Value(GfxCmdSurfacePair{ClientSurface(color), ClientSurface(depth)});
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->ResolveDepthIntoTexture(Real(color), Real(depth));
    }
}

void GfxDeviceClient::CopyRenderSurfaceContents(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    if (m_Serialize) {
        Command(kGfxCmd_CopyRenderSurfaceContents);
        Value(GfxCmdSurfacePair{ClientSurface(color), ClientSurface(depth)});
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->CopyRenderSurfaceContents(Real(color), Real(depth));
    }
}

void GfxDeviceClient::DiscardContents(RenderSurfaceHandle surface)
{
    if (surface == nullptr)
        return;
    ClientSurface(surface)->usageState = 0;
    surface->backendByte = 2;
    if (m_Serialize) {
        Command(kGfxCmd_DiscardContents);
        Value(ClientSurface(surface));
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->DiscardContents(Real(surface));
    }
}

void GfxDeviceClient::IgnoreNextUnresolveOnActiveTargets()
{
    for (int i = 0; i < kMaxColorRenderTargets; ++i)
        SetUsage(m_ActiveColor[i], 0);
    SetUsage(m_ActiveDepth, 0);
}

void GfxDeviceClient::IgnoreNextUnresolveOnSurface(RenderSurfaceHandle surface)
{
    SetUsage(surface, 0);
}

RenderSurfaceHandle GfxDeviceClient::GetActiveRenderColorSurface(int index) const
{
    return index >= 0 && index < kMaxColorRenderTargets ? m_ActiveColor[index] : nullptr;
}

int GfxDeviceClient::GetCurrentTargetWidth() const
{
    const ClientDeviceRenderSurface* surface = m_ActiveColor[0];
    if (surface == nullptr)
        return 0;
    if (surface->width != 0)
        return surface->width;
    const RenderSurface* real = surface->GetReal();
    return real != nullptr ? real->width : 0;
}

int GfxDeviceClient::GetCurrentTargetHeight() const
{
    const ClientDeviceRenderSurface* surface = m_ActiveColor[0];
    if (surface == nullptr)
        return 0;
    if (surface->height != 0)
        return surface->height;
    const RenderSurface* real = surface->GetReal();
    return real != nullptr ? real->height : 0;
}

void GfxDeviceClient::SetBackBufferColorDepthSurface(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    if (m_Serialize) {
        Command(kGfxCmd_SetBackBufferColorDepthSurface);
        Value(ClientSurface(color));
        Value(ClientSurface(depth));
        Submit();
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->SetBackBufferColorDepthSurface(Real(color), Real(depth));
    }
    if (color != nullptr && color != m_BackBufferColor) {
        *static_cast<RenderSurface*>(m_BackBufferColor) = *color;
        m_BackBufferColor->backBuffer = 1;
    }
    if (depth != nullptr && depth != m_BackBufferDepth) {
        *static_cast<RenderSurface*>(m_BackBufferDepth) = *depth;
        m_BackBufferDepth->backBuffer = 1;
    }
}

RenderSurface* GfxDeviceClient::AllocRenderSurface(bool color)
{
    ClientDeviceRenderSurface* proxy = VorlaNew<ClientDeviceRenderSurface>(kMemLabelGfxThread);
    std::memset(static_cast<RenderSurface*>(proxy), 0, sizeof(RenderSurface));
    proxy->samples = 1;
    proxy->dimension = 2;
    proxy->colorSurface = color ? 1 : 0;
    if (m_Serialize) {
        MarkNotReusable();
        Command(kGfxCmd_AllocRenderSurface);
        Value(proxy);
        Value<uint32_t>(color ? 1 : 0);
    } else if (m_RealDevice != nullptr) {
        proxy->SetReal(m_RealDevice->AllocRenderSurface(color));
    }
    return proxy;
}

void GfxDeviceClient::DeallocRenderSurface(RenderSurface* surface)
{
    if (surface == nullptr)
        return;
    if (m_Serialize) {
        MarkNotReusable();
        Command(kGfxCmd_DeallocRenderSurface);
        Value(ClientSurface(surface));
        return;
    }
    if (m_RealDevice != nullptr && Real(surface) != nullptr)
        m_RealDevice->DeallocRenderSurface(Real(surface));
    VorlaDelete(ClientSurface(surface), kMemLabelGfxThread);
}

bool GfxDeviceClient::CreateColorSurfacePlatform(RenderSurface* surface, int colorFormat)
{
    if (m_Serialize) {
        MarkNotReusable();
        Command(kGfxCmd_CreateColorSurfacePlatform);
        Value(ClientSurface(surface));
        Value<int32_t>(colorFormat);
        return true;
    }
    RenderSurface* real = Real(surface);
    if (m_RealDevice == nullptr || real == nullptr)
        return false;
    *real = *surface;
    return m_RealDevice->CreateColorSurfacePlatform(real, colorFormat);
}

bool GfxDeviceClient::CreateDepthSurfacePlatform(RenderSurface* surface, int depthFormat)
{
    if (m_Serialize) {
        MarkNotReusable();
        Command(kGfxCmd_CreateDepthSurfacePlatform);
        Value(ClientSurface(surface));
        Value<int32_t>(depthFormat);
        return true;
    }
    RenderSurface* real = Real(surface);
    if (m_RealDevice == nullptr || real == nullptr)
        return false;
    *real = *surface;
    return m_RealDevice->CreateDepthSurfacePlatform(real, depthFormat);
}

void GfxDeviceClient::DestroyRenderSurfacePlatform(RenderSurface* surface)
{
    if (m_Serialize) {
        MarkNotReusable();
        Command(kGfxCmd_DestroyRenderSurfacePlatform);
        Value(ClientSurface(surface));
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->DestroyRenderSurfacePlatform(Real(surface));
    }
}

void GfxDeviceClient::CopyRenderSurfaceDesc(RenderSurface* destination, const RenderSurface* source) const
{
    if (destination == nullptr || source == nullptr)
        return;
    *destination = *source;
    ClientSurface(destination)->usageState = static_cast<const ClientDeviceRenderSurface*>(source)->usageState;
    // Recording from this const operation: the stream and the writer are the client's own.
    GfxDeviceClient& self = const_cast<GfxDeviceClient&>(*this);
    if (m_Serialize) {
        self.Command(kGfxCmd_CopyRenderSurfaceDesc);
        self.Value(ClientSurface(destination));
        self.Value(const_cast<ClientDeviceRenderSurface*>(static_cast<const ClientDeviceRenderSurface*>(source)));
    } else if (m_RealDevice != nullptr && Real(destination) != nullptr && Real(const_cast<RenderSurface*>(source))) {
        m_RealDevice->CopyRenderSurfaceDesc(Real(destination), Real(const_cast<RenderSurface*>(source)));
    }
}

void GfxDeviceClient::AliasRenderSurface(RenderSurface* surface, TextureID aliasedTexture)
{
    if (m_Serialize) {
        Command(kGfxCmd_AliasRenderSurfaceTexture);
        Value(ClientSurface(surface));
        Value<int32_t>(aliasedTexture);
        return;
    }
    RenderSurface* real = Real(surface);
    if (m_RealDevice == nullptr || real == nullptr)
        return;
    *real = *surface;
    m_RealDevice->AliasRenderSurface(real, aliasedTexture);
}

bool GfxDeviceClient::IsRenderTargetSizeSupported(int width, int height, int colorFormat, int depthFormat) const
{
    return m_RealDevice != nullptr ? m_RealDevice->IsRenderTargetSizeSupported(width, height, colorFormat, depthFormat)
                                   : GfxDevice::IsRenderTargetSizeSupported(width, height, colorFormat, depthFormat);
}

void GfxDeviceClient::ModifyRenderSurfaceFlags(RenderSurfaceHandle surface, int32_t setBits, int32_t keepMask)
{
    if (m_Serialize) {
        Command(kGfxCmd_UpdateRenderSurfaceFlags);
        Value(GfxCmdSurfaceFlags{ClientSurface(surface), setBits, keepMask});
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->ModifyRenderSurfaceFlags(Real(surface), setBits, keepMask);
    }
}

RenderSurface* GfxDeviceClient::GetRealRenderSurface(RenderSurfaceHandle surface)
{
    return Real(surface);
}

void GfxDeviceClient::UploadConstantBuffers()
{
    if (!m_TrackSurfaceUsage)
        return;
    for (int i = 0; i < m_ActiveColorCount && i < kMaxColorRenderTargets; ++i)
        SetUsage(m_ActiveColor[i], 2);
    SetUsage(m_ActiveDepth, 2);
}

void GfxDeviceClient::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y,
                                            int width, int height)
{
    if (m_Serialize) {
        Command(kGfxCmd_GrabIntoRenderTexture);
        Value(GfxCmdGrabIntoRenderTexture{ClientSurface(color), ClientSurface(depth), x, y, width, height});
        Submit();
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->GrabIntoRenderTexture(Real(color), Real(depth), x, y, width, height);
    }
}

// ---------------------------------------------------------------------------------------
// Read-backs and textures.

bool GfxDeviceClient::ReadbackImage(int x, int y, int width, int height, uint8_t* rgba)
{
    if (!m_Serialize)
        return m_RealDevice != nullptr && m_RealDevice->ReadbackImage(x, y, width, height, rgba);
    bool result = false;
    Command(kGfxCmd_ReadbackImage);
    Value(GfxCmdReadbackImage{x, y, width, height, rgba, &result});
    SubmitAndWait();
    return result;
}

bool GfxDeviceClient::ReadbackTexture(ImageView& image, int x, int y, int width, int height, int destinationX,
                                      int destinationY)
{
    if (!m_Serialize)
        return m_RealDevice != nullptr &&
               m_RealDevice->ReadbackTexture(image, x, y, width, height, destinationX, destinationY);
    bool result = false;
    Command(kGfxCmd_ReadbackTexture);
    Value(GfxCmdReadbackTexture{&image, x, y, width, height, destinationX, destinationY, &result});
    SubmitAndWait();
    return result;
}

void GfxDeviceClient::UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, size_t dataSize, int width,
                                      int height, int format, int mipCount, uint32_t uploadFlags, int usageMode,
                                      int colorSpace)
{
    if (!m_Serialize) {
        if (m_RealDevice != nullptr)
            m_RealDevice->UploadTexture2D(texture, dimension, data, dataSize, width, height, format, mipCount,
                                          uploadFlags, usageMode, colorSpace);
        return;
    }
    MarkNotReusable();
    Command(kGfxCmd_UploadTexture2D);
    Value(GfxCmdUploadTexture2D{texture, dimension, static_cast<uint32_t>(dataSize), width, height, format, mipCount,
                                uploadFlags, usageMode, colorSpace});
    WriteBufferData(data, dataSize, (uploadFlags & 1) != 0);
}

void GfxDeviceClient::UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int mipLevel,
                                             int x, int y, int width, int height, int format, int colorSpace)
{
    if (!m_Serialize) {
        if (m_RealDevice != nullptr)
            m_RealDevice->UploadTextureSubData2D(texture, data, dataSize, mipLevel, x, y, width, height, format,
                                                 colorSpace);
        return;
    }
    MarkNotReusable();
    Command(kGfxCmd_UploadTextureSubData2D);
    Value(GfxCmdUploadTextureSubData2D{texture, static_cast<uint32_t>(dataSize), mipLevel, x, y, width, height, format,
                                       colorSpace});
    WriteBufferData(data, dataSize, false);
}

void GfxDeviceClient::UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize, size_t faceDataSize,
                                        int size, int format, int mipCount, uint32_t uploadFlags, int colorSpace)
{
    if (!m_Serialize) {
        if (m_RealDevice != nullptr)
            m_RealDevice->UploadTextureCube(texture, data, dataSize, faceDataSize, size, format, mipCount, uploadFlags,
                                            colorSpace);
        return;
    }
    MarkNotReusable();
    Command(kGfxCmd_UploadTextureCube);
    Value(GfxCmdUploadTextureCube{texture, static_cast<uint32_t>(dataSize), static_cast<uint32_t>(faceDataSize), size,
                                  format, mipCount, uploadFlags, colorSpace});
    WriteBufferData(data, dataSize, (uploadFlags & 1) != 0);
}

void GfxDeviceClient::UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int width, int height,
                                      int depth, int format, int mipCount, uint32_t uploadFlags)
{
    if (!m_Serialize) {
        if (m_RealDevice != nullptr)
            m_RealDevice->UploadTexture3D(texture, data, dataSize, width, height, depth, format, mipCount, uploadFlags);
        return;
    }
    MarkNotReusable();
    Command(kGfxCmd_UploadTexture3D);
    Value(GfxCmdUploadTexture3D{texture, static_cast<uint32_t>(dataSize), width, height, depth, format, mipCount,
                                uploadFlags});
    WriteBufferData(data, dataSize, (uploadFlags & 1) != 0);
}

void GfxDeviceClient::DeleteTexture(TextureID texture)
{
    // Jobs still reading the texture finish first.
    SyncGfxDeviceAsyncJobs();
    if (m_Serialize) {
        MarkNotReusable();
        Command(kGfxCmd_DeleteTexture);
        Value<int32_t>(texture);
        Submit();
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->DeleteTexture(texture);
    }
}
