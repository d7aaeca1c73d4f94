// The dynamic vertex buffer over device buffers. Mode 1: one buffer per chunk, sized to the
// request. Mode 2: chunks packed one after another into large buffers that grow to powers
// of two (at least the minimum sizes) and are reused every frame.
#pragma once

#include "Runtime/GfxDevice/DynamicVBO.h"

class GfxDevice;
class GfxBuffer;

struct GenericDynamicVBOChunkInfo : DynamicVBOChunkInfo
{
    GfxBuffer* vertexBuffer = nullptr;
    GfxBuffer* indexBuffer = nullptr;
    uint32_t vertexOffset = 0;
    uint32_t indexOffset = 0;
};

class GenericDynamicVBO : public DynamicVBO
{
public:
    enum
    {
        kModeBufferPerChunk = 1,
        kModePacked = 2,
    };
    GenericDynamicVBO(GfxDevice& device, int mode, uint32_t minimumVertexBytes, uint32_t minimumIndexBytes);
    ~GenericDynamicVBO() override;

    void NewFrame(uint32_t frame) override;
    DynamicVBOChunkInfo* GetChunkInfo(const DynamicVBOChunkHandle& handle, bool create) override;

    // The device buffers made so far (tests and statistics).
    const dynamic_array<GfxBuffer*>& GetVertexBuffers() const { return m_Vertex.buffers; }
    const dynamic_array<GfxBuffer*>& GetIndexBuffers() const { return m_Index.buffers; }

protected:
    void* AllocateVertexSpace(uint32_t bytes, DynamicVBOChunkHandle& handle) override;
    void* AllocateIndexSpace(uint32_t bytes, DynamicVBOChunkHandle& handle) override;
    void DrawChunkRanges(const DynamicVBOChunkHandle& handle, const ChannelAssigns& channels,
                         uint32_t availableChannels, VertexDeclaration* declaration, DrawBuffersRange* ranges,
                         int rangeCount, uint32_t stride) override;
    void CommitChunk(const DynamicVBOChunkHandle& handle, uint32_t vertexCount, uint32_t indexCount) override;

private:
    struct BufferList
    {
        dynamic_array<GfxBuffer*> buffers;
        uint32_t writeOffset = 0;
        int32_t position = -1;
        uint32_t minimumBytes = 0;
        bool index = false;
    };
    void* AllocateSpace(BufferList& list, uint32_t bytes, uint32_t stride, GfxBuffer*& chunkBuffer);
    dynamic_array<GenericDynamicVBOChunkInfo>& TableOf(const DynamicVBOChunkHandle& handle);

    GfxDevice& m_Device;
    int m_Mode;
    BufferList m_Vertex;
    BufferList m_Index;
    // Chunk records of main-thread handles by frame parity, and of a vbo made off the main thread.
    dynamic_array<GenericDynamicVBOChunkInfo> m_Tables[3];
};
