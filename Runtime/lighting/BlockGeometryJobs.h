// Camera-facing sprites (halos, flares) are written by geometry jobs, one per block of
// sprites, into one chunk of the frame's dynamic vertex buffer.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/memory/MemoryManager.h"

// Schedules one job per block (each job is given its own copy of the block, made with
// VorlaNew on the temporary job label, which the job frees) writing `verticesPerItem`
// vertices of `stride` bytes for each of the block's `count` items. The dynamic buffer the
// chunk is in, or null when there is none or no chunk could be had.
template <class Block>
DynamicVBO* ScheduleBlockGeometryJobs(const dynamic_array<Block>& blocks, GeometryJobFunction function, uint32_t stride,
                                      uint32_t verticesPerItem, GfxPrimitiveType primitive,
                                      DynamicVBOChunkHandle& chunk)
{
    GfxDevice& device = GetGfxDevice();
    DynamicVBO* vbo = device.GetDynamicVBO();
    if (vbo == nullptr || blocks.empty())
        return nullptr;
    const GeometryJobFence fence = device.AllocateGeometryJobFence();
    dynamic_array<GeometryJobInstruction> records(kMemLabelTempAlloc);
    records.resize(blocks.size());
    for (size_t b = 0; b < blocks.size(); ++b) {
        records[b].fence = fence;
        records[b].output = VorlaNew<Block>(kMemLabelTempJobAlloc, blocks[b]);
        records[b].vertexStride = stride;
        records[b].vertexCount = static_cast<uint32_t>(blocks[b].count) * verticesPerItem;
    }
    device.ScheduleDynamicVBOGeometryJobs(function, records.data(), static_cast<int>(records.size()), primitive,
                                          &chunk);
    // The jobs are done (or queued before the draw on a threaded device) once the fence is put.
    device.PutGeometryJobFence(fence);
    return DynamicVBO::IsHandleValid(*vbo, chunk) ? vbo : nullptr;
}
