// The threaded client's DynamicVBO: chunks are filled in main-thread staging memory, and a
// released chunk streams its bytes to the render thread, which copies them into a chunk of
// the real device's DynamicVBO under the very same handle, so that later draws of the
// handle name the chunk the worker filled. Without streaming every call goes straight to
// the real device's DynamicVBO.
#pragma once

#include "Runtime/GfxDevice/DynamicVBO.h"

class GfxCommandWriter;
class GfxDevice;

class ThreadedDynamicVBO : public DynamicVBO
{
public:
    // The client (null: no constant-buffer upload before draws) and its writer state.
    ThreadedDynamicVBO(GfxDevice* client, GfxCommandWriter& writer);
    ~ThreadedDynamicVBO() override;

    bool GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, GfxPrimitiveType renderMode,
                  DynamicVBOChunkHandle& handle) override;
    void ReleaseChunk(DynamicVBOChunkHandle& handle, uint32_t verticesWritten, uint32_t indicesWritten) override;
    void DrawChunk(const DynamicVBOChunkHandle& handle, const ChannelAssigns& channels, uint32_t availableChannels,
                   VertexDeclaration* declaration, const DynamicVBOChunkRange* ranges = nullptr,
                   int rangeCount = 0) override;
    void NewFrame(uint32_t) override {}

    uint32_t GetLastVertexCount() const { return m_LastVertexCount; }
    uint32_t GetLastIndexCount() const { return m_LastIndexCount; }
    bool IsChunkValid() const { return m_ChunkValid; }

protected:
    // The staging memory replaces the base's allocations and commits.
    void* AllocateVertexSpace(uint32_t, DynamicVBOChunkHandle&) override { return nullptr; }
    void* AllocateIndexSpace(uint32_t, DynamicVBOChunkHandle&) override { return nullptr; }
    void DrawChunkRanges(const DynamicVBOChunkHandle&, const ChannelAssigns&, uint32_t, VertexDeclaration*,
                         DrawBuffersRange*, int, uint32_t) override
    {
    }
    void CommitChunk(const DynamicVBOChunkHandle&, uint32_t, uint32_t) override {}

private:
    DynamicVBO* RealVBO() const;
    void FreeStaging();

    GfxDevice* m_Client;
    GfxCommandWriter& m_Writer;
    dynamic_array<uint8_t> m_VertexStaging{kMemLabelTempAlloc};
    dynamic_array<uint16_t> m_IndexStaging{kMemLabelTempAlloc};
    uint32_t m_LastVertexCount = 0;
    uint32_t m_LastIndexCount = 0;
    uint32_t m_Stride = 0;
    uint32_t m_RenderMode = 0;
    // What the chunk being filled asked for: releases never send more.
    uint32_t m_RequestedVertices = 0;
    uint32_t m_RequestedIndices = 0;
    bool m_ChunkValid = false;
};
