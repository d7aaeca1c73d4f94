// The worker's side of the commands off the main drawing path: display lists, geometry
// jobs and batches, shared-data releases, GPU skinning, immediate mode, statistics,
// plug-in events, compute and the remaining device operations.
#include <cstdio>
#include <cstring>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommandReader.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedAuxiliaryRecords.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/threads/Semaphore.h"
#include "Runtime/foundation/threads/ThreadSharedObject.h"

namespace {
GfxBuffer* RealBuffer(const ThreadedBuffer* buffer)
{
    return buffer != nullptr ? buffer->m_RealBuffer : nullptr;
}

ComputeProgramHandle RealProgram(const ClientDeviceComputeProgram* program)
{
    return program != nullptr ? program->realProgram : nullptr;
}

// Name bytes of byteCount (with the terminating zero); "" when they are not terminated.
const char* ReadNameBytes(GfxCommandReader& reader, uint32_t byteCount)
{
    const char* name = static_cast<const char*>(reader.ReadBytes(byteCount));
    return name != nullptr && name[byteCount - 1] == '\0' ? name : "";
}

template <class T> void SetObjectName(GfxCommandReader& reader, void (*apply)(T*, const char*, void*), void* user)
{
    const GfxCmdObjectName<T> header = reader.ReadValue<GfxCmdObjectName<T>>();
    apply(header.object, ReadNameBytes(reader, header.byteCount), user);
}

// A 64-bit value at 4-byte alignment.
uint64_t ReadQuadAt4(GfxCommandReader& reader)
{
    uint64_t value = 0;
    if (const void* in = reader.Read(sizeof(value), 4))
        std::memcpy(&value, in, sizeof(value));
    return value;
}

// The worker's arrays hold kGfxComputeMaxCount entries: a larger count runs nothing.
bool IsWorkerComputeCountAllowed(uint32_t id, uint32_t count)
{
    if (count <= kGfxComputeMaxCount)
        return true;
    char text[96];
    std::snprintf(text, sizeof(text), "Gfx command %d: count %d is above 16", static_cast<int>(id),
                  static_cast<int>(count));
    ErrorString(text);
    return false;
}

template <int N> void ReadFloats(GfxCommandReader& reader, float (&out)[N])
{
    for (float& value : out)
        value = reader.ReadValue<float>();
}
} // namespace

bool GfxDeviceWorker::ExecuteAuxiliary(uint32_t id, GfxCommandReader& reader, GfxDevice& device)
{
    switch (id) {
    // Display lists.
    case kGfxCmd_CallDisplayList:
        CallDisplayList(reader);
        break;
    case kGfxCmd_DisplayListEnd:
        EndDisplayList();
        break;

    // Geometry jobs, batches and shared-data releases.
    case kGfxCmd_EndAllGeometryJobs:
        device.SyncAllGeometryJobs();
        m_JobFences.clear();
        reader.Release();
        break;
    case kGfxCmd_EndGeometryJob:
        EndGeometryJob(reader.ReadValue<uint32_t>() & 0xFFFFFF, device);
        break;
    case kGfxCmd_ScheduleGeometryJobs:
    case kGfxCmd_ScheduleDynamicVBOGeometryJobs:
        ScheduleGeometryJobs(reader, device, id == kGfxCmd_ScheduleDynamicVBOGeometryJobs);
        break;
    case kGfxCmd_BeginGeometryBatch: {
        const GfxCmdBeginGeometryBatch r = reader.ReadValue<GfxCmdBeginGeometryBatch>();
        device.BeginGeometryBatch(r.channels, r.channelMask, r.stride, ResolveRealDeclaration(r.declaration, device),
                                  static_cast<uint32_t>(r.maxVertices), static_cast<uint32_t>(r.maxIndices),
                                  static_cast<GfxPrimitiveType>(r.primitive));
        break;
    }
    case kGfxCmd_AddGeometryToBatch: {
        const GfxCmdAddGeometryToBatch* r = reader.ReadInPlace<GfxCmdAddGeometryToBatch>();
        if (r != nullptr) {
            Matrix4x4f transform;
            std::memcpy(transform.m_Data, r->transform, sizeof(r->transform));
            device.AddGeometryToBatch(transform, r->vertices.source, r->firstVertex, r->vertexCount, r->indices,
                                      r->indexCount, r->copyFlags);
        }
        reader.Release();
        break;
    }
    case kGfxCmd_EndGeometryBatch:
        device.EndGeometryBatch(reader.ReadValue<uint32_t>());
        reader.Release();
        break;
    case kGfxCmd_AddSetPassCall:
        device.AddSetPassCallStat();
        break;
    case kGfxCmd_ReleaseSharedMeshData:
        device.ReleaseSharedMeshData(reader.ReadValue<ThreadSharedObject*>());
        break;
    case kGfxCmd_ReleaseSharedTextureData:
        device.ReleaseSharedTextureData(reader.ReadValue<ThreadSharedObject*>());
        break;
    case kGfxCmd_ReleaseSharedJobData:
        device.ReleaseAsyncCommandHeader(reader.ReadValue<ThreadSharedObject*>());
        break;

    // GPU skinning.
    case kGfxCmd_CreateGPUSkinPoseBuffer:
        if (ThreadedGPUSkinPoseBuffer* pose = reader.ReadValue<ThreadedGPUSkinPoseBuffer*>())
            pose->realBuffer = device.CreateGPUSkinPoseBuffer();
        break;
    case kGfxCmd_DeleteGPUSkinPoseBuffer:
        if (ThreadedGPUSkinPoseBuffer* pose = reader.ReadValue<ThreadedGPUSkinPoseBuffer*>()) {
            if (pose->realBuffer != nullptr)
                device.DeleteGPUSkinPoseBuffer(pose->realBuffer);
            VorlaDelete(pose, kMemLabelGfxThread);
        }
        break;
    case kGfxCmd_UpdateSkinPoseBuffer: {
        ThreadedGPUSkinPoseBuffer* pose = reader.ReadValue<ThreadedGPUSkinPoseBuffer*>();
        const uint32_t boneCount = reader.ReadValue<uint32_t>();
        const void* bones = ReadDataBlock(reader, static_cast<size_t>(boneCount) * sizeof(Matrix4x4f), false);
        if (pose != nullptr && pose->realBuffer != nullptr)
            device.UpdateSkinPoseBuffer(pose->realBuffer, static_cast<const Matrix4x4f*>(bones),
                                        static_cast<int>(boneCount));
        break;
    }
    case kGfxCmd_SkinOnGPU: {
        const GfxCmdSkinOnGPU r = reader.ReadValue<GfxCmdSkinOnGPU>();
        VertexStreamSource source;
        source.buffer = RealBuffer(r.sourceBuffer);
        source.stride = static_cast<uint32_t>(r.sourceStride);
        device.SkinOnGPU(source, RealBuffer(r.secondBuffer), r.pose != nullptr ? r.pose->realBuffer : nullptr,
                         RealBuffer(r.destination), static_cast<int>(r.vertexCount), static_cast<int>(r.extra),
                         r.channelData, r.flag != 0);
        reader.Release();
        break;
    }

    // Immediate mode.
    case kGfxCmd_ImmediateVertex:
    case kGfxCmd_ImmediateNormal:
    case kGfxCmd_ImmediateTexCoordAll: {
        float v[3];
        ReadFloats(reader, v);
        if (id == kGfxCmd_ImmediateVertex)
            device.ImmediateVertex(v[0], v[1], v[2]);
        else if (id == kGfxCmd_ImmediateNormal)
            device.ImmediateNormal(v[0], v[1], v[2]);
        else
            device.ImmediateTexCoordAll(v[0], v[1], v[2]);
        reader.Release();
        break;
    }
    case kGfxCmd_ImmediateColor: {
        float c[4];
        ReadFloats(reader, c);
        device.ImmediateColor(c[0], c[1], c[2], c[3]);
        reader.Release();
        break;
    }
    case kGfxCmd_ImmediateTexCoord: {
        const int32_t unit = reader.ReadValue<int32_t>();
        float v[3];
        ReadFloats(reader, v);
        device.ImmediateTexCoord(unit, v[0], v[1], v[2]);
        reader.Release();
        break;
    }
    case kGfxCmd_ImmediateBegin: {
        const uint32_t type = reader.ReadValue<uint32_t>();
        const uint32_t flags = reader.ReadValue<uint32_t>();
        ChannelAssigns layout;
        const bool hasLayout = (flags & 1) != 0;
        if (hasLayout) {
            if (const void* in = reader.ReadBytes(sizeof(ChannelAssigns)))
                std::memcpy(&layout, in, sizeof(layout));
        }
        device.ImmediateBegin(static_cast<GfxPrimitiveType>(type), hasLayout ? &layout : nullptr);
        break;
    }
    case kGfxCmd_ImmediateEnd:
        device.ImmediateEnd();
        reader.Release();
        break;

    // Statistics.
    case kGfxCmd_ResetFrameStats:
        device.ResetFrameStats();
        break;
    case kGfxCmd_BeginFrameStats:
        device.BeginFrameStats();
        if (m_MainStream != nullptr)
            m_MainStream->ResetReaderWaitTime();
        break;
    case kGfxCmd_EndFrameStats:
        device.EndFrameStats();
        // Time spent waiting for commands is not the render thread's work.
        if (m_MainStream != nullptr)
            device.AccessFrameStats().frameTime -= static_cast<float>(m_MainStream->GetReaderWaitTime());
        break;
    case kGfxCmd_SaveFrameStats:
        device.SaveFrameStats();
        break;
    case kGfxCmd_RestoreFrameStats:
        device.RestoreFrameStats();
        break;
    case kGfxCmd_PublishFrameStats: {
        MutexAutoLock lock(m_StatsMutex);
        device.AccessFrameStats().Finish();
        m_Stats.CopyCountersFrom(device.GetFrameStats());
        break;
    }

    // Plug-ins, compute and the remaining device operations.
    case kGfxCmd_InsertPluginEvent:
        device.IssuePluginEvent(reader.ReadValue<int32_t>());
        break;
    case kGfxCmd_InsertPluginEventCallback: {
        const GfxPluginRenderEvent callback = reader.ReadValue<GfxPluginRenderEvent>();
        device.InsertPluginEventCallback(callback, reader.ReadValue<int32_t>());
        break;
    }
    case kGfxCmd_SetComputeBufferData:
    case kGfxCmd_CreateComputeProgram: {
        const bool program = id == kGfxCmd_CreateComputeProgram;
        ClientDeviceComputeProgram* handle = nullptr;
        ComputeBufferID buffer = 0;
        if (program)
            handle = reader.ReadValue<ClientDeviceComputeProgram*>();
        else
            buffer = reader.ReadValue<int32_t>();
        const uint64_t size = reader.ReadValue<uint64_t>();
        m_Scratch.resize_uninitialized(static_cast<size_t>(size));
        reader.ReadStreamed(m_Scratch.data(), static_cast<size_t>(size));
        if (reader.HasFailed())
            break;
        if (!program)
            device.SetComputeBufferData(buffer, m_Scratch.data(), static_cast<size_t>(size));
        else if (handle != nullptr)
            handle->realProgram = device.CreateComputeProgram(m_Scratch.data(), static_cast<size_t>(size));
        break;
    }
    case kGfxCmd_GetComputeBufferData: {
        const ComputeBufferID buffer = reader.ReadValue<int32_t>();
        const uint64_t size = reader.ReadValue<uint64_t>();
        void* destination = reader.ReadValue<void*>();
        device.GetComputeBufferData(buffer, destination, static_cast<size_t>(size));
        reader.Release();
        Signal(kReplySemaphore);
        break;
    }
    case kGfxCmd_SetComputeBufferCounterValue: {
        const ComputeBufferID buffer = reader.ReadValue<int32_t>();
        device.SetComputeBufferCounterValue(buffer, reader.ReadValue<uint32_t>());
        break;
    }
    case kGfxCmd_CopyComputeBufferCount: {
        const int32_t* w = reader.ReadArray<int32_t>(3);
        if (w != nullptr)
            device.CopyComputeBufferCount(w[0], w[1], static_cast<uint32_t>(w[2]));
        break;
    }
    case kGfxCmd_SetRandomWriteTargetTexture:
    case kGfxCmd_SetRandomWriteTargetBuffer: {
        const int32_t index = reader.ReadValue<int32_t>();
        const int32_t target = reader.ReadValue<int32_t>();
        if (id == kGfxCmd_SetRandomWriteTargetTexture)
            device.SetRandomWriteTargetTexture(index, target);
        else
            device.SetRandomWriteTargetBuffer(index, target);
        break;
    }
    case kGfxCmd_ClearRandomWriteTargets:
        device.ClearRandomWriteTargets();
        break;
    case kGfxCmd_DestroyComputeProgram:
        if (ClientDeviceComputeProgram* handle = reader.ReadValue<ClientDeviceComputeProgram*>()) {
            device.DestroyComputeProgram(handle->realProgram);
            VorlaDelete(handle, kMemLabelGfxThread);
        }
        break;
    case kGfxCmd_ResolveComputeProgramResources: {
        const GfxCmdResolveComputeProgramResources r = reader.ReadValue<GfxCmdResolveComputeProgramResources>();
        device.ResolveComputeProgramResources(RealProgram(r.program), r.kernel, r.constantBuffers, r.resources,
                                              r.alreadyResolved != 0);
        Signal(kReplySemaphore);
        break;
    }
    case kGfxCmd_CreateComputeConstantBuffers:
    case kGfxCmd_DestroyComputeConstantBuffers:
        ComputeConstantBuffers(id, reader, device);
        break;
    case kGfxCmd_CreateComputeBuffer: {
        const ComputeBufferID buffer = reader.ReadValue<int32_t>();
        const uint64_t count = reader.ReadValue<uint64_t>();
        const uint64_t stride = reader.ReadValue<uint64_t>();
        device.CreateComputeBuffer(buffer, static_cast<size_t>(count), static_cast<size_t>(stride),
                                   reader.ReadValue<uint32_t>());
        break;
    }
    case kGfxCmd_DestroyComputeBuffer:
        device.DestroyComputeBuffer(reader.ReadValue<int32_t>());
        break;
    case kGfxCmd_UpdateComputeConstantBufferData:
        UpdateComputeConstantBufferData(reader, device);
        break;
    case kGfxCmd_BindComputeProgram:
        device.SetComputeProgram(RealProgram(reader.ReadValue<ClientDeviceComputeProgram*>()));
        break;
    case kGfxCmd_SetComputeResources:
        SetComputeResources(reader, device);
        break;
    case kGfxCmd_DispatchComputeProgram: {
        ComputeProgramHandle program = RealProgram(reader.ReadValue<ClientDeviceComputeProgram*>());
        const int32_t* w = reader.ReadArray<int32_t>(3);
        if (w != nullptr)
            device.DispatchComputeProgram(program, w[0], w[1], w[2]);
        break;
    }
    case kGfxCmd_DispatchComputeProgramIndirect: {
        ComputeProgramHandle program = RealProgram(reader.ReadValue<ClientDeviceComputeProgram*>());
        const int32_t buffer = reader.ReadValue<int32_t>();
        device.DispatchComputeProgramIndirect(program, buffer, reader.ReadValue<uint32_t>());
        break;
    }
    case kGfxCmd_DrawProcedural:
    case kGfxCmd_DrawProceduralIndirect: {
        const int32_t* w = reader.ReadArray<int32_t>(3);
        if (w == nullptr)
            break;
        const GfxPrimitiveType topology = static_cast<GfxPrimitiveType>(w[0]);
        if (id == kGfxCmd_DrawProcedural)
            device.DrawProcedural(topology, w[1], w[2]);
        else
            device.DrawProceduralIndirect(topology, w[1], static_cast<uint32_t>(w[2]));
        break;
    }
    case kGfxCmd_SetStereoActiveEye:
        device.SetStereoTarget(reader.ReadValue<int32_t>());
        break;
    case kGfxCmd_SetStereoMode:
        device.SetRenderModeValue(reader.ReadValue<int32_t>(), 0.0f);
        break;
    case kGfxCmd_ForwardDeviceEvent: {
        const uint32_t first = reader.ReadValue<uint32_t>();
        device.PassToOptionalModule(first, reader.ReadValue<uint32_t>());
        break;
    }
    case kGfxCmd_SetRenderSurfaceName: {
        const GfxCmdObjectName<ClientDeviceRenderSurface> r =
            reader.ReadValue<GfxCmdObjectName<ClientDeviceRenderSurface>>();
        const char* name = ReadNameBytes(reader, r.byteCount);
        device.SetRenderSurfaceName(r.object != nullptr ? r.object->GetReal() : nullptr, name);
        break;
    }
    case kGfxCmd_SetBufferName: {
        const GfxCmdObjectName<ThreadedBuffer> r = reader.ReadValue<GfxCmdObjectName<ThreadedBuffer>>();
        device.SetBufferName(RealBuffer(r.object), ReadNameBytes(reader, r.byteCount));
        break;
    }
    case kGfxCmd_SetGpuProgramName: {
        const GfxCmdObjectName<GpuProgram> r = reader.ReadValue<GfxCmdObjectName<GpuProgram>>();
        device.SetGpuProgramName(r.object, ReadNameBytes(reader, r.byteCount));
        break;
    }
    case kGfxCmd_SetActiveDisplay:
        device.SetActiveDisplay(reader.ReadValue<int32_t>());
        break;
    case kGfxCmd_ProcessAsyncResourceUploads: {
        const int32_t* w = reader.ReadArray<int32_t>(3);
        if (w != nullptr)
            device.ProcessAsyncResourceUploads(w[0], w[1], w[2]);
        break;
    }
    case kGfxCmd_SyncAsyncResourceUpload: {
        const TextureID texture = reader.ReadValue<int32_t>();
        const uint64_t request = reader.ReadValue<uint64_t>();
        const uint64_t ticket = reader.ReadValue<uint64_t>();
        device.SyncAsyncResourceUpload(texture, request, ticket, reader.ReadValue<int32_t>());
        break;
    }
    default:
        return false;
    }
    return true;
}

void GfxDeviceWorker::ScheduleGeometryJobs(GfxCommandReader& reader, GfxDevice& device, bool dynamicVBO)
{
    const GeometryJobFunction function = reader.ReadValue<GeometryJobFunction>();
    const uint32_t count = reader.ReadValue<uint32_t>();
    const GeometryJobInstruction* records = reader.ReadArray<GeometryJobInstruction>(count);
    uint32_t primitive = 0;
    DynamicVBOChunkHandle chunk;
    if (dynamicVBO) {
        primitive = reader.ReadValue<uint32_t>();
        chunk = reader.ReadValue<DynamicVBOChunkHandle>();
    }
    if (records == nullptr || count == 0) {
        reader.Release();
        return;
    }
    // The jobs run against the real device: its buffers and its own fences, remembered
    // under the client's job index for EndGeometryJob.
    m_JobScratch.resize_uninitialized(count);
    for (uint32_t i = 0; i < count; ++i) {
        GeometryJobInstruction& job = m_JobScratch[i];
        std::memcpy(static_cast<void*>(&job), &records[i], sizeof(job));
        job.vertexBuffer = RealBuffer(static_cast<ThreadedBuffer*>(job.vertexBuffer));
        job.indexBuffer = RealBuffer(static_cast<ThreadedBuffer*>(job.indexBuffer));
        const uint32_t index = records[i].fence & 0xFFFFFF;
        if (index >= m_JobFences.size()) {
            const size_t old = m_JobFences.size();
            m_JobFences.resize_uninitialized(index + 1);
            for (size_t j = old; j <= index; ++j)
                m_JobFences[j] = kNoJobFence;
        }
        if (m_JobFences[index] == kNoJobFence)
            m_JobFences[index] = device.AllocateGeometryJobFence();
        job.fence = static_cast<GeometryJobFence>(m_JobFences[index]);
    }
    if (dynamicVBO)
        device.ScheduleDynamicVBOGeometryJobs(function, m_JobScratch.data(), static_cast<int>(count),
                                              static_cast<GfxPrimitiveType>(primitive), &chunk);
    else
        device.ScheduleGeometryJobs(function, m_JobScratch.data(), static_cast<int>(count));
    reader.Release();
}

void GfxDeviceWorker::EndGeometryJob(uint32_t index, GfxDevice& device)
{
    if (index >= m_JobFences.size() || m_JobFences[index] == kNoJobFence)
        return;
    device.PutGeometryJobFence(static_cast<GeometryJobFence>(m_JobFences[index]));
    m_JobFences[index] = kNoJobFence;
}

void GfxDeviceWorker::ComputeConstantBuffers(uint32_t id, GfxCommandReader& reader, GfxDevice& device)
{
    const uint32_t count = reader.ReadValue<uint32_t>();
    const bool allowed = IsWorkerComputeCountAllowed(id, count);
    ClientDeviceConstantBuffer* handles[kGfxComputeMaxCount] = {};
    // Every handle is read, so that a refused command leaves the stream in step.
    for (uint32_t i = 0; i < count && !reader.HasFailed(); ++i) {
        ClientDeviceConstantBuffer* handle = reader.ReadValue<ClientDeviceConstantBuffer*>();
        if (allowed)
            handles[i] = handle;
    }
    reader.Release();
    if (!allowed || reader.HasFailed())
        return;
    ConstantBufferHandle real[kGfxComputeMaxCount] = {};
    if (id == kGfxCmd_CreateComputeConstantBuffers) {
        uint32_t sizes[kGfxComputeMaxCount] = {};
        for (uint32_t i = 0; i < count; ++i)
            sizes[i] = handles[i] != nullptr ? handles[i]->size : 0;
        device.CreateComputeConstantBuffers(static_cast<int>(count), sizes, real);
        for (uint32_t i = 0; i < count; ++i) {
            if (handles[i] != nullptr)
                handles[i]->realHandle = real[i];
        }
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (handles[i] == nullptr)
            continue;
        real[i] = handles[i]->realHandle;
        VorlaDelete(handles[i], kMemLabelGfxThread);
    }
    device.DestroyComputeConstantBuffers(static_cast<int>(count), real);
}

void GfxDeviceWorker::UpdateComputeConstantBufferData(GfxCommandReader& reader, GfxDevice& device)
{
    const uint32_t count = reader.ReadValue<uint32_t>();
    const uint32_t dirtyMask = reader.ReadValue<uint32_t>();
    const bool allowed = IsWorkerComputeCountAllowed(kGfxCmd_UpdateComputeConstantBufferData, count);
    ConstantBufferHandle handles[kGfxComputeMaxCount] = {};
    uint32_t sizes[kGfxComputeMaxCount] = {}, offsets[kGfxComputeMaxCount] = {};
    int bindPoints[kGfxComputeMaxCount] = {};
    for (uint32_t i = 0; i < count && !reader.HasFailed(); ++i) {
        const ClientDeviceConstantBuffer* handle = reader.ReadValue<ClientDeviceConstantBuffer*>();
        const uint32_t size = reader.ReadValue<uint32_t>();
        const uint32_t offset = reader.ReadValue<uint32_t>();
        const int32_t bindPoint = reader.ReadValue<int32_t>();
        if (!allowed)
            continue;
        handles[i] = handle != nullptr ? handle->realHandle : nullptr;
        sizes[i] = size;
        offsets[i] = offset;
        bindPoints[i] = bindPoint;
    }
    const uint64_t byteCount = reader.ReadValue<uint64_t>();
    if (reader.HasFailed())
        return;
    // The bytes are consumed either way.
    m_Scratch.resize_uninitialized(allowed ? static_cast<size_t>(byteCount) : 0);
    reader.ReadStreamed(allowed ? m_Scratch.data() : nullptr, static_cast<size_t>(byteCount));
    reader.Release();
    if (allowed && !reader.HasFailed())
        device.UpdateComputeConstantBuffers(static_cast<int>(count), handles, dirtyMask, static_cast<size_t>(byteCount),
                                            m_Scratch.data(), sizes, offsets, bindPoints);
}

void GfxDeviceWorker::SetComputeResources(GfxCommandReader& reader, GfxDevice& device)
{
    GfxComputeResourceGroupA a = {};
    GfxComputeResourceGroupB b = {};
    GfxComputeResourceGroupsCD cd = {};
    uint32_t counts[4] = {};
    bool allowed = true;
    // Each group is read whole even after a refused count, so the stream stays in step.
    for (int group = 0; group < 4; ++group) {
        const uint32_t count = reader.ReadValue<uint32_t>();
        counts[group] = count;
        allowed = allowed && IsWorkerComputeCountAllowed(kGfxCmd_SetComputeResources, count);
        for (uint32_t i = 0; i < count && !reader.HasFailed(); ++i) {
            const bool keep = allowed;
            switch (group) {
            case 0: {
                const uint32_t first = reader.ReadValue<uint32_t>(), second = reader.ReadValue<uint32_t>();
                const uint32_t third = reader.ReadValue<uint32_t>();
                if (keep)
                    a.first[i] = first, a.second[i] = second, a.third[i] = third;
                break;
            }
            case 1: {
                const uint32_t value = reader.ReadValue<uint32_t>();
                if (keep)
                    b.values[i] = value;
                break;
            }
            case 2: {
                const uint32_t first = reader.ReadValue<uint32_t>(), second = reader.ReadValue<uint32_t>();
                const uint64_t third = ReadQuadAt4(reader);
                if (keep)
                    cd.c0[i] = first, cd.c1[i] = second, cd.c2[i] = third;
                break;
            }
            default: {
                uint32_t w[4];
                for (uint32_t& word : w)
                    word = reader.ReadValue<uint32_t>();
                const uint64_t quad = ReadQuadAt4(reader);
                if (keep)
                    cd.d0[i] = w[0], cd.d1[i] = w[1], cd.d2[i] = w[2], cd.d3[i] = w[3], cd.d4[i] = quad;
                break;
            }
            }
        }
    }
    reader.Release();
    if (!allowed || reader.HasFailed())
        return;
    cd.countD = counts[3];
    device.UpdateComputeResources(static_cast<int>(counts[0]), &a, static_cast<int>(counts[1]), &b,
                                  static_cast<int>(counts[2]), &cd);
}
