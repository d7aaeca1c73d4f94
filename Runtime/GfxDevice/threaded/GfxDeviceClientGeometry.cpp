// The client's geometry jobs and batches, releases of shared data, GPU skinning and
// immediate mode. Job fences come from the client's own pool; the worker (or, without
// serializing, the client) maps each client job index to a fence of the real device.
#include <cstring>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/threaded/GfxCommandRecords.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/ThreadedAuxiliaryRecords.h"
#include "Runtime/GfxDevice/threaded/ThreadedBufferProxy.h"
#include "Runtime/foundation/memory/MemoryManager.h"

namespace {
ThreadedGPUSkinPoseBuffer* Proxy(GPUSkinPoseBuffer* pose)
{
    return static_cast<ThreadedGPUSkinPoseBuffer*>(pose);
}

GPUSkinPoseBuffer* RealPose(GPUSkinPoseBuffer* pose)
{
    return pose != nullptr ? Proxy(pose)->realBuffer : nullptr;
}

const uint32_t kJobIndexMask = 0xFFFFFF;
} // namespace

// ---------------------------------------------------------------------------------------
// Geometry jobs.

GeometryJobFence GfxDeviceClient::RealJobFence(uint32_t index)
{
    if (index >= m_RealJobFences.size()) {
        const size_t old = m_RealJobFences.size();
        m_RealJobFences.resize_uninitialized(index + 1);
        for (size_t i = old; i <= index; ++i)
            m_RealJobFences[i] = kNoJobFence;
    }
    if (m_RealJobFences[index] == kNoJobFence)
        m_RealJobFences[index] = m_RealDevice->AllocateGeometryJobFence();
    return static_cast<GeometryJobFence>(m_RealJobFences[index]);
}

uint64_t GfxDeviceClient::TakeRealJobFence(uint32_t index)
{
    if (index >= m_RealJobFences.size())
        return kNoJobFence;
    const uint64_t fence = m_RealJobFences[index];
    m_RealJobFences[index] = kNoJobFence;
    return fence;
}

void GfxDeviceClient::RealJobs(const GeometryJobInstruction* instructions, int count,
                               dynamic_array<GeometryJobInstruction>& real)
{
    // The real device's job table: its buffers and its own fences.
    real.resize_uninitialized(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        std::memcpy(static_cast<void*>(&real[i]), &instructions[i], sizeof(GeometryJobInstruction));
        real[i].vertexBuffer = Real(instructions[i].vertexBuffer);
        real[i].indexBuffer = Real(instructions[i].indexBuffer);
        real[i].fence = RealJobFence(instructions[i].fence & kJobIndexMask);
    }
}

void GfxDeviceClient::ScheduleGeometryJobs(GeometryJobFunction function, GeometryJobInstruction* instructions,
                                           int count)
{
    if (count <= 0 || instructions == nullptr)
        return;
    if (m_Serialize) {
        Command(kGfxCmd_ScheduleGeometryJobs);
        Value(function);
        Value<uint32_t>(static_cast<uint32_t>(count));
        m_Writer.WriteArray(instructions, static_cast<uint32_t>(count));
        Submit();
        return;
    }
    if (m_RealDevice == nullptr)
        return;
    dynamic_array<GeometryJobInstruction> real(kMemLabelTempAlloc);
    RealJobs(instructions, count, real);
    m_RealDevice->ScheduleGeometryJobs(function, real.data(), count);
}

void GfxDeviceClient::ScheduleDynamicVBOGeometryJobs(GeometryJobFunction function, GeometryJobInstruction* instructions,
                                                     int count, GfxPrimitiveType primitive,
                                                     DynamicVBOChunkHandle* chunk)
{
    if (count <= 0 || instructions == nullptr)
        return;
    if (m_Serialize) {
        // The chunk is named here, so that the caller's later draws name the same chunk.
        DynamicVBOChunkHandle handle;
        if (DynamicVBO* vbo = GetDynamicVBO())
            handle = DynamicVBO::CreateChunkHandle(*vbo);
        if (chunk != nullptr)
            *chunk = handle;
        Command(kGfxCmd_ScheduleDynamicVBOGeometryJobs);
        Value(function);
        Value<uint32_t>(static_cast<uint32_t>(count));
        m_Writer.WriteArray(instructions, static_cast<uint32_t>(count));
        Value<uint32_t>(static_cast<uint32_t>(primitive));
        Value(handle);
        Submit();
        return;
    }
    if (m_RealDevice == nullptr)
        return;
    dynamic_array<GeometryJobInstruction> real(kMemLabelTempAlloc);
    RealJobs(instructions, count, real);
    m_RealDevice->ScheduleDynamicVBOGeometryJobs(function, real.data(), count, primitive, chunk);
}

void GfxDeviceClient::PutGeometryJobFence(GeometryJobFence fence)
{
    if (!IsGeometryJobFenceValid(fence))
        return;
    // The client's own table holds no jobs: this returns the fence to its pool.
    GfxDevice::PutGeometryJobFence(fence);
    const uint32_t index = fence & kJobIndexMask;
    if (m_Serialize) {
        Command(kGfxCmd_EndGeometryJob);
        Value<uint32_t>(index);
        return;
    }
    const uint64_t real = TakeRealJobFence(index);
    if (m_RealDevice != nullptr && real != kNoJobFence)
        m_RealDevice->PutGeometryJobFence(static_cast<GeometryJobFence>(real));
}

void GfxDeviceClient::SyncAllGeometryJobs()
{
    GfxDevice::SyncAllGeometryJobs();
    if (m_Serialize) {
        Command(kGfxCmd_EndAllGeometryJobs);
        Submit();
        return;
    }
    m_RealJobFences.clear();
    if (m_RealDevice != nullptr)
        m_RealDevice->SyncAllGeometryJobs();
}

// ---------------------------------------------------------------------------------------
// Geometry batches and shared-data releases.

void GfxDeviceClient::BeginGeometryBatch(const ChannelAssigns& channels, uint32_t channelMask, uint32_t stride,
                                         VertexDeclaration* declaration, uint32_t maxVertices, uint32_t maxIndices,
                                         GfxPrimitiveType primitive)
{
    ThreadedVertexDeclaration* clientDeclaration = static_cast<ThreadedVertexDeclaration*>(declaration);
    if (!m_Serialize) {
        if (m_RealDevice != nullptr)
            m_RealDevice->BeginGeometryBatch(channels, channelMask, stride,
                                             ResolveRealDeclaration(clientDeclaration, *m_RealDevice), maxVertices,
                                             maxIndices, primitive);
        return;
    }
    GfxCmdBeginGeometryBatch record = {};
    record.channels = channels;
    record.channelMask = channelMask;
    record.stride = stride;
    record.declaration = clientDeclaration;
    record.maxVertices = maxVertices;
    record.maxIndices = maxIndices;
    record.primitive = static_cast<uint32_t>(primitive);
    Command(kGfxCmd_BeginGeometryBatch);
    Value(record);
}

void GfxDeviceClient::AddGeometryToBatch(const Matrix4x4f& transform, const BatchVertexSource& vertices,
                                         uint32_t firstVertex, uint32_t vertexCount, const uint16_t* indices,
                                         uint32_t indexCount, uint32_t copyFlags)
{
    if (!m_Serialize) {
        if (m_RealDevice != nullptr)
            m_RealDevice->AddGeometryToBatch(transform, vertices, firstVertex, vertexCount, indices, indexCount,
                                             copyFlags);
        return;
    }
    // The vertices and indices stay the caller's until the batch ends.
    GfxCmdAddGeometryToBatch record = {};
    std::memcpy(record.transform, transform.m_Data, sizeof(record.transform));
    record.vertices.source = vertices;
    record.firstVertex = firstVertex;
    record.vertexCount = vertexCount;
    record.indices = indices;
    record.indexCount = indexCount;
    record.copyFlags = copyFlags;
    Command(kGfxCmd_AddGeometryToBatch);
    Value(record);
    Submit();
}

void GfxDeviceClient::EndGeometryBatch(uint32_t transformType)
{
    if (RecordOrForward(
            kGfxCmd_EndGeometryBatch, [&](GfxDevice& d) { d.EndGeometryBatch(transformType); }, transformType))
        Submit();
}

void GfxDeviceClient::AddSetPassCallStat()
{
    RecordOrForward(kGfxCmd_AddSetPassCall, [](GfxDevice& d) { d.AddSetPassCallStat(); });
}

// The object lives until the render thread ran every command recorded before this one.
#define VORLA_CLIENT_RELEASE_SHARED(Operation, command)                                                                \
    void GfxDeviceClient::Operation(ThreadSharedObject* data)                                                          \
    {                                                                                                                  \
        RecordOrForward(                                                                                               \
            command, [&](GfxDevice& d) { d.Operation(data); }, data);                                                  \
    }
VORLA_CLIENT_RELEASE_SHARED(ReleaseSharedMeshData, kGfxCmd_ReleaseSharedMeshData)
VORLA_CLIENT_RELEASE_SHARED(ReleaseSharedTextureData, kGfxCmd_ReleaseSharedTextureData)
VORLA_CLIENT_RELEASE_SHARED(ReleaseAsyncCommandHeader, kGfxCmd_ReleaseSharedJobData)
#undef VORLA_CLIENT_RELEASE_SHARED

// ---------------------------------------------------------------------------------------
// GPU skinning.

GPUSkinPoseBuffer* GfxDeviceClient::CreateGPUSkinPoseBuffer()
{
    ThreadedGPUSkinPoseBuffer* proxy = VorlaNew<ThreadedGPUSkinPoseBuffer>(kMemLabelGfxThread);
    if (m_Serialize) {
        // Made once: a list holding this is played once, not kept.
        MarkNotReusable();
        Command(kGfxCmd_CreateGPUSkinPoseBuffer);
        Value(proxy);
        Submit();
    } else if (m_RealDevice != nullptr) {
        proxy->realBuffer = m_RealDevice->CreateGPUSkinPoseBuffer();
    }
    return proxy;
}

void GfxDeviceClient::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    ThreadedGPUSkinPoseBuffer* proxy = Proxy(buffer);
    if (m_Serialize) {
        // The worker frees the proxy: a list holding this is never played twice.
        MarkNotReusable();
        Command(kGfxCmd_DeleteGPUSkinPoseBuffer);
        Value(proxy);
        Submit();
        return;
    }
    if (m_RealDevice != nullptr && proxy->realBuffer != nullptr)
        m_RealDevice->DeleteGPUSkinPoseBuffer(proxy->realBuffer);
    VorlaDelete(proxy, kMemLabelGfxThread);
}

void GfxDeviceClient::UpdateSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const Matrix4x4f* bones, int boneCount)
{
    if (buffer == nullptr)
        return;
    ThreadedGPUSkinPoseBuffer* proxy = Proxy(buffer);
    const uint32_t count = boneCount > 0 && bones != nullptr ? static_cast<uint32_t>(boneCount) : 0;
    proxy->boneCount = static_cast<int32_t>(count);
    if (!m_Serialize) {
        if (m_RealDevice != nullptr && proxy->realBuffer != nullptr)
            m_RealDevice->UpdateSkinPoseBuffer(proxy->realBuffer, bones, boneCount);
        return;
    }
    Command(kGfxCmd_UpdateSkinPoseBuffer);
    Value(proxy);
    Value(count);
    WriteBufferData(bones, static_cast<size_t>(count) * sizeof(Matrix4x4f), false);
}

void GfxDeviceClient::SkinOnGPU(const VertexStreamSource& source, GfxBuffer* boneData, GPUSkinPoseBuffer* pose,
                                GfxBuffer* destination, int vertexCount, int bonesPerVertex, uint32_t channelFlags,
                                bool flush)
{
    if (!m_Serialize) {
        if (m_RealDevice == nullptr)
            return;
        VertexStreamSource real{Real(source.buffer), source.stride};
        m_RealDevice->SkinOnGPU(real, Real(boneData), RealPose(pose), Real(destination), vertexCount, bonesPerVertex,
                                channelFlags, flush);
        return;
    }
    GfxCmdSkinOnGPU record = {};
    record.sourceBuffer = Proxy(source.buffer);
    record.sourceStride = source.stride;
    record.secondBuffer = Proxy(boneData);
    record.pose = Proxy(pose);
    record.destination = Proxy(destination);
    record.vertexCount = static_cast<uint32_t>(vertexCount);
    record.channelData = channelFlags;
    record.extra = static_cast<uint32_t>(bonesPerVertex);
    record.flag = flush ? 1 : 0;
    Command(kGfxCmd_SkinOnGPU);
    Value(record);
    Submit();
}

// ---------------------------------------------------------------------------------------
// Immediate mode.

void GfxDeviceClient::ImmediateVertex(float x, float y, float z)
{
    if (RecordOrForward(
            kGfxCmd_ImmediateVertex, [&](GfxDevice& d) { d.ImmediateVertex(x, y, z); }, x, y, z))
        Submit();
}

void GfxDeviceClient::ImmediateNormal(float x, float y, float z)
{
    RecordOrForward(
        kGfxCmd_ImmediateNormal, [&](GfxDevice& d) { d.ImmediateNormal(x, y, z); }, x, y, z);
}

void GfxDeviceClient::ImmediateColor(float r, float g, float b, float a)
{
    RecordOrForward(
        kGfxCmd_ImmediateColor, [&](GfxDevice& d) { d.ImmediateColor(r, g, b, a); }, r, g, b, a);
}

void GfxDeviceClient::ImmediateTexCoordAll(float x, float y, float z)
{
    RecordOrForward(
        kGfxCmd_ImmediateTexCoordAll, [&](GfxDevice& d) { d.ImmediateTexCoordAll(x, y, z); }, x, y, z);
}

void GfxDeviceClient::ImmediateTexCoord(int unit, float x, float y, float z)
{
    RecordOrForward(
        kGfxCmd_ImmediateTexCoord, [&](GfxDevice& d) { d.ImmediateTexCoord(unit, x, y, z); },
        static_cast<int32_t>(unit), x, y, z);
}

void GfxDeviceClient::ImmediateBegin(GfxPrimitiveType type, const ChannelAssigns* channels)
{
    if (!m_Serialize) {
        if (m_RealDevice != nullptr)
            m_RealDevice->ImmediateBegin(type, channels);
        return;
    }
    Command(kGfxCmd_ImmediateBegin);
    Value<uint32_t>(static_cast<uint32_t>(type));
    Value<uint32_t>(channels != nullptr ? 1 : 0);
    if (channels != nullptr)
        m_Writer.WriteBytes(channels, sizeof(ChannelAssigns));
    Submit();
}

void GfxDeviceClient::ImmediateEnd()
{
    UploadConstantBuffers();
    if (m_Serialize) {
        Command(kGfxCmd_ImmediateEnd);
        Submit();
    } else if (m_RealDevice != nullptr) {
        m_RealDevice->ImmediateEnd();
    }
}
