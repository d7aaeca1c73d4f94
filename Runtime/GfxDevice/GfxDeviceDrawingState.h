// The device's records of its drawing services (internal to the device layer).
#pragma once

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/foundation/containers/GenerationalIndexPool.h"
#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/jobs/JobGroupHandle.h"

class VertexDeclaration;

struct ImmediateVertexRecord
{
    float position[3];
    float normal[3];
    float color[4];
    float texCoords[4][3];
};
static_assert(sizeof(ImmediateVertexRecord) == 88, "immediate vertices are 88 bytes");

struct ImmediateModeState
{
    enum
    {
        kMaxVertices = 768,
        kQuadIndices = kMaxVertices / 4 * 6,
    };
    ImmediateModeState();
    // The default channel assignment and the dynamic-buffer flag from the capabilities.
    void ReadCapabilities();
    void ResetCurrentVertex();

    ChannelAssigns channels;
    ChannelAssigns defaultChannels;
    VertexChannelsInfo layout;
    VertexBuffer* vertexBuffer = nullptr;
    IndexBuffer* quadIndexBuffer = nullptr;
    uint8_t* write = nullptr; // null: no batch open
    DynamicVBOChunkHandle chunk;
    ImmediateVertexRecord current;
    ImmediateVertexRecord saved;
    GfxPrimitiveType primitive = kPrimitiveTriangles;
    bool useDynamicVBO = false;
    uint32_t count = 0;
};

struct GeometryBatchState
{
    bool active = false;
    int64_t startTime = 0;
    ChannelAssigns channels;
    uint32_t channelMask = 0;
    uint32_t stride = 0;
    uint32_t maxVertices = 0;
    uint32_t maxIndices = 0;
    GfxPrimitiveType primitive = kPrimitiveTriangles;
    DynamicVBOChunkHandle chunk;
    uint8_t* vertexWrite = nullptr;
    uint16_t* indexWrite = nullptr;
    VertexDeclaration* declaration = nullptr;
    uint32_t objects = 0;
    uint32_t vertices = 0;
    uint32_t indices = 0;
};

struct GeometryJobSlot
{
    GfxBuffer* vertexBuffer = nullptr;
    GfxBuffer* indexBuffer = nullptr;
    uint32_t vertexBytes = 0;
    uint32_t indexBytes = 0;
    JobGroupHandle job;
    uint32_t dynamicVertexCount = 0;
    uint32_t dynamicIndexCount = 0;
};

struct GeometryJobState
{
    GeometryJobState() : pool(kMemLabelDynamicArray), slots(kMemLabelDynamicArray), asyncJobs(kMemLabelDynamicArray) {}
    GenerationalIndexPool pool;
    dynamic_array<GeometryJobSlot> slots;
    // Asynchronous jobs whose results the device needs; ExecuteAsyncJobs waits for them.
    dynamic_array<JobGroupHandle> asyncJobs;
    DynamicVBOChunkHandle chunk; // of the last dynamic scheduling
};
