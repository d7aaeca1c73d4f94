// Client records and argument records of the commands off the main drawing path: geometry
// jobs and batches, GPU skinning, compute and the named-object commands. Like every record
// of the stream they are written and read whole; the client records are the client's, the
// worker fills in the real object (and frees those the table says it frees, allocated by
// the client with VorlaNew on kMemLabelGfxThread).
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GeometryBatch.h"
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/ThreadedDeviceRecords.h"

// Compute counts above this are refused by the worker (its work arrays hold this many).
const uint32_t kGfxComputeMaxCount = 16;

static_assert(sizeof(GeometryJobInstruction) == 80, "geometry-job records are 80 bytes");
static_assert(sizeof(DynamicVBOChunkHandle) == 24, "chunk records are 24 bytes");

struct GfxCmdBeginGeometryBatch
{
    ChannelAssigns channels;
    uint32_t channelMask;
    uint32_t stride;
    ThreadedVertexDeclaration* declaration;
    uint64_t maxVertices;
    uint64_t maxIndices;
    uint32_t primitive;
};
static_assert(sizeof(ChannelAssigns) == 36, "channel bindings are 36 bytes");
static_assert(sizeof(GfxCmdBeginGeometryBatch) == 80, "");

// The vertex source of a batch addition, in a 96-byte block.
struct GfxCmdBatchVertexBlock
{
    BatchVertexSource source;
    uint8_t reserved[96 - sizeof(BatchVertexSource)];
};

struct GfxCmdAddGeometryToBatch
{
    float transform[16];
    GfxCmdBatchVertexBlock vertices;
    uint32_t firstVertex;
    uint32_t vertexCount;
    const uint16_t* indices;
    uint32_t indexCount;
    uint32_t copyFlags;
};
static_assert(sizeof(GfxCmdAddGeometryToBatch) == 184, "");

struct GfxCmdSkinOnGPU
{
    ThreadedBuffer* sourceBuffer;
    uint64_t sourceStride;        // with the source buffer: the source vertex stream
    ThreadedBuffer* secondBuffer; // the per-vertex bone data
    ThreadedGPUSkinPoseBuffer* pose;
    ThreadedBuffer* destination;
    uint32_t vertexCount;
    uint32_t channelData; // channel flags
    uint32_t extra;       // bones per vertex
    uint8_t flag;         // flush
};
static_assert(sizeof(GfxCmdSkinOnGPU) == 56, "");

struct GfxCmdResolveComputeProgramResources
{
    ClientDeviceComputeProgram* program;
    ComputeKernelDesc* kernel;
    ComputeConstantBufferDescs* constantBuffers;
    ComputeProgramResources* resources;
    uint8_t alreadyResolved;
};
static_assert(sizeof(GfxCmdResolveComputeProgramResources) == 40, "");

// The header of the three naming commands; the name bytes follow.
template <class T> struct GfxCmdObjectName
{
    T* object;
    uint32_t byteCount; // with the terminating zero
};

// What SetComputeResources hands the device: each group split per field. textures is
// group A, buffers group B, targets groups C and D together.
struct GfxComputeResourceGroupA
{
    uint32_t first[kGfxComputeMaxCount], second[kGfxComputeMaxCount], third[kGfxComputeMaxCount];
};
struct GfxComputeResourceGroupB
{
    uint32_t values[kGfxComputeMaxCount];
};
struct GfxComputeResourceGroupsCD
{
    uint32_t c0[kGfxComputeMaxCount], c1[kGfxComputeMaxCount];
    uint64_t c2[kGfxComputeMaxCount];
    uint32_t countD;
    uint32_t d0[kGfxComputeMaxCount], d1[kGfxComputeMaxCount], d2[kGfxComputeMaxCount], d3[kGfxComputeMaxCount];
    uint64_t d4[kGfxComputeMaxCount];
};
