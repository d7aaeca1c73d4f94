// Per-frame geometry without buffers of its own: a caller asks for a chunk (stride, vertex
// and index counts, primitive), writes through the returned pointers, releases the chunk
// with the counts it wrote and draws it, all within one frame. Handles of an earlier frame
// are invalid and get a new chunk id on their next GetChunk.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/foundation/containers/dynamic_array.h"

class VertexDeclaration;

struct DynamicVBOChunkHandle
{
    void* vertexData = nullptr;
    uint16_t* indexData = nullptr;
    int32_t id = -1;    // record in the frame's table; -1 no chunk
    uint32_t frame = 0; // bit 31: a vbo made off the main thread; else the frame number
};

// What the base class reads and writes of a chunk; implementations extend it.
struct DynamicVBOChunkInfo
{
    bool hasIndices = false;
    uint32_t stride = 0;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    int32_t primitive = -1;
};

// Part of a chunk to draw: the first range's stride is the stride of the whole draw.
struct DynamicVBOChunkRange
{
    uint32_t stride;
    uint32_t vertexByteOffset;
    uint32_t vertexCount;
    uint32_t firstIndexByte;
    uint32_t indexCount;
};

class DynamicVBO
{
public:
    DynamicVBO();
    virtual ~DynamicVBO();

    virtual bool GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, GfxPrimitiveType primitive,
                          DynamicVBOChunkHandle& handle);
    virtual void ReleaseChunk(DynamicVBOChunkHandle& handle, uint32_t verticesWritten, uint32_t indicesWritten);
    // Draws the whole chunk without ranges. Nothing when the chunk has no vertices, or
    // indices were asked for and none written.
    virtual void DrawChunk(const DynamicVBOChunkHandle& handle, const ChannelAssigns& channels,
                           uint32_t availableChannels, VertexDeclaration* declaration,
                           const DynamicVBOChunkRange* ranges = nullptr, int rangeCount = 0);
    virtual void NewFrame(uint32_t frame) = 0;
    // Null for a handle without a record (unless create).
    virtual DynamicVBOChunkInfo* GetChunkInfo(const DynamicVBOChunkHandle& handle, bool create);

    static bool IsHandleValid(const DynamicVBO& vbo, const DynamicVBOChunkHandle& handle);
    static DynamicVBOChunkHandle CreateChunkHandle(DynamicVBO& vbo);
    // Once per frame on the main thread: ends every main-thread handle of the frame and
    // returns the frame number that ended.
    static uint32_t AdvanceFrame();
    static uint32_t GetCurrentFrame();

    bool GetLastChunkResult() const { return m_LastChunkResult; }
    bool IsOffMainThread() const { return m_OffMainThread; }

protected:
    virtual void* AllocateVertexSpace(uint32_t bytes, DynamicVBOChunkHandle& handle) = 0;
    virtual void* AllocateIndexSpace(uint32_t bytes, DynamicVBOChunkHandle& handle) = 0;
    virtual void DrawChunkRanges(const DynamicVBOChunkHandle& handle, const ChannelAssigns& channels,
                                 uint32_t availableChannels, VertexDeclaration* declaration, DrawBuffersRange* ranges,
                                 int rangeCount, uint32_t stride) = 0;
    virtual void CommitChunk(const DynamicVBOChunkHandle& handle, uint32_t vertexCount, uint32_t indexCount) = 0;

    // Resets the id counter of a vbo made off the main thread.
    void ResetOffThreadChunkIds() { m_OffThreadNextId = 0; }

private:
    void ConvertQuadsToTriangles(DynamicVBOChunkHandle& handle, DynamicVBOChunkInfo& info);

    dynamic_array<uint16_t> m_QuadScratch;
    bool m_LastChunkResult;
    bool m_OffMainThread;
    int32_t m_OffThreadNextId;
};

// For each full group of four quad indices (q0, q1, q2, q3) writes (q0, q1, q2, q0, q2, q3);
// without quad indices the groups are 0-3, 4-7, ... Returns the indices written.
uint32_t QuadsToTriangles(uint16_t* output, const uint16_t* quadIndices, uint32_t count);
