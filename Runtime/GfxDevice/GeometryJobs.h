// Geometry jobs: producers fill vertex and index data on job workers straight into mapped
// device memory. The device maps the destination, schedules the producer's function with
// the record it fills (pointers and counts) and unmaps once the job's fence is put.
#pragma once

#include <cstdint>

#include "Runtime/foundation/jobs/JobGroupHandle.h"

class GfxBuffer;
typedef uint32_t GeometryJobFence; // index (low 24 bits) | generation << 24

// The record a job gets as its data. Producers may extend it with their own fields.
struct GeometryJobData
{
    void* vertexData = nullptr;
    uint16_t* indexData = nullptr;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
};

struct GeometryJobInstruction
{
    GeometryJobFence fence = 0;
    GeometryJobData* output = nullptr;
    JobGroupHandle dependency; // empty: none
    // Buffer jobs: destination ranges (bytes).
    GfxBuffer* vertexBuffer = nullptr;
    uint32_t vertexOffset = 0;
    uint32_t vertexSize = 0;
    GfxBuffer* indexBuffer = nullptr;
    uint32_t indexOffset = 0;
    uint32_t indexSize = 0;
    // Dynamic-buffer jobs: sizes.
    uint32_t vertexStride = 0;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
};
