// Geometry jobs of the device: mapping destinations, scheduling producers, unmapping at
// their fences. Fences, slots and scheduling belong to the thread that owns the device;
// jobs touch only their mapped memory and their output record.
#include <numeric>

#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceDrawingState.h"
#include "Runtime/foundation/jobs/JobBatch.h"
#include "Runtime/foundation/jobs/JobSystem.h"
#include "Runtime/foundation/memory/MemoryManager.h"

namespace {
const uint32_t kSlotStep = 128;
const int32_t kJobBatchCapacity = 64;

GeometryJobSlot& SlotFor(GeometryJobState& state, GeometryJobFence fence)
{
    const size_t index = fence & GenerationalIndexPool::kIndexMask;
    if (index >= state.slots.size()) {
        const size_t wanted = (index + 1 + kSlotStep - 1) / kSlotStep * kSlotStep;
        state.slots.Reserve(wanted);
        state.slots.resize(index + 1);
    }
    return state.slots[index];
}

void EnsureSlotTable(GeometryJobState& state)
{
    if (state.slots.size() < kSlotStep)
        state.slots.resize(kSlotStep);
}

// One for-each over the jobs of a dynamic scheduling; freed by the combine step.
struct DynamicJobList
{
    GeometryJobFunction function;
    GeometryJobData* outputs[1]; // count entries
};

void RunDynamicJob(void* userData, uint32_t index)
{
    DynamicJobList* list = static_cast<DynamicJobList*>(userData);
    list->function(list->outputs[index]);
}

void FreeDynamicJobList(void* userData)
{
    VORLA_FREE(kMemLabelTempJobAlloc, userData);
}
} // namespace

GeometryJobFence GfxDevice::AllocateGeometryJobFence()
{
    return m_GeometryJobs->pool.Allocate();
}

bool GfxDevice::IsGeometryJobFenceValid(GeometryJobFence fence) const
{
    return m_GeometryJobs->pool.IsValid(fence);
}

void GfxDevice::ScheduleGeometryJobs(GeometryJobFunction function, GeometryJobInstruction* instructions, int count)
{
    GeometryJobState& state = *m_GeometryJobs;
    EnsureSlotTable(state);
    JobBatchCollector batch(0, kJobBatchCapacity);
    for (int i = 0; i < count; ++i) {
        GeometryJobInstruction& instruction = instructions[i];
        GeometryJobSlot& slot = SlotFor(state, instruction.fence);
        GeometryJobData& output = *instruction.output;
        output.vertexData = nullptr;
        output.indexData = nullptr;
        if (instruction.vertexBuffer != nullptr) {
            output.vertexData =
                BeginBufferWrite(instruction.vertexBuffer, instruction.vertexOffset, instruction.vertexSize);
            if (output.vertexData != nullptr) {
                slot.vertexBuffer = instruction.vertexBuffer;
                slot.vertexBytes = instruction.vertexSize;
            }
        }
        if (instruction.indexBuffer != nullptr) {
            output.indexData = static_cast<uint16_t*>(
                BeginBufferWrite(instruction.indexBuffer, instruction.indexOffset, instruction.indexSize));
            if (output.indexData != nullptr) {
                slot.indexBuffer = instruction.indexBuffer;
                slot.indexBytes = instruction.indexSize;
            }
        }
        output.vertexCount = output.vertexData != nullptr ? instruction.vertexSize : 0;
        output.indexCount = output.indexData != nullptr ? instruction.indexSize : 0;
        if (!slot.job.IsEmpty())
            WaitForJobGroup(slot.job);
        batch.ScheduleJob(slot.job, function, &output, instruction.dependency);
    }
    batch.Kick();
}

void GfxDevice::ScheduleDynamicVBOGeometryJobs(GeometryJobFunction function, GeometryJobInstruction* instructions,
                                               int count, GfxPrimitiveType primitive, DynamicVBOChunkHandle* chunk)
{
    if (count <= 0)
        return;
    GeometryJobState& state = *m_GeometryJobs;
    // Every job's vertices start at a multiple of its own stride; the chunk's stride is a
    // multiple of all of them.
    uint32_t commonStride = 1;
    for (int i = 0; i < count; ++i) {
        if (instructions[i].vertexStride != 0)
            commonStride = std::lcm(commonStride, instructions[i].vertexStride);
    }
    uint64_t bytes = 0;
    uint32_t indexTotal = 0;
    for (int i = 0; i < count; ++i) {
        const uint32_t stride = instructions[i].vertexStride;
        if (stride != 0)
            bytes = (bytes + stride - 1) / stride * stride;
        bytes += static_cast<uint64_t>(stride) * instructions[i].vertexCount;
        indexTotal += instructions[i].indexCount;
    }
    const uint32_t vertexTotal = static_cast<uint32_t>((bytes + commonStride - 1) / commonStride);

    bool granted = false;
    state.chunk = DynamicVBOChunkHandle();
    if (vertexTotal != 0 || indexTotal != 0) {
        DynamicVBO* vbo = GetDynamicVBO();
        granted = vbo != nullptr && vbo->GetChunk(commonStride, vertexTotal, indexTotal, primitive, state.chunk);
        if (chunk != nullptr)
            *chunk = state.chunk;
    }
    GeometryJobSlot& first = SlotFor(state, instructions[0].fence);
    if (granted) {
        first.dynamicVertexCount = vertexTotal;
        first.dynamicIndexCount = indexTotal;
    }

    DynamicJobList* list = static_cast<DynamicJobList*>(VORLA_MALLOC(
        kMemLabelTempJobAlloc, sizeof(DynamicJobList) + sizeof(GeometryJobData*) * static_cast<size_t>(count - 1)));
    list->function = function;
    uint64_t offset = 0;
    uint32_t indexOffset = 0;
    for (int i = 0; i < count; ++i) {
        const GeometryJobInstruction& instruction = instructions[i];
        const uint32_t stride = instruction.vertexStride;
        if (stride != 0)
            offset = (offset + stride - 1) / stride * stride;
        GeometryJobData& output = *instruction.output;
        const bool hasVertices = granted && instruction.vertexCount != 0 && state.chunk.vertexData != nullptr;
        const bool hasIndices = granted && instruction.indexCount != 0 && state.chunk.indexData != nullptr;
        output.vertexData = hasVertices ? static_cast<uint8_t*>(state.chunk.vertexData) + offset : nullptr;
        output.indexData = hasIndices ? state.chunk.indexData + indexOffset : nullptr;
        output.vertexCount = hasVertices ? instruction.vertexCount : 0;
        output.indexCount = hasIndices ? instruction.indexCount : 0;
        offset += static_cast<uint64_t>(stride) * instruction.vertexCount;
        indexOffset += instruction.indexCount;
        list->outputs[i] = &output;
    }
    ScheduleJobForEach(first.job, RunDynamicJob, list, count, FreeDynamicJobList, instructions[0].dependency,
                       instructions[0].dependency.IsEmpty() ? kJobScheduleNoDependency : 0);
}

// vbo: the device's dynamic buffer as it is (never created here: the destructor syncs too).
static void CompleteGeometryJobSlot(GfxDevice& device, DynamicVBO* vbo, GeometryJobState& state, GeometryJobSlot& slot)
{
    // The memory belongs to the job until it is done.
    if (!slot.job.IsEmpty())
        WaitForJobGroup(slot.job);
    if (slot.vertexBuffer != nullptr || slot.indexBuffer != nullptr) {
        if (slot.vertexBuffer != nullptr)
            device.EndBufferWrite(slot.vertexBuffer, slot.vertexBytes);
        if (slot.indexBuffer != nullptr)
            device.EndBufferWrite(slot.indexBuffer, slot.indexBytes);
        slot.vertexBuffer = nullptr;
        slot.indexBuffer = nullptr;
        slot.vertexBytes = slot.indexBytes = 0;
    } else if (slot.dynamicVertexCount != 0 || slot.dynamicIndexCount != 0) {
        if (vbo != nullptr && DynamicVBO::IsHandleValid(*vbo, state.chunk)) {
            vbo->ReleaseChunk(state.chunk, slot.dynamicVertexCount, slot.dynamicIndexCount);
            state.chunk = DynamicVBOChunkHandle();
        }
        slot.dynamicVertexCount = slot.dynamicIndexCount = 0;
    }
}

void GfxDevice::PutGeometryJobFence(GeometryJobFence fence)
{
    GeometryJobState& state = *m_GeometryJobs;
    if (!state.pool.IsValid(fence))
        return;
    state.pool.Free(fence);
    const size_t index = fence & GenerationalIndexPool::kIndexMask;
    if (index < state.slots.size())
        CompleteGeometryJobSlot(*this, m_DynamicVBO, state, state.slots[index]);
}

void GfxDevice::SyncAllGeometryJobs()
{
    GeometryJobState& state = *m_GeometryJobs;
    for (GeometryJobSlot& slot : state.slots)
        CompleteGeometryJobSlot(*this, m_DynamicVBO, state, slot);
    state.pool.FreeAll();
}
